#pragma once

// Sprites over textures made from pixels in memory, with Lua and XML files served from
// memory; no device is needed until something is drawn.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "log_capture.h"
#include "texture_fixture.h"
#include "drawing/texture_manager.h"
#include "xml_test_files.h"

namespace spritetest {

class SpriteFixture : public ::testing::Test {
protected:
    void SetUp() override { mTextures = std::make_unique<QN::TextureManager>(); }
    void TearDown() override {
        for (QN::Texture* t : mHeld) mTextures->releaseTexture(t);
        mTextures.reset();
    }

    // A texture of the given size listed as (name, "default"), with one reference of the
    // test's own so that it outlives the sprites made of it.
    QN::Texture* texture(const char* name, uint32_t width, uint32_t height) {
        std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4, 0xFF);
        QN::Texture* t = mTextures->createTexture(new RawImage(width, height, QN::PF_RGBA, bytes), name, "default");
        t->addRef();
        mHeld.push_back(t);
        return t;
    }
    void addFile(const std::string& name, const std::string& text) { mEnv.addFile(name, text); }

    xmltest::XmlEnvironment mEnv;
    std::unique_ptr<QN::TextureManager> mTextures;
    std::vector<QN::Texture*> mHeld;
};

}  // namespace spritetest
