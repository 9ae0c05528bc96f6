#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace videogen {

// One colour as the decoder's samples: luminance and the two chrominance bytes.
struct Yuv {
    uint8_t y = 128;
    uint8_t u = 128;
    uint8_t v = 128;
};

// The samples that the engine's conversion turns back into (about) this colour.
Yuv yuvFromRgb(int red, int green, int blue);

// What to encode. Kinds:
//   "flat"     every frame the colour `flat`;
//   "gradient" luminance rising left to right, U top to bottom, V right to left,
//              sliding left by four pixels a frame;
//   "intro"    the movie: a third of the frames dark red, a third blue, then the gradient.
struct VideoRecipe {
    std::string kind = "flat";
    // The picture size; the coded frame is rounded up to whole 16 x 16 blocks.
    int width = 64;
    int height = 64;
    int fpsNumerator = 25;
    int fpsDenominator = 1;
    int frames = 25;
    // 420, 422 or 444.
    int chroma = 420;
    Yuv flat;
    // 0..63.
    int quality = 56;
    // "TAG=value" user comments.
    std::vector<std::string> comments;
};

// The recipe as an Ogg Theora file with exactly recipe.frames frames; empty for a recipe
// it cannot make.
std::string encodeOggTheora(const VideoRecipe& recipe);
bool writeOggTheora(const std::string& path, const VideoRecipe& recipe);

// The intro movie's colours, so that tests can tell its parts apart.
constexpr int kIntroRed[3] = {200, 40, 40};
constexpr int kIntroBlue[3] = {40, 80, 200};

}  // namespace videogen
