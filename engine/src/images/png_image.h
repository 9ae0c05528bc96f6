#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "images/image.h"

namespace QN {

// The smallest power of two not below x (0 for 0).
uint32_t nextPowerOfTwo(uint32_t x);

// PNG images decoded with libpng. RGB rows get a 0xFF filler byte, grey and grey with
// alpha are expanded to RGBA, palette images start with their palette as 4-byte
// entries followed by one index byte per pixel.
class PngImage : public Image {
public:

    // Whether the file starts with the PNG signature; a missing file is fatal.
    static bool isPngFile(const char* name, const char* package);

    // Decodes the whole file; every failure is fatal. Returns 0.
    int load(const char* name, const char* package) override;
    int decode(const uint8_t* data, size_t size, std::string& error) override;

    uint32_t getPitch() override { return mRowBytes; }
    // Palette entries at the start of the data (palette images only).
    uint32_t getPaletteSize() const { return mPaletteSize; }

    // Pads RGBA data to power-of-two width and height; 0 when padded, 1 when nothing
    // was done. The added area is left unset.
    int padToPowerOfTwo();

    struct Source;

private:
    int decodeFrom(Source& source, std::string& error);
    void clear();

    uint32_t mRowBytes = 0;
    uint32_t mPaletteSize = 0;
};

}  // namespace QN
