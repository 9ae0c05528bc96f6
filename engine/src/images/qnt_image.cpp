/*
 * Turns tiled image data into plain RGBA rows held in a heap buffer. Data can arrive as a memory
 * block through decode or from a file through load; both clear the old image, check the magic,
 * parse the 20-byte header and pass it through checkHeader before decodeTiles runs. The detiling
 * loops do no bounds checks of their own, so they rely on that order. The two paths differ in
 * failure: decode returns a status and a reason, while load treats a malformed file as fatal.
 */
#include "images/qnt_image.h"

#include <cstring>
#include <memory>
#include <new>

#include "foundation/engine_allocators.h"
#include "foundation/fatal_error.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"

namespace QN {

namespace {

const uint8_t kMagic[4] = {'Q', 'N', 'T', '.'};
// Caps the RGBA output at what a signed 32-bit size can hold, which also keeps the later narrowing
// to uint32_t in decodeTiles lossless.
constexpr uint64_t kMaxOutputSize = 0x7FFFFFFF;

// Assembles the value from the lowest byte up, so the result does not depend on the host's byte
// order or on alignment. Bytes 20 01 00 00 (hex) give 0x120, which is 288; four FF bytes give -1,
// so callers must expect negative values.
int32_t readI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Needs 20 readable bytes. The first four, the magic, are left for the caller to compare, and no
// field is judged here.
QNTImage::Header parseHeader(const uint8_t* p) {
    QNTImage::Header header;
    header.kind = readI32(p + 4);
    header.width = readI32(p + 8);
    header.height = readI32(p + 12);
    header.dataSize = readI32(p + 16);
    return header;
}

}  // namespace

bool QNTImage::isQntFile(const char* name, const char* package) {
    return image_detail::fileStartsWith(name, package, kMagic, 4, "qnt_image", __LINE__);
}

// The checks build on each other: the kind fixes the tile width, positive sizes make the unsigned
// casts valid, and the size cap comes before the byte count. For instance, 16 x 8 needs 512 bytes
// as kind 2, but 1024 + 128 = 1152 as kind 3.
bool QNTImage::checkHeader(const Header& header, int64_t available, std::string& error) {
    const int tileWidth = header.kind == kKind32 ? 4 : 16;
    if (header.kind != kKind32 && header.kind != kKindPalette8) {
        error = formatString("unknown kind %i", header.kind);
        return false;
    }
    // Whole tiles matter because the detiling divides width and height by the tile size; a
    // remainder would leave output pixels unwritten.
    if (header.width <= 0 || header.height <= 0 || header.width % tileWidth != 0 || header.height % 8 != 0) {
        error = formatString("size %i x %i is not made of whole %i x 8 tiles", header.width, header.height,
                             tileWidth);
        return false;
    }
    // Both factors are below 2^31, so the product stays below 2^62 and multiplying it by 4 still
    // fits in 64 bits.
    const uint64_t pixels = static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height);
    if (pixels * 4 > kMaxOutputSize) {
        error = formatString("size %i x %i is too large", header.width, header.height);
        return false;
    }
    const uint64_t needed = header.kind == kKind32 ? pixels * 4 : kPaletteBytes + pixels;
    // The negative test must come first, since the cast would turn -1 into a huge size that
    // passes. Data beyond the needed bytes is accepted and ignored by the detiling.
    if (header.dataSize < 0 || static_cast<uint64_t>(header.dataSize) < needed) {
        error = formatString("data size %i does not cover the %llu bytes of its tiles", header.dataSize,
                             static_cast<unsigned long long>(needed));
        return false;
    }
    if (header.dataSize > available) {
        error = formatString("data size %i exceeds the %lld bytes the file holds", header.dataSize,
                             static_cast<long long>(available));
        return false;
    }
    return true;
}

namespace {

// Visits every pixel of an image stored in tiles of tileWidth x 8 pixels, tiles row by
// row across the image and each tile's pixels row by row: place(i, k) is handed the
// pixel's index in the file and its index in the plain rows.
template <typename Place>
void forEachTiledPixel(uint32_t width, uint32_t height, uint32_t tileWidth, Place place) {
    const uint32_t tilesPerRow = width / tileWidth;
    const uint32_t tileCount = tilesPerRow * (height / 8);
    const uint32_t perTile = tileWidth * 8;
    for (uint32_t tile = 0; tile < tileCount; ++tile) {
        const uint32_t baseX = tileWidth * (tile % tilesPerRow);
        const uint32_t baseY = 8 * (tile / tilesPerRow);
        for (uint32_t j = 0; j < perTile; ++j) {
            const size_t x = baseX + (j % tileWidth);
            const size_t y = baseY + (j / tileWidth);
            place(static_cast<size_t>(tile) * perTile + j, y * width + x);
        }
    }
}

}  // namespace

void QNTImage::detile32(uint8_t* output, const uint8_t* data, uint32_t width, uint32_t height) {
    forEachTiledPixel(width, height, 4,
                      [&](size_t from, size_t to) { std::memcpy(output + to * 4, data + from * 4, 4); });
}

// The index bytes begin 1024 bytes in, after the palette. A byte selects one of 256 entries of 4
// bytes, so even index 255 ends exactly at the palette's end.
void QNTImage::detilePalette8(uint8_t* output, const uint8_t* data, uint32_t width, uint32_t height) {
    const uint8_t* palette = data;
    const uint8_t* indices = data + kPaletteBytes;
    forEachTiledPixel(width, height, 16,
                      [&](size_t from, size_t to) { std::memcpy(output + to * 4, palette + indices[from] * 4, 4); });
}

// Expects a header that passed checkHeader and a cleared image, because mData is overwritten
// without freeing what it held. The fields are set only once the pixels are complete, so a failed
// allocation leaves them untouched.
bool QNTImage::decodeTiles(const Header& header, const uint8_t* data, std::string& error) {
    const size_t size = static_cast<size_t>(header.width) * static_cast<size_t>(header.height) * 4;
    auto* output = new (std::nothrow) uint8_t[size];
    if (output == nullptr) {
        error = "out of memory";
        return false;
    }
    const auto width = static_cast<uint32_t>(header.width);
    const auto height = static_cast<uint32_t>(header.height);
    if (header.kind == kKind32) {
        detile32(output, data, width, height);
    } else {
        detilePalette8(output, data, width, height);
    }
    mData = output;
    mWidth = width;
    mHeight = height;
    mDataSize = static_cast<uint32_t>(size);
    mPixelFormat = PF_RGBA;
    return true;
}

int QNTImage::decode(const uint8_t* data, size_t size, std::string& error) {
    clear();
    // The size test guards both the magic comparison and the subtraction below, which would wrap
    // for fewer than 20 bytes.
    if (data == nullptr || size < static_cast<size_t>(kHeaderSize) || std::memcmp(data, kMagic, 4) != 0) {
        error = "not a QNT file";
        return IMAGE_NOT_THIS_FORMAT;
    }
    const Header header = parseHeader(data);
    if (!checkHeader(header, static_cast<int64_t>(size - kHeaderSize), error)) return IMAGE_MALFORMED;
    // Running out of memory is also reported as IMAGE_MALFORMED; only the error text tells the two
    // apart.
    return decodeTiles(header, data + kHeaderSize, error) ? IMAGE_DECODED : IMAGE_MALFORMED;
}

int QNTImage::load(const char* name, const char* package) {
    clear();
    std::unique_ptr<File> file(image_detail::openOrDie(name, package, "qnt_image", __LINE__));
    uint8_t raw[kHeaderSize] = {};
    const int32_t got = image_detail::readFully(file.get(), raw, kHeaderSize);
    // A file shorter than the header is handled like a wrong magic: logged and answered with 1,
    // not fatal.
    if (got != kHeaderSize || std::memcmp(raw, kMagic, 4) != 0) {
        log("Failed to load QNT image %s", name);
        file->close();
        return 1;
    }
    const Header header = parseHeader(raw);
    if (header.kind != kKind32 && header.kind != kKindPalette8) {
        reportAssert("QN", formatString("QNT image %s: unknown kind %i", name, header.kind), "qnt_image", __LINE__);
    }
    std::string error;
    // Widened before subtracting, to match the 64-bit comparison in checkHeader.
    const int64_t available = static_cast<int64_t>(file->getSize()) - kHeaderSize;
    if (!checkHeader(header, available, error)) {
        reportAssert("QN", formatString("QNT image %s: %s", name, error.c_str()), "qnt_image", __LINE__);
    }

    // The file's data live only in the stack allocator's scratch for the time of the load.
    StackAllocator* stack = EngineAllocators::getInstance()->getStackAllocator();
    // The mark filled in by alloc is what rewind needs to give the scratch back, so it has to stay
    // untouched until then.
    size_t mark = 0;
    void* scratch = stack != nullptr ? stack->alloc(static_cast<size_t>(header.dataSize), &mark) : nullptr;
    if (scratch == nullptr) {
        reportAssert("QN", "Failed to allocated memory block through the stack allocator", "qnt_image", __LINE__);
    }
    if (image_detail::readFully(file.get(), scratch, header.dataSize) != header.dataSize) {
        stack->rewind(mark);
        reportAssert("QN", formatString("QNT image %s: the file ends before its data", name), "qnt_image",
                     __LINE__);
    }
    const bool decoded = decodeTiles(header, static_cast<const uint8_t*>(scratch), error);
    // The pixels now sit in their own heap buffer, so the scratch can go whether or not decoding
    // worked. It is released before the failure report.
    stack->rewind(mark);
    file->close();
    if (!decoded) {
        reportAssert("QN", formatString("QNT image %s: %s", name, error.c_str()), "qnt_image", __LINE__);
    }
    return 0;
}

}  // namespace QN
