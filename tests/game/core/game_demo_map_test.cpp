// The locations map played through the real application: after the walk into the gallery
// the player goes on to the forest and reads its signpost; the map button comes in and the
// map opens by itself with the forest as the current place, the town and the gallery in
// reach and the cave and the mine out of it. A click beside every place keeps it open, a
// click on the town travels there; the hint panel's map button opens it again and its own
// close button closes it.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "demo_story_play.h"
#include "notebook_and_map/locations_map.h"

namespace {

// Beside every place: the parchment between the forest and the cave.
constexpr int kBesideX = 900, kBesideY = 300;

class DemoMapTest : public testsupport::StoryPlay {};

TEST_F(DemoMapTest, TheSignpostBringsTheMapWhichTravelsToTheTownOnAClick) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    clickTriggerAndRest(0);
    ASSERT_TRUE(settleFully("town"));
    clickTriggerAndRest(1);
    ASSERT_TRUE(settleFully("forest"));

    // The signpost: the map button appears, and at its end the map opens.
    readTheSignpost();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(nearColour(ringOf(kMapForest), kCurrentRing, kMarkTolerance)) << std::hex << ringOf(kMapForest);
    EXPECT_FALSE(nearColour(ringOf(kMapTown), kCurrentRing, kMarkTolerance)) << std::hex << ringOf(kMapTown);
    for (const MapPlace& reached : {kMapTown, kMapGallery, kMapForest}) {
        EXPECT_TRUE(nearColour(barOf(reached), kActiveBar, kMarkTolerance)) << std::hex << barOf(reached);
    }
    // The cave is still shut and the mine's way dead.
    for (const MapPlace& shut : {kMapCave, kMapMine}) {
        EXPECT_TRUE(nearColour(barOf(shut), kInactiveBar, kMarkTolerance)) << std::hex << barOf(shut);
    }

    // Beside every place the click is the map's: it stays, and so does the forest.
    clickAndRest(kBesideX, kBesideY);
    EXPECT_TRUE(map().isShown());
    EXPECT_EQ(mGame->getTopView()->getName(), std::string("forest"));

    // On the town's place: the map closes and the game goes there.
    travelOnTheMapTo("town");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(nearColour(ringOf(kMapForest), kCurrentRing, kMarkTolerance));

    // The hint panel's map button opens it again, now with the town as the current place;
    // its close button closes it and the town is seen again.
    openTheMap();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(nearColour(ringOf(kMapTown), kCurrentRing, kMarkTolerance)) << std::hex << ringOf(kMapTown);
    EXPECT_FALSE(nearColour(ringOf(kMapForest), kCurrentRing, kMarkTolerance)) << std::hex << ringOf(kMapForest);
    clickAndRest(kMapCloseX, kMapCloseY);
    EXPECT_FALSE(map().isShown());
    EXPECT_FALSE(nearColour(ringOf(kMapTown), kCurrentRing, kMarkTolerance)) << std::hex << ringOf(kMapTown);
    EXPECT_EQ(stack().back(), "town");

    // Left for the main menu with the map up and continued: the map went with its marks.
    clickAndRest(kMapButtonX, kMapButtonY);
    ASSERT_TRUE(map().isShown());
    leaveForTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(map().isShown());
    continueTheSavedGame("town");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(map().isShown());
}

}  // namespace
