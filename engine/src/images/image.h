#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "images/pixel_format.h"

namespace QN {

class File;
struct WholeFile;

// Results of the readers' in-memory decoders (load by name turns the failures fatal).
enum ImageDecodeResult {
    IMAGE_DECODED = 0,
    IMAGE_NOT_THIS_FORMAT = 1,
    IMAGE_MALFORMED = 2,
};

// The common interface of the image readers: load a file into memory as pixel data
// with a pixel-data code. The base owns the pixel block and its sizes.
class Image {
public:
    Image() = default;
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // 0 success, 1 the data is not in this reader's format; other failures are fatal.
    virtual int load(const char* name, const char* package) = 0;
    // Decodes a whole file held in memory: IMAGE_DECODED, IMAGE_NOT_THIS_FORMAT or
    // IMAGE_MALFORMED with the reason in error. load turns its failures fatal.
    virtual int decode(const uint8_t* data, size_t size, std::string& error) = 0;
    virtual uint8_t* getData() { return mData; }
    virtual uint32_t getWidth() { return mWidth; }
    virtual uint32_t getHeight() { return mHeight; }
    virtual uint32_t getDataSize() { return mDataSize; }
    // Bytes per row where the reader knows it, else 0.
    virtual uint32_t getPitch() = 0;

    PixelFormat getPixelFormat() const { return mPixelFormat; }

protected:
    // Frees the block and forgets the sizes and the code.
    void clear();

    PixelFormat mPixelFormat = PF_UNKNOWN;
    // Allocated with new[].
    uint8_t* mData = nullptr;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mDataSize = 0;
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
// Reads (name, package) whole; a missing file is fatal, and so is a damaged one (its
// reason is logged by the reader).
void readWholeOrDie(const char* name, const char* package, WholeFile& out, const char* source, int line);

}  // namespace image_detail

}  // namespace QN
