#include "platform/shader_assembler.h"

#include "platform/shader_interface.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace QN::platform {

namespace {

// More than any vs.1.1 or ps.1.4 program can hold; keeps hostile texts from growing
// the GLSL without bound.
constexpr int kMaxInstructions = 512;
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

const OpInfo kOps[] = {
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

bool hasDestination(Op op) {
    return op != Op::Texkill && op != Op::Nop && op != Op::Phase;
}

bool isTextureOp(Op op) {
    return op == Op::Texcrd || op == Op::Texld || op == Op::Texkill;
}

bool isArithmetic(Op op) {
    return !isTextureOp(op) && op != Op::Def && op != Op::Dcl && op != Op::Nop &&
           op != Op::Phase;
}

// Rows of the matrix macros (0 when not one) and whether they take dp4 or dp3.
int matrixRows(Op op) {
    switch (op) {
        case Op::M4x4: return 4;
        case Op::M4x3: return 3;
        case Op::M3x4: return 4;
        case Op::M3x3: return 3;
        case Op::M3x2: return 2;
        default: return 0;
    }
}

bool matrixUsesDp4(Op op) { return op == Op::M4x4 || op == Op::M4x3; }

enum class Reg { Temp, Input, Const, Texture, Address, OPos, OColor, OTex, OFog, OPts };
enum class SourceMod { None, Bias, Bx2, X2, Comp };
enum class Projection { None, Dz, Dw };

struct Operand {
    Reg reg = Reg::Temp;
    int index = 0;
    bool relative = false;  // c[a0.x + index]
    int swizzle[4] = {0, 1, 2, 3};
    int swizzleLength = 0;  // letters written (0: none)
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

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string toLower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = lower(c);
    return out;
}

std::string trim(const std::string& s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && isBlank(s[begin])) ++begin;
    while (end > begin && isBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

// Outside text shown in a message: printable ASCII only, and not too long.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == 40) {
            out += "...";
            break;
        }
        unsigned char c = static_cast<unsigned char>(s[i]);
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return out + "'";
}

std::string glslFloat(float value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    std::string s = buffer;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string glslVec4(const float v[4]) {
    return "vec4(" + glslFloat(v[0]) + ", " + glslFloat(v[1]) + ", " + glslFloat(v[2]) + ", " +
           glslFloat(v[3]) + ")";
}

const char kXyzw[] = "xyzw";
const char kRgba[] = "rgba";

// 0..3 for x, y, z, w or r, g, b, a (colour set then); -1 for anything else.
int componentOf(char c, bool* colour) {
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

std::string maskLetters(int mask) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i)) s += kXyzw[i];
    return s;
}

// A float literal as the assembler texts write them: [-+]digits[.digits][e[-+]digits][f].
bool parseFloatLiteral(const std::string& s, float& out) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        size_t exponentDigits = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    size_t end = i;
    if (i < s.size() && (s[i] == 'f' || s[i] == 'F')) ++i;
    if (i != s.size()) return false;
    double value = std::strtod(s.substr(0, end).c_str(), nullptr);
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

bool Assembler::fail(int line, const std::string& message) {
    mResult.ok = false;
    mResult.glsl.clear();
    mResult.error = "line " + std::to_string(line) + ": " + message;
    return false;
}

// Cuts the text into lines without comments ('//' and ';' to the end of the line,
// '/* */' anywhere).
bool Assembler::splitLines(const char* text, size_t length, std::vector<SourceLine>& lines) {
    int number = 1;
    std::string current;
    bool inBlock = false;
    int blockLine = 0;
    size_t i = 0;
    while (i < length) {
        char c = text[i];
        char next = i + 1 < length ? text[i + 1] : '\0';
        if (c == '\0') return fail(number, "unexpected zero byte in the text");
        if (c == '\n') {
            lines.push_back({number, current});
            current.clear();
            ++number;
            ++i;
            continue;
        }
        if (inBlock) {
            if (c == '*' && next == '/') {
                inBlock = false;
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        if (c == ';' || (c == '/' && next == '/')) {
            while (i < length && text[i] != '\n' && text[i] != '\0') ++i;
            continue;
        }
        if (c == '/' && next == '*') {
            inBlock = true;
            blockLine = number;
            current += ' ';
            i += 2;
            continue;
        }
        current += c;
        ++i;
    }
    if (inBlock) return fail(blockLine, "unterminated /* comment");
    lines.push_back({number, current});
    return true;
}

bool Assembler::parseVersion(const SourceLine& line, std::string& rest) {
    std::string text = trim(line.text);
    size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) ++end;
    std::string word = toLower(text.substr(0, end));
    rest = trim(text.substr(end));
    mVersionLine = line.number;
    if (word == "vs.1.1" || word == "vs_1_1") {
        mVertex = true;
        mResult.kind = ShaderKind::Vertex;
        return true;
    }
    if (word == "ps.1.4" || word == "ps_1_4") {
        mVertex = false;
        mResult.kind = ShaderKind::Pixel;
        return true;
    }
    bool versionLike = word.size() == 6 && (word[0] == 'v' || word[0] == 'p') &&
                       word[1] == 's' && (word[2] == '.' || word[2] == '_') &&
                       isDigit(word[3]) && word[4] == word[2] && isDigit(word[5]);
    if (versionLike)
        return fail(line.number, "unsupported shader version " + quoted(word) +
                                     " (vs.1.1 and ps.1.4 are supported)");
    return fail(line.number, "expected a version line (vs.1.1 or ps.1.4), found " +
                                 quoted(text));
}

bool Assembler::parseSwizzle(int line, const std::string& letters, Operand& op) {
    if (op.swizzleLength != 0) return fail(line, "two swizzles in " + quoted(op.text));
    if (letters.empty() || letters.size() > 4)
        return fail(line, "bad swizzle in " + quoted(op.text));
    int components[4];
    bool firstColour = false;
    for (size_t i = 0; i < letters.size(); ++i) {
        bool colour = false;
        components[i] = componentOf(letters[i], &colour);
        if (i == 0) firstColour = colour;
        if (components[i] < 0 || colour != firstColour)
            return fail(line, "bad swizzle in " + quoted(op.text));
    }
    op.swizzleLength = static_cast<int>(letters.size());
    for (int i = 0; i < 4; ++i)
        op.swizzle[i] = components[i < op.swizzleLength ? i : op.swizzleLength - 1];
    return true;
}

bool Assembler::parseMask(int line, const std::string& letters, Operand& op) {
    if (letters.empty() || letters.size() > 4)
        return fail(line, "bad write mask in " + quoted(op.text));
    int mask = 0;
    int last = -1;
    bool firstColour = false;
    for (size_t i = 0; i < letters.size(); ++i) {
        bool colour = false;
        int component = componentOf(letters[i], &colour);
        if (i == 0) firstColour = colour;
        if (component < 0 || colour != firstColour)
            return fail(line, "bad write mask in " + quoted(op.text));
        if (component <= last)
            return fail(line, "write mask components out of order in " + quoted(op.text));
        last = component;
        mask |= 1 << component;
    }
    op.mask = mask;
    op.hasMask = true;
    return true;
}

bool Assembler::parseRegister(int line, const std::string& s, size_t& pos, Operand& op) {
    size_t start = pos;
    while (pos < s.size() && isLetter(s[pos])) ++pos;
    std::string name = s.substr(start, pos - start);
    if (name.empty()) return fail(line, "bad register " + quoted(op.text));

    if (name == "c" && pos < s.size() && s[pos] == '[') {
        size_t close = s.find(']', pos);
        if (close == std::string::npos) return fail(line, "missing ']' in " + quoted(op.text));
        if (!mVertex)
            return fail(line, "relative addressing is not available in ps.1.4: " +
                                  quoted(op.text));
        std::string inner = s.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        op.reg = Reg::Const;
        // c[a0.x], c[a0.x + n], c[n + a0.x] or c[n].
        const std::string address = "a0.x";
        std::string number;
        if (inner.compare(0, address.size(), address) == 0) {
            op.relative = true;
            std::string tail = inner.substr(address.size());
            if (!tail.empty()) {
                if (tail[0] != '+') return fail(line, "bad relative address " + quoted(op.text));
                number = tail.substr(1);
            }
        } else {
            size_t plus = inner.find('+');
            number = inner.substr(0, plus);
            if (plus != std::string::npos) {
                if (inner.substr(plus + 1) != address)
                    return fail(line, "bad relative address " + quoted(op.text));
                op.relative = true;
            }
        }
        op.index = 0;
        if (!number.empty() || !op.relative) {
            if (number.empty() || number.size() > 3)
                return fail(line, "bad relative address " + quoted(op.text));
            for (char c : number)
                if (!isDigit(c)) return fail(line, "bad relative address " + quoted(op.text));
            op.index = std::atoi(number.c_str());
        }
        if (op.index >= kMaxConstants)
            return fail(line, "constant register " + quoted(op.text) + " is out of range (c0..c95)");
        return true;
    }

    size_t digitsStart = pos;
    while (pos < s.size() && isDigit(s[pos])) ++pos;
    std::string digits = s.substr(digitsStart, pos - digitsStart);
    if (digits.size() > 3) return fail(line, "bad register " + quoted(op.text));
    int index = digits.empty() ? -1 : std::atoi(digits.c_str());

    struct RegInfo {
        const char* name;
        Reg reg;
        int count;  // 0: no number follows
        bool vertex;
        bool pixel;
    };
    static const RegInfo kRegs[] = {
        {"r", Reg::Temp, 12, true, false},     {"v", Reg::Input, 16, true, false},
        {"c", Reg::Const, 96, true, false},    {"a", Reg::Address, 1, true, false},
        {"opos", Reg::OPos, 0, true, false},   {"od", Reg::OColor, 2, true, false},
        {"ot", Reg::OTex, 8, true, false},     {"ofog", Reg::OFog, 0, true, false},
        {"opts", Reg::OPts, 0, true, false},   {"r", Reg::Temp, 6, false, true},
        {"c", Reg::Const, 8, false, true},     {"t", Reg::Texture, 6, false, true},
        {"v", Reg::Input, 2, false, true},
    };
    const char* version = mVertex ? "vs.1.1" : "ps.1.4";
    for (const RegInfo& info : kRegs) {
        if (name != info.name || (mVertex ? !info.vertex : !info.pixel)) continue;
        std::string shown = op.text.substr(start, pos - start);  // as written
        if (info.count == 0) {
            if (index >= 0) return fail(line, "bad register " + quoted(shown));
        } else {
            if (index < 0) return fail(line, "bad register " + quoted(shown));
            if (index >= info.count)
                return fail(line, "register " + quoted(shown) + " is out of range (" +
                                      info.name + "0.." + info.name +
                                      std::to_string(info.count - 1) + " in " + version + ")");
        }
        op.reg = info.reg;
        op.index = index < 0 ? 0 : index;
        return true;
    }
    return fail(line, "bad register " + quoted(op.text.substr(start, pos - start)) + " in " + version);
}

bool Assembler::parseOperand(int line, const std::string& written, bool destination, Operand& op) {
    op = Operand();
    op.text = written;
    std::string s = toLower(written);
    size_t pos = 0;
    if (!destination) {
        if (s.compare(0, 2, "1-") == 0) {
            op.mod = SourceMod::Comp;
            pos = 2;
        } else if (s.compare(0, 1, "-") == 0) {
            op.negate = true;
            pos = 1;
        }
    }
    if (!parseRegister(line, s, pos, op)) return false;
    while (pos < s.size()) {
        char c = s[pos];
        size_t start = ++pos;
        if (c == '.') {
            while (pos < s.size() && isLetter(s[pos])) ++pos;
            std::string letters = s.substr(start, pos - start);
            if (destination) {
                if (op.hasMask) return fail(line, "bad write mask in " + quoted(written));
                if (!parseMask(line, letters, op)) return false;
            } else if (!parseSwizzle(line, letters, op)) {
                return false;
            }
        } else if (c == '_' && !destination) {
            while (pos < s.size() && (isLetter(s[pos]) || isDigit(s[pos]))) ++pos;
            std::string word = s.substr(start, pos - start);
            if (word == "dz" || word == "dw" || word == "db") {
                if (op.projection != Projection::None)
                    return fail(line, "two projections in " + quoted(written));
                op.projection = word == "dw" ? Projection::Dw : Projection::Dz;
                continue;
            }
            SourceMod mod = word == "bias"  ? SourceMod::Bias
                            : word == "bx2" ? SourceMod::Bx2
                            : word == "x2"  ? SourceMod::X2
                                            : SourceMod::None;
            if (mod == SourceMod::None)
                return fail(line, "unknown source modifier " + quoted("_" + word) + " in " +
                                      quoted(written));
            if (op.mod != SourceMod::None)
                return fail(line, "more than one source modifier in " + quoted(written));
            op.mod = mod;
        } else {
            return fail(line, "unexpected " + quoted(s.substr(start - 1)) + " in operand " +
                                  quoted(written));
        }
    }
    return true;
}

bool Assembler::parseInstruction(int line, const std::string& lineText) {
    std::string text = trim(lineText);
    Instruction ins;
    ins.line = line;
    ins.phase = mPhase;
    if (!text.empty() && text[0] == '+') {
        ins.coissue = true;
        text = trim(text.substr(1));
    }
    size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) ++end;
    std::string mnemonic = toLower(text.substr(0, end));
    std::string rest = trim(text.substr(end));
    if (mnemonic.empty()) return fail(line, "missing instruction after '+'");
    ins.name = mnemonic;

    const char* version = mVertex ? "vs.1.1" : "ps.1.4";
    size_t underscore = mnemonic.find('_');
    std::string base = mnemonic.substr(0, underscore);
    std::vector<std::string> modifiers;
    if (base == "dcl") {
        // Declarations carry no meaning here: vN is always location N.
        ins.op = Op::Dcl;
    } else {
        const OpInfo* info = nullptr;
        for (const OpInfo& candidate : kOps)
            if (base == candidate.name) info = &candidate;
        if (info == nullptr) return fail(line, "unknown instruction " + quoted(base));
        if (mVertex ? !info->vertex : !info->pixel)
            return fail(line, "instruction " + quoted(base) + " is not available in " + version);
        ins.op = info->op;
        ins.name = base;
        while (underscore != std::string::npos) {
            size_t next = mnemonic.find('_', underscore + 1);
            modifiers.push_back(mnemonic.substr(underscore + 1, next == std::string::npos
                                                                    ? std::string::npos
                                                                    : next - underscore - 1));
            underscore = next;
        }
    }
    for (const std::string& m : modifiers) {
        int scale = m == "x2" ? 1 : m == "x4" ? 2 : m == "x8" ? 3
                  : m == "d2" ? -1 : m == "d4" ? -2 : m == "d8" ? -3 : 0;
        if (scale == 0 && m != "sat")
            return fail(line, "unknown instruction modifier " + quoted("_" + m));
        if (mVertex)
            return fail(line, "instruction modifier " + quoted("_" + m) +
                                  " is not available in vs.1.1");
        if (!isArithmetic(ins.op))
            return fail(line, quoted(base) + " takes no instruction modifier");
        if (scale != 0) {
            if (ins.scale != 0) return fail(line, "more than one scale modifier on " + quoted(base));
            ins.scale = scale;
        } else {
            if (ins.saturate) return fail(line, "_sat given twice on " + quoted(base));
            ins.saturate = true;
        }
    }

    std::vector<std::string> operands;
    if (!rest.empty()) {
        int depth = 0;
        std::string current;
        for (char c : rest) {
            if (c == '[') ++depth;
            if (c == ']') --depth;
            if (c == ',' && depth == 0) {
                operands.push_back(current);
                current.clear();
            } else if (!isBlank(c)) {
                current += c;
            }
        }
        operands.push_back(current);
        for (const std::string& o : operands)
            if (o.empty()) return fail(line, "missing operand in " + quoted(text));
    }

    int expected = 1;
    if (ins.op != Op::Dcl) {
        for (const OpInfo& candidate : kOps)
            if (candidate.op == ins.op)
                expected = candidate.sources + (hasDestination(ins.op) ? 1 : 0);
    }
    if (static_cast<int>(operands.size()) != expected)
        return fail(line, quoted(ins.name) + " expects " + std::to_string(expected) +
                              (expected == 1 ? " operand" : " operands") + ", found " +
                              std::to_string(operands.size()));

    if (ins.op == Op::Def) {
        if (!parseOperand(line, operands[0], true, ins.dst)) return false;
        if (ins.dst.reg != Reg::Const || ins.dst.relative || ins.dst.hasMask)
            return fail(line, "def needs a constant register, found " + quoted(operands[0]));
        for (int i = 0; i < 4; ++i) {
            if (!parseFloatLiteral(operands[i + 1], ins.values[i]))
                return fail(line, "bad number " + quoted(operands[i + 1]));
            // ps.1.x constants hold -1..1.
            if (!mVertex) ins.values[i] = std::fmax(-1.0f, std::fmin(1.0f, ins.values[i]));
        }
        if (mDefined[ins.dst.index])
            return fail(line, "constant " + quoted(operands[0]) + " is defined twice");
        mDefined[ins.dst.index] = true;
        std::memcpy(mDefs[ins.dst.index], ins.values, sizeof ins.values);
        return true;
    }
    if (ins.op == Op::Dcl) {
        Operand op;
        if (!parseOperand(line, operands[0], true, op)) return false;
        if (!(op.reg == Reg::Input || (!mVertex && op.reg == Reg::Texture)))
            return fail(line, "dcl needs an input register, found " + quoted(operands[0]));
        return true;
    }
    if (ins.op == Op::Phase) {
        if (ins.coissue) return fail(line, "phase cannot be co-issued");
        if (mPhase != 0) return fail(line, "too many phases (ps.1.4 has two)");
        mPhase = 1;
        return true;
    }

    size_t next = 0;
    if (hasDestination(ins.op)) {
        if (!parseOperand(line, operands[next++], true, ins.dst)) return false;
    }
    for (; next < operands.size(); ++next) {
        Operand op;
        if (!parseOperand(line, operands[next], false, op)) return false;
        ins.src.push_back(op);
    }
    if (++mCount > kMaxInstructions)
        return fail(line, "too many instructions (more than " + std::to_string(kMaxInstructions) + ")");
    if (mVertex ? !checkVertex(ins) : !checkPixel(ins)) return false;
    if (ins.coissue && !checkCoissue(ins)) return false;
    mInstructions.push_back(ins);
    return true;
}

bool Assembler::checkVertex(Instruction& ins) {
    int line = ins.line;
    if (ins.coissue) return fail(line, "co-issue '+' is not available in vs.1.1");
    if (hasDestination(ins.op)) {
        Operand& d = ins.dst;
        switch (d.reg) {
            case Reg::Temp:
            case Reg::OColor:
            case Reg::OTex:
                break;
            case Reg::OPos:
                mWritesPos = true;
                break;
            case Reg::OFog:
            case Reg::OPts:
                if (!d.hasMask) d.mask = 1;
                if (d.mask != 1) return fail(line, quoted(d.text) + " has only an x component");
                break;
            case Reg::Address:
                if (ins.op != Op::Mov) return fail(line, "only mov can write a0");
                if (!d.hasMask) d.mask = 1;
                if (d.mask != 1) return fail(line, "a0 has only an x component");
                break;
            default:
                return fail(line, "register " + quoted(d.text) + " cannot be written");
        }
        if (d.relative) return fail(line, "register " + quoted(d.text) + " cannot be written");
    }
    for (const Operand& s : ins.src) {
        switch (s.reg) {
            case Reg::Temp:
            case Reg::Input:
            case Reg::Const:
                break;
            case Reg::Address:
                return fail(line, "a0 can be read only as c[a0.x + n]");
            default:
                return fail(line, "output register " + quoted(s.text) + " cannot be read");
        }
        if (s.mod != SourceMod::None)
            return fail(line, "source modifier in " + quoted(s.text) + " is not available in vs.1.1");
        if (s.projection != Projection::None)
            return fail(line, "projection in " + quoted(s.text) + " is not available in vs.1.1");
        if (s.relative) mNeedRelative = true;
    }
    int rows = matrixRows(ins.op);
    if (rows > 0) {
        const Operand& m = ins.src[1];
        if (m.swizzleLength != 0 || m.negate)
            return fail(line, "the matrix operand of " + quoted(ins.name) +
                                  " takes no swizzle or negation");
        int limit = m.reg == Reg::Temp ? 12 : m.reg == Reg::Input ? 16 : kMaxConstants;
        if (!m.relative && m.index + rows > limit)
            return fail(line, "matrix rows from " + quoted(m.text) + " run out of range");
        int produced = ins.op == Op::M4x3 || ins.op == Op::M3x3 ? 0x7
                       : ins.op == Op::M3x2                     ? 0x3
                                                                : 0xF;
        if (!ins.dst.hasMask) ins.dst.mask = produced;
        if ((ins.dst.mask & ~produced) != 0)
            return fail(line, quoted(ins.name) + " cannot write " + quoted(ins.dst.text));
    }
    return true;
}

bool Assembler::checkPixel(Instruction& ins) {
    int line = ins.line;
    bool lastPhase = !mHasPhaseMarker || ins.phase == 1;
    if (hasDestination(ins.op)) {
        if (ins.dst.reg != Reg::Temp)
            return fail(line, "register " + quoted(ins.dst.text) + " cannot be written");
    }
    for (const Operand& s : ins.src) {
        if (s.reg == Reg::Input && !lastPhase)
            return fail(line, "colour register " + quoted(s.text) +
                                  " can be read only after the phase instruction");
        if (isTextureOp(ins.op)) {
            if (s.negate || s.mod != SourceMod::None)
                return fail(line, quoted(ins.name) + " takes no source modifier: " + quoted(s.text));
            if (ins.op == Op::Texkill) {
                if (s.projection != Projection::None || s.swizzleLength != 0)
                    return fail(line, "texkill takes a plain register, found " + quoted(s.text));
                if (s.reg != Reg::Temp && s.reg != Reg::Texture)
                    return fail(line, "texkill reads r or t registers, found " + quoted(s.text));
                continue;
            }
            bool xyw = false;
            if (s.swizzleLength != 0) {
                bool xyz = s.swizzleLength == 3 && s.swizzle[0] == 0 && s.swizzle[1] == 1 &&
                           s.swizzle[2] == 2;
                xyw = s.swizzleLength == 3 && s.swizzle[0] == 0 && s.swizzle[1] == 1 &&
                      s.swizzle[2] == 3;
                if (!xyz && !xyw)
                    return fail(line, quoted(ins.name) + " takes .xyz or .xyw, found " + quoted(s.text));
            }
            if ((s.projection == Projection::Dz && xyw) ||
                (s.projection == Projection::Dw && s.swizzleLength != 0 && !xyw))
                return fail(line, "projection does not match the swizzle in " + quoted(s.text));
            if (s.reg == Reg::Texture) continue;
            if (ins.op == Op::Texld && s.reg == Reg::Temp) {
                if (ins.phase == 0)
                    return fail(line, "texld reads r registers only after the phase instruction: " +
                                          quoted(s.text));
                continue;
            }
            return fail(line, quoted(ins.name) + " cannot read " + quoted(s.text));
        }
        if (s.reg == Reg::Texture)
            return fail(line, "texture register " + quoted(s.text) +
                                  " can be read only by texld, texcrd and texkill");
        if (s.projection != Projection::None)
            return fail(line, "projection in " + quoted(s.text) + " needs texld or texcrd");
    }
    if (ins.op == Op::Texld) {
        if (ins.dst.hasMask) return fail(line, "texld takes no write mask");
        mResult.samplerMask |= 1u << ins.dst.index;
    }
    if (ins.op == Op::Bem) {
        if (ins.dst.mask != 0x3) return fail(line, "bem writes .rg only");
        mNeedBump = true;
    }
    return true;
}

bool Assembler::checkCoissue(const Instruction& ins) {
    const Instruction* prev = mInstructions.empty() ? nullptr : &mInstructions.back();
    if (!isArithmetic(ins.op) || prev == nullptr || prev->coissue || !isArithmetic(prev->op) ||
        prev->phase != ins.phase)
        return fail(ins.line, "co-issue '+' needs two arithmetic instructions in a row");
    if (prev->dst.reg == ins.dst.reg && prev->dst.index == ins.dst.index &&
        (prev->dst.mask & ins.dst.mask) != 0)
        return fail(ins.line, "co-issued instructions write the same components of " +
                                  quoted(ins.dst.text));
    return true;
}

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
            if (mDefined[op.index]) return "k" + n;
            if (mVertex) return std::string(shader::kVertexConstants) + "[" + n + "]";
            mNeedPSConst = true;
            return "clamp(qn_PSConst[" + n + "], -1.0, 1.0)";
        default:
            return "vec4(0.0)";
    }
}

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
    bool xyw = op.swizzleLength == 3 ? op.swizzle[2] == 3 : op.projection == Projection::Dw;
    std::string third = base + (xyw ? ".w" : ".z");
    if (op.projection == Projection::None) return base + (xyw ? ".xyw" : ".xyz");
    return "vec3(" + base + ".xy / " + third + ", 1.0)";
}

std::string Assembler::valueExpression(const Instruction& ins) {
    std::vector<std::string> s;
    for (const Operand& op : ins.src) s.push_back(sourceExpression(op));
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
        case Op::Slt: return "vec4(lessThan(" + s[0] + ", " + s[1] + "))";
        case Op::Sge: return "vec4(greaterThanEqual(" + s[0] + ", " + s[1] + "))";
        case Op::Lit: mNeedLit = true; return "qn_lit(" + s[0] + ")";
        case Op::Dst: mNeedDst = true; return "qn_dst(" + s[0] + ", " + s[1] + ")";
        case Op::Frc: return s[0] + " - floor(" + s[0] + ")";
        case Op::Lrp: return "mix(" + s[2] + ", " + s[1] + ", " + s[0] + ")";
        case Op::Cnd: return "mix(" + s[2] + ", " + s[1] + ", greaterThan(" + s[0] + ", vec4(0.5)))";
        case Op::Cmp:
            return "mix(" + s[2] + ", " + s[1] + ", greaterThanEqual(" + s[0] + ", vec4(0.0)))";
        case Op::Bem:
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
            Operand row = ins.src[1];
            row.index += i;
            std::string r = registerExpression(row);
            e += "dot(" + v + ", " + (dp4 ? r : r + ".xyz") + ")";
        }
        return e + ")";
    }
    return "vec4(0.0)";
}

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
        case Reg::Address: return "    qn_a0 = int(floor(" + value + ".x + 0.5));\n";
        default: return std::string();
    }
    if (d.mask == 0xF) return "    " + name + " = " + value + ";\n";
    std::string m = maskLetters(d.mask);
    return "    " + name + "." + m + " = " + value + "." + m + ";\n";
}

void Assembler::emitArithmetic(const Instruction& ins, const std::string& temp, std::string& body) {
    body += "    " + temp + " = " + valueExpression(ins) + ";\n";
    if (ins.scale != 0) {
        float factor = std::ldexp(1.0f, ins.scale);
        body += "    " + temp + " *= " + glslFloat(factor) + ";\n";
    }
    if (ins.saturate) body += "    " + temp + " = clamp(" + temp + ", 0.0, 1.0);\n";
}

std::string Assembler::helpers() const {
    const std::string big = "3.402823466e+38";
    std::string h;
    if (mNeedRcp) h += "float qn_rcp(float x) { return x == 0.0 ? " + big + " : 1.0 / x; }\n";
    if (mNeedRsq)
        h += "float qn_rsq(float x) { float a = abs(x); return a == 0.0 ? " + big +
             " : inversesqrt(a); }\n";
    if (mNeedLog)
        h += "float qn_log(float x) { float a = abs(x); return a == 0.0 ? -" + big +
             " : log2(a); }\n";
    if (mNeedExpp)
        h += "vec4 qn_expp(float x) { float f = floor(x); return vec4(exp2(f), x - f, exp2(x), 1.0); }\n";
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
        h += "    if (i < 0 || i >= " + std::to_string(kMaxConstants) + ") return vec4(0.0);\n";
        h += "    return " + std::string(shader::kVertexConstants) + "[i];\n}\n";
    }
    return h;
}

void Assembler::generateVertex() {
    std::string body;
    for (const Instruction& ins : mInstructions) {
        if (ins.op == Op::Nop) continue;
        body += "    // line " + std::to_string(ins.line) + ": " + ins.name + "\n";
        emitArithmetic(ins, "qn_t0", body);
        body += writeStatement(ins, "qn_t0");
    }

    std::string g = "#version 330 core\n// assembled from vs.1.1\n";
    for (int i = 0; i < 16; ++i)
        if (mResult.inputMask & (1u << i))
            g += "layout(location = " + std::to_string(i) + ") in vec4 v" + std::to_string(i) + ";\n";
    g += "uniform vec4 " + std::string(shader::kVertexConstants) + "[" +
         std::to_string(kMaxConstants) + "];\n";
    g += "uniform vec4 " + std::string(shader::kClipAdjust) + ";\n";
    g += "out vec4 qn_Color0;\nout vec4 qn_Color1;\n";
    for (int i = 0; i < shader::kMaxTextureStages; ++i)
        g += "out vec4 qn_TexCoord" + std::to_string(i) + ";\n";
    for (int i = 0; i < kMaxConstants; ++i)
        if (mDefined[i]) g += "const vec4 k" + std::to_string(i) + " = " + glslVec4(mDefs[i]) + ";\n";
    g += helpers();
    g += "void main() {\n";
    for (int i = 0; i < 12; ++i) g += "    vec4 r" + std::to_string(i) + " = vec4(0.0);\n";
    g += "    vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n";
    g += "    vec4 oD0 = vec4(1.0);\n    vec4 oD1 = vec4(0.0);\n";
    for (int i = 0; i < shader::kMaxTextureStages; ++i)
        g += "    vec4 oT" + std::to_string(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
    g += "    vec4 oFog = vec4(0.0);\n    vec4 oPts = vec4(0.0);\n";
    g += "    int qn_a0 = 0;\n    vec4 qn_t0 = vec4(0.0);\n";
    g += body;
    g += "    gl_Position = vec4(oPos.x + qn_ClipAdjust.x * oPos.w,\n"
         "                       oPos.y * qn_ClipAdjust.z + qn_ClipAdjust.y * oPos.w,\n"
         "                       oPos.z * 2.0 - oPos.w, oPos.w);\n";
    g += "    qn_Color0 = clamp(oD0, 0.0, 1.0);\n    qn_Color1 = clamp(oD1, 0.0, 1.0);\n";
    for (int i = 0; i < shader::kMaxTextureStages; ++i)
        g += "    qn_TexCoord" + std::to_string(i) + " = oT" + std::to_string(i) + ";\n";
    g += "}\n";
    mResult.glsl = g;
}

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
                body += "    if (any(lessThan((" + registerExpression(ins.src[0]) +
                        ").xyz, vec3(0.0)))) discard;\n";
                break;
            default: {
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
    if (mNeedPSConst) g += "uniform vec4 qn_PSConst[8];\n";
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
    g += "    vec4 qn_out = clamp(r0, 0.0, 1.0);\n";
    g += "    if (qn_AlphaTestEnabled != 0 && qn_out.a < qn_AlphaRef) discard;\n";
    g += "    qn_FragColor = qn_out;\n}\n";
    mResult.glsl = g;
}

AssembledShader Assembler::run(const char* text, size_t length) {
    if (text == nullptr) {
        mResult.error = "line 0: no shader text";
        return mResult;
    }
    std::vector<SourceLine> lines;
    if (!splitLines(text, length, lines)) return mResult;

    size_t first = 0;
    while (first < lines.size() && trim(lines[first].text).empty()) ++first;
    if (first == lines.size()) {
        fail(lines.empty() ? 1 : lines.back().number, "no version line (empty shader text)");
        return mResult;
    }
    std::string rest;
    if (!parseVersion(lines[first], rest)) return mResult;
    for (size_t i = first + 1; i < lines.size(); ++i) {
        std::string lowered = toLower(trim(lines[i].text));
        if (lowered == "phase" || lowered == "+phase") mHasPhaseMarker = true;
    }
    if (!rest.empty() && !parseInstruction(lines[first].number, rest)) return mResult;
    for (size_t i = first + 1; i < lines.size(); ++i) {
        if (trim(lines[i].text).empty()) continue;
        if (!parseInstruction(lines[i].number, lines[i].text)) return mResult;
    }
    if (mVertex && !mWritesPos) {
        fail(mVersionLine, "the vertex shader never writes oPos");
        return mResult;
    }
    mResult.instructionCount = mCount;
    if (mVertex)
        generateVertex();
    else
        generatePixel();
    mResult.ok = true;
    mResult.error.clear();
    return mResult;
}

}  // namespace

AssembledShader assembleShader(const char* text) {
    return assembleShader(text, text == nullptr ? 0 : std::strlen(text));
}

AssembledShader assembleShader(const char* text, std::size_t length) {
    Assembler assembler;
    return assembler.run(text, length);
}

}  // namespace QN::platform
