#pragma once

// The whole demo played as one evening after another: each stage starts the application on
// the player's files as the stage before left them, plays through the logos and the main
// menu into the saved game, and ends by leaving for the main menu and quitting. What a stage
// hands on is kept in tests/game/core/fixtures/whole_game: the player's files, gzip-compressed,
// and the world as the save keeps it, as text. A stage's end must show that text and the next
// stage's start, loaded from the files, must show it again, so the stages join into one game.
// With QN_WRITE_SAVE_FIXTURES set each stage writes what it hands on (run them in order).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo_play.h"
#include "menus/main_menu.h"
#include "save_game_fixtures.h"
#include "user_file.h"

namespace testsupport {

class WholeGameStages : public virtual DemoPlayTest {
protected:
    // The player's files of the per-user folder, by name.
    static constexpr const char* kPlayerFiles[] = {"profilelist.dat", "profile0.opt", "savegame0.sav"};

    static std::string keptPath(int stage, const std::string& name) {
        return savetest::fixturePath("whole_game/") + "stage" + std::to_string(stage) + "_" + name;
    }
    static bool writingFixtures() { return std::getenv("QN_WRITE_SAVE_FIXTURES") != nullptr; }

    // The world as the stages hand it on: what the save keeps, each node of the scene state
    // journal named once, since a load that replays an animation's record may write it
    // again as played to its end.
    std::string handedOnWorld() {
        std::istringstream lines(worldState());
        std::string kept, line;
        std::set<std::string> journal;
        while (std::getline(lines, line)) {
            if (line.compare(0, 8, "journal ") != 0) {
                kept += line + "\n";
                continue;
            }
            // "journal VIEW KIND NAME VALUE": the view and the node.
            std::istringstream fields(line);
            std::string word, view, kind, name;
            fields >> word >> view >> kind >> name;
            journal.insert("journal " + view + " " + name);
        }
        for (const std::string& entry : journal) kept += entry + "\n";
        return kept;
    }

    // From the first frame: the logos, one after another, each seen at its middle and each
    // that takes a click cut short by one as soon as it does.
    void watchTheLogos() {
        startTheApplication();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(isState("LogoGameState"));
        const HOG::LogoGameState& logos = *HOG::LogoGameState::getInstance();
        std::vector<bool> seen(logos.getLogos().size(), false);
        int cut = 0;
        const bool reached = reachMainMenu([&] {
            const int current = logos.getCurrent();
            if (!isState("LogoGameState") || current < 0 || current >= static_cast<int>(seen.size())) return;
            if (!seen[static_cast<size_t>(current)] && logos.getLogos()[static_cast<size_t>(current)].elapsed > 0.4f) {
                seen[static_cast<size_t>(current)] = true;
                EXPECT_NE(scenePixel(683, 384), 0u) << "logo " << current << " is not drawn";
            }
            cut += logoTakesAClick() ? 1 : 0;
        });
        ASSERT_TRUE(reached);
        EXPECT_EQ(seen, std::vector<bool>(seen.size(), true));
        EXPECT_GE(cut, 1) << "no logo was cut short";
    }

    // A later evening: the player's files as the stage before left them, the logos, and
    // Play in the main menu, which goes on in the saved game where it was left.
    void startFromStage(int stage, const char* view) {
        const std::string folder = mHome.gameFolder();
        std::filesystem::create_directories(folder);
        for (const char* name : kPlayerFiles) {
            const std::string bytes = savetest::readCompressed(keptPath(stage, std::string(name) + ".gz"));
            ASSERT_FALSE(bytes.empty()) << "no kept " << keptPath(stage, name)
                                        << ": run the stages in order with QN_WRITE_SAVE_FIXTURES=1";
            ASSERT_TRUE(HOG::writeUserFile(folder + name, bytes.data(), bytes.size()));
        }
        watchTheLogos();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(HOG::MainMenu::getInstance()->getFirstRunNameWindow()->isShown()) << "the player was forgotten";
        continueTheSavedGame(view);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(handedOnWorld(), testfiles::readFile(keptPath(stage, "world.txt")))
            << "the saved game came back otherwise than stage " << stage << " left it";
    }

    // The end of an evening: the world as it stands, then the pause menu's Main menu, which
    // saves, and Exit. The files are there and hold the player; the world is what the next
    // stage starts from.
    void endTheStage(int next) {
        // Animations still playing finish first: the world is taken once a second of play
        // leaves it as it was.
        std::string world = handedOnWorld();
        for (int i = 0; i < 10; ++i) {
            for (int f = 0; f < 60; ++f) frame(10, 10, false);
            const std::string after = handedOnWorld();
            if (after == world) break;
            world = after;
        }
        leaveForTheMainMenu();
        ASSERT_FALSE(HasFatalFailure());
        quitFromTheMainMenu();
        ASSERT_FALSE(HasFatalFailure());
        const std::string folder = mHome.gameFolder();
        for (const char* name : kPlayerFiles) {
            EXPECT_FALSE(testfiles::readFile(folder + name).empty()) << name << " was not written";
        }
        if (writingFixtures()) {
            std::filesystem::create_directories(savetest::fixturePath("whole_game"));
            for (const char* name : kPlayerFiles) {
                ASSERT_TRUE(savetest::writeCompressed(keptPath(next, std::string(name) + ".gz"), testfiles::readFile(folder + name)));
            }
            std::ofstream(keptPath(next, "world.txt"), std::ios::binary) << world;
        }
        EXPECT_EQ(world, testfiles::readFile(keptPath(next, "world.txt")))
            << "the game ended otherwise than stage " << next << " starts: write the stages again in order";
    }
};

}  // namespace testsupport
