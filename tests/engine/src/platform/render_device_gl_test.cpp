/*
 * Drives the render device against a real OpenGL context and judges it by the pixels, result
 * codes, log lines and counters it gives back. The main fixture creates a small device with the
 * engine's states; a test queues quads, draws them in one indexed call between beginScene and
 * endScene, and reads pixels back as 0xAARRGGBB with row 0 at the top. Render states stay on the
 * device until changed, so the order of the steps within a test matters. Resources from the
 * default pool have to be released before a reset. A second fixture covers device creation through
 * global test hooks, and the last tests check vertex declarations and the bare GL context.
 */
#include "platform/render_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gl_test_context.h"
#include "log_capture.h"
#include "foundation/log_system.h"
#include "platform/gl_api.h"
#include "platform/render_device_test_hooks.h"

namespace {

using namespace QN::platform;

// Width and height of the window and back buffer. Several tests name edge pixels by literal
// numbers such as 15, 7 and 8, so another size means changing those as well.
constexpr int kSize = 16;
constexpr uint32_t kFvf = FVF_XYZ | FVF_DIFFUSE | FVF_TEX1;  // the engine's format 21

// Copied byte for byte into the vertex buffer, so the order and sizes must follow kFvf: 12 bytes
// of position, 4 of colour, 8 of texture coordinates, 24 in all.
struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

// The engine's camera for a W x H target: y down, pixel p covers workspace [p, p + 1).
Matrix4 engineViewProjection(int width, int height) {
    // The half-unit shift puts Direct3D's pixel centres, which lie on whole numbers, in the middle
    // of workspace units. For a 16 x 16 target, x = 0 becomes -0.5 and then clip -1.0625, half a
    // pixel left of the edge, so the unit 0..1 surrounds the centre of pixel 0.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Entries not assigned here or in the projection keep what a new Matrix4 holds, and the x
    // scale of 1 relies on that being the identity.
    Matrix4 view;  // scale (1, -1), then move by (-0.5, h + 0.5) as the engine does
    view.m[1][1] = -1.0f;
    view.m[3][0] = -0.5f;
    view.m[3][1] = h + 0.5f;
    Matrix4 projection;  // left-handed orthographic off-centre: 0..w, 0..h, depth 0..128
    projection.m[0][0] = 2.0f / w;
    projection.m[1][1] = 2.0f / h;
    projection.m[2][2] = 1.0f / 128.0f;
    projection.m[3][0] = -1.0f;
    projection.m[3][1] = -1.0f;
    // Translations sit in row 3, so vectors multiply from the left and the view has to be the
    // first factor.
    return multiply(view, projection);
}

// Owns one device with its quad buffers and a handle to its back buffer, all made anew for each
// test. quad() fills mQuads, drawQuads() sends and empties it, and pixel() or pixels() reads the
// result.
class RenderDeviceGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        mDevice = GLTestContext::createDevice(kSize, kSize, why);
        // Without a device the test ends here with the buffers still null; TearDown copes with
        // that, as resetting an empty pointer does nothing.
        if (!mDevice) QN_SKIP_OR_FAIL_WITHOUT_GL(why);
        DeviceResult result;
        // Room for 64 vertices, which is 16 quads of four; the index buffer below holds six 16-bit
        // indices for each of them.
        mVertices.reset(mDevice->createVertexBuffer(64 * sizeof(Vertex), USAGE_DYNAMIC, kFvf, Pool::Default, &result));
        mIndices.reset(mDevice->createIndexBuffer(16 * 6 * 2, USAGE_WRITEONLY, Pool::Default, &result));
        ASSERT_TRUE(mVertices && mIndices);
        uint8_t* bytes = nullptr;
        ASSERT_EQ(mIndices->lock(0, 0, &bytes, 0), DeviceResult::Ok);
        auto* indices = reinterpret_cast<uint16_t*>(bytes);
        // The indices are written once and serve every later draw. Quad 1 starts at vertex 4 and
        // gets 4, 5, 6, 6, 7, 4: two triangles that share the diagonal and keep the winding of the
        // corners.
        for (uint16_t quad = 0; quad < 16; ++quad) {
            const uint16_t v = static_cast<uint16_t>(quad * 4);
            const uint16_t pattern[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                         static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3), v};
            std::memcpy(indices + quad * 6, pattern, sizeof(pattern));
        }
        ASSERT_EQ(mIndices->unlock(), DeviceResult::Ok);
        mBackBuffer.reset(mDevice->getBackBuffer(&result));
        // Runs last because it binds the vertex and index buffers created above.
        useEngineStates();
    }
    void TearDown() override {
        // The resources go before the device that made them.
        mQuads.clear();
        mBackBuffer.reset();
        mVertices.reset();
        mIndices.reset();
        mDevice.reset();
    }

    // The render system's default states: blending on, alpha test >= 1, modulate.
    void useEngineStates() {
        // Called from SetUp alone. A device reset brings back Direct3D's defaults, so tests that
        // reset the device afterwards just clear, copy and present, and do not count on these
        // states.
        RenderDevice& d = *mDevice;
        d.setRenderState(RenderState::CullMode, CULL_NONE);
        d.setRenderState(RenderState::Lighting, 0);
        d.setRenderState(RenderState::AlphaBlendEnable, 1);
        d.setTextureStageState(0, TextureStageState::ColorOp, TOP_MODULATE);
        d.setTextureStageState(0, TextureStageState::ColorArg1, TA_TEXTURE);
        d.setTextureStageState(0, TextureStageState::ColorArg2, TA_DIFFUSE);
        d.setTextureStageState(0, TextureStageState::AlphaOp, TOP_MODULATE);
        d.setTextureStageState(0, TextureStageState::AlphaArg1, TA_TEXTURE);
        d.setTextureStageState(0, TextureStageState::AlphaArg2, TA_DIFFUSE);
        d.setRenderState(RenderState::SrcBlend, BLEND_SRCALPHA);
        d.setRenderState(RenderState::DestBlend, BLEND_INVSRCALPHA);
        d.setRenderState(RenderState::ZWriteEnable, 0);
        d.setRenderState(RenderState::ZEnable, 0);
        d.setRenderState(RenderState::AlphaTestEnable, 1);
        // With the greater-or-equal comparison below, a pixel of alpha 0 is dropped and one of
        // alpha 1 is kept.
        d.setRenderState(RenderState::AlphaRef, 1);
        d.setRenderState(RenderState::AlphaFunc, CMP_GREATEREQUAL);
        d.setRenderState(RenderState::StencilEnable, 0);
        d.setVertexFormat(kFvf);
        d.setStreamSource(0, mVertices.get(), sizeof(Vertex));
        d.setIndices(mIndices.get(), 0);
        // The view is already multiplied into this matrix, so no view transform is set. It depends
        // on the target's size: a test that draws on a target of another size and counts on exact
        // coverage sets it again.
        d.setTransform(TransformType::Projection, engineViewProjection(kSize, kSize));
    }

    // What is drawn next writes ref into the whole stencil.
    void markStencil(uint32_t ref) {
        // The comparison lets everything through and a pass replaces the value, so pixels that
        // also pass the depth test receive ref. The states stay on afterwards; the caller turns
        // the stencil off or changes the function to test against the same ref.
        RenderDevice& d = *mDevice;
        d.setRenderState(RenderState::StencilEnable, 1);
        d.setRenderState(RenderState::StencilFunc, CMP_ALWAYS);
        d.setRenderState(RenderState::StencilRef, ref);
        d.setRenderState(RenderState::StencilMask, 0xFFFFFFFF);
        d.setRenderState(RenderState::StencilWriteMask, 0xFFFFFFFF);
        d.setRenderState(RenderState::StencilFail, STENCILOP_KEEP);
        d.setRenderState(RenderState::StencilZFail, STENCILOP_KEEP);
        d.setRenderState(RenderState::StencilPass, STENCILOP_REPLACE);
    }
    // Queues an axis-aligned quad in workspace units.
    void quad(float left, float top, float right, float bottom, uint32_t color, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1) {
        // The corners run clockwise on screen from the top left, which the index pattern and the
        // culling test rely on. Depth is 0; a test that needs another depth changes the queued
        // vertices before drawing.
        mQuads.push_back({left, top, 0, color, u0, v0});
        mQuads.push_back({right, top, 0, color, u1, v0});
        mQuads.push_back({right, bottom, 0, color, u1, v1});
        mQuads.push_back({left, bottom, 0, color, u0, v1});
    }
    // Draws the queued quads in one indexed draw.
    DeviceResult drawQuads() {
        // The buffers are sized for 16 quads, so no more than that may be queued for one draw.
        uint8_t* bytes = nullptr;
        EXPECT_EQ(mVertices->lock(0, 0, &bytes, LOCK_DISCARD), DeviceResult::Ok);
        std::memcpy(bytes, mQuads.data(), mQuads.size() * sizeof(Vertex));
        mVertices->unlock();
        const int quads = static_cast<int>(mQuads.size() / 4);
        // Emptied before the draw, so a refused draw leaves no quads behind for the next one.
        mQuads.clear();
        // The device refuses draws outside a scene, so each call opens and closes its own.
        mDevice->beginScene();
        const DeviceResult result =
            mDevice->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, quads * 4, 0, quads * 2);
        mDevice->endScene();
        return result;
    }
    // Reads a whole surface, the back buffer by default, as rows from the top: pixel (x, y) is at
    // y * width + x.
    std::vector<uint32_t> pixels(Surface* surface = nullptr) {
        std::vector<uint32_t> out;
        Surface* s = surface != nullptr ? surface : mBackBuffer.get();
        EXPECT_TRUE(mDevice->readPixels(s, 0, 0, s->getWidth(), s->getHeight(), out));
        return out;
    }
    uint32_t pixel(int x, int y, Surface* surface = nullptr) {
        std::vector<uint32_t> out;
        EXPECT_TRUE(mDevice->readPixels(surface != nullptr ? surface : mBackBuffer.get(), x, y, 1, 1, out));
        // A failed read has already been reported by the check above; the odd value keeps the
        // caller from indexing an empty vector and is unlike the colours the tests expect.
        return out.empty() ? 0xDEADBEEF : out[0];
    }
    // A managed texture filled row by row from the given bytes (rows of width * bpp).
    std::unique_ptr<DeviceTexture> texture(int width, int height, DeviceFormat format, const std::vector<uint8_t>& bytes,
                                     int rowBytes) {
        // For block-compressed formats rowBytes is the size of a row of blocks, not of texels: an
        // 8 x 8 DXT5 texture passes 64 bytes with 32 to a row, which gives two rows.
        DeviceResult result;
        std::unique_ptr<DeviceTexture> t(mDevice->createTexture(width, height, 1, 0, format, Pool::Managed, &result));
        EXPECT_TRUE(t) << deviceResultName(result);
        // The function returns a value, so it cannot use an ASSERT macro; the failure is recorded
        // above and the caller gets null.
        if (!t) return t;
        LockedRect locked;
        EXPECT_EQ(t->lockRect(0, locked, LOCK_DISCARD), DeviceResult::Ok);
        const int rows = static_cast<int>(bytes.size()) / rowBytes;
        // Rows are placed by the pitch the lock reports, which may be larger than the row's own
        // bytes.
        for (int y = 0; y < rows; ++y) std::memcpy(locked.bits + y * locked.pitch, &bytes[y * rowBytes], rowBytes);
        EXPECT_EQ(t->unlockRect(0), DeviceResult::Ok);
        return t;
    }
    // Render targets live in the default pool, so one that is still alive makes a device reset
    // fail.
    std::unique_ptr<DeviceTexture> renderTarget(int width, int height, DeviceFormat format = DeviceFormat::A8R8G8B8) {
        DeviceResult result;
        std::unique_ptr<DeviceTexture> t(
            mDevice->createTexture(width, height, 1, USAGE_RENDERTARGET, format, Pool::Default, &result));
        EXPECT_TRUE(t) << deviceResultName(result);
        return t;
    }

    // Resets to a back buffer of (kSize + 8) x (kSize + 4), which the window cannot be;
    // the quad buffers go with the old one.
    bool resetToBackBufferOfOurOwn() {
        // These handles would make the reset an invalid call. The quad buffers are not created
        // again, so after this call a test can clear, copy and read, but not use drawQuads().
        mBackBuffer.reset();
        mVertices.reset();
        mIndices.reset();
        PresentParameters parameters;
        parameters.backBufferWidth = kSize + 8;
        // With kSize 16 the buffer becomes 24 x 20, so width and height differ from each other as
        // well as from the window.
        parameters.backBufferHeight = kSize + 4;
        if (mDevice->reset(parameters) != DeviceResult::Ok) return false;
        mBackBuffer.reset(mDevice->getBackBuffer(nullptr));
        return true;
    }

    // Declared before the device so that it is destroyed after it.
    QN::LogSystem mLogSystem;
    std::unique_ptr<RenderDevice> mDevice;
    std::unique_ptr<VertexBuffer> mVertices;
    std::unique_ptr<IndexBuffer> mIndices;
    std::unique_ptr<Surface> mBackBuffer;
    // Four vertices per queued quad, waiting for the next drawQuads().
    std::vector<Vertex> mQuads;
};

TEST_F(RenderDeviceGLTest, ClearFillsTheViewportWhateverTheWriteMasks) {
    // No channel may be written by draws now, yet the clear has to fill the target all the same.
    mDevice->setRenderState(RenderState::ColorWriteEnable, 0);
    ASSERT_EQ(mDevice->clear(CLEAR_TARGET, 0xFF336699, 1.0f, 0), DeviceResult::Ok);
    for (uint32_t p : pixels()) ASSERT_EQ(p, 0xFF336699u);

    // Covers x 2 to 5 and y 3 to 7. The checks below take its first and last pixel, then one pixel
    // beyond the right, left and bottom edges, which must keep the earlier colour.
    Viewport corner{2, 3, 4, 5, 0.0f, 1.0f};
    ASSERT_EQ(mDevice->setViewport(corner), DeviceResult::Ok);
    mDevice->clear(CLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    EXPECT_EQ(pixel(2, 3), 0xFF00FF00u);
    EXPECT_EQ(pixel(5, 7), 0xFF00FF00u);
    EXPECT_EQ(pixel(6, 7), 0xFF336699u);
    EXPECT_EQ(pixel(1, 3), 0xFF336699u);
    EXPECT_EQ(pixel(2, 8), 0xFF336699u);
}

// A one-unit quad covers exactly its pixel under Direct3D's pixel-centre rule, rows from
// the top, and the packed vertex colour arrives as the colour it names.
TEST_F(RenderDeviceGLTest, UnitQuadLandsOnItsPixel) {
    // Three corners and an inner pixel away from the middle: with the rows turned over, (3, 5)
    // would show up at (3, 10).
    const std::pair<int, int> spots[] = {{0, 0}, {3, 5}, {15, 15}, {15, 0}};
    for (const auto& spot : spots) {
        mDevice->clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // Red, green and blue differ, so swapped channels would show, and alpha 0xFF makes
        // blending replace the background.
        quad(static_cast<float>(spot.first), static_cast<float>(spot.second), spot.first + 1.0f, spot.second + 1.0f,
             0xFFFF8040);
        ASSERT_EQ(drawQuads(), DeviceResult::Ok);
        const std::vector<uint32_t> all = pixels();
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const bool inside = x == spot.first && y == spot.second;
                ASSERT_EQ(all[y * kSize + x], inside ? 0xFFFF8040u : 0xFF000000u) << x << "," << y;
            }
        }
    }
}

TEST_F(RenderDeviceGLTest, TexturedQuadShowsItsTexelsInOrder) {
    // Bytes as an A8R8G8B8 texture holds them: blue, green, red, alpha.
    const std::vector<uint8_t> texels = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF,   // red, green
                                         0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};  // blue, white
    std::unique_ptr<DeviceTexture> t = texture(2, 2, DeviceFormat::A8R8G8B8, texels, 8);
    mDevice->setTexture(0, t.get());
    mDevice->clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Two texels over two pixels put the pixel centres at 0.25 and 0.75 of the texture, which are
    // texel centres, so filtering cannot mix neighbours.
    quad(4, 4, 6, 6, 0xFFFFFFFF);
    ASSERT_EQ(drawQuads(), DeviceResult::Ok);
    EXPECT_EQ(pixel(4, 4), 0xFFFF0000u);
    EXPECT_EQ(pixel(5, 4), 0xFF00FF00u);
    EXPECT_EQ(pixel(4, 5), 0xFF0000FFu);
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(6, 6), 0xFF000000u);

    // The vertex colour multiplies the texel; without a texture the colour shows alone.
    quad(0, 0, 2, 2, 0xFF808080);
    drawQuads();
    // Pixel (1, 1) falls on the white texel, so the product is the vertex colour itself.
    EXPECT_EQ(pixel(1, 1), 0xFF808080u);
    mDevice->setTexture(0, nullptr);
    quad(8, 8, 9, 9, 0xFF12AB34);
    drawQuads();
    EXPECT_EQ(pixel(8, 8), 0xFF12AB34u);
}

// X8 texels sample alpha 1 whatever the memory holds; L8 and A8L8 spread luminance.
TEST_F(RenderDeviceGLTest, TextureFormatsSampleAsDirect3DDoes) {
    // Drawn into a texture target because alpha has to be read back too.
    std::unique_ptr<DeviceTexture> target = renderTarget(4, 4);
    Surface* surface = target->getSurfaceLevel(0);
    ASSERT_NE(surface, nullptr);
    // With blending on, the result would mix with the cleared target; off, the sampled colour and
    // alpha arrive as they are.
    mDevice->setRenderState(RenderState::AlphaBlendEnable, 0);
    mDevice->setRenderState(RenderState::AlphaTestEnable, 0);
    struct Case {
        const char* name;
        DeviceFormat format;
        std::vector<uint8_t> texel;
        uint32_t expected;
    };
    // Texel bytes lie in memory order, lowest first: 10 20 30 40 is blue, green, red, alpha and
    // reads back as 0x40302010. The A8L8 texel has luminance 0x40 first and alpha 0xC0 second.
    const Case cases[] = {
        {"X8R8G8B8", DeviceFormat::X8R8G8B8, {0x10, 0x20, 0x30, 0x00}, 0xFF302010},
        {"A8R8G8B8", DeviceFormat::A8R8G8B8, {0x10, 0x20, 0x30, 0x40}, 0x40302010},
        {"L8", DeviceFormat::L8, {0x80}, 0xFF808080},
        {"A8L8", DeviceFormat::A8L8, {0x40, 0xC0}, 0xC0404040},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DeviceTexture> t = texture(1, 1, c.format, c.texel, static_cast<int>(c.texel.size()));
        ASSERT_EQ(mDevice->setRenderTarget(surface, nullptr), DeviceResult::Ok);
        // The matrix from SetUp is for 16 units across; with it, a quad of 4 units would cover a
        // single pixel of this target.
        mDevice->setTransform(TransformType::Projection, engineViewProjection(4, 4));
        mDevice->clear(CLEAR_TARGET, 0, 1.0f, 0);
        mDevice->setTexture(0, t.get());
        quad(0, 0, 4, 4, 0xFFFFFFFF);
        ASSERT_EQ(drawQuads(), DeviceResult::Ok) << c.name;
        EXPECT_EQ(pixel(2, 2, surface), c.expected) << c.name;
        // The texture is destroyed at the end of this round, so it is unbound first.
        mDevice->setTexture(0, nullptr);
    }
    // The X8 texture's alpha 1 also means it is never blended away.
    mDevice->setRenderState(RenderState::AlphaBlendEnable, 1);
    std::unique_ptr<DeviceTexture> x8 = texture(1, 1, DeviceFormat::X8R8G8B8, {0x10, 0x20, 0x30, 0x00}, 4);
    mDevice->setTexture(0, x8.get());
    // White underneath shows which alpha was used: with the stored 0 the white would remain, with
    // 1 the texel replaces it.
    mDevice->clear(CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    quad(0, 0, 4, 4, 0xFFFFFFFF);
    drawQuads();
    EXPECT_EQ(pixel(1, 1, surface), 0xFF302010u);
}

TEST_F(RenderDeviceGLTest, CompressedTexturesUploadAsTheirOwnFormats) {
    std::unique_ptr<DeviceTexture> target = renderTarget(4, 4);
    Surface* surface = target->getSurfaceLevel(0);
    // Blending and the alpha test are off so that texels with alpha 0 are written and can be
    // compared.
    mDevice->setRenderState(RenderState::AlphaBlendEnable, 0);
    mDevice->setRenderState(RenderState::AlphaTestEnable, 0);
    // Colour end points red (0xF800) and blue (0x001F); pixel 0 takes c0, pixel 1 c1.
    const uint8_t colorBlock[8] = {0x00, 0xF8, 0x1F, 0x00, 0x04, 0x00, 0x00, 0x00};
    std::vector<uint8_t> dxt5 = {0xFF, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00};  // alpha 255, 0 for pixel 1
    dxt5.insert(dxt5.end(), colorBlock, colorBlock + 8);
    std::vector<uint8_t> dxt3 = {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};  // explicit alpha: 15, 0, then 15
    dxt3.insert(dxt3.end(), colorBlock, colorBlock + 8);
    std::vector<uint8_t> dxt1(colorBlock, colorBlock + 8);
    struct Case {
        const char* name;
        DeviceFormat format;
        const std::vector<uint8_t>* block;
        uint32_t first, second;
    };
    // All three share the colour block, so they differ in alpha alone: pixel 1 is blue with alpha
    // 0 in DXT5 and DXT3, and opaque blue in DXT1, which has no separate alpha block here.
    const Case cases[] = {{"DXT5", DeviceFormat::DXT5, &dxt5, 0xFFFF0000, 0x000000FF},
                          {"DXT3", DeviceFormat::DXT3, &dxt3, 0xFFFF0000, 0x000000FF},
                          {"DXT1", DeviceFormat::DXT1, &dxt1, 0xFFFF0000, 0xFF0000FF}};
    for (const Case& c : cases) {
        // A 4 x 4 texture is a single block, so the whole block counts as one row of bytes.
        std::unique_ptr<DeviceTexture> t = texture(4, 4, c.format, *c.block, static_cast<int>(c.block->size()));
        ASSERT_TRUE(t) << c.name;
        mDevice->setRenderTarget(surface, nullptr);
        mDevice->setTransform(TransformType::Projection, engineViewProjection(4, 4));
        // A grey that none of the expected values equals, so a draw that did nothing is noticed.
        mDevice->clear(CLEAR_TARGET, 0x80808080, 1.0f, 0);
        mDevice->setTexture(0, t.get());
        quad(0, 0, 4, 4, 0xFFFFFFFF);
        ASSERT_EQ(drawQuads(), DeviceResult::Ok);
        EXPECT_EQ(pixel(0, 0, surface), c.first) << c.name;
        EXPECT_EQ(pixel(1, 0, surface), c.second) << c.name;
        EXPECT_EQ(pixel(3, 3, surface), c.first) << c.name;
        mDevice->setTexture(0, nullptr);
    }
}

TEST_F(RenderDeviceGLTest, AlphaTestDiscardsBelowTheReference) {
    // Blending is off, otherwise a quad of alpha 1 would hardly change the black below it.
    mDevice->setRenderState(RenderState::AlphaBlendEnable, 0);
    mDevice->clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    quad(0, 0, 1, 1, 0x00FFFFFF);  // alpha 0: discarded
    quad(1, 0, 2, 1, 0x01FFFFFF);  // alpha 1: passes
    drawQuads();
    EXPECT_EQ(pixel(0, 0), 0xFF000000u);
    // The quad's alpha was 1, but the back buffer reads back as opaque, hence 0xFF at the top.
    EXPECT_EQ(pixel(1, 0), 0xFFFFFFFFu);
    mDevice->setRenderState(RenderState::AlphaTestEnable, 0);
    quad(0, 0, 1, 1, 0x00FFFFFF);
    drawQuads();
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFFFu);
}

TEST_F(RenderDeviceGLTest, StencilWriteThenStencilTest) {
    DeviceResult result;
    std::unique_ptr<Surface> depth(mDevice->createDepthStencilSurface(kSize, kSize, DeviceFormat::D24S8, &result));
    ASSERT_TRUE(depth) << deviceResultName(result);
    std::unique_ptr<DeviceTexture> target = renderTarget(kSize, kSize);
    Surface* surface = target->getSurfaceLevel(0);
    ASSERT_EQ(mDevice->setRenderTarget(surface, depth.get()), DeviceResult::Ok);
    // The stencil starts at 0, so only what is marked below can equal 1.
    mDevice->clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000, 1.0f, 0);

    // Mark the left half, drawing no colour.
    RenderDevice& d = *mDevice;
    // Sets the reference to 1, and the equality test further down uses the same reference.
    markStencil(1);
    d.setRenderState(RenderState::ColorWriteEnable, 0);
    quad(0, 0, kSize / 2, kSize, 0xFFFF0000);
    drawQuads();
    // The marking draw changed the stencil without touching colour; from here on colour has to be
    // written again.
    d.setRenderState(RenderState::ColorWriteEnable, 0xF);
    // Then draw everywhere where the stencil is marked.
    d.setRenderState(RenderState::StencilFunc, CMP_EQUAL);
    // The pass operation is still replace, which writes 1 where 1 already stands and so leaves the
    // marks as they are.
    quad(0, 0, kSize, kSize, 0xFF00FF00);
    drawQuads();
    d.setRenderState(RenderState::StencilEnable, 0);
    EXPECT_EQ(pixel(0, 0, surface), 0xFF00FF00u);
    // Columns 7 and 8 are the two sides of the marked half's edge.
    EXPECT_EQ(pixel(7, 15, surface), 0xFF00FF00u);
    EXPECT_EQ(pixel(8, 0, surface), 0xFF000000u);
    EXPECT_EQ(pixel(15, 15, surface), 0xFF000000u);

    // Clearing the stencil unmarks everything.
    d.clear(CLEAR_STENCIL, 0, 1.0f, 0);
    d.setRenderState(RenderState::StencilEnable, 1);
    // The function is still equality with 1 and the stencil now holds 0, so no blue may appear and
    // the green stays.
    quad(0, 0, kSize, kSize, 0xFF0000FF);
    drawQuads();
    EXPECT_EQ(pixel(0, 0, surface), 0xFF00FF00u);
}

// A depth clear may wait for the first draw that tests depth; whatever way it is carried
// out, depth-tested draws see the value cleared last over every pixel the clear covered.
TEST_F(RenderDeviceGLTest, DepthClearsHoldForDepthTestedDraws) {
    DeviceResult result;
    std::unique_ptr<Surface> depth(mDevice->createDepthStencilSurface(kSize, kSize, DeviceFormat::D24S8, &result));
    ASSERT_TRUE(depth) << deviceResultName(result);
    std::unique_ptr<DeviceTexture> target = renderTarget(kSize, kSize);
    // A quarter of the area of the depth surface it is later paired with.
    std::unique_ptr<DeviceTexture> small = renderTarget(kSize / 2, kSize / 2);
    Surface* surface = target->getSurfaceLevel(0);
    RenderDevice& d = *mDevice;
    const Viewport leftHalf{0, 0, kSize / 2, kSize, 0.0f, 1.0f};
    // Quads at depth 0 pass where the depth is 1 and fail where it is 0.
    auto drawTested = [&](bool stencilFive) {
        // Depth writes are off since SetUp, so these quads read the depth without changing it, and
        // a check does not disturb what it checks.
        d.setRenderState(RenderState::ZEnable, 1);
        d.setRenderState(RenderState::ZFunc, CMP_LESS);
        // Asking for stencil 5 also shows that clearing depth left the stencil half of the shared
        // surface alone.
        d.setRenderState(RenderState::StencilEnable, stencilFive ? 1 : 0);
        d.setRenderState(RenderState::StencilFunc, CMP_EQUAL);
        d.setRenderState(RenderState::StencilRef, 5);
        d.setRenderState(RenderState::StencilMask, 0xFF);
        quad(0, 0, kSize, kSize, 0xFF00FF00);
        drawQuads();
        d.setRenderState(RenderState::ZEnable, 0);
        d.setRenderState(RenderState::StencilEnable, 0);
    };
    // After a whole depth clear to depth: nothing more, or one of these.
    enum class Then { Nothing, DepthOne, DepthOneOnTheLeft, StencilClear, DrawOnSmallerTarget };
    // One sequence of clears with the colours expected from the tested green quad: green where it
    // passed, black where depth stopped it.
    struct Case {
        const char* name;
        float depth;
        Then then;
        uint32_t left, right;  // pixels (0, 0) and (15, 15) afterwards
    };
    const Case cases[] = {
        {"depth 0", 0.0f, Then::Nothing, 0xFF000000u, 0xFF000000u},
        {"depth 1", 1.0f, Then::Nothing, 0xFF00FF00u, 0xFF00FF00u},
        {"depth 0 then 1", 0.0f, Then::DepthOne, 0xFF00FF00u, 0xFF00FF00u},
        {"depth 0, then 1 on the left half", 0.0f, Then::DepthOneOnTheLeft, 0xFF00FF00u, 0xFF000000u},
        {"depth 1, then a stencil clear", 1.0f, Then::StencilClear, 0xFF00FF00u, 0xFF00FF00u},
        {"depth 0, then a stencil clear", 0.0f, Then::StencilClear, 0xFF000000u, 0xFF000000u},
        {"depth 0, then a draw on a smaller target", 0.0f, Then::DrawOnSmallerTarget, 0xFF000000u, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the target also brings the viewport back to the full surface for each round.
        ASSERT_EQ(d.setRenderTarget(surface, depth.get()), DeviceResult::Ok);
        // Depth 1 and stencil 5 everywhere, then black.
        d.clear(CLEAR_ZBUFFER | CLEAR_STENCIL, 0, 1.0f, 5);
        // Only the depth flag is given, so the stencil argument 0 must be ignored and the stencil
        // stay 5.
        d.clear(CLEAR_ZBUFFER, 0, c.depth, 0);
        switch (c.then) {
            case Then::Nothing: break;
            case Then::DepthOne: d.clear(CLEAR_ZBUFFER, 0, 1.0f, 0); break;
            case Then::DepthOneOnTheLeft:
                // The second clear reaches only columns 0 to 7, so both depths have to hold side
                // by side: 1 on the left and 0 on the right.
                d.setViewport(leftHalf);
                d.clear(CLEAR_ZBUFFER, 0, 1.0f, 0);
                // Set again for its side effect: the viewport covers the whole target once more.
                d.setRenderTarget(surface, depth.get());
                break;
            // The depth argument 1 goes without its flag. After a clear to depth 0 the quad must
            // still fail, so the value may not slip through.
            case Then::StencilClear: d.clear(CLEAR_STENCIL, 0, 1.0f, 5); break;
            case Then::DrawOnSmallerTarget:
                // The first depth-tested draw after the clear happens on an 8 x 8 target. If the
                // clear took effect just for that area, pixel (15, 15) would keep depth 1 and turn
                // green later.
                d.setRenderTarget(small->getSurfaceLevel(0), depth.get());
                drawTested(false);
                d.setRenderTarget(surface, depth.get());
                break;
        }
        // Comes after the switch so that the colours seen are those of the final draw.
        d.clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        drawTested(true);
        EXPECT_EQ(pixel(0, 0, surface), c.left);
        EXPECT_EQ(pixel(kSize - 1, kSize - 1, surface), c.right);
    }
}

// A clear of depth alone on a depth-stencil surface may wait until depth is read; what
// the depth and stencil tests see afterwards is that of an immediate clear.
TEST_F(RenderDeviceGLTest, DepthClearAloneIsWhatTheTestsSeeLater) {
    // What happens between the depth clear and the first draw that reads depth.
    enum class Then { Draw, SameTarget, OtherTargetAndBack, ClearStencil, ClearDepthAgain, ClearTargetOnly };
    struct Case {
        const char* name;
        Then then;
        uint32_t left;   // the colour of pixel (0, 0) after the depth-tested quad at 0.75
        uint32_t right;  // and of pixel (15, 0)
    };
    constexpr uint32_t kBlack = 0xFF000000u, kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u;
    const Case cases[] = {
        // The stencil marked on the left stays: only there does the quad pass.
        {"draw", Then::Draw, kGreen, kRed},
        {"same target again", Then::SameTarget, kGreen, kRed},
        {"other target and back", Then::OtherTargetAndBack, kGreen, kRed},
        // Clearing the stencil then takes the waiting depth clear along.
        {"clear stencil", Then::ClearStencil, kGreen, kGreen},
        // A second clear of depth alone (to 0) replaces the first: nothing passes.
        {"clear depth again", Then::ClearDepthAgain, kRed, kRed},
        {"clear target only", Then::ClearTargetOnly, kGreen, kBlack},
    };
    DeviceResult result;
    std::unique_ptr<Surface> depth(mDevice->createDepthStencilSurface(kSize, kSize, DeviceFormat::D24S8, &result));
    ASSERT_TRUE(depth) << deviceResultName(result);
    std::unique_ptr<DeviceTexture> target = renderTarget(kSize, kSize);
    std::unique_ptr<DeviceTexture> other = renderTarget(kSize, kSize);
    Surface* surface = target->getSurfaceLevel(0);
    RenderDevice& d = *mDevice;
    // The projection divides z by 128, so the wanted depth is multiplied by 128: 0.75 becomes z =
    // 96. Only the four vertices just queued are changed, before they are drawn.
    const auto depthQuad = [this](float left, float right, float z, uint32_t color) {
        quad(left, 0, right, kSize, color);
        for (size_t i = mQuads.size() - 4; i < mQuads.size(); ++i) mQuads[i].z = z * 128.0f;
        drawQuads();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(d.setRenderTarget(surface, depth.get()), DeviceResult::Ok);
        d.clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, kBlack, 1.0f, 0);
        // Depth 0.25 everywhere, stencil 1 on the left half; no colour.
        d.setRenderState(RenderState::ColorWriteEnable, 0);
        d.setRenderState(RenderState::ZEnable, 1);
        d.setRenderState(RenderState::ZWriteEnable, 1);
        d.setRenderState(RenderState::ZFunc, CMP_LESSEQUAL);
        // Depth 0.25 is written on the right before marking is switched on, so the stencil there
        // stays 0; the left half gets the same depth and stencil 1.
        depthQuad(kSize / 2, kSize, 0.25f, kRed);
        markStencil(1);
        depthQuad(0, kSize / 2, 0.25f, kRed);
        d.setRenderState(RenderState::StencilEnable, 0);
        d.setRenderState(RenderState::ColorWriteEnable, 0xF);
        d.setRenderState(RenderState::ZEnable, 0);

        // The clear under test. If it were lost, the surface would still hold 0.25 and the quad at
        // 0.75 would fail everywhere.
        d.clear(CLEAR_ZBUFFER, 0, 1.0f, 0);
        switch (c.then) {
        case Then::Draw:
            break;
        case Then::SameTarget:
            ASSERT_EQ(d.setRenderTarget(surface, depth.get()), DeviceResult::Ok);
            break;
        case Then::OtherTargetAndBack:
            // The other target has no depth surface, so the waiting clear must survive the time
            // its surface is not bound.
            ASSERT_EQ(d.setRenderTarget(other->getSurfaceLevel(0), nullptr), DeviceResult::Ok);
            d.clear(CLEAR_TARGET, kBlack, 1.0f, 0);
            ASSERT_EQ(d.setRenderTarget(surface, depth.get()), DeviceResult::Ok);
            break;
        case Then::ClearStencil:
            // Sets the stencil to 1 on both halves, so the right passes as well, provided depth
            // was also cleared to 1.
            d.clear(CLEAR_STENCIL, 0, 1.0f, 1);
            break;
        case Then::ClearDepthAgain:
            // Now 0.75 is greater than the stored 0, so green fails and red remains on both sides.
            d.clear(CLEAR_ZBUFFER, 0, 0.0f, 0);
            break;
        case Then::ClearTargetOnly:
            // The colour clear must neither drop nor change the waiting depth clear.
            d.clear(CLEAR_TARGET, kBlack, 1.0f, 0);
            break;
        }
        // Red where depth 0.75 fails or the stencil is not 1, green over it where both pass.
        d.setRenderState(RenderState::ZEnable, 1);
        // The red quad passes everywhere; if it wrote its depth, green at the same 0.75 would pass
        // against it and hide the cleared value.
        d.setRenderState(RenderState::ZWriteEnable, 0);
        // Here the red is left out so that the black of the colour clear remains visible on the
        // right, and the green quad is the first to read depth after the clears.
        if (c.then != Then::ClearTargetOnly) {
            d.setRenderState(RenderState::ZFunc, CMP_ALWAYS);
            depthQuad(0, kSize, 0.75f, kRed);
            d.setRenderState(RenderState::ZFunc, CMP_LESSEQUAL);
        }
        d.setRenderState(RenderState::StencilEnable, 1);
        // The reference is still the 1 that markStencil() set.
        d.setRenderState(RenderState::StencilFunc, CMP_EQUAL);
        d.setRenderState(RenderState::StencilPass, STENCILOP_KEEP);
        depthQuad(0, kSize, 0.75f, kGreen);
        d.setRenderState(RenderState::StencilEnable, 0);
        d.setRenderState(RenderState::ZEnable, 0);
        EXPECT_EQ(pixel(0, 0, surface), c.left);
        EXPECT_EQ(pixel(15, 0, surface), c.right);
    }
}

TEST_F(RenderDeviceGLTest, RenderTargetChangeResetsTheViewport) {
    std::unique_ptr<DeviceTexture> small = renderTarget(4, 4);
    std::unique_ptr<DeviceTexture> large = renderTarget(8, 6);
    ASSERT_EQ(mDevice->setRenderTarget(small->getSurfaceLevel(0), nullptr), DeviceResult::Ok);
    // A part of the 4 x 4 target, so the full size found after the change cannot be a leftover.
    Viewport part{1, 1, 2, 2, 0.0f, 1.0f};
    ASSERT_EQ(mDevice->setViewport(part), DeviceResult::Ok);
    // Five columns do not fit a target four wide.
    EXPECT_EQ(mDevice->setViewport(Viewport{0, 0, 5, 4, 0, 1}), DeviceResult::InvalidCall);
    ASSERT_EQ(mDevice->setRenderTarget(large->getSurfaceLevel(0), nullptr), DeviceResult::Ok);
    const Viewport full = mDevice->getViewport();
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.width, 8);
    EXPECT_EQ(full.height, 6);
    mDevice->clear(CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    // The clear follows the viewport, so a full fill proves that the new one is really in use.
    for (uint32_t p : pixels(large->getSurfaceLevel(0))) ASSERT_EQ(p, 0xFF0000FFu);

    // Deleting the target in use falls back to the back buffer.
    mDevice->setRenderTarget(small->getSurfaceLevel(0), nullptr);
    small.reset();
    // The deleted target was 4 wide, so the width of the back buffer shows the fallback.
    EXPECT_EQ(mDevice->getViewport().width, kSize);
    mDevice->clear(CLEAR_TARGET, 0xFF010203, 1.0f, 0);
    EXPECT_EQ(pixel(15, 15), 0xFF010203u);
}

TEST_F(RenderDeviceGLTest, LostDeviceAndReset) {
    EXPECT_EQ(mDevice->testCooperativeLevel(), DeviceResult::Ok);
    EXPECT_EQ(mDevice->present(), DeviceResult::Ok);

    // The device passes through its states in order: lost, where even a reset is refused; then not
    // reset, where a reset is allowed; then working again.
    mDevice->simulateDeviceState(DeviceResult::DeviceLost);
    EXPECT_EQ(mDevice->testCooperativeLevel(), DeviceResult::DeviceLost);
    EXPECT_EQ(mDevice->present(), DeviceResult::DeviceLost);
    PresentParameters parameters;
    parameters.backBufferWidth = 24;
    parameters.backBufferHeight = 20;
    // The fixture's own default-pool handles go first, so the refusals below come from the states
    // and handles each step sets up.
    mQuads.clear();
    mBackBuffer.reset();
    mVertices.reset();
    mIndices.reset();
    EXPECT_EQ(mDevice->reset(parameters), DeviceResult::DeviceLost);

    mDevice->simulateDeviceState(DeviceResult::DeviceNotReset);
    EXPECT_EQ(mDevice->testCooperativeLevel(), DeviceResult::DeviceNotReset);
    {
        // Default-pool resources still alive make the reset an invalid call.
        std::unique_ptr<DeviceTexture> target = renderTarget(4, 4);
        EXPECT_EQ(mDevice->reset(parameters), DeviceResult::InvalidCall);
        // The texture is released next, which leaves this back buffer handle as the sole obstacle:
        // it blocks a reset too. Both are gone when the block ends.
        std::unique_ptr<Surface> handle(mDevice->getBackBuffer(nullptr));
        target.reset();
        EXPECT_EQ(mDevice->reset(parameters), DeviceResult::InvalidCall);
    }
    // The simulated failure applies to one reset; the next call with the same parameters succeeds.
    mDevice->simulateResetFailure(DeviceResult::OutOfVideoMemory);
    EXPECT_EQ(mDevice->reset(parameters), DeviceResult::OutOfVideoMemory);
    ASSERT_EQ(mDevice->reset(parameters), DeviceResult::Ok);
    EXPECT_EQ(mDevice->testCooperativeLevel(), DeviceResult::Ok);
    EXPECT_EQ(mDevice->getViewport().width, 24);
    // A reset device has Direct3D's default states again.
    EXPECT_EQ(mDevice->getRenderState(RenderState::AlphaBlendEnable), 0u);
    // SetUp had chosen no culling, so this value can only come from the reset.
    EXPECT_EQ(mDevice->getRenderState(RenderState::CullMode), static_cast<uint32_t>(CULL_CCW));
    mBackBuffer.reset(mDevice->getBackBuffer(nullptr));
    EXPECT_EQ(mBackBuffer->getWidth(), 24);
    mDevice->clear(CLEAR_TARGET, 0xFF445566, 1.0f, 0);
    // The last pixel of the 24 x 20 buffer.
    EXPECT_EQ(pixel(23, 19), 0xFF445566u);
    EXPECT_EQ(mDevice->present(), DeviceResult::Ok);
}

// The back buffer is the window's own framebuffer: what is drawn at the top of the back
// buffer is in the window's top row (OpenGL counts the window's rows from the bottom),
// and present copies nothing while the sizes agree.
TEST_F(RenderDeviceGLTest, BackBufferIsTheWindowsFramebuffer) {
    mDevice->clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    quad(0, 0, 1, 1, 0xFFFF0000);
    quad(kSize - 1, kSize - 1, kSize, kSize, 0xFF00FF00);
    ASSERT_EQ(drawQuads(), DeviceResult::Ok);

    // A separate set of GL entry points reads the window directly, without the device's own idea
    // of which row is the top.
    GLApi gl;
    const char* missing = nullptr;
    ASSERT_TRUE(gl.load(missing)) << missing;
    GLint drawBuffer = GL_BACK;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // Asks which buffer of the window is drawn into and reads from that one, instead of assuming
    // the back buffer.
    gl.GetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    gl.ReadBuffer(static_cast<GLenum>(drawBuffer));
    auto windowPixel = [&](int x, int glRow) {
        uint32_t p = 0;
        // On a little-endian machine the bytes blue, green, red, alpha form 0xAARRGGBB; alpha is
        // masked off because just the colour matters here.
        gl.ReadPixels(x, glRow, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &p);
        return p & 0x00FFFFFFu;
    };
    // Row 15 in OpenGL's count is the top row, so red drawn at (0, 0) is found there and green
    // from the bottom right in row 0.
    EXPECT_EQ(windowPixel(0, kSize - 1), 0xFF0000u);
    EXPECT_EQ(windowPixel(kSize - 1, 0), 0x00FF00u);
    EXPECT_EQ(windowPixel(0, 0), 0x000000u);

    const DeviceStatistics before = mDevice->statistics();
    ASSERT_EQ(mDevice->present(), DeviceResult::Ok);
    EXPECT_EQ(mDevice->statistics().presents, before.presents + 1);
    EXPECT_EQ(mDevice->statistics().windowCopies, before.windowCopies);

    // A back buffer of another size than the window is a buffer of its own, copied
    // into the window at present.
    ASSERT_TRUE(resetToBackBufferOfOurOwn());
    mDevice->clear(CLEAR_TARGET, 0xFF102030, 1.0f, 0);
    // Pixel (23, 19) lies outside the 16 x 16 window, so it exists only in the separate buffer.
    EXPECT_EQ(pixel(kSize + 7, kSize + 3), 0xFF102030u);
    ASSERT_EQ(mDevice->present(), DeviceResult::Ok);
    EXPECT_EQ(mDevice->statistics().windowCopies, before.windowCopies + 1);
}

// A copy takes every pixel in its place, rows the right way round, between the window,
// a texture and a back buffer of our own, whatever the colour write mask.
TEST_F(RenderDeviceGLTest, CopySurfaceTakesEveryPixelInPlace) {
    const DeviceFormat format = mBackBuffer->getFormat();
    // Corners and a bar of their own colours, by clears of viewports.
    auto paint = [&](int width, int height) {
        mDevice->setRenderTarget(mBackBuffer.get(), nullptr);
        mDevice->clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // The marks are uneven on purpose: 3 x 2 in the top left, 2 x 1 in the bottom right and a
        // bar in column 5 from row 1 to 6. A copy that is flipped, mirrored or shifted cannot
        // match.
        const std::pair<Viewport, uint32_t> parts[] = {{{0, 0, 3, 2, 0, 1}, 0xFFFF0000},
                                                       {{width - 2, height - 1, 2, 1, 0, 1}, 0xFF00FF00},
                                                       {{5, 1, 1, 6, 0, 1}, 0xFF0000FF}};
        for (const auto& [viewport, color] : parts) {
            mDevice->setViewport(viewport);
            mDevice->clear(CLEAR_TARGET, color, 1.0f, 0);
        }
        mDevice->setViewport(Viewport{0, 0, width, height, 0, 1});
    };
    // Copies back buffer to texture, texture to texture and texture to back buffer, comparing the
    // full image after each step, then tries the copies that must be refused.
    auto copiesBackAndForth = [&](int width, int height) {
        paint(width, height);
        const std::vector<uint32_t> painted = pixels();
        // Confirms that the painting itself worked, as comparing two blank images would prove
        // nothing.
        ASSERT_EQ(painted[0], 0xFFFF0000u) << width;
        ASSERT_EQ(painted[static_cast<size_t>(width * height - 1)], 0xFF00FF00u) << width;
        std::unique_ptr<DeviceTexture> first = renderTarget(width, height, format);
        std::unique_ptr<DeviceTexture> second = renderTarget(width, height, format);
        const int copies = mDevice->statistics().surfaceCopies;
        ASSERT_EQ(mDevice->copySurface(mBackBuffer.get(), first->getSurfaceLevel(0)), DeviceResult::Ok);
        EXPECT_EQ(pixels(first->getSurfaceLevel(0)), painted) << width;
        ASSERT_EQ(mDevice->copySurface(first->getSurfaceLevel(0), second->getSurfaceLevel(0)), DeviceResult::Ok);
        EXPECT_EQ(pixels(second->getSurfaceLevel(0)), painted) << width;
        // Wipes the original, so the match after the third copy must come from the copy.
        mDevice->clear(CLEAR_TARGET, 0xFF808080, 1.0f, 0);
        ASSERT_EQ(mDevice->copySurface(second->getSurfaceLevel(0), mBackBuffer.get()), DeviceResult::Ok);
        EXPECT_EQ(pixels(), painted) << width;
        EXPECT_EQ(mDevice->statistics().surfaceCopies, copies + 3);

        std::unique_ptr<DeviceTexture> smaller = renderTarget(width - 1, height, format);
        // Takes whichever of the two formats the back buffer does not have; same size but other
        // format is refused.
        std::unique_ptr<DeviceTexture> otherFormat = renderTarget(
            width, height, format == DeviceFormat::A8R8G8B8 ? DeviceFormat::X8R8G8B8 : DeviceFormat::A8R8G8B8);
        EXPECT_EQ(mDevice->copySurface(mBackBuffer.get(), smaller->getSurfaceLevel(0)), DeviceResult::InvalidCall);
        EXPECT_EQ(mDevice->copySurface(mBackBuffer.get(), otherFormat->getSurfaceLevel(0)), DeviceResult::InvalidCall);
        EXPECT_EQ(mDevice->copySurface(mBackBuffer.get(), mBackBuffer.get()), DeviceResult::InvalidCall);
        EXPECT_EQ(mDevice->copySurface(nullptr, first->getSurfaceLevel(0)), DeviceResult::InvalidCall);
        // The refused calls must not have been counted as copies.
        EXPECT_EQ(mDevice->statistics().surfaceCopies, copies + 3);
    };

    // A draw that the alpha test drops puts a red-only mask on the device, which the copies
    // do not keep to; drawing goes on into the target that was set.
    mDevice->setRenderState(RenderState::ColorWriteEnable, COLORWRITE_RED);
    // Alpha 0 fails the alpha test, so the draw leaves no pixel and serves to bring the mask into
    // effect.
    quad(0, 0, 1, 1, 0x00FFFFFF);
    drawQuads();
    copiesBackAndForth(kSize, kSize);
    mDevice->setRenderState(RenderState::ColorWriteEnable, 0xF);
    quad(0, 0, 1, 1, 0xFFFFFFFF);
    drawQuads();
    // White needs all channels, so the mask is whole again and the draw went to the back buffer,
    // not to a texture of the last copy.
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFFFu);

    // A back buffer of another size than the window is a buffer of our own.
    ASSERT_TRUE(resetToBackBufferOfOurOwn());
    copiesBackAndForth(kSize + 8, kSize + 4);
}

// Culling keeps Direct3D's sense of the winding on the window and on a render target,
// whose rows lie the other way round in memory.
TEST_F(RenderDeviceGLTest, CullingFollowsTheScreenWindingOnEveryTarget) {
    std::unique_ptr<DeviceTexture> target = renderTarget(kSize, kSize);
    Surface* targets[] = {mBackBuffer.get(), target->getSurfaceLevel(0)};
    struct Case {
        uint32_t cull;
        bool shown;  // the quad's corners run clockwise on screen
    };
    // The quad runs clockwise, so culling counter-clockwise faces keeps it and culling clockwise
    // ones removes it.
    const Case cases[] = {{CULL_NONE, true}, {CULL_CCW, true}, {CULL_CW, false}};
    for (Surface* surface : targets) {
        for (const Case& c : cases) {
            // Both targets are kSize square, so the matrix from SetUp fits either.
            ASSERT_EQ(mDevice->setRenderTarget(surface, nullptr), DeviceResult::Ok);
            mDevice->setRenderState(RenderState::CullMode, c.cull);
            mDevice->clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
            quad(2, 3, 6, 7, 0xFFFFFFFF);
            ASSERT_EQ(drawQuads(), DeviceResult::Ok);
            const bool window = surface == mBackBuffer.get();
            EXPECT_EQ(pixel(3, 4, surface), c.shown ? 0xFFFFFFFFu : 0xFF000000u)
                << (window ? "window" : "render target") << ", cull " << c.cull;
        }
    }
}

TEST_F(RenderDeviceGLTest, LockKeepsPixelsAtThePitch) {
    std::unique_ptr<DeviceTexture> t = texture(3, 2, DeviceFormat::L8, {1, 2, 3, 4, 5, 6}, 3);
    LockedRect locked;
    ASSERT_EQ(t->lockRect(0, locked, 0), DeviceResult::Ok);
    EXPECT_GE(locked.pitch, 3);
    EXPECT_EQ(locked.bits[0], 1);
    // The second row starts one pitch after the first, not three bytes after it, and its third
    // texel is the 6.
    EXPECT_EQ(locked.bits[locked.pitch + 2], 6);
    locked.bits[1] = 9;  // an update of one texel keeps the rest
    // A level that is already locked cannot be locked again until it is unlocked.
    EXPECT_EQ(t->lockRect(0, locked, 0), DeviceResult::InvalidCall);
    ASSERT_EQ(t->unlockRect(0), DeviceResult::Ok);
    ASSERT_EQ(t->lockRect(0, locked, LOCK_READONLY), DeviceResult::Ok);
    EXPECT_EQ(locked.bits[1], 9);
    EXPECT_EQ(locked.bits[locked.pitch], 4);
    t->unlockRect(0);

    std::unique_ptr<DeviceTexture> dxt = texture(8, 8, DeviceFormat::DXT5, std::vector<uint8_t>(64, 0x11), 32);
    ASSERT_EQ(dxt->lockRect(0, locked, 0), DeviceResult::Ok);
    EXPECT_EQ(locked.pitch, 32);  // one row of two 16-byte blocks
    // Four blocks of 16 bytes make 64, so this is the last byte of the second block row.
    EXPECT_EQ(locked.bits[63], 0x11);
    dxt->unlockRect(0);
    std::unique_ptr<DeviceTexture> target = renderTarget(4, 4);
    EXPECT_EQ(target->lockRect(0, locked, 0), DeviceResult::InvalidCall);
}

TEST_F(RenderDeviceGLTest, TextureThatCannotBeCreatedIsReported) {
    LogCapture capture;
    DeviceResult result = DeviceResult::Ok;
    // One past the device's own limit, so the test holds on hardware with any maximum.
    const int tooWide = mDevice->getDeviceCaps().maxTextureWidth + 1;
    EXPECT_EQ(mDevice->createTexture(tooWide, 4, 1, 0, DeviceFormat::A8R8G8B8, Pool::Managed, &result), nullptr);
    EXPECT_EQ(result, DeviceResult::InvalidCall);
    EXPECT_EQ(mDevice->createTexture(0, 4, 1, 0, DeviceFormat::L8, Pool::Managed, &result), nullptr);
    // A depth-stencil format is refused as a managed texture, and on the next line L8 is refused
    // as a render target.
    EXPECT_EQ(mDevice->createTexture(4, 4, 1, 0, DeviceFormat::D24S8, Pool::Managed, &result), nullptr);
    EXPECT_EQ(mDevice->createTexture(4, 4, 1, USAGE_RENDERTARGET, DeviceFormat::L8, Pool::Default, &result), nullptr);
    EXPECT_TRUE(capture.contains("ERROR: Failed to create a " + std::to_string(tooWide) +
                                 "x4 A8R8G8B8 device texture: size out of range"));
    // Four refused textures, one log line for each.
    EXPECT_EQ(capture.lines().size(), 4u);
}

// Shader stages from GLSL text pair with the device's own stages through the shared names.
TEST_F(RenderDeviceGLTest, ShadersFromGlslPairWithFixedStages) {
    // Positions are dotted with rows c0 to c3. The last step applies the device's clip adjustment
    // and turns Direct3D's depth range of 0 to w into OpenGL's -w to w.
    const std::string vertex =
        "#version 330 core\n"
        "layout(location = 0) in vec4 v0;\nlayout(location = 1) in vec4 v1;\n"
        "uniform vec4 qn_VSConst[96];\nuniform vec4 qn_ClipAdjust;\n"
        "out vec4 qn_Color0;\nout vec4 qn_TexCoord0;\n"
        "void main() {\n"
        "  vec4 p = vec4(dot(v0, qn_VSConst[0]), dot(v0, qn_VSConst[1]), dot(v0, qn_VSConst[2]), dot(v0, qn_VSConst[3]));\n"
        "  qn_Color0 = qn_VSConst[4];\n  qn_TexCoord0 = vec4(0.0);\n"
        "  gl_Position = vec4(p.x + qn_ClipAdjust.x * p.w, p.y * qn_ClipAdjust.z + qn_ClipAdjust.y * p.w,\n"
        "                     p.z * 2.0 - p.w, p.w);\n"
        "}\n";
    // A core profile has no built-in alpha test, so the stage does it itself from the two uniforms
    // the device supplies.
    const std::string fragment =
        "#version 330 core\n"
        "in vec4 qn_Color0;\nuniform int qn_AlphaTestEnabled;\nuniform float qn_AlphaRef;\n"
        "layout(location = 0) out vec4 qn_FragColor;\n"
        "void main() {\n  vec4 c = qn_Color0.bgra;\n"
        "  if (qn_AlphaTestEnabled != 0 && c.a < qn_AlphaRef) discard;\n  qn_FragColor = c;\n}\n";
    std::string error;
    std::unique_ptr<DeviceVertexShader> vs(mDevice->createVertexShader(declarationForVertexFormat(21), vertex, 0, error));
    ASSERT_TRUE(vs) << error;
    std::unique_ptr<DevicePixelShader> ps(mDevice->createPixelShader(fragment, error));
    ASSERT_TRUE(ps) << error;
    EXPECT_EQ(mDevice->createPixelShader("not glsl", error), nullptr);
    EXPECT_FALSE(error.empty());

    // The projection goes in as four transposed rows (c0..c3), the colour as c4.
    const Matrix4 m = engineViewProjection(kSize, kSize);
    float constants[5][4];
    for (int r = 0; r < 4; ++r) {
        // The matrix multiplies row vectors, so each register takes a column of it. For 16 units
        // c0 is (0.125, 0, 0, -1.0625), and its dot product with the position gives clip x.
        for (int c = 0; c < 4; ++c) constants[r][c] = m.m[c][r];
    }
    const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(constants[4], color, sizeof(color));
    ASSERT_EQ(mDevice->setVertexShaderConstant(0, &constants[0][0], 5), DeviceResult::Ok);
    // Registers run from 0 to 95; two starting at 95 would need a 96th.
    EXPECT_EQ(mDevice->setVertexShaderConstant(95, &constants[0][0], 2), DeviceResult::InvalidCall);

    mDevice->clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    mDevice->setVertexShader(vs.get());
    // The vertex colour is 0, so the red that appears must come from constant c4.
    quad(2, 2, 3, 3, 0);
    ASSERT_EQ(drawQuads(), DeviceResult::Ok);
    EXPECT_EQ(pixel(2, 2), 0xFFFF0000u);  // fixed-function fragment stage: vertex colour, no texture
    EXPECT_EQ(pixel(3, 3), 0xFF000000u);

    mDevice->setPixelShader(ps.get());
    quad(5, 5, 6, 6, 0);
    drawQuads();
    EXPECT_EQ(pixel(5, 5), 0xFF0000FFu);  // the pixel shader swaps red and blue
    // Taken after the pair has been drawn once, so another draw with the same pair must not link
    // again.
    const int links = mDevice->statistics().programLinks;
    quad(7, 7, 8, 8, 0);
    drawQuads();
    EXPECT_EQ(mDevice->statistics().programLinks, links) << "the pair's program is cached";

    // Back to the fixed vertex stage with the assembled pixel stage.
    mDevice->setVertexFormat(kFvf);
    // Setting the vertex format took the place of the vertex shader. The quad's own red now
    // counts, and the pixel shader still turns it blue.
    quad(9, 9, 10, 10, 0xFFFF0000);
    drawQuads();
    EXPECT_EQ(pixel(9, 9), 0xFF0000FFu);
    // Deleting the pixel shader in use puts the fixed fragment stage back, so the next quad stays
    // red.
    ps.reset();
    quad(11, 11, 12, 12, 0xFFFF0000);
    ASSERT_EQ(drawQuads(), DeviceResult::Ok);
    EXPECT_EQ(pixel(11, 11), 0xFFFF0000u);
}

TEST_F(RenderDeviceGLTest, LinesAndPlainDraws) {
    mDevice->clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The height 3.5 is the middle of row 3 in the engine's units, away from the borders with its
    // neighbours.
    const Vertex line[2] = {{0.0f, 3.5f, 0, 0xFFFFFFFF, 0, 0}, {16.0f, 3.5f, 0, 0xFFFFFFFF, 0, 0}};
    uint8_t* bytes = nullptr;
    ASSERT_EQ(mVertices->lock(0, 0, &bytes, LOCK_DISCARD), DeviceResult::Ok);
    std::memcpy(bytes, line, sizeof(line));
    mVertices->unlock();
    EXPECT_EQ(mDevice->drawPrimitive(PrimitiveType::LineList, 0, 1), DeviceResult::InvalidCall) << "outside a scene";
    mDevice->beginScene();
    EXPECT_EQ(mDevice->beginScene(), DeviceResult::InvalidCall);
    ASSERT_EQ(mDevice->drawPrimitive(PrimitiveType::LineList, 0, 1), DeviceResult::Ok);
    // A line needs vertices 63 and 64, and the buffer ends at 63.
    EXPECT_EQ(mDevice->drawPrimitive(PrimitiveType::LineList, 63, 1), DeviceResult::InvalidCall) << "past the buffer";
    // Two triangles need six indices, so starting at 91 ends at 96, one past the last of the 96.
    EXPECT_EQ(mDevice->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 91, 2), DeviceResult::InvalidCall);
    mDevice->endScene();
    int lit = 0;
    for (int x = 0; x < kSize; ++x) lit += pixel(x, 3) == 0xFFFFFFFFu ? 1 : 0;
    // Line rules may leave out an end pixel, so one unlit pixel is accepted.
    EXPECT_GE(lit, kSize - 1);
    EXPECT_EQ(pixel(5, 1), 0xFF000000u);
}

// Its tests create devices themselves, as the hooks must be set before creation.
class RenderDeviceCreationTest : public ::testing::Test {
protected:
    // The hooks are global, so they go back to their defaults or later tests would inherit the
    // simulated failures.
    void TearDown() override { renderDeviceTestHooks() = RenderDeviceTestHooks(); }
    QN::LogSystem mLogSystem;
};

TEST_F(RenderDeviceCreationTest, VertexProcessingTiersAndCapabilities) {
    std::string why;
    std::unique_ptr<RenderDevice> device = GLTestContext::createDevice(8, 8, why, VertexProcessing::Software);
    if (!device) QN_SKIP_OR_FAIL_WITHOUT_GL(why);
    EXPECT_EQ(device->getVertexProcessing(), VertexProcessing::Software);
    // The low two bytes are the major and minor version: pixel shaders 1.4 here, vertex shaders
    // 1.1 below.
    EXPECT_EQ(device->getDeviceCaps().pixelShaderVersion, 0xFFFF0104u);
    EXPECT_EQ(device->getDeviceCaps().vertexShaderVersion, 0xFFFE0101u);
    EXPECT_GE(device->getDeviceCaps().maxTextureWidth, 2048);
    device.reset();

    renderDeviceTestHooks().failHardware = true;
    renderDeviceTestHooks().failMixed = true;
    EXPECT_FALSE(GLTestContext::createDevice(8, 8, why, VertexProcessing::Hardware));
    EXPECT_NE(why.find("not available"), std::string::npos) << why;
    // Asking for a tier that fails is reported as a failure; it does not quietly become software
    // processing, which still works below.
    EXPECT_FALSE(GLTestContext::createDevice(8, 8, why, VertexProcessing::Mixed));
    renderDeviceTestHooks().hidePixelShader14 = true;
    renderDeviceTestHooks().hideVertexShader11 = true;
    device = GLTestContext::createDevice(8, 8, why, VertexProcessing::Software);
    ASSERT_TRUE(device) << why;
    // With the hooks set the device reports one step lower, 1.3 and 1.0.
    EXPECT_EQ(device->getDeviceCaps().pixelShaderVersion, 0xFFFF0103u);
    EXPECT_EQ(device->getDeviceCaps().vertexShaderVersion, 0xFFFE0100u);
    std::string error;
    // The text is plain GLSL, but the device does not report the pixel shader version needed, so
    // creation is refused.
    EXPECT_EQ(device->createPixelShader("#version 330 core\nvoid main() {}\n", error), nullptr);
    EXPECT_EQ(device->createVertexShader(declarationForVertexFormat(23), "", 0, error), nullptr);
}

TEST(RenderDeviceDeclarationTest, EngineFormats) {
    const VertexDeclaration f21 = declarationForVertexFormat(21);
    ASSERT_EQ(f21.size(), 3u);
    EXPECT_EQ(f21[1].type, VertexElementType::Color);
    // Twelve bytes of position, four of colour and eight of texture coordinates, the size of the
    // Vertex struct above.
    EXPECT_EQ(vertexStride(f21), 24);
    const VertexDeclaration f23 = declarationForVertexFormat(23);
    ASSERT_EQ(f23.size(), 4u);
    // One more element stands between position and colour than in format 21, which moves the
    // colour from index 1 to 2.
    EXPECT_EQ(f23[2].reg, 2);
    EXPECT_EQ(f23[2].type, VertexElementType::Color);
    EXPECT_EQ(vertexStride(f23), 36);
    // A format number without a declaration gives an empty one instead of failing.
    EXPECT_TRUE(declarationForVertexFormat(7).empty());
    EXPECT_EQ(vertexStride(declarationForFvf(0x152)), 36);
}

TEST(GLTestContextTest, GivesACurrentCoreContext) {
    GLTestContext context;
    QN_SKIP_OR_FAIL_WITHOUT_GL_CONTEXT(context, 8, 8);
    EXPECT_NE(context.context().window(), nullptr);
    // A function address can be looked up through the context, which loading the GL entry points
    // depends on.
    EXPECT_NE(context.context().procAddress("glGetString"), nullptr);
}

}  // namespace
