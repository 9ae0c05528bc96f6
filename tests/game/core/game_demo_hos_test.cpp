// The storeroom behind the gallery, the demo's hidden-object scene, played through the real
// application by scripted clicks on the fixed game clock: the items listed four units at a
// time and refilled as they are found, the chest whose lid lifts only once its ring is to
// be found, misses in hard mode and the penalty that swallows clicks, the finish that gives
// the other half of the amulet, and the finish again at the next entry. The game is
// entered through the main menu, hard mode chosen in its difficulty window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_play.h"
#include "demo_story_play.h"
#include "foundation/text_convert.h"
#include "game_state/hos_view_extension.h"
#include "game_state/triggers.h"
#include "ingame_ui/hos_panel_behaviour.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "profile_system.h"
#include "scene/scene_node.h"
#include "ui/ui_label.h"

namespace {

using Ids = std::vector<int32_t>;
using Lines = std::vector<std::string>;

// The colours the world description paints (0xRRGGBB).
constexpr uint32_t kCoin = 0xD0D0D0;
constexpr uint32_t kFeather = 0xF0F0E0;
constexpr uint32_t kChestLid = 0x905030;
// A place where nothing is to be found.
constexpr int kEmptyX = 683;
constexpr int kEmptyY = 400;

class DemoHOSTest : public testsupport::StoryPlay {
protected:
    // From a fresh start through the first puzzle chain and the gallery's passage.
    void enterTheStoreroom(testsupport::Difficulty difficulty = testsupport::Difficulty::kCasual) {
        walkToTheGallery(difficulty);
        ASSERT_FALSE(HasFatalFailure());
        enterTheStoreroomFromTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        mScene = dynamic_cast<HOG::HOSViewExtension*>(view("storeroom")->getExtension());
        ASSERT_NE(mScene, nullptr);
    }
    Ids listed() { return listedIn("storeroom"); }
    // Pixels of the drawn frame in a rectangle that are not the storeroom's background.
    int notBackground(int x, int y, int w, int h) {
        std::vector<uint32_t> out;
        QN::platform::Surface* surface = mRender->getSceneTexture()->getHandle()->getSurfaceLevel(0);
        EXPECT_TRUE(mRender->getDevice()->readPixels(surface, x, y, w, h, out));
        int count = 0;
        for (uint32_t pixel : out) count += (pixel & 0x00FFFFFFu) != kStoreroom ? 1 : 0;
        return count;
    }
    bool dead(int32_t id) { return trigger("storeroom", id)->isDead(); }

    // The colour of the line showing that text; 0 when none does.
    uint32_t lineColour(const std::string& text) {
        HOG::HOSPanelBehaviour* list = thingsToFind();
        for (int i = 0; list != nullptr && i < list->getSlotCount(); ++i) {
            if (!list->getSlot(i)->isVisibleFlag() || textOf(list->getSlotLabel(i)) != text) continue;
            return static_cast<QN::UILabel*>(list->getSlotLabel(i))->getTextColor().argb;
        }
        return 0;
    }
    std::string countCaption() { return textOf(thingsToFind()->getCountLabel()); }

    HOG::HOSViewExtension* mScene = nullptr;
};

TEST_F(DemoHOSTest, TheStoreroomIsSearchedThroughInHardModeAndGivesTheAmuletsOtherHalf) {
    enterTheStoreroom(testsupport::Difficulty::kHard);
    ASSERT_FALSE(HasFatalFailure());
    // Four units: the coin, the feather, the cup and the three candles as one.
    EXPECT_EQ(listed(), (Ids{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(luaValue("demo_world.story.storeroom_listed"), "6");
    EXPECT_EQ(mScene->getRemainingCount(), 10);
    // The chest opens only while the ring by it is to be found.
    EXPECT_FALSE(trigger("storeroom", 20)->isEnabled());
    EXPECT_EQ(pixelUnder(1), kCoin);
    // The panel lists them, the cup dimmed: it can be taken only once the coin is found.
    ASSERT_EQ(panel().getActiveBehaviour(), thingsToFind());
    EXPECT_EQ(panelLines(), (Lines{"Coin", "Feather", "Cup", "Candle x3"}));
    EXPECT_EQ(countCaption(), "Left: 10");
    HOG::HOSPanelBehaviour* list = thingsToFind();
    EXPECT_FALSE(trigger("storeroom", 3)->isEnabled());
    EXPECT_EQ(lineColour("Cup"), list->getLuminousColor().argb);
    EXPECT_EQ(lineColour("Feather"), list->getRegularColor().argb);

    // The coin is half an amulet; the bottle takes its place in the list.
    findTheFirstListed();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settleFully("storeroom"));
    EXPECT_TRUE(dead(1));
    EXPECT_TRUE(story("coin_found"));
    EXPECT_TRUE(carries("amulet_half_left"));
    EXPECT_EQ(listed(), (Ids{2, 3, 7, 4, 5, 6}));
    EXPECT_TRUE(playUntil([&] { return pixelUnder(1) == kStoreroom; }, 300));
    // The coin's line faded out and the bottle's took its place; the cup can be found now.
    EXPECT_TRUE(playUntil([&] { return panelLines() == Lines{"Bottle", "Feather", "Cup", "Candle x3"}; }, 120));
    EXPECT_EQ(countCaption(), "Left: 9");
    EXPECT_TRUE(trigger("storeroom", 3)->isEnabled());
    EXPECT_TRUE(playUntil([&] { return lineColour("Cup") == list->getRegularColor().argb; }, 60));

    // In hard mode the third miss starts the penalty and a fourth makes it swallow clicks.
    ASSERT_EQ(mGame->getProfiles().getCurrentProfile()->mOptions.hardMode, 1);
    clickAndRest(kEmptyX, kEmptyY);
    clickAndRest(kEmptyX, kEmptyY);
    EXPECT_EQ(mScene->getMissCount(), 2u);
    click(kEmptyX, kEmptyY);
    const int penaltyStart = mFrames;
    EXPECT_EQ(mScene->getMissCount(), 3u);
    for (int i = 0; i < kRestFrames; ++i) frame(10, 10, false);
    clickAndRest(kEmptyX, kEmptyY);
    EXPECT_EQ(mScene->getMissCount(), 4u);
    EXPECT_EQ(pixelUnder(2), kFeather);
    clickTriggerAndRest(2);
    EXPECT_FALSE(dead(2));
    EXPECT_EQ(pixelUnder(2), kFeather);
    // Two seconds of game time after the third miss the clicks count again.
    ASSERT_TRUE(playUntil([&] { return mScene->getMissCount() == 0; }, 300));
    EXPECT_GE(mFrames - penaltyStart, 120);
    EXPECT_LE(mFrames - penaltyStart, 122);
    clickTriggerAndRest(2);
    EXPECT_TRUE(dead(2));

    // The ring is listed now, and the lid of the chest beside it can be lifted.
    EXPECT_EQ(listed(), (Ids{3, 7, 8, 4, 5, 6}));
    EXPECT_TRUE(trigger("storeroom", 20)->isEnabled());
    EXPECT_EQ(scenePixel(560, 280), kChestLid);
    clickTriggerAndRest(20);
    EXPECT_TRUE(story("chest_opened"));
    EXPECT_TRUE(playUntil([&] { return scenePixel(560, 240) == kChestLid; }, 120));

    // The rest in the list's order; the boots are a holder of two sprites.
    EXPECT_NE(scenePixel(820, 450), kStoreroom);
    // The panel's lines shrink as the last things are found, the candles counting down; the
    // hat, partly beyond the right edge, is listed faint.
    Ids order;
    std::vector<size_t> lineCounts;
    Lines candles;
    const uint32_t faint = (list->getRegularColor() * QN::Color(1.0f, 1.0f, 1.0f, 0.4f)).argb;
    for (int turn = 0; turn < 10 && mScene->getActiveCount() > 0; ++turn) {
        int32_t id = 0;
        findTheFirstListed(&id);
        ASSERT_FALSE(HasFatalFailure());
        order.push_back(id);
        // A found line goes a second after its fade began, the next one fades in.
        EXPECT_TRUE(playUntil([&] { return !list->isFading(); }, 120)) << id;
        frame(10, 10, false);
        lineCounts.push_back(panelLines().size());
        for (const std::string& line : panelLines()) {
            if (line.compare(0, 6, "Candle") == 0) candles.push_back(line);
        }
        if (id == 7) {
            EXPECT_EQ(lineColour("Hat"), faint);
        }
    }
    EXPECT_EQ(order, (Ids{3, 7, 8, 9, 10, 4, 5, 6}));
    EXPECT_EQ(lineCounts, (std::vector<size_t>{4, 4, 3, 2, 1, 1, 1, 0}));
    EXPECT_EQ(candles, (Lines{"Candle x3", "Candle x3", "Candle x3", "Candle x3", "Candle x3", "Candle x2", "Candle"}));
    // The finish's half of the amulet is shown first.
    closeItemWindow();
    ASSERT_TRUE(settleFully("storeroom"));
    EXPECT_EQ(mScene->getRemainingCount(), 0);
    EXPECT_FALSE(node("boots")->isEnabled());
    EXPECT_EQ(scenePixel(820, 450), kStoreroom);
    EXPECT_EQ(scenePixel(890, 450), kStoreroom);
    EXPECT_EQ(luaValue("demo_world.story.storeroom_listed"), "10");

    // The finish: the amulet's other half, so both halves are carried.
    EXPECT_TRUE(story("storeroom_searched"));
    EXPECT_EQ(luaValue("demo_world.story.storeroom_finishes"), "1");
    EXPECT_TRUE(carries("amulet_half_left"));
    EXPECT_TRUE(carries("amulet_half_right"));
    EXPECT_EQ(mGame->getItemDefinitions().findItem("amulet")->groupCount, 2);
    // The whole amulet's totem shows and the amulets case opens by itself; the HUD's back
    // button, bottom left, closes it.
    closeTheAmuletsCase();
    ASSERT_FALSE(HasFatalFailure());
    // Back from the case and again out to the gallery and in: the scene finishes again at
    // the first update of each return.
    EXPECT_EQ(luaValue("demo_world.story.storeroom_finishes"), "2");
    clickTrigger(0);
    ASSERT_TRUE(settleFully("gallery"));
    enterTheStoreroomFromTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(luaValue("demo_world.story.storeroom_finishes"), "3");
    EXPECT_EQ(listed(), Ids{});
    EXPECT_TRUE(carries("amulet_half_right"));
}

TEST_F(DemoHOSTest, CasualMissesCountNothing) {
    enterTheStoreroom();
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 6; ++i) clickAndRest(kEmptyX, kEmptyY);
    EXPECT_EQ(mScene->getMissCount(), 0u);
    clickTriggerAndRest(2);
    EXPECT_TRUE(dead(2));
}

// The found item's sprite breaks into pieces that fly off and fade: its region changes over
// the frames after the click, where without the effect the item is gone at once.
TEST_F(DemoHOSTest, AFoundItemDissolvesOverTheFramesAfterTheClick) {
    enterTheStoreroom();
    ASSERT_FALSE(HasFatalFailure());
    // The coin is 40 across at (180, 180); its pieces stay near its middle line.
    const int x = 140, y = 160, w = 120, h = 80;
    const int whole = notBackground(x, y, w, h);
    EXPECT_GE(whole, 1240) << "a round coin of radius 20";
    clickTrigger(1);
    std::vector<int> seen;
    for (int i = 0; i < 120; ++i) {
        seen.push_back(notBackground(x, y, w, h));
        frame(10, 10, false);
    }
    EXPECT_GT(seen.front(), 0);
    // Half a second on, most of its pieces are still there, some gone from their places;
    // a second on, fewer; past the effect's 1.7 s nothing is left.
    EXPECT_GT(seen[30], whole / 2);
    EXPECT_LT(seen[30], seen.front());
    EXPECT_GT(seen[60], 0);
    EXPECT_LT(seen[60], seen[30]);
    EXPECT_EQ(seen[110], 0);
    EXPECT_EQ(notBackground(x, y, w, h), 0);
}

}  // namespace
