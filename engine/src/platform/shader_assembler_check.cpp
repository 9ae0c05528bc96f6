/*
 * Decides whether a parsed instruction is allowed in its kind of program, and completes it for the
 * GLSL writer. parseInstruction calls checkVertex or checkPixel before it stores the instruction,
 * and checkCoissue after that for a '+' line. Besides refusing, the checks narrow write masks and
 * set the flags and sampler bits from which the generators later choose their declarations.
 */
#include "platform/shader_assembler_parts.h"

// What each kind of program allows of its instructions and registers.
namespace QN::platform::assembler {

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
                // Without a written mask the destination means x alone. The mask is changed in the
                // instruction itself, so writeStatement later prints oFog.x or oPts.x.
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
        // Makes helpers() write the qn_rc function that registerExpression calls for relative
        // constants.
        if (s.relative) mNeedRelative = true;
    }
    int rows = matrixRows(ins.op);
    if (rows > 0) {
        const Operand& m = ins.src[1];
        if (m.swizzleLength != 0 || m.negate)
            return fail(line, "the matrix operand of " + quoted(ins.name) +
                                  " takes no swizzle or negation");
        // The last row must still lie inside the register file. With four rows, r8 passes because
        // 8 + 4 is 12, while r9 gives 13 and fails. A relative operand has no fixed row here, so
        // it is left to qn_rc, which tests the index at run time.
        int limit = m.reg == Reg::Temp ? 12 : m.reg == Reg::Input ? 16 : kMaxConstants;
        if (!m.relative && m.index + rows > limit)
            return fail(line, "matrix rows from " + quoted(m.text) + " run out of range");
        // The components that the rows really produce, one bit each. Narrowing an unmasked
        // destination to them keeps the 0.0 padding of valueExpression out of the register. A
        // written mask may ask for less but not more: m3x2 with .xyz gives 7 & ~3 = 4 and fails.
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
    // Without a phase marker the whole program counts as the last phase, although its instructions
    // carry phase 0.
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
            // The divisor must be the third coordinate that the swizzle selects: z for _dz and w
            // for _dw. A plain register with _dw is accepted, and textureCoordinate then takes w.
            if ((s.projection == Projection::Dz && xyw) ||
                (s.projection == Projection::Dw && s.swizzleLength != 0 && !xyw))
                return fail(line, "projection does not match the swizzle in " + quoted(s.text));
            if (s.reg == Reg::Texture) continue;
            if (ins.op == Op::Texld && s.reg == Reg::Temp) {
                // The phase number is tested here and not lastPhase, so a program without a marker
                // cannot use r registers as texld coordinates either.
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
        // The destination number is also the texture stage: texld r2 samples stage 2 and sets bit
        // 2, which makes generatePixel declare that sampler.
        mResult.samplerMask |= 1u << ins.dst.index;
    }
    if (ins.op == Op::Bem) {
        if (ins.dst.mask != 0x3) return fail(line, "bem writes .rg only");
        mNeedBump = true;
    }
    return true;
}

bool Assembler::checkCoissue(const Instruction& ins) {
    // The instruction is not stored yet, so the last stored one is its partner. A partner that is
    // itself a '+' half is refused, because generatePixel has just two temporaries and a third
    // instruction would have nowhere to wait.
    const Instruction* prev = mInstructions.empty() ? nullptr : &mInstructions.back();
    if (!isArithmetic(ins.op) || prev == nullptr || prev->coissue || !isArithmetic(prev->op) ||
        prev->phase != ins.phase)
        return fail(ins.line, "co-issue '+' needs two arithmetic instructions in a row");
    // Both halves are written after both are computed, so a shared component would depend on the
    // write order. Masks .rgb (7) and .a (8) on r0 have no common bit and pass.
    if (prev->dst.reg == ins.dst.reg && prev->dst.index == ins.dst.index &&
        (prev->dst.mask & ins.dst.mask) != 0)
        return fail(ins.line, "co-issued instructions write the same components of " +
                                  quoted(ins.dst.text));
    return true;
}

}  // namespace QN::platform::assembler
