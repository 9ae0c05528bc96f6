/*
 * Reads the shader text and turns it into checked instructions. splitLines removes comments while
 * keeping line numbers, parseVersion chooses the rule set, and parseInstruction handles one line
 * at a time, using parseOperand, parseRegister, parseSwizzle and parseMask for its operands.
 * Constants from def and the phase change go straight into the assembler's state, while ordinary
 * instructions are checked and appended to the list that the generators read. Each method returns
 * false after recording an error, and the caller must then stop.
 */
#include "platform/shader_assembler_parts.h"

// Reading the text: lines, the version, instructions and their operands.
namespace QN::platform::assembler {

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
        // Line ends are handled before the comment state, so a block comment over several lines
        // still yields one entry per line and later errors name the right line.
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
        // The skip stops in front of a line end or a zero byte and leaves it to the next round, so
        // the line is still stored and a zero byte inside a comment is still reported.
        if (c == ';' || (c == '/' && next == '/')) {
            while (i < length && text[i] != '\n' && text[i] != '\0') ++i;
            continue;
        }
        if (c == '/' && next == '*') {
            inBlock = true;
            blockLine = number;
            // The comment leaves a blank behind, otherwise a mnemonic and an operand separated by
            // nothing else would run together.
            current += ' ';
            i += 2;
            continue;
        }
        current += c;
        ++i;
    }
    // Names the line where the comment was opened, as the end of the text would say little.
    if (inBlock) return fail(blockLine, "unterminated /* comment");
    // The last line needs no line end. A text that does end with one gets an empty last entry,
    // which run() skips.
    lines.push_back({number, current});
    return true;
}

// Recognises the version word and hands back what follows it on the same line, which run() parses
// as an instruction. mVertex must be settled here before any instruction is read, because it
// selects the allowed instructions, registers and checks.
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
    // Only chooses the better message: vs.2.0 has the shape of a version and is called
    // unsupported, while other words are reported as a missing version line. Both separators must
    // be the same character.
    bool versionLike = word.size() == 6 && (word[0] == 'v' || word[0] == 'p') &&
                       word[1] == 's' && (word[2] == '.' || word[2] == '_') &&
                       isDigit(word[3]) && word[4] == word[2] && isDigit(word[5]);
    if (versionLike)
        return fail(line.number, "unsupported shader version " + quoted(word) +
                                     " (vs.1.1 and ps.1.4 are supported)");
    return fail(line.number, "expected a version line (vs.1.1 or ps.1.4), found " +
                                 quoted(text));
}

// Stores four component numbers and also how many letters were written. The length lets checkPixel
// tell a written .xyz from no swizzle at all.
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
        // Letters of the xyzw and rgba sets may not be mixed, so .xg fails although both letters
        // are valid.
        if (components[i] < 0 || colour != firstColour)
            return fail(line, "bad swizzle in " + quoted(op.text));
    }
    op.swizzleLength = static_cast<int>(letters.size());
    // The last letter fills the remaining places: .xy becomes x, y, y, y and .w becomes w four
    // times.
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
        // Components must rise, which rules out repeats as well. The mask .xzw gives bits 1, 4 and
        // 8, so 13, while .zx fails because 0 is not above 2.
        if (component <= last)
            return fail(line, "write mask components out of order in " + quoted(op.text));
        last = component;
        mask |= 1 << component;
    }
    op.mask = mask;
    op.hasMask = true;
    return true;
}

// Reads one register from s at pos and leaves pos on the first character after it, where
// parseOperand looks for suffixes. s is the lower-case copy of op.text with the same positions, so
// messages can quote the text as it was written.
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
        // Blanks were dropped when the operands were split, so c[a0.x + 5] arrives as c[a0.x+5]
        // and the address can be compared as plain text.
        std::string inner = s.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        op.reg = Reg::Const;
        // c[a0.x], c[a0.x + n], c[n + a0.x] or c[n].
        const std::string address = "a0.x";
        std::string number;
        // For a0.x+5 the tail is +5 and the number 5. For 5+a0.x the other branch cuts at the plus
        // sign and checks that the address follows it.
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
        // A missing number is fine for c[a0.x], which means offset 0, but not for c[]. The limit
        // of three digits keeps atoi within its range.
        if (!number.empty() || !op.relative) {
            if (number.empty() || number.size() > 3)
                return fail(line, "bad relative address " + quoted(op.text));
            for (char c : number)
                if (!isDigit(c)) return fail(line, "bad relative address " + quoted(op.text));
            op.index = std::atoi(number.c_str());
        }
        // Checks the written offset alone. The sum with a0 is known only at run time and is tested
        // in qn_rc.
        if (op.index >= kMaxConstants)
            return fail(line, "constant register " + quoted(op.text) + " is out of range (c0..c95)");
        return true;
    }

    size_t digitsStart = pos;
    while (pos < s.size() && isDigit(s[pos])) ++pos;
    std::string digits = s.substr(digitsStart, pos - digitsStart);
    if (digits.size() > 3) return fail(line, "bad register " + quoted(op.text));
    // -1 stands for no digits, which separates oPos from a register that needs a number. A written
    // number cannot be negative.
    int index = digits.empty() ? -1 : std::atoi(digits.c_str());

    struct RegInfo {
        const char* name;
        Reg reg;
        int count;  // 0: no number follows
        bool vertex;
        bool pixel;
    };
    // r, c and v are listed once for each kind of program because their counts differ: r6 is valid
    // in vs.1.1 and out of range in ps.1.4. The names are in lower case to match the lowered text.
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

// Reads an optional prefix, the register and then its suffixes in whatever order they come, so
// r0_bx2.a and r0.a_bx2 give the same operand. Destinations take no prefix, and their dot suffix
// is a write mask instead of a swizzle.
bool Assembler::parseOperand(int line, const std::string& written, bool destination, Operand& op) {
    op = Operand();
    op.text = written;
    std::string s = toLower(written);
    size_t pos = 0;
    if (!destination) {
        // 1- is stored as a source modifier, so a later _bias or _bx2 is refused as a second one.
        // The minus sign is a separate flag and can be combined with them.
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
        // start is the position after the dot or underscore, so the word cut out below does not
        // contain it.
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
            // _db means the same as _dz. A projection is kept apart from the source modifiers, so
            // the loop goes on before the modifier lookup, which would refuse the word.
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
            // An underscore on a destination also ends here, since source modifiers and
            // projections are not tried for it.
            return fail(line, "unexpected " + quoted(s.substr(start - 1)) + " in operand " +
                                  quoted(written));
        }
    }
    return true;
}

// Parses one non-empty line: the '+', the mnemonic with its modifiers, the operands, and then the
// special cases def, dcl and phase, which return early without being counted or stored. mVertex
// and mPhase must hold the state reached by the lines above.
bool Assembler::parseInstruction(int line, const std::string& lineText) {
    std::string text = trim(lineText);
    Instruction ins;
    ins.line = line;
    // The phase is stamped on the instruction when it is read, so later checks and the generator
    // do not need to search for the marker.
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
    // Whatever follows dcl_ is ignored, and the name keeps the full mnemonic for error messages.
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
        // Cuts the mnemonic at each underscore: mad_x2_sat has the base mad and the modifiers x2
        // and sat.
        while (underscore != std::string::npos) {
            size_t next = mnemonic.find('_', underscore + 1);
            modifiers.push_back(mnemonic.substr(underscore + 1, next == std::string::npos
                                                                    ? std::string::npos
                                                                    : next - underscore - 1));
            underscore = next;
        }
    }
    for (const std::string& m : modifiers) {
        // The scale is kept as a power of two, positive for multiplying and negative for dividing:
        // x4 is 2 and d8 is -3. Zero means no scale, which is also what _sat leaves here.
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
            // A comma inside brackets does not separate operands. Blanks are dropped everywhere,
            // which parseRegister relies on for addresses.
            if (c == '[') ++depth;
            if (c == ']') --depth;
            if (c == ',' && depth == 0) {
                operands.push_back(current);
                current.clear();
            } else if (!isBlank(c)) {
                current += c;
            }
        }
        // The last piece is added even when empty, so mov r0, with a trailing comma is reported as
        // a missing operand.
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
    // The code below indexes the operands without looking at their number, so a wrong count has to
    // stop here.
    if (static_cast<int>(operands.size()) != expected)
        return fail(line, quoted(ins.name) + " expects " + std::to_string(expected) +
                              (expected == 1 ? " operand" : " operands") + ", found " +
                              std::to_string(operands.size()));

    // A def stores its value and adds no instruction. Since registerExpression looks at mDefined
    // only when the GLSL is written, its place among the instructions does not matter.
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
        // One constant has one value for the whole program, so a second def cannot replace the
        // first halfway through.
        if (mDefined[ins.dst.index])
            return fail(line, "constant " + quoted(operands[0]) + " is defined twice");
        mDefined[ins.dst.index] = true;
        std::memcpy(mDefs[ins.dst.index], ins.values, sizeof ins.values);
        return true;
    }
    // The register is checked for its kind and range, but nothing is recorded: inputs are declared
    // from the reads that registerExpression sees.
    if (ins.op == Op::Dcl) {
        Operand op;
        if (!parseOperand(line, operands[0], true, op)) return false;
        if (!(op.reg == Reg::Input || (!mVertex && op.reg == Reg::Texture)))
            return fail(line, "dcl needs an input register, found " + quoted(operands[0]));
        return true;
    }
    if (ins.op == Op::Phase) {
        if (ins.coissue) return fail(line, "phase cannot be co-issued");
        // mPhase goes from 0 to 1 once. Instructions read after this point get phase 1, and a
        // second marker fails.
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
    // The check runs before the instruction is stored because it may fill in the write mask, and
    // the list holds a copy.
    if (mVertex ? !checkVertex(ins) : !checkPixel(ins)) return false;
    // Has to come before push_back, since checkCoissue takes the last stored instruction as the
    // partner; after it, the instruction would be compared with itself.
    if (ins.coissue && !checkCoissue(ins)) return false;
    mInstructions.push_back(ins);
    return true;
}

}  // namespace QN::platform::assembler
