/*
 * Gives texture tests a real render device, a configuration and image files, the last two from
 * memory. SetUp builds these in order and publishes the device through a global pointer, which
 * TearDown clears before the members are destroyed. Tests add files or a RawImage, let the engine
 * make a texture, then compare readBack with asBgra.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/config_manager.h"
#include "foundation/engine_allocators.h"
#include "gl_test_context.h"
#include "images/image.h"
#include "image_writers.h"
#include "log_capture.h"
#include "memory_files.h"
#include "pattern_image.h"
#include "drawing/texture.h"

// Pixel data handed to a texture as it stands, with any pixel-data code.
class RawImage : public QN::Image {
public:
    // The size, format and bytes are taken without a check that they agree, so a test can pass a
    // mismatch on purpose and must otherwise work out the byte count itself.
    RawImage(uint32_t width, uint32_t height, QN::PixelFormat format, std::vector<uint8_t> bytes)
        : mBytes(std::move(bytes)) {
        mWidth = width;
        mHeight = height;
        mPixelFormat = format;
    }
    int load(const char*, const char*) override { return 0; }
    int decode(const uint8_t*, size_t, std::string&) override { return QN::IMAGE_NOT_THIS_FORMAT; }
    // Null for an empty image, which lets a test present an image that has a size but no pixels.
    uint8_t* getData() override { return mBytes.empty() ? nullptr : mBytes.data(); }
    uint32_t getDataSize() override { return static_cast<uint32_t>(mBytes.size()); }
    uint32_t getPitch() override { return 0; }

private:
    std::vector<uint8_t> mBytes;
};

// A render device of kWindowWidth x kWindowHeight set as the textures' device, a
// workspace of 1024 x 768, and image files served from memory as (name, "default").
class TextureDeviceTest : public ::testing::Test {
protected:
    // Smaller than the workspace but of the same 4:3 shape: 800 / 1024 and 600 / 768 are both
    // 0.78125.
    static constexpr int kWindowWidth = 800;
    static constexpr int kWindowHeight = 600;

    void SetUp() override {
        // Added before the ConfigManager is made, so that the manager finds it.
        mFiles.add("/config.lua",
                   "config = { platforms = { { name = \"pc\", directories = {}, resolution = { 1024, 768 } } },"
                   " currentPlatform = \"pc\", currentLanguage = \"en\" }");
        mConfig = std::make_unique<QN::ConfigManager>();
        mAllocators.createAllocators();
        std::string why;
        mDevice = GLTestContext::createDevice(kWindowWidth, kWindowHeight, why);
        // Returns from SetUp, so no device is published; GoogleTest then passes over the test body
        // but still runs TearDown.
        if (!mDevice) QN_SKIP_OR_FAIL_WITHOUT_GL(why);
        QN::setRenderDevice(mDevice.get());
    }
    void TearDown() override { QN::setRenderDevice(nullptr); }

    void addFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        mFiles.add("/" + name, std::string(bytes.begin(), bytes.end()), name.c_str());
    }
    void addPng(const std::string& name, const imagegen::RgbaImage& image, bool alpha = true) {
        imagegen::PngOptions options;
        options.alpha = alpha;
        std::vector<uint8_t> bytes;
        std::string error;
        // A failed assertion returns from addPng alone; the calling test goes on without the file.
        ASSERT_TRUE(imagegen::encodePng(image, options, bytes, error)) << error;
        addFile(name, bytes);
    }

    // Level 0 of a device texture as stored, rows packed without the pitch's padding.
    static std::vector<uint8_t> readBack(QN::platform::DeviceTexture* texture, int bytesPerRow, int rows) {
        std::vector<uint8_t> out;
        QN::platform::LockedRect rect;
        // A texture that cannot be locked gives an empty vector, which a comparison with expected
        // pixels shows as a difference.
        if (texture->lockRect(0, rect, QN::platform::LOCK_READONLY) != QN::platform::DeviceResult::Ok) return out;
        // With 12 bytes per row and a pitch of 16, row 1 is read from offset 16 and lands at 12 in
        // the result.
        for (int y = 0; y < rows; ++y) out.insert(out.end(), rect.bits + y * rect.pitch, rect.bits + y * rect.pitch + bytesPerRow);
        texture->unlockRect(0);
        return out;
    }
    // RGBA rows as an A8R8G8B8 texture holds them: blue, green, red, alpha.
    static std::vector<uint8_t> asBgra(const imagegen::RgbaImage& image, bool opaque = false) {
        // The pixel 10, 20, 30, 40 becomes 30, 20, 10, 40, or 30, 20, 10, 255 when opaque.
        std::vector<uint8_t> out(image.pixels.size());
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            out[i] = image.pixels[i + 2];
            out[i + 1] = image.pixels[i + 1];
            out[i + 2] = image.pixels[i];
            out[i + 3] = opaque ? 255 : image.pixels[i + 3];
        }
        return out;
    }

    // The device is declared last and so destroyed first, while the allocators, configuration and
    // files still exist.
    testfiles::MemoryFileSystem mFiles;
    std::unique_ptr<QN::ConfigManager> mConfig;
    QN::EngineAllocators mAllocators;
    std::unique_ptr<QN::platform::RenderDevice> mDevice;
};

// Whether a logged line starts with the text.
inline bool loggedLineStarting(const LogCapture& capture, const std::string& prefix) {
    for (const std::string& line : capture.lines()) {
        // A line shorter than the prefix compares unequal, and an empty prefix matches the first
        // line there is.
        if (line.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}
