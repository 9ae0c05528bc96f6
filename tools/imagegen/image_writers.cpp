/*
 * Turns RGBA images held in memory into PNG, QNT and DDS (DXT5) byte streams, decodes DXT5 blocks
 * back into pixels, and draws simple test patterns to feed the encoders. The encoders append to a
 * caller's byte vector that they clear before writing, and report failure by returning false with
 * a message in the error string. Only the file-writing helpers touch the disk, and they do so
 * after encoding has succeeded. DXT5 compression and decompression share the same palette
 * functions, so the compressor measures its errors against the exact values the decompressor will
 * produce. No state survives between calls.
 */
#include "image_writers.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace imagegen {

namespace {

// Shifting out the lowest byte first makes the result little-endian whatever the host's byte
// order: 0x1000 becomes 00 10 00 00.
void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Registered with libpng both as the error pointer and as the I/O pointer, so the callbacks can
// reach the output vector and leave a message. It must outlive the png struct. The message is a
// fixed array, so recording it needs no allocation just before a long jump.
struct PngWriteState {
    std::vector<uint8_t>* out = nullptr;
    char message[256] = {};
};

void pngWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + size);
}

// Nothing is buffered here, but the function must exist: given a null flush callback, libpng falls
// back to its own, which treats the I/O pointer as a FILE*.
void pngFlush(png_structp) {}

// libpng requires that an error handler never returns. The message is copied first, cut to 255
// characters if needed, and then control goes back to the setjmp in encodePng.
void pngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof(state->message), "%s", message);
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void pngWarning(png_structp, png_const_charp) {}

// Rows in the layout libpng is asked to write.
std::vector<uint8_t> pngRows(const RgbaImage& image, const PngOptions& options, size_t& rowBytes) {
    const size_t channels = options.alpha ? 4 : 3;
    const size_t bytesPerChannel = options.bitDepth == 16 ? 2 : 1;
    rowBytes = image.width * channels * bytesPerChannel;
    std::vector<uint8_t> rows(rowBytes * image.height);
    size_t at = 0;
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            for (size_t c = 0; c < channels; ++c) {
                // For 16 bits the 8-bit value is written twice, which multiplies it by 257 and
                // maps 255 exactly to 65535. As both bytes are equal, the byte order PNG expects
                // needs no attention.
                for (size_t b = 0; b < bytesPerChannel; ++b) rows[at++] = p[c];
            }
        }
    }
    return rows;
}

// Repeating the top bits in the freed low bits stretches the range fully: 31 gives 248 | 7 = 255,
// where a plain shift would stop at 248, and 16 gives 128 | 4 = 132.
int expand5(int v) { return (v << 3) | (v >> 2); }
int expand6(int v) { return (v << 2) | (v >> 4); }

void colorOf565(uint16_t c, int rgb[3]) {
    rgb[0] = expand5((c >> 11) & 31);
    rgb[1] = expand6((c >> 5) & 63);
    rgb[2] = expand5(c & 31);
}

// Adding 127 before dividing by 255 rounds to the nearest level instead of down, so a value made
// by expand5 or expand6 returns to the level it came from: 132 gives 4219 / 255 = 16.
uint16_t to565(const int rgb[3]) {
    const int r = (rgb[0] * 31 + 127) / 255;
    const int g = (rgb[1] * 63 + 127) / 255;
    const int b = (rgb[2] * 31 + 127) / 255;
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// The order of the two ends selects the mode, as DXT5 stores no flag for it. With a0 > a1 there
// are six steps between them: 70 and 0 give 60, 50, 40, 30, 20 and 10 in entries 2 to 7. Otherwise
// there are four steps, and the last two entries are fixed at 0 and 255.
void alphaPalette(int a0, int a1, int out[8]) {
    out[0] = a0;
    out[1] = a1;
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i) out[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i <= 4; ++i) out[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        out[6] = 0;
        out[7] = 255;
    }
}

// Entries 2 and 3 lie one third and two thirds of the way from c0 to c1. The order of the ends is
// not looked at, because DXT5 colour blocks use the four-colour mode whatever it is.
void colorPalette(uint16_t c0, uint16_t c1, int out[4][3]) {
    colorOf565(c0, out[0]);
    colorOf565(c1, out[1]);
    for (int k = 0; k < 3; ++k) {
        out[2][k] = (2 * out[0][k] + out[1][k]) / 3;
        out[3][k] = (out[0][k] + 2 * out[1][k]) / 3;
    }
}

// Packs 4x4 pixels, row by row, into 16 bytes: two alpha ends, 48 bits of alpha indices, two 565
// colours, then 32 bits of colour indices. Both halves work alike: choose the ends, build the
// palette a decoder would build, and store for each pixel the index of its nearest entry.
void compressBlock(const uint8_t block[16][4], uint8_t out[16]) {
    int aMin = 255, aMax = 0;
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        aMin = std::min<int>(aMin, block[i][3]);
        aMax = std::max<int>(aMax, block[i][3]);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min<int>(lo[k], block[i][k]);
            hi[k] = std::max<int>(hi[k], block[i][k]);
        }
    }
    // Alpha: eight-value mode (a0 > a1) unless the block is flat.
    int alphas[8];
    alphaPalette(aMax, aMin, alphas);
    out[0] = static_cast<uint8_t>(aMax);
    out[1] = static_cast<uint8_t>(aMin);
    uint64_t alphaBits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0, bestError = 1 << 30;
        // A flat block skips the search and keeps index 0, which is aMax itself and therefore
        // exact. On equal errors the lower index wins.
        for (int c = 0; c < 8 && aMax != aMin; ++c) {
            const int e = std::abs(alphas[c] - block[i][3]);
            if (e < bestError) bestError = e, best = c;
        }
        // Pixel 0 takes the lowest three bits and pixel 15 ends at bit 47, so the whole set fits
        // the six bytes written below.
        alphaBits |= static_cast<uint64_t>(best) << (3 * i);
    }
    for (int b = 0; b < 6; ++b) out[2 + b] = static_cast<uint8_t>(alphaBits >> (8 * b));

    // Colour: the bounding box's diagonal that follows the block's colours (channels that
    // fall while the widest one rises take their ends the other way round).
    int widest = 0;
    for (int k = 1; k < 3; ++k) {
        if (hi[k] - lo[k] > hi[widest] - lo[widest]) widest = k;
    }
    // Holds sums, not averages. Multiplying each pixel by 16 in the covariance instead of dividing
    // the sum keeps everything in exact integers, and the total stays below 2^28, so a 32-bit long
    // is enough.
    int mean[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 3; ++k) mean[k] += block[i][k];
    }
    for (int k = 0; k < 3; ++k) {
        long covariance = 0;
        for (int i = 0; i < 16; ++i) {
            covariance += static_cast<long>(block[i][k] * 16 - mean[k]) * (block[i][widest] * 16 - mean[widest]);
        }
        // If red climbs from 0 to 255 while blue drops from 255 to 0, blue's covariance is
        // negative and its ends swap, giving a line from red to blue instead of one from white to
        // black that misses both. The widest channel is compared with itself, so its sum is never
        // negative and it stays put.
        if (covariance < 0) std::swap(lo[k], hi[k]);
    }
    // Four-colour order (c0 > c1).
    uint16_t c0 = to565(hi), c1 = to565(lo);
    // Must come before the palette is built, since the indices refer to the ends in their stored
    // order.
    if (c0 < c1) std::swap(c0, c1);
    int colors[4][3];
    colorPalette(c0, c1, colors);
    uint32_t colorBits = 0;
    // When both ends round to the same 565 value, all palette entries are that colour and every
    // index stays 0.
    for (int i = 0; i < 16 && c0 != c1; ++i) {
        int best = 0, bestError = 1 << 30;
        for (int c = 0; c < 4; ++c) {
            int e = 0;
            for (int k = 0; k < 3; ++k) e += (colors[c][k] - block[i][k]) * (colors[c][k] - block[i][k]);
            if (e < bestError) bestError = e, best = c;
        }
        colorBits |= static_cast<uint32_t>(best) << (2 * i);
    }
    out[8] = static_cast<uint8_t>(c0);
    out[9] = static_cast<uint8_t>(c0 >> 8);
    out[10] = static_cast<uint8_t>(c1);
    out[11] = static_cast<uint8_t>(c1 >> 8);
    for (int b = 0; b < 4; ++b) out[12 + b] = static_cast<uint8_t>(colorBits >> (8 * b));
}

}  // namespace

bool encodePng(const RgbaImage& image, const PngOptions& options, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (image.width == 0 || image.height == 0 || image.pixels.size() != size_t{image.width} * image.height * 4) {
        error = "empty or inconsistent image";
        return false;
    }
    if (options.bitDepth != 8 && options.bitDepth != 16) {
        error = "bit depth must be 8 or 16";
        return false;
    }
    size_t rowBytes = 0;
    // These vectors are built before setjmp, so a long jump back into this function does not skip
    // their destructors.
    std::vector<uint8_t> rows = pngRows(image, options, rowBytes);
    std::vector<png_bytep> rowPointers(image.height);
    for (uint32_t y = 0; y < image.height; ++y) rowPointers[y] = rows.data() + y * rowBytes;

    PngWriteState state;
    state.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        // Also covers the half-made case, freeing the png struct when only the info struct failed.
        png_destroy_write_struct(&png, &info);
        error = "libpng could not be set up";
        return false;
    }
    // Any libpng error in the calls below lands here a second time with a non-zero value. Partial
    // output is dropped, so a failed call leaves the vector empty.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        error = state.message;
        out.clear();
        return false;
    }
    png_set_write_fn(png, &state, pngWrite, pngFlush);
    png_set_IHDR(png, info, image.width, image.height, options.bitDepth,
                 options.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Takes the whole image at once because Adam7 goes over the rows in several passes, which
    // libpng runs by itself here.
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePng(const std::string& path, const RgbaImage& image, const PngOptions& options, std::string& error) {
    std::vector<uint8_t> data;
    // The short circuit means that a failed encoding neither creates nor truncates the file.
    return encodePng(image, options, data, error) && writeFile(path, data, error);
}

// Writes a 20-byte header and then the pixels tile by tile, each tile being 4 pixels wide and 8
// high. The size check guarantees whole tiles, so no padding is needed.
bool encodeQnt32(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (image.width == 0 || image.height == 0 || image.width % 4 != 0 || image.height % 8 != 0) {
        error = "a kind 2 QNT needs a width that is a multiple of 4 and a height of 8";
        return false;
    }
    const uint32_t dataSize = image.width * image.height * 4;
    out.insert(out.end(), {'Q', 'N', 'T', '.'});
    putU32(out, 2);
    putU32(out, image.width);
    putU32(out, image.height);
    putU32(out, dataSize);
    const uint32_t tilesPerRow = image.width / 4;
    const uint32_t tiles = tilesPerRow * (image.height / 8);
    for (uint32_t tile = 0; tile < tiles; ++tile) {
        for (uint32_t j = 0; j < 32; ++j) {
            // The tile number gives the corner and j walks the tile row by row. In an image 8
            // wide, tile 1 with j = 5 reads x = 4 + 1 and y = 0 + 1.
            const uint8_t* p = image.at(4 * (tile % tilesPerRow) + j % 4, 8 * (tile / tilesPerRow) + j / 4);
            out.insert(out.end(), p, p + 4);
        }
    }
    return true;
}

// Same header as kind 2, but the data is a 1024-byte palette followed by one index byte per pixel
// in tiles of 16 by 8. The stated data size counts the palette as well.
bool encodeQntPalette(uint32_t width, uint32_t height, const std::vector<uint8_t>& palette,
                      const std::vector<uint8_t>& indices, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (width == 0 || height == 0 || width % 16 != 0 || height % 8 != 0) {
        error = "a kind 3 QNT needs a width that is a multiple of 16 and a height of 8";
        return false;
    }
    if (palette.size() != 1024 || indices.size() != size_t{width} * height) {
        error = "the palette must hold 256 entries and the indices one byte per pixel";
        return false;
    }
    out.insert(out.end(), {'Q', 'N', 'T', '.'});
    putU32(out, 3);
    putU32(out, width);
    putU32(out, height);
    putU32(out, 1024 + width * height);
    out.insert(out.end(), palette.begin(), palette.end());
    const uint32_t tilesPerRow = width / 16;
    const uint32_t tiles = tilesPerRow * (height / 8);
    for (uint32_t tile = 0; tile < tiles; ++tile) {
        for (uint32_t j = 0; j < 128; ++j) {
            // With a width of 32, tile 3 and j = 17 give x = 16 + 1 and y = 8 + 1, so index 9 * 32
            // + 17 = 305 is read.
            const uint32_t x = 16 * (tile % tilesPerRow) + j % 16;
            const uint32_t y = 8 * (tile / tilesPerRow) + j / 16;
            out.push_back(indices[size_t{y} * width + x]);
        }
    }
    return true;
}

// Builds the palette from the image without reducing colours, numbering them in order of first
// appearance and leaving unused entries zero. The dimension rules are checked by the overload it
// hands over to.
bool encodeQntPalette(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error) {
    std::map<uint32_t, uint8_t> entries;
    std::vector<uint8_t> palette(1024, 0);
    std::vector<uint8_t> indices(size_t{image.width} * image.height);
    for (size_t i = 0; i < indices.size(); ++i) {
        const uint8_t* p = &image.pixels[i * 4];
        // Alpha is part of the key, so pixels that differ only in alpha take separate entries.
        const uint32_t key = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        auto found = entries.find(key);
        if (found == entries.end()) {
            // Checked before adding, so the 256th colour still gets index 255 and the cast to a
            // byte cannot wrap.
            if (entries.size() == 256) {
                error = "more than 256 colours";
                return false;
            }
            const auto index = static_cast<uint8_t>(entries.size());
            std::memcpy(&palette[size_t{index} * 4], p, 4);
            found = entries.emplace(key, index).first;
        }
        indices[i] = found->second;
    }
    return encodeQntPalette(image.width, image.height, palette, indices, out, error);
}

// Sizes that are not multiples of 4 are rounded up to whole blocks, which are stored row by row
// from the top.
std::vector<uint8_t> compressDxt5(const RgbaImage& image) {
    const uint32_t blocksWide = (image.width + 3) / 4;
    const uint32_t blocksHigh = (image.height + 3) / 4;
    std::vector<uint8_t> out(size_t{blocksWide} * blocksHigh * 16);
    for (uint32_t by = 0; by < blocksHigh; ++by) {
        for (uint32_t bx = 0; bx < blocksWide; ++bx) {
            uint8_t block[16][4];
            for (uint32_t i = 0; i < 16; ++i) {
                // Blocks that stick out past the edge repeat the last column or row, so the
                // padding adds no foreign colours to the ends. At width 6, the second block reads
                // columns 4, 5, 5, 5.
                const uint32_t x = std::min(bx * 4 + i % 4, image.width - 1);
                const uint32_t y = std::min(by * 4 + i / 4, image.height - 1);
                std::memcpy(block[i], image.at(x, y), 4);
            }
            compressBlock(block, &out[(size_t{by} * blocksWide + bx) * 16]);
        }
    }
    return out;
}

// The caller must supply 16 bytes for every block, with partial blocks at the right and bottom
// counted as whole. Each pixel unpacks its block afresh, which keeps the code simple at the cost
// of speed.
RgbaImage decompressDxt5(const uint8_t* blocks, uint32_t width, uint32_t height) {
    RgbaImage image(width, height);
    const uint32_t blocksWide = (width + 3) / 4;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* b = blocks + (size_t{y / 4} * blocksWide + x / 4) * 16;
            // Position inside the block, which selects both index fields. Pixel (5, 2) is in block
            // 1 with i = 9, so its alpha index starts at bit 27 and its colour index at bit 18.
            const uint32_t i = (y % 4) * 4 + x % 4;
            int alphas[8];
            alphaPalette(b[0], b[1], alphas);
            uint64_t alphaBits = 0;
            for (int k = 0; k < 6; ++k) alphaBits |= uint64_t{b[2 + k]} << (8 * k);
            int colors[4][3];
            colorPalette(static_cast<uint16_t>(b[8] | b[9] << 8), static_cast<uint16_t>(b[10] | b[11] << 8), colors);
            const uint32_t colorBits = uint32_t{b[12]} | uint32_t{b[13]} << 8 | uint32_t{b[14]} << 16 |
                                       uint32_t{b[15]} << 24;
            uint8_t* p = image.at(x, y);
            const int c = (colorBits >> (2 * i)) & 3;
            for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(colors[c][k]);
            p[3] = static_cast<uint8_t>(alphas[(alphaBits >> (3 * i)) & 7]);
        }
    }
    return image;
}

// The fields must keep this exact order and count: the four magic bytes and the 124-byte header
// put the blocks at offset 128. Height comes before width.
bool encodeDdsDxt5(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (image.width == 0 || image.height == 0 || image.pixels.size() != size_t{image.width} * image.height * 4) {
        error = "empty or inconsistent image";
        return false;
    }
    const std::vector<uint8_t> blocks = compressDxt5(image);
    out.insert(out.end(), {'D', 'D', 'S', ' '});
    putU32(out, 124);                                          // header size
    putU32(out, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);          // caps, height, width, pixel format, linear size
    putU32(out, image.height);
    putU32(out, image.width);
    putU32(out, static_cast<uint32_t>(blocks.size()));         // linear size of the first level
    putU32(out, 0);                                            // depth
    putU32(out, 1);                                            // mip levels
    for (int i = 0; i < 11; ++i) putU32(out, 0);               // reserved
    putU32(out, 32);                                           // pixel format size
    putU32(out, 0x4);                                          // FourCC present
    out.insert(out.end(), {'D', 'X', 'T', '5'});
    for (int i = 0; i < 5; ++i) putU32(out, 0);                // bit count and masks
    putU32(out, 0x1000);                                       // texture
    for (int i = 0; i < 4; ++i) putU32(out, 0);                // caps 2..4, reserved
    out.insert(out.end(), blocks.begin(), blocks.end());
    return true;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& data, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create " + path;
        return false;
    }
    // An empty vector may have a null data pointer, so fwrite is skipped and an empty file counts
    // as success.
    const bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // Closing flushes buffered bytes, so a full disk may only show up here. The file is closed
    // even when the write has already failed.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Solid and gradient ignore the cell size. The name is tested per pixel, so an unknown one fails
// at the first pixel, after out has been replaced by a new image.
bool makePattern(const std::string& pattern, uint32_t width, uint32_t height, const uint8_t first[4],
                 const uint8_t second[4], uint32_t cell, RgbaImage& out, std::string& error) {
    if (width == 0 || height == 0 || width > 8192 || height > 8192) {
        error = "width and height must be 1 to 8192";
        return false;
    }
    // Avoids a division by zero in the checker and rings patterns.
    if (cell == 0) cell = 1;
    out = RgbaImage(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = out.at(x, y);
            if (pattern == "solid") {
                std::memcpy(p, first, 4);
            } else if (pattern == "checker") {
                // Cells whose column and row numbers add up to an even number take the first
                // colour. With cell 4, pixel (5, 2) is in column 1, row 0, and takes the second.
                std::memcpy(p, ((x / cell) + (y / cell)) % 2 == 0 ? first : second, 4);
            } else if (pattern == "gradient") {
                // Runs from left to right and reaches the second colour exactly in the last
                // column; a one-pixel width would divide by zero and takes the first colour
                // instead. From 0 to 200 over 5 columns, x = 1 gives t = 0.25 and 50. Alpha is
                // blended too.
                const double t = width > 1 ? static_cast<double>(x) / (width - 1) : 0.0;
                for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(std::lround(first[k] + (second[k] - first[k]) * t));
            } else if (pattern == "rings") {
                // Measures from pixel centres to the image centre, so the rings are symmetric for
                // even and odd sizes. In an 8 by 8 image with cell 2, pixel (0, 4) is about 3.54
                // away, which is ring 1 and the second colour.
                const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
                const auto ring = static_cast<uint32_t>(std::sqrt(dx * dx + dy * dy) / cell);
                std::memcpy(p, ring % 2 == 0 ? first : second, 4);
            } else {
                error = "unknown pattern '" + pattern + "' (solid, checker, gradient, rings)";
                return false;
            }
        }
    }
    return true;
}

}  // namespace imagegen
