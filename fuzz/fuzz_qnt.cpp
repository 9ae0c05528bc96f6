// Feeds arbitrary bytes to the QNT reader's in-memory decoder.
#include "fuzz_target.h"
#include "image_fuzz_body.h"
#include "images/qnt_image.h"

QN_FUZZ_TARGET(qnt, data, size) { return fuzzimage::decodeAndTouch<QN::QNTImage>(data, size); }
