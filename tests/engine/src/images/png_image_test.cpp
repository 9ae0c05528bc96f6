/*
 * Feeds PNG data to QN::PngImage and compares the pixels, sizes and refusals that come back. The
 * data comes from the project's own writer through encode(), from ImageMagick, or from PngBytes,
 * which builds a file chunk by chunk. A buffer handed to decode() yields a result code and an
 * error text. A file registered with addFile() goes through load(), where a failure is fatal and
 * is matched by its message. Decoded pixels take 4 bytes each, except palette images, which hold
 * the palette followed by one index byte per pixel.
 */
#include "images/png_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "allocation_watch.h"
#include "fatal_test.h"
#include "image_fixture.h"

namespace {

using PngImageTest = ImageFileTest;

// EXPECT is used because ASSERT needs a function returning void. When writing fails, the failure
// is recorded and the calling test goes on with whatever data holds.
std::vector<uint8_t> encode(const imagegen::RgbaImage& image, const imagegen::PngOptions& options) {
    std::vector<uint8_t> data;
    std::string error;
    EXPECT_TRUE(imagegen::encodePng(image, options, data, error)) << error;
    return data;
}

TEST_F(PngImageTest, RgbGetsTheFillerByte) {
    // Six pixels of 4 bytes make the 24 bytes checked below, and a row of three gives the pitch of
    // 12, although the file stores only 3 bytes per pixel.
    const imagegen::RgbaImage source = patternImage(3, 2);
    imagegen::PngOptions options;
    options.alpha = false;
    addFile("rgb.png", encode(source, options));

    ASSERT_TRUE(QN::PngImage::isPngFile("rgb.png", "default"));
    QN::PngImage image;
    ASSERT_EQ(image.load("rgb.png", "default"), 0);
    EXPECT_EQ(image.getPixelFormat(), QN::PF_RGB);
    ASSERT_EQ(image.getDataSize(), 24u);
    EXPECT_EQ(image.getPitch(), 12u);
    for (uint32_t i = 0; i < 6; ++i) {
        // Both sides step by 4, since the source keeps an alpha byte even when the file is written
        // without one. Only the first three bytes can be compared with the source; the fourth must
        // be the filler.
        const uint8_t* p = image.getData() + i * 4;
        const uint8_t* s = &source.pixels[i * 4];
        EXPECT_EQ(std::vector<uint8_t>(p, p + 3), std::vector<uint8_t>(s, s + 3)) << "pixel " << i;
        EXPECT_EQ(p[3], 0xFF) << "pixel " << i;
    }
}

// Our writer's variants all decode to the pixels written.
TEST_F(PngImageTest, DecodesEveryWriterVariant) {
    struct Case {
        const char* name;
        bool alpha;
        int bitDepth;
        bool interlaced;
    };
    const Case cases[] = {{"rgba8", true, 8, false},   {"rgba16", true, 16, false}, {"rgb16", false, 16, false},
                          {"rgba8-adam7", true, 8, true}, {"rgb16-adam7", false, 16, true}};
    // 13 x 9 is not a multiple of Adam7's 8 x 8 block in either direction, so the interlaced
    // variants also have partly filled blocks at the right and bottom edges.
    const imagegen::RgbaImage source = patternImage(13, 9);
    for (const Case& c : cases) {
        imagegen::PngOptions options;
        options.alpha = c.alpha;
        options.bitDepth = c.bitDepth;
        options.interlaced = c.interlaced;
        QN::PngImage image;
        std::string error;
        const std::vector<uint8_t> data = encode(source, options);
        // ASSERT ends the test at the first variant that fails, so the reads of the pixel data
        // below never run on an image that did not decode.
        ASSERT_EQ(image.decode(data.data(), data.size(), error), QN::IMAGE_DECODED) << c.name << ": " << error;
        EXPECT_EQ(image.getPixelFormat(), c.alpha ? QN::PF_RGBA : QN::PF_RGB) << c.name;
        ASSERT_EQ(image.getDataSize(), 13u * 9 * 4) << c.name;
        // The 16-bit variants are held against the same 8-bit source, so widening in the writer
        // and narrowing in the reader must cancel out exactly.
        std::vector<uint8_t> expected = source.pixels;
        if (!c.alpha) {
            // Without alpha the file carries none of the source's alpha, so bytes 3, 7, 11 and so
            // on are expected as 0xFF instead.
            for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 0xFF;
        }
        EXPECT_EQ(std::vector<uint8_t>(image.getData(), image.getData() + image.getDataSize()), expected) << c.name;
    }
}

// What ImageMagick writes: grey images arrive as real RGBA, palettes keep their
// transparency, 16-bit channels are cut to 8 bits.
TEST_F(PngImageTest, ReadsWhatImageMagickWrites) {
    QN_REQUIRE_IMAGEMAGICK();
    struct Case {
        const char* name;
        const char* arguments;
        // Goes directly in front of the output path and selects ImageMagick's writer: PNG8: makes
        // it write a palette image.
        const char* prefix;
        QN::PixelFormat format;
        // Width x height x 4, as in 8 x 2 x 4 = 64. The palette case leaves it at 0, because its
        // size depends on how many entries were written and is worked out in the loop.
        uint32_t dataSize;
        std::vector<uint8_t> firstPixel;  // the first 4 bytes of the pixel data
    };
    const Case cases[] = {
        {"grey", "-size 4x2 xc:gray50 -depth 8 -define png:color-type=0", "PNG:", QN::PF_RGBA, 32,
         {0x80, 0x80, 0x80, 0xFF}},
        {"grey-alpha", "-size 4x2 xc:gray50 -alpha set -channel A -evaluate set 25% +channel -depth 8 -define png:color-type=4",
         "PNG:", QN::PF_RGBA, 32, {0x80, 0x80, 0x80, 0x40}},
        {"grey-1bit", "-size 8x2 xc:white -depth 1 -define png:color-type=0 -define png:bit-depth=1", "PNG:",
         QN::PF_RGBA, 64, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"rgba16", "-size 2x2 xc:'rgba(255,0,128,0.5)' -depth 16 -define png:color-type=6", "PNG:", QN::PF_RGBA, 16,
         {0xFF, 0x00, 0x80, 0x80}},
        // Entry 0 transparent blue (listed in tRNS), entry 1 opaque red.
        {"palette-trns", "-size 4x2 xc:'rgba(0,0,255,0)' -fill 'rgb(255,0,0)' -draw 'point 1,0'", "PNG8:",
         QN::PF_PALETTE8, 0, {0x00, 0x00, 0xFF, 0x00}},
    };
    // Allows each byte to be off by one, since percentages do not fall on whole byte values: 25%
    // of 255 is 63.75, and 0x40 is 64. The length of want decides how many bytes are read from
    // got.
    auto near = [](const uint8_t* got, const std::vector<uint8_t>& want) {
        for (size_t i = 0; i < want.size(); ++i) {
            if (std::abs(int{got[i]} - int{want[i]}) > 1) return false;
        }
        return true;
    };
    for (const Case& c : cases) {
        const std::string file = path(std::string(c.name) + ".png");
        ASSERT_TRUE(convert(std::string(c.arguments) + " " + c.prefix + file)) << c.name;
        const std::vector<uint8_t> data = readBytes(file);
        QN::PngImage image;
        std::string error;
        ASSERT_EQ(image.decode(data.data(), data.size(), error), QN::IMAGE_DECODED) << c.name << ": " << error;
        EXPECT_EQ(image.getPixelFormat(), c.format) << c.name;
        if (c.format == QN::PF_PALETTE8) {
            // The palette, then one index per pixel.
            ASSERT_GE(image.getPaletteSize(), 1u) << c.name;
            // The 8 is one index byte for each pixel of the 4 x 2 image. With two palette entries
            // the data is 2 * 4 + 8 = 16 bytes.
            EXPECT_EQ(image.getDataSize(), image.getPaletteSize() * 4 + 8) << c.name;
            // The indices start right after the palette, at offset 8 when there are two entries.
            // Looking the colour up through the index keeps the check independent of the order in
            // which the entries were written.
            const uint8_t index = image.getData()[image.getPaletteSize() * 4];
            const uint8_t* entry = image.getData() + index * 4;
            EXPECT_TRUE(near(entry, c.firstPixel)) << c.name;
            // The next index byte belongs to pixel (1, 0), the one drawn in red.
            const uint8_t* second = image.getData() + image.getData()[image.getPaletteSize() * 4 + 1] * 4;
            EXPECT_TRUE(near(second, {0xFF, 0x00, 0x00, 0xFF})) << c.name;
        } else {
            EXPECT_EQ(image.getDataSize(), c.dataSize) << c.name;
            EXPECT_TRUE(near(image.getData(), c.firstPixel)) << c.name;
            // Every pixel is a 4-byte RGBA pixel: the last one is there too.
            EXPECT_TRUE(near(image.getData() + c.dataSize - 4, c.firstPixel)) << c.name;
        }
    }
}

TEST_F(PngImageTest, BrokenDataIsRefusedWithoutReadingPastIt) {
    const std::vector<uint8_t> good = encode(patternImage(16, 16), imagegen::PngOptions());
    QN::PngImage image;
    std::string error;
    // Every truncation either fails cleanly or (past the image data) still decodes.
    for (size_t size : {size_t{0}, size_t{7}, size_t{8}, size_t{20}, size_t{33}, good.size() / 2}) {
        // The sizes follow the PNG layout: nothing, one byte short of the 8-byte signature, the
        // signature alone, inside IHDR, just after IHDR (8 + 25 = 33), and half the file. Each cut
        // is copied into a vector of its own, so that reading past its end leaves the vector's
        // memory instead of finding the rest of good.
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(size));
        const int result = image.decode(cut.data(), cut.size(), error);
        EXPECT_NE(result, QN::IMAGE_DECODED) << size;
        EXPECT_EQ(image.getData(), nullptr) << size;
    }
    std::vector<uint8_t> corrupt = good;
    // Signature and IHDR fill the first 33 bytes, the next chunk's length takes 33 to 36 and its
    // type 37 to 40. This changes the last letter of that type, which the chunk's CRC covers.
    corrupt[40] ^= 0x5A;
    EXPECT_EQ(image.decode(corrupt.data(), corrupt.size(), error), QN::IMAGE_MALFORMED);
    const char text[] = "not a png at all";
    // sizeof counts the closing null, which makes 17 bytes. That is longer than a signature, so
    // the text is turned down for its content, and with a different code from a damaged PNG.
    EXPECT_EQ(image.decode(reinterpret_cast<const uint8_t*>(text), sizeof(text), error), QN::IMAGE_NOT_THIS_FORMAT);
}

// A PNG put together chunk by chunk, so that a chunk's length may claim more than follows.
class PngBytes {
public:
    // The fixed 8-byte signature comes first; each later call appends one chunk, so the order of
    // the calls is the order in the file.
    PngBytes() { mBytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }
    PngBytes& header(uint32_t width, uint32_t height) {
        std::vector<uint8_t> data;
        appendU32(data, width);
        appendU32(data, height);
        // 8-bit RGBA, no interlace.
        data.insert(data.end(), {8, 6, 0, 0, 0});
        return chunk("IHDR", data);
    }
    // claimedLength 0 means the data's own length.
    PngBytes& chunk(const char* type, const std::vector<uint8_t>& data, uint32_t claimedLength = 0) {
        // Only the length field can be false. The bytes that follow are always the real data, so a
        // chunk with a large claim stays small in memory.
        appendU32(mBytes, claimedLength != 0 ? claimedLength : static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        mBytes.insert(mBytes.end(), body.begin(), body.end());
        // A PNG chunk's CRC covers type and data but not the length, which is why body gathers
        // just those two. It therefore stays right even when the length is false.
        appendU32(mBytes, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
        return *this;
    }
    // The reference is good only while the builder lives. The case table below uses temporary
    // builders, which works because each Case copies the vector before the temporary goes.
    const std::vector<uint8_t>& bytes() const { return mBytes; }

private:
    static void appendU32(std::vector<uint8_t>& out, uint32_t value) {
        // PNG numbers have the high byte first: 23170 is 0x5A82 and becomes 00 00 5A 82.
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
    }
    std::vector<uint8_t> mBytes;
};

TEST_F(PngImageTest, ClaimsBeyondEveryRealTextureAreRefusedBeforeAllocating) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // 23170 x 23170 x 4 is 2,147,395,600 bytes, just under 2^31, so the size would still fit a
    // signed 32-bit number. 16384 x 16384 x 4 is exactly 1 GiB.
    const Case cases[] = {
        {"a header claiming 2 GB of pixels", PngBytes().header(23170, 23170).chunk("IDAT", {}).chunk("IEND", {}).bytes(),
         "Invalid IHDR data"},
        {"a header within the side limits but past the pixel cap",
         PngBytes().header(16384, 16384).chunk("IDAT", {}).chunk("IEND", {}).bytes(),
         "16384 x 16384 pixels are more than an image may hold"},
        {"an ancillary chunk claiming 1.2 GB", PngBytes().header(1, 1).chunk("tEXt", {'k', 0, 'v'}, 1200000000u).bytes(),
         ""},
    };
    for (const Case& c : cases) {
        QN::PngImage image;
        std::string error;
        // Starts as success, so the check for IMAGE_MALFORMED also fails if the decode never gets
        // to store its result.
        int result = QN::IMAGE_DECODED;
        std::string detail;
        EXPECT_TRUE(testfiles::runsWithinMemory(
            16u << 20, [&] { result = image.decode(c.bytes.data(), c.bytes.size(), error); }, detail))
            << c.what << ": " << detail;
        EXPECT_EQ(result, QN::IMAGE_MALFORMED) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(image.getData(), nullptr) << c.what;
    }
    // 8 bytes of signature, 25 of IHDR and 12 for each of the two empty chunks. A claim of 2 GB
    // thus arrives in a file of 57 bytes.
    EXPECT_EQ(PngBytes().header(23170, 23170).chunk("IDAT", {}).chunk("IEND", {}).bytes().size(), 57u);
}

TEST_F(PngImageTest, FileFailuresAreFatal) {
    QN_EXPECT_FATAL(QN::PngImage::isPngFile("missing.png", "default"),
                    "ERROR: file 'missing.png' not found in package 'default'");
    addFile("text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    // A file that exists but is no PNG gives a plain false here, while a missing one is fatal.
    // Loading the same file is fatal too.
    EXPECT_FALSE(QN::PngImage::isPngFile("text.png", "default"));
    QN_EXPECT_FATAL(
        {
            QN::PngImage image;
            image.load("text.png", "default");
        },
        "Description:\n  PNG image text.png: not a PNG file\n\nFile:\n  png_image");
    // Half the file still has its signature, so load() passes the format check and fails while
    // decoding. The pattern accepts any one-line reason, leaving the wording open.
    std::vector<uint8_t> cut = encode(patternImage(16, 16), imagegen::PngOptions());
    cut.resize(cut.size() / 2);
    addFile("cut.png", cut);
    QN_EXPECT_FATAL(
        {
            QN::PngImage image;
            image.load("cut.png", "default");
        },
        "Description:\n  PNG image cut.png: [^\n]+\n\nFile:\n  png_image");
}

TEST(NextPowerOfTwoTest, RoundsUp) {
    // Zero stays zero and a power of two stays itself. 0x80000000 is the largest power of two that
    // 32 bits can hold, so it is the last input with an answer.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {1000, 1024},
                                                   {0x80000000u, 0x80000000u}};
    for (const auto& c : cases) EXPECT_EQ(QN::nextPowerOfTwo(c.first), c.second) << c.first;
}

TEST_F(PngImageTest, PadsRgbaToPowersOfTwo) {
    const imagegen::RgbaImage source = patternImage(100, 60);
    const std::vector<uint8_t> data = encode(source, imagegen::PngOptions());
    QN::PngImage image;
    std::string error;
    ASSERT_EQ(image.decode(data.data(), data.size(), error), QN::IMAGE_DECODED);
    ASSERT_EQ(image.padToPowerOfTwo(), 0);
    EXPECT_EQ(image.getWidth(), 128u);
    EXPECT_EQ(image.getHeight(), 64u);
    EXPECT_EQ(image.getPitch(), 512u);
    EXPECT_EQ(image.getDataSize(), 128u * 64 * 4);
    for (uint32_t y = 0; y < 60; ++y) {
        // Each 400-byte source row (100 x 4) must have moved to the new spacing of 512 bytes (128
        // x 4). The added columns and rows are not compared.
        ASSERT_EQ(std::memcmp(image.getData() + y * 512, source.at(0, y), 400), 0) << "row " << y;
    }

    imagegen::PngOptions rgb;
    rgb.alpha = false;
    const std::vector<uint8_t> rgbData = encode(source, rgb);
    // Decoding into the image that was just padded must replace its size: the width is 100 again
    // afterwards. An RGB image is refused with 1 and keeps its size, and so is an image that holds
    // nothing.
    ASSERT_EQ(image.decode(rgbData.data(), rgbData.size(), error), QN::IMAGE_DECODED);
    EXPECT_EQ(image.padToPowerOfTwo(), 1);
    EXPECT_EQ(image.getWidth(), 100u);
    QN::PngImage empty;
    EXPECT_EQ(empty.padToPowerOfTwo(), 1);
}

}  // namespace
