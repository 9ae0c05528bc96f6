#pragma once

// The whole program over the built media folder, for benchmarks that draw demo content.

#include <cstdlib>

#include <benchmark/benchmark.h>

#include "foundation/config_manager.h"
#include "content_io/file_system.h"
#include "game_application.h"
#include "drawing/render_system.h"
#include "game.h"

namespace benchdemo {

// The whole program's managers over build/media, with the window the workspace's size.
struct DemoMedia {
    GameApplication* app = nullptr;

    bool create() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR "/");
        app = new GameApplication();
        const QN::Vector2<int> resolution = QN::ConfigManager::getInstance()->getCurrentPlatform()->resolution;
        app->mWindowInfo->mWndWidth = resolution.x;
        app->mWindowInfo->mWndHeight = resolution.y;
        app->initDevices();
        return QN::RenderSystem::getInstancePtr() != nullptr && QN::RenderSystem::getInstance()->getDevice() != nullptr;
    }
    ~DemoMedia() {
        if (app == nullptr) return;
        app->terminate();
        delete app;
    }
};

// The program started over the demo media with its game, in a per-user folder the caller
// made; null, with the benchmark skipped, when something is missing.
inline HOG::Game* startDemoGame(DemoMedia& media, bool homeMade, benchmark::State& state) {
    if (!homeMade || !media.create()) {
        state.SkipWithError("no render device or demo media");
        return nullptr;
    }
    media.app->onInit();
    HOG::Game* game = HOG::Game::getInstancePtr();
    if (game == nullptr) state.SkipWithError("no game");
    return game;
}

}  // namespace benchdemo
