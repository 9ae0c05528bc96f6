// The player files as the running application meets them: a damaged profile list beside
// the first player's files, and a disk that fills during play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app_state_manager.h"
#include "game.h"
#include "game_app_fixture.h"
#include "log_capture.h"
#include "menus/logo_game_state.h"
#include "platform/standard_error_capture.h"
#include "profile_system.h"
#include "sound_fixture.h"
#include "user_data_folder.h"
#include "user_file.h"

namespace {

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(missing)";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// "profilelist.dat" with the one player "Ann" (id 0, current).
// clang-format off
const std::string kAnnList("\x5E\0\0\0" "\xAD\0\0\0" "\1\0\0\0" "\0\0\0\0"
                           "\3\0\0\0" "A\0n\0n\0\0\0" "\0\0\0\0" "\1\0\0\0" "\xAD\xDE\0\0", 40);
// clang-format on

class PlayerFilesPlay : public testsupport::GameAppTest {
protected:
    // Made before the application, so its profiles are read from here.
    testfiles::UserDataFolder mHome;
    std::string mFolder = mHome.gameFolder();
    soundtest::LoopbackDevice mLoopback;

    void SetUp() override {
        std::filesystem::create_directories(mFolder);
        testsupport::GameAppTest::SetUp();
    }
    void frame() {
        mApp->update();
        mApp->render();
    }
    // Into the "Game" state and out to the main menu, which saves the current options.
    void playAndLeave() {
        HOG::AppStateManager* states = HOG::AppStateManager::getInstance();
        states->setState("Game");
        ASSERT_EQ(states->getCurrentState(), HOG::Game::getInstance());
        for (int i = 0; i < 5; ++i) frame();
        states->setState("MainMenu");
        frame();
        EXPECT_STREQ(states->getCurrentState()->getName(), "MainMenu");
    }
};

// Creating the player goes through the profile system as the name window will (a stand-in
// until the main menu's windows arrive).
TEST_F(PlayerFilesPlay, ADamagedListLeavesTheFirstPlayersFilesByteForByte) {
    std::string damaged = kAnnList;
    damaged[21] ^= 0x40;
    const std::string save("\x5E\0\0\0save", 8);
    writeWholeFile(mFolder + "profilelist.dat", damaged);
    writeWholeFile(mFolder + "profile0.opt", std::string("\x7F\0\0\0 options of Ann", 20));
    writeWholeFile(mFolder + "savegame0.sav", save);
    const std::string annOptions = readWholeFile(mFolder + "profile0.opt");

    LogCapture log;
    QN::platform::StandardErrorCapture said;
    mApp->onInit();
    // The logos' end hands over to the main menu (the play tests sit through them).
    HOG::LogoGameState::getInstance()->finish();
    frame();
    HOG::ProfileSystem& profiles = HOG::Game::getInstance()->getProfiles();
    // The main menu, entered after the logos, has told the player and cleared the flag.
    EXPECT_STREQ(HOG::AppStateManager::getInstance()->getCurrentState()->getName(), "MainMenu");
    EXPECT_FALSE(profiles.isDamaged());
    ASSERT_NE(profiles.getCurrentProfile(), nullptr);
    EXPECT_EQ(profiles.getCurrentProfile()->mCreated, 0);
    playAndLeave();
    ASSERT_TRUE(profiles.createProfile(u"Bo"));
    EXPECT_TRUE(profiles.saveProfileOptions(static_cast<unsigned>(profiles.getCurrentIndex())));
    EXPECT_TRUE(profiles.saveProfileList());
    playAndLeave();

    EXPECT_EQ(readWholeFile(mFolder + "profile0.opt"), annOptions);
    EXPECT_EQ(readWholeFile(mFolder + "savegame0.sav"), save);
    EXPECT_EQ(readWholeFile(mFolder + "profilelist.damaged.dat"), damaged);
    EXPECT_EQ(readWholeFile(mFolder + "profile1.opt").size(), 44u) << "the new player's own file";
    const std::string line = "The player file " + mFolder +
                             "profilelist.dat is damaged (wrong checksum); it is kept as " + mFolder +
                             "profilelist.damaged.dat";
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1);
    EXPECT_EQ(said.finish(), line + "\n");
}

// Each save during play fails; the player hears of it once and plays on.
TEST_F(PlayerFilesPlay, ADiskThatFillsDuringPlayIsSaidOnceAndTheGameGoesOn) {
    writeWholeFile(mFolder + "profilelist.dat", kAnnList);
    LogCapture log;
    QN::platform::StandardErrorCapture said;
    mApp->onInit();
    frame();
    HOG::setUserFileFaults({0, ENOSPC});
    for (int i = 0; i < 3; ++i) playAndLeave();
    HOG::setUserFileFaults({});
    // Leaving writes the save game, then the options.
    const std::string saveLine =
        "Cannot write the player file " + mFolder + "savegame0.sav: No space left on device (writing)";
    const std::string line =
        "Cannot write the player file " + mFolder + "profile0.opt: No space left on device (writing)";
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), saveLine), 3) << "each failure is logged";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 3) << "each failure is logged";
    EXPECT_EQ(said.finish(), saveLine + "\n" + line + "\n");
    EXPECT_EQ(readWholeFile(mFolder + "profile0.opt"), "(missing)");
    EXPECT_EQ(readWholeFile(mFolder + "savegame0.sav"), "(missing)");
    // With room again the next save lands.
    playAndLeave();
    EXPECT_EQ(readWholeFile(mFolder + "profile0.opt").size(), 44u);
    // A new game at location01, nothing changed yet: the smallest save game, with the
    // flags of the demo's 28 view extensions (the storeroom's hidden-object scene, the
    // mine's quest, the hermit's dialog and the gallery's 25 puzzles).
    EXPECT_EQ(readWholeFile(mFolder + "savegame0.sav").size(), 1722675u + 28u * 16u);
}

}  // namespace
