#pragma once

// The body the image fuzz targets share: arbitrary bytes go to a reader's in-memory
// decoder, and a decoded image's data must be readable to its last byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "images/image.h"

namespace fuzzimage {

// Reads every 61st byte and the last one, so a block shorter than its size shows.
inline uint32_t touchPixels(QN::Image& image) {
    const uint8_t* pixels = image.getData();
    uint32_t sum = 0;
    for (uint32_t i = 0; i < image.getDataSize(); i += 61) sum += pixels[i];
    if (image.getDataSize() > 0) sum += pixels[image.getDataSize() - 1];
    return sum;
}

// more, when given, works on the decoded image further and returns what it read.
template <typename ImageType>
int decodeAndTouch(const uint8_t* data, size_t size, uint32_t (*more)(ImageType&) = nullptr) {
    ImageType image;
    std::string error;
    if (image.decode(data, size, error) != QN::IMAGE_DECODED) return 0;
    uint32_t sum = touchPixels(image);
    if (more != nullptr) sum += more(image);
    return static_cast<int>(sum & 0);
}

}  // namespace fuzzimage
