#pragma once

// Fonts drawn on the offscreen device: an atlas texture in memory, font files served
// from memory, and the sprite managers the fonts draw through.

#include <memory>
#include <string>
#include <vector>

#include "drawing/fast_sprite.h"
#include "render_system_fixture.h"
#include "drawing/sprite_manager.h"
#include "texture_fixture.h"

namespace texttest {

// Glyphs on the white "atlas": "SKIP" is 14 + 12 + 10 + 14 = 50 wide and 20 high, as is 'A';
// 'a' is 2 x 2.
inline const char* const kSkipFont =
    "Image = \"atlas\"\nCharList = { { 83, 0, 0, 14, 20 }, { 75, 14, 0, 12, 20 }, { 73, 26, 0, 10, 20 },"
    " { 80, 36, 0, 14, 20 }, { 65, 0, 0, 10, 20 }, { 97, 0, 0, 2, 2 } }\n";

class TextRenderFixture : public rendertest::RenderSystemFixture {
protected:
    explicit TextRenderFixture(int size = rendertest::kSize) : RenderSystemFixture(size) {}

    void SetUp() override {
        RenderSystemFixture::SetUp();
        if (IsSkipped()) return;
        mFastSprites = std::make_unique<QN::SpriteManager<QN::FastSprite>>();
        createRenderSystem();
        usePointFiltering();
        // The workspace scale follows this window record's size.
        QN::setWindowClientSizeSource(&mWindow.mWndWidth, &mWindow.mWndHeight);
    }
    void TearDown() override {
        if (mRender) mRender->endScene();
        QN::setWindowClientSizeSource(nullptr, nullptr);
        if (mFastSprites) mFastSprites->deleteAll();
        for (QN::Texture* t : mHeld) mTextures->releaseTexture(t);
        mHeld.clear();
        mFastSprites.reset();
        RenderSystemFixture::TearDown();
    }
    // An opaque white atlas listed as (name, "default"), with the columns blankFrom up to
    // blankTo left without ink.
    void whiteAtlas(const char* name, uint32_t width, uint32_t height, uint32_t blankFrom = 0, uint32_t blankTo = 0) {
        std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4, 0xFF);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = blankFrom; x < blankTo && x < width; ++x) {
                for (int k = 0; k < 4; ++k) bytes[(static_cast<size_t>(y) * width + x) * 4 + k] = 0;
            }
        }
        QN::Texture* t = mTextures->createTexture(new RawImage(width, height, QN::PF_RGBA, bytes), name, "default");
        t->addRef();
        mHeld.push_back(t);
        mTextures->uploadTextures();
    }
    // A workspace of that size in a window of the same size, so that workspace units are
    // pixels, and kSkipFont listed as `font` and as the system font.
    void useSkipFontWorkspace(int width, int height, const char* font) {
        mFiles.add("/config.lua", rendertest::configText(width, height));
        mConfig.reset();
        mConfig = std::make_unique<QN::ConfigManager>();
        mWindow.mWndWidth = width;
        mWindow.mWndHeight = height;
        whiteAtlas("atlas", 64, 32);
        addFile(font, kSkipFont);
        addFile("system_font_fnt", kSkipFont);
    }
    void addFile(const std::string& name, const std::string& text, const char* package = "default") {
        mFiles.add("/__text__/" + std::string(package) + "/" + name, text, name.c_str(), package);
    }
    void begin() { mRender->beginFrame(); }
    void finish() { mRender->flush(); }
    // One frame of what paint draws; the frame drawn before is closed first.
    template <typename Paint>
    void drawFrame(Paint paint) {
        if (mFrameOpen) mRender->endScene();
        mFrameOpen = true;
        begin();
        paint();
        finish();
    }
    // Which of the columns 0..mSize-1 of row y are lit (1) or dark (0).
    std::string row(int y) {
        std::string lit;
        for (int x = 0; x < mSize; ++x) lit += pixel(x, y) != 0 ? '1' : '0';
        return lit;
    }

    std::unique_ptr<QN::SpriteManager<QN::FastSprite>> mFastSprites;
    std::vector<QN::Texture*> mHeld;
    bool mFrameOpen = false;
};

}  // namespace texttest
