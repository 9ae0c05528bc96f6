/*
 * Holds what turns lines of vs.1.1 or ps.1.4 text into typed records and values back into GLSL
 * text. A mnemonic maps through kOps to an Op, which the small predicates then sort into texture,
 * arithmetic and matrix kinds. An Instruction carries the operation with its Operands, where
 * letters have become component numbers and mask bits. Assembler keeps the instructions in one
 * list, beside the constants and the flags for GLSL helpers, as state shared by its parsing,
 * checking and generating methods. The free functions keep no state of their own.
 */
#pragma once

// The shader assembler's own pieces, shared by its parts: the instruction table, the
// parsed form of a program and the assembler itself (parsing, checks, GLSL). Only the
// assembler's files include this.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/shader_assembler.h"
#include "platform/shader_interface.h"

namespace QN::platform::assembler {

// More than any vs.1.1 or ps.1.4 program can hold; keeps hostile texts from growing
// the GLSL without bound.
constexpr int kMaxInstructions = 512;
// The vertex count (96) is the larger of the two constant counts, pixel programs having 8, so
// arrays of this size serve both kinds of program.
constexpr int kMaxConstants = shader::kVertexConstantCount;

enum class Op {
    Mov, Add, Sub, Mul, Mad, Dp3, Dp4, Rcp, Rsq, Min, Max, Slt, Sge, Exp, Expp, Log, Logp,
    Lit, Dst, Frc, M4x4, M4x3, M3x4, M3x3, M3x2, Def, Dcl, Nop,
    Texcrd, Texld, Texkill, Lrp, Cnd, Cmp, Bem, Phase
};

struct OpInfo {
    const char* name;
    Op op;
    int sources;  // operands after the destination (texkill: its one source)
    bool vertex;
    bool pixel;
};

// The names are lower case and bare, so a text must be lowered and lose suffixes such as _x2
// before it is compared. Compare whole names: exp is also the start of expp, and log of logp.
// There is no row for dcl.
inline const OpInfo kOps[] = {
    {"mov", Op::Mov, 1, true, true},       {"add", Op::Add, 2, true, true},
    {"sub", Op::Sub, 2, true, true},       {"mul", Op::Mul, 2, true, true},
    {"mad", Op::Mad, 3, true, true},       {"dp3", Op::Dp3, 2, true, true},
    {"dp4", Op::Dp4, 2, true, true},       {"rcp", Op::Rcp, 1, true, false},
    {"rsq", Op::Rsq, 1, true, false},      {"min", Op::Min, 2, true, false},
    {"max", Op::Max, 2, true, false},      {"slt", Op::Slt, 2, true, false},
    {"sge", Op::Sge, 2, true, false},      {"exp", Op::Exp, 1, true, false},
    {"expp", Op::Expp, 1, true, false},    {"log", Op::Log, 1, true, false},
    {"logp", Op::Logp, 1, true, false},    {"lit", Op::Lit, 1, true, false},
    {"dst", Op::Dst, 2, true, false},      {"frc", Op::Frc, 1, true, false},
    {"m4x4", Op::M4x4, 2, true, false},    {"m4x3", Op::M4x3, 2, true, false},
    {"m3x4", Op::M3x4, 2, true, false},    {"m3x3", Op::M3x3, 2, true, false},
    {"m3x2", Op::M3x2, 2, true, false},    {"def", Op::Def, 4, true, true},
    {"nop", Op::Nop, 0, true, true},       {"texcrd", Op::Texcrd, 1, false, true},
    {"texld", Op::Texld, 1, false, true},  {"texkill", Op::Texkill, 1, false, true},
    {"lrp", Op::Lrp, 3, false, true},      {"cnd", Op::Cnd, 3, false, true},
    {"cmp", Op::Cmp, 3, false, true},      {"bem", Op::Bem, 2, false, true},
    {"phase", Op::Phase, 0, false, true},
};

// Tells whether Instruction::dst means anything. Def and Dcl count as having a destination, the
// register they set up; texkill has one operand, but kOps counts it as a source.
inline bool hasDestination(Op op) {
    return op != Op::Texkill && op != Op::Nop && op != Op::Phase;
}

inline bool isTextureOp(Op op) {
    return op == Op::Texcrd || op == Op::Texld || op == Op::Texkill;
}

// Whatever is left once texture operations, declarations and markers are taken out, so a new Op
// counts as arithmetic unless it is excluded here. The matrix macros are included.
inline bool isArithmetic(Op op) {
    return !isTextureOp(op) && op != Op::Def && op != Op::Dcl && op != Op::Nop &&
           op != Op::Phase;
}

// Rows of the matrix macros (0 when not one) and whether they take dp4 or dp3.
inline int matrixRows(Op op) {
    switch (op) {
        case Op::M4x4: return 4;
        case Op::M4x3: return 3;
        case Op::M3x4: return 4;
        case Op::M3x3: return 3;
        case Op::M3x2: return 2;
        default: return 0;
    }
}

// The first digit of a macro's name is the width of a row and the second the number of rows: m4x3
// is three dp4, m3x4 is four dp3. False also for operations that are no macro, so ask matrixRows
// first.
inline bool matrixUsesDp4(Op op) { return op == Op::M4x4 || op == Op::M4x3; }

enum class Reg { Temp, Input, Const, Texture, Address, OPos, OColor, OTex, OFog, OPts };
// Applied to a source value before the operation. For 0.75, Bias gives 0.25, Bx2 gives 0.5, X2
// gives 1.5 and Comp gives 0.25. This X2 doubles a source, while Instruction::scale applies to the
// result.
enum class SourceMod { None, Bias, Bx2, X2, Comp };
enum class Projection { None, Dz, Dw };

struct Operand {
    Reg reg = Reg::Temp;
    int index = 0;
    bool relative = false;  // c[a0.x + index]
    // Component numbers, 0 for x to 3 for w. The default is the identity, so an operand without a
    // swizzle reads correctly without a special case.
    int swizzle[4] = {0, 1, 2, 3};
    int swizzleLength = 0;  // letters written (0: none)
    // Bit 0 is x and bit 3 is w, all four set by default. hasMask tells a written .xyzw from no
    // mask at all, which the bits alone cannot.
    int mask = 0xF;
    bool hasMask = false;
    bool negate = false;
    SourceMod mod = SourceMod::None;
    Projection projection = Projection::None;
    std::string text;  // as written, for messages
};

struct Instruction {
    int line = 0;
    Op op = Op::Nop;
    std::string name;
    bool coissue = false;
    int scale = 0;  // power of two: _x2 = 1, _d2 = -1 ...
    bool saturate = false;
    Operand dst;
    std::vector<Operand> src;
    float values[4] = {0, 0, 0, 0};
    int phase = 0;
};

struct SourceLine {
    int number;
    std::string text;
};

// A newline is not a blank here, so trim leaves it in place. These tests are written out because
// the ctype functions depend on the locale and are undefined for negative char values.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string toLower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = lower(c);
    return out;
}

inline std::string trim(const std::string& s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && isBlank(s[begin])) ++begin;
    while (end > begin && isBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

// Outside text shown in a message: printable ASCII only, and not too long.
inline std::string quoted(const std::string& s) {
    std::string out = "'";
    for (size_t i = 0; i < s.size(); ++i) {
        // Text of exactly 40 bytes is shown whole; the dots appear from the 41st on. The count is
        // in bytes, so a two-byte UTF-8 letter shows as two question marks.
        if (i == 40) {
            out += "...";
            break;
        }
        unsigned char c = static_cast<unsigned char>(s[i]);
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return out + "'";
}

inline std::string glslFloat(float value) {
    char buffer[48];
    // Nine significant digits are enough to read back the same float. The value must be finite,
    // since GLSL has no literal for infinity or NaN; parseFloatLiteral lets neither through.
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    std::string s = buffer;
    // A number without a point or exponent would be an int in GLSL, so 1 becomes 1.0, while 0.5
    // and 1e+10 stay as they are.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

inline std::string glslVec4(const float v[4]) {
    return "vec4(" + glslFloat(v[0]) + ", " + glslFloat(v[1]) + ", " + glslFloat(v[2]) + ", " +
           glslFloat(v[3]) + ")";
}

inline constexpr char kXyzw[] = "xyzw";
inline constexpr char kRgba[] = "rgba";

// 0..3 for x, y, z, w or r, g, b, a (colour set then); -1 for anything else.
inline int componentOf(char c, bool* colour) {
    for (int i = 0; i < 4; ++i) {
        if (c == kXyzw[i]) {
            *colour = false;
            return i;
        }
        if (c == kRgba[i]) {
            *colour = true;
            return i;
        }
    }
    return -1;
}

inline std::string maskLetters(int mask) {
    std::string s;
    // Letters come out in x, y, z, w order: mask 5 gives xz, mask 10 gives yw, and 0 gives an
    // empty string.
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i)) s += kXyzw[i];
    return s;
}

// A float literal as the assembler texts write them: [-+]digits[.digits][e[-+]digits][f].
inline bool parseFloatLiteral(const std::string& s, float& out) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // Digits on either side of the point count together, so 1. and .5 pass while a lone point or
    // sign does not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        size_t exponentDigits = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    // The f suffix is left out of the number: for -.5f, end is 3 and strtod reads -.5.
    size_t end = i;
    if (i < s.size() && (s[i] == 'f' || s[i] == 'F')) ++i;
    if (i != s.size()) return false;
    double value = std::strtod(s.substr(0, end).c_str(), nullptr);
    // The bound lies just under the largest float, so the cast below cannot overflow. 1e999
    // becomes infinity in strtod and is refused; a value too small for a float is accepted.
    if (!std::isfinite(value) || std::fabs(value) > 3.4e38) return false;
    out = static_cast<float>(value);
    return true;
}

class Assembler {
public:
    AssembledShader run(const char* text, size_t length);

private:
    bool fail(int line, const std::string& message);
    bool splitLines(const char* text, size_t length, std::vector<SourceLine>& lines);
    bool parseVersion(const SourceLine& line, std::string& rest);
    bool parseInstruction(int line, const std::string& text);
    bool parseOperand(int line, const std::string& text, bool destination, Operand& op);
    bool parseRegister(int line, const std::string& text, size_t& pos, Operand& op);
    bool parseSwizzle(int line, const std::string& letters, Operand& op);
    bool parseMask(int line, const std::string& letters, Operand& op);
    bool checkVertex(Instruction& ins);
    bool checkPixel(Instruction& ins);
    bool checkCoissue(const Instruction& ins);
    void generateVertex();
    void generatePixel();
    std::string registerExpression(const Operand& op);
    std::string sourceExpression(const Operand& op);
    std::string textureCoordinate(const Operand& op);
    std::string valueExpression(const Instruction& ins);
    std::string writeStatement(const Instruction& ins, const std::string& value);
    void emitArithmetic(const Instruction& ins, const std::string& temp, std::string& body);
    std::string helpers() const;

    AssembledShader mResult;
    bool mVertex = false;
    std::vector<Instruction> mInstructions;
    // Kept apart from mDefs, whose entries start as zero vectors, so that a constant defined as
    // zero differs from one not defined.
    bool mDefined[kMaxConstants] = {};
    float mDefs[kMaxConstants][4] = {};
    bool mHasPhaseMarker = false;
    int mPhase = 0;
    int mCount = 0;
    int mVersionLine = 0;
    bool mWritesPos = false;
    // Used by the generated code.
    unsigned mColorMask = 0;
    unsigned mTexCoordMask = 0;
    bool mNeedPSConst = false;
    bool mNeedBump = false;
    bool mNeedRelative = false;
    bool mNeedRcp = false, mNeedRsq = false, mNeedLog = false, mNeedLogp = false;
    bool mNeedExpp = false, mNeedLit = false, mNeedDst = false, mNeedBem = false;
};

}  // namespace QN::platform::assembler
