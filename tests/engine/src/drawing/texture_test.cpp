// Tests of the textures on the platform layer's render device.
#include "drawing/texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fatal_test.h"
#include "log_capture.h"
#include "texture_fixture.h"

namespace {

using QN::platform::DeviceFormat;
using QN::platform::Pool;

using TextureTest = TextureDeviceTest;

// A8R8G8B8 is one little-endian 32-bit value, so its bytes lie in memory as blue, green, red,
// alpha: RGBA 10, 20, 30, 40 reads back as 30, 20, 10, 40.
TEST_F(TextureTest, RgbaPixelIsStoredBlueGreenRedAlpha) {
    // The test never deletes the image: the texture takes it over and has dropped it once the
    // pixels are on the device.
    auto* image = new RawImage(1, 1, QN::PF_RGBA, {10, 20, 30, 40});
    QN::Texture texture(image);
    EXPECT_FALSE(texture.isReady());
    EXPECT_EQ(texture.getMemorySize(), 4u);
    // upload() returns the bytes it sent, here one pixel of 4, and 0 when it sent nothing.
    EXPECT_EQ(texture.upload(), 4u);
    ASSERT_TRUE(texture.isReady());
    EXPECT_FALSE(texture.hasImage());
    ASSERT_NE(texture.getHandle(), nullptr);
    EXPECT_EQ(texture.getHandle()->getFormat(), DeviceFormat::A8R8G8B8);
    EXPECT_EQ(texture.getHandle()->getPool(), Pool::Managed);
    EXPECT_EQ(readBack(texture.getHandle(), 4, 1), (std::vector<uint8_t>{30, 20, 10, 40}));
    // A second upload finds the device texture and does nothing.
    EXPECT_EQ(texture.upload(), 0u);
}

// Files of each kind the loader probes, read back from the device texture.
TEST_F(TextureTest, FilesOfEveryKindUploadTheirPixels) {
    // Both sides are multiples of 4, so the same image also splits into whole DXT5 blocks for the
    // DDS file.
    const imagegen::RgbaImage source = patternImage(32, 16);
    std::string error;
    addPng("rgba.png", source, true);
    addPng("rgb.png", source, false);
    std::vector<uint8_t> qnt;
    ASSERT_TRUE(imagegen::encodeQnt32(source, qnt, error)) << error;
    addFile("tiles.qnt", qnt);
    // A checkerboard of 4 x 4 cells: red is 10 at (0, 0), 200 at (4, 0) and 10 again at (4, 4).
    // With just two colours it fits a palette without loss, so the read-back can be compared
    // exactly.
    imagegen::RgbaImage twoColours(32, 16);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 32; ++x) {
            const uint8_t c[4] = {static_cast<uint8_t>((x / 4 + y / 4) % 2 ? 200 : 10), 90, 40, 255};
            std::memcpy(twoColours.at(x, y), c, 4);
        }
    }
    std::vector<uint8_t> palette;
    ASSERT_TRUE(imagegen::encodeQntPalette(twoColours, palette, error)) << error;
    addFile("palette.qnt", palette);
    std::vector<uint8_t> dds;
    ASSERT_TRUE(imagegen::encodeDdsDxt5(source, dds, error)) << error;
    addFile("blocks.dds", dds);

    struct Case {
        const char* name;
        std::vector<uint8_t> expected;
    };
    // Whatever the file kind, the device bytes are expected in blue, green, red, alpha order. The
    // RGB file has no alpha of its own, hence the extra flag for its expected bytes.
    const Case cases[] = {
        {"rgba.png", asBgra(source)},
        {"rgb.png", asBgra(source, true)},
        {"tiles.qnt", asBgra(source)},
        {"palette.qnt", asBgra(twoColours)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QN::Texture texture(c.name, "default");
        // The constructor has already read the file, so the size is known before anything is
        // uploaded.
        EXPECT_EQ(texture.getWidth(), 32u);
        EXPECT_EQ(texture.getHeight(), 16u);
        EXPECT_EQ(texture.getMemorySize(), 32u * 16u * 4u);
        EXPECT_EQ(texture.upload(), 32u * 16u * 4u);
        ASSERT_TRUE(texture.isReady());
        EXPECT_EQ(texture.getHandle()->getFormat(), DeviceFormat::A8R8G8B8);
        EXPECT_EQ(readBack(texture.getHandle(), 32 * 4, 16), c.expected);
    }

    // DXT5 data goes to the device still compressed: 32 x 16 pixels are 8 x 4 blocks of 16 bytes,
    // 512 bytes instead of the 2048 of the uncompressed cases.
    QN::Texture compressed("blocks.dds", "default");
    const std::vector<uint8_t> blocks = imagegen::compressDxt5(source);
    EXPECT_EQ(compressed.upload(), blocks.size());
    ASSERT_TRUE(compressed.isReady());
    EXPECT_EQ(compressed.getHandle()->getFormat(), DeviceFormat::DXT5);
    // The texture's own format code does not show the compression; only the device texture's
    // format does.
    EXPECT_EQ(compressed.getFormat(), QN::TF_A8R8G8B8);
    // A row here is a row of blocks, 8 * 16 = 128 bytes, and there are 4 of them, not 16 pixel
    // rows.
    EXPECT_EQ(readBack(compressed.getHandle(), 8 * 16, 4), blocks);
}

// The odd width gives rows of 5 and 10 bytes, which a device may pad when locked, so the copy has
// to go row by row and not as one block.
TEST_F(TextureTest, LuminanceImagesKeepOneOrTwoBytesPerPixel) {
    std::vector<uint8_t> luma(5 * 3), lumaAlpha(5 * 3 * 2);
    // The values stay below 256 (at most 127 here and 205 in the next loop), so no byte repeats
    // within an image and a shifted or swapped one shows.
    for (size_t i = 0; i < luma.size(); ++i) luma[i] = static_cast<uint8_t>(i * 9 + 1);
    for (size_t i = 0; i < lumaAlpha.size(); ++i) lumaAlpha[i] = static_cast<uint8_t>(i * 7 + 2);
    QN::Texture l8(new RawImage(5, 3, QN::PF_LUMINANCE, luma));
    QN::Texture a8l8(new RawImage(5, 3, QN::PF_LUMINANCE_ALPHA, lumaAlpha));
    EXPECT_EQ(l8.upload(), 15u);
    EXPECT_EQ(a8l8.upload(), 30u);
    EXPECT_EQ(l8.getFormat(), QN::TF_L8);
    EXPECT_EQ(a8l8.getFormat(), QN::TF_A8L8);
    EXPECT_EQ(l8.getHandle()->getFormat(), DeviceFormat::L8);
    EXPECT_EQ(a8l8.getHandle()->getFormat(), DeviceFormat::A8L8);
    EXPECT_EQ(readBack(l8.getHandle(), 5, 3), luma);
    EXPECT_EQ(readBack(a8l8.getHandle(), 10, 3), lumaAlpha);
}

TEST_F(TextureTest, PaletteImageIsReadyWithoutContent) {
    // 1024 bytes of palette (256 entries of 4 bytes) and 32 one-byte indices, 1056 in all.
    // upload() returns this source size, not the 128 bytes of the 32-bit device texture.
    std::vector<uint8_t> data(1024 + 8 * 4, 0xAB);
    QN::Texture texture(new RawImage(8, 4, QN::PF_PALETTE8, data));
    EXPECT_EQ(texture.upload(), data.size());
    EXPECT_TRUE(texture.isReady());
    EXPECT_FALSE(texture.hasImage());
    EXPECT_EQ(texture.getWidth(), 8u);
    EXPECT_EQ(texture.getHeight(), 4u);
    EXPECT_EQ(texture.getHandle()->getFormat(), DeviceFormat::A8R8G8B8);
}

// Data shorter than the size says is read only as far as it goes (the sanitizer sees any
// read past it); compressed codes other than DXT5 get their own device format.
TEST_F(TextureTest, UploadStaysWithinTheImageData) {
    // 4 x 4 pixels at 4 bytes need 64 bytes, but only 35 are given: two whole rows of 16 and 3
    // bytes over. The unknown format code is taken as 32-bit pixels.
    QN::Texture shortRgba(new RawImage(4, 4, QN::PF_UNKNOWN, std::vector<uint8_t>(4 * 4 * 2 + 3, 0x55)));
    shortRgba.upload();
    EXPECT_TRUE(shortRgba.isReady());
    const std::vector<uint8_t> pixels = readBack(shortRgba.getHandle(), 16, 4);
    // Just the two complete rows are compared; what the others hold is left open.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 32), std::vector<uint8_t>(32, 0x55));

    // DXT1 packs 4 x 4 pixels into 8 bytes, so 8 x 8 pixels are 2 x 2 blocks: 32 bytes, read back
    // as 2 rows of 16.
    std::vector<uint8_t> dxt1(8 * 4);
    for (size_t i = 0; i < dxt1.size(); ++i) dxt1[i] = static_cast<uint8_t>(i * 3);
    QN::Texture blocks(new RawImage(8, 8, QN::PF_DXT1, dxt1));
    EXPECT_EQ(blocks.upload(), 32u);
    ASSERT_TRUE(blocks.isReady());
    EXPECT_EQ(blocks.getHandle()->getFormat(), DeviceFormat::DXT1);
    EXPECT_EQ(readBack(blocks.getHandle(), 16, 2), dxt1);

    // The full size would be 4 blocks of 16 bytes; 20 bytes hold one block and a quarter of the
    // next. The texture must still become ready.
    QN::Texture truncated(new RawImage(8, 8, QN::PF_DXT5, std::vector<uint8_t>(20, 0x11)));
    truncated.upload();
    EXPECT_TRUE(truncated.isReady());
}

// A failed creation is logged and not fatal: upload() returns 0 and the object stays usable,
// without a handle.
TEST_F(TextureTest, DeviceTextureThatCannotBeMadeLeavesTheTextureNotReady) {
    LogCapture capture;
    QN::Texture texture(new RawImage(1 << 20, 1, QN::PF_RGBA, std::vector<uint8_t>(16, 1)));
    EXPECT_EQ(texture.upload(), 0u);
    EXPECT_FALSE(texture.isReady());
    EXPECT_EQ(texture.getHandle(), nullptr);
    EXPECT_TRUE(loggedLineStarting(capture, "Failed to create texture 1048576 x 1: "));
}

// The known fill byte lets a test tell the bytes updateData() wrote from those it left alone.
class TextureUpdateTest : public TextureDeviceTest {
protected:
    // A device texture of the format, filled with the byte.
    std::unique_ptr<QN::Texture> filled(uint32_t width, uint32_t height, QN::PixelFormat format, int bytesPerPixel,
                                        uint8_t value) {
        auto texture = std::make_unique<QN::Texture>(new RawImage(
            width, height, format, std::vector<uint8_t>(static_cast<size_t>(width) * height * bytesPerPixel, value)));
        // updateData() needs an existing device texture and returns 1 without one, so the upload
        // has to come first.
        texture->upload();
        return texture;
    }
};

// The 320 x 240 frame is smaller than the 512 x 256 texture on both axes, so the copy must fill
// the top left corner and leave the right and bottom margins untouched.
TEST_F(TextureUpdateTest, VideoPlanesCopyTheSmallerRectangle) {
    struct Case {
        QN::PixelFormat format;
        int bytesPerPixel;
    };
    for (const Case& c : {Case{QN::PF_LUMINANCE, 1}, Case{QN::PF_LUMINANCE_ALPHA, 2}}) {
        SCOPED_TRACE(c.format);
        auto texture = filled(512, 256, c.format, c.bytesPerPixel, 0x77);
        std::vector<uint8_t> frame(static_cast<size_t>(320) * 240 * c.bytesPerPixel);
        // 251 does not divide the row length: with one byte per pixel, row 0 starts at 0 and row 1
        // at 320 % 251 = 69, so a wrong row offset is noticed.
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i % 251);
        EXPECT_EQ(texture->updateData(frame.data(), 320, 240, c.format), 0);
        const int rowBytes = 512 * c.bytesPerPixel;
        const std::vector<uint8_t> stored = readBack(texture->getHandle(), rowBytes, 256);
        // Results are gathered into two flags, so that a bad copy gives one failure per region and
        // not one for each byte.
        bool inside = true, outside = true;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < rowBytes; ++x) {
                const uint8_t got = stored[static_cast<size_t>(y) * rowBytes + x];
                if (y < 240 && x < 320 * c.bytesPerPixel) {
                    // The two buffers have different strides: frame rows are 320 pixels long
                    // without padding, stored rows 512.
                    inside = inside && got == frame[static_cast<size_t>(y) * 320 * c.bytesPerPixel + x];
                } else {
                    outside = outside && got == 0x77;
                }
            }
        }
        EXPECT_TRUE(inside);
        EXPECT_TRUE(outside);
    }
}

TEST_F(TextureUpdateTest, RgbaFramesSwapRedAndBlue) {
    auto texture = filled(4, 4, QN::PF_RGBA, 4, 0);
    // Two pixels, so that the swap is seen to restart at each pixel: 50, 60, 70, 80 becomes 70,
    // 60, 50, 80.
    const std::vector<uint8_t> frame = {10, 20, 30, 40, 50, 60, 70, 80};
    EXPECT_EQ(texture->updateData(frame.data(), 2, 1, QN::PF_RGBA), 0);
    const std::vector<uint8_t> stored = readBack(texture->getHandle(), 16, 1);
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + 8),
              (std::vector<uint8_t>{30, 20, 10, 40, 70, 60, 50, 80}));
}

// updateData() returns 1 when it copies nothing, either because upload() has not run or because
// the buffer's format is one it does not take, such as DXT5, and 0 on success.
TEST_F(TextureUpdateTest, NothingToCopyIntoOrUnknownCodes) {
    QN::Texture notUploaded(new RawImage(2, 2, QN::PF_RGBA, std::vector<uint8_t>(16)));
    const uint8_t pixels[64] = {};
    EXPECT_EQ(notUploaded.updateData(pixels, 2, 2, QN::PF_RGBA), 1);
    auto texture = filled(4, 4, QN::PF_RGBA, 4, 0);
    EXPECT_EQ(texture->updateData(pixels, 2, 2, QN::PF_DXT5), 1);
}

// A 32-bit buffer into a one-byte texture writes no more than a locked row holds.
TEST_F(TextureUpdateTest, WideBufferIntoNarrowTextureStaysInsideRows) {
    // A source row is 8 * 4 = 32 bytes, while a row of this texture has 8 bytes of pixels. The
    // call still reports success; the resulting content is not checked.
    auto texture = filled(8, 2, QN::PF_LUMINANCE, 1, 0);
    std::vector<uint8_t> frame(8 * 2 * 4, 0xEE);
    EXPECT_EQ(texture->updateData(frame.data(), 8, 2, QN::PF_RGBA), 0);
}

// A size of 0 is replaced on each axis by the smaller of window and workspace. Render textures get
// their device texture in the constructor, so no upload() is needed before the checks.
TEST_F(TextureTest, RenderTextureOfSizeZeroTakesWindowAndWorkspaceMinimum) {
    LogCapture capture;
    QN::Texture texture(QN::TU_RENDER_TEXTURE, QN::TF_BACKBUFFER, 0, 0);
    EXPECT_EQ(texture.getWidth(), 800u);
    EXPECT_EQ(texture.getHeight(), 600u);
    EXPECT_EQ(texture.getMemorySize(), 800u * 600u * 4u);
    EXPECT_TRUE(texture.isReady());
    ASSERT_NE(texture.getHandle(), nullptr);
    EXPECT_EQ(texture.getHandle()->getUsage() & QN::platform::USAGE_RENDERTARGET, QN::platform::USAGE_RENDERTARGET);
    EXPECT_EQ(texture.getHandle()->getPool(), Pool::Default);
    QN::platform::DeviceResult result;
    // The surface belongs to the caller; the smart pointer releases it at the end of the test,
    // before the fixture is torn down.
    std::unique_ptr<QN::platform::Surface> backBuffer(mDevice->getBackBuffer(&result));
    EXPECT_EQ(texture.getHandle()->getFormat(), backBuffer->getFormat());
    // The null handle shows that this line is logged before the device texture is made; 1 and 0
    // are the usage and format codes passed in.
    EXPECT_TRUE(capture.contains("Texture::reset() mTextureUsage 1 mTextureFormat 0 mHandle (nil)"));
    EXPECT_TRUE(capture.contains("Create texture TU_RENDER_TEXTURE size (800, 600)"));

    // A workspace smaller than the window bounds it the other way; a given size stays.
    mConfig->getCurrentPlatform()->resolution = QN::Vector2<int>(640, 700);
    QN::Texture bounded(QN::TU_RENDER_TEXTURE, QN::TF_A8R8G8B8, 0, 0);
    // Each axis is bounded separately: min(800, 640) = 640 from the workspace, min(600, 700) = 600
    // from the window.
    EXPECT_EQ(bounded.getWidth(), 640u);
    EXPECT_EQ(bounded.getHeight(), 600u);
    QN::Texture sized(QN::TU_RENDER_TEXTURE, QN::TF_X8R8G8B8, 64, 32);
    EXPECT_EQ(sized.getWidth(), 64u);
    EXPECT_EQ(sized.getHandle()->getFormat(), DeviceFormat::X8R8G8B8);
}

// L8 is a known format code, but the device makes no render target of it. That leaves the texture
// not ready, whereas an unknown code is fatal.
TEST_F(TextureTest, RenderTextureThatCannotBeMadeIsNotReady) {
    QN::Texture texture(QN::TU_RENDER_TEXTURE, QN::TF_L8, 16, 16);
    EXPECT_EQ(texture.getHandle(), nullptr);
    EXPECT_FALSE(texture.isReady());
}

TEST_F(TextureTest, DestroyReleasesTheDeviceTextureAndLogs) {
    QN::Texture texture(new RawImage(2, 2, QN::PF_RGBA, std::vector<uint8_t>(16, 3)));
    texture.upload();
    // Capturing starts after the upload, so the line found comes from destroy(). Its handle is
    // printed as an address, so it is logged before the handle is cleared.
    LogCapture capture;
    texture.destroy();
    EXPECT_EQ(texture.getHandle(), nullptr);
    EXPECT_FALSE(texture.isReady());
    EXPECT_TRUE(loggedLineStarting(capture, "Texture::destroy() mTextureUsage 0 mTextureFormat 1 mHandle 0x"));
}

// The mapping is static and needs no device, hence no fixture. TF_BACKBUFFER is not listed, as its
// device format is that of the current back buffer.
TEST(TextureFormatTest, DeviceFormats) {
    EXPECT_EQ(QN::Texture::toDeviceFormat(QN::TF_A8R8G8B8), DeviceFormat::A8R8G8B8);
    EXPECT_EQ(QN::Texture::toDeviceFormat(QN::TF_X8R8G8B8), DeviceFormat::X8R8G8B8);
    EXPECT_EQ(QN::Texture::toDeviceFormat(QN::TF_A8L8), DeviceFormat::A8L8);
    EXPECT_EQ(QN::Texture::toDeviceFormat(QN::TF_L8), DeviceFormat::L8);
}

using TextureDeathTest = TextureDeviceTest;

TEST_F(TextureDeathTest, FatalErrors) {
    // This file is found but is of no kind the loader knows, so it fails at decoding; the missing
    // file below fails earlier, at the lookup.
    mFiles.add("/unknown.bin", "neither PNG nor DDS nor QNT", "unknown.bin");
    QN_EXPECT_FATAL({ QN::Texture texture("unknown.bin", "default"); }, "Failed to load image");
    QN_EXPECT_FATAL({ QN::Texture texture("missing.png", "default"); },
                    "ERROR: file 'missing.png' not found in package 'default'");
    // 9 is no known format code, and 2 in the next case is a usage without an implementation; both
    // stop the program instead of leaving a texture that is not ready.
    QN_EXPECT_FATAL({ QN::Texture texture(QN::TU_RENDER_TEXTURE, 9, 4, 4); }, "Unknow texture format");
    QN_EXPECT_FATAL({ QN::Texture texture(2, QN::TF_A8R8G8B8, 4, 4); },
                    "ERROR: There is no implementation for creating texture with specified usage type");
}

}  // namespace
