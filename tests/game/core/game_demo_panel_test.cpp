// The demo's story played with the inventory panel through the real application: the box
// on the town's desk gives the gallery key, whose item window closes and sends it flying
// into the panel at the bottom of the screen; in the gallery the player brings the panel up
// with the pointer, picks the key from it with a press and opens the cabinet with it, and
// the key's slot closes up. The game is entered through the main menu.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "ingame_ui/in_game_ui.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "ingame_ui/objects_list_panel_behaviour.h"
#include "inventory.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace {

// The first slot's picture on the shown panel, drawn at half size.
constexpr int kFirstSlotX = 299;
constexpr int kFirstSlotY = 694;

class DemoPanelTest : public testsupport::DemoPlayTest {
protected:
    bool playUntilLanded() {
        return playUntil([&] { return objectsList()->getFlightState() == 0; }, 600);
    }
};

TEST_F(DemoPanelTest, TheGalleryKeyFliesIntoThePanelAndIsPickedFromItToOpenTheCabinet) {
    enterGame();
    ASSERT_TRUE(settleFully("location01"));
    HOG::ObjectsListPanelBehaviour* list = objectsList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isConfigured());

    // The box's reward shows in the item window; closing it sends the key from the
    // window's picture into the first slot.
    carryTheKeyToTheBox();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(carries("key"));
    ASSERT_NE(list->getSlot(0).item, nullptr);
    EXPECT_STREQ(list->getSlot(0).item->name, "key");
    ASSERT_TRUE(playUntilLanded());
    EXPECT_TRUE(list->getSlot(0).widget->isVisibleFlag());
    EXPECT_EQ(list->getSelectedSlot(), -1);

    // Into the gallery; the quiet panel has hidden itself meanwhile.
    walkFromTheDeskToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playUntilAt(683, 300, [] { return false; }, 4 * 60);
    EXPECT_FALSE(panel().isShown());

    // The pointer at the bottom edge brings it back; a press on the key holds it.
    playUntilAt(kFirstSlotX, kPanelEdgeY, [] { return false; }, 40);
    ASSERT_TRUE(panel().isShown());
    ASSERT_TRUE(panel().isShowFinished());
    const QN::Vector2<float> middle = list->getSlotCenter(0);
    EXPECT_NEAR(middle.x, kFirstSlotX, 0.5f);
    EXPECT_NEAR(middle.y, kFirstSlotY, 0.5f);
    frame(kFirstSlotX, kFirstSlotY, true);
    ASSERT_NE(mGame->getActiveInventoryItem(), nullptr);
    EXPECT_STREQ(mGame->getActiveInventoryItem()->name, "key");
    EXPECT_TRUE(list->getSlot(0).held);
    frame(kFirstSlotX, kFirstSlotY, false);
    // The release over the panel changed nothing, and the view never saw the click.
    EXPECT_TRUE(list->getSlot(0).held);
    EXPECT_FALSE(trigger("gallery", 2)->isDead());

    // Carried up to the cabinet and applied there: it opens, the key leaves the panel and
    // the oil can, once its window is closed, takes the key's slot.
    int x = 0, y = 0;
    triggerPoint(2, &x, &y);
    playUntilAt(x, y, [] { return false; }, 10);
    frame(x, y, true);
    frame(x, y, false);
    closeItemWindow();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settleFully("gallery"));
    EXPECT_TRUE(trigger("gallery", 2)->isDead());
    EXPECT_FALSE(carries("key"));
    EXPECT_EQ(mGame->getActiveInventoryItem(), nullptr);
    ASSERT_TRUE(playUntilLanded());
    ASSERT_NE(list->getSlot(0).item, nullptr);
    EXPECT_STREQ(list->getSlot(0).item->name, "oil_can");
    EXPECT_TRUE(list->getSlot(0).widget->isVisibleFlag());
}

}  // namespace
