// Feeds arbitrary bytes to the DDS reader's in-memory decoder.
#include "images/dds_image.h"
#include "fuzz_target.h"
#include "image_fuzz_body.h"

QN_FUZZ_TARGET(dds, data, size) { return fuzzimage::decodeAndTouch<QN::DDSImage>(data, size); }
