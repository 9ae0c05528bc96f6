// Feeds arbitrary bytes to the PNG reader's in-memory decoder; small RGBA images are
// also padded to powers of two and read at the end of their last source row.
#include "fuzz_target.h"
#include "image_fuzz_body.h"
#include "images/png_image.h"

namespace {

uint32_t padAndTouch(QN::PngImage& image) {
    if (image.getWidth() > 512 || image.getHeight() > 512 || image.padToPowerOfTwo() != 0) return 0;
    return image.getData()[image.getDataSize() - 1 - (image.getPitch() - 1)];
}

}  // namespace

QN_FUZZ_TARGET(png, data, size) { return fuzzimage::decodeAndTouch<QN::PngImage>(data, size, padAndTouch); }
