/*
 * Checks how QN::QNTImage turns tiled QNT data into plain rows of 4-byte pixels. A file is a
 * 20-byte header followed by 4 x 8 tiles of RGBA pixels (kind 2), or by a 1024-byte palette and 16
 * x 8 tiles of indices (kind 3). qntFile() builds headers that may contradict their data, and
 * imagegen writes proper files. decode() works on a buffer and returns a code, while load() reads
 * a package file and borrows scratch memory from a stack allocator shared by the threads.
 */
#include "images/qnt_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "fatal_test.h"
#include "image_fixture.h"
#include "log_capture.h"

namespace {

using QNTImageTest = ImageFileTest;

void putI32(std::vector<uint8_t>& out, int32_t value) {
    // Low byte first, so 256 becomes 00 01 00 00. The cast to unsigned keeps the bit pattern of
    // negative values: -1 is written as four 0xFF bytes.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// dataSize is only what the header claims, and actualBytes is what really follows, so the two can
// be made to disagree. Pass 0 for actualBytes to append the data by hand.
std::vector<uint8_t> qntFile(int32_t kind, int32_t width, int32_t height, int32_t dataSize, size_t actualBytes) {
    std::vector<uint8_t> out = {'Q', 'N', 'T', '.'};
    putI32(out, kind);
    putI32(out, width);
    putI32(out, height);
    putI32(out, dataSize);
    for (size_t i = 0; i < actualBytes; ++i) out.push_back(static_cast<uint8_t>(i * 7));
    return out;
}

TEST_F(QNTImageTest, Kind2TilesLandWhereTheyBelong) {
    // 8x8: two tiles of 4x8; the file's pixel k holds the bytes (k, k, k, k).
    std::vector<uint8_t> file = qntFile(2, 8, 8, 256, 0);
    for (int k = 0; k < 64; ++k) file.insert(file.end(), 4, static_cast<uint8_t>(k));
    QN::QNTImage image;
    std::string error;
    ASSERT_EQ(image.decode(file.data(), file.size(), error), QN::IMAGE_DECODED) << error;
    EXPECT_EQ(image.getPixelFormat(), QN::PF_RGBA);
    EXPECT_EQ(image.getDataSize(), 256u);
    // For QNT the pitch equals the width in pixels, not the 32 bytes of a row.
    EXPECT_EQ(image.getPitch(), 8u);
    // Reading one byte is enough, as all four bytes of a pixel are equal. The file's pixel for (x,
    // y) is x / 4 * 32 + y * 4 + x % 4, so (7, 7) comes from 32 + 28 + 3 = 63.
    auto at = [&](int x, int y) { return image.getData()[(y * 8 + x) * 4]; };
    EXPECT_EQ(at(4, 0), 32);  // pixel 0 of tile 1
    EXPECT_EQ(at(1, 1), 5);   // pixel 5 of tile 0
    EXPECT_EQ(at(7, 7), 63);
}

TEST_F(QNTImageTest, Kind3PaletteTiles) {
    std::vector<uint8_t> palette(1024, 0);
    palette[7 * 4 + 0] = 1;
    palette[7 * 4 + 1] = 2;
    palette[7 * 4 + 2] = 3;
    palette[7 * 4 + 3] = 4;
    // 256 palette entries of 4 bytes, then 16 x 8 = 128 index bytes.
    std::vector<uint8_t> file = qntFile(3, 16, 8, 1024 + 128, 0);
    file.insert(file.end(), palette.begin(), palette.end());
    std::vector<uint8_t> indices(128, 0);
    // Index 17 is row 1, column 1 of the 16-wide tile. All others point to entry 0, which is zero
    // throughout, so the colour 1, 2, 3, 4 can only come from entry 7.
    indices[17] = 7;
    file.insert(file.end(), indices.begin(), indices.end());
    QN::QNTImage image;
    std::string error;
    ASSERT_EQ(image.decode(file.data(), file.size(), error), QN::IMAGE_DECODED) << error;
    const uint8_t* pixel = image.getData() + (1 * 16 + 1) * 4;
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(QNTImageTest, LoadsWhatOurWriterWrites) {
    const imagegen::RgbaImage source = patternImage(32, 16);
    std::vector<uint8_t> kind2, kind3;
    std::string error;
    ASSERT_TRUE(imagegen::encodeQnt32(source, kind2, error)) << error;
    imagegen::RgbaImage fewColours(32, 16);
    for (uint32_t i = 0; i < 32 * 16; ++i) {
        // 16 colours and 7 alpha values combine to 112 different pixels, which fit the 256 palette
        // entries. The largest values, 135 and 180, still fit a byte.
        fewColours.pixels[i * 4] = static_cast<uint8_t>(i % 16 * 9);
        fewColours.pixels[i * 4 + 3] = static_cast<uint8_t>(i % 7 * 30);
    }
    ASSERT_TRUE(imagegen::encodeQntPalette(fewColours, kind3, error)) << error;
    addFile("k2.qnt", kind2);
    addFile("k3.qnt", kind3);
    const std::pair<const char*, const imagegen::RgbaImage*> cases[] = {{"k2.qnt", &source}, {"k3.qnt", &fewColours}};
    StackAllocator* stack = mAllocators.getStackAllocator();
    for (const auto& c : cases) {
        ASSERT_TRUE(QN::QNTImage::isQntFile(c.first, "default"));
        // Taken before the image exists and compared while it is still alive, so the pixels it
        // keeps must not lie on this stack.
        const size_t used = stack->getUsed();
        QN::QNTImage image;
        ASSERT_EQ(image.load(c.first, "default"), 0) << c.first;
        EXPECT_EQ(stack->getUsed(), used) << "the scratch block is given back";
        EXPECT_EQ(std::vector<uint8_t>(image.getData(), image.getData() + image.getDataSize()), c.second->pixels)
            << c.first;
    }
}

// The main thread and the streaming thread decode at the same time: each decode's
// scratch block stays its own until it is given back. Each thread takes turns with a
// smaller and a larger image, so a block taken where the other thread's block began
// would reach into it.
TEST_F(QNTImageTest, TwoThreadsDecodeLargeImagesAtOnce) {
    struct Picture {
        std::string name;
        imagegen::RgbaImage image;
    };
    // 100 and 200 KiB of data: any two fit the scratch pool side by side.
    std::vector<Picture> pictures;
    for (int i = 0; i < 4; ++i) {
        const uint32_t width = i % 2 == 0 ? 128 : 256;
        imagegen::RgbaImage image(width, 200);
        // The multiplier differs for each picture, so pixels from another picture are noticed. The
        // pattern repeats every 251 bytes, which does not line up with rows of 512 or 1024 bytes,
        // so shifted rows are noticed too.
        for (size_t p = 0; p < image.pixels.size(); ++p) image.pixels[p] = static_cast<uint8_t>((p * (i + 3)) % 251);
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(imagegen::encodeQnt32(image, file, error)) << error;
        pictures.push_back({"picture" + std::to_string(i) + ".qnt", image});
        addFile(pictures.back().name, file);
    }
    constexpr int kRounds = 300;
    // One counter per thread, so neither needs a lock. They are read after join().
    int wrong[2] = {0, 0};
    auto decodeMany = [&](int thread) {
        for (int round = 0; round < kRounds; ++round) {
            // Thread 0 uses pictures 0 and 1, thread 1 uses 2 and 3, and round % 2 switches
            // between the small and the large one. The vector is complete before the thread starts
            // and is only read from then on.
            const Picture& picture = pictures[thread * 2 + round % 2];
            QN::QNTImage image;
            // The order matters: a failed load stops the check, and the sizes must agree before
            // std::equal reads that many bytes from the image.
            if (image.load(picture.name.c_str(), "default") != 0 ||
                image.getDataSize() != picture.image.pixels.size() ||
                !std::equal(picture.image.pixels.begin(), picture.image.pixels.end(), image.getData())) {
                ++wrong[thread];
            }
        }
    };
    std::thread other(decodeMany, 1);
    decodeMany(0);
    other.join();
    EXPECT_EQ(wrong[0], 0) << "of " << kRounds;
    EXPECT_EQ(wrong[1], 0) << "of " << kRounds;
}

// Headers that do not fit their tiles or their data are refused, never over-read.
TEST_F(QNTImageTest, RefusesHeadersThatDoNotFit) {
    struct Case {
        const char* name;
        int32_t kind, width, height, dataSize;
        size_t actual;
        const char* reason;
    };
    // The sizes are chosen so that the intended rule is the one broken: 10 x 8 x 4 = 320 and 1024
    // + 8 x 8 = 1088 agree with their dimensions and fail only on the tiles. A 16 x 8 palette
    // image needs 1152 bytes, so 1024 covers the palette alone. The huge width would need 2^35
    // bytes, which is 0 when cut to 32 bits.
    const Case cases[] = {
        {"width not whole tiles", 2, 10, 8, 320, 320, "not made of whole 4 x 8 tiles"},
        {"height not whole tiles", 2, 4, 7, 112, 112, "not made of whole 4 x 8 tiles"},
        {"palette width", 3, 8, 8, 1088, 1088, "not made of whole 16 x 8 tiles"},
        {"zero width", 2, 0, 8, 0, 0, "not made of whole"},
        {"negative height", 2, 4, -8, 128, 128, "not made of whole"},
        {"data smaller than tiles", 2, 4, 8, 100, 100, "does not cover"},
        {"palette data smaller", 3, 16, 8, 1024, 1024, "does not cover"},
        {"negative data size", 2, 4, 8, -1, 128, "does not cover"},
        {"data past the file", 2, 4, 8, 128, 64, "exceeds"},
        {"huge", 2, 0x40000000, 8, 128, 128, "too large"},
        {"unknown kind", 4, 4, 8, 128, 128, "unknown kind"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = qntFile(c.kind, c.width, c.height, c.dataSize, c.actual);
        QN::QNTImage image;
        std::string error;
        EXPECT_EQ(image.decode(file.data(), file.size(), error), QN::IMAGE_MALFORMED) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(image.getData(), nullptr) << c.name;
    }
}

TEST_F(QNTImageTest, LoadFailures) {
    // Exactly as long as a header, so the wrong first four bytes are what stops it. That is logged
    // and returned as 1, whereas a file that does start as a QNT but has a bad header is fatal.
    addFile("other.qnt", {'P', 'N', 'G', '!', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    {
        LogCapture capture;
        QN::QNTImage image;
        EXPECT_EQ(image.load("other.qnt", "default"), 1);
        EXPECT_TRUE(capture.contains("Failed to load QNT image other.qnt"));
    }
    addFile("kind.qnt", qntFile(5, 4, 8, 128, 128));
    QN_EXPECT_FATAL(
        {
            QN::QNTImage image;
            image.load("kind.qnt", "default");
        },
        "Description:\n  QNT image kind.qnt: unknown kind 5\n\nFile:\n  qnt_image");
    addFile("odd.qnt", qntFile(2, 6, 8, 192, 192));
    QN_EXPECT_FATAL(
        {
            QN::QNTImage image;
            image.load("odd.qnt", "default");
        },
        "QNT image odd.qnt: size 6 x 8 is not made of whole 4 x 8 tiles");
    addFile("short.qnt", qntFile(2, 4, 8, 128, 40));
    QN_EXPECT_FATAL(
        {
            QN::QNTImage image;
            image.load("short.qnt", "default");
        },
        "exceeds the 40 bytes the file holds");
    // 256 x 512 x 4 bytes do not fit the 512 KiB stack allocator.
    addFile("big.qnt", qntFile(2, 256, 520, 256 * 520 * 4, 256 * 520 * 4));
    // 256 x 520 x 4 is 532,480 bytes, over the 524,288 of 512 KiB. 520 is 65 whole tiles high and
    // the data is all there, so the header passes and the allocation is what fails.
    QN_EXPECT_FATAL(
        {
            QN::QNTImage image;
            image.load("big.qnt", "default");
        },
        "Failed to allocated memory block through the stack allocator");
    QN_EXPECT_FATAL(QN::QNTImage::isQntFile("missing.qnt", "default"),
                    "ERROR: file 'missing.qnt' not found in package 'default'");
}

}  // namespace
