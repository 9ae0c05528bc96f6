/*
 * Checks assembleShader, which turns ps.1.4 and vs.1.1 assembly text into GLSL 330, first by its
 * returned fields and then by running the result on a GL context. The text tests look at kind,
 * masks, instruction count and error wording. The drawing tests link the generated GLSL with a
 * hand-written partner stage, feed it known uniforms and vertex inputs, draw a quad and compare
 * one read-back pixel with a value worked out beforehand; the last two stop after linking. They
 * share one GL rig and eight stage textures in static fixture members. A drawn program must be
 * linked, put in use, given its uniforms and drawn in that order, and the draw helper then deletes
 * it.
 */
#include "platform/shader_assembler.h"

#include "gl_test_context.h"
#include "shader_gl_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using QN::platform::AssembledShader;
using QN::platform::assembleShader;
using QN::platform::ShaderKind;
using shader_test::GLShaderRig;
using shader_test::Pixel;

namespace {

// The frame composition's distortion program, exactly as the render system holds it.
const char kDistortionProgram[] =
    "ps.1.4;\ndef c0, 0.15f, 0.15f, 1.0f, 1.0f;\ndef c1, 0.498039f, 0.498039f, 0.0f, 0.0f;\n"
    "texcrd r2.xyz, t0;\ntexld r1, t0;\nmov r2.w, r2.x;\nsub r1, r1, c1;\nmul r1, r1, c0;\n"
    "add r1, r1, r2;\nphase\ntexld r0, r1;\n";

// A file that cannot be opened yields an empty string, not an exception. Callers therefore have to
// notice it themselves, either with an explicit empty check or through the assembler rejecting
// empty text for want of a version line.
std::string readContentShader(const char* name) {
    std::ifstream file(std::string(QN_TEST_SOURCE_DIR) + "/content/loose/shaders/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// ---------------------------------------------------------------------------------
// Text handling without a GL context.

TEST(ShaderAssembler, BuiltInDistortionProgramAssembles) {
    AssembledShader s = assembleShader(kDistortionProgram);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.kind, ShaderKind::Pixel);
    EXPECT_EQ(s.samplerMask, 0x3u);  // distortion map on stage 1, scene on stage 0
    // The count covers texcrd, texld, mov, sub, mul, add and the second texld. The two def lines
    // and phase are not counted.
    EXPECT_EQ(s.instructionCount, 7);
    EXPECT_TRUE(s.error.empty());
}

// A text only has to assemble, get the right kind and yield GLSL with the version header here.
// What the GLSL computes is left to the drawing tests.
TEST(ShaderAssembler, AcceptsVersionLinesCommentsAndDeclarations) {
    struct Case {
        const char* text;
        ShaderKind kind;
    };
    // The spellings cover dot and underscore version names, upper case, a missing final newline,
    // CR LF line ends, ';' both as terminator and as comment start, block comments that span
    // lines, and an instruction on the version line itself. A bare "ps.1.4" counts as a complete
    // program, while a vertex text also has to write oPos.
    const Case cases[] = {
        {"vs.1.1\nmov oPos, v0", ShaderKind::Vertex},
        {"vs_1_1\nmov oPos, v0\n", ShaderKind::Vertex},
        {"VS.1.1\nMOV OPOS, V0\n", ShaderKind::Vertex},
        {"vs.1.1\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1", ShaderKind::Vertex},
        {"ps.1.4", ShaderKind::Pixel},
        {"ps.1.4;\nmov r0, v0;\n", ShaderKind::Pixel},
        {"ps_1_4\r\nmov r0, v0\r\n", ShaderKind::Pixel},
        {"\n  \n// leading comment\nps.1.4 ; trailing\n\tmov r0, v0 // more\n", ShaderKind::Pixel},
        {"/* block\n comment */ ps.1.4\nmov /* inline */ r0, v0", ShaderKind::Pixel},
        {"ps.1.4 mov r0, v0", ShaderKind::Pixel},
        {"ps.1.4\ndef c0, .5, 1e-1, 0.25f, -1\nmov r0, c0", ShaderKind::Pixel},
    };
    for (const Case& c : cases) {
        AssembledShader s = assembleShader(c.text);
        EXPECT_TRUE(s.ok) << c.text << "\n" << s.error;
        // These are EXPECT checks, so one rejected spelling does not hide the results of the ones
        // after it.
        EXPECT_EQ(s.kind, c.kind) << c.text;
        EXPECT_NE(s.glsl.find("#version 330 core"), std::string::npos) << c.text;
    }
}

TEST(ShaderAssembler, ErrorsNameTheLineAndTheFault) {
    // The error member is a fragment to be found inside the message, so long messages can be cut
    // short in the table.
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "line 1: no version line"},
        {"\n\n   ; only a comment\n", "line 4: no version line"},
        {"mov r0, v0", "line 1: expected a version line (vs.1.1 or ps.1.4), found 'mov r0, v0'"},
        {"ps.1.1\nmov r0, v0", "line 1: unsupported shader version 'ps.1.1'"},
        {"vs.2.0\nmov oPos, v0", "line 1: unsupported shader version 'vs.2.0'"},
        {"ps.1.4\nfoo r0, v0", "line 2: unknown instruction 'foo'"},
        {"ps.1.4\n/* a\nb */ foo r0", "line 3: unknown instruction 'foo'"},
        {"ps.1.4\nmov r0, v0 /* open\n", "line 2: unterminated /* comment"},
        {"ps.1.4\nmov r6, v0", "line 2: register 'r6' is out of range (r0..r5 in ps.1.4)"},
        {"ps.1.4\nmov r0, q0", "line 2: bad register 'q0'"},
        {"ps.1.4\nmov r0, r", "line 2: bad register 'r'"},
        {"ps.1.4\nmov r0, r123456", "line 2: bad register"},
        {"ps.1.4\nmov r0, oPos", "line 2: bad register 'oPos' in ps.1.4"},
        {"ps.1.4\ntexld r0, t0\nphase\nmov r0, r0\nphase", "line 5: too many phases"},
        {"ps.1.4\nmov r0", "line 2: 'mov' expects 2 operands, found 1"},
        {"ps.1.4\nmov r0, v0, v1", "line 2: 'mov' expects 2 operands, found 3"},
        {"ps.1.4\nmov r0,, v0", "line 2: missing operand"},
        {"ps.1.4\nmov r0.gr, v0", "line 2: write mask components out of order"},
        {"ps.1.4\nmov r0.q, v0", "line 2: bad write mask"},
        {"ps.1.4\nmov r0, v0.xq", "line 2: bad swizzle"},
        {"ps.1.4\nmov r0, v0.xyzwx", "line 2: bad swizzle"},
        {"ps.1.4\nmov r0, v0_foo", "line 2: unknown source modifier '_foo'"},
        {"ps.1.4\nmov r0, v0_bias_bx2", "line 2: more than one source modifier"},
        {"ps.1.4\nmov_x3 r0, v0", "line 2: unknown instruction modifier '_x3'"},
        {"ps.1.4\nmov_x2_d2 r0, v0", "line 2: more than one scale modifier"},
        {"ps.1.4\ntexld_sat r0, t0", "line 2: 'texld' takes no instruction modifier"},
        {"ps.1.4\nadd r0, t0, v0", "line 2: texture register 't0' can be read only by texld"},
        {"ps.1.4\ntexld r0, r1", "line 2: texld reads r registers only after the phase"},
        {"ps.1.4\ntexld r0.rgb, t0", "line 2: texld takes no write mask"},
        {"ps.1.4\ntexld r0, t0_bx2", "line 2: 'texld' takes no source modifier"},
        {"ps.1.4\ntexld r0, t0.yxz", "line 2: 'texld' takes .xyz or .xyw"},
        {"ps.1.4\ntexcrd r0, c0", "line 2: 'texcrd' cannot read 'c0'"},
        {"ps.1.4\nmov r0, v0_dz", "line 2: projection in 'v0_dz' needs texld or texcrd"},
        {"ps.1.4\nmov c0, v0", "line 2: register 'c0' cannot be written"},
        {"ps.1.4\nmov r0, v0\nphase\nmov r0, v1", "line 2: colour register 'v0' can be read only after"},
        {"ps.1.4\n+mov r0.a, v0", "line 2: co-issue '+' needs two arithmetic instructions"},
        {"ps.1.4\ntexld r1, t0\n+mov r0.a, v0", "line 3: co-issue '+' needs two arithmetic"},
        {"ps.1.4\nmov r0.rgb, v0\n+mov r0.b, v1", "line 3: co-issued instructions write the same"},
        {"ps.1.4\nmov r0.rgb, r1\n+phase", "line 3: phase cannot be co-issued"},
        {"ps.1.4\ndef c0, 1, 2, x, 4", "line 2: bad number 'x'"},
        {"ps.1.4\ndef c0, nan, 0, 0, 0", "line 2: bad number 'nan'"},
        {"ps.1.4\ndef c0, 1e99, 0, 0, 0", "line 2: bad number '1e99'"},
        {"ps.1.4\ndef c0, 1, 2, 3", "line 2: 'def' expects 5 operands, found 4"},
        {"ps.1.4\ndef r0, 1, 2, 3, 4", "line 2: def needs a constant register"},
        {"ps.1.4\ndef c0, 0,0,0,0\ndef c0, 1,1,1,1", "line 3: constant 'c0' is defined twice"},
        {"ps.1.4\nmov r0, c[a0.x]", "line 2: relative addressing is not available in ps.1.4"},
        {"ps.1.4\nbem r0, v0, v1", "line 2: bem writes .rg only"},
        {"ps.1.4\nrcp r0, v0", "line 2: instruction 'rcp' is not available in ps.1.4"},
        {"vs.1.1\nlrp r0, v0, v1, v2", "line 2: instruction 'lrp' is not available in vs.1.1"},
        {"vs.1.1\nphase", "line 2: instruction 'phase' is not available in vs.1.1"},
        {"vs.1.1\nmov oPos, v0\nmov_sat r0, v0", "line 3: instruction modifier '_sat' is not available"},
        {"vs.1.1\nmov oPos, v0_bx2", "line 2: source modifier in 'v0_bx2' is not available in vs.1.1"},
        {"vs.1.1\nmov oPos, 1-v0", "line 2: source modifier in '1-v0' is not available in vs.1.1"},
        {"vs.1.1\nmov oPos, v16", "line 2: register 'v16' is out of range (v0..v15 in vs.1.1)"},
        {"vs.1.1\nmov oT8, v0", "line 2: register 'oT8' is out of range"},
        {"vs.1.1\nmov r0, v0", "line 1: the vertex shader never writes oPos"},
        {"vs.1.1\nmov oPos, oD0", "line 2: output register 'oD0' cannot be read"},
        {"vs.1.1\nmov v0, c0", "line 2: register 'v0' cannot be written"},
        {"vs.1.1\nmov oPos, a0", "line 2: a0 can be read only as c[a0.x + n]"},
        {"vs.1.1\nadd a0.x, v0, v0", "line 2: only mov can write a0"},
        {"vs.1.1\nmov a0.y, v0", "line 2: a0 has only an x component"},
        {"vs.1.1\nmov oPos, c[a0.x + 96]", "line 2: constant register 'c[a0.x+96]' is out of range"},
        {"vs.1.1\nmov oPos, c[a0.y + 1]", "line 2: bad relative address"},
        {"vs.1.1\nmov oPos, c[a0.x + 1", "line 2: missing ']'"},
        {"vs.1.1\nm4x4 oPos, v0, c93", "line 2: matrix rows from 'c93' run out of range"},
        {"vs.1.1\nm4x4 oPos, v0, c0.x", "line 2: the matrix operand of 'm4x4' takes no swizzle"},
        {"vs.1.1\nm3x2 r0.xyz, v0, c0", "line 2: 'm3x2' cannot write 'r0.xyz'"},
        {"vs.1.1\nmov oPos, v0\n+mov r0, v0", "line 3: co-issue '+' is not available in vs.1.1"},
        {"vs.1.1\nmov oPos, v0\nmov oFog.y, v0", "line 3: 'oFog.y' has only an x component"},
    };
    for (const Case& c : cases) {
        AssembledShader s = assembleShader(c.text);
        EXPECT_FALSE(s.ok) << c.text;
        // A failed assembly must leave no GLSL behind, so a caller that forgets to test ok cannot
        // compile half a program.
        EXPECT_TRUE(s.glsl.empty()) << c.text;
        EXPECT_NE(s.error.find(c.error), std::string::npos)
            << "text:\n" << c.text << "\nerror: " << s.error << "\nexpected: " << c.error;
    }
}

TEST(ShaderAssembler, NullTextAndZeroBytesFail) {
    AssembledShader none = assembleShader(nullptr);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.error, "line 0: no shader text");

    const char withZero[] = "ps.1.4\nmov r0, v0\n\0mov r0, v1";
    AssembledShader zero = assembleShader(withZero, sizeof withZero - 1);
    EXPECT_FALSE(zero.ok);
    EXPECT_EQ(zero.error, "line 3: unexpected zero byte in the text");
}

TEST(ShaderAssembler, LengthBoundTextStopsAtTheLength) {
    const char text[] = "ps.1.4\nmov r0, v0\nthis is not read";
    // The length takes in the second newline and ends just before "this". If the assembler read
    // past it, the third line would fail as an unknown instruction.
    AssembledShader s = assembleShader(text, std::string("ps.1.4\nmov r0, v0\n").size());
    EXPECT_TRUE(s.ok) << s.error;
}

TEST(ShaderAssembler, ErrorTextShowsOnlyPrintableCharacters) {
    // The two control bytes must each come out as '?', while %s and %n must come out unchanged,
    // which shows that shader text placed in a message is not interpreted as a format string.
    AssembledShader s = assembleShader("ps.1.4\n\x01\x7f%s%n r0, v0");
    ASSERT_FALSE(s.ok);
    EXPECT_EQ(s.error, "line 2: unknown instruction '??%s%n'");
}

TEST(ShaderAssembler, TooManyInstructionsFail) {
    std::string text = "ps.1.4\n";
    for (int i = 0; i < 513; ++i) text += "mov r0, v0\n";
    AssembledShader s = assembleShader(text.c_str());
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.error, "line 514: too many instructions (more than 512)");
}

TEST(ShaderAssembler, ReportsInputsAndSamplers) {
    AssembledShader vs = assembleShader("vs.1.1\nm4x4 oPos, v0, c0\nmov oT0, v3\nmov oD0, v2");
    ASSERT_TRUE(vs.ok) << vs.error;
    // Bit n stands for input vn. The program reads v0, v3 and v2, so the mask is 1 + 8 + 4 = 13 =
    // 0xD, whatever the order of reading.
    EXPECT_EQ(vs.inputMask, 0xDu);
    // m4x4 counts as one instruction here although it reads four constant rows.
    EXPECT_EQ(vs.instructionCount, 3);
    AssembledShader ps = assembleShader("ps.1.4\ntexld r4, t0\ntexld r2, t1\nmul r0, r4, r2");
    ASSERT_TRUE(ps.ok) << ps.error;
    // The sampler follows the destination register of texld, not the coordinate register: r4 and
    // r2 give bits 4 and 2, 16 + 4 = 0x14, although the coordinates are t0 and t1.
    EXPECT_EQ(ps.samplerMask, 0x14u);
}

// ---------------------------------------------------------------------------------
// Drawing: each program is compiled with a pass-through partner stage, draws a
// full-screen quad into an 8x8 target and the centre pixel is read back.

const char kPassVertex[] =
    "#version 330 core\n"
    "layout(location = 0) in vec4 position;\n"
    "uniform vec4 u_Color[2];\n"
    "uniform vec4 u_Tex[8];\n"
    "out vec4 qn_Color0; out vec4 qn_Color1;\n"
    "out vec4 qn_TexCoord0; out vec4 qn_TexCoord1; out vec4 qn_TexCoord2; out vec4 qn_TexCoord3;\n"
    "out vec4 qn_TexCoord4; out vec4 qn_TexCoord5; out vec4 qn_TexCoord6; out vec4 qn_TexCoord7;\n"
    "void main() {\n"
    "    gl_Position = position;\n"
    "    qn_Color0 = u_Color[0]; qn_Color1 = u_Color[1];\n"
    "    qn_TexCoord0 = u_Tex[0]; qn_TexCoord1 = u_Tex[1]; qn_TexCoord2 = u_Tex[2];\n"
    "    qn_TexCoord3 = u_Tex[3]; qn_TexCoord4 = u_Tex[4]; qn_TexCoord5 = u_Tex[5];\n"
    "    qn_TexCoord6 = u_Tex[6]; qn_TexCoord7 = u_Tex[7];\n"
    "}\n";

// Partner for assembled vertex programs. u_Show picks the output to display: 0 and 1 are the two
// colours, n + 2 is texture coordinate n. The inputs are copied into an array because they are
// separate variables and could not be indexed by a uniform otherwise. GLSL matches stages by name,
// so an assembled vertex program has to declare these ten outputs even when its text writes only a
// few of them.
const char kPassFragment[] =
    "#version 330 core\n"
    "in vec4 qn_Color0; in vec4 qn_Color1;\n"
    "in vec4 qn_TexCoord0; in vec4 qn_TexCoord1; in vec4 qn_TexCoord2; in vec4 qn_TexCoord3;\n"
    "in vec4 qn_TexCoord4; in vec4 qn_TexCoord5; in vec4 qn_TexCoord6; in vec4 qn_TexCoord7;\n"
    "uniform int u_Show;\n"
    "layout(location = 0) out vec4 qn_FragColor;\n"
    "void main() {\n"
    "    vec4 t[8] = vec4[8](qn_TexCoord0, qn_TexCoord1, qn_TexCoord2, qn_TexCoord3,\n"
    "                        qn_TexCoord4, qn_TexCoord5, qn_TexCoord6, qn_TexCoord7);\n"
    "    qn_FragColor = u_Show == 0 ? qn_Color0 : u_Show == 1 ? qn_Color1 : t[u_Show - 2];\n"
    "}\n";

using Colour = std::array<float, 4>;

// What the pass-through vertex stage hands to the pixel programs.
const Colour kV0 = {0.2f, 0.4f, 0.6f, 0.8f};
// Green is below 0.5, red exactly on it and blue above it, so _bias and _bx2 give a negative, a
// zero and a positive component from one register.
const Colour kV1 = {0.5f, 0.25f, 0.75f, 1.0f};
// The values are picked so that similar operations give different results. t1 divides to (0.75,
// 0.25) by z and to (0.375, 0.125) by w. t2 has a negative y, which texkill must notice, while t3
// is negative only in w, which texkill must ignore. t4 has unlike z and w, so .xyz and .xyw can be
// told apart.
const Colour kTexCoords[8] = {
    {0.25f, 0.75f, 0.5f, 1.0f}, {1.5f, 0.5f, 2.0f, 4.0f}, {0.1f, -0.2f, 0.3f, 0.4f},
    {0.1f, 0.2f, 0.3f, -1.0f},  {0.6f, 0.3f, 0.1f, 0.9f}, {0, 0, 0, 1},
    {0, 0, 0, 1},               {0, 0, 0, 1},
};
// Stage 0: 2x2 texels red, green (top row) and blue, white at half alpha.
// Stages 1..5: one texel each of colour (40n, 255 - 40n, 20n, 255).
Colour stageColour(int n) {
    // Stage 3, for example, is the bytes (120, 135, 60, 255). The components stay within 0..1 for
    // n from 0 to 6.
    return {40.0f * n / 255, (255.0f - 40.0f * n) / 255, 20.0f * n / 255, 1.0f};
}

// A pixel that was discarded, or that the quad did not cover, reads back as this colour.
const Colour kClear = {1.0f, 0.0f, 1.0f, 1.0f};

// Prints byte values from 0 to 255, the scale on which near compares, not the 0..1 floats of the
// test tables.
std::string describe(const Pixel& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) +
           ", " + std::to_string(p[3]) + ")";
}

::testing::AssertionResult near(const Pixel& got, const Colour& want, int tolerance = 2) {
    // The wanted colour is brought to the same form as the read-back pixel before comparing.
    Pixel expected;
    for (int i = 0; i < 4; ++i) {
        // An expected value outside 0..1 is clamped just as a normalized render target stores it,
        // so 1.35 and 1 are the same expectation. Tests that care about the unclamped value must
        // scale it down inside the shader first.
        float v = std::fmin(1.0f, std::fmax(0.0f, want[i]));
        // Rounds to the nearest byte: 0.65 * 255 = 165.75 becomes 166. With the default tolerance,
        // read-back values from 164 to 168 are then accepted.
        expected[i] = static_cast<int>(std::lround(v * 255.0f));
    }
    for (int i = 0; i < 4; ++i)
        if (std::abs(got[i] - expected[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "got " << describe(got) << ", expected " << describe(expected);
    // Callers wrap the result in EXPECT_TRUE, which prints the message of the failed case with
    // both pixels in it.
    return ::testing::AssertionSuccess();
}

// Fixture that owns the GL context for the whole suite and offers the helpers that take a shader
// text to a pixel. The members are static because SetUpTestSuite runs once without a fixture
// object, while a new object is made for each test. Texture bindings are state of the shared
// context and are put back by SetUp.
class ShaderAssemblerDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The rig stays allocated even if start fails, because SetUp and TearDownTestSuite both
        // call it without testing the pointer.
        sRig = new GLShaderRig;
        // On failure the reason is kept in sWhyNot for SetUp to report, and no textures are made.
        if (!sRig->start(&sWhyNot)) return;
        // Four RGBA texels in memory order: red, green, blue, white at half alpha. Coordinate
        // (0.25, 0.75) is expected to read blue, the third texel, so the first row in memory lies
        // at small second coordinates.
        std::vector<std::uint8_t> quad = {255, 0, 0, 255, 0, 255, 0, 255,
                                          0, 0, 255, 255, 255, 255, 255, 128};
        sStages[0] = sRig->texture(2, 2, quad);
        // A single texel makes the colour show which stage was sampled, independent of where in
        // the texture the lookup fell.
        for (int n = 1; n < 8; ++n) {
            Colour c = stageColour(n);
            sStages[n] = sRig->texture(1, 1, {static_cast<std::uint8_t>(std::lround(c[0] * 255)),
                                              static_cast<std::uint8_t>(std::lround(c[1] * 255)),
                                              static_cast<std::uint8_t>(std::lround(c[2] * 255)), 255});
        }
    }
    static void TearDownTestSuite() {
        sRig->stop();
        delete sRig;
        sRig = nullptr;
    }
    void SetUp() override {
        // This comes before the binding loop because sStages holds real textures only after a
        // successful start.
        if (!sRig->started()) QN_SKIP_OR_FAIL_WITHOUT_GL(sWhyNot);
        // Rebinding before each test undoes what the distortion and video tests leave on stages 0
        // and 1. Without it the outcome of a test would depend on which ones ran earlier.
        for (int n = 0; n < 8; ++n) sRig->bindTexture(n, sStages[n]);
    }

    // Works on the program in use as far as the upload goes, so program must be the current one. A
    // uniform that the linker dropped as unused has location -1, and GL ignores an upload to that
    // location; this is why the helpers can set the full range of coordinates and samplers for a
    // program that reads one of them.
    void setUniform(unsigned program, const char* name, const Colour& v) {
        sRig->gl().Uniform4fv(sRig->gl().GetUniformLocation(program, name), 1, v.data());
    }
    // The integer form is needed for samplers, since GL refuses to set a sampler through a float
    // call.
    void setUniform(unsigned program, const char* name, int v) {
        sRig->gl().Uniform1i(sRig->gl().GetUniformLocation(program, name), v);
    }

    // Assembles text, which must be of kind, and links it with the pass-through partner
    // stage; the program is left in use.
    ::testing::AssertionResult linkProgram(const std::string& text, ShaderKind kind, unsigned* program) {
        AssembledShader s = assembleShader(text.c_str());
        // The early returns leave *program untouched, so the callers start it at 0.
        if (!s.ok) return ::testing::AssertionFailure() << "assembly failed: " << s.error;
        if (s.kind != kind)
            return ::testing::AssertionFailure()
                   << (kind == ShaderKind::Pixel ? "not a pixel shader" : "not a vertex shader");
        // Receives the compile or link messages, which become the text of the test failure.
        std::string log;
        *program =
            kind == ShaderKind::Pixel ? sRig->link(kPassVertex, s.glsl, &log) : sRig->link(s.glsl, kPassFragment, &log);
        if (*program == 0) return ::testing::AssertionFailure() << log;
        // The uniform uploads and the draw that follow both act on the current program.
        sRig->gl().UseProgram(*program);
        return ::testing::AssertionSuccess();
    }

    // Draws the quad over the clear colour with the program in use, reads pixel (x, y) and
    // deletes the program.
    ::testing::AssertionResult drawAndRead(unsigned program, Pixel* out, int x, int y) {
        // Takes over the program: after this call its name must not be used again.
        const auto& gl = sRig->gl();
        // Clearing first removes the result of the previous draw, so a discarded pixel cannot pass
        // by showing an older image.
        sRig->clear(kClear[0], kClear[1], kClear[2], kClear[3]);
        // Corners at -1 and 1 cover the whole target in clip space, unless a vertex program moves
        // them.
        sRig->drawQuad(-1, -1, 1, 1);
        *out = sRig->readPixel(x, y);
        // GL only marks a current program for deletion and keeps it until it is no longer in use,
        // so it is taken out of use first.
        gl.UseProgram(0);
        gl.DeleteProgram(program);
        // GL holds an error until it is asked for, so this one check also catches a bad uniform
        // upload made before the draw. The program is already deleted by now, so a reported error
        // does not leak it.
        GLenum error = gl.GetError();
        if (error != GL_NO_ERROR) return ::testing::AssertionFailure() << "GL error " << error;
        return ::testing::AssertionSuccess();
    }

    // Assembles and draws a pixel program; `before` may set more uniforms.
    template <typename Before>
    ::testing::AssertionResult drawPixelProgram(const std::string& text, Pixel* out, Before before, int x = 4,
                                                int y = 4) {
        unsigned program = 0;
        ::testing::AssertionResult linked = linkProgram(text, ShaderKind::Pixel, &program);
        if (!linked) return linked;
        setUniform(program, "u_Color[0]", kV0);
        setUniform(program, "u_Color[1]", kV1);
        // Coordinate i goes to input ti, and sampler i is pointed at texture unit i, where SetUp
        // bound sStages[i]. Left alone, samplers start at unit 0 and would read the stage-0
        // texture.
        for (int i = 0; i < 8; ++i) {
            std::string name = "u_Tex[" + std::to_string(i) + "]";
            setUniform(program, name.c_str(), kTexCoords[i]);
            std::string sampler = "qn_Sampler" + std::to_string(i);
            setUniform(program, sampler.c_str(), i);
        }
        // The alpha test is switched off by default so that cases with a low alpha are not
        // discarded.
        setUniform(program, "qn_AlphaTestEnabled", 0);
        // Runs after the defaults so that it can replace them, as the alpha test and distortion
        // tests do, and before the draw, while the program is in use.
        before(program);
        return drawAndRead(program, out, x, y);
    }
    ::testing::AssertionResult drawPixelProgram(const std::string& text, Pixel* out) {
        // Shorthand for cases that need only the defaults, read at pixel (4, 4).
        return drawPixelProgram(text, out, [](unsigned) {});
    }

    // Assembles and draws a vertex program with v1..v3 as constant inputs and the
    // given constants; the partner shows qn_Color0 (show 0), qn_Color1 (1) or
    // qn_TexCoordN (N + 2).
    ::testing::AssertionResult drawVertexProgram(const std::string& text,
                                                 const std::vector<Colour>& constants, int show,
                                                 Pixel* out, int x = 4, int y = 4,
                                                 Colour clipAdjust = {0, 0, 1, 0}) {
        unsigned program = 0;
        ::testing::AssertionResult linked = linkProgram(text, ShaderKind::Vertex, &program);
        if (!linked) return linked;
        const auto& gl = sRig->gl();
        // Covers c0..c95 with four floats each. Constants beyond the given ones are uploaded as
        // zero, so a stray read gives black and not a leftover value.
        std::vector<float> data(96 * 4, 0.0f);
        for (size_t i = 0; i < constants.size(); ++i)
            for (int k = 0; k < 4; ++k) data[i * 4 + k] = constants[i][k];
        // Element i of the vector becomes register ci, with its components at data[4i] to data[4i
        // + 3].
        gl.Uniform4fv(gl.GetUniformLocation(program, "qn_VSConst"), 96, data.data());
        // The default (0, 0, 1, 0) shifts nothing and keeps the row direction; other values are
        // tried by the clip adjustment test.
        setUniform(program, "qn_ClipAdjust", clipAdjust);
        setUniform(program, "u_Show", show);
        // These set the current value of attributes 1 to 3, which GL hands to each vertex when no
        // array is enabled for them. Since the four corners get equal values, outputs computed
        // from them are flat across the quad, and the choice of pixel matters only for coverage.
        gl.VertexAttrib4f(1, 0.2f, 0.4f, 0.6f, 0.8f);
        gl.VertexAttrib4f(2, 0.5f, 0.25f, 2.0f, 4.0f);
        gl.VertexAttrib4f(3, 0.1f, 0.2f, 0.3f, 0.4f);
        return drawAndRead(program, out, x, y);
    }

    // Valid from SetUpTestSuite to TearDownTestSuite; the helpers use it without a check.
    static GLShaderRig* sRig;
    static std::string sWhyNot;
    // Texture names, indexed by the stage they are bound to.
    static unsigned sStages[8];
};

GLShaderRig* ShaderAssemblerDrawing::sRig = nullptr;
std::string ShaderAssemblerDrawing::sWhyNot;
unsigned ShaderAssemblerDrawing::sStages[8] = {};

// One row of a drawing table. The name only labels failures; expected may lie outside 0..1 because
// near clamps it.
struct DrawCase {
    const char* name;
    const char* text;
    Colour expected;
};

// Each text leaves its result in r0, the output register. lrp weighs by its first source: red is
// 0.25 * 0.2 + 0.75 * 0.5 = 0.425. _bx2 is 2 * (x - 0.5), so 0.8 becomes 0.6. The _sat cases halve
// the result in a second instruction, because the target itself clamps: blue of v0 + v1 is 1.35,
// which shows as 0.5 with _sat and as 0.675 without. In the co-issue case alpha must get the old
// red, 0.2, and not the 0.8 written beside it.
TEST_F(ShaderAssemblerDrawing, PixelInstructionsAndModifiers) {
    // v0 = (0.2, 0.4, 0.6, 0.8), v1 = (0.5, 0.25, 0.75, 1.0)
    const DrawCase cases[] = {
        {"mov", "ps.1.4\nmov r0, v0", kV0},
        {"empty program outputs r0 = 0", "ps.1.4", {0, 0, 0, 0}},
        {"add", "ps.1.4\nadd r0, v0, v1", {0.7f, 0.65f, 1, 1}},
        {"sub", "ps.1.4\nsub r0, v1, v0", {0.3f, 0, 0.15f, 0.2f}},
        {"mul", "ps.1.4\nmul r0, v0, v1", {0.1f, 0.1f, 0.45f, 0.8f}},
        {"mad", "ps.1.4\ndef c0, 0.1, 0.1, 0.1, 0.1\nmad r0, v0, v1, c0", {0.2f, 0.2f, 0.55f, 0.9f}},
        {"lrp", "ps.1.4\ndef c0, 0.25, 0.5, 0.75, 1\nlrp r0, c0, v0, v1", {0.425f, 0.325f, 0.6375f, 0.8f}},
        {"dp3", "ps.1.4\ndp3 r0, v0, v1", {0.65f, 0.65f, 0.65f, 0.65f}},
        {"dp4", "ps.1.4\ndef c0, 0.5, 0.5, 0.5, 0.25\ndp4 r0, v0, c0", {0.8f, 0.8f, 0.8f, 0.8f}},
        {"cnd picks s1 where s0 > 0.5",
         "ps.1.4\ndef c0, 1, 0.9, 0.8, 0.7\ndef c1, 0, 0.1, 0.2, 0.3\ncnd r0, v0, c0, c1",
         {0, 0.1f, 0.8f, 0.7f}},
        {"cmp picks s1 where s0 >= 0",
         "ps.1.4\ndef c0, 1, 0.9, 0.8, 0.7\ndef c1, 0, 0.1, 0.2, 0.3\ndef c2, -0.5, 0, 0.5, -0.01\n"
         "cmp r0, c2, c0, c1",
         {0, 0.9f, 0.8f, 0.3f}},
        {"nop", "ps.1.4\nnop\nmov r0, v0", kV0},
        {"selector .r", "ps.1.4\nmov r0, v0.r", {0.2f, 0.2f, 0.2f, 0.2f}},
        {"selector .g", "ps.1.4\nmov r0, v0.g", {0.4f, 0.4f, 0.4f, 0.4f}},
        {"selector .b", "ps.1.4\nmov r0, v0.b", {0.6f, 0.6f, 0.6f, 0.6f}},
        {"selector .a", "ps.1.4\nmov r0, v0.a", {0.8f, 0.8f, 0.8f, 0.8f}},
        {"negate", "ps.1.4\nadd r0, v1, -v0", {0.3f, 0, 0.15f, 0.2f}},
        {"_bias", "ps.1.4\ndef c0, 0.5, 0.5, 0.5, 0.5\nadd r0, v1_bias, c0", {0.5f, 0.25f, 0.75f, 1.0f}},
        {"_bias alone", "ps.1.4\nmov r0, v1_bias", {0, 0, 0.25f, 0.5f}},
        {"_bx2", "ps.1.4\ndef c0, 0.5, 0.5, 0.5, 0.5\nmad r0, v1_bx2, c0, c0", {0.5f, 0.25f, 0.75f, 1.0f}},
        {"_bx2 with selector", "ps.1.4\nmov r0, v0_bx2.a", {0.6f, 0.6f, 0.6f, 0.6f}},
        {"selector before _bx2", "ps.1.4\nmov r0, v0.a_bx2", {0.6f, 0.6f, 0.6f, 0.6f}},
        {"_x2 source", "ps.1.4\nmov r0, v0_x2", {0.4f, 0.8f, 1, 1}},
        {"1- complement", "ps.1.4\nmov r0, 1-v0", {0.8f, 0.6f, 0.4f, 0.2f}},
        {"1 - complement with blanks", "ps.1.4\nmov r0, 1 - v0.a", {0.2f, 0.2f, 0.2f, 0.2f}},
        {"negated _bias", "ps.1.4\ndef c0, 0.5, 0.5, 0.5, 0.5\nadd r0, c0, -v1_bias", {0.5f, 0.75f, 0.25f, 0}},
        {"_x2 instruction", "ps.1.4\nmul_x2 r0, v0, v1", {0.2f, 0.2f, 0.9f, 1}},
        {"_x4", "ps.1.4\ndef c0, 0.1, 0.2, 0.05, 0.25\nmov_x4 r0, c0", {0.4f, 0.8f, 0.2f, 1}},
        {"_x8", "ps.1.4\ndef c0, 0.1, 0.05, 0.01, 0.125\nmov_x8 r0, c0", {0.8f, 0.4f, 0.08f, 1}},
        {"_d2", "ps.1.4\nmov_d2 r0, v0", {0.1f, 0.2f, 0.3f, 0.4f}},
        {"_d4", "ps.1.4\nmov_d4 r0, v0", {0.05f, 0.1f, 0.15f, 0.2f}},
        {"_d8", "ps.1.4\nmov_d8 r0, v1", {0.0625f, 0.03125f, 0.09375f, 0.125f}},
        {"_sat clamps above 1",
         "ps.1.4\ndef c0, 0.5, 0.5, 0.5, 0.5\nadd_sat r1, v0, v1\nmul r0, r1, c0",
         {0.35f, 0.325f, 0.5f, 0.5f}},
        {"without _sat the register keeps more than 1",
         "ps.1.4\ndef c0, 0.5, 0.5, 0.5, 0.5\nadd r1, v0, v1\nmul r0, r1, c0",
         {0.35f, 0.325f, 0.675f, 0.9f}},
        {"_sat clamps below 0",
         "ps.1.4\ndef c0, 0.5, 0.5, 0.5, 0.5\nsub_sat r1, v0, v1\nadd r0, r1, c0",
         {0.5f, 0.65f, 0.5f, 0.5f}},
        {"_x2_sat scales then clamps",
         "ps.1.4\ndef c0, 0.5, 0.5, 0.5, 0.5\nmul_x2_sat r1, v0, c0_x2\nmul r0, r1, c0",
         {0.2f, 0.4f, 0.5f, 0.5f}},
        {"write mask .rb", "ps.1.4\ndef c0, 0.1, 0.1, 0.1, 0.1\nmov r0, c0\nmov r0.rb, v0",
         {0.2f, 0.1f, 0.6f, 0.1f}},
        {"write mask .xyz", "ps.1.4\ndef c0, 0.1, 0.1, 0.1, 0.1\nmov r0, c0\nmov r0.xyz, v0",
         {0.2f, 0.4f, 0.6f, 0.1f}},
        {"write mask .a", "ps.1.4\ndef c0, 0.1, 0.1, 0.1, 0.1\nmov r0, c0\nmov r0.a, v0",
         {0.1f, 0.1f, 0.1f, 0.8f}},
        {"co-issue", "ps.1.4\nmul r0.rgb, v0, v1\n+mov r0.a, v1.r", {0.1f, 0.1f, 0.45f, 0.5f}},
        {"co-issued halves read before either writes",
         "ps.1.4\nmov r0, v0\nmov r0.rgb, r0.a\n+mov r0.a, r0.r", {0.8f, 0.8f, 0.8f, 0.2f}},
        {"co-issue with modifiers", "ps.1.4\nmov_x2 r0.rgb, v0\n+mov_d2_sat r0.a, v1",
         {0.4f, 0.8f, 1, 0.5f}},
        {"def values are clamped to -1..1",
         "ps.1.4\ndef c0, 2.0, -3, 0.5f, 1\ndef c1, 0.5, 0.5, 0.5, 0.5\nadd r0, c0, c1",
         {1, 0, 1, 1}},
        {"undefined constants read zero", "ps.1.4\nadd r0, v0, c5", kV0},
        {"upper case", "PS.1.4\nMOV R0, V0.B", {0.6f, 0.6f, 0.6f, 0.6f}},
        {"texld samples stage 0", "ps.1.4\ntexld r0, t0", {0, 0, 1, 1}},
        {"texld r3 samples stage 3", "ps.1.4\ntexld r3, t0\nmov r0, r3", stageColour(3)},
        {"texld r5 with t4", "ps.1.4\ntexld r5, t4\nmov r0, r5", stageColour(5)},
        {"texld result multiplied by a colour", "ps.1.4\ntexld r1, t0\nmul r0, r1, v1",
         {20 / 255.0f, 53.75f / 255, 15 / 255.0f, 1}},
        {"texld _dz", "ps.1.4\ntexld r0, t1_dz", {0, 1, 0, 1}},
        {"texld _dw", "ps.1.4\ntexld r0, t1_dw.xyw", {1, 0, 0, 1}},
        {"texld .xyw_dw", "ps.1.4\ntexld r0, t1.xyw_dw", {1, 0, 0, 1}},
        {"texcrd", "ps.1.4\ndef c0, 0, 0, 0, 1\ntexcrd r1.rgb, t0\nmov r0.rgb, r1\n+mov r0.a, c0",
         {0.25f, 0.75f, 0.5f, 1}},
        {"texcrd _dz", "ps.1.4\ntexcrd r0.rgb, t1_dz", {0.75f, 0.25f, 1, 0}},
        {"texcrd _dw", "ps.1.4\ntexcrd r0.rgb, t1_dw.xyw", {0.375f, 0.125f, 1, 0}},
        {"texcrd .xyw", "ps.1.4\ntexcrd r0.rgb, t4.xyw", {0.6f, 0.3f, 0.9f, 0}},
        {"dependent read after phase",
         "ps.1.4\ndef c0, 0.5, -0.5, 0, 0\ntexcrd r1.rgb, t0\nadd r1.rgb, r1, c0\nphase\ntexld r0, r1",
         {0, 1, 0, 1}},
        {"texld _dz of a register after phase",
         "ps.1.4\ntexcrd r1.rgb, t1\nphase\ntexld r0, r1_dz", {0, 1, 0, 1}},
        {"texld in the first phase keeps its result",
         "ps.1.4\ntexld r2, t0\nphase\nmov r0, r2", stageColour(2)},
        {"colours after phase", "ps.1.4\ntexld r1, t0\nphase\nmul r0, v0, r1",
         {8 / 255.0f, 86 / 255.0f, 12 / 255.0f, 0.8f}},
        {"texkill keeps a pixel with xyz >= 0", "ps.1.4\ntexkill t0\nmov r0, v0", kV0},
        {"texkill looks at xyz only", "ps.1.4\ntexkill t3\nmov r0, v0", kV0},
        {"texkill discards a negative component", "ps.1.4\ntexkill t2\nmov r0, v0", kClear},
        {"texkill of a register",
         "ps.1.4\ndef c0, 0.5, -0.5, 0, 0\nmov r1, c0\ntexkill r1\nmov r0, v0", kClear},
        {"bem without a bump matrix passes src0",
         "ps.1.4\ndef c0, 0.1, 0.2, 0.3, 0.4\nmov r0, c0\nbem r0.rg, c0, v1", {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    // In the texture cases t0 = (0.25, 0.75) hits the blue texel of stage 0, t1 divided by z the
    // green one and divided by w the red one. The dependent read adds (0.5, -0.5) to t0 and so
    // moves to (0.75, 0.25), which is green. With stage 1 the bytes (40, 215, 20) times v0 give
    // (8, 86, 12).
    for (const DrawCase& c : cases) {
        Pixel p{};
        // ASSERT ends the whole test when a program does not assemble, link or draw, since p would
        // hold nothing to compare. A wrong colour is only an EXPECT, so the remaining rows still
        // run.
        ASSERT_TRUE(drawPixelProgram(c.text, &p)) << c.name;
        EXPECT_TRUE(near(p, c.expected)) << c.name << "\n" << c.text;
    }
}

// Both uniforms are set through the before callback. A constant without a def takes its value from
// qn_PSConst, unlike c0 in the second program, which is fixed by its def.
TEST_F(ShaderAssemblerDrawing, PixelConstantsAndBumpMatrixComeFromUniforms) {
    Pixel p{};
    ASSERT_TRUE(drawPixelProgram("ps.1.4\nmov r0, c5", &p, [&](unsigned program) {
        // Green and blue lie outside 0..1 on purpose; they read back as 1 and 0.
        setUniform(program, "qn_PSConst[5]", Colour{0.3f, 2.0f, -0.5f, 0.6f});
    }));
    EXPECT_TRUE(near(p, {0.3f, 1.0f, 0.0f, 0.6f}));

    ASSERT_TRUE(drawPixelProgram(
        "ps.1.4\ndef c0, 0.1, 0.2, 0.3, 0.4\nmov r1, c0\nbem r1.rg, c0, v1\nmov r0, r1", &p,
        [&](unsigned program) {
            // The matrix index follows the destination register, so bem r1 uses element 1. Blue
            // and alpha must keep the 0.3 and 0.4 of c0, as bem writes red and green only.
            setUniform(program, "qn_BumpEnvMat[1]", Colour{0.5f, 0.25f, 0.25f, 0.5f});
        }));
    // r = 0.1 + 0.5 * 0.5 + 0.25 * 0.25, g = 0.2 + 0.25 * 0.5 + 0.5 * 0.25
    EXPECT_TRUE(near(p, {0.4125f, 0.45f, 0.3f, 0.4f}));
}

TEST_F(ShaderAssemblerDrawing, AlphaTestDiscardsBelowTheReference) {
    // Passed as the before callback, so it runs after the helper has set the switch to 0 and turns
    // it on again.
    auto alphaTest = [&](unsigned program) {
        setUniform(program, "qn_AlphaTestEnabled", 1);
        sRig->gl().Uniform1f(sRig->gl().GetUniformLocation(program, "qn_AlphaRef"), 0.5f);
    };
    Pixel p{};
    ASSERT_TRUE(drawPixelProgram("ps.1.4\nmov r0, v0", &p, alphaTest));
    // Alpha 0.8 is above the reference 0.5, so the pixel is kept unchanged.
    EXPECT_TRUE(near(p, kV0));
    // The .r selector copies 0.2 into alpha as well, which falls below the reference and has to
    // leave the clear colour.
    ASSERT_TRUE(drawPixelProgram("ps.1.4\nmov r0, v0.r", &p, alphaTest));
    EXPECT_TRUE(near(p, kClear));
    // The test sees the clamped alpha: 1.6 passes as 1.
    ASSERT_TRUE(drawPixelProgram("ps.1.4\nmov_x2 r0, v0", &p, alphaTest));
    EXPECT_TRUE(near(p, {0.4f, 0.8f, 1, 1}));
}

// The built-in program moves the scene lookup by (red - 0.498039) * 0.15 and
// (green - 0.498039) * 0.15 of the distortion map on stage 1.
TEST_F(ShaderAssemblerDrawing, DistortionProgramReadsTheDisplacedSceneTexel) {
    // The scene texture encodes its own position: red is 32 times the column and green 32 times
    // the row. The pixel read back therefore names the texel that was sampled. The largest value,
    // 7 * 32 = 224, still fits a byte.
    std::vector<std::uint8_t> scene;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            scene.insert(scene.end(), {static_cast<std::uint8_t>(x * 32),
                                       static_cast<std::uint8_t>(y * 32), 100, 255});
    // Replaces the 2x2 texture on stage 0 for this test; SetUp binds the usual one again before
    // the next.
    sRig->bindTexture(0, sRig->texture(8, 8, scene));
    struct Case {
        std::uint8_t red, green;
        // Column and row of the texel that the displaced lookup should reach.
        int texelX, texelY;
    };
    // The pixel's coordinate (0.31, 0.56) is texel (2, 4).
    const Case cases[] = {
        {0x7F, 0x7F, 2, 4},  // no displacement
        {0xFF, 0x00, 3, 3},  // (+0.0753, -0.0747)
        {0x00, 0xFF, 1, 5},  // (-0.0747, +0.0753)
    };
    // Texels come from the coordinate times 8: 0.31 gives 2.48 and 0.56 gives 4.48, hence (2, 4).
    // Red 0xFF adds 0.0753, so 0.3853 * 8 = 3.08 is column 3, and green 0x00 takes 0.0747 off, so
    // 0.4853 * 8 = 3.88 is row 3. 0x7F is 127 / 255 = 0.498039, which the subtraction of c1
    // cancels.
    for (const Case& c : cases) {
        sRig->bindTexture(1, sRig->texture(1, 1, {c.red, c.green, 0xFF, 0x00}));
        Pixel p{};
        ASSERT_TRUE(drawPixelProgram(kDistortionProgram, &p, [&](unsigned program) {
            // Overrides the default t0. It serves as the coordinate for the distortion map and as
            // the base of the scene lookup.
            setUniform(program, "u_Tex[0]", Colour{0.31f, 0.56f, 0.0f, 1.0f});
        }));
        EXPECT_TRUE(near(p, {c.texelX * 32 / 255.0f, c.texelY * 32 / 255.0f, 100 / 255.0f, 1}))
            << "distortion " << int(c.red) << ", " << int(c.green);
    }
}

// Constants are shared by the rows below, so changing one can alter several results. c4..c7 are
// the matrix rows: m4x4 on v1 gives (0.2, 0.6, 0.4) and 0.1 + 0.2 + 0.4 = 0.7. The smaller matrix
// forms start from c8, whose alpha 0.9 must survive. Address 1.6 rounds to 2 and reads c6; 200
// points past c95 and reads zero. expp of -0.75 gives 2^-1, the fraction 0.25 and 2^-0.75. Results
// of log and logp are scaled down because they exceed 1.
TEST_F(ShaderAssemblerDrawing, VertexInstructions) {
    // v1 = (0.2, 0.4, 0.6, 0.8), v2 = (0.5, 0.25, 2, 4), v3 = (0.1, 0.2, 0.3, 0.4)
    const std::vector<Colour> constants = {
        {-0.75f, 6.0f, 0.0f, 0.0f},                            // c0
        {0.25f, 0.5f, 0.25f, 0.5f},                            // c1
        {0.5f, 0.5f, 0.0f, 2.0f},                              // c2: lit input
        {1.25f, -0.25f, 2.5f, 3.0f},                           // c3
        {1, 0, 0, 0},   {0, 0, 1, 0}, {0, 1, 0, 0}, {0.5f, 0.5f, 0, 0.5f},  // c4..c7
        {0, 0, 0, 0.9f},                                       // c8
        {1.0f, 1.6f, 0.4f, 200.0f},                            // c9: addresses
        {0.9f, 0.8f, 0.7f, 0.6f},                              // c10
        {0.1f, 0.1f, 0.1f, 0.1f},                              // c11
        {9, 0.5f, 0.3f, 9}, {9, 0.8f, 9, 0.6f},                // c12, c13: dst inputs
        {-0.5f, 0.5f, 0.0f, 2.0f},                             // c14: lit, x <= 0
    };
    const char* head = "vs.1.1\nmov oPos, v0\n";
    const DrawCase cases[] = {
        {"mov", "mov oD0, v1", {0.2f, 0.4f, 0.6f, 0.8f}},
        {"unwritten oD0 is white", "", {1, 1, 1, 1}},
        {"add", "add oD0, v1, v3", {0.3f, 0.6f, 0.9f, 1}},
        {"sub", "sub oD0, v1, v3", {0.1f, 0.2f, 0.3f, 0.4f}},
        {"mul", "mul oD0, v1, v3", {0.02f, 0.08f, 0.18f, 0.32f}},
        {"mad", "mad oD0, v1, v3, v3", {0.12f, 0.28f, 0.48f, 0.72f}},
        {"dp3", "dp3 oD0, v1, v3", {0.28f, 0.28f, 0.28f, 0.28f}},
        {"dp4", "dp4 oD0, v1, v3", {0.6f, 0.6f, 0.6f, 0.6f}},
        {"rcp", "rcp oD0, v2.z", {0.5f, 0.5f, 0.5f, 0.5f}},
        {"rcp takes w without a swizzle", "rcp oD0, v2", {0.25f, 0.25f, 0.25f, 0.25f}},
        {"rsq", "rsq oD0, v2.w", {0.5f, 0.5f, 0.5f, 0.5f}},
        {"rsq of a negative takes its size", "rsq oD0, -v2.w", {0.5f, 0.5f, 0.5f, 0.5f}},
        {"min", "min oD0, v1, v2", {0.2f, 0.25f, 0.6f, 0.8f}},
        {"max", "max oD0, v1, v3", {0.2f, 0.4f, 0.6f, 0.8f}},
        {"slt", "slt oD0, v1, v2", {1, 0, 1, 1}},
        {"sge", "sge oD0, v1, v2", {0, 1, 0, 0}},
        {"exp", "exp oD0, -v2.x", {0.70711f, 0.70711f, 0.70711f, 0.70711f}},
        {"expp", "expp oD0, c0.x", {0.5f, 0.25f, 0.59460f, 1}},
        {"log", "log r0, v2.w\nmul oD0, r0, v3.x", {0.2f, 0.2f, 0.2f, 0.2f}},
        {"logp", "logp r0, c0.y\nmul oD0, r0, c1", {0.5f, 0.75f, 0.64624f, 0.5f}},
        {"lit", "lit oD0, c2", {1, 0.5f, 0.25f, 1}},
        {"lit with x <= 0", "lit oD0, c14", {1, 0, 0, 1}},
        {"dst", "dst oD0, c12, c13", {1, 0.4f, 0.3f, 0.6f}},
        {"frc", "frc oD0, c3", {0.25f, 0.75f, 0.5f, 0}},
        {"m4x4", "m4x4 oD0, v1, c4", {0.2f, 0.6f, 0.4f, 0.7f}},
        {"m4x3", "mov r0, c8\nm4x3 r0.xyz, v1, c4\nmov oD0, r0", {0.2f, 0.6f, 0.4f, 0.9f}},
        {"m4x3 without a mask", "mov r0, c8\nm4x3 r0, v1, c4\nmov oD0, r0", {0.2f, 0.6f, 0.4f, 0.9f}},
        {"m3x4", "m3x4 oD0, v1, c4", {0.2f, 0.6f, 0.4f, 0.3f}},
        {"m3x3", "mov r0, c8\nm3x3 r0, v1, c4\nmov oD0, r0", {0.2f, 0.6f, 0.4f, 0.9f}},
        {"m3x2", "mov r0, c8\nm3x2 r0, v1, c4\nmov oD0, r0", {0.2f, 0.6f, 0, 0.9f}},
        {"relative address", "mov a0.x, c9.x\nmov oD0, c[a0.x + 4]", {0, 0, 1, 0}},
        {"address rounds to nearest", "mov a0.x, c9.y\nmov oD0, c[4 + a0.x]", {0, 1, 0, 0}},
        {"address rounds down below .5", "mov a0.x, c9.z\nmov oD0, c[a0.x + 4]", {1, 0, 0, 0}},
        {"address outside the file reads zero", "mov a0.x, c9.w\nmov oD0, c[a0.x + 4]", {0, 0, 0, 0}},
        {"address with no offset", "mov a0.x, c9.x\nmov oD0, c[a0.x]", {0.25f, 0.5f, 0.25f, 0.5f}},
        {"matrix rows by address", "mov a0.x, c9.x\nm4x4 oD0, v1, c[a0.x + 3]", {0.2f, 0.6f, 0.4f, 0.7f}},
        {"def overrides the constant", "def c10, 0.3, 0.2, 0.1, 1.0\nmov oD0, c10", {0.3f, 0.2f, 0.1f, 1}},
        {"relative read sees def",
         "def c11, 0.3, 0.2, 0.1, 1.0\nmov a0.x, c9.x\nmov oD0, c[a0.x + 10]", {0.3f, 0.2f, 0.1f, 1}},
        {"swizzle and negate", "add oD0, v1.wzyx, -v3", {0.7f, 0.4f, 0.1f, 0}},
        {"short swizzle repeats its last letter", "mov oD0, v1.xy", {0.2f, 0.4f, 0.4f, 0.4f}},
        {"rgba swizzle letters", "mov oD0, v1.abgr", {0.8f, 0.6f, 0.4f, 0.2f}},
        {"write mask", "mov oD0, c11\nmov oD0.yw, v1", {0.1f, 0.4f, 0.1f, 0.8f}},
        {"colours are clamped", "mul oD0, v2, v2", {0.25f, 0.0625f, 1, 1}},
        {"fog and point size are accepted", "mov oFog, v1.x\nmov oPts.x, v1\nmov oD0, v3",
         {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    for (const DrawCase& c : cases) {
        Pixel p{};
        std::string text = std::string(head) + c.text;
        // Show 0 displays qn_Color0, the stage name of oD0, so a row has to leave its result
        // there.
        ASSERT_TRUE(drawVertexProgram(text, constants, 0, &p)) << c.name;
        EXPECT_TRUE(near(p, c.expected)) << c.name << "\n" << text;
    }
}

TEST_F(ShaderAssemblerDrawing, VertexOutputsReachTheirStageNames) {
    // Left empty, so the constants are uploaded as zeros; the programs in this test read none.
    const std::vector<Colour> constants;
    Pixel p{};
    ASSERT_TRUE(drawVertexProgram("vs.1.1\nmov oPos, v0\nmov oD1, v3", constants, 1, &p));
    EXPECT_TRUE(near(p, {0.1f, 0.2f, 0.3f, 0.4f}));
    // Without a write the second colour must be (0, 0, 0, 0), in contrast to the first colour,
    // which defaults to white.
    ASSERT_TRUE(drawVertexProgram("vs.1.1\nmov oPos, v0", constants, 1, &p));
    EXPECT_TRUE(near(p, {0, 0, 0, 0}));
    for (int n = 0; n < 8; ++n) {
        std::string text = "vs.1.1\nmov oPos, v0\nmov oT" + std::to_string(n) + ", v1";
        // The display index is n + 2 since 0 and 1 stand for the colours: oT3 is shown with 5.
        ASSERT_TRUE(drawVertexProgram(text, constants, n + 2, &p));
        EXPECT_TRUE(near(p, {0.2f, 0.4f, 0.6f, 0.8f})) << text;
        // An unwritten coordinate is (0, 0, 0, 1).
        ASSERT_TRUE(drawVertexProgram("vs.1.1\nmov oPos, v0", constants, n + 2, &p));
        EXPECT_TRUE(near(p, {0, 0, 0, 1}));
    }
}

TEST_F(ShaderAssemblerDrawing, PositionGoesThroughTheClipAdjustment) {
    // Matrix rows for c0..c3. With w = 1, corner x = -1 goes to -1 and x = 1 goes to 0; y, z and w
    // pass unchanged.
    const std::vector<Colour> constants = {{0.5f, 0, 0, -0.5f}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The same program serves the whole test. Only the constants and the clip adjustment change,
    // so a moved quad can come from nothing else.
    const char* text = "vs.1.1\nm4x4 oPos, v0, c0\nmov oD0, v3";
    Pixel left{}, right{};
    // x' = 0.5 x - 0.5 covers the left half of the target.
    ASSERT_TRUE(drawVertexProgram(text, constants, 0, &left, 1, 4));
    // In a target 8 pixels wide, the centre of column 1 is at 1.5 / 8 * 2 - 1 = -0.625 and that of
    // column 6 at 0.625, one safely in each half.
    ASSERT_TRUE(drawVertexProgram(text, constants, 0, &right, 6, 4));
    EXPECT_TRUE(near(left, {0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_TRUE(near(right, kClear));
    // qn_ClipAdjust.x moves it by one clip unit: the right half.
    ASSERT_TRUE(drawVertexProgram(text, constants, 0, &left, 1, 4, {1, 0, 1, 0}));
    // With the shift the x range -1..0 becomes 0..1, so the covered and the clear pixel change
    // places.
    ASSERT_TRUE(drawVertexProgram(text, constants, 0, &right, 6, 4, {1, 0, 1, 0}));
    EXPECT_TRUE(near(left, kClear));
    EXPECT_TRUE(near(right, {0.1f, 0.2f, 0.3f, 0.4f}));
    // qn_ClipAdjust.z = -1 flips rows: a quad in the top half lands in the bottom half.
    const std::vector<Colour> top = {{1, 0, 0, 0}, {0, 0.5f, 0, 0.5f}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The second row gives y' = 0.5 y + 0.5, a range of 0..1. Negated by the adjustment it becomes
    // -1..0, so row 1 is drawn and row 6 keeps the clear colour.
    Pixel upper{}, lower{};
    ASSERT_TRUE(drawVertexProgram(text, top, 0, &upper, 4, 6, {0, 0, -1, 0}));
    ASSERT_TRUE(drawVertexProgram(text, top, 0, &lower, 4, 1, {0, 0, -1, 0}));
    EXPECT_TRUE(near(upper, kClear));
    EXPECT_TRUE(near(lower, {0.1f, 0.2f, 0.3f, 0.4f}));
}

// The processor path of the video surfaces: ((i - 128) * K) >> 7 with K = 175, 44, 91, 226.
int videoTable(int i, int k) {
    // Integer division truncates toward zero, but a right shift of a negative value rounds down.
    // The negative branch makes up the difference by adding 127 before dividing: i = 90, k = 44
    // gives -1672, and (1672 + 127) / 128 = 14, so the result is -14 where plain division would
    // give -13.
    int v = (i - 128) * k;
    return v >= 0 ? v / 128 : -((-v + 127) / 128);
}

// Strong chrominance leaves the byte range: Y = 200 with V = 230 gives red 200 + 139 = 339, which
// has to saturate at 255 and not wrap.
int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

TEST_F(ShaderAssemblerDrawing, VideoPixelShaderMatchesTheProcessorConversion) {
    std::string text = readContentShader("yuv2rgb_ps.psh");
    // Stops on an unreadable file here, where the cause is plain, and not later with a missing
    // version line.
    ASSERT_FALSE(text.empty());
    struct Yuv {
        int y, u, v;
    };
    // The samples with U = V = 128 have zero table values and must come out grey at exactly Y. The
    // others push the chrominance far to both sides, so negative terms and clamping occur.
    const Yuv samples[] = {{128, 128, 128}, {81, 90, 240}, {145, 54, 34}, {41, 240, 110},
                           {235, 128, 128}, {16, 128, 128}, {200, 20, 230}, {60, 200, 30}};
    for (const Yuv& s : samples) {
        // Luminance on stage 0 reads (Y, Y, Y, 1); the two-channel chrominance on stage 1
        // reads (U, U, U, V).
        auto y = static_cast<std::uint8_t>(s.y);
        auto u = static_cast<std::uint8_t>(s.u);
        auto v = static_cast<std::uint8_t>(s.v);
        // One texel per texture, so the default coordinates of the helper are good enough.
        sRig->bindTexture(0, sRig->texture(1, 1, {y, y, y, 255}));
        // U fills the three colour channels and V sits in alpha, so the shader can take them apart
        // with selectors.
        sRig->bindTexture(1, sRig->texture(1, 1, {u, u, u, v}));
        Pixel p{};
        ASSERT_TRUE(drawPixelProgram(text, &p));
        // For (81, 90, 240) the terms are 153 for red, -14 and 79 for green and -68 for blue,
        // which gives (234, 16, 13). The shader works in floats and the table in integers, so the
        // tolerance in near is needed for them to agree.
        int r = clampByte(s.y + videoTable(s.v, 175));
        int g = clampByte(s.y - videoTable(s.u, 44) - videoTable(s.v, 91));
        int b = clampByte(s.y + videoTable(s.u, 226));
        EXPECT_TRUE(near(p, {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}))
            << "YUV " << s.y << ", " << s.u << ", " << s.v;
    }
}

// Show 2 and 3 display the first two texture coordinates; the pixel (1, 4) is used because the
// projection leaves the right half empty.
TEST_F(ShaderAssemblerDrawing, VideoVertexShaderTransformsAndPassesCoordinates) {
    std::string text = readContentShader("yuv2rgb_vs.vsh");
    ASSERT_FALSE(text.empty());
    // "projMat" rows: x' = 0.5 x - 0.5 keeps the quad in the left half.
    const std::vector<Colour> projection = {{0.5f, 0, 0, -0.5f}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    Pixel p{};
    // Stage-0 coordinate = v3.
    ASSERT_TRUE(drawVertexProgram(text, projection, 2, &p, 1, 4));
    EXPECT_TRUE(near(p, {0.1f, 0.2f, 0.3f, 0.4f}));
    // Stage-1 coordinate = the colour's red and green (v2 = (0.5, 0.25, ...)).
    ASSERT_TRUE(drawVertexProgram(text, projection, 3, &p, 1, 4));
    // The coordinate parts the colour does not supply must be 0 for z and 1 for w.
    EXPECT_TRUE(near(p, {0.5f, 0.25f, 0, 1}));
    // Pixel (6, 4) must stay clear, which shows that the projection constants were applied and the
    // position was not just passed through.
    ASSERT_TRUE(drawVertexProgram(text, projection, 3, &p, 6, 4));
    EXPECT_TRUE(near(p, kClear));
}

TEST_F(ShaderAssemblerDrawing, VideoShadersLinkTogether) {
    // An unreadable file needs no check of its own: it gives empty text, which fails assembly and
    // stops at the assertion below.
    AssembledShader vs = assembleShader(readContentShader("yuv2rgb_vs.vsh").c_str());
    AssembledShader ps = assembleShader(readContentShader("yuv2rgb_ps.psh").c_str());
    ASSERT_TRUE(vs.ok) << vs.error;
    ASSERT_TRUE(ps.ok) << ps.error;
    std::string log;
    // Here the two generated stages meet directly, so their shared names and types have to agree
    // without the hand-written partners. The program is only linked, not drawn.
    unsigned program = sRig->link(vs.glsl, ps.glsl, &log);
    EXPECT_NE(program, 0u) << log;
    sRig->gl().DeleteProgram(program);
}

// Every text of the fuzz corpus that assembles also compiles and links.
TEST_F(ShaderAssemblerDrawing, CorpusProgramsCompile) {
    namespace fs = std::filesystem;
    // Counts the programs that reached the linker, for the check after the loop.
    int compiled = 0;
    // The order of directory entries is unspecified, so nothing here may depend on it. A missing
    // directory throws, and the test framework reports that as a failure.
    for (const auto& entry : fs::directory_iterator(fs::path(QN_TEST_SOURCE_DIR) / "tests/fuzz_corpus/shader")) {
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        AssembledShader s = assembleShader(text.str().c_str());
        // Corpus texts may be malformed; a rejected one is a valid outcome and is passed over.
        if (!s.ok) continue;
        std::string log;
        bool vertex = s.kind == ShaderKind::Vertex;
        // The partner is chosen by the kind the assembler found in the text, not by the file name.
        unsigned program = vertex ? sRig->link(s.glsl, kPassFragment, &log)
                                  : sRig->link(kPassVertex, s.glsl, &log);
        EXPECT_NE(program, 0u) << entry.path() << "\n" << log;
        // If linking failed the name is 0, which GL ignores here, so the loop can go on to the
        // next file.
        sRig->gl().DeleteProgram(program);
        ++compiled;
    }
    // Guards against an empty pass: if the assembler began to reject the corpus, the loop would
    // skip the texts and check nothing.
    EXPECT_GE(compiled, 7);
}

}  // namespace
