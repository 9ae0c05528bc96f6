#pragma once

// The whole program over the built media folder, for benchmarks that draw demo content.

#include <cstdlib>

#include "foundation/config_manager.h"
#include "content_io/file_system.h"
#include "game_application.h"
#include "drawing/render_system.h"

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

}  // namespace benchdemo
