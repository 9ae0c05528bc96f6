#pragma once

// The engine pieces a drawing benchmark needs, on SDL's offscreen GL device: a content
// folder with just a config.lua of the given workspace, the file system, configuration
// (vertex format 23), texture and sprite managers and a render system on a window of the
// workspace's size.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "application.h"
#include "foundation/config_manager.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "drawing/render_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "temp_directory.h"
#include "drawing/texture_manager.h"

struct BenchRenderScene {
    std::unique_ptr<testfiles::TempDirectory> temp;
    std::string folder;
    std::unique_ptr<QN::LogSystem> log;
    std::unique_ptr<QN::FileSystem> files;
    std::unique_ptr<QN::ConfigManager> config;
    std::unique_ptr<QN::TextureManager> textures;
    // The render system keeps its scene, distortion and fade sprites here.
    std::unique_ptr<QN::SpriteManager<QN::Sprite>> spriteManager;
    WindowInfo window;
    std::unique_ptr<QN::RenderSystem> render;

    bool create(int width, int height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        temp = std::make_unique<testfiles::TempDirectory>();
        if (!temp->made()) return false;
        folder = temp->path();
        std::ofstream(folder + "/config.lua") << "config = { platforms = { { name = \"pc\", directories = {}, "
                                              << "resolution = { " << width << ", " << height
                                              << " } } }, currentPlatform = \"pc\" }";
        log = std::make_unique<QN::LogSystem>();
        QN::FileSystem::setContentDirectory(folder + "/");
        files = std::make_unique<QN::FileSystem>();
        config = std::make_unique<QN::ConfigManager>();
        config->setVertexFormat(23);
        textures = std::make_unique<QN::TextureManager>();
        spriteManager = std::make_unique<QN::SpriteManager<QN::Sprite>>();
        window.mWndWidth = width;
        window.mWndHeight = height;
        render = std::make_unique<QN::RenderSystem>(nullptr, &window);
        render->init();
        return true;
    }

    // create() and a small uploaded texture for the benchmark's sprites; false when either
    // cannot be had.
    bool createWithTexture(int width, int height, QN::Texture*& texture) {
        texture = nullptr;
        if (!create(width, height)) return false;
        texture = textures->createEmptyTexture(4, 4, QN::TF_A8R8G8B8);
        textures->uploadTextures();
        return texture->isReady();
    }

    // What the benchmark drew goes before this.
    ~BenchRenderScene() {
        spriteManager.reset();
        textures.reset();
        render.reset();
        config.reset();
        files.reset();
        log.reset();
        temp.reset();
    }
};
