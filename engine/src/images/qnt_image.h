#pragma once

#include "images/image.h"

namespace QN {

// The engine's own tiled images: kind 2 holds 32-bit pixels in tiles of 4 x 8, kind 3 a
// 256-entry palette and 8-bit indices in tiles of 16 x 8. Decoded into plain RGBA rows.
class QNTImage : public Image {
public:
    static constexpr int32_t kHeaderSize = 20;
    static constexpr int32_t kKind32 = 2;
    static constexpr int32_t kKindPalette8 = 3;
    static constexpr int32_t kPaletteBytes = 1024;

    // Whether the file starts with "QNT."; a missing file is fatal.
    static bool isQntFile(const char* name, const char* package);

    // 0 loaded, 1 not a QNT file (logged). A malformed file is fatal.
    int load(const char* name, const char* package) override;
    int decode(const uint8_t* data, size_t size, std::string& error) override;

    uint32_t getPitch() override { return mWidth; }

    // The two rearrangements; the data must hold whole tiles for width x height.
    static void detile32(uint8_t* output, const uint8_t* data, uint32_t width, uint32_t height);
    static void detilePalette8(uint8_t* output, const uint8_t* data, uint32_t width, uint32_t height);

    struct Header {
        int32_t kind = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t dataSize = 0;
    };
    // Checks a header against the data that follows it (available bytes); the reason
    // in error when it does not fit.
    static bool checkHeader(const Header& header, int64_t available, std::string& error);

private:
    bool decodeTiles(const Header& header, const uint8_t* data, std::string& error);
};

}  // namespace QN
