// The whole demo as a person plays it, by mouse and keys through the real application on the
// fixed game clock, from the first frame to the credits: the logos, the first run's name,
// a new game, every location and close-up, the journal's book, the storeroom's search, all
// of the gallery's puzzle rooms, the map, the hermit's dialog, the mine's quest and the
// lamp; then the credits from the options and Exit. It is played in evenings that ctest runs
// side by side: each starts the application on the files the one before left, goes on in
// the saved game through the main menu's Play and ends by leaving for the menu, saving.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo_gallery_chains_dials_play.h"
#include "demo_gallery_colours_pieces_play.h"
#include "demo_gallery_cycles_telescope_play.h"
#include "demo_gallery_jigsaw_swaps_play.h"
#include "demo_gallery_lock_groups_play.h"
#include "demo_gallery_pairswap_groupswap_play.h"
#include "demo_gallery_paths_discs_play.h"
#include "demo_gallery_places_gears_play.h"
#include "demo_gallery_rails_tiles_play.h"
#include "demo_gallery_sliders_controls_play.h"
#include "demo_gallery_switches_cards_play.h"
#include "demo_gallery_symbols_zones_play.h"
#include "demo_play.h"
#include "demo_story_play.h"
#include "profile_system.h"
#include "save_load_game_progress_system.h"
#include "whole_game_stages.h"

namespace {

using testsupport::DemoPlayTest;

// A place of each view where only its own backdrop shows, clear of its triggers, the
// message band at the top and the interface along the bottom.
struct Backdrop {
    const char* view;
    int x, y;
    uint32_t colour;
};
constexpr Backdrop kBackdrops[] = {
    {"location01", 100, 120, 0x404040}, {"town", 700, 200, 0x507090},
    {"town-desk", 300, 420, 0x806040},  {"gallery", 100, 120, 0x605070},
    // The forest's sky.
    {"forest", 300, 100, 0x7A96A6},
};

class DemoWholeGameTest : public testsupport::WholeGameStages,
                          public testsupport::StoryPlay,
                          public testsupport::GalleryLockGroupsPlay,
                          public testsupport::GalleryChainsDialsPlay,
                          public testsupport::GalleryColoursPiecesPlay,
                          public testsupport::GallerySlidersControlsPlay,
                          public testsupport::GallerySwitchesCardsPlay,
                          public testsupport::GalleryCyclesTelescopePlay,
                          public testsupport::GalleryJigsawSwapsPlay,
                          public testsupport::GallerySymbolsZonesPlay,
                          public testsupport::GalleryPathsDiscsPlay,
                          public testsupport::GalleryPlacesGearsPlay,
                          public testsupport::GalleryPairswapGroupswapPlay,
                          public testsupport::GalleryRailsTilesPlay {
protected:
    // Whether a puzzle's room is solved, as the save keeps it: a solved room hands control
    // back to the story and becomes suspendable (the story's counts of finishes live in its
    // script and start again with each evening).
    bool solved(const char* puzzle) {
        const HOG::IViewExtension* extension = view(puzzle)->getExtension();
        return extension != nullptr && (extension->mSuspendable != 0 || extension->mFinished != 0);
    }
    // Settled on the view, faded in, and its background drawn where nothing else is.
    void arriveIn(const char* name) {
        ASSERT_TRUE(settleFully(name));
        for (const Backdrop& backdrop : kBackdrops) {
            if (std::string(backdrop.view) != name) continue;
            const uint32_t seen = scenePixel(backdrop.x, backdrop.y);
            EXPECT_TRUE(nearColour(seen, backdrop.colour, 4)) << name << ": " << std::hex << seen;
        }
    }
    // A trigger of the top view that leads to another view, clicked, and the arrival.
    void go(int32_t trigger, const char* to) {
        clickTrigger(trigger);
        arriveIn(to);
    }
    // From the gallery each of the puzzles in turn: solved in its room, then out again once
    // the room takes clicks (a finish may hold the game a moment).
    void playPuzzles(const std::vector<std::function<void()>>& puzzles, const std::vector<const char*>& names) {
        ASSERT_EQ(puzzles.size(), names.size());
        for (size_t i = 0; i < puzzles.size(); ++i) {
            SCOPED_TRACE(names[i]);
            puzzles[i]();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(settleFully(names[i]));
            leaveForTheGallery();
            ASSERT_FALSE(HasFatalFailure());
        }
    }
    // An evening in the gallery's puzzle rooms, from the stage's saved game to the next.
    void playPuzzleStage(int stage, const std::vector<std::function<void()>>& puzzles,
                         const std::vector<const char*>& names) {
        startFromStage(stage, "gallery");
        ASSERT_FALSE(HasFatalFailure());
        for (const char* name : names) EXPECT_FALSE(solved(name)) << name << " was solved already";
        playPuzzles(puzzles, names);
        ASSERT_FALSE(HasFatalFailure());
        for (const char* name : names) EXPECT_TRUE(solved(name)) << name;
        endTheStage(stage + 1);
    }
};

// The first evening: from the first frame through the logos, the first run's name and a
// new game, the town with its journal and desk, the gallery, the whole storeroom and the
// cabinet's oil can.
TEST_F(DemoWholeGameTest, Stage1FromTheFirstFrameThroughTheTownTheBookTheStoreroomAndTheCabinet) {
    watchTheLogos();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(HOG::MainMenu::getInstance()->getWindow(), nullptr);
    playFromTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(playUntil([] { return isState("Game"); }, 600)) << "Play did not lead into the game";
    mGame->setViewStopwatch(&mStopwatch);
    EXPECT_EQ(skipMovies(), 1) << "the intro";
    arriveIn("location01");
    EXPECT_EQ(mGame->getProfiles().getCurrentProfile()->mName, kPlayerName);

    go(1, "town");
    readTheJournal();
    ASSERT_FALSE(HasFatalFailure());
    go(2, "town-desk");
    carryTheDeskKeyToTheBox();
    ASSERT_FALSE(HasFatalFailure());
    go(0, "town");
    clickTrigger(5);
    arriveIn("town");
    go(3, "gallery");
    searchTheStoreroom();
    ASSERT_FALSE(HasFatalFailure());
    arriveIn("gallery");
    takeTheOilCan();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(carries("oil_can"));
    endTheStage(2);
}

// Five evenings in the gallery's 25 puzzle rooms, along the upper row and then the lower.
TEST_F(DemoWholeGameTest, Stage2TheLockTheGroupsTheChainsTheDialsAndTheColours) {
    playPuzzleStage(2,
                    {[&] { playLock(); }, [&] { playGroups(); }, [&] { playChains(); }, [&] { playDials(); },
                     [&] { playColours(); }},
                    {"lock", "groups", "chains", "dials", "colours"});
}

TEST_F(DemoWholeGameTest, Stage3ThePiecesTheSlidersTheControlsTheSwitchesAndTheCards) {
    playPuzzleStage(3,
                    {[&] { playPieces(); }, [&] { playSliders(); }, [&] { playControls(); },
                     [&] { playSwitches(); }, [&] { playCards(); }},
                    {"pieces", "sliders", "controls", "switches", "cards"});
}

TEST_F(DemoWholeGameTest, Stage4TheCyclesTheJigsawTheSwapsTheSymbolsAndThePaths) {
    playPuzzleStage(4,
                    {[&] { playCycles(); }, [&] { playJigsaw(); }, [&] { playSwaps(); }, [&] { playSymbols(); },
                     [&] { playPaths(); }},
                    {"cycles", "jigsaw", "swaps", "symbols", "paths"});
}

TEST_F(DemoWholeGameTest, Stage5TheKeyPathsThePlacesTheGearsThePairSwapAndTheGroupSwap) {
    playPuzzleStage(5,
                    {[&] { playKeypaths(); }, [&] { playPlaces(); }, [&] { playGears(); },
                     [&] { playPairswap(); }, [&] { playGroupswap(); }},
                    {"keypaths", "places", "gears", "pairswap", "groupswap"});
}

TEST_F(DemoWholeGameTest, Stage6TheRailsTheTilesTheZonesTheDiscsAndTheTelescope) {
    playPuzzleStage(6,
                    {[&] { playRails(); }, [&] { playTiles(); }, [&] { playZones(); }, [&] { playDiscs(); },
                     [&] { playTelescope(); }},
                    {"rails", "tiles", "zones", "discs", "telescope"});
}

// The last evening: every puzzle solved, out through the town into the forest, its map, the
// hermit, the mine and the lamp, the goal; then the credits from the main menu's options
// and Exit, with the player's files checked.
TEST_F(DemoWholeGameTest, Stage7TheMapTheHermitTheMineTheLampTheCreditsAndExit) {
    startFromStage(7, "gallery");
    ASSERT_FALSE(HasFatalFailure());
    for (const char* puzzle : testsupport::kGalleryPuzzles) EXPECT_TRUE(solved(puzzle)) << puzzle;
    go(0, "town");
    go(1, "forest");
    // The signpost brings the map, which takes the player to the gallery; the map button
    // beside the hint button brings it back, and it leads to the forest again.
    travelByTheMap("gallery");
    ASSERT_FALSE(HasFatalFailure());
    arriveIn("gallery");
    travelByTheMap("forest");
    ASSERT_FALSE(HasFatalFailure());
    arriveIn("forest");
    talkToTheHermit();
    ASSERT_FALSE(HasFatalFailure());
    clearTheMine();
    ASSERT_FALSE(HasFatalFailure());
    arriveIn("forest");
    lightTheLamp();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(story("done"));

    // Back to the main menu, saving; the credits from its options; Exit.
    leaveForTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    seeTheCreditsFromTheOptions();
    ASSERT_FALSE(HasFatalFailure());
    quitFromTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());

    // The files left: the player by name in the list, the options as a casual player's, and
    // the save of the finished game.
    const std::string folder = mHome.gameFolder();
    const std::u16string name = kPlayerName;
    const std::string nameBytes(reinterpret_cast<const char*>(name.data()), name.size() * 2);
    EXPECT_NE(testfiles::readFile(folder + "profilelist.dat").find(nameBytes), std::string::npos);
    const std::string options = testfiles::readFile(folder + "profile0.opt");
    ASSERT_FALSE(options.empty());
    const HOG::ProfileOptions stored =
        HOG::ProfileOptions::fromBytes(reinterpret_cast<const uint8_t*>(options.data()), options.size());
    EXPECT_EQ(stored.hardMode, 0) << "casual";
    EXPECT_EQ(HOG::SaveLoadGameProgressSystem::checkSaveGame(), 0);
}

}  // namespace
