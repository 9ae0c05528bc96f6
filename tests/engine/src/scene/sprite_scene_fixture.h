#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_system_fixture.h"
#include "foundation/engine_allocators.h"
#include "image_writers.h"
#include "scene/scene_globals.h"
#include "scene/scene_node.h"

namespace scenetest {

// The offscreen render system of 16 x 16 with content served from memory: PNG textures
// and text files listed in package "default".
class SpriteSceneFixture : public rendertest::RenderSystemFixture {
protected:
    void SetUp() override {
        // The tools' mode: sprite descriptions from their Lua tables, whatever ran before.
        mSavedRuntimeMode = SG::runtimeMode;
        SG::runtimeMode = 0;
        RenderSystemFixture::SetUp();
        if (IsSkipped()) return;
        mAllocators.createAllocators();
        createRenderSystem();
        usePointFiltering();
        mRender->beginFrame();
    }
    void TearDown() override {
        if (mRender) mRender->endScene();
        RenderSystemFixture::TearDown();
        SG::runtimeMode = mSavedRuntimeMode;
    }

    // A PNG of rows of 0xAARRGGBB texels, listed as name.
    void addPng(const std::string& name, int width, int height, const std::vector<uint32_t>& texels) {
        imagegen::RgbaImage image(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        for (size_t i = 0; i < texels.size(); ++i) {
            const uint32_t t = texels[i];
            const uint8_t rgba[4] = {static_cast<uint8_t>(t >> 16), static_cast<uint8_t>(t >> 8),
                                     static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 24)};
            for (int k = 0; k < 4; ++k) image.pixels[i * 4 + static_cast<size_t>(k)] = rgba[k];
        }
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(imagegen::encodePng(image, imagegen::PngOptions(), bytes, error)) << error;
        mFiles.add("/" + name, std::string(bytes.begin(), bytes.end()), name.c_str());
    }
    void addText(const std::string& name, const std::string& text) { mFiles.add("/" + name, text, name.c_str()); }

    // One frame's drawing of the tree, after the textures it asked for are uploaded.
    void draw(SG::ISceneNode& root) {
        mTextures->uploadTextures();
        root.update(0.0f);
        root.renderTree();
        mRender->flush();
    }
    void clearScene() {
        mRender->endScene();
        mRender->beginFrame();
    }

    QN::EngineAllocators mAllocators;
    int mSavedRuntimeMode = 0;
};

}  // namespace scenetest
