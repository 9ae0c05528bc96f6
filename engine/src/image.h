#pragma once

#include <cstdint>

#include "pixel_format.h"

namespace QN {

class File;

// Results of the readers' in-memory decoders (load by name turns the failures fatal).
enum ImageDecodeResult {
    IMAGE_DECODED = 0,
    IMAGE_NOT_THIS_FORMAT = 1,
    IMAGE_MALFORMED = 2,
};

// The common interface of the image readers: load a file into memory as pixel data
// with a pixel-data code.
class Image {
public:
    virtual ~Image() = default;
    // 0 success, 1 the data is not in this reader's format; other failures are fatal.
    virtual int load(const char* name, const char* package) = 0;
    virtual uint8_t* getData() = 0;
    virtual uint32_t getWidth() = 0;
    virtual uint32_t getHeight() = 0;
    virtual uint32_t getDataSize() = 0;
    // Bytes per row where the reader knows it, else 0.
    virtual uint32_t getPitch() = 0;

    PixelFormat getPixelFormat() const { return mPixelFormat; }

protected:
    PixelFormat mPixelFormat = PF_UNKNOWN;
};

namespace image_detail {

// Opens (name, package) through the file system; a missing file is fatal, reported from
// the given source and line.
File* openOrDie(const char* name, const char* package, const char* source, int line);
// Reads up to count bytes, going on after short reads; the bytes read.
int32_t readFully(File* file, void* buffer, int32_t count);
// Whether the file's first bytes are the given magic; a missing file is fatal.
bool fileStartsWith(const char* name, const char* package, const uint8_t* magic, int32_t count,
                    const char* source, int line);

}  // namespace image_detail

}  // namespace QN
