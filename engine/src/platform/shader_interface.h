#pragma once

// The names that every GLSL stage of the render device agrees on, so that a
// fixed-function stage written by the device pairs with a stage assembled from
// vs.1.1 / ps.1.4 text, and either pairs with the other.
//
// Vertex stage
//   inputs      layout(location = N) in vec4 ...;  N = the declaration register (vN)
//   constants   uniform vec4 qn_VSConst[96];       c0..c95
//   clip fix-up uniform vec4 qn_ClipAdjust;        applied to the final position p:
//                 gl_Position = vec4(p.x + qn_ClipAdjust.x * p.w,
//                                    p.y * qn_ClipAdjust.z + qn_ClipAdjust.y * p.w,
//                                    p.z * 2.0 - p.w, p.w);
//               (x, y: the Direct3D pixel-centre offset in clip units; z: +1 or -1 to
//                flip rows for render targets; depth 0..1 becomes -1..1)
//   outputs     out vec4 qn_Color0, qn_Color1;     oD0, oD1
//               out vec4 qn_TexCoord0 .. qn_TexCoord7;  oT0..oT7
//
// Fragment stage
//   inputs      in vec4 qn_Color0, qn_Color1, qn_TexCoord0 .. qn_TexCoord7;
//   samplers    uniform sampler2D qn_Sampler0 .. qn_Sampler7;  texture stage N
//   constants   uniform vec4 qn_PSConst[8];        c0..c7 not given by a def
//   alpha test  uniform int qn_AlphaTestEnabled; uniform float qn_AlphaRef;
//               discard when enabled and alpha < qn_AlphaRef (reference 1/255 in the
//               engine's use: greater-or-equal passes)
//   output      layout(location = 0) out vec4 qn_FragColor;  (clamped to 0..1)

namespace QN::platform::shader {

constexpr int kVertexConstantCount = 96;
constexpr int kPixelConstantCount = 8;
constexpr int kMaxTextureStages = 8;

constexpr const char* kVertexConstants = "qn_VSConst";
constexpr const char* kPixelConstants = "qn_PSConst";
constexpr const char* kClipAdjust = "qn_ClipAdjust";
constexpr const char* kSamplerPrefix = "qn_Sampler";
constexpr const char* kAlphaTestEnabled = "qn_AlphaTestEnabled";
constexpr const char* kAlphaRef = "qn_AlphaRef";
constexpr const char* kFragColor = "qn_FragColor";

}  // namespace QN::platform::shader
