/*
 * Turns the stored instructions into GLSL text. Each generator builds the body of main first and
 * the declarations afterwards, because writing an expression records which inputs, uniforms and
 * helper functions it needs. An instruction is computed into a temporary by emitArithmetic and
 * then copied to its register by writeStatement, so that an instruction may read the register it
 * writes. The checks made while parsing are relied on here, and nothing in this step reports an
 * error.
 */
#include "platform/shader_assembler_parts.h"

// Writing the checked program as GLSL.
namespace QN::platform::assembler {

// Gives the GLSL name of a register and notes its use in the masks that steer the declarations.
// Call it just for registers that really go into the body, and before the declarations are
// written.
std::string Assembler::registerExpression(const Operand& op) {
    std::string n = std::to_string(op.index);
    switch (op.reg) {
        case Reg::Temp:
            return "r" + n;
        case Reg::Input:
            if (mVertex) {
                mResult.inputMask |= 1u << op.index;
                return "v" + n;
            }
            mColorMask |= 1u << op.index;
            return "qn_Color" + n;
        case Reg::Texture:
            mTexCoordMask |= 1u << op.index;
            return "qn_TexCoord" + n;
        case Reg::Const:
            if (op.relative) return "qn_rc(qn_a0 + " + n + ")";
            // The whole text has been parsed by now, so a def applies to instructions above it as
            // well.
            if (mDefined[op.index]) return "k" + n;
            if (mVertex) return std::string(shader::kVertexConstants) + "[" + n + "]";
            mNeedPSConst = true;
            // Values from def were clamped when they were parsed; the uniform can hold anything,
            // so it is clamped at each read.
            return "clamp(" + std::string(shader::kPixelConstants) + "[" + n + "], -1.0, 1.0)";
        default:
            return "vec4(0.0)";
    }
}

// Applies swizzle, modifier and negation in that order, so -r0_bias becomes (-(r0 - 0.5)). Every
// modified form is put in parentheses, which lets valueExpression join sources with operators
// without changing the precedence.
std::string Assembler::sourceExpression(const Operand& op) {
    std::string e = registerExpression(op);
    bool identity = op.swizzle[0] == 0 && op.swizzle[1] == 1 && op.swizzle[2] == 2 &&
                    op.swizzle[3] == 3;
    if (!identity) {
        e += '.';
        for (int c : op.swizzle) e += kXyzw[c];
    }
    switch (op.mod) {
        case SourceMod::Bias: e = "(" + e + " - 0.5)"; break;
        case SourceMod::Bx2: e = "(2.0 * " + e + " - 1.0)"; break;
        case SourceMod::X2: e = "(2.0 * " + e + ")"; break;
        case SourceMod::Comp: e = "(1.0 - " + e + ")"; break;
        case SourceMod::None: break;
    }
    if (op.negate) e = "(-" + e + ")";
    return e;
}

// The three coordinates that texld and texcrd take: x, y and z (or w with .xyw),
// x and y divided by the third with _dz / _dw.
std::string Assembler::textureCoordinate(const Operand& op) {
    std::string base = registerExpression(op);
    // A written three-letter swizzle decides between z and w. Without one, _dw selects w and
    // everything else z.
    bool xyw = op.swizzleLength == 3 ? op.swizzle[2] == 3 : op.projection == Projection::Dw;
    std::string third = base + (xyw ? ".w" : ".z");
    if (op.projection == Projection::None) return base + (xyw ? ".xyw" : ".xyz");
    // The third result is the constant 1.0 after a division. For example (2, 4, 2) with _dz gives
    // (1, 2, 1).
    return "vec3(" + base + ".xy / " + third + ", 1.0)";
}

// Returns the right-hand side for one instruction as a vec4 expression and sets the flag of each
// helper it calls. Sums and products come back without outer parentheses, so the result is meant
// to stand alone in an assignment.
std::string Assembler::valueExpression(const Instruction& ins) {
    std::vector<std::string> s;
    for (const Operand& op : ins.src) s.push_back(sourceExpression(op));
    // Scalar instructions read w. A one-letter swizzle is repeated over all four components, so
    // rcp r0, r1.x finds x there, and a plain register supplies its own w.
    std::string scalar = s.empty() ? std::string() : "(" + s[0] + ").w";
    switch (ins.op) {
        case Op::Mov: return s[0];
        case Op::Add: return s[0] + " + " + s[1];
        case Op::Sub: return s[0] + " - " + s[1];
        case Op::Mul: return s[0] + " * " + s[1];
        case Op::Mad: return s[0] + " * " + s[1] + " + " + s[2];
        case Op::Dp3: return "vec4(dot((" + s[0] + ").xyz, (" + s[1] + ").xyz))";
        case Op::Dp4: return "vec4(dot(" + s[0] + ", " + s[1] + "))";
        case Op::Rcp: mNeedRcp = true; return "vec4(qn_rcp(" + scalar + "))";
        case Op::Rsq: mNeedRsq = true; return "vec4(qn_rsq(" + scalar + "))";
        case Op::Exp: return "vec4(exp2(" + scalar + "))";
        case Op::Expp: mNeedExpp = true; return "qn_expp(" + scalar + ")";
        case Op::Log: mNeedLog = true; return "vec4(qn_log(" + scalar + "))";
        case Op::Logp: mNeedLogp = true; return "qn_logp(" + scalar + ")";
        case Op::Min: return "min(" + s[0] + ", " + s[1] + ")";
        case Op::Max: return "max(" + s[0] + ", " + s[1] + ")";
        // A bvec4 turned into a vec4 gives 1.0 for true and 0.0 for false, the result that slt and
        // sge need.
        case Op::Slt: return "vec4(lessThan(" + s[0] + ", " + s[1] + "))";
        case Op::Sge: return "vec4(greaterThanEqual(" + s[0] + ", " + s[1] + "))";
        case Op::Lit: mNeedLit = true; return "qn_lit(" + s[0] + ")";
        case Op::Dst: mNeedDst = true; return "qn_dst(" + s[0] + ", " + s[1] + ")";
        case Op::Frc: return s[0] + " - floor(" + s[0] + ")";
        // The first source is the weight of the second, while mix takes its weight last. With
        // weight 0.25, second source 1 and third source 0 the result is 0.25.
        case Op::Lrp: return "mix(" + s[2] + ", " + s[1] + ", " + s[0] + ")";
        // With a boolean last argument mix selects and does not blend: where the test holds the
        // component comes from the second source, elsewhere from the third. At exactly 0.5 cnd
        // takes the third source; cmp at exactly 0 takes the second.
        case Op::Cnd: return "mix(" + s[2] + ", " + s[1] + ", greaterThan(" + s[0] + ", vec4(0.5)))";
        case Op::Cmp:
            return "mix(" + s[2] + ", " + s[1] + ", greaterThanEqual(" + s[0] + ", vec4(0.0)))";
        case Op::Bem:
            // The destination register number picks the matrix, so bem into r1 uses the entry of
            // stage 1.
            mNeedBem = true;
            return "qn_bem(" + s[0] + ", " + s[1] + ", qn_BumpEnvMat[" +
                   std::to_string(ins.dst.index) + "])";
        default: break;
    }
    int rows = matrixRows(ins.op);
    if (rows > 0) {
        bool dp4 = matrixUsesDp4(ins.op);
        std::string v = dp4 ? s[0] : "(" + s[0] + ").xyz";
        std::string e = "vec4(";
        for (int i = 0; i < 4; ++i) {
            if (i > 0) e += ", ";
            if (i >= rows) {
                e += "0.0";
                continue;
            }
            // Row i lives in the register i places after the named one; with a relative operand
            // the offset inside c[a0.x + n] grows instead. registerExpression is enough here, as
            // checkVertex allows no swizzle or negation on the matrix.
            Operand row = ins.src[1];
            row.index += i;
            std::string r = registerExpression(row);
            e += "dot(" + v + ", " + (dp4 ? r : r + ".xyz") + ")";
        }
        return e + ")";
    }
    return "vec4(0.0)";
}

// Copies a computed value into the destination under its write mask. The value gets a component
// suffix appended, so it must be a plain name such as qn_t0 and not a compound expression.
std::string Assembler::writeStatement(const Instruction& ins, const std::string& value) {
    const Operand& d = ins.dst;
    std::string name;
    std::string n = std::to_string(d.index);
    switch (d.reg) {
        case Reg::Temp: name = "r" + n; break;
        case Reg::OPos: name = "oPos"; break;
        case Reg::OColor: name = "oD" + n; break;
        case Reg::OTex: name = "oT" + n; break;
        case Reg::OFog: name = "oFog"; break;
        case Reg::OPts: name = "oPts"; break;
        // Adding 0.5 before floor rounds to the nearest integer, with halves going up: 2.5 gives 3
        // and -1.5 gives -1.
        case Reg::Address: return "    qn_a0 = int(floor(" + value + ".x + 0.5));\n";
        default: return std::string();
    }
    if (d.mask == 0xF) return "    " + name + " = " + value + ";\n";
    // The same letters stand on both sides, so components keep their places: a mask of 5 writes
    // r0.xz = qn_t0.xz.
    std::string m = maskLetters(d.mask);
    return "    " + name + "." + m + " = " + value + "." + m + ";\n";
}

// Computes an instruction into the temporary without touching its destination. Scaling comes
// before saturation, and the order matters: 0.75 with _x2_sat becomes 1.5 and then 1.0, whereas
// the reverse order would leave 1.5.
void Assembler::emitArithmetic(const Instruction& ins, const std::string& temp, std::string& body) {
    body += "    " + temp + " = " + valueExpression(ins) + ";\n";
    if (ins.scale != 0) {
        // The scale is an exponent of two, so 3 gives a factor of 8 and -2 gives 0.25.
        float factor = std::ldexp(1.0f, ins.scale);
        body += "    " + temp + " *= " + glslFloat(factor) + ";\n";
    }
    if (ins.saturate) body += "    " + temp + " = clamp(" + temp + ", 0.0, 1.0);\n";
}

// Writes just the helper functions whose flags were set, so it must run after the body has been
// built. The k constants must already be declared in the text, because qn_rc returns them.
std::string Assembler::helpers() const {
    // Takes the place of infinity for a zero argument, which keeps the results of rcp, rsq and log
    // finite.
    const std::string big = "3.402823466e+38";
    std::string h;
    if (mNeedRcp) h += "float qn_rcp(float x) { return x == 0.0 ? " + big + " : 1.0 / x; }\n";
    if (mNeedRsq)
        h += "float qn_rsq(float x) { float a = abs(x); return a == 0.0 ? " + big +
             " : inversesqrt(a); }\n";
    if (mNeedLog)
        h += "float qn_log(float x) { float a = abs(x); return a == 0.0 ? -" + big +
             " : log2(a); }\n";
    // Returns the power of the whole part, the fraction, the full power and 1. For 2.5 that is 4,
    // 0.5, about 5.66 and 1.
    if (mNeedExpp)
        h += "vec4 qn_expp(float x) { float f = floor(x); return vec4(exp2(f), x - f, exp2(x), 1.0); }\n";
    // Splits the absolute value into exponent and mantissa: 6 gives exponent 2 and mantissa 1.5.
    // Rounding in log2 near a power of two can put the mantissa just outside 1..2, and the two
    // corrections bring it back while the exponent follows.
    if (mNeedLogp)
        h += "vec4 qn_logp(float x) {\n"
             "    float a = abs(x);\n"
             "    if (a == 0.0) return vec4(-" + big + ", 1.0, -" + big + ", 1.0);\n"
             "    float e = floor(log2(a));\n"
             "    float m = a / exp2(e);\n"
             "    if (m >= 2.0) { e += 1.0; m *= 0.5; }\n"
             "    if (m < 1.0) { e -= 1.0; m *= 2.0; }\n"
             "    return vec4(e, m, log2(a), 1.0);\n"
             "}\n";
    // The specular term is zero unless both x and y are positive. This also keeps pow away from a
    // zero or negative base, where GLSL leaves its result undefined.
    if (mNeedLit)
        h += "vec4 qn_lit(vec4 s) {\n"
             "    float p = clamp(s.w, -128.0, 128.0);\n"
             "    float z = (s.x > 0.0 && s.y > 0.0) ? pow(s.y, p) : 0.0;\n"
             "    return vec4(1.0, max(s.x, 0.0), z, 1.0);\n"
             "}\n";
    if (mNeedDst) h += "vec4 qn_dst(vec4 a, vec4 b) { return vec4(1.0, a.y * b.y, a.z, b.w); }\n";
    if (mNeedBem)
        h += "vec4 qn_bem(vec4 a, vec4 b, vec4 m) {\n"
             "    return vec4(a.x + m.x * b.x + m.z * b.y, a.y + m.y * b.x + m.w * b.y, a.z, a.w);\n"
             "}\n";
    if (mNeedRelative) {
        // Defined constants win; addresses outside the file read zero.
        h += "vec4 qn_rc(int i) {\n";
        for (int i = 0; i < kMaxConstants; ++i)
            if (mDefined[i])
                h += "    if (i == " + std::to_string(i) + ") return k" + std::to_string(i) + ";\n";
        // This test has to come before the array read, because GLSL does not define an index
        // outside the array.
        h += "    if (i < 0 || i >= " + std::to_string(kMaxConstants) + ") return vec4(0.0);\n";
        h += "    return " + std::string(shader::kVertexConstants) + "[i];\n}\n";
    }
    return h;
}

// Writes the complete vertex shader. The body comes first because it fills inputMask and the
// helper flags that the declarations read.
void Assembler::generateVertex() {
    std::string body;
    for (const Instruction& ins : mInstructions) {
        if (ins.op == Op::Nop) continue;
        body += "    // line " + std::to_string(ins.line) + ": " + ins.name + "\n";
        emitArithmetic(ins, "qn_t0", body);
        body += writeStatement(ins, "qn_t0");
    }

    std::string g = "#version 330 core\n// assembled from vs.1.1\n";
    // An input is declared only when an instruction reads it, and its location is its register
    // number.
    for (int i = 0; i < 16; ++i)
        if (mResult.inputMask & (1u << i))
            g += "layout(location = " + std::to_string(i) + ") in vec4 v" + std::to_string(i) + ";\n";
    g += "uniform vec4 " + std::string(shader::kVertexConstants) + "[" +
         std::to_string(kMaxConstants) + "];\n";
    g += "uniform vec4 " + std::string(shader::kClipAdjust) + ";\n";
    // Colours and texture coordinates are all declared and assigned, even if the program never
    // writes them, so that a pixel program reading any of them finds a matching output.
    g += "out vec4 qn_Color0;\nout vec4 qn_Color1;\n";
    for (int i = 0; i < shader::kMaxTextureStages; ++i)
        g += "out vec4 qn_TexCoord" + std::to_string(i) + ";\n";
    for (int i = 0; i < kMaxConstants; ++i)
        if (mDefined[i]) g += "const vec4 k" + std::to_string(i) + " = " + glslVec4(mDefs[i]) + ";\n";
    g += helpers();
    g += "void main() {\n";
    // GLSL locals start undefined, so every register gets a value before the body runs.
    for (int i = 0; i < 12; ++i) g += "    vec4 r" + std::to_string(i) + " = vec4(0.0);\n";
    g += "    vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n";
    g += "    vec4 oD0 = vec4(1.0);\n    vec4 oD1 = vec4(0.0);\n";
    for (int i = 0; i < shader::kMaxTextureStages; ++i)
        g += "    vec4 oT" + std::to_string(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
    g += "    vec4 oFog = vec4(0.0);\n    vec4 oPts = vec4(0.0);\n";
    g += "    int qn_a0 = 0;\n    vec4 qn_t0 = vec4(0.0);\n";
    g += body;
    // The offsets are multiplied by w so that they survive the perspective division unchanged: x =
    // 2, w = 4 and an offset of 0.01 give 2.04 / 4 = 0.51. Depth goes from 0..w to -w..w, so with
    // w = 1 a z of 0 becomes -1 and a z of 1 stays 1.
    g += "    gl_Position = vec4(oPos.x + qn_ClipAdjust.x * oPos.w,\n"
         "                       oPos.y * qn_ClipAdjust.z + qn_ClipAdjust.y * oPos.w,\n"
         "                       oPos.z * 2.0 - oPos.w, oPos.w);\n";
    g += "    qn_Color0 = clamp(oD0, 0.0, 1.0);\n    qn_Color1 = clamp(oD1, 0.0, 1.0);\n";
    for (int i = 0; i < shader::kMaxTextureStages; ++i)
        g += "    qn_TexCoord" + std::to_string(i) + " = oT" + std::to_string(i) + ";\n";
    g += "}\n";
    mResult.glsl = g;
}

// Writes the complete pixel shader, again body first. Registers keep their values across the phase
// change, which leaves just a comment in the output.
void Assembler::generatePixel() {
    std::string body;
    int phase = 0;
    for (size_t i = 0; i < mInstructions.size(); ++i) {
        const Instruction& ins = mInstructions[i];
        if (ins.phase != phase) {
            phase = ins.phase;
            body += "    // phase\n";
        }
        if (ins.op == Op::Nop) continue;
        body += "    // line " + std::to_string(ins.line) + ": " + ins.name + "\n";
        switch (ins.op) {
            case Op::Texld: {
                std::string stage = std::to_string(ins.dst.index);
                // The coordinate is built with its third component for the division, and then only
                // the first two reach the 2D sampler.
                body += "    qn_t0 = texture(" + std::string(shader::kSamplerPrefix) + stage +
                        ", (" + textureCoordinate(ins.src[0]) + ").xy);\n";
                body += writeStatement(ins, "qn_t0");
                break;
            }
            case Op::Texcrd:
                body += "    qn_t0 = vec4(" + textureCoordinate(ins.src[0]) + ", 1.0);\n";
                body += writeStatement(ins, "qn_t0");
                break;
            case Op::Texkill:
                // The pixel is dropped if any of the first three components is negative; zero is
                // kept and w is not looked at.
                body += "    if (any(lessThan((" + registerExpression(ins.src[0]) +
                        ").xyz, vec3(0.0)))) discard;\n";
                break;
            default: {
                // The first half of a pair is only computed into qn_t0 here. Its write is left to
                // the second half, which follows directly.
                bool pairStart = i + 1 < mInstructions.size() && mInstructions[i + 1].coissue;
                if (ins.coissue) {
                    // Both halves of a pair read their sources before either writes.
                    const Instruction& first = mInstructions[i - 1];
                    emitArithmetic(ins, "qn_t1", body);
                    body += writeStatement(first, "qn_t0");
                    body += writeStatement(ins, "qn_t1");
                } else {
                    emitArithmetic(ins, "qn_t0", body);
                    if (!pairStart) body += writeStatement(ins, "qn_t0");
                }
                break;
            }
        }
    }

    std::string g = "#version 330 core\n// assembled from ps.1.4\n";
    for (int i = 0; i < 2; ++i)
        if (mColorMask & (1u << i)) g += "in vec4 qn_Color" + std::to_string(i) + ";\n";
    for (int i = 0; i < shader::kMaxTextureStages; ++i)
        if (mTexCoordMask & (1u << i)) g += "in vec4 qn_TexCoord" + std::to_string(i) + ";\n";
    for (int i = 0; i < shader::kMaxTextureStages; ++i)
        if (mResult.samplerMask & (1u << i))
            g += "uniform sampler2D " + std::string(shader::kSamplerPrefix) + std::to_string(i) + ";\n";
    if (mNeedPSConst)
        g += "uniform vec4 " + std::string(shader::kPixelConstants) + "[" +
             std::to_string(shader::kPixelConstantCount) + "];\n";
    if (mNeedBump) g += "uniform vec4 qn_BumpEnvMat[" + std::to_string(shader::kMaxTextureStages) + "];\n";
    g += "uniform int " + std::string(shader::kAlphaTestEnabled) + ";\n";
    g += "uniform float " + std::string(shader::kAlphaRef) + ";\n";
    g += "layout(location = 0) out vec4 " + std::string(shader::kFragColor) + ";\n";
    for (int i = 0; i < 8; ++i)
        if (mDefined[i]) g += "const vec4 k" + std::to_string(i) + " = " + glslVec4(mDefs[i]) + ";\n";
    g += helpers();
    g += "void main() {\n";
    for (int i = 0; i < 6; ++i) g += "    vec4 r" + std::to_string(i) + " = vec4(0.0);\n";
    g += "    vec4 qn_t0 = vec4(0.0);\n    vec4 qn_t1 = vec4(0.0);\n";
    g += body;
    // r0 is the program's output. Clamping comes before the alpha test, so the reference is
    // compared with the value that will be written, and an alpha equal to the reference passes.
    g += "    vec4 qn_out = clamp(r0, 0.0, 1.0);\n";
    g += "    if (qn_AlphaTestEnabled != 0 && qn_out.a < qn_AlphaRef) discard;\n";
    g += "    qn_FragColor = qn_out;\n}\n";
    mResult.glsl = g;
}

}  // namespace QN::platform::assembler
