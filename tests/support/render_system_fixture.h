#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "application.h"
#include "foundation/config_manager.h"
#include "gl_test_context.h"
#include "memory_files.h"
#include "drawing/render_data.h"
#include "drawing/render_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture.h"
#include "drawing/texture_manager.h"

namespace rendertest {

constexpr int kSize = 16;

inline std::string configText(int width, int height) {
    return "config = { platforms = { { name = \"pc\", directories = {}, resolution = { " + std::to_string(width) +
           ", " + std::to_string(height) + " } } }, currentPlatform = \"pc\" }";
}

// A file of the built media folder as it is on disk; empty when it is missing.
inline std::string readMedia(const std::string& relative) {
    std::ifstream in(std::string(QN_TEST_MEDIA_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A quad batch: `quads` copies of the rectangle, in one vertex array.
inline std::unique_ptr<QN::RenderData> makeQuads(float left, float top, float right, float bottom, uint32_t color,
                                                 QN::Texture* texture = nullptr, int quads = 1, float u0 = 0,
                                                 float v0 = 0, float u1 = 1, float v1 = 1) {
    auto data = std::make_unique<QN::RenderData>();
    data->mVertexArray = new QN::VertexArray(static_cast<uint32_t>(quads * 4));
    const float corners[4][4] = {{left, top, u0, v0}, {right, top, u1, v0}, {right, bottom, u1, v1},
                                 {left, bottom, u0, v1}};
    for (uint32_t i = 0; i < data->mVertexArray->getCount(); ++i) {
        const float* c = corners[i % 4];
        float* p = data->mVertexArray->getPosition(i);
        p[0] = c[0];
        p[1] = c[1];
        p[2] = 0.0f;
        *data->mVertexArray->getColor(i) = color;
        float* uv = data->mVertexArray->getTexCoord(i);
        uv[0] = c[2];
        uv[1] = c[3];
    }
    data->addTexture(texture);
    return data;
}

// A pixel of the render system's frame target (the scene texture or the back buffer) as
// 0x00RRGGBB.
inline uint32_t framePixel(QN::RenderSystem& render, int x, int y) {
    std::vector<uint32_t> out;
    EXPECT_TRUE(render.getDevice()->readPixels(render.getFrameSurface(), x, y, 1, 1, out));
    return out.empty() ? 0xDEADBEEFu : (out[0] & 0x00FFFFFFu);
}

// A render system on the offscreen device with a window of that size, for tests that look
// at what a screen draws; null when there is no GL (a failure where GL is required).
inline std::unique_ptr<QN::RenderSystem> startOffscreenDrawing(int width, int height, WindowInfo& window) {
    std::string why;
    if (!GLTestContext::createDevice(width, height, why)) {
        if (GLTestContext::required()) ADD_FAILURE() << "no OpenGL: " << why;
        return nullptr;
    }
    window.mWndWidth = width;
    window.mWndHeight = height;
    auto render = std::make_unique<QN::RenderSystem>(nullptr, &window);
    render->init();
    return render;
}

// A render system on SDL's offscreen driver with a square workspace and window, kSize
// wide unless the test asks for another size.
class RenderSystemFixture : public ::testing::Test {
protected:
    explicit RenderSystemFixture(int size = kSize) : mSize(size) {}

    void SetUp() override {
        std::string why;
        if (!GLTestContext::createDevice(mSize, mSize, why)) QN_SKIP_OR_FAIL_WITHOUT_GL(why);
        mFiles.add("/config.lua", configText(mSize, mSize));
        mConfig = std::make_unique<QN::ConfigManager>();
        mConfig->setVertexFormat(23);
        mTextures = std::make_unique<QN::TextureManager>();
        mSprites = std::make_unique<QN::SpriteManager<QN::Sprite>>();
        mWindow.mWndWidth = mSize;
        mWindow.mWndHeight = mSize;
    }
    void TearDown() override {
        if (mRender) mRender->releaseRenderData();
        // Sprites give their textures back, so they go first.
        mSprites.reset();
        mTextures.reset();
        mRender.reset();
        mConfig.reset();
    }

    void createRenderSystem() {
        mRender = std::make_unique<QN::RenderSystem>(nullptr, &mWindow);
        mRender->init();
    }
    // Gone with its sprites and textures, so that another one can be made.
    void destroyRenderSystem() {
        mRender->releaseRenderData();
        mSprites->deleteAll();
        mTextures.reset();
        mRender.reset();
        mTextures = std::make_unique<QN::TextureManager>();
    }
    QN::platform::RenderDevice& device() { return *mRender->getDevice(); }

    void usePointFiltering() {
        device().setTextureStageState(0, QN::platform::TextureStageState::MagFilter, QN::platform::TEXF_POINT);
        device().setTextureStageState(0, QN::platform::TextureStageState::MinFilter, QN::platform::TEXF_POINT);
    }
    // A texture of rows of 0xAARRGGBB texels, its pixels written straight into the device
    // texture.
    QN::Texture* makeTexture(int width, int height, const std::vector<uint32_t>& texels) {
        QN::Texture* texture = mTextures->createEmptyTexture(static_cast<uint32_t>(width),
                                                             static_cast<uint32_t>(height), QN::TF_A8R8G8B8);
        mTextures->uploadTextures();
        QN::platform::DeviceTexture* handle = texture->getHandle();
        EXPECT_NE(handle, nullptr);
        if (handle == nullptr) return texture;
        QN::platform::LockedRect rect;
        EXPECT_EQ(handle->lockRect(0, rect, QN::platform::LOCK_DISCARD), QN::platform::DeviceResult::Ok);
        for (int y = 0; y < height; ++y) {
            std::memcpy(rect.bits + y * rect.pitch, texels.data() + y * width, static_cast<size_t>(width) * 4);
        }
        handle->unlockRect(0);
        return texture;
    }
    // A texture still waiting for its upload.
    QN::Texture* makeWaitingTexture() { return mTextures->createEmptyTexture(1, 1, QN::TF_A8R8G8B8); }

    // A pixel of the frame's target (the scene texture or the back buffer) as 0x00RRGGBB.
    uint32_t pixel(int x, int y) { return framePixel(*mRender, x, y); }

    const int mSize;
    testfiles::MemoryFileSystem mFiles;
    std::unique_ptr<QN::ConfigManager> mConfig;
    std::unique_ptr<QN::TextureManager> mTextures;
    std::unique_ptr<QN::SpriteManager<QN::Sprite>> mSprites;
    WindowInfo mWindow;
    std::unique_ptr<QN::RenderSystem> mRender;
};

// A point-filtered render system; the test's textures are made in makeTextures.
class PointFilteredRenderFixture : public RenderSystemFixture {
protected:
    using RenderSystemFixture::RenderSystemFixture;

    void SetUp() override {
        RenderSystemFixture::SetUp();
        if (IsSkipped()) return;
        createRenderSystem();
        usePointFiltering();
        makeTextures();
    }
    virtual void makeTextures() {}
};

// The same with a frame begun, after the textures; the frame's scene ends with the test.
class FrameRenderFixture : public PointFilteredRenderFixture {
protected:
    void SetUp() override {
        PointFilteredRenderFixture::SetUp();
        if (IsSkipped()) return;
        mRender->beginFrame();
    }
    void TearDown() override {
        if (mRender) mRender->endScene();
        PointFilteredRenderFixture::TearDown();
    }
};

}  // namespace rendertest
