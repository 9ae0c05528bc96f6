#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagegen {

// An image as plain rows of 4-byte pixels: red, green, blue, alpha.
struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    RgbaImage() = default;
    RgbaImage(uint32_t w, uint32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* at(uint32_t x, uint32_t y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(uint32_t x, uint32_t y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

struct PngOptions {
    bool alpha = true;        // RGBA; false writes RGB (alpha dropped)
    int bitDepth = 8;         // 8 or 16 (16 repeats each byte)
    bool interlaced = false;  // Adam7
};

// PNG through libpng, into memory or a file. False with the reason in error.
bool encodePng(const RgbaImage& image, const PngOptions& options, std::vector<uint8_t>& out, std::string& error);
bool writePng(const std::string& path, const RgbaImage& image, const PngOptions& options, std::string& error);

// QNT kind 2: the pixels in tiles of 4 x 8 (width a multiple of 4, height of 8).
bool encodeQnt32(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error);
// QNT kind 3: a 256-entry palette (RGBA, 1024 bytes) and one index per pixel in tiles of
// 16 x 8 (width a multiple of 16, height of 8). indices holds width x height rows.
bool encodeQntPalette(uint32_t width, uint32_t height, const std::vector<uint8_t>& palette,
                      const std::vector<uint8_t>& indices, std::vector<uint8_t>& out, std::string& error);
// Kind 3 from an image of at most 256 distinct colours.
bool encodeQntPalette(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error);

// DXT5 blocks of an image, row by row of 4 x 4 blocks (edges repeat the last pixels).
std::vector<uint8_t> compressDxt5(const RgbaImage& image);
// Decodes DXT5 blocks back to pixels (checks of the compressor).
RgbaImage decompressDxt5(const uint8_t* blocks, uint32_t width, uint32_t height);
// A DDS file with one level of DXT5 data.
bool encodeDdsDxt5(const RgbaImage& image, std::vector<uint8_t>& out, std::string& error);

bool writeFile(const std::string& path, const std::vector<uint8_t>& data, std::string& error);

// Patterns for demo textures: "solid", "checker" (cells of `cell` pixels), "gradient"
// (first colour at the left to second at the right), "rings".
bool makePattern(const std::string& pattern, uint32_t width, uint32_t height, const uint8_t first[4],
                 const uint8_t second[4], uint32_t cell, RgbaImage& out, std::string& error);

}  // namespace imagegen
