// Feeds arbitrary bytes to the QNT reader's in-memory decoder.
#include "image_fuzz_body.h"
#include "qnt_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzimage::decodeAndTouch<QN::QNTImage>(data, size);
}
