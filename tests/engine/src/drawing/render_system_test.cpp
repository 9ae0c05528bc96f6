/*
 * Drives the render system against a real device and checks the outcome in three ways: pixels read
 * back, device states, and counters of draw calls and primitives. Quads passed to render() gather
 * in a batch that reaches the device on flush() or when a change forces it out, so pixel checks
 * flush first. A second fixture leaves creation to each test, because device hooks and log capture
 * must be in place before it. Lost devices, resets and vertex conversion are covered as well.
 */
#include "drawing/render_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fatal_test.h"
#include "log_capture.h"
#include "foundation/notification.h"
#include "platform/render_device_test_hooks.h"
#include "render_system_fixture.h"

namespace {

using rendertest::kSize;
using rendertest::makeQuads;
using QN::platform::DeviceResult;
using QN::platform::RenderState;

class RenderSystemTest : public rendertest::RenderSystemFixture {
protected:
    void SetUp() override {
        RenderSystemFixture::SetUp();
        // The base SetUp may have skipped the test, which does not stop this function, and no
        // render system should be created then.
        if (IsSkipped()) return;
        createRenderSystem();
    }
    int drawCalls() { return device().statistics().drawCalls; }
};

int channel(uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

// Checks each colour channel within 2 steps, which leaves room for the device's rounding when it
// blends. Alpha is not compared.
void expectColorNear(uint32_t actual, uint32_t expected) {
    for (int shift : {16, 8, 0}) {
        EXPECT_NEAR(channel(actual, shift), channel(expected, shift), 2)
            << std::hex << "actual 0x" << actual << " expected 0x" << expected;
    }
}

TEST_F(RenderSystemTest, UnitQuadCoversExactlyItsPixel) {
    mRender->beginFrame();
    auto quad = makeQuads(5, 7, 6, 8, 0xFFFF0000u);
    mRender->render(quad.get());
    // The quad is still in the open batch, so reading the pixel without a flush would show the
    // cleared background.
    mRender->flush();
    EXPECT_EQ(pixel(5, 7), 0xFF0000u);
    // The four direct neighbours must stay black. A projection that is off by part of a pixel
    // would spill into one of them or miss the pixel itself.
    for (auto [x, y] : {std::pair{4, 7}, {6, 7}, {5, 6}, {5, 8}}) EXPECT_EQ(pixel(x, y), 0u) << x << "," << y;
    mRender->endScene();
}

TEST_F(RenderSystemTest, BlendModesOverAKnownBackground) {
    const uint32_t background = 0xFF2040C0u;
    const uint32_t source = 0x80FF8000u;  // alpha 128
    const float a = 128.0f / 255.0f;
    // Computes a blended colour as source * sourceFactor + destination * destinationFactor,
    // clamped to 1 and rounded. The destination factor is a function because BM_COLOR takes it
    // from the source channel. For red, 255 over 32 at alpha 128: BM_ALPHA gives 128 + 16 = 144,
    // BM_COLOR 128 + 0 = 128 and BM_ADD 128 + 32 = 160.
    auto mix = [&](float sourceFactor, auto destinationFactor) {
        uint32_t out = 0;
        for (int shift : {16, 8, 0}) {
            const float s = channel(source, shift) / 255.0f;
            const float d = channel(background, shift) / 255.0f;
            float v = s * sourceFactor + d * destinationFactor(s);
            v = v > 1.0f ? 1.0f : v;
            out |= static_cast<uint32_t>(v * 255.0f + 0.5f) << shift;
        }
        return out;
    };
    struct Case {
        int mode;
        uint32_t expected;
    };
    const Case cases[] = {
        {QN::BM_ALPHA, mix(a, [&](float) { return 1.0f - a; })},
        {QN::BM_COLOR, mix(a, [](float s) { return 1.0f - s; })},
        {QN::BM_ADD, mix(a, [](float) { return 1.0f; })},
    };
    mRender->beginFrame();
    int x = 0;
    for (const Case& c : cases) {
        auto under = makeQuads(static_cast<float>(x), 0, static_cast<float>(x + 2), 2, background);
        auto over = makeQuads(static_cast<float>(x), 0, static_cast<float>(x + 2), 2, source);
        over->mBlendMode = c.mode;
        mRender->render(under.get());
        mRender->render(over.get());
        mRender->flush();
        expectColorNear(pixel(x, 0), c.expected);
        // The cases sit at x = 0, 4 and 8, two pixels wide, so none blends over the result of
        // another.
        x += 4;
    }
    mRender->endScene();
}

TEST_F(RenderSystemTest, AddressModesRepeatMirrorOrClamp) {
    usePointFiltering();
    QN::Texture* texture = makeTexture(2, 1, {0xFFFF0000u, 0xFF00FF00u});
    struct Case {
        int mode;
        uint32_t second[4];  // pixels 4..7, where u runs from 1 to 2
    };
    // The quad is 8 pixels wide with u from 0 to 2, so one texture repeat takes 4 pixels and each
    // texel 2. Pixel 4 samples u = 4.5 / 8 * 2 = 1.125: wrapped that is 0.125, red; mirrored
    // 0.875, green; clamped it is the last texel, green.
    const Case cases[] = {
        {QN::AM_WRAP, {0xFF0000u, 0xFF0000u, 0x00FF00u, 0x00FF00u}},
        {QN::AM_MIRROR, {0x00FF00u, 0x00FF00u, 0xFF0000u, 0xFF0000u}},
        {QN::AM_CLAMP, {0x00FF00u, 0x00FF00u, 0x00FF00u, 0x00FF00u}},
    };
    mRender->beginFrame();
    float row = 0;
    for (const Case& c : cases) {
        auto quad = makeQuads(0, row, 8, row + 1, 0xFFFFFFFFu, texture, 1, 0, 0, 2, 1);
        quad->mAddressMode = c.mode;
        mRender->render(quad.get());
        mRender->flush();
        const int y = static_cast<int>(row);
        EXPECT_EQ(pixel(0, y), 0xFF0000u) << "mode " << c.mode;
        EXPECT_EQ(pixel(3, y), 0x00FF00u) << "mode " << c.mode;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(pixel(4 + i, y), c.second[i]) << "mode " << c.mode << " pixel " << 4 + i;
        row += 2;
    }
    mRender->endScene();
}

TEST_F(RenderSystemTest, StencilMarksThenClips) {
    mRender->beginFrame();
    mRender->clearStencil();
    // Blue is switched off to give a mask that differs from the usual full one. Otherwise
    // restoring the earlier mask could not be told from simply enabling all channels.
    mRender->setColorWriteMask(true, true, false, true);
    mRender->beginStencilWrite();
    EXPECT_EQ(device().getRenderState(RenderState::ColorWriteEnable), 0u);
    auto mark = makeQuads(0, 0, 4, 16, 0xFF00FF00u);
    mRender->render(mark.get());
    mRender->endStencilWrite();
    // The mask in force before the write is back.
    EXPECT_EQ(device().getRenderState(RenderState::ColorWriteEnable),
              QN::platform::COLORWRITE_RED | QN::platform::COLORWRITE_GREEN | QN::platform::COLORWRITE_ALPHA);
    // Back to all channels, since the white fill below would otherwise come out without its blue.
    mRender->setColorWriteMask(true, true, true, true);
    EXPECT_EQ(pixel(1, 1), 0u);  // marking draws no colour

    mRender->beginStencilTest();
    // The fill covers the whole workspace but may appear only where the mark was drawn, in columns
    // 0 to 3. Column 4 is the first one outside.
    auto fill = makeQuads(0, 0, 16, 16, 0xFFFFFFFFu);
    mRender->render(fill.get());
    mRender->endStencilTest();
    EXPECT_EQ(pixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(pixel(3, 9), 0xFFFFFFu);
    EXPECT_EQ(pixel(4, 1), 0u);
    EXPECT_EQ(pixel(12, 12), 0u);
    EXPECT_EQ(device().getRenderState(RenderState::StencilEnable), 0u);
    mRender->endScene();
}

TEST_F(RenderSystemTest, CameraMovesScalesAndTurnsTheWorkspace) {
    struct Case {
        QN::ViewTransform camera;
        float left, top;  // the unit quad drawn
        int x, y;         // where it lands
    };
    QN::ViewTransform moved;
    moved.mPosition = QN::Vector2<float>(2, 3);
    QN::ViewTransform scaled;
    scaled.mScale = QN::Vector2<float>(2, 2);
    QN::ViewTransform turned;
    turned.mAngle = 90;
    // Worked through: moved gives (5 + 2, 5 + 3) = (7, 8). Scaled gives 8 + (9 - 8) * 2 = 10 both
    // ways. Turned takes the quad 1 to 2 pixels right of the centre to 1 to 2 pixels above it,
    // which is row 6 in column 8.
    const Case cases[] = {
        {moved, 5, 5, 7, 8},
        {scaled, 9, 9, 10, 10},  // the centre (8, 8) stays, distances double
        {turned, 9, 8, 8, 6},    // counter-clockwise on screen: right of the centre goes above it
    };
    for (const Case& c : cases) {
        mRender->beginFrame();
        mRender->setViewTransform(c.camera);
        auto quad = makeQuads(c.left, c.top, c.left + 1, c.top + 1, 0xFFFFFFFFu);
        mRender->render(quad.get());
        mRender->flush();
        EXPECT_EQ(pixel(c.x, c.y), 0xFFFFFFu) << "lands at " << c.x << "," << c.y;
        // The place where the quad would appear without a camera must be empty, so a camera that
        // is ignored fails here too.
        EXPECT_EQ(pixel(static_cast<int>(c.left), static_cast<int>(c.top)), 0u);
        mRender->endScene();
        // The camera outlives the scene, so it is reset before the next case and before the
        // matrices are compared.
        mRender->setViewTransform(QN::ViewTransform());
    }
    // The shader matrix is the transpose of the device's view-projection.
    const QN::Matrix4& projection = mRender->getProjectionMatrix();
    const QN::Matrix4& viewProjection = mRender->getViewProjection();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(projection.m[i][j], viewProjection.m[j][i]);
    }
}

TEST_F(RenderSystemTest, TinyCameraChangesAndTheLockKeepTheCamera) {
    QN::Texture* texture = makeTexture(1, 1, {0xFFFFFFFFu});
    mRender->beginFrame();
    auto quad = makeQuads(0, 0, 1, 1, 0xFFFFFFFFu, texture);
    mRender->render(quad.get());
    const int before = drawCalls();
    QN::ViewTransform tiny;
    // A change this small counts as none: the stored camera stays at exactly 0 and the open batch
    // is not broken up.
    tiny.mPosition = QN::Vector2<float>(1e-8f, 0);
    mRender->setViewTransform(tiny);
    EXPECT_EQ(drawCalls(), before);  // no flush
    EXPECT_EQ(mRender->getViewTransform().mPosition.x, 0.0f);

    mRender->mCameraLocked = 1;
    QN::ViewTransform far;
    far.mPosition = QN::Vector2<float>(100, 100);
    far.mAngle = 45;
    // While locked, the whole transform is ignored, position and angle alike. The same call after
    // unlocking takes effect, so the lock drops the change and does not postpone it.
    mRender->setViewTransform(far);
    EXPECT_EQ(mRender->getViewTransform().mPosition.x, 0.0f);
    EXPECT_EQ(mRender->getViewTransform().mAngle, 0.0f);
    mRender->mCameraLocked = 0;
    mRender->setViewTransform(far);
    // Had the batch stayed open, its quads would have been drawn with the new camera although they
    // were rendered under the old one.
    EXPECT_EQ(drawCalls(), before + 1);  // the open batch is drawn before the camera moves
    EXPECT_EQ(mRender->getViewTransform().mAngle, 45.0f);
    mRender->endScene();
}

TEST_F(RenderSystemTest, LinesAreDrawnAtOnce) {
    mRender->beginFrame();
    const int before = drawCalls();
    // The coordinates end in .5 so that the line runs through the centres of pixel row 5. On a
    // whole number it would lie between two rows, and which one it fills would depend on rounding.
    mRender->drawLine(QN::Vector2<float>(2, 5.5f), QN::Vector2<float>(12, 5.5f), QN::Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(drawCalls(), before + 1);
    // Takes no colour; the pixel check below expects green. No flush is needed for either line, as
    // the draw count rises with each call.
    mRender->drawDebugLine(QN::Vector2<float>(3.5f, 8), QN::Vector2<float>(3.5f, 14));
    EXPECT_EQ(drawCalls(), before + 2);
    EXPECT_EQ(pixel(6, 5), 0xFF0000u);
    EXPECT_EQ(pixel(6, 7), 0u);
    EXPECT_EQ(pixel(3, 10), 0x00FF00u);
    EXPECT_EQ(pixel(5, 10), 0u);
    // The line batch leaves the destination blend alone.
    EXPECT_EQ(device().getRenderState(RenderState::DestBlend), QN::platform::BLEND_INVSRCALPHA);
    mRender->endScene();
}

TEST_F(RenderSystemTest, EqualStatesMergeIntoOneDraw) {
    QN::Texture* first = makeTexture(1, 1, {0xFFFFFFFFu});
    QN::Texture* second = makeTexture(1, 1, {0xFFFFFFFFu});
    mRender->beginFrame();
    QN::platform::DeviceStatistics& stats = device().statistics();

    auto a = makeQuads(0, 0, 1, 1, 0xFFFFFFFFu, first);
    auto b = makeQuads(2, 0, 3, 1, 0xFFFFFFFFu, first);
    auto invisible = makeQuads(4, 0, 5, 1, 0x00FFFFFFu);  // alpha 0: dropped, the batch goes on
    // The counters keep running over the device's life, so each check takes their values first and
    // compares differences.
    int calls = stats.drawCalls;
    int primitives = stats.primitives;
    mRender->render(a.get());
    mRender->render(invisible.get());
    mRender->render(b.get());
    mRender->render(nullptr);
    mRender->flush();
    EXPECT_EQ(stats.drawCalls - calls, 1);
    // Two visible quads of two triangles each. The invisible quad and the null pointer add nothing
    // and do not split the batch, although the invisible one has no texture and the others do.
    EXPECT_EQ(stats.primitives - primitives, 4);

    // A change of texture, or of blend mode, splits.
    auto c = makeQuads(0, 2, 1, 3, 0xFFFFFFFFu, second);
    auto d = makeQuads(0, 4, 1, 5, 0xFFFFFFFFu, second);
    d->mBlendMode = QN::BM_ADD;
    calls = stats.drawCalls;
    mRender->render(a.get());
    mRender->render(c.get());
    mRender->render(d.get());
    mRender->flush();
    // The first change is the texture, the second the blend mode with the texture kept, so either
    // one alone is enough to split.
    EXPECT_EQ(stats.drawCalls - calls, 3);

    // Untextured batches never merge.
    auto plain1 = makeQuads(0, 6, 1, 7, 0xFFFFFFFFu);
    auto plain2 = makeQuads(2, 6, 3, 7, 0xFFFFFFFFu);
    calls = stats.drawCalls;
    mRender->render(plain1.get());
    mRender->render(plain2.get());
    mRender->flush();
    EXPECT_EQ(stats.drawCalls - calls, 2);
    mRender->endScene();
}

TEST_F(RenderSystemTest, BatchesSplitAtTheVertexBufferCapacity) {
    QN::Texture* texture = makeTexture(1, 1, {0xFFFFFFFFu});
    mRender->beginFrame();
    QN::platform::DeviceStatistics& stats = device().statistics();
    struct Case {
        std::vector<int> quads;  // RenderData sizes in quads
        int draws;
        int primitives;
    };
    // The buffer holds 4000 vertices, or 1000 quads. 600 + 401 quads do not fit together, so the
    // second batch starts a new draw. 1001 quads are split into 1000 and 1, and 2500 into 1000,
    // 1000 and 500. Each quad is two triangles, so 2500 quads give 5000 primitives however they
    // are split.
    const Case cases[] = {
        {{600, 401}, 2, 2002},  // 2400 vertices, then 1604
        {{1000}, 1, 2000},      // exactly full
        {{1001}, 2, 2002},      // one RenderData larger than the buffer
        {{2500}, 3, 5000},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<QN::RenderData>> batches;
        // All quads lie on the same pixel, because only the counts matter here. The vector keeps
        // every RenderData alive until after the flush.
        for (int quads : c.quads) batches.push_back(makeQuads(0, 0, 1, 1, 0xFFFFFFFFu, texture, quads));
        const int calls = stats.drawCalls;
        const int primitives = stats.primitives;
        for (auto& batch : batches) mRender->render(batch.get());
        mRender->flush();
        EXPECT_EQ(stats.drawCalls - calls, c.draws) << c.quads.size() << " batches, first " << c.quads[0];
        EXPECT_EQ(stats.primitives - primitives, c.primitives) << c.quads[0];
    }
    mRender->endScene();
}

TEST_F(RenderSystemTest, IncompleteQuadsAndUnreadyTexturesAreLeftOut) {
    QN::Texture* texture = makeTexture(1, 1, {0xFFFFFFFFu});
    mRender->beginFrame();
    QN::platform::DeviceStatistics& stats = device().statistics();
    // Six vertices: one quad and two left over.
    auto odd = std::make_unique<QN::RenderData>(*makeQuads(0, 0, 1, 1, 0xFFFFFFFFu, texture, 2));
    // The array of the copied RenderData, eight vertices long, is replaced by one of six. Both are
    // made under the same current format, so a plain byte copy of six vertices keeps the layout
    // right.
    auto* shortArray = new QN::VertexArray(6);
    std::memcpy(shortArray->getData(), odd->mVertexArray->getData(), 6 * static_cast<size_t>(QN::getVertexSize()));
    // The RenderData takes over the new array, so the old one is deleted here before its pointer
    // is overwritten.
    delete odd->mVertexArray;
    odd->mVertexArray = shortArray;
    int primitives = stats.primitives;
    mRender->render(odd.get());
    mRender->flush();
    // Two triangles from the first four vertices; the last two do not make up a quad and are
    // dropped.
    EXPECT_EQ(stats.primitives - primitives, 2);

    QN::Texture* waiting = makeWaitingTexture();
    ASSERT_FALSE(waiting->isReady());
    auto pending = makeQuads(8, 8, 9, 9, 0xFFFFFFFFu, waiting);
    const int calls = stats.drawCalls;
    // A batch whose texture is not ready is dropped without a draw call. Drawing it untextured
    // would have put a white pixel at (8, 8).
    mRender->render(pending.get());
    mRender->flush();
    EXPECT_EQ(stats.drawCalls, calls);
    EXPECT_EQ(pixel(8, 8), 0u);
    mRender->endScene();
}

TEST_F(RenderSystemTest, LostDeviceSkipsFramesUntilItCanBeReset) {
    LogCapture capture;
    mRender->beginFrame();
    mRender->endScene();
    device().simulateDeviceState(DeviceResult::DeviceLost);
    // The loss is noticed in present(), which is where the flag checked next gets set.
    mRender->present();
    EXPECT_TRUE(mRender->isDeviceLost());

    auto quad = makeQuads(0, 0, 1, 1, 0xFFFFFFFFu);
    // Two rounds show that the loss persists: frames go on being skipped until the device reports
    // a state in which it can be reset.
    for (int frame = 0; frame < 2; ++frame) {
        // Cleared in each round, so the message found below must come from this round's
        // beginFrame().
        capture.clear();
        mRender->beginFrame();
        EXPECT_TRUE(capture.contains("DEVICE LOST!"));
        EXPECT_FALSE(mRender->isFrameBegun());
        // The application still draws, composes and presents: all harmless.
        const int calls = drawCalls();
        mRender->render(quad.get());
        mRender->drawLine(QN::Vector2<float>(0, 0), QN::Vector2<float>(4, 4), QN::Color(1.0f, 1.0f, 1.0f, 1.0f));
        mRender->flush();
        mRender->endScene();
        mRender->present();
        EXPECT_EQ(drawCalls(), calls);
    }

    // Lost and not reset are different states: only in the second can the device be reset. The
    // same beginFrame() then logs the loss, resets the device and goes on to open the frame.
    device().simulateDeviceState(DeviceResult::DeviceNotReset);
    capture.clear();
    mRender->beginFrame();
    EXPECT_TRUE(capture.contains("DEVICE LOST!"));
    EXPECT_TRUE(capture.contains("Resetting DirectX device..."));
    EXPECT_TRUE(capture.contains("Resetting done."));
    EXPECT_FALSE(mRender->isDeviceLost());
    ASSERT_TRUE(mRender->isFrameBegun());
    mRender->render(quad.get());
    mRender->flush();
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
    mRender->endScene();
    mRender->present();
}

TEST_F(RenderSystemTest, ResetLogsItsStepsAndPostsTheNotification) {
    struct Listener : QN::INotificationListener {
        void onNotification(const QN::Notification& n) override { codes.push_back(n.code); }
        std::vector<int> codes;
    };
    // Adds a way to register a listener directly in the dispatcher's list, which a derived class
    // can reach.
    struct Dispatcher : QN::EngineNotificationDispatcher {
        void add(QN::INotificationListener* l) { mListeners.push_back(l); }
    };
    // The dispatcher is not passed to the render system. Its existence is enough for reset() to
    // reach it, so it has to be there before that call.
    auto* dispatcher = new Dispatcher();
    Listener listener;
    dispatcher->add(&listener);
    mWindow.mWndWidth = 12;
    mWindow.mWndHeight = 10;
    LogCapture capture;
    mRender->reset();
    const std::vector<std::string> lines = capture.lines();
    // Stops the test on an empty log, because front() and back() of an empty vector are undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Resetting DirectX device...");
    EXPECT_TRUE(capture.contains("RenderSystem::reset, mWndWidth 12, mWndHeight 10"));
    EXPECT_EQ(lines.back(), "Resetting done.");
    // Comparing the whole list also proves that reset() posts the notification once and posts no
    // other.
    EXPECT_EQ(listener.codes, std::vector<int>{1});
    // The scene texture follows the smaller window.
    EXPECT_EQ(mRender->getSceneTexture()->getHandle()->getWidth(), 12);
    EXPECT_EQ(mRender->getSceneTexture()->getHandle()->getHeight(), 10);
    // A device reset loses the render states, so they have to be set again. Reference 1 with
    // greater-or-equal rejects just the pixels whose alpha is 0.
    EXPECT_EQ(device().getRenderState(RenderState::AlphaRef), 1u);
    EXPECT_EQ(device().getRenderState(RenderState::AlphaFunc), QN::platform::CMP_GREATEREQUAL);
    delete dispatcher;
}

TEST_F(RenderSystemTest, StateCacheInvalidationSetsTheBlendAgain) {
    QN::Texture* texture = makeTexture(1, 1, {0xFFFFFFFFu});
    mRender->beginFrame();
    auto color = makeQuads(0, 0, 1, 1, 0xFFFFFFFFu, texture);
    color->mBlendMode = QN::BM_COLOR;
    mRender->render(color.get());
    mRender->flush();
    EXPECT_EQ(device().getRenderState(RenderState::DestBlend), QN::platform::BLEND_INVSRCCOLOR);
    // Someone else changes the device, then the cache is invalidated (as at frame end).
    device().setRenderState(RenderState::DestBlend, QN::platform::BLEND_INVSRCALPHA);
    // Without this, the second render with the same blend mode would look like no change, and the
    // device would keep the foreign DestBlend value.
    mRender->invalidateStateCache();
    mRender->render(color.get());
    mRender->flush();
    EXPECT_EQ(device().getRenderState(RenderState::DestBlend), QN::platform::BLEND_INVSRCCOLOR);
    mRender->endScene();
}

// Leaves out createRenderSystem() from the setup, so that each test can set hooks, vertex formats
// and log capture first. TearDown puts the shared hooks back so that later tests create a normal
// device.
class RenderSystemCreationTest : public rendertest::RenderSystemFixture {
protected:
    void TearDown() override {
        QN::platform::renderDeviceTestHooks() = QN::platform::RenderDeviceTestHooks();
        RenderSystemFixture::TearDown();
    }
};

TEST_F(RenderSystemCreationTest, CapabilitiesAreLoggedInOrder) {
    LogCapture capture;
    createRenderSystem();
    const std::vector<std::string> lines = capture.lines();
    // Returns the index of the first log line that starts with the prefix, or -1 if there is none.
    // rfind with position 0 can match only at the beginning of the line.
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        }
        return -1;
    };
    const int caps = at("Device Capabilities...");
    ASSERT_GE(caps, 0);
    EXPECT_EQ(lines[caps + 1], "  Pixel Shader 1.4: SUPPORTED");
    EXPECT_EQ(lines[caps + 2], "  Vertex Shader 1.1: SUPPORTED");
    // Only the beginning is compared, as the number that follows depends on the graphics device.
    EXPECT_EQ(lines[caps + 3].rfind("  MaxTextureWidth: ", 0), 0u);
    EXPECT_EQ(lines[caps + 4].rfind("  MaxTextureHeight: ", 0), 0u);
    // Creating the render system includes a reset. If its line were missing, at() would give -1
    // and this check would fail as well, since caps is at least 0.
    EXPECT_LT(caps, at("Resetting DirectX device..."));
    EXPECT_EQ(at("WARNING!"), -1);
    EXPECT_EQ(at("ERROR"), -1);
}

TEST_F(RenderSystemCreationTest, MissingCapabilitiesWarn) {
    QN::platform::RenderDeviceTestHooks& hooks = QN::platform::renderDeviceTestHooks();
    // The hooks hide features that the real device may have, so the result does not depend on the
    // machine. They must be set before the device is created.
    hooks.hidePixelShader14 = true;
    hooks.hideVertexShader11 = true;
    hooks.noDepthStencilD24S8 = true;
    LogCapture capture;
    createRenderSystem();
    std::vector<std::string> lines = capture.lines();
    const std::vector<std::string> expected = {
        "WARNING! Pixel Shader 1.4 is not supported", "WARNING! Vertex Shader 1.1 is not supported",
        "Device Capabilities...", "  Pixel Shader 1.4: NOT SUPPORTED", "  Vertex Shader 1.1: NOT SUPPORTED"};
    auto first = std::find(lines.begin(), lines.end(), expected[0]);
    ASSERT_NE(first, lines.end());
    ASSERT_GE(lines.end() - first, 7);
    // The five lines must follow each other directly: both shader warnings come first, then the
    // capability list that repeats the same findings.
    EXPECT_EQ(std::vector<std::string>(first, first + 5), expected);
    EXPECT_EQ(first[7], "WARNING! Depth-stencil texture is not supported.");
}

TEST_F(RenderSystemCreationTest, DeviceCreationFallsBack) {
    QN::platform::RenderDeviceTestHooks& hooks = QN::platform::renderDeviceTestHooks();
    const std::string hardware =
        "ERROR: Failed to create d3d device with D3DCREATE_HARDWARE_VERTEXPROCESSING, trying "
        "D3DCREATE_MIXED_VERTEXPROCESSING";
    const std::string mixed =
        "ERROR: Failed to create d3d device with D3DCREATE_MIXED_VERTEXPROCESSING, trying "
        "D3DCREATE_SOFTWARE_VERTEXPROCESSING";
    {
        // With hardware processing refused, creation succeeds on the second attempt. One message
        // is logged and the message about the mixed mode must be absent.
        hooks.failHardware = true;
        LogCapture capture;
        createRenderSystem();
        EXPECT_TRUE(capture.contains(hardware));
        EXPECT_FALSE(capture.contains(mixed));
        EXPECT_EQ(device().getVertexProcessing(), QN::platform::VertexProcessing::Mixed);
        destroyRenderSystem();
    }
    {
        // failHardware is still set from the block above, so both attempts now fail in turn, both
        // messages appear and software processing is left. The earlier render system was destroyed
        // first, as each attempt needs a new device.
        hooks.failMixed = true;
        LogCapture capture;
        createRenderSystem();
        EXPECT_TRUE(capture.contains(hardware));
        EXPECT_TRUE(capture.contains(mixed));
        EXPECT_EQ(device().getVertexProcessing(), QN::platform::VertexProcessing::Software);
    }
}

TEST_F(RenderSystemCreationTest, FatalDeviceErrors) {
    // With all three vertex processing modes refused there is no fallback left, and creation must
    // end in the fatal error. The message is a pattern, hence the escaped full stop.
    QN_EXPECT_FATAL(
        {
            QN::platform::RenderDeviceTestHooks& hooks = QN::platform::renderDeviceTestHooks();
            hooks.failHardware = hooks.failMixed = hooks.failSoftware = true;
            createRenderSystem();
        },
        "ERROR! Failed to create DirectX device\\.");
    // Creation has to succeed here, so the hooks set inside the previous statement must not
    // outlast it. The failure then comes from the reset alone.
    QN_EXPECT_FATAL(
        {
            createRenderSystem();
            device().simulateResetFailure(DeviceResult::OutOfVideoMemory);
            mRender->reset();
        },
        "Failed to reset DX8 device\\.");
}

TEST_F(RenderSystemCreationTest, ArraysOfTheEarlierFormatAreConverted) {
    // The system font's arrays are made under format 21, before the game switches to 23.
    mConfig->setVertexFormat(21);
    // Made with 24-byte vertices and rendered later, when the current format has 36. Reading it
    // with the current size would take positions and colours from the wrong bytes.
    auto early = makeQuads(3, 3, 4, 4, 0xFF00FF00u);
    EXPECT_EQ(QN::getVertexSize(), 24);
    mConfig->setVertexFormat(23);
    EXPECT_EQ(QN::getVertexSize(), 36);
    EXPECT_EQ(early->mVertexArray->getLayout().size, 24);
    createRenderSystem();
    mRender->beginFrame();
    mRender->render(early.get());
    auto late = makeQuads(5, 3, 6, 4, 0xFFFF0000u);
    mRender->render(late.get());
    mRender->flush();
    // Both the place and the colour must be right. Diffuse sits at offset 12 in the early array
    // and at 24 in the late one, so each has to be read by its own layout.
    EXPECT_EQ(pixel(3, 3), 0x00FF00u);
    EXPECT_EQ(pixel(5, 3), 0xFF0000u);
    mRender->endScene();
}

// Rounding can push a computed cosine slightly past 1 or -1, where acos returns NaN. Clamping
// first turns -1.5 into -1, giving pi, and 2 into 1, giving 0; values in range, such as 0 giving
// pi / 2, are unaffected.
TEST(RenderSystemMath, SafeAcosClampsItsArgument) {
    EXPECT_FLOAT_EQ(QN::safeAcos(-1.5f), 3.1415927f);
    EXPECT_FLOAT_EQ(QN::safeAcos(-1.0f), 3.1415927f);
    EXPECT_FLOAT_EQ(QN::safeAcos(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(QN::safeAcos(0.0f), 1.5707964f);
}

}  // namespace
