#pragma once

#include "images/image.h"

namespace QN {

// DDS images: the header is kept, the data after it (every mip level) stored unchanged.
class DDSImage : public Image {
public:
    // Whether the file starts with "DDS "; a missing file is fatal.
    static bool isDdsFile(const char* name, const char* package);

    // 0 loaded, 1 not a DDS file. A file whose format or size cannot be used is fatal.
    int load(const char* name, const char* package) override;
    int decode(const uint8_t* data, size_t size, std::string& error) override;

    uint32_t getPitch() override { return 0; }

    // The file's layout: the magic, the header, and the header fields used (offsets
    // within the header).
    static constexpr int32_t kMagicSize = 4;
    static constexpr int32_t kHeaderSize = 124;
    static constexpr int kHeightOffset = 8;
    static constexpr int kWidthOffset = 12;
    static constexpr int kPixelFormatFlagsOffset = 76;
    static constexpr int kFourCCOffset = 80;
    static constexpr uint32_t kPaletteIndexedFlags = 32;

    const uint8_t* getHeader() const { return mHeader; }
    // 255 after a successful load, 0 when the magic was wrong.
    uint8_t getLoadedMarker() const { return mLoaded; }

    // The pixel-data code a header describes (0 for an unknown compression).
    static PixelFormat pixelFormatOf(const uint8_t* header);
    // Bytes of the first level of a compressed image (0 for other codes).
    static uint64_t firstLevelSize(PixelFormat format, uint32_t width, uint32_t height);

private:
    // Takes the header already read, checks it against the bytes that follow it.
    bool acceptHeader(int64_t available, std::string& error);
    void clear();

    uint8_t mHeader[kHeaderSize] = {};
    uint8_t mLoaded = 0;
};

}  // namespace QN
