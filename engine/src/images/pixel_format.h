#pragma once

namespace QN {

// The code of the pixel data an image carries (and of a video frame buffer).
// PF_RGB and PF_RGBA are both 4 bytes per pixel in the byte order red, green, blue, alpha.
enum PixelFormat {
    PF_UNKNOWN = 0,
    PF_RGB = 1,
    PF_RGBA = 2,
    PF_PALETTE8 = 3,
    PF_DXT1 = 4,
    PF_DXT3 = 5,
    PF_DXT5 = 6,
    PF_LUMINANCE_ALPHA = 17,  // 2 bytes per pixel
    PF_LUMINANCE = 18,        // 1 byte per pixel
};

}  // namespace QN
