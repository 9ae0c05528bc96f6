// The post-processing renderer: both programs from the demo's shader texts with their
// constants, a program that fails alone, and what the grayscale and blur passes draw.
#include "game_post_processing_renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app_state_manager.h"
#include "game_app_fixture.h"
#include "log_capture.h"
#include "marketing_tools.h"
#include "plain_app_state.h"
#include "render_system_fixture.h"

namespace {

using rendertest::makeQuads;
using rendertest::readMedia;

struct ShaderFile {
    const char* name;
    // Rooted, as the test's file store wants it; path + 1 drops the slash for readMedia.
    const char* path;
};
// Three texts for two programs: the blur has a vertex and a pixel shader, the grayscale a pixel
// shader alone.
const ShaderFile kDemoShaders[] = {
    {"blur_ps", "/shaders/blur_ps.psh"},
    {"blur_vs", "/shaders/blur_vs.vsh"},
    {"grayscale_ps", "/shaders/grayscale_ps.psh"},
};

// Puts the shader texts in place before a renderer exists, because init() reads them. Each test
// then makes its own renderer in mPost, directly or through makeRenderer.
class PostProcessingTest : public rendertest::RenderSystemFixture {
protected:
    void SetUp() override {
        RenderSystemFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before a render system is made.
        if (IsSkipped()) return;
        createRenderSystem();
        for (const ShaderFile& file : kDemoShaders) {
            const std::string text = readMedia(file.path + 1);
            // A fatal failure in SetUp keeps the test body from running, so a missing media file
            // shows up here and not as an invalid program later.
            ASSERT_FALSE(text.empty()) << file.path;
            mFiles.add(file.path, text, file.name);
        }
    }
    // The programs and the renderer go before the base fixture takes down the render system they
    // were made with. mPost is null if the test was skipped or has already reset it.
    void TearDown() override {
        if (mPost != nullptr) mPost->deleteShaderPrograms();
        mPost.reset();
        RenderSystemFixture::TearDown();
    }
    // The reference is good until the next call or TearDown, since both destroy the renderer
    // behind it.
    HOG::GamePostProcessingRenderer& makeRenderer() {
        if (mPost != nullptr) mPost->deleteShaderPrograms();
        // Assigning the new renderer alone would construct it while the old one still existed. The
        // class keeps one instance pointer, set on construction and cleared on destruction, so the
        // two lives must not overlap.
        mPost.reset();
        mPost = std::make_unique<HOG::GamePostProcessingRenderer>();
        mPost->init();
        return *mPost;
    }
    // Point sampling on every stage the blur reads, so each texel covers whole pixels.
    void usePointFilteringOnAllStages() {
        for (int stage = 0; stage < HOG::BlurPostProcessing::kTaps; ++stage) {
            device().setTextureStageState(stage, QN::platform::TextureStageState::MagFilter, QN::platform::TEXF_POINT);
            device().setTextureStageState(stage, QN::platform::TextureStageState::MinFilter, QN::platform::TEXF_POINT);
        }
    }

    std::unique_ptr<HOG::GamePostProcessingRenderer> mPost;
};

// Channels of 0xRRGGBB within a tolerance: the constants and texels are 8-bit.
::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance = 2) {
    // Visits blue, green and red at shifts 0, 8 and 16. The top byte is left out, so alpha can't
    // make a comparison fail.
    for (int shift = 0; shift <= 16; shift += 8) {
        // Signed, because the difference below may be negative and would wrap around in uint32_t.
        // With a tolerance of 2, 0x4E is near 0x4C and 0x4F is not.
        const int a = static_cast<int>((actual >> shift) & 0xFFu);
        const int e = static_cast<int>((expected >> shift) & 0xFFu);
        if (std::abs(a - e) > tolerance) {
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(PostProcessingTest, TheDemoShadersMakeBothProgramsWithEachConstantInItsStage) {
    // Constructed by hand and not by makeRenderer, which would call init() at once and hide the
    // state before it.
    mPost = std::make_unique<HOG::GamePostProcessingRenderer>();
    HOG::GamePostProcessingRenderer& post = *mPost;
    EXPECT_EQ(HOG::GamePostProcessingRenderer::getInstancePtr(), &post);
    EXPECT_FALSE(post.getBlur().getProgram().isValid());
    EXPECT_FALSE(post.getGrayscaleProgram().isValid());
    EXPECT_FALSE(post.getSaturation().resolved);
    EXPECT_TRUE(post.getBlur().getOffsets().empty());

    LogCapture capture;
    post.init();
    // front() is evaluated only when the expectation fails, and then there is at least one line.
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
    QN::ShaderProgram& blur = post.getBlur().getProgram();
    EXPECT_TRUE(blur.isValid());
    EXPECT_TRUE(blur.hasPixelShader());
    EXPECT_TRUE(blur.getVertexShader().isValid());
    QN::ShaderProgram& grayscale = post.getGrayscaleProgram();
    EXPECT_TRUE(grayscale.isValid());
    EXPECT_TRUE(grayscale.hasPixelShader());
    // The grayscale program is valid without a vertex shader of its own, unlike the blur, which
    // needs both.
    EXPECT_FALSE(grayscale.getVertexShader().isValid());

    // Register 1 is the blur's factor in the pixel stage, not a row of its projection.
    struct Case {
        const char* name;
        // A reference into the renderer, so the table must be used before mPost is reset.
        const QN::ShaderConstantHandle& handle;
        uint32_t reg;
        QN::ShaderStage stage;
    };
    // projMat is a 4 x 4 matrix and fills vertex registers 0 to 3, so offsetTable starts at 4.
    // blurFactor and brightness share pixel register 1 without a clash, as they belong to
    // different programs.
    const Case cases[] = {
        {"projMat", post.getBlur().getProjMat(), 0, QN::ShaderStage::Vertex},
        {"offsetTable", post.getBlur().getOffsetTable(), 4, QN::ShaderStage::Vertex},
        {"blurFactor", post.getBlur().getBlurFactor(), 1, QN::ShaderStage::Pixel},
        {"saturation", post.getSaturation(), 0, QN::ShaderStage::Pixel},
        {"brightness", post.getBrightness(), 1, QN::ShaderStage::Pixel},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.handle.resolved) << c.name;
        EXPECT_EQ(c.handle.reg, c.reg) << c.name;
        EXPECT_EQ(c.handle.stage, c.stage) << c.name;
    }

    // Deleting the programs leaves the renderer itself alive, so the references blur and grayscale
    // can still be asked about their state until the reset below.
    post.deleteShaderPrograms();
    EXPECT_FALSE(blur.isValid());
    EXPECT_FALSE(blur.hasPixelShader());
    EXPECT_FALSE(blur.getVertexShader().isValid());
    EXPECT_FALSE(grayscale.isValid());
    EXPECT_FALSE(grayscale.hasPixelShader());
    // Reset here and not in TearDown, so that the cleared instance pointer can be seen.
    mPost.reset();
    EXPECT_EQ(HOG::GamePostProcessingRenderer::getInstancePtr(), nullptr);
}

TEST_F(PostProcessingTest, AShaderThatFailsLeavesOnlyItsOwnProgramInvalidAndItsConstantsUnresolved) {
    struct Case {
        const char* path;  // the file changed, under its own name
        const char* text;  // null: the file is missing
        bool blurValid;
        bool grayscaleValid;
        const char* logged;  // the start of the line
    };
    const Case cases[] = {
        {"/shaders/grayscale_ps.psh", "ps.1.4\ntexld r0, t0\nmul r0, r0, v9\n", true, false,
         "ERROR: Failed to create pixel shader: line 3"},
        {"/shaders/grayscale_ps.psh", nullptr, true, false, "ERROR. Failed to shader file grayscale_ps"},
        {"/shaders/blur_vs.vsh", "vs.1.1\nm4x4 oPos, v0\n", false, true,
         "ERROR: Failed to create vertex shader: line 2"},
        {"/shaders/blur_ps.psh", nullptr, false, true, "ERROR. Failed to shader file blur_ps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.text == nullptr ? " missing" : " malformed"));
        if (c.text != nullptr) {
            mFiles.add(c.path, c.text);
        } else {
            mFiles.remove(c.path);
        }
        // Has to exist before the renderer is made, because init() writes the lines it looks for.
        LogCapture capture;
        HOG::GamePostProcessingRenderer& post = makeRenderer();
        bool logged = false;
        // rfind with position 0 can match only at the start, so this asks whether the line begins
        // with the expected text. One such line is enough, and others may stand beside it.
        for (const std::string& line : capture.lines()) logged = logged || line.rfind(c.logged, 0) == 0;
        EXPECT_TRUE(logged) << c.logged;
        EXPECT_EQ(post.getBlur().getProgram().isValid(), c.blurValid);
        // A program's constants resolve together or not at all. With blur_ps missing, projMat
        // stays unresolved too, although the vertex shader it belongs to is intact.
        EXPECT_EQ(post.getBlur().getProjMat().resolved, c.blurValid);
        EXPECT_EQ(post.getBlur().getOffsetTable().resolved, c.blurValid);
        EXPECT_EQ(post.getBlur().getBlurFactor().resolved, c.blurValid);
        EXPECT_EQ(post.getGrayscaleProgram().isValid(), c.grayscaleValid);
        EXPECT_EQ(post.getSaturation().resolved, c.grayscaleValid);
        EXPECT_EQ(post.getBrightness().resolved, c.grayscaleValid);
        // A pass of an invalid program binds nothing.
        mRender->beginFrame();
        EXPECT_EQ(post.beginGrayscale(0.0f, 0.0f), c.grayscaleValid);
        // An end call belongs only to a begin that returned true.
        if (c.grayscaleValid) post.endGrayscale();
        // A null texture will do, as no quad is drawn between begin and end.
        EXPECT_EQ(post.beginBlur(nullptr, 1.0f), c.blurValid);
        if (c.blurValid) post.endBlur();
        mRender->endScene();
        // Back to the demo's text for the next case.
        for (const ShaderFile& file : kDemoShaders) {
            // Puts back just the file this case changed. Otherwise the broken grayscale of the
            // first two cases would still be there in the third, which expects it to be valid.
            if (std::string(file.path) == c.path) mFiles.add(file.path, readMedia(file.path + 1));
        }
    }
}

TEST_F(PostProcessingTest, GrayscaleDrawsTheColourTowardItsLuminanceWithTheBrightnessAdded) {
    HOG::GamePostProcessingRenderer& post = makeRenderer();
    ASSERT_TRUE(post.getGrayscaleProgram().isValid());
    // With a single texel, filtering and texture coordinates have no influence on the colour
    // drawn.
    QN::Texture* red = makeTexture(1, 1, {0xFFFF0000u});
    QN::Texture* green = makeTexture(1, 1, {0xFF00FF00u});
    QN::Texture* white = makeTexture(1, 1, {0xFFFFFFFFu});
    // Luminance weights 0.299, 0.587, 0.114 of the texel times the vertex colour.
    struct Case {
        const char* what;
        QN::Texture* texture;
        uint32_t vertexColour;
        float saturation;
        float brightness;
        uint32_t expected;
    };
    // Full red gives 0.299 * 255 = 76, or 0x4C, in all three channels. Half saturation lies midway
    // to the original colour: red (76 + 255) / 2 = 165, or 0xA5, the others 38, or 0x26. A
    // brightness of 0.25 adds 64, so 76 becomes 140, or 0x8C, and -1 takes every channel down to
    // 0.
    const Case cases[] = {
        {"red, no saturation", red, 0xFFFFFFFFu, 0.0f, 0.0f, 0x4C4C4Cu},
        {"red, full saturation", red, 0xFFFFFFFFu, 1.0f, 0.0f, 0xFF0000u},
        {"red, half saturation", red, 0xFFFFFFFFu, 0.5f, 0.0f, 0xA52626u},
        {"green, no saturation", green, 0xFFFFFFFFu, 0.0f, 0.0f, 0x969696u},
        {"white in a blue vertex colour", white, 0xFF0000FFu, 0.0f, 0.0f, 0x1D1D1Du},
        {"red, no saturation, brighter", red, 0xFFFFFFFFu, 0.0f, 0.25f, 0x8C8C8Cu},
        {"red, full saturation, all dark", red, 0xFFFFFFFFu, 1.0f, -1.0f, 0x000000u},
    };
    mRender->beginFrame();
    for (const Case& c : cases) {
        // Back to black, so that a case whose quad was not drawn can't pass on the pixels of the
        // one before.
        device().clear(QN::platform::CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        ASSERT_TRUE(post.beginGrayscale(c.saturation, c.brightness)) << c.what;
        auto quad = makeQuads(2, 2, 10, 10, c.vertexColour, c.texture);
        mRender->render(quad.get());
        // The pixels are read straight after this with no flush in between, so ending the pass has
        // to draw the quad while the grayscale program is still in use.
        post.endGrayscale();
        EXPECT_TRUE(near(pixel(5, 5), c.expected)) << c.what;
        // Outside the quad, so the clear colour must remain: brightness may not lift the
        // background. It compares with 0 because pixel() gives no alpha.
        EXPECT_EQ(pixel(12, 12), 0u) << c.what;
    }
    // After the pass the same quad keeps its colour.
    auto plain = makeQuads(2, 2, 10, 10, 0xFFFFFFFFu, red);
    // The last case left (5, 5) black, so the red found there can only come from this quad.
    // Without a pass to end, the flush has to be asked for.
    mRender->render(plain.get());
    mRender->flush();
    EXPECT_TRUE(near(pixel(5, 5), 0xFF0000u));
    mRender->endScene();
}

TEST_F(PostProcessingTest, BlurMixesThePixelsOwnTexelWithTheMeanOfItsFourTaps) {
    HOG::GamePostProcessingRenderer& post = makeRenderer();
    ASSERT_TRUE(post.getBlur().getProgram().isValid());
    // One white texel at (1, 1) of a 4 x 4 black texture, drawn over the whole 16 x 16
    // frame: each texel covers 4 x 4 pixels.
    std::vector<uint32_t> texels(16, 0xFF000000u);
    // Row 1, column 1, in rows of four.
    texels[1 * 4 + 1] = 0xFFFFFFFFu;
    QN::Texture* texture = makeTexture(4, 4, texels);
    // Taps one texel right and down.
    post.getBlur().setTapOffsets(0.25f, 0.25f);
    struct Case {
        float factor;
        uint32_t atTheTexel;  // pixel (6, 6), in texel (1, 1)
        uint32_t upLeft;      // pixel (2, 2), in texel (0, 0): its taps reach (1, 1)
        uint32_t downRight;   // pixel (10, 10), in texel (2, 2): they do not
    };
    // Factor 0 shows the texel itself and factor 1 the mean of the taps. One tap in four lands on
    // the white texel, which gives 255 / 4 = 64, or 0x40. At factor 0.5 the white texel becomes
    // (255 + 64) / 2 = 159, or 0x9F, and its black neighbour 64 / 2 = 32, or 0x20.
    const Case cases[] = {
        {0.0f, 0xFFFFFFu, 0x000000u, 0x000000u},
        {1.0f, 0x404040u, 0x404040u, 0x000000u},
        {0.5f, 0x9F9F9Fu, 0x202020u, 0x000000u},
    };
    mRender->beginFrame();
    usePointFilteringOnAllStages();
    for (const Case& c : cases) {
        device().clear(QN::platform::CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        ASSERT_TRUE(post.beginBlur(texture, c.factor));
        auto quad = makeQuads(0, 0, 16, 16, 0xFFFFFFFFu, texture);
        mRender->render(quad.get());
        post.endBlur();
        EXPECT_TRUE(near(pixel(6, 6), c.atTheTexel, 3)) << "factor " << c.factor;
        EXPECT_TRUE(near(pixel(2, 2), c.upLeft, 3)) << "factor " << c.factor;
        EXPECT_TRUE(near(pixel(10, 10), c.downRight, 3)) << "factor " << c.factor;
    }
    mRender->endScene();
}

// Notes, as the states are deleted, which of the game's drawing helpers still exist.
class ShutdownWitness : public HOG::PlainAppState<ShutdownWitness> {
public:
    // seen belongs to the test and must outlive the state, whose destructor writes to it.
    explicit ShutdownWitness(std::string* seen) : mSeen(seen) {}
    ~ShutdownWitness() override {
        // A renderer whose programs are already deleted counts as gone. Because of the leading
        // space, tools alone would read " tools", so the string tells which of the two was
        // missing.
        HOG::GamePostProcessingRenderer* post = HOG::GamePostProcessingRenderer::getInstancePtr();
        *mSeen = std::string(post != nullptr && post->getGrayscaleProgram().isValid() ? "renderer" : "") +
                 (HOG::MarketingTools::getInstancePtr() != nullptr ? " tools" : "");
    }
    const char* getName() const override { return "Witness"; }

private:
    std::string* mSeen;
};

// Uses the whole application in place of the render fixture, so the renderer is the one that
// start-up makes and not one made by the test.
class PostProcessingInTheApplication : public testsupport::GameAppTest {};

TEST_F(PostProcessingInTheApplication, StartUpBuildsBothProgramsWhichOutliveTheStates) {
    std::string seen;
    new HOG::AppStateManager();
    // The manager is reached through getInstance(), so it has to be constructed first. The test
    // does not delete the witness: shutdown does, and that is when it reports.
    HOG::AppStateManager::getInstance()->addState(new ShutdownWitness(&seen));
    mApp->onInit();
    HOG::GamePostProcessingRenderer* post = HOG::GamePostProcessingRenderer::getInstancePtr();
    ASSERT_NE(post, nullptr);
    EXPECT_TRUE(post->getBlur().getProgram().isValid());
    EXPECT_TRUE(post->getGrayscaleProgram().isValid());
    EXPECT_TRUE(post->getBrightness().resolved);
    ASSERT_NE(HOG::MarketingTools::getInstancePtr(), nullptr);

    // Deletes the states, and with them the witness, which fills seen. Had the renderer gone
    // first, seen would be " tools".
    mApp->terminate();
    // The states go while both still exist; both are gone after shutdown.
    EXPECT_EQ(seen, "renderer tools");
    EXPECT_EQ(HOG::GamePostProcessingRenderer::getInstancePtr(), nullptr);
    EXPECT_EQ(HOG::MarketingTools::getInstancePtr(), nullptr);
    delete mApp;
    // Cleared so that the fixture is not left with a pointer to the deleted application.
    mApp = nullptr;
}

}  // namespace
