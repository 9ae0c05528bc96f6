#pragma once

#include <cstddef>
#include <string>

// Assembles Direct3D 8 shader assembly text (vs.1.1 and ps.1.4) into GLSL 3.30 core
// source that pairs with the render device's own stages through the names of
// platform/shader_interface.h. Pure text in, text out: no GL call is made here.
//
// Vertex programs
//   vN -> layout(location = N) in vec4; cN -> qn_VSConst[N] (a def overrides it);
//   c[a0.x + n] reads zero outside c0..c95; mov a0.x rounds to nearest;
//   oPos -> gl_Position through qn_ClipAdjust; oD0/oD1 -> qn_Color0/1 (clamped to
//   0..1; white and black when not written); oTn -> qn_TexCoordn; oFog and oPts are
//   accepted and dropped (the device has no fog or point sizes).
// Pixel programs
//   tN -> qn_TexCoordN; v0/v1 -> qn_Color0/1; texld rN samples qn_SamplerN (2D, at
//   the first two coordinates; .xyw takes w as the third, _dz/_db and _dw divide x and
//   y by it); co-issued '+' pairs read their sources before either writes;
//   c0..c7 from def, the others from uniform vec4 qn_PSConst[8] (clamped to -1..1 like
//   every ps.1.x constant); bem reads uniform vec4 qn_BumpEnvMat[N] = (m00, m01, m10,
//   m11) of stage N; the final r0 goes to qn_FragColor clamped to 0..1, after the
//   alpha test (qn_AlphaTestEnabled, qn_AlphaRef).

namespace QN::platform {

enum class ShaderKind { None, Vertex, Pixel };

struct AssembledShader {
    bool ok = false;
    ShaderKind kind = ShaderKind::None;
    std::string glsl;   // the whole GLSL source when ok
    std::string error;  // "line N: what is wrong" when not ok
    unsigned inputMask = 0;    // vertex program: bit N set when vN is read
    unsigned samplerMask = 0;  // pixel program: bit N set when stage N is sampled
    int instructionCount = 0;  // instructions in the text (def, dcl and phase excluded)
};

// The kind comes from the version line ("vs.1.1" or "ps.1.4", also written
// "vs_1_1" / "ps_1_4"). A null text fails.
AssembledShader assembleShader(const char* text);
// The same for a text of the given length that need not be terminated; a zero byte
// inside it is an error.
AssembledShader assembleShader(const char* text, std::size_t length);

}  // namespace QN::platform
