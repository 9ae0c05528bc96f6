// The locations map played through the real application: after the walk into the gallery
// the player goes on to the forest and reads its signpost; the map button comes in and the
// map opens by itself with the forest as the current place, the town and the gallery in
// reach and the cave and the mine out of it. A click beside every place keeps it open, a
// click on the town travels there; the hint panel's map button opens it again and its own
// close button closes it.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "ingame_ui/in_game_ui.h"
#include "notebook_and_map/locations_map.h"
#include "profile_system.h"
#include "scene/scene_node.h"

namespace {

// Where the map scene puts each place (150 x 100 from its node's origin), and its marks:
// the red ring 10 wide round the current place, the green or grey bar 16 high under it.
struct Spot {
    int x, y;
};
constexpr Spot kTown{330, 400}, kGallery{330, 170}, kForest{700, 400}, kCave{1000, 180}, kMine{1000, 460};
constexpr uint32_t kCurrentRing = 0xe03030;
constexpr uint32_t kActiveBar = 0x4fe04f;
constexpr uint32_t kInactiveBar = 0x616161;
constexpr int kMarkTolerance = 16;
// Beside every place: the parchment between the forest and the cave.
constexpr int kBesideX = 900, kBesideY = 300;
// The hint panel's map button and the map's close button.
constexpr int kMapButtonX = 1186, kMapButtonY = 50;
constexpr int kCloseX = 1070, kCloseY = 50;

class DemoMapTest : public testsupport::DemoPlayTest {
protected:
    HOG::LocationsMap& map() { return *mGame->getInGameUI().getScreens().getMap(); }
    uint32_t ringOf(Spot place) { return scenePixel(place.x - 5, place.y + 50); }
    uint32_t barOf(Spot place) { return scenePixel(place.x + 75, place.y + 114); }
    void letTheMapSettle() {
        for (int i = 0; i < kRestFrames; ++i) frame(10, 10, false);
    }
};

TEST_F(DemoMapTest, TheSignpostBringsTheMapWhichTravelsToTheTownOnAClick) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    clickTriggerAndRest(0);
    ASSERT_TRUE(settleFully("town"));
    clickTriggerAndRest(1);
    ASSERT_TRUE(settleFully("forest"));
    EXPECT_FALSE(map().isShown());
    EXPECT_EQ(HOG::ProfileSystem::getInstance()->getCurrentProfile()->mOptions.locationsMapButtonEnabled, 0);

    // The signpost: the map button appears, and at its end the map opens.
    clickTrigger(4);
    ASSERT_TRUE(playUntil([&] { return map().isShown(); }, 300)) << "the map never opened";
    EXPECT_TRUE(story("signpost_read"));
    EXPECT_TRUE(trigger("forest", 4)->isDead());
    EXPECT_EQ(HOG::ProfileSystem::getInstance()->getCurrentProfile()->mOptions.locationsMapButtonEnabled, 1);
    letTheMapSettle();
    EXPECT_TRUE(nearColour(ringOf(kForest), kCurrentRing, kMarkTolerance)) << std::hex << ringOf(kForest);
    EXPECT_FALSE(nearColour(ringOf(kTown), kCurrentRing, kMarkTolerance)) << std::hex << ringOf(kTown);
    for (Spot reached : {kTown, kGallery, kForest}) {
        EXPECT_TRUE(nearColour(barOf(reached), kActiveBar, kMarkTolerance)) << std::hex << barOf(reached);
    }
    // The cave is still shut and the mine's way dead.
    for (Spot shut : {kCave, kMine}) {
        EXPECT_TRUE(nearColour(barOf(shut), kInactiveBar, kMarkTolerance)) << std::hex << barOf(shut);
    }

    // Beside every place the click is the map's: it stays, and so does the forest.
    clickAndRest(kBesideX, kBesideY);
    EXPECT_TRUE(map().isShown());
    EXPECT_EQ(mGame->getTopView()->getName(), std::string("forest"));

    // On the town's place: the map closes and the game goes there.
    clickAndRest(kTown.x + 75, kTown.y + 50);
    EXPECT_FALSE(map().isShown());
    ASSERT_TRUE(settleFully("town"));
    EXPECT_EQ(stack().back(), "town");
    EXPECT_FALSE(nearColour(ringOf(kForest), kCurrentRing, kMarkTolerance));

    // The hint panel's map button opens it again, now with the town as the current place;
    // its close button closes it and the town is seen again.
    clickAndRest(kMapButtonX, kMapButtonY);
    ASSERT_TRUE(map().isShown());
    letTheMapSettle();
    EXPECT_TRUE(nearColour(ringOf(kTown), kCurrentRing, kMarkTolerance)) << std::hex << ringOf(kTown);
    EXPECT_FALSE(nearColour(ringOf(kForest), kCurrentRing, kMarkTolerance)) << std::hex << ringOf(kForest);
    clickAndRest(kCloseX, kCloseY);
    EXPECT_FALSE(map().isShown());
    EXPECT_FALSE(nearColour(ringOf(kTown), kCurrentRing, kMarkTolerance)) << std::hex << ringOf(kTown);
    EXPECT_EQ(stack().back(), "town");

    // Left for the main menu with the map up and continued: the map went with its marks.
    clickAndRest(kMapButtonX, kMapButtonY);
    ASSERT_TRUE(map().isShown());
    leaveForTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(map().isShown());
    clickMenu(kMenuPlayX, kMenuPlayY);
    ASSERT_TRUE(playUntil([] { return isState("Game"); }, 600)) << "Play did not continue the game";
    ASSERT_TRUE(settleFully("town"));
    EXPECT_FALSE(map().isShown());
}

}  // namespace
