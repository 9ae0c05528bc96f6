/*
 * Tests the image encoders on small generated patterns. DXT5 output is checked both in its raw
 * blocks and after decompression, where a bounded loss is allowed. The other test gives encoders
 * and the pattern maker input they must refuse.
 */
#include "image_writers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ImageWritersTest, Dxt5BlocksStayCloseAndUseFourColourOrder) {
    const uint8_t from[4] = {0, 40, 255, 0};
    const uint8_t to[4] = {255, 200, 0, 255};
    imagegen::RgbaImage image;
    std::string error;
    ASSERT_TRUE(imagegen::makePattern("gradient", 21, 10, from, to, 1, image, error)) << error;
    const std::vector<uint8_t> blocks = imagegen::compressDxt5(image);
    // Blocks cover 4 x 4 pixels and partial ones count whole: 21 x 10 needs 6 x 3 blocks of 16
    // bytes.
    ASSERT_EQ(blocks.size(), 6u * 3 * 16);
    for (size_t b = 0; b < blocks.size(); b += 16) {
        // Bytes 8 to 11 hold the two 5:6:5 end colours, low byte first.
        const int c0 = blocks[b + 8] | blocks[b + 9] << 8, c1 = blocks[b + 10] | blocks[b + 11] << 8;
        EXPECT_TRUE(c0 > c1 || (c0 == c1 && blocks[b + 12] == 0)) << "block " << b / 16;
        EXPECT_GE(blocks[b], blocks[b + 1]) << "eight-value alpha order";
    }
    const imagegen::RgbaImage back = imagegen::decompressDxt5(blocks.data(), 21, 10);
    int worst = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) worst = std::max(worst, std::abs(image.pixels[i] - back.pixels[i]));
    EXPECT_LE(worst, 24);

    const uint8_t flat[4] = {12, 34, 56, 78};
    ASSERT_TRUE(imagegen::makePattern("solid", 4, 4, flat, flat, 1, image, error));
    const imagegen::RgbaImage solid = imagegen::decompressDxt5(imagegen::compressDxt5(image).data(), 4, 4);
    // Five bits of red step by about 8 and six bits of green by about 4, hence the different
    // tolerances; alpha ends are stored in full.
    EXPECT_NEAR(solid.at(3, 3)[0], 12, 4);
    EXPECT_NEAR(solid.at(3, 3)[1], 34, 2);
    EXPECT_EQ(solid.at(3, 3)[3], 78);
}

TEST(ImageWritersTest, RefusesSizesTheFormatsCannotHold) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(imagegen::encodeQnt32(imagegen::RgbaImage(6, 8), out, error));
    EXPECT_FALSE(imagegen::encodeQntPalette(imagegen::RgbaImage(16, 4), out, error));
    imagegen::RgbaImage many(32, 16);
    // Red counts pixels and green counts each 256 of them, so all 512 pixels differ: pixel 300
    // gets red 44, green 1.
    for (size_t i = 0; i < many.pixels.size(); i += 4) many.pixels[i] = static_cast<uint8_t>(i / 4), many.pixels[i + 1] = static_cast<uint8_t>(i / 1024);
    EXPECT_FALSE(imagegen::encodeQntPalette(many, out, error));
    EXPECT_EQ(error, "more than 256 colours");
    EXPECT_FALSE(imagegen::encodePng(imagegen::RgbaImage(), imagegen::PngOptions(), out, error));
    imagegen::RgbaImage image;
    const uint8_t c[4] = {};
    EXPECT_FALSE(imagegen::makePattern("stripes", 4, 4, c, c, 1, image, error));
}

}  // namespace
