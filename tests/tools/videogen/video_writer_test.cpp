// The video tool's writer, read back through the engine's video surface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "memory_files.h"
#include "video/video_surface.h"
#include "video_writer.h"

namespace {

// Encodes small clips with the tool's writer and decodes them again with the engine's surface, so
// the two ends are checked against each other. decodePixels turns an encoded byte string into one
// colour sample per decoded frame at a single pixel, and near compares a sample with an expected
// colour. The intro test follows three positions across the same clip. The refusal test needs the
// encoder alone, whose empty string means that it made nothing.
struct Rgb {
    int r, g, b;
};

// Every frame of a clip, converted on the processor, as the pixel at (x, y).
std::vector<Rgb> decodePixels(const std::string& bytes, int x, int y) {
    std::vector<Rgb> out;
    QN::VideoSurface surface;
    // A clip that does not open gives an empty list, which the callers' size checks report as a
    // failure.
    if (surface.open(new testfiles::MemoryFile(bytes)) != 0) return out;
    const QN::VideoSurface::FramePlane& plane = surface.getPlane(QN::VideoSurface::PK_RGBA);
    // The cap of 1000 steps ends the loop even if the surface never reports that it has finished.
    for (int i = 0; i < 1000 && !surface.isFinished(); ++i) {
        const int before = surface.getFramesDecoded();
        surface.decodeFrame();
        // A step that decoded no new frame is skipped, so the previous picture is not counted
        // twice.
        if (surface.getFramesDecoded() == before) continue;
        // Four bytes per pixel in rows of the plane's width: in a plane 32 wide, pixel (16, 8)
        // starts at byte (8 * 32 + 16) * 4 = 1088.
        const uint8_t* p = plane.data.get() + (static_cast<size_t>(y) * plane.width + x) * 4;
        out.push_back({p[0], p[1], p[2]});
        surface.discardPendingFrame();
    }
    return out;
}

bool near(const Rgb& a, const int (&b)[3], int tolerance) {
    return std::abs(a.r - b[0]) <= tolerance && std::abs(a.g - b[1]) <= tolerance && std::abs(a.b - b[2]) <= tolerance;
}

TEST(VideoWriter, IntroShowsRedThenBlueThenTheGradientForThreeSeconds) {
    videogen::VideoRecipe recipe;
    recipe.kind = "intro";
    recipe.width = 32;
    recipe.height = 16;
    recipe.frames = 75;
    const std::string bytes = videogen::encodeOggTheora(recipe);
    ASSERT_FALSE(bytes.empty());
    const std::vector<Rgb> centre = decodePixels(bytes, 16, 8);
    ASSERT_EQ(centre.size(), 75u);
    // Colours survive the codec and the conversion within a few steps.
    EXPECT_TRUE(near(centre[0], videogen::kIntroRed, 6)) << centre[0].r << "," << centre[0].g << "," << centre[0].b;
    // Frames 24 and 25 are neighbours, so these checks pin the change from red to blue to the
    // exact frame.
    EXPECT_TRUE(near(centre[24], videogen::kIntroRed, 6));
    EXPECT_TRUE(near(centre[25], videogen::kIntroBlue, 6)) << centre[25].r << "," << centre[25].g << "," << centre[25].b;
    EXPECT_TRUE(near(centre[49], videogen::kIntroBlue, 6));
    const std::vector<Rgb> left = decodePixels(bytes, 1, 8);
    const std::vector<Rgb> right = decodePixels(bytes, 30, 8);
    ASSERT_EQ(left.size(), 75u);
    ASSERT_EQ(right.size(), 75u);
    // The gradient's first frame rises left to right; it slides, so later ones differ.
    EXPECT_GT(right[50].g, left[50].g + 100);
    const Rgb& a = left[50];
    const Rgb& b = left[51];
    EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 20);
}

TEST(VideoWriter, RefusesRecipesItCannotMake) {
    struct Case {
        const char* kind;
        int width, height, frames, chroma, fps;
    };
    // Each row spoils one value: the kind, a zero width, no frames, the chroma, a zero rate, then
    // a width of 5000.
    const Case cases[] = {
        {"plasma", 16, 16, 1, 420, 25}, {"flat", 0, 16, 1, 420, 25}, {"flat", 16, 16, 0, 420, 25},
        {"flat", 16, 16, 1, 411, 25},   {"flat", 16, 16, 1, 420, 0}, {"flat", 5000, 16, 1, 420, 25},
    };
    for (const Case& c : cases) {
        videogen::VideoRecipe recipe;
        recipe.kind = c.kind;
        recipe.width = c.width;
        recipe.height = c.height;
        recipe.frames = c.frames;
        recipe.chroma = c.chroma;
        recipe.fpsNumerator = c.fps;
        EXPECT_TRUE(videogen::encodeOggTheora(recipe).empty()) << c.kind << " " << c.width << " " << c.chroma;
    }
}

}  // namespace
