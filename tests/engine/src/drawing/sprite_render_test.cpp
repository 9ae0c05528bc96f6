// Sprites and fast sprites drawn on the offscreen device (16 x 16 workspace and window).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "drawing/fast_sprite.h"
#include "texture_fixture.h"
#include "render_system_fixture.h"
#include "drawing/sprite.h"

namespace {

using V2 = QN::Vector2<float>;
using Pixel = std::pair<int, int>;

// Colours are written as alpha, red, green, blue from the top byte down.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;

// Draws real sprites and reads single pixels back; the textures are of one or a few flat colours,
// so each pixel tells which texel landed there.
class SpriteRenderTest : public rendertest::FrameRenderFixture {
protected:
    void makeTextures() override {
        // Top-left red, top-right green, bottom-left blue, bottom-right yellow.
        mFourColours = makeTexture(2, 2, {kRed, kGreen, kBlue, kYellow});
        mWhite = makeTexture(1, 1, {0xFFFFFFFFu});
    }
    void draw(QN::Sprite& sprite) {
        sprite.render();
        // Rendering puts the quad into a batch; it reaches the target with the flush, so pixels
        // may be read only after it.
        mRender->flush();
    }
    void expectPixels(const std::vector<std::pair<Pixel, uint32_t>>& expected, const char* what) {
        for (const auto& e : expected) {
            // The alpha byte is masked off the expected colour. An expected 0 marks a pixel that
            // should be black, mostly because nothing covers it.
            EXPECT_EQ(pixel(e.first.first, e.first.second), e.second & 0x00FFFFFFu)
                << what << " at " << e.first.first << "," << e.first.second;
        }
    }

    QN::Texture* mFourColours = nullptr;
    QN::Texture* mWhite = nullptr;
};

TEST_F(SpriteRenderTest, ScaledFromTheCornerThenTurnedAboutPositionPlusCentre) {
    QN::Sprite s;
    s.initWithTexture(mFourColours);  // 2 x 2, centre (1, 1)
    s.setPosition(4, 4);
    s.setScale(V2(2, 2));             // covers 4..8 before turning
    s.setAngle(90);                   // about (5, 5): (x, y) goes to (10 - y, x)
    draw(s);
    // The turn carries the square from x 4..8 to x 2..6 and leaves y at 4..8. The red quarter is
    // centred on the pivot (5, 5) and so stays where it was; green moves from its right to below
    // it.
    expectPixels({{{4, 4}, kRed}, {{5, 5}, kRed}, {{4, 6}, kGreen}, {{5, 7}, kGreen},
                  {{2, 4}, kBlue}, {{3, 5}, kBlue}, {{2, 6}, kYellow}, {{3, 7}, kYellow},
                  {{6, 4}, 0}, {{1, 4}, 0}, {{4, 8}, 0}, {{4, 3}, 0}},
                 "turned");
}

TEST_F(SpriteRenderTest, MirrorAndClipOnFourColours) {
    QN::Sprite s;
    s.initWithTexture(mFourColours);
    s.setSize(V2(8, 8));
    s.setMirrorHorizontal(true);
    draw(s);
    expectPixels({{{0, 0}, kGreen}, {{7, 0}, kRed}, {{0, 7}, kYellow}, {{7, 7}, kBlue}}, "mirrored");

    // Mirroring goes off again so that the second draw, beside the first, shows the clip alone.
    s.setMirrorHorizontal(false);
    s.setPosition(8, 0);
    s.setClipEnabled(true);
    s.setClipRect(QN::Rect(16, 6, 10, 16));  // x 10..16, y from 6; left and right given reversed
    draw(s);
    // The visible part shows the texels it shows unclipped.
    expectPixels({{{10, 6}, kBlue}, {{11, 7}, kBlue}, {{12, 6}, kYellow}, {{15, 7}, kYellow},
                  {{13, 0}, 0}, {{9, 7}, 0}, {{15, 5}, 0}},
                 "clipped");
}

TEST_F(SpriteRenderTest, TwoByTwoMeshDrawsEachCell) {
    std::vector<uint8_t> white(4, 0xFF);
    mTextures->createTexture(new RawImage(1, 1, QN::PF_RGBA, white), "white_png", "default");
    // This texture is created by the test itself, so it has to be uploaded before the draw; the
    // table below finds it by its name.
    mTextures->uploadTextures();
    // The bottom-right vertex pulled onto the centre collapses the last cell.
    mFiles.add("/mesh.lua",
               "m = { Image0 = 'white_png', Size = { 8, 8 }, Color = { 0, 255, 0, 255 },"
               " Mesh = { sizeX = 2, sizeY = 2, Vertecies = { { x = 2, y = 2, Pos = { 4, 4 },"
               " Color = { 0, 255, 0, 255 } } } } }",
               "mesh_lua");
    QN::Sprite s;
    s.load("mesh_lua", "m", "default");
    draw(s);
    // Pixel (7, 7) would belong to the last cell alone, so it stays black, while the other three
    // cells are filled.
    expectPixels({{{1, 1}, kGreen}, {{6, 1}, kGreen}, {{1, 6}, kGreen}, {{7, 7}, 0}, {{9, 1}, 0}}, "mesh");
}

TEST_F(SpriteRenderTest, TransformedDrawUsesTheMatrixAndLeavesTheSpriteDirty) {
    QN::Sprite s;
    s.initWithTexture(mFourColours);
    s.setSize(V2(4, 4));
    s.render();
    s.renderTransformed(QN::Matrix3(1, 0, 0, 0, 1, 0, 10, 10, 1));
    mRender->flush();
    // The cached vertices now hold the matrix result, so the sprite must count as dirty or the
    // next plain render would reuse them.
    EXPECT_TRUE(s.isDirty());
    expectPixels({{{0, 0}, kRed}, {{10, 10}, kRed}, {{13, 10}, kGreen}, {{13, 13}, kYellow}}, "transformed");
    s.render();  // rebuilt at the sprite's own place
    // The far corner is back at the sprite's own (4, 4), not at the (14, 14) of the matrix.
    EXPECT_EQ(s.getTransformedPosition(1, 1), V2(4, 4));
    mRender->flush();
}

TEST_F(SpriteRenderTest, FastSpriteWithinOneDegreeIsAxisAligned) {
    QN::FastSprite f;
    f.initWithTexture(mWhite);
    f.setSize(V2(8, 4));
    f.setPosition(V2(4, 6));
    f.setColor(QN::Color(255, 0, 0, 255));
    f.setAngle(0.9f);
    f.render();
    mRender->flush();
    // The four inner pixels are the corners of x 4..12, y 6..10 and the outer ones touch them; a
    // slight turn would tend to disturb the edges.
    expectPixels({{{4, 6}, kRed}, {{11, 6}, kRed}, {{4, 9}, kRed}, {{11, 9}, kRed},
                  {{3, 6}, 0}, {{12, 9}, 0}, {{4, 5}, 0}, {{11, 10}, 0}},
                 "0.9 degrees");
}

// A fast sprite's quad goes into the batch with its own colours and this draw's corners
// and texels; one whose corners are all transparent draws nothing.
TEST_F(SpriteRenderTest, FastSpriteQuadsJoinTheBatch) {
    QN::FastSprite f;
    f.initWithTexture(mFourColours);
    f.setSize(V2(8, 8));
    // Flipped top to bottom, the upper row shows blue and yellow and the lower one red and green.
    f.setMirrorVertical(true);
    f.render();
    f.setMirrorVertical(false);
    f.setPosition(V2(8, 8));
    // The tint multiplies each channel: red turns black, yellow turns green, and green and blue
    // stay.
    f.setColor(QN::Color(0, 255, 255, 255));  // takes the red out
    f.render();
    mRender->flush();
    expectPixels({{{0, 0}, kBlue},
                  {{7, 0}, kYellow},
                  {{0, 7}, kRed},
                  {{7, 7}, kGreen},
                  {{8, 8}, 0},
                  {{15, 8}, kGreen},
                  {{8, 15}, kBlue},
                  {{15, 15}, 0x00FF00u}},
                 "drawn");

    // Read after the flush above, so a later increase could come only from the transparent sprite.
    const int draws = device().statistics().drawCalls;
    f.setColor(QN::Color(255, 255, 255, 0));
    // Placed over the first quad, whose blue corner must show through unchanged.
    f.setPosition(V2(0, 0));
    f.render();
    mRender->flush();
    EXPECT_EQ(device().statistics().drawCalls, draws);
    EXPECT_EQ(pixel(0, 0), kBlue & 0x00FFFFFFu);
}

}  // namespace
