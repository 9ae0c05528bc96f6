// Feeds arbitrary bytes to the PNG reader's in-memory decoder; a decoded image's data must be
// readable to its last byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QN::PngImage image;
    std::string error;
    if (image.decode(data, size, error) != QN::IMAGE_DECODED) return 0;
    const uint8_t* pixels = image.getData();
    uint32_t sum = 0;
    for (uint32_t i = 0; i < image.getDataSize(); i += 61) sum += pixels[i];
    if (image.getDataSize() > 0) sum += pixels[image.getDataSize() - 1];
    if (image.getWidth() <= 512 && image.getHeight() <= 512 && image.padToPowerOfTwo() == 0) {
        sum += image.getData()[image.getDataSize() - 1 - (image.getPitch() - 1)];
    }
    return static_cast<int>(sum & 0);
}
