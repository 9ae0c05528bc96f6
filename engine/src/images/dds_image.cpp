/*
 * Decodes DDS files holding palette, DXT1, DXT3 or DXT5 data. load reads the whole file and passes
 * it to decode, which copies the header, has acceptHeader take the size and format from it and
 * check them, then copies the remaining bytes unchanged. decode reports failures as result codes
 * with a reason, and load makes a malformed file fatal.
 */
#include "images/dds_image.h"

#include <cstring>
#include <memory>
#include <new>

#include "foundation/fatal_error.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"

namespace QN {

namespace {

const uint8_t kMagic[4] = {'D', 'D', 'S', ' '};
// Largest signed 32-bit value, so the later cast to mDataSize loses nothing.
constexpr int64_t kMaxDataSize = 0x7FFFFFFF;

// Builds a little-endian value byte by byte, so neither the host's byte order nor alignment
// matters: 00 01 00 00 gives 256.
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Bytes outside printable ASCII become '?', which keeps control characters from a damaged header
// out of the error text.
std::string printableFourCC(const uint8_t* p) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(p[i]);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

}  // namespace

void DDSImage::clear() {
    // Hides the base version, which knows nothing of the marker. mHeader is left alone, so it may
    // still show the last header copied.
    Image::clear();
    mLoaded = 0;
}

bool DDSImage::isDdsFile(const char* name, const char* package) {
    return image_detail::fileStartsWith(name, package, kMagic, kMagicSize, "dds_image", __LINE__);
}

PixelFormat DDSImage::pixelFormatOf(const uint8_t* header) {
    // Compares the whole flags field, so a palette bit combined with other flags goes on to the
    // FourCC tests.
    if (readU32(header + kPixelFormatFlagsOffset) == kPaletteIndexedFlags) return PF_PALETTE8;
    const uint8_t* fourCC = header + kFourCCOffset;
    if (std::memcmp(fourCC, "DXT1", 4) == 0) return PF_DXT1;
    if (std::memcmp(fourCC, "DXT3", 4) == 0) return PF_DXT3;
    if (std::memcmp(fourCC, "DXT5", 4) == 0) return PF_DXT5;
    return PF_UNKNOWN;
}

uint64_t DDSImage::firstLevelSize(PixelFormat format, uint32_t width, uint32_t height) {
    // Compressed data comes in 4 x 4 blocks, with partial blocks counted whole. A 5 x 4 image
    // needs 2 blocks: 16 bytes as DXT1, 32 as DXT3 or DXT5. The 64-bit sums keep the rounding from
    // wrapping.
    const uint64_t blocks = ((static_cast<uint64_t>(width) + 3) / 4) * ((static_cast<uint64_t>(height) + 3) / 4);
    switch (format) {
        case PF_DXT1: return blocks * 8;
        case PF_DXT3:
        case PF_DXT5: return blocks * 16;
        default: return 0;
    }
}

// Size and format are written to the object before they are checked, so decode has to clear them
// again after a refusal.
bool DDSImage::acceptHeader(int64_t available, std::string& error) {
    mHeight = readU32(mHeader + kHeightOffset);
    mWidth = readU32(mHeader + kWidthOffset);
    mPixelFormat = pixelFormatOf(mHeader);
    if (mPixelFormat == PF_UNKNOWN) {
        error = formatString("unsupported pixel format (flags %u, FourCC \"%s\")",
                             readU32(mHeader + kPixelFormatFlagsOffset),
                             printableFourCC(mHeader + kFourCCOffset).c_str());
        return false;
    }
    if (mWidth == 0 || mHeight == 0) {
        error = formatString("size %u x %u is empty", mWidth, mHeight);
        return false;
    }
    if (available > kMaxDataSize) {
        error = "data too large";
        return false;
    }
    // For compressed formats only the first level must be present; smaller mip levels are not
    // checked.
    const uint64_t needed = mPixelFormat == PF_PALETTE8 ? 0 : firstLevelSize(mPixelFormat, mWidth, mHeight);
    if (static_cast<uint64_t>(available) < needed) {
        error = formatString("%lld bytes of data do not hold the %llu bytes of a %u x %u image",
                             static_cast<long long>(available), static_cast<unsigned long long>(needed), mWidth,
                             mHeight);
        return false;
    }
    return true;
}

int DDSImage::decode(const uint8_t* data, size_t size, std::string& error) {
    clear();
    if (data == nullptr || size < static_cast<size_t>(kMagicSize) || std::memcmp(data, kMagic, kMagicSize) != 0) {
        error = "not a DDS file";
        return IMAGE_NOT_THIS_FORMAT;
    }
    // Must come before the subtraction below, which would wrap for a file shorter than 128 bytes.
    if (size < static_cast<size_t>(kMagicSize + kHeaderSize)) {
        error = "the file ends inside its header";
        return IMAGE_MALFORMED;
    }
    std::memcpy(mHeader, data + kMagicSize, kHeaderSize);
    const size_t available = size - kMagicSize - kHeaderSize;
    if (!acceptHeader(static_cast<int64_t>(available), error)) {
        clear();
        return IMAGE_MALFORMED;
    }
    // The nothrow form lets a failed allocation come back as an error result instead of an
    // exception.
    mData = new (std::nothrow) uint8_t[available > 0 ? available : 1];
    if (mData == nullptr) {
        clear();
        error = "out of memory";
        return IMAGE_MALFORMED;
    }
    if (available > 0) std::memcpy(mData, data + kMagicSize + kHeaderSize, available);
    mDataSize = static_cast<uint32_t>(available);
    mLoaded = 255;
    return IMAGE_DECODED;
}

int DDSImage::load(const char* name, const char* package) {
    clear();
    WholeFile whole;
    image_detail::readWholeOrDie(name, package, whole, "dds_image", __LINE__);
    std::string error;
    // decode copies what it keeps, so the file buffer can go when this method returns.
    const int result = decode(reinterpret_cast<const uint8_t*>(whole.data.get()), static_cast<size_t>(whole.size), error);
    if (result == IMAGE_NOT_THIS_FORMAT) return 1;
    if (result != IMAGE_DECODED) {
        reportAssert("QN", formatString("DDS image %s: %s", name, error.c_str()), "dds_image", __LINE__);
    }
    return 0;
}

}  // namespace QN
