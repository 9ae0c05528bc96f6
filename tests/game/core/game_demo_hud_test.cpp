// The HUD in the running game, used with the mouse: its back button leaves the town's desk
// and takes the forest's way back, and the item the storeroom's coin gives shows in the item window until a click
// closes it. The game is entered through the main menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_play.h"
#include "ingame_ui/in_game_ui.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_widget.h"

namespace {

using DemoHudTest = testsupport::DemoPlayTest;

// The middle of the HUD's back button, bottom left.
constexpr int kBackX = 60;
constexpr int kBackY = 708;

TEST_F(DemoHudTest, TheBackButtonLeavesTheDeskCloseUpAndTakesTheForestsWayBack) {
    enterGame();
    ASSERT_TRUE(settleFully("location01"));
    // The book and casket buttons' nodes are those of the HUD window's own scene, held by
    // its scene-node widget, which takes no pointer.
    HOG::InGameUI& hud = mGame->getInGameUI();
    auto* scene = dynamic_cast<QN::UISceneNode*>(hud.getWindow()->findChild("hud_scene"));
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getNode(), nullptr);
    EXPECT_EQ(hud.getBookButtonNode(), scene->getNode()->findByPath("/root_group/book_btn_controller"));
    EXPECT_EQ(hud.getCasketButtonNode(), scene->getNode()->findByPath("/root_group/casket_btn_controller"));
    ASSERT_NE(hud.getBookButtonNode(), nullptr);
    EXPECT_EQ(hud.getBookButtonNode()->getWorldPosition(), QN::Vector2<float>(120, 678));
    EXPECT_FALSE(scene->hitTest(QN::Vector2<float>(130, 688)));
    clickTrigger(1);
    ASSERT_TRUE(settleFully("town"));
    clickTrigger(2);
    ASSERT_TRUE(settleFully("town-desk"));
    // The button is drawn over the darkened town: the atlas's red cell.
    EXPECT_EQ(scenePixel(kBackX, kBackY), 0xE04040u) << std::hex << scenePixel(kBackX, kBackY);
    clickAndRest(kBackX, kBackY);
    ASSERT_TRUE(settleFully("town"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town"}));

    // The town has no way back, so the button leaves it where it is; the forest's way back
    // leads to the town, with its fades.
    clickAndRest(kBackX, kBackY);
    ASSERT_TRUE(settleFully("town"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town"}));
    clickTrigger(1);
    ASSERT_TRUE(settleFully("forest"));
    clickAndRest(kBackX, kBackY);
    ASSERT_TRUE(settleFully("town"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town", "forest", "town"}));
}

TEST_F(DemoHudTest, TheCoinsHalfAmuletShowsInTheItemWindowUntilAClickClosesIt) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    clickTrigger(1);
    ASSERT_TRUE(settleFully("storeroom"));
    clickTriggerAndRest(1);
    ASSERT_TRUE(playUntil([&] { return itemWindowShown(); }, 300));
    HOG::InGameUI& hud = mGame->getInGameUI();
    EXPECT_STREQ(hud.getKeptItem()->name, "amulet_half_left");
    EXPECT_TRUE(mGame->isBusy());
    // Drawn in the middle of the screen once its show has played.
    for (int i = 0; i < kRestFrames; ++i) frame(10, 10, false);
    const uint32_t windowPixel = scenePixel(520, 260);
    EXPECT_NE(windowPixel, 0x3A3028u) << std::hex << windowPixel;
    // A press inside it leaves it up; its button closes it and the game goes on.
    clickAndRest(520, 260);
    EXPECT_TRUE(itemWindowShown());
    clickAndRest(kItemWindowCloseX, kItemWindowCloseY);
    EXPECT_FALSE(itemWindowShown());
    EXPECT_EQ(hud.getKeptItem(), nullptr);
    ASSERT_TRUE(settleFully("storeroom"));
    EXPECT_EQ(scenePixel(520, 260), 0x3A3028u) << std::hex << scenePixel(520, 260);
    EXPECT_TRUE(carries("amulet_half_left"));
}

// The interface belongs to the game's frame: the main menu, whose buttons stand in the
// middle of the screen, shows neither the HUD's buttons nor the inventory panel along the
// bottom.
TEST_F(DemoHudTest, TheMainMenuShowsNeitherTheHudNorThePanel) {
    ASSERT_TRUE(mHome.made());
    mApp->onInit();
    HOG::AppStateManager::getInstance()->setState("MainMenu");
    // The pointer rests in the top corner, away from the places read.
    for (int i = 0; i < 30; ++i) frame(1300, 60, false);
    // The backdrop left of the menu's buttons.
    const uint32_t background = scenePixel(200, 620);
    EXPECT_EQ(scenePixel(683, 700), background) << std::hex << scenePixel(683, 700);
    EXPECT_EQ(scenePixel(kBackX, kBackY), background) << std::hex << scenePixel(kBackX, kBackY);
}

}  // namespace
