// The demo's save game through the real application: saved anywhere in the story (at the
// desk with its close-up open, in the storeroom with its hidden-object scene half searched,
// in the gallery, while the lamp's cut scene plays), a new game started and the save
// loaded, the game is where it was (views, triggers, items, the journal's replay, the
// pixels) and plays on from there: the search to the amulet's other half, the story to its
// goal. The save files kept in tests/game/core/fixtures load as this build reads them, and
// a damaged one starts a new game with the file kept. The game is entered through the main
// menu, whose first-run window makes the player; items are picked from the inventory panel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app_state_manager.h"
#include "demo_play.h"
#include "demo_story_play.h"
#include "game_state/hos_view_extension.h"
#include "game_state/triggers.h"
#include "game_state/view_extension.h"
#include "inventory.h"
#include "menus/main_menu.h"
#include "profile_system.h"
#include "save_game_fixtures.h"
#include "save_load_game_progress_system.h"
#include "scene/scene_node.h"
#include "scene_state_journal.h"
#include "user_file.h"

namespace {

namespace Saves = HOG::SaveLoadGameProgressSystem;
using Ids = std::vector<int32_t>;

// The colours the world description paints (0xRRGGBB).
constexpr uint32_t kDesk = 0x806040;
constexpr uint32_t kBox = 0x6A3A18;
constexpr uint32_t kKey = 0xE0C040;
constexpr uint32_t kStoreroomDoor = 0x2A2018;
constexpr uint32_t kBottle = 0x40A060;
constexpr uint32_t kCaveLit = 0x5A3A1A;
constexpr uint32_t kMoth = 0xD8C8A0;
// The lamp's cut scene: three stages of 2 s.
constexpr int kCutSceneFrames = 6 * 60;

using testfiles::readFile;

class DemoSaveTest : public testsupport::StoryPlay {
protected:
    // Entered as the player the first-run window made, whose save game is savegame0.sav.
    void enterAsAPlayer() {
        enterGame();
        ASSERT_FALSE(HasFatalFailure());
        knowTheSaveGame();
    }
    void knowTheSaveGame() {
        const HOG::PlayerProfile* player = mGame->getProfiles().getCurrentProfile();
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(player->mCreated, 1);
        EXPECT_EQ(player->mName, kPlayerName);
        mSavePath = mHome.gameFolder() + "savegame0.sav";
        ASSERT_EQ(Saves::getSaveGamePath(), mSavePath);
    }

    // The game's own autosave writes the file in the next frame; its 60 s start again
    // there, so no autosave of the new game writes over the file before the load.
    std::string saveAsTheGameDoes() {
        mGame->mAutosaveElapsed = mGame->mAutosavePeriod;
        frame(10, 10, false);
        EXPECT_EQ(mGame->mAutosaveElapsed, 0.0f);
        EXPECT_EQ(Saves::checkSaveGame(), 0);
        return readFile(mSavePath);
    }
    // A new game at location01 as the game starts one.
    void startANewGame() {
        mGame->startNewGame();
        mGame->openView("location01");
        ASSERT_TRUE(settleFully("location01"));
        EXPECT_FALSE(carries("key"));
        EXPECT_FALSE(trigger("town-desk", 3)->isDead());
        EXPECT_FALSE(trigger("storeroom", 1)->isDead());
    }
    // A new game, and the save game loaded into it.
    void loadIntoANewGame() {
        startANewGame();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Saves::loadGame(), 0);
    }

    // From location01 through the first chain into the gallery, with a stop at the desk:
    // the game is saved there with the close-up open and loaded into a new game; it comes
    // back in the town, and the desk is opened again.
    void playIntoTheGalleryStoppingAtTheDesk() {
        carryTheKeyToTheBox();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(carries("key"));
        std::vector<std::string> below = stack();
        below.pop_back();
        saveAsTheGameDoes();
        loadIntoANewGame();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(settleFully("town"));
        EXPECT_EQ(stack(), below);
        EXPECT_TRUE(carries("key"));
        EXPECT_TRUE(trigger("town-desk", 3)->isDead());
        EXPECT_TRUE(trigger("town", 5)->isEnabled());
        clickTrigger(2);
        ASSERT_TRUE(settleFully("town-desk"));
        // The key went into the box, as the journal replays.
        EXPECT_EQ(pixelUnder(2), kDesk);
        EXPECT_EQ(pixelUnder(3), kBox);
        clickTrigger(0);
        ASSERT_TRUE(settleFully("town"));
        clickTrigger(5);
        ASSERT_TRUE(settleFully("town"));
        ASSERT_TRUE(trigger("town", 3)->isEnabled());
        clickTrigger(3);
        ASSERT_TRUE(settleFully("gallery"));
    }
    // Into the storeroom and the first items of its list found, in the list's order; the
    // found ones have finished dissolving.
    void searchTheStoreroomPartly(int items) {
        enterTheStoreroomFromTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        Ids found(static_cast<size_t>(items));
        for (int32_t& id : found) {
            findTheFirstListed(&id);
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_TRUE(settleFully("storeroom"));
        EXPECT_TRUE(playUntil(
            [&] {
                for (int32_t id : found) {
                    if (pixelUnder(id) != kStoreroom) return false;
                }
                return true;
            },
            300));
        EXPECT_TRUE(carries("amulet_half_left"));
    }

    // From the gallery, the storeroom's coin found, to the lamp lit in the cave; there the
    // game is saved while the cut scene plays and loaded into a new game, which starts the
    // cut scene again once the cave is active and plays it to its end, at the goal.
    void playOnToTheGoal() {
        takeTheOilCan();
        ASSERT_FALSE(HasFatalFailure());
        clickTrigger(0);
        ASSERT_TRUE(settleFully("town"));
        clickTrigger(1);
        ASSERT_TRUE(settleFully("forest"));
        oilTheLamp();
        ASSERT_FALSE(HasFatalFailure());
        const HOG::CutScene& cut = mGame->getCutScene();
        // A second into its first stage.
        for (int i = 0; i < 60; ++i) frame(10, 10, false);
        ASSERT_EQ(mGame->mMode, HOG::Game::kModeCutScene);
        saveAsTheGameDoes();
        const std::string before = worldState();

        loadIntoANewGame();
        ASSERT_FALSE(HasFatalFailure());
        // The game comes back in view mode, the cut scene waiting for the cave.
        EXPECT_EQ(mGame->mMode, HOG::Game::kModeViews);
        EXPECT_FALSE(cut.isActive());
        EXPECT_EQ(mGame->mRestoreCutScene, 1);
        EXPECT_EQ(worldState(), before);
        EXPECT_TRUE(trigger("cave", 1)->isDead());
        EXPECT_TRUE(carries("oil_can"));
        ASSERT_TRUE(playUntil([&] { return cut.isActive(); }));
        EXPECT_TRUE(view("cave")->isActive());
        EXPECT_EQ(mGame->mRestoreCutScene, 0);
        EXPECT_EQ(mGame->mMode, HOG::Game::kModeCutScene);
        EXPECT_EQ(std::string(cut.getName()), "cave_lamp_cut_scene_xml");
        EXPECT_EQ(cut.getViewId(), view("cave")->getId());
        // From its beginning, between its bars.
        EXPECT_EQ(cut.getCurrentStage(), 0);
        EXPECT_LT(cut.getElapsed(), 0.1f);
        EXPECT_EQ(cut.getStageCount(), 3);
        EXPECT_EQ(cut.getTargetCount(), 2);
        frame(10, 10, false);
        EXPECT_EQ(scenePixel(20, 40), 0x000000u);
        EXPECT_EQ(scenePixel(20, 740), 0x000000u);
        const int started = mFrames;
        ASSERT_TRUE(playUntil([&] { return mGame->mMode == HOG::Game::kModeViews; }, 2 * kCutSceneFrames));
        EXPECT_GE(mFrames - started, kCutSceneFrames - 2);
        EXPECT_FALSE(cut.isActive());
        ASSERT_TRUE(settleFully("cave"));
        SG::ISceneNode* goal = node("goal");
        ASSERT_NE(goal, nullptr);
        EXPECT_TRUE(playUntil([&] { return goal->getScaleY() >= 1.0f; }, 600));
        EXPECT_EQ(luaValue("gGame.getViewStateS('cave', 0)"), "1");
        EXPECT_EQ(pixelUnder(1), kGoal);
        // The light and the moth as the cut scene ended them.
        EXPECT_EQ(scenePixel(20, 400), kCaveLit);
        EXPECT_EQ(scenePixel(718, 212), kMoth);
        clickTrigger(0);
        ASSERT_TRUE(settleFully("forest"));
    }

    // The pixels under a view's triggers, where the story shows, and two of its floor.
    std::vector<uint32_t> pixelsUnder(const Ids& triggers) {
        std::vector<uint32_t> pixels;
        for (int32_t id : triggers) pixels.push_back(pixelUnder(id));
        pixels.push_back(scenePixel(683, 500));
        pixels.push_back(scenePixel(100, 100));
        return pixels;
    }

    std::string mSavePath;
};

TEST_F(DemoSaveTest, SavedAtTheOpenDeskAndInTheHalfSearchedStoreroomEachLoadComesBackAsItWasAndTheSearchGoesOn) {
    enterAsAPlayer();
    ASSERT_FALSE(HasFatalFailure());
    playIntoTheGalleryStoppingAtTheDesk();
    ASSERT_FALSE(HasFatalFailure());
    // The coin, the feather and the cup found: the bottle and the ring came into the list,
    // and the chest by the ring opens.
    searchTheStoreroomPartly(3);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(listedIn("storeroom"), (Ids{7, 8, 9, 4, 5, 6}));
    ASSERT_TRUE(trigger("storeroom", 20)->isEnabled());
    const Ids items = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20};
    const std::vector<uint32_t> pixels = pixelsUnder(items);
    const std::string file = saveAsTheGameDoes();
    const std::string before = worldState();

    loadIntoANewGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settleFully("storeroom"));
    // The scene built its list again at its activation from what is left to find.
    EXPECT_EQ(listedIn("storeroom"), (Ids{7, 8, 9, 4, 5, 6}));
    auto* scene = dynamic_cast<HOG::HOSViewExtension*>(view("storeroom")->getExtension());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getRemainingCount(), 7);
    EXPECT_EQ(worldState(), before);
    // The found items stay hidden, as the journal replays; the rest is where it lay.
    for (const char* found : {"coin", "feather", "cup"}) EXPECT_FALSE(node(found)->isEnabled()) << found;
    EXPECT_TRUE(node("bottle")->isEnabled());
    EXPECT_EQ(pixelsUnder(items), pixels);
    EXPECT_EQ(pixelUnder(3), kStoreroom);
    EXPECT_EQ(pixelUnder(7), kBottle);
    // The same file again from the loaded game.
    mGame->autosave();
    EXPECT_TRUE(readFile(mSavePath) == file);

    // The search goes on in the list's order to the finish and the amulet's other half.
    EXPECT_FALSE(carries("amulet_half_right"));
    Ids order;
    for (int turn = 0; turn < 10 && scene->getActiveCount() > 0; ++turn) {
        int32_t id = 0;
        findTheFirstListed(&id);
        ASSERT_FALSE(HasFatalFailure());
        order.push_back(id);
    }
    EXPECT_EQ(order, (Ids{7, 8, 9, 10, 4, 5, 6}));
    // The other half of the amulet is shown first.
    closeItemWindow();
    ASSERT_TRUE(settleFully("storeroom"));
    EXPECT_EQ(scene->getRemainingCount(), 0);
    EXPECT_TRUE(carries("amulet_half_left"));
    EXPECT_TRUE(carries("amulet_half_right"));
    EXPECT_TRUE(story("storeroom_searched"));
    clickTrigger(0);
    ASSERT_TRUE(settleFully("gallery"));
}

TEST_F(DemoSaveTest, SavedInTheGalleryAndWhileTheLampsCutScenePlaysEachLoadPlaysOnToTheGoal) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    knowTheSaveGame();
    ASSERT_FALSE(HasFatalFailure());
    searchTheStoreroomPartly(1);
    ASSERT_FALSE(HasFatalFailure());
    clickTrigger(0);
    ASSERT_TRUE(settleFully("gallery"));
    const std::vector<uint32_t> pixels = pixelsUnder({1, 2});
    EXPECT_EQ(pixels[0], kStoreroomDoor);
    const std::string file = saveAsTheGameDoes();
    const std::string before = worldState();
    if (std::getenv("QN_WRITE_SAVE_FIXTURES") != nullptr) {
        std::string damaged = file;
        damaged[100000] ^= 0x10;
        ASSERT_TRUE(savetest::writeCompressed(savetest::fixturePath(savetest::kDemoGallerySave), file));
        ASSERT_TRUE(savetest::writeCompressed(savetest::fixturePath(savetest::kDemoGalleryDamagedSave), damaged));
    }

    loadIntoANewGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settleFully("gallery"));
    EXPECT_EQ(worldState(), before);
    EXPECT_EQ(pixelsUnder({1, 2}), pixels);
    // The same file again from the loaded game.
    mGame->autosave();
    EXPECT_TRUE(readFile(mSavePath) == file);
    playOnToTheGoal();
}

TEST_F(DemoSaveTest, TheKeptSaveGameLoadsAndItsDamagedCopyStartsANewGameWithTheFileKept) {
    enterAsAPlayer();
    ASSERT_FALSE(HasFatalFailure());
    const std::string kept = savetest::readCompressed(savetest::fixturePath(savetest::kDemoGallerySave));
    const std::string damaged = savetest::readCompressed(savetest::fixturePath(savetest::kDemoGalleryDamagedSave));
    ASSERT_GT(kept.size(), 1722675u);
    ASSERT_EQ(damaged.size(), kept.size());

    // Play in the main menu continues the player's save game: in the gallery, the key
    // carried and the storeroom's coin found.
    leaveForTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(HOG::writeUserFile(mSavePath, kept.data(), kept.size()));
    // The player has seen the intro already.
    continueTheSavedGame("gallery");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(carries("key"));
    EXPECT_TRUE(carries("amulet_half_left"));
    EXPECT_TRUE(trigger("storeroom", 1)->isDead());
    EXPECT_TRUE(trigger("town-desk", 3)->isDead());
    EXPECT_EQ(pixelUnder(1), kStoreroomDoor);
    EXPECT_EQ(pixelUnder(2), kCabinetDoor);
    clickTrigger(1);
    ASSERT_TRUE(settleFully("storeroom"));
    EXPECT_EQ(listedIn("storeroom"), (Ids{2, 3, 7, 4, 5, 6}));
    EXPECT_EQ(pixelUnder(1), kStoreroom);
    EXPECT_EQ(pixelUnder(7), kBottle);

    // The damaged copy: Play says so, and a new game begins at location01 with the
    // difficulty asked again and the intro; the file is kept aside as it was.
    leaveForTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(HOG::writeUserFile(mSavePath, damaged.data(), damaged.size()));
    EXPECT_EQ(Saves::checkSaveGame(), 1);
    clickMenu(kMenuPlayX, kMenuPlayY);
    closeInfoBox();
    ASSERT_FALSE(HasFatalFailure());
    rest();
    ASSERT_TRUE(HOG::MainMenu::getInstance()->getDifficultyWindow()->isShown());
    chooseDifficulty(testsupport::Difficulty::kCasual);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(playUntil([] { return isState("Game"); }, 600)) << "OK did not start a new game";
    EXPECT_EQ(skipMovies(), 1);
    ASSERT_TRUE(settleFully("location01"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01"}));
    EXPECT_FALSE(carries("key"));
    EXPECT_FALSE(carries("amulet_half_left"));
    EXPECT_TRUE(readFile(mSavePath + ".damaged") == damaged);
    clickTrigger(1);
    ASSERT_TRUE(settleFully("town"));
    clickTrigger(2);
    ASSERT_TRUE(settleFully("town-desk"));
    EXPECT_EQ(pixelUnder(3), kBox);
    // The key lies on the desk again.
    EXPECT_EQ(pixelUnder(2), kKey);
}

}  // namespace
