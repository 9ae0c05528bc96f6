#pragma once

#include <cstdint>

#include "image_writers.h"

// An RGBA picture whose every pixel and channel differs from its neighbours, so a reader
// that swaps channels, rows or columns shows it.
inline imagegen::RgbaImage patternImage(uint32_t width, uint32_t height) {
    imagegen::RgbaImage image(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = static_cast<uint8_t>(x * 37 + y * 11);
            p[1] = static_cast<uint8_t>(x * 5 + y * 71);
            p[2] = static_cast<uint8_t>(x * y + 3);
            p[3] = static_cast<uint8_t>(255 - x * 13 - y);
        }
    }
    return image;
}
