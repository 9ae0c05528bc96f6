/*
 * Decodes PNG data through libpng into one block: palette images keep one byte per pixel behind a
 * table of 4-byte colours, and the others become 4 bytes per pixel. load reads the whole file for
 * decode, which checks the signature and lets decodeFrom drive libpng. Since libpng reports errors
 * by a long jump, DecodeState owns what is acquired on the way, and the image's own fields are
 * filled only after all rows are read. padToPowerOfTwo is a separate step on a decoded RGBA image.
 */
#include "images/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/fatal_error.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"

namespace QN {

namespace {

constexpr int kSignatureSize = 8;
// Data sizes are 32-bit; anything larger is refused rather than wrapped.
constexpr uint64_t kMaxDataSize = 0x7FFFFFFF;
// Every real texture fits these; a header or chunk claiming more is damage, refused
// before anything is allocated for it.
constexpr png_uint_32 kMaxSide = 16384;
// Limits the area as well as the sides: 16384 x 4096 just fits, 16384 x 16384 does not.
constexpr uint64_t kMaxPixels = 8192ull * 8192ull;
constexpr png_uint_32 kMaxCachedChunks = 128;
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
// libpng's own blocks (its structures, rows, chunk buffers) stay below this; not every
// chunk handler checks the chunk limit before allocating for a chunk's claimed length.
constexpr png_alloc_size_t kMaxLibraryBlock = 2 * kMaxChunkBytes;

}  // namespace

// Where libpng pulls its bytes from: a whole file in memory.
struct PngImage::Source {
    const uint8_t* memory = nullptr;
    size_t size = 0;
    // Stays at or below size, so the subtraction in readCallback cannot wrap.
    size_t consumed = 0;
    // Carries the error text across the jump; longer messages are cut to 255 characters.
    char message[256] = {};
};

namespace {

void readCallback(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngImage::Source*>(png_get_io_ptr(png));
    // Comparing with what is left avoids an overflowing sum. png_error does not return, so the
    // copy runs only when enough bytes remain.
    if (count > source->size - source->consumed) png_error(png, "read past the end of the data");
    std::memcpy(out, source->memory + source->consumed, count);
    source->consumed += count;
}

void errorCallback(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngImage::Source*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof(source->message), "%s", message != nullptr ? message : "");
    // Lands at the setjmp in decodeFrom. libpng requires that its error handler never returns.
    png_longjmp(png, 1);
}

// Warnings are dropped, and decoding goes on.
void warningCallback(png_structp, png_const_charp) {}

png_voidp boundedMalloc(png_structp, png_alloc_size_t size) {
    // Null makes libpng skip the chunk or stop with an error.
    return size <= kMaxLibraryBlock ? std::malloc(size) : nullptr;
}

void boundedFree(png_structp, png_voidp block) { std::free(block); }

// Everything the decode owns while libpng may jump back, so the jump leaks nothing.
struct DecodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    uint8_t* block = nullptr;
    png_bytep* rows = nullptr;

    ~DecodeState() {
        if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr,
                                                    endInfo != nullptr ? &endInfo : nullptr);
        delete[] rows;
        // Null after a successful decode, because decodeFrom has handed the block to mData by
        // then.
        delete[] block;
    }
};

}  // namespace

// Copies the highest set bit of x - 1 into every lower bit, then adds one: 5 gives 4, then 7, then
// 8. A power of two stays as it is. Zero, and values above 2^31, wrap to 0, which padToPowerOfTwo
// refuses.
uint32_t nextPowerOfTwo(uint32_t x) {
    --x;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return x + 1;
}

void PngImage::clear() {
    Image::clear();
    mRowBytes = mPaletteSize = 0;
}

bool PngImage::isPngFile(const char* name, const char* package) {
    static const uint8_t kSignature[kSignatureSize] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return image_detail::fileStartsWith(name, package, kSignature, kSignatureSize, "png_image", __LINE__);
}

int PngImage::load(const char* name, const char* package) {
    WholeFile whole;
    image_detail::readWholeOrDie(name, package, whole, "png_image", __LINE__);
    std::string error;
    // A wrong signature and every libpng error are fatal alike.
    if (decode(reinterpret_cast<const uint8_t*>(whole.data.get()), static_cast<size_t>(whole.size), error) !=
        IMAGE_DECODED) {
        reportAssert("QN", formatString("PNG image %s: %s", name, error.c_str()), "png_image", __LINE__);
    }
    return 0;
}

int PngImage::decode(const uint8_t* data, size_t size, std::string& error) {
    clear();
    // The size test comes first, since the signature check reads 8 bytes.
    if (data == nullptr || size < kSignatureSize || png_sig_cmp(data, 0, kSignatureSize) != 0) {
        error = "not a PNG file";
        return IMAGE_NOT_THIS_FORMAT;
    }
    Source source;
    source.memory = data;
    source.size = size;
    // Reading starts behind the signature just checked, in step with png_set_sig_bytes in
    // decodeFrom.
    source.consumed = kSignatureSize;
    return decodeFrom(source, error);
}

int PngImage::decodeFrom(Source& source, std::string& error) {
    clear();
    // Held through a pointer: its fields change between setjmp and a possible jump.
    std::unique_ptr<DecodeState> state(new DecodeState());
    DecodeState* s = state.get();

    s->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &source, errorCallback, warningCallback, nullptr,
                                      boundedMalloc, boundedFree);
    if (s->png == nullptr) {
        error = "libpng could not be set up";
        return IMAGE_MALFORMED;
    }
    s->info = png_create_info_struct(s->png);
    s->endInfo = png_create_info_struct(s->png);
    if (s->info == nullptr || s->endInfo == nullptr) {
        error = "libpng could not be set up";
        return IMAGE_MALFORMED;
    }
    // Errors raised by the libpng calls below arrive here as a non-zero return. Leaving the method
    // then destroys state and frees whatever had been acquired.
    if (setjmp(png_jmpbuf(s->png)) != 0) {
        error = source.message;
        return IMAGE_MALFORMED;
    }

    // The limits have to be in place before png_read_info parses the header and the chunks ahead
    // of the pixels.
    png_set_user_limits(s->png, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(s->png, kMaxCachedChunks);
    png_set_chunk_malloc_max(s->png, kMaxChunkBytes);
    png_set_read_fn(s->png, &source, readCallback);
    // Without this libpng would look for the signature in bytes that are already past it.
    png_set_sig_bytes(s->png, kSignatureSize);
    png_read_info(s->png, s->info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(s->png, s->info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (static_cast<uint64_t>(width) * height > kMaxPixels) {
        error = formatString("%u x %u pixels are more than an image may hold", width, height);
        return IMAGE_MALFORMED;
    }

    // Grey, grey with alpha, and RGBA sources keep this default. RGB changes only the code, since
    // the filler brings it to 4 bytes too.
    PixelFormat format = PF_RGBA;
    uint32_t bytesPerPixel = 4;
    if (colorType == PNG_COLOR_TYPE_RGB) {
        format = PF_RGB;
    } else if (colorType == PNG_COLOR_TYPE_PALETTE) {
        format = PF_PALETTE8;
        bytesPerPixel = 1;
    }

    if (bitDepth == 16) png_set_strip_16(s->png);
    // Spreads 1, 2 and 4-bit palette indices to one byte each, as the row size check below
    // expects.
    if (colorType == PNG_COLOR_TYPE_PALETTE && bitDepth < 8) png_set_packing(s->png);
    // Grey images become real RGBA, so their data matches the 4-byte code they carry.
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(s->png);
        png_set_gray_to_rgb(s->png);
    }
    // Adds an opaque alpha byte where there is none; palette rows and images with their own alpha
    // are unaffected.
    png_set_filler(s->png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image run all the passes of an interlaced file by itself.
    png_set_interlace_handling(s->png);
    // Has to follow the transformation settings and precede png_get_rowbytes, which then gives the
    // size of the converted rows.
    png_read_update_info(s->png, s->info);

    const size_t rowBytes = png_get_rowbytes(s->png, s->info);
    // The row pointers and the block size both rest on this figure: an RGB image 100 pixels wide
    // must give 400.
    if (rowBytes != static_cast<size_t>(width) * bytesPerPixel) {
        error = "unexpected row size after the transformations";
        return IMAGE_MALFORMED;
    }

    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (format == PF_PALETTE8 && png_get_PLTE(s->png, s->info, &palette, &paletteCount) == 0) paletteCount = 0;
    const uint64_t paletteBytes = 4ull * static_cast<uint64_t>(paletteCount);
    // A 64 x 64 palette image with 256 colours takes 4096 + 1024 = 5120 bytes.
    const uint64_t total = static_cast<uint64_t>(rowBytes) * height + paletteBytes;
    if (total > kMaxDataSize) {
        error = "image too large";
        return IMAGE_MALFORMED;
    }

    s->block = new (std::nothrow) uint8_t[total > 0 ? total : 1];
    s->rows = new (std::nothrow) png_bytep[height > 0 ? height : 1];
    if (s->block == nullptr || s->rows == nullptr) {
        error = "out of memory";
        return IMAGE_MALFORMED;
    }

    uint8_t* rowStart = s->block;
    if (format == PF_PALETTE8) {
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        // The transparency table may be shorter than the palette; entries beyond its end become
        // opaque.
        if (png_get_tRNS(s->png, s->info, &alpha, &alphaCount, nullptr) == 0) alphaCount = 0;
        for (int i = 0; i < paletteCount; ++i) {
            s->block[i * 4 + 0] = palette[i].red;
            s->block[i * 4 + 1] = palette[i].green;
            s->block[i * 4 + 2] = palette[i].blue;
            s->block[i * 4 + 3] = (alpha != nullptr && i < alphaCount) ? alpha[i] : 255;
        }
        // Pixels follow the table directly, so they begin 4 * mPaletteSize bytes into mData.
        rowStart += paletteBytes;
    }
    for (png_uint_32 y = 0; y < height; ++y) s->rows[y] = rowStart + static_cast<size_t>(y) * rowBytes;
    // An error in the pixel data jumps out from here, while the image's fields are still cleared.
    png_read_image(s->png, s->rows);

    mData = s->block;
    // Ownership has moved to mData; without this the state's destructor would free the pixels.
    s->block = nullptr;
    mWidth = width;
    mHeight = height;
    mDataSize = static_cast<uint32_t>(total);
    mRowBytes = static_cast<uint32_t>(rowBytes);
    mPaletteSize = static_cast<uint32_t>(paletteCount);
    mPixelFormat = format;
    return IMAGE_DECODED;
}

// Copies the image into the top-left corner of a larger one: 100 x 60 becomes 128 x 64, with rows
// 512 bytes apart instead of 400. Returning 1 leaves the image unchanged. On success the width and
// height are the padded ones, and the former size is not kept.
int PngImage::padToPowerOfTwo() {
    if (mData == nullptr || mPixelFormat != PF_RGBA) return 1;
    const uint32_t paddedWidth = nextPowerOfTwo(mWidth);
    const uint32_t paddedHeight = nextPowerOfTwo(mHeight);
    const uint64_t size = 4ull * paddedWidth * paddedHeight;
    if (paddedWidth == 0 || paddedHeight == 0 || size > kMaxDataSize) return 1;
    auto* padded = new (std::nothrow) uint8_t[size];
    if (padded == nullptr) return 1;
    const size_t sourceRow = static_cast<size_t>(mWidth) * 4;
    const size_t targetRow = static_cast<size_t>(paddedWidth) * 4;
    for (uint32_t y = 0; y < mHeight; ++y) {
        std::memcpy(padded + y * targetRow, mData + y * sourceRow, sourceRow);
    }
    // The old block is released only after its rows have been copied.
    delete[] mData;
    mData = padded;
    mDataSize = static_cast<uint32_t>(size);
    mRowBytes = static_cast<uint32_t>(targetRow);
    mWidth = paddedWidth;
    mHeight = paddedHeight;
    return 0;
}

}  // namespace QN
