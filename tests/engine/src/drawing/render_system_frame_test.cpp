// The frame composition: fade, workspace viewport, distortion pass and the frame's end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "foundation/config_manager.h"
#include "log_capture.h"
#include "platform/render_device_test_hooks.h"
#include "drawing/render_system.h"
#include "render_system_fixture.h"
#include "texture_fixture.h"

namespace {

using rendertest::kSize;
using rendertest::makeQuads;
using QN::platform::DeviceResult;
using QN::platform::RenderState;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

int channel(uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

// Compares red, green and blue separately with a tolerance of 2, because blending on the device
// may round differently from the expected value. Alpha is left out.
void expectColorNear(uint32_t actual, uint32_t expected, const char* what) {
    for (int shift : {16, 8, 0}) {
        EXPECT_NEAR(channel(actual, shift), channel(expected, shift), 2)
            << what << std::hex << ": actual 0x" << actual << " expected 0x" << expected;
    }
}

// Gives the tests a window whose size they can change, readers for single pixels of the back
// buffer and the distortion map, and ready-made scenes. Most window checks follow one order:
// beginFrame, draw, renderFrame, read the pixels, present.
class RenderFrameTest : public rendertest::RenderSystemFixture {
protected:
    void SetUp() override {
        RenderSystemFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before going on.
        if (IsSkipped()) return;
        // The addresses of the window's fields are handed over, not their values. TearDown
        // therefore withdraws them with null pointers before the fixture is taken down.
        QN::setWindowClientSizeSource(&mWindow.mWndWidth, &mWindow.mWndHeight);
    }
    void TearDown() override {
        // The hooks are shared by the whole process. Without this, a test that hides a shader
        // would change the device that the next test creates.
        QN::platform::renderDeviceTestHooks() = QN::platform::RenderDeviceTestHooks();
        QN::setWindowClientSizeSource(nullptr, nullptr);
        RenderSystemFixture::TearDown();
    }
    // A back-buffer pixel as 0x00RRGGBB.
    uint32_t windowPixel(int x, int y) {
        std::vector<uint32_t> out;
        EXPECT_TRUE(device().readPixels(mRender->getBackBufferSurface(), x, y, 1, 1, out));
        // If the read fails, the result has a non-zero top byte, which no masked colour can have,
        // so it cannot match an expected pixel by chance.
        return out.empty() ? 0xDEADBEEFu : (out[0] & 0x00FFFFFFu);
    }
    uint32_t distortionPixel(int x, int y) {
        std::vector<uint32_t> out;
        QN::platform::Surface* surface = mRender->getDistortionTexture()->getHandle()->getSurfaceLevel(0);
        EXPECT_TRUE(device().readPixels(surface, x, y, 1, 1, out));
        return out.empty() ? 0xDEADBEEFu : (out[0] & 0x00FFFFFFu);
    }
    int drawCallsOf() { return device().statistics().drawCalls; }
    void draw(float left, float top, float right, float bottom, uint32_t color) {
        auto quad = makeQuads(left, top, right, bottom, color);
        // The quad is destroyed when this function returns, while its batch may still be open.
        // This works only as long as render() takes what it needs from the vertices at once and
        // keeps no pointer to them.
        mRender->render(quad.get());
    }
    // The scene: a white column at x = 8 and a white row at y = 12 on black.
    void drawLines() {
        draw(8, 0, 9, 16, kWhite);
        draw(0, 12, 16, 13, kWhite);
    }
    // Every blend mode, a half-transparent texture and a stencil mask: a blue column shows
    // only inside the masked band.
    void drawMixedScene(QN::Texture* texture) {
        draw(0, 0, 16, 16, 0xFFFF0000u);
        draw(2, 2, 10, 10, 0x8000FF00u);
        auto added = makeQuads(6, 6, 14, 14, 0xFF404040u);
        added->mBlendMode = QN::BM_ADD;
        mRender->render(added.get());
        // BM_COLOR weakens the background by one minus the source colour, channel by channel, so
        // this yellow removes red and green beneath it and leaves blue as it was.
        auto inverted = makeQuads(1, 9, 5, 15, 0xC0FFFF00u);
        inverted->mBlendMode = QN::BM_COLOR;
        mRender->render(inverted.get());
        auto textured = makeQuads(9, 1, 15, 5, kWhite, texture);
        mRender->render(textured.get());
        // The stencil is cleared first so that marks from an earlier frame cannot widen the band.
        // The write marks rows 11 and 12, and of the blue column, drawn over the full height, just
        // those two rows remain.
        mRender->clearStencil();
        mRender->beginStencilWrite();
        draw(0, 11, 16, 13, kWhite);
        mRender->endStencilWrite();
        mRender->beginStencilTest();
        draw(12, 0, 14, 16, 0xFF0000FFu);
        mRender->endStencilTest();
    }
    std::vector<uint32_t> windowPixels() {
        std::vector<uint32_t> out;
        EXPECT_TRUE(
            device().readPixels(mRender->getBackBufferSurface(), 0, 0, mWindow.mWndWidth, mWindow.mWndHeight, out));
        return out;
    }
    // The window after one frame of the scene, drawn on the road the render system takes
    // or forced into the scene texture.
    std::vector<uint32_t> composedFrame(bool forced, float fade, const QN::ViewTransform& camera,
                                        const std::function<void()>& scene) {
        // Set before beginFrame(), because the frame's target has to be settled before the scene
        // is drawn. The same holds for the camera, while the fade is needed only once
        // renderFrame() composes the picture.
        mRender->setSceneTextureForced(forced);
        mRender->beginFrame();
        usePointFiltering();
        mRender->setViewTransform(camera);
        scene();
        mRender->mFade = fade;
        mRender->renderFrame();
        // Read between renderFrame() and present(), since a back buffer need not keep its contents
        // once it has been presented.
        std::vector<uint32_t> pixels = windowPixels();
        mRender->present();
        // Fade, camera and forcing go back to their defaults, so that consecutive calls differ
        // only in their arguments.
        mRender->mFade = 1.0f;
        mRender->setViewTransform(QN::ViewTransform());
        mRender->setSceneTextureForced(false);
        return pixels;
    }
    // Map pixels: red 0xFF moves the lookup 1.2 pixels right, 0 as far left; green the
    // same downwards.
    void drawDistortionShapes() {
        // 0x7F is the neutral value. With point filtering, pixel 7 is looked up from its centre
        // 7.5 + 1.2 = 8.7, the column at 8; pixel 9 from 9.5 - 1.2 = 8.3, again the column; and
        // row 11 from 11.5 + 1.2 = 12.7, the row at 12.
        mRender->beginDistortionPass();
        draw(7, 4, 8, 5, 0xFFFF7F7Fu);
        draw(9, 6, 10, 7, 0xFF007F7Fu);
        draw(3, 11, 4, 12, 0xFF7FFF7Fu);
        mRender->endDistortionPass();
    }
};

TEST_F(RenderFrameTest, FadeDarkensTheWorkspace) {
    createRenderSystem();
    struct Case {
        float fade;
        uint32_t expected;
    };
    // A fade of 0.4 on white gives 0.4 * 255 = 102, which is 0x66 in each channel. A fade above 1
    // must leave the picture unchanged instead of brightening or wrapping it.
    const Case cases[] = {{0.4f, 0x666666u}, {1.0f, 0xFFFFFFu}, {0.0f, 0x000000u}, {1.5f, 0xFFFFFFu}};
    for (const Case& c : cases) {
        mRender->beginFrame();
        draw(0, 0, 16, 16, kWhite);
        mRender->mFade = c.fade;
        mRender->renderFrame();
        expectColorNear(windowPixel(3, 9), c.expected, "fade");
        mRender->present();
    }
}

TEST_F(RenderFrameTest, WorkspaceIsFittedIntoTheWindow) {
    createRenderSystem();
    struct Case {
        int width, height;
        std::vector<std::pair<int, int>> black, red, white;
    };
    // The 16 x 16 workspace is centred. In a 32 x 16 window it starts at (32 - 16) / 2 = 8, so
    // columns 8 to 23 show the scene, 7 and 24 are border, and the white pixel (5, 5) lands at
    // (13, 5). In a 32 x 32 window the scale is 2 and that pixel covers 10 to 11 both ways.
    const Case cases[] = {
        {32, 16, {{7, 8}, {24, 8}, {0, 0}, {31, 15}}, {{8, 8}, {23, 8}, {8, 0}}, {{13, 5}}},
        {16, 32, {{8, 7}, {8, 24}, {0, 0}, {15, 31}}, {{8, 8}, {8, 23}}, {{5, 13}}},
        // Larger than the workspace: stretched, the scene texture keeps its size.
        {32, 32, {}, {{0, 0}, {31, 31}, {12, 12}, {9, 10}}, {{10, 10}, {11, 11}}},
    };
    for (const Case& c : cases) {
        mWindow.mWndWidth = c.width;
        mWindow.mWndHeight = c.height;
        // The new window size takes effect through reset(), so the fields have to be written
        // before it.
        mRender->reset();
        mRender->beginFrame();
        draw(0, 0, 16, 16, 0xFFFF0000u);
        draw(5, 5, 6, 6, kWhite);
        // With linear filtering the stretched picture would mix white and red at the edges of the
        // white pixel, and the exact comparisons below would fail.
        usePointFiltering();
        mRender->renderFrame();
        for (auto [x, y] : c.black) EXPECT_EQ(windowPixel(x, y), 0u) << c.width << "x" << c.height << " at " << x << "," << y;
        for (auto [x, y] : c.red) EXPECT_EQ(windowPixel(x, y), 0xFF0000u) << c.width << "x" << c.height << " at " << x << "," << y;
        for (auto [x, y] : c.white) EXPECT_EQ(windowPixel(x, y), 0xFFFFFFu) << c.width << "x" << c.height << " at " << x << "," << y;
        EXPECT_EQ(mRender->getSceneTexture()->getHandle()->getWidth(), kSize);
        mRender->present();
    }
    // Holds for the last case, 32 x 32: 32 / 16 = 2.
    EXPECT_FLOAT_EQ(mRender->getWorkspaceScale(), 2.0f);
}

// Whatever the window held before (here green), the composed frame leaves none of it:
// the scene covers a window of the workspace's aspect, and the borders of any other
// window are black.
TEST_F(RenderFrameTest, ComposedFrameReplacesEveryWindowPixel) {
    createRenderSystem();
    // One size of each kind: equal to the workspace, with borders left and right, with borders
    // above and below, and stretched without borders.
    const std::pair<int, int> sizes[] = {{kSize, kSize}, {32, 16}, {16, 32}, {32, 32}};
    for (auto [width, height] : sizes) {
        mWindow.mWndWidth = width;
        mWindow.mWndHeight = height;
        mRender->reset();
        mRender->beginFrame();
        mRender->renderFrame();
        mRender->present();

        ASSERT_EQ(device().setRenderTarget(mRender->getBackBufferSurface(), nullptr), QN::platform::DeviceResult::Ok);
        device().clear(QN::platform::CLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
        mRender->beginFrame();
        draw(0, 0, 16, 16, 0xFFFF0000u);
        mRender->renderFrame();
        std::vector<uint32_t> all;
        ASSERT_TRUE(device().readPixels(mRender->getBackBufferSurface(), 0, 0, width, height, all));
        // Green pixels are counted instead of checked one by one, so a failure reports a single
        // number and not hundreds of messages.
        int green = 0;
        for (uint32_t p : all) green += (p & 0x00FFFFFFu) == 0x00FF00u ? 1 : 0;
        EXPECT_EQ(green, 0) << width << "x" << height;
        mRender->present();
    }
}

// A window that shows the workspace pixel for pixel takes the frame straight, with the
// fade blended over it; the picture is the one the scene texture gives, fade, camera
// and stencil included. Any other window keeps the scene texture.
TEST_F(RenderFrameTest, StraightFrameIsThePictureOfTheSceneTexture) {
    createRenderSystem();
    QN::Texture* texture = makeTexture(2, 2, {0x80FFFFFFu, 0xFF00FFFFu, 0x40000000u, 0x00FFFFFFu});
    // The quads that use the texture live for one draw each, so the test holds a reference of its
    // own across the frames and gives it up with releaseTexture() at the end.
    texture->addRef();
    QN::ViewTransform moved;
    moved.mPosition = QN::Vector2<float>(3, 2);
    struct Case {
        int width, height;
        bool straight;
    };
    // Only a window of exactly the workspace's size is drawn straight. 32 x 16 has the same scale
    // but needs borders, 32 x 32 stretches the picture and 8 x 8 shrinks it.
    const Case cases[] = {{kSize, kSize, true}, {32, 16, false}, {32, 32, false}, {8, 8, false}};
    for (const Case& c : cases) {
        mWindow.mWndWidth = c.width;
        mWindow.mWndHeight = c.height;
        mRender->reset();
        for (float fade : {1.0f, 0.4f, 0.0f}) {
            for (const QN::ViewTransform& camera : {QN::ViewTransform(), moved}) {
                const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " fade " +
                                         std::to_string(fade) + " camera " + std::to_string(camera.mPosition.x);
                // The counter is taken before both frames. A straight frame adds 0 and the forced
                // one 1, so the totals are 0 then 1 for the matching window, and 1 then 2 for the
                // others.
                const uint32_t draws = mRender->getSceneTextureDraws();
                const std::vector<uint32_t> road = composedFrame(false, fade, camera, [&] { drawMixedScene(texture); });
                EXPECT_EQ(mRender->drawsToSceneTexture(), !c.straight) << what;
                EXPECT_EQ(mRender->getSceneTextureDraws(), draws + (c.straight ? 0 : 1)) << what;
                const std::vector<uint32_t> viaTexture =
                    composedFrame(true, fade, camera, [&] { drawMixedScene(texture); });
                // composedFrame() has already switched the forcing off again, so this answer
                // describes the frame last drawn and not the current setting.
                EXPECT_TRUE(mRender->drawsToSceneTexture()) << what;
                EXPECT_EQ(mRender->getSceneTextureDraws(), draws + (c.straight ? 1 : 2)) << what;
                // Whole 32-bit pixels are compared without tolerance: the two ways must agree
                // exactly, not just look alike.
                EXPECT_EQ(road, viaTexture) << what;
            }
        }
    }
    // The stencil band is drawn on the straight road: the blue column shows in it only.
    mWindow.mWndWidth = kSize;
    mWindow.mWndHeight = kSize;
    mRender->reset();
    const std::vector<uint32_t> frame =
        composedFrame(false, 1.0f, QN::ViewTransform(), [&] { drawMixedScene(texture); });
    EXPECT_FALSE(mRender->drawsToSceneTexture());
    // Pixels are stored row by row, so this is (12, 11), inside the stencil band. The check
    // outside the band uses row 15, because the added quad covers rows 6 to 13 and would change
    // the red there.
    EXPECT_EQ(frame[11 * kSize + 12] & 0x00FFFFFFu, 0x0000FFu);
    EXPECT_EQ(frame[15 * kSize + 12] & 0x00FFFFFFu, 0xFF0000u);
    mTextures->releaseTexture(texture);
}

// A distortion frame begun straight gives its scene to the scene texture, which is then
// drawn through the program: the picture of a frame drawn into the scene texture.
TEST_F(RenderFrameTest, DistortionFrameIsComposedFromTheSceneTexture) {
    createRenderSystem();
    for (float fade : {1.0f, 0.4f}) {
        // The first frame starts in the back buffer and needs one surface copy to bring its scene
        // into the scene texture. The forced frame has its scene there from the start, so the copy
        // count stays at one after it.
        const int copies = device().statistics().surfaceCopies;
        const uint32_t draws = mRender->getSceneTextureDraws();
        const std::vector<uint32_t> road = composedFrame(false, fade, QN::ViewTransform(), [&] {
            drawLines();
            drawDistortionShapes();
        });
        // Still false although the scene texture was used for composing: the answer tells where
        // the frame was begun.
        EXPECT_FALSE(mRender->drawsToSceneTexture());
        EXPECT_EQ(device().statistics().surfaceCopies, copies + 1) << fade;
        EXPECT_EQ(mRender->getSceneTextureDraws(), draws + 1) << fade;
        const std::vector<uint32_t> viaTexture = composedFrame(true, fade, QN::ViewTransform(), [&] {
            drawLines();
            drawDistortionShapes();
        });
        EXPECT_EQ(device().statistics().surfaceCopies, copies + 1) << fade;
        EXPECT_EQ(road, viaTexture) << fade;
        // Moved one pixel right onto the column.
        EXPECT_EQ(road[4 * kSize + 7] & 0x00FFFFFFu, fade == 1.0f ? 0xFFFFFFu : 0x666666u) << fade;
    }
}

TEST_F(RenderFrameTest, DistortionMovesTheSceneLookup) {
    createRenderSystem();
    mRender->beginFrame();
    drawLines();
    drawDistortionShapes();
    EXPECT_TRUE(mRender->isDistortionTargetUsed());
    // Cleared to "no displacement" where nothing was drawn.
    EXPECT_EQ(distortionPixel(0, 0), 0x7F7FFFu);
    EXPECT_EQ(distortionPixel(7, 4), 0xFF7F7Fu);
    // The shapes went into the map, not into the scene.
    EXPECT_EQ(pixel(7, 4), 0u);
    usePointFiltering();
    mRender->renderFrame();
    EXPECT_EQ(windowPixel(7, 4), 0xFFFFFFu);   // looks one pixel right, at the column
    EXPECT_EQ(windowPixel(9, 6), 0xFFFFFFu);   // one pixel left
    EXPECT_EQ(windowPixel(3, 11), 0xFFFFFFu);  // one pixel down, at the row
    // Neighbours of the shapes keep their own colour, so the shift applies just where the map was
    // drawn. The column at (8, 4) and the row at (3, 12) also stay in place.
    EXPECT_EQ(windowPixel(6, 4), 0u);
    EXPECT_EQ(windowPixel(7, 5), 0u);
    EXPECT_EQ(windowPixel(8, 4), 0xFFFFFFu);
    EXPECT_EQ(windowPixel(3, 12), 0xFFFFFFu);
    EXPECT_EQ(windowPixel(3, 10), 0u);
    mRender->present();

    // The next frame draws no shape: composed without the program, though the map is
    // still there.
    mRender->beginFrame();
    drawLines();
    EXPECT_FALSE(mRender->isDistortionTargetUsed());
    usePointFiltering();
    mRender->renderFrame();
    EXPECT_EQ(windowPixel(7, 4), 0u);
    EXPECT_EQ(windowPixel(9, 6), 0u);
    EXPECT_EQ(windowPixel(8, 4), 0xFFFFFFu);
    mRender->present();
}

TEST_F(RenderFrameTest, WithoutDistortionThePassDrawsIntoTheScene) {
    // Three independent reasons for having no distortion: switched off by the caller, or either of
    // the two shader versions missing from the device.
    enum Why { Disabled, NoPixelShader, NoVertexShader };
    for (Why why : {Disabled, NoPixelShader, NoVertexShader}) {
        QN::platform::RenderDeviceTestHooks& hooks = QN::platform::renderDeviceTestHooks();
        // The hooks act when the device is created, so each round starts from clean defaults and
        // sets them before createRenderSystem(). The switch for the first case belongs to the
        // render system and can be set only afterwards.
        hooks = QN::platform::RenderDeviceTestHooks();
        hooks.hidePixelShader14 = why == NoPixelShader;
        hooks.hideVertexShader11 = why == NoVertexShader;
        createRenderSystem();
        if (why == Disabled) mRender->setDistortionEnabled(false);
        EXPECT_FALSE(mRender->isDistortionAvailable()) << why;
        // The program is valid in two of the three cases, so a valid program alone does not mean
        // that distortion is available.
        EXPECT_EQ(mRender->getDistortionProgram().isValid(), why != NoPixelShader) << why;
        mRender->beginFrame();
        drawLines();
        drawDistortionShapes();
        EXPECT_FALSE(mRender->isDistortionTargetUsed()) << why;
        // The shapes are drawn as ordinary quads, so the map colour itself appears in the scene
        // and nothing is displaced.
        EXPECT_EQ(pixel(7, 4), 0xFF7F7Fu) << why;
        usePointFiltering();
        mRender->renderFrame();
        EXPECT_EQ(windowPixel(7, 4), 0xFF7F7Fu) << why;
        EXPECT_EQ(windowPixel(6, 4), 0u) << why;
        EXPECT_EQ(windowPixel(8, 4), 0xFFFFFFu) << why;
        mRender->present();
        destroyRenderSystem();
    }
}

TEST_F(RenderFrameTest, TexturesLoadedDuringAFrameAppearFromTheNext) {
    createRenderSystem();
    mRender->beginFrame();
    QN::Texture* blue =
        mTextures->createTexture(new RawImage(1, 1, QN::PF_RGBA, {0, 0, 255, 255}), "blue_png", "default");
    auto quad = makeQuads(2, 2, 3, 3, kWhite, blue);
    // The texture is not ready when the quad is rendered, so the quad is left out of this frame.
    // It becomes ready in the course of renderFrame(), too late for the picture just composed.
    ASSERT_FALSE(blue->isReady());
    mRender->render(quad.get());
    mRender->renderFrame();
    EXPECT_TRUE(blue->isReady());
    EXPECT_EQ(windowPixel(2, 2), 0u);
    mRender->present();

    mRender->beginFrame();
    // The same quad is passed again unchanged; the only difference from the first frame is that
    // its texture is now ready. White vertices times the blue texel give blue.
    mRender->render(quad.get());
    mRender->renderFrame();
    EXPECT_EQ(windowPixel(2, 2), 0x0000FFu);
    mRender->present();
}

TEST_F(RenderFrameTest, FrameEndsTheSceneAndRestoresItsState) {
    createRenderSystem();
    QN::platform::DeviceStatistics& stats = device().statistics();
    QN::ViewTransform camera;
    camera.mPosition = QN::Vector2<float>(2, 3);
    for (bool locked : {false, true}) {
        mRender->beginFrame();
        mRender->setViewTransform(camera);
        // Locked after the camera is set, because a locked camera ignores setViewTransform().
        // Composing the frame has to bring the workspace camera back in spite of the lock.
        mRender->mCameraLocked = locked ? 1 : 0;
        // A copy and not a reference, so that the comparison below is made against the matrix from
        // before renderFrame().
        const QN::Matrix4 workspaceProjection = mRender->getViewProjection();
        // Set directly on the device, so renderFrame() must put solid filling back itself for the
        // check below to hold.
        device().setRenderState(RenderState::FillMode, QN::platform::FILL_WIREFRAME);
        draw(0, 0, 4, 4, kWhite);
        mRender->mFade = 0.5f;
        const int calls = stats.drawCalls;
        mRender->renderFrame();
        // The workspace's open batch and the fade, blended over the back buffer that took
        // the frame straight.
        EXPECT_EQ(stats.drawCalls - calls, 2) << locked;
        EXPECT_EQ(device().getRenderState(RenderState::FillMode), QN::platform::FILL_SOLID);
        EXPECT_FALSE(mRender->isFrameBegun());
        // The workspace camera and its transforms are back.
        EXPECT_EQ(mRender->getViewTransform().mPosition.x, 2.0f) << locked;
        EXPECT_EQ(mRender->getViewTransform().mPosition.y, 3.0f) << locked;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(mRender->getViewProjection().m[i][j], workspaceProjection.m[i][j]);
        }
        // Unlocked before the camera is reset at the end of the round, or that call would be
        // ignored and the next round would start with this camera.
        mRender->mCameraLocked = 0;
        mRender->mFade = 1.0f;
        const int presents = stats.presents;
        mRender->present();
        EXPECT_EQ(stats.presents, presents + 1);
        mRender->setViewTransform(QN::ViewTransform());
    }
}

TEST_F(RenderFrameTest, SkippedFrameComposesHarmlessly) {
    createRenderSystem();
    mRender->beginFrame();
    mRender->renderFrame();
    // The loss is set between composing and presenting, so present() is the first call to meet it.
    device().simulateDeviceState(DeviceResult::DeviceLost);
    mRender->present();
    LogCapture capture;
    mRender->beginFrame();
    ASSERT_FALSE(mRender->isFrameBegun());
    const int calls = drawCallsOf();
    draw(0, 0, 4, 4, kWhite);
    // The distortion pass is opened and closed without a begun frame. Like the other calls here,
    // it must leave the draw count unchanged.
    drawDistortionShapes();
    mRender->renderFrame();
    mRender->present();
    EXPECT_EQ(drawCallsOf(), calls);
    // The device can now be reset, so one beginFrame() both recovers it and opens the frame. The
    // white quad proves that drawing works again.
    device().simulateDeviceState(DeviceResult::DeviceNotReset);
    mRender->beginFrame();
    EXPECT_TRUE(mRender->isFrameBegun());
    draw(0, 0, 16, 16, kWhite);
    mRender->renderFrame();
    EXPECT_EQ(windowPixel(5, 5), 0xFFFFFFu);
    mRender->present();
}

}  // namespace
