// The demo's save game in the middle of its story (the kept save game of the gallery with
// the coin found): a whole save, its file written, synced and renamed, and a whole load,
// read, checked and put back into the game.
#include <benchmark/benchmark.h>

#include <string>

#include "demo_media.h"
#include "game.h"
#include "save_game_fixtures.h"
#include "save_load_game_progress_system.h"
#include "user_data_folder.h"
#include "user_file.h"

namespace {

namespace Saves = HOG::SaveLoadGameProgressSystem;

// The demo program with a player whose save game is the kept one, loaded.
struct MidStoryGame {
    testfiles::UserDataFolder home;
    benchdemo::DemoMedia media;
    HOG::Game* game = nullptr;

    const char* start() {
        if (!home.made() || !media.create()) return "no render device or demo media";
        media.app->onInit();
        game = HOG::Game::getInstancePtr();
        if (game == nullptr || !game->getProfiles().createProfile(u"Ann")) return "no game or no profile";
        const std::string file = savetest::readCompressed(savetest::fixturePath(savetest::kDemoGallerySave));
        if (file.empty() || !HOG::writeUserFile(Saves::getSaveGamePath(), file.data(), file.size())) {
            return "no kept save game";
        }
        game->startNewGame();
        if (Saves::loadGame() != 0) return "the kept save game does not load";
        return nullptr;
    }
};

// Runs one whole save or load per iteration; 0 is success.
void runMidStory(benchmark::State& state, int (*step)(), const char* failure) {
    MidStoryGame mid;
    if (const char* error = mid.start()) {
        state.SkipWithError(error);
        return;
    }
    for (auto _ : state) {
        if (step() != 0) {
            state.SkipWithError(failure);
            break;
        }
    }
}

void BM_SaveGameOfTheDemoMidStory(benchmark::State& state) { runMidStory(state, &Saves::saveGame, "the save failed"); }
BENCHMARK(BM_SaveGameOfTheDemoMidStory)->Unit(benchmark::kMillisecond);

void BM_LoadGameOfTheDemoMidStory(benchmark::State& state) { runMidStory(state, &Saves::loadGame, "the load failed"); }
BENCHMARK(BM_LoadGameOfTheDemoMidStory)->Unit(benchmark::kMillisecond);

}  // namespace
