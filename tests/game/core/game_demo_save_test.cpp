// The demo's save game through the real application: played into the middle of the story,
// saved, a new game started and the save loaded, the game is where it was (views, triggers,
// items, the journal's replay, the pixels) and plays on to the goal. The save files kept in
// tests/game/core/fixtures load as this build reads them, and a damaged one starts a new
// game with the file kept. The game is entered by a call until the menus lead into it, a
// profile is created by a call until the profile screen exists, items are chosen through
// the game's selection until the inventory panel and the coin is marked to be found until
// the hidden-object scene; the tests' names say so.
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
#include "game_state/triggers.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "save_game_fixtures.h"
#include "save_load_game_progress_system.h"
#include "scene/scene_node.h"
#include "scene_state_journal.h"
#include "user_file.h"

namespace {

namespace Saves = HOG::SaveLoadGameProgressSystem;

constexpr uint32_t kDesk = 0x806040;
constexpr uint32_t kBox = 0x6A3A18;
constexpr uint32_t kKey = 0xE0C040;
constexpr uint32_t kGalleryBackground = 0x605070;
constexpr uint32_t kCabinet = 0x503020;
constexpr uint32_t kCabinetDoor = 0xA08060;
constexpr uint32_t kUnlitLamp = 0x404040;
constexpr uint32_t kGoal = 0xFFF0A0;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DemoSaveTest : public testsupport::DemoPlayTest {
protected:
    bool settleFully(const char* name) {
        if (!settleOnFadedIn(name)) return false;
        for (int i = 0; i < 30; ++i) frame(10, 10, false);
        return true;
    }
    uint32_t pixelUnder(int32_t triggerId) {
        int x = 0, y = 0;
        triggerPoint(triggerId, &x, &y);
        return scenePixel(x, y);
    }
    void select(const char* item) {
        HOG::InventoryItem* found = mGame->getItemDefinitions().findItem(item);
        ASSERT_NE(found, nullptr) << item;
        mGame->setActiveInventoryItem(found);
    }
    // Entered with a player of its own, whose save game is savegame0.sav.
    void enterAsAPlayer() {
        enterGame();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(mGame->getProfiles().createProfile(u"Ann"));
        mSavePath = mHome.gameFolder() + "savegame0.sav";
        ASSERT_EQ(Saves::getSaveGamePath(), mSavePath);
    }

    // From location01 into the gallery with the first chain's clicks, then the coin found.
    // With a stop at the desk, the game is saved there with the close-up open and loaded
    // into a new game: it comes back in the town, and the desk is opened again.
    void playIntoTheGallery(bool stopAtTheDesk) {
        clickTrigger(1);
        ASSERT_TRUE(settleFully("town"));
        clickTrigger(2);
        ASSERT_TRUE(settleFully("town-desk"));
        clickTrigger(2);
        int boxX = 0, boxY = 0;
        triggerPoint(3, &boxX, &boxY);
        frame(boxX - 40, boxY - 40, false);
        frame(boxX, boxY, false);
        click(boxX, boxY);
        ASSERT_TRUE(settleFully("town-desk"));
        ASSERT_TRUE(carries("key"));
        if (stopAtTheDesk) {
            std::vector<std::string> below = stack();
            below.pop_back();
            mGame->autosave();
            startANewGame();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(Saves::loadGame(), 0);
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
        }
        clickTrigger(0);
        ASSERT_TRUE(settleFully("town"));
        clickTrigger(5);
        ASSERT_TRUE(settleFully("town"));
        ASSERT_TRUE(trigger("town", 3)->isEnabled());
        clickTrigger(3);
        ASSERT_TRUE(settleFully("gallery"));
        auto* coin = dynamic_cast<HOG::HOSItemTrigger*>(trigger("gallery", 1));
        ASSERT_NE(coin, nullptr);
        coin->setActive(true);
        clickTrigger(1);
        ASSERT_TRUE(settleFully("gallery"));
        ASSERT_TRUE(carries("amulet_half_left"));
    }

    // From the gallery with the coin found to the lit lamp in the cave.
    void playOnToTheGoal() {
        EXPECT_EQ(pixelUnder(2), kCabinetDoor);
        select("key");
        clickTrigger(2);
        ASSERT_TRUE(settleFully("gallery"));
        EXPECT_TRUE(carries("oil_can"));
        EXPECT_EQ(pixelUnder(2), kCabinet);
        clickTrigger(0);
        ASSERT_TRUE(settleFully("town"));
        clickTrigger(1);
        ASSERT_TRUE(settleFully("forest"));
        clickTrigger(1);
        ASSERT_TRUE(settleFully("cave"));
        EXPECT_EQ(pixelUnder(1), kUnlitLamp);
        select("oil_can");
        clickTrigger(1);
        ASSERT_TRUE(settleFully("cave"));
        HOG::View* cave = mGame->getTopView();
        SG::ISceneNode* goal = cave->getScene() != nullptr ? SG::findNode("goal", cave->getScene()) : nullptr;
        ASSERT_NE(goal, nullptr);
        EXPECT_TRUE(playUntil([&] { return goal->getScaleY() >= 1.0f; }, 600));
        EXPECT_TRUE(trigger("cave", 1)->isDead());
        EXPECT_EQ(pixelUnder(1), kGoal);
    }

    // Everything of the world that the file keeps, as text to compare.
    std::string worldState() {
        std::string state;
        for (HOG::View* view : mGame->getViewFactory()->getViews()) {
            state += view->getName();
            int32_t slot = 0;
            std::memcpy(&slot, view->getStateSlots().at(0), sizeof(slot));
            state += " slot " + std::to_string(slot) + ":";
            for (HOG::IBaseAreaTrigger* t : view->getTriggers()) {
                state +=
                    " " + std::to_string(t->getTriggerId()) + (t->isEnabled() ? "e" : "-") + (t->isDead() ? "d" : "-");
            }
            state += "\n";
        }
        for (const HOG::InventoryItem* item : mGame->getInventory().getItems())
            state += std::string("item ") + item->name + "\n";
        const HOG::SceneStateJournal& journal = *mGame->getSceneStateJournal();
        for (int32_t i = 0; i < journal.getCount(); ++i) {
            const HOG::SceneStateRecord& r = journal.getRecord(i);
            state += "journal " + std::to_string(r.viewId) + " " + std::to_string(r.kind) + " " + r.name + " " +
                     std::to_string(r.value) + "\n";
        }
        for (const std::string& name : stack()) state += "stack " + name + "\n";
        return state;
    }
    // The gallery's pixels where the story shows: the coin's place, the cabinet, the floor.
    std::vector<uint32_t> galleryPixels() {
        return {pixelUnder(1), pixelUnder(2), scenePixel(683, 500), scenePixel(100, 100)};
    }
    // A new game at location01 as the game starts one.
    void startANewGame() {
        mGame->startNewGame();
        mGame->openView("location01");
        ASSERT_TRUE(settleFully("location01"));
        EXPECT_FALSE(carries("key"));
        EXPECT_FALSE(trigger("town-desk", 3)->isDead());
    }

    std::string mSavePath;
};

TEST_F(
    DemoSaveTest,
    SavedInTheMiddleOfTheStoryANewGameLoadsItBackAndPlaysOnToTheGoal_StandInUntilMenusProfilesPanelAndHiddenObjectScene) {
    enterAsAPlayer();
    ASSERT_FALSE(HasFatalFailure());
    playIntoTheGallery(true);
    ASSERT_FALSE(HasFatalFailure());
    const std::string before = worldState();
    const std::vector<uint32_t> pixels = galleryPixels();
    EXPECT_EQ(pixels[0], kGalleryBackground);
    // The game's own autosave slot writes it.
    mGame->autosave();
    ASSERT_EQ(Saves::checkSaveGame(), 0);
    const std::string file = readFile(mSavePath);
    if (std::getenv("QN_WRITE_SAVE_FIXTURES") != nullptr) {
        std::string damaged = file;
        damaged[100000] ^= 0x10;
        ASSERT_TRUE(savetest::writeCompressed(savetest::fixturePath(savetest::kDemoGallerySave), file));
        ASSERT_TRUE(savetest::writeCompressed(savetest::fixturePath(savetest::kDemoGalleryDamagedSave), damaged));
    }

    startANewGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Saves::loadGame(), 0);
    ASSERT_TRUE(settleFully("gallery"));
    EXPECT_EQ(worldState(), before);
    EXPECT_EQ(galleryPixels(), pixels);
    // The same file again from the loaded game.
    mGame->autosave();
    EXPECT_TRUE(readFile(mSavePath) == file);
    playOnToTheGoal();
}

TEST_F(DemoSaveTest, TheKeptSaveGameLoadsAndItsDamagedCopyStartsANewGameWithTheFileKept_StandInUntilMenusAndProfiles) {
    enterAsAPlayer();
    ASSERT_FALSE(HasFatalFailure());
    const std::string kept = savetest::readCompressed(savetest::fixturePath(savetest::kDemoGallerySave));
    const std::string damaged = savetest::readCompressed(savetest::fixturePath(savetest::kDemoGalleryDamagedSave));
    ASSERT_GT(kept.size(), 1722675u);
    ASSERT_EQ(damaged.size(), kept.size());

    // Entering the game loads the player's save game.
    HOG::AppStateManager* states = HOG::AppStateManager::getInstance();
    states->setState("MainMenu");
    ASSERT_TRUE(HOG::writeUserFile(mSavePath, kept.data(), kept.size()));
    states->setState("Game");
    // The new player's intro first.
    skipMovies();
    ASSERT_TRUE(settleFully("gallery"));
    EXPECT_TRUE(carries("key"));
    EXPECT_TRUE(carries("amulet_half_left"));
    EXPECT_TRUE(trigger("gallery", 1)->isDead());
    EXPECT_TRUE(trigger("town-desk", 3)->isDead());
    EXPECT_EQ(pixelUnder(1), kGalleryBackground);
    EXPECT_EQ(pixelUnder(2), kCabinetDoor);

    // The damaged copy: a new game at location01, the file kept aside as it was.
    states->setState("MainMenu");
    ASSERT_TRUE(HOG::writeUserFile(mSavePath, damaged.data(), damaged.size()));
    EXPECT_EQ(Saves::checkSaveGame(), 1);
    states->setState("Game");
    ASSERT_TRUE(settleFully("location01"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01"}));
    EXPECT_FALSE(carries("key"));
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
