// Feeds arbitrary bytes to the DDS reader's in-memory decoder.
#include "dds_image.h"
#include "image_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzimage::decodeAndTouch<QN::DDSImage>(data, size);
}
