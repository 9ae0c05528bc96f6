/*
 * Drives the render system's shader program calls and checks them by return code, log text and
 * pixels read back from the target. Every program is a plain object handed to the render system,
 * which makes, binds and deletes the shaders in it; the calls that report give 0 for success and 1
 * for refusal. The drawing tests share one order: begin the frame, set the constants, bind the
 * program, render a quad, unbind or bind another program, then read pixels. A second fixture
 * changes the device's reported abilities first, so its tests make the render system themselves.
 */
#include "drawing/shader_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fatal_test.h"
#include "log_capture.h"
#include "platform/render_device_test_hooks.h"
#include "drawing/render_system.h"
#include "render_system_fixture.h"

namespace {

using rendertest::makeQuads;
using rendertest::readMedia;

// Format 23: v0 position, v1 normal, v2 colour, v3 texture coordinate.
constexpr char kProjectingVs[] =
    "vs.1.1\n"
    "m4x4 oPos, v0, c0\n"
    "mov oD0, v2\n"
    "mov oT0, v3\n";
// The same, moved 4 workspace units to the right first.
constexpr char kMovingVs[] =
    "vs.1.1\n"
    "def c10, 4.0, 0.0, 0.0, 0.0\n"
    "add r0, v0, c10\n"
    "m4x4 oPos, r0, c0\n"
    "mov oD0, v2\n";
// Ignores the vertex colour and writes its own c0, so a white quad drawn through it must come out
// as 0xFF0000.
constexpr char kRedPs[] =
    "ps.1.4\n"
    "def c0, 1.0, 0.0, 0.0, 1.0\n"
    "mov r0, c0\n";

class ShaderProgramTest : public rendertest::RenderSystemFixture {
protected:
    // A skip in the base SetUp returns from that function only, so it has to be checked here
    // before a render system is made.
    void SetUp() override {
        RenderSystemFixture::SetUp();
        if (IsSkipped()) return;
        createRenderSystem();
    }
    void TearDown() override {
        // There is no render system after a skipped SetUp. The result of the deletes is ignored
        // because a program lacking either shader gives 1, which is the usual state here. They run
        // before the base TearDown, while the render system can still take the shaders back.
        if (mRender) {
            for (QN::ShaderProgram* program : {&mProgram, &mOther}) mRender->deleteShaderProgram(program);
        }
        RenderSystemFixture::TearDown();
    }
    // Sets "projMat" for the program's vertex shader.
    void setProjection(QN::ShaderProgram& program) {
        // Four registers of four floats carry the whole 4x4 matrix into c0 to c3, which the m4x4
        // instruction of the vertex shaders reads. The matrix is taken as it stands at the call,
        // so a later change of view needs another call. A failed assertion leaves only this
        // helper, not the test.
        QN::ShaderConstantHandle handle;
        ASSERT_EQ(mRender->getShaderConstant(&program, &handle, "projMat", 0), 0);
        ASSERT_EQ(mRender->setShaderConstant(handle, &mRender->getProjectionMatrix().m[0][0], 4), 0);
    }

    QN::ShaderProgram mProgram;
    QN::ShaderProgram mOther;
};

TEST_F(ShaderProgramTest, NewProgramHasNoShaders) {
    EXPECT_FALSE(mProgram.isValid());
    EXPECT_FALSE(mProgram.hasPixelShader());
    EXPECT_FALSE(mProgram.getVertexShader().isValid());
    EXPECT_EQ(mProgram.getVertexShader().getHandle(), nullptr);
}

TEST_F(ShaderProgramTest, LoadsShaderTextsByName) {
    mFiles.add("/shaders/red.psh", kRedPs, "red_ps");
    mFiles.add("/shaders/project.vsh", kProjectingVs, "project_vs");
    EXPECT_EQ(mRender->loadShaderProgram(&mProgram, "red_ps", "project_vs"), 0);
    EXPECT_TRUE(mProgram.isValid());
    EXPECT_TRUE(mProgram.hasPixelShader());
    EXPECT_TRUE(mProgram.getVertexShader().isValid());
    EXPECT_EQ(mRender->loadShaderProgram(nullptr, "red_ps", "project_vs"), 1);
}

TEST_F(ShaderProgramTest, MissingPixelShaderFileStopsBeforeTheVertexShader) {
    mFiles.add("/shaders/project.vsh", kProjectingVs, "project_vs");
    // Gives the program a vertex shader first, so that the failed load below has an existing
    // handle to keep.
    ASSERT_EQ(mRender->loadShaderProgram(&mProgram, nullptr, "project_vs"), 0);
    QN::platform::DeviceVertexShader* before = mProgram.getVertexShader().getHandle();
    ASSERT_NE(before, nullptr);

    LogCapture capture;
    EXPECT_EQ(mRender->loadShaderProgram(&mProgram, "missing_ps", "project_vs"), 1);
    EXPECT_TRUE(capture.contains("ERROR. Failed to shader file missing_ps"));
    // The vertex shader is still there, so validity follows the outcome of the load and not merely
    // the presence of a shader.
    EXPECT_FALSE(mProgram.isValid());
    // The vertex shader was not made again.
    EXPECT_EQ(mProgram.getVertexShader().getHandle(), before);
    EXPECT_TRUE(mProgram.getVertexShader().isValid());

    capture.clear();
    // A null pixel shader name skips that stage, so this load gets as far as the missing vertex
    // file.
    EXPECT_EQ(mRender->loadShaderProgram(&mOther, nullptr, "missing_vs"), 1);
    EXPECT_TRUE(capture.contains("ERROR. Failed to shader file missing_vs"));
    EXPECT_FALSE(mOther.isValid());
}

TEST_F(ShaderProgramTest, AssemblyErrorsAreLoggedWithTheAssemblersText) {
    struct Case {
        const char* pixel;
        const char* vertex;
        const char* prefix;
    };
    // The third row has a good pixel text and a bad vertex text, so the error must come from the
    // second stage and the program must still end up invalid.
    const Case cases[] = {
        {"ps.1.4\nmov r0, c0\nfrobnicate r0, r1\n", nullptr, "ERROR: Failed to create pixel shader: line "},
        {nullptr, "vs.1.1\nm4x4 oPos, v0\n", "ERROR: Failed to create vertex shader: line "},
        {"ps.1.4\nmov r0, c0\n", "vs.1.1\nbogus\n", "ERROR: Failed to create vertex shader: line "},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        EXPECT_EQ(mRender->createShaderProgram(&mProgram, c.pixel, c.vertex), 1) << c.prefix;
        EXPECT_FALSE(mProgram.isValid());
        bool found = false;
        // A search limited to position 0 means "starts with": the rest of the line is the
        // assembler's own text and is not compared.
        for (const std::string& line : capture.lines()) found = found || line.rfind(c.prefix, 0) == 0;
        EXPECT_TRUE(found) << c.prefix;
    }
    // A vertex program given as the pixel shader is refused without a message.
    LogCapture capture;
    EXPECT_EQ(mRender->createShaderProgram(&mProgram, kProjectingVs, nullptr), 1);
    EXPECT_FALSE(mProgram.hasPixelShader());
}

TEST_F(ShaderProgramTest, DeleteReportsMissingShaders) {
    EXPECT_EQ(mRender->deleteShaderProgram(nullptr), 1);
    EXPECT_EQ(mRender->deleteShaderProgram(&mProgram), 1);
    EXPECT_FALSE(mProgram.isValid());

    ASSERT_EQ(mRender->createShaderProgram(&mProgram, kRedPs, kProjectingVs), 0);
    EXPECT_EQ(mRender->deleteShaderProgram(&mProgram), 0);
    EXPECT_FALSE(mProgram.isValid());
    EXPECT_FALSE(mProgram.hasPixelShader());
    EXPECT_FALSE(mProgram.getVertexShader().isValid());

    // A pixel-only program lacks its vertex shader.
    ASSERT_EQ(mRender->createShaderProgram(&mProgram, kRedPs, nullptr), 0);
    // The 1 reports the absent vertex shader, not a failed delete: the pixel shader is gone all
    // the same, as the next line checks.
    EXPECT_EQ(mRender->deleteShaderProgram(&mProgram), 1);
    EXPECT_FALSE(mProgram.hasPixelShader());
}

TEST_F(ShaderProgramTest, ConstantHandlesIncludeRegisterZero) {
    QN::ShaderConstantHandle handle;
    const float data[16] = {};
    // Register 0 is a valid target, so a handle needs its resolved flag to tell "c0" from "never
    // looked up".
    EXPECT_EQ(mRender->setShaderConstant(handle, data, 4), 1);  // never resolved
    EXPECT_EQ(mRender->getShaderConstant(nullptr, &handle, "projMat", 0), 1);
    EXPECT_FALSE(handle.resolved);

    // The program has no shaders at this point, so a lookup needs only a non-null program. The
    // register comes from the last argument: 0 here, 4 for the offsets below.
    ASSERT_EQ(mRender->getShaderConstant(&mProgram, &handle, "projMat", 0), 0);
    EXPECT_TRUE(handle.resolved);
    EXPECT_EQ(handle.reg, 0u);
    EXPECT_EQ(mRender->setShaderConstant(handle, data, 4), 0);
    EXPECT_EQ(mRender->setShaderConstant(handle, nullptr, 4), 1);
    EXPECT_EQ(mRender->setShaderConstant(handle, data, 0), 1);

    QN::ShaderConstantHandle offsets;
    ASSERT_EQ(mRender->getShaderConstant(&mProgram, &offsets, "offsetTable", 4), 0);
    EXPECT_EQ(offsets.reg, 4u);
    EXPECT_EQ(mRender->setShaderConstant(offsets, data, 1), 0);
    // Past the last register the device refuses.
    QN::ShaderConstantHandle last;
    mRender->getShaderConstant(&mProgram, &last, "last", 95);
    // Four registers from 95 would reach 98, so the end of the range counts and not just its
    // start.
    EXPECT_EQ(mRender->setShaderConstant(last, data, 4), 1);
}

// Pixel constants are a file of their own: c0 of the vertex stage is another register, and
// a def in the text wins over a value set from outside.
TEST_F(ShaderProgramTest, PixelConstantsAreSetApartFromTheVertexOnes) {
    // The output is c0 + c1 with c1 fixed to blue, so the drawn colour tells what c0 holds.
    constexpr char kConstantPs[] =
        "ps.1.4\n"
        "def c1, 0.0, 0.0, 1.0, 1.0\n"
        "add r0, c0, c1\n";
    ASSERT_EQ(mRender->createShaderProgram(&mProgram, kConstantPs, nullptr), 0);
    QN::ShaderConstantHandle vertexC0, pixelC0, pixelC1;
    ASSERT_EQ(mRender->getShaderConstant(&mProgram, &vertexC0, "v", 0), 0);
    EXPECT_EQ(vertexC0.stage, QN::ShaderStage::Vertex);
    ASSERT_EQ(mRender->getShaderConstant(&mProgram, &pixelC0, "p0", 0, QN::ShaderStage::Pixel), 0);
    ASSERT_EQ(mRender->getShaderConstant(&mProgram, &pixelC1, "p1", 1, QN::ShaderStage::Pixel), 0);
    EXPECT_EQ(pixelC0.stage, QN::ShaderStage::Pixel);

    const float white[4] = {1, 1, 1, 1};
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    struct Step {
        const QN::ShaderConstantHandle& handle;
        const float* value;
        uint32_t expected;
    };
    // The order matters, as each value stays set for the following steps. White in vertex c0
    // leaves 0 + blue = 0x0000FF; red in pixel c0 gives red + blue = 0xFF00FF. If green replaced
    // the def of c1, the last step would give red + green = 0xFFFF00.
    const Step steps[] = {
        {vertexC0, white, 0x0000FFu},  // pixel c0 still 0
        {pixelC0, red, 0xFF00FFu},
        {pixelC1, green, 0xFF00FFu},  // the def wins
    };
    mRender->beginFrame();
    for (const Step& step : steps) {
        EXPECT_EQ(mRender->setShaderConstant(step.handle, step.value, 1), 0);
        ASSERT_EQ(mRender->setShaderProgram(&mProgram), 0);
        auto quad = makeQuads(2, 2, 6, 6, 0xFFFFFFFFu);
        mRender->render(quad.get());
        mRender->unsetShaderProgram(&mProgram);
        EXPECT_EQ(pixel(3, 3), step.expected);
    }
    mRender->endScene();

    // The pixel file holds c0..c7.
    const float data[8] = {};
    // The eight floats are enough for two registers, so writing two from c7 is refused for
    // reaching c8 and not for lack of data.
    QN::ShaderConstantHandle last;
    mRender->getShaderConstant(&mProgram, &last, "c7", 7, QN::ShaderStage::Pixel);
    EXPECT_EQ(mRender->setShaderConstant(last, data, 1), 0);
    EXPECT_EQ(mRender->setShaderConstant(last, data, 2), 1);
    QN::ShaderConstantHandle past;
    mRender->getShaderConstant(&mProgram, &past, "c8", 8, QN::ShaderStage::Pixel);
    EXPECT_EQ(mRender->setShaderConstant(past, data, 1), 1);
}

TEST_F(ShaderProgramTest, VertexShaderDrawsThroughProjMat) {
    ASSERT_EQ(mRender->createShaderProgram(&mProgram, nullptr, kProjectingVs), 0);
    mRender->beginFrame();
    // Under a moved camera too: the registers hold the whole view-projection.
    QN::ViewTransform camera;
    camera.mPosition = QN::Vector2<float>(2, 3);
    // The default view leaves the quad at (5, 7); the camera at (2, 3) shifts it to (7, 10).
    for (const QN::ViewTransform& view : {QN::ViewTransform(), camera}) {
        mRender->setViewTransform(view);
        // Wipes the previous pass, so the checks for 0 around the quad see only what this pass
        // drew.
        device().clear(QN::platform::CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // Has to follow setViewTransform, or the registers would keep the matrix of the previous
        // view.
        setProjection(mProgram);
        ASSERT_EQ(mRender->setShaderProgram(&mProgram), 0);
        auto quad = makeQuads(5, 7, 6, 8, 0xFF00FF00u);
        mRender->render(quad.get());
        mRender->unsetShaderProgram(&mProgram);
        const int x = 5 + static_cast<int>(view.mPosition.x);
        const int y = 7 + static_cast<int>(view.mPosition.y);
        EXPECT_EQ(pixel(x, y), 0x00FF00u) << "camera at " << view.mPosition.x;
        // The quad covers a single pixel, so an offset of one pixel in either axis would show in
        // these neighbours.
        EXPECT_EQ(pixel(x - 1, y), 0u);
        EXPECT_EQ(pixel(x, y + 1), 0u);
    }
    mRender->endScene();
}

TEST_F(ShaderProgramTest, PixelOnlyProgramUsesTheFixedFunctionVertices) {
    ASSERT_EQ(mRender->createShaderProgram(&mOther, nullptr, kMovingVs), 0);
    ASSERT_EQ(mRender->createShaderProgram(&mProgram, kRedPs, nullptr), 0);
    EXPECT_TRUE(mProgram.isValid());
    mRender->beginFrame();
    // Constants are set before the program is bound, so they belong to the device's registers and
    // not to the binding.
    setProjection(mOther);
    ASSERT_EQ(mRender->setShaderProgram(&mOther), 0);
    auto moved = makeQuads(2, 2, 3, 3, 0xFFFFFFFFu);
    mRender->render(moved.get());
    // Binding the next program draws the open batch with the moving shader.
    ASSERT_EQ(mRender->setShaderProgram(&mProgram), 0);
    // The shader adds 4 to x, so the quad given at (2, 2) lands at (6, 2) and its own place stays
    // black.
    EXPECT_EQ(pixel(6, 2), 0xFFFFFFu);
    EXPECT_EQ(pixel(2, 2), 0u);

    auto plain = makeQuads(2, 8, 3, 9, 0xFFFFFFFFu);
    mRender->render(plain.get());
    mRender->unsetShaderProgram(&mProgram);
    EXPECT_EQ(pixel(2, 8), 0xFF0000u);
    // A moving shader left bound would have put this quad at x = 2 + 4 = 6.
    EXPECT_EQ(pixel(6, 8), 0u);

    // Unbound: fixed-function colours again.
    mRender->render(plain.get());
    mRender->flush();
    EXPECT_EQ(pixel(2, 8), 0xFFFFFFu);
    // A null program binds neither shader.
    EXPECT_EQ(mRender->setShaderProgram(nullptr), 0);
    mRender->endScene();
}

TEST_F(ShaderProgramTest, BuiltInDistortionProgramIsMadeAtInit) {
    EXPECT_TRUE(mRender->getDistortionProgram().isValid());
    EXPECT_TRUE(mRender->getDistortionProgram().hasPixelShader());
    EXPECT_FALSE(mRender->getDistortionProgram().getVertexShader().isValid());
}

TEST_F(ShaderProgramTest, DemoShaderTextsAssemble) {
    struct Case {
        const char* pixel;
        const char* vertex;
    };
    const Case cases[] = {
        {"shaders/yuv2rgb_ps.psh", "shaders/yuv2rgb_vs.vsh"},
        {"shaders/blur_ps.psh", "shaders/blur_vs.vsh"},
        {"shaders/grayscale_ps.psh", nullptr},
    };
    for (const Case& c : cases) {
        const std::string pixel = readMedia(c.pixel);
        const std::string vertex = c.vertex != nullptr ? readMedia(c.vertex) : std::string();
        ASSERT_FALSE(pixel.empty()) << c.pixel;
        LogCapture capture;
        // A missing vertex file must be passed as null, since an empty string would be a text to
        // assemble and not an absent stage.
        EXPECT_EQ(mRender->createShaderProgram(&mProgram, pixel.c_str(), c.vertex ? vertex.c_str() : nullptr), 0)
            << c.pixel << (capture.lines().empty() ? "" : ": " + capture.lines().back());
        EXPECT_TRUE(mProgram.isValid()) << c.pixel;
    }
}

// Unlike the fixture above, SetUp makes no render system: the hooks have to be set before the
// device is created.
class ShaderProgramCapsTest : public rendertest::RenderSystemFixture {
protected:
    void TearDown() override {
        // The hooks are one shared object, so they go back to their defaults here or the next
        // test's device would inherit them.
        QN::platform::renderDeviceTestHooks() = QN::platform::RenderDeviceTestHooks();
        RenderSystemFixture::TearDown();
    }
};

TEST_F(ShaderProgramCapsTest, MissingShaderVersionsMakeNoShaders) {
    QN::platform::RenderDeviceTestHooks& hooks = QN::platform::renderDeviceTestHooks();
    hooks.hidePixelShader14 = true;
    hooks.hideVertexShader11 = true;
    createRenderSystem();
    EXPECT_FALSE(mRender->getDistortionProgram().isValid());
    QN::ShaderProgram program;
    // Starts after the render system is made, so messages from its creation cannot upset the check
    // for an empty log.
    LogCapture capture;
    EXPECT_EQ(mRender->createShaderProgram(&program, kRedPs, nullptr), 1);
    EXPECT_EQ(mRender->createShaderProgram(&program, nullptr, kProjectingVs), 1);
    EXPECT_FALSE(program.isValid());
    EXPECT_FALSE(capture.contains("ERROR: Failed to create pixel shader: "));
    // Texts are not even assembled.
    EXPECT_EQ(mRender->createShaderProgram(&program, "ps.1.4\nnonsense\n", nullptr), 1);
    // Bad text would have logged an assembler error, so the empty log shows that the version check
    // comes first.
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(mRender->deleteShaderProgram(&program), 1);
}

TEST_F(ShaderProgramCapsTest, SoftwareDeviceStillMakesVertexShaders) {
    QN::platform::RenderDeviceTestHooks& hooks = QN::platform::renderDeviceTestHooks();
    // With hardware and mixed vertex processing both failing, device creation falls back to
    // software.
    hooks.failHardware = true;
    hooks.failMixed = true;
    createRenderSystem();
    ASSERT_EQ(device().getVertexProcessing(), QN::platform::VertexProcessing::Software);
    QN::ShaderProgram program;
    EXPECT_EQ(mRender->createShaderProgram(&program, nullptr, kProjectingVs), 0);
    mRender->deleteShaderProgram(&program);
}

TEST_F(ShaderProgramCapsTest, UnknownVertexFormatIsFatal) {
    // The format is changed after the render system exists, so it is looked up when the vertex
    // shader is made. The texts here are written for format 23; 22 has no declaration and ends in
    // the fatal error.
    QN_EXPECT_FATAL(
        {
            createRenderSystem();
            mConfig->setVertexFormat(22);
            QN::ShaderProgram program;
            mRender->createShaderProgram(&program, nullptr, kProjectingVs);
        },
        "Unknown vertex shader declaration!");
}

}  // namespace
