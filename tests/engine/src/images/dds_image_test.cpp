/*
 * Tests the DDS reader with files from three sources: the project's own encoder, ImageMagick, and
 * headers built by hand. decode works on bytes in memory and reports bad data through its result
 * and an error text. load fetches a file by name through the file system set up by the fixture,
 * returns 1 for a file that is not DDS, and treats a damaged DDS as fatal.
 */
#include "images/dds_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fatal_test.h"
#include "image_fixture.h"

namespace {

using DDSImageTest = ImageFileTest;

// Builds a minimal DDS file: the 4-byte magic, a 124-byte header and dataBytes of filler. The
// amount of data is free, so a caller can make a file whose data is too short for its size.
std::vector<uint8_t> ddsFile(uint32_t width, uint32_t height, uint32_t flags, const char* fourCC, size_t dataBytes) {
    std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
    std::vector<uint8_t> header(124, 0);
    // Writes v in little-endian order whatever the host's order is. Offsets count from the header,
    // so they are 4 less than offsets in the file.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 124);
    put(8, height);
    put(12, width);
    // The pixel format block starts here with its own size, followed by its flags at 76 and the
    // FourCC at 80.
    put(72, 32);
    put(76, flags);
    // Copies the four letters without the terminating zero, so fourCC needs at least four
    // characters.
    std::memcpy(&header[80], fourCC, 4);
    out.insert(out.end(), header.begin(), header.end());
    for (size_t i = 0; i < dataBytes; ++i) out.push_back(static_cast<uint8_t>(i));
    return out;
}

TEST_F(DDSImageTest, LoadsOurDxt5AsItsBlocks) {
    const imagegen::RgbaImage source = patternImage(8, 12);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(imagegen::encodeDdsDxt5(source, file, error)) << error;
    addFile("ours.dds", file);
    ASSERT_TRUE(QN::DDSImage::isDdsFile("ours.dds", "default"));
    QN::DDSImage image;
    ASSERT_EQ(image.load("ours.dds", "default"), 0);
    EXPECT_EQ(image.getPixelFormat(), QN::PF_DXT5);
    EXPECT_EQ(image.getWidth(), 8u);
    EXPECT_EQ(image.getHeight(), 12u);
    // Block-compressed data has no rows of pixels to step over, and the pitch is reported as 0.
    EXPECT_EQ(image.getPitch(), 0u);
    EXPECT_EQ(image.getLoadedMarker(), 255);
    const std::vector<uint8_t> blocks = imagegen::compressDxt5(source);
    // An 8 by 12 image is 2 by 3 blocks of 16 bytes, so 96 bytes must come through unchanged.
    EXPECT_EQ(std::vector<uint8_t>(image.getData(), image.getData() + image.getDataSize()), blocks);
    // The kept header starts after the magic, hence the 4 bytes skipped in the file.
    EXPECT_EQ(std::memcmp(image.getHeader(), file.data() + 4, 124), 0);
}

TEST_F(DDSImageTest, LoadsImageMagickDxt5WithItsMipLevels) {
    // Has to come before convert, which builds its command from the tool's path and would
    // otherwise get a null one.
    QN_REQUIRE_IMAGEMAGICK();
    const std::string png = path("in.png");
    const std::string dds = path("im.dds");
    ASSERT_TRUE(convert("-size 16x8 gradient:red-blue PNG32:" + png));
    ASSERT_TRUE(convert(png + " -define dds:compression=dxt5 " + dds));
    const std::vector<uint8_t> file = readBytes(dds);
    QN::DDSImage image;
    std::string error;
    ASSERT_EQ(image.decode(file.data(), file.size(), error), QN::IMAGE_DECODED) << error;
    EXPECT_EQ(image.getPixelFormat(), QN::PF_DXT5);
    EXPECT_EQ(image.getWidth(), 16u);
    EXPECT_EQ(image.getHeight(), 8u);
    // Everything after the magic and header (4 + 124 = 128 bytes) is kept, including smaller mip
    // levels. The first level alone needs 4 by 2 blocks of 16 bytes, which is the lower bound
    // below.
    EXPECT_EQ(image.getDataSize(), file.size() - 128);
    EXPECT_GE(image.getDataSize(), 128u);
    // The first block's colour end points are red and blue-ish: red dominates its first pixel.
    const imagegen::RgbaImage pixels = imagegen::decompressDxt5(image.getData(), 16, 8);
    // The gradient runs from red at the top to blue at the bottom. The bounds are loose because
    // DXT5 loses some colour precision.
    EXPECT_GT(pixels.at(0, 0)[0], 200);
    EXPECT_LT(pixels.at(0, 0)[2], 60);
    EXPECT_GT(pixels.at(0, 7)[2], 200);
}

TEST_F(DDSImageTest, PixelFormatCodes) {
    struct Case {
        uint32_t flags;
        const char* fourCC;
        QN::PixelFormat format;
    };
    // Flags of 0 still lead to the FourCC being used, while 32 selects the palette format whatever
    // the FourCC says.
    const Case cases[] = {{4, "DXT1", QN::PF_DXT1}, {4, "DXT3", QN::PF_DXT3}, {0, "DXT5", QN::PF_DXT5},
                          {32, "DXT5", QN::PF_PALETTE8}, {32, "ABCD", QN::PF_PALETTE8}};
    for (const Case& c : cases) {
        // 16 bytes are enough for a 4 by 4 image in all of these formats; DXT1 needs just 8.
        const std::vector<uint8_t> file = ddsFile(4, 4, c.flags, c.fourCC, 16);
        QN::DDSImage image;
        std::string error;
        ASSERT_EQ(image.decode(file.data(), file.size(), error), QN::IMAGE_DECODED) << c.fourCC << error;
        EXPECT_EQ(image.getPixelFormat(), c.format) << c.fourCC << " flags " << c.flags;
    }
}

TEST_F(DDSImageTest, RefusesWhatCannotBeUploaded) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* reason;
    };
    // The short cases miss by one byte. 8 by 8 in DXT5 is 4 blocks of 16, so 63 is below 64; 5 by
    // 5 in DXT1 rounds up to 2 by 2 blocks of 8, so 31 is below 32.
    const Case cases[] = {
        {"unknown FourCC", ddsFile(4, 4, 4, "ATI2", 16), "unsupported pixel format (flags 4, FourCC \"ATI2\")"},
        {"short DXT5 level", ddsFile(8, 8, 4, "DXT5", 63), "do not hold the 64 bytes"},
        {"short DXT1 level", ddsFile(5, 5, 4, "DXT1", 31), "do not hold the 32 bytes"},
        {"empty size", ddsFile(0, 4, 4, "DXT5", 16), "is empty"},
        {"cut header", std::vector<uint8_t>{'D', 'D', 'S', ' ', 124, 0}, "ends inside its header"},
    };
    for (const Case& c : cases) {
        QN::DDSImage image;
        std::string error;
        EXPECT_EQ(image.decode(c.file.data(), c.file.size(), error), QN::IMAGE_MALFORMED) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // After a refusal the image holds no data, so a caller cannot pick up a half-read one.
        EXPECT_EQ(image.getData(), nullptr);
    }
}

TEST_F(DDSImageTest, LoadFailures) {
    addFile("png.dds", {0x89, 'P', 'N', 'G', 1, 2, 3, 4});
    QN::DDSImage image;
    EXPECT_FALSE(QN::DDSImage::isDdsFile("png.dds", "default"));
    // A file without the DDS magic is an ordinary failure: load returns 1 and the marker stays 0.
    EXPECT_EQ(image.load("png.dds", "default"), 1);
    EXPECT_EQ(image.getLoadedMarker(), 0);

    addFile("ati.dds", ddsFile(4, 4, 4, "ATI2", 16));
    // Once the magic matches, a file that cannot be decoded ends the program, with the file's name
    // put before the reason.
    QN_EXPECT_FATAL(
        {
            QN::DDSImage broken;
            broken.load("ati.dds", "default");
        },
        "DDS image ati.dds: unsupported pixel format");
    addFile("short.dds", ddsFile(8, 8, 4, "DXT5", 10));
    QN_EXPECT_FATAL(
        {
            QN::DDSImage broken;
            broken.load("short.dds", "default");
        },
        "DDS image short.dds: 10 bytes of data");
    // The format check has to read the file, so a name that was not added is fatal here too and
    // does not simply give false.
    QN_EXPECT_FATAL(QN::DDSImage::isDdsFile("missing.dds", "default"),
                    "ERROR: file 'missing.dds' not found in package 'default'");
}

}  // namespace
