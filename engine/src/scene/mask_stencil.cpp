/*
 * Draws mask shapes into one stencil bit and then limits later drawing to where that bit is set.
 * The bit is cleared first, the shapes are drawn between the write calls, and the masked content
 * between the test calls. Each change of device state is preceded by a flush, so that queued
 * drawing goes out under the states it was meant for. The write pair keeps the former states in
 * file globals and so must not be nested, while the test pair hands them to the caller.
 */
#include "scene/mask_stencil.h"

#include "drawing/render_data.h"
#include "drawing/render_system.h"

namespace SG {

using namespace QN::platform;

namespace {

QN::RenderSystem& renderSystem() { return *QN::RenderSystem::getInstance(); }

// Reads the same eight states that writeStencil sets. A state added to one must be added to the
// other, or it would not be restored.
SavedStencil readStencil(RenderDevice& d) {
    SavedStencil s;
    s.enable = d.getRenderState(RenderState::StencilEnable);
    s.func = d.getRenderState(RenderState::StencilFunc);
    s.ref = d.getRenderState(RenderState::StencilRef);
    s.mask = d.getRenderState(RenderState::StencilMask);
    s.writeMask = d.getRenderState(RenderState::StencilWriteMask);
    s.fail = d.getRenderState(RenderState::StencilFail);
    s.zfail = d.getRenderState(RenderState::StencilZFail);
    s.pass = d.getRenderState(RenderState::StencilPass);
    return s;
}

void writeStencil(RenderDevice& d, const SavedStencil& s) {
    d.setRenderState(RenderState::StencilEnable, s.enable);
    d.setRenderState(RenderState::StencilFunc, s.func);
    d.setRenderState(RenderState::StencilRef, s.ref);
    d.setRenderState(RenderState::StencilMask, s.mask);
    d.setRenderState(RenderState::StencilWriteMask, s.writeMask);
    d.setRenderState(RenderState::StencilFail, s.fail);
    d.setRenderState(RenderState::StencilZFail, s.zfail);
    d.setRenderState(RenderState::StencilPass, s.pass);
}

// Replaces the mask bit with ref wherever something is drawn, whatever the stencil holds.
SavedStencil markMaskBit(uint32_t ref) {
    QN::RenderSystem& rs = renderSystem();
    rs.flush();
    RenderDevice& d = *rs.getDevice();
    SavedStencil saved = readStencil(d);
    SavedStencil mark;
    mark.enable = 1;
    mark.func = CMP_ALWAYS;
    mark.ref = ref;
    mark.mask = kMaskStencilBit;
    // Keeps the replacement to the mask bit: over a stencil of 0x03, ref 0x80 gives 0x83, and ref
    // 0 turns 0x83 back into 0x03.
    mark.writeMask = kMaskStencilBit;
    mark.fail = STENCILOP_KEEP;
    mark.zfail = STENCILOP_KEEP;
    mark.pass = STENCILOP_REPLACE;
    writeStencil(d, mark);
    return saved;
}

uint32_t gColorWritesBeforeMask = COLORWRITE_RED | COLORWRITE_GREEN | COLORWRITE_BLUE | COLORWRITE_ALPHA;
SavedStencil gStencilBeforeMask;

void colorWrites(uint32_t bits) {
    renderSystem().setColorWriteMask((bits & COLORWRITE_RED) != 0, (bits & COLORWRITE_GREEN) != 0,
                                     (bits & COLORWRITE_BLUE) != 0, (bits & COLORWRITE_ALPHA) != 0);
}

}  // namespace

void beginMaskStencilWrite() {
    // This flushes before colour writes go off, so drawing queued earlier still shows.
    gStencilBeforeMask = markMaskBit(kMaskStencilBit);
    gColorWritesBeforeMask = renderSystem().getDevice()->getRenderState(RenderState::ColorWriteEnable);
    colorWrites(0);
}

void endMaskStencilWrite() {
    // The shapes must reach the device while the marking states hold and colour is off.
    renderSystem().flush();
    writeStencil(*renderSystem().getDevice(), gStencilBeforeMask);
    colorWrites(gColorWritesBeforeMask);
}

void clearMaskStencil() {
    // A clear would take the clip bits with it, so a quad far larger than any view
    // rewrites the mask bit alone.
    constexpr float kFar = 1.0e6f;
    QN::RenderData quad;
    quad.mVertexArray = new QN::VertexArray(4);
    const float corners[4][2] = {{-kFar, -kFar}, {kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}};
    for (uint32_t i = 0; i < 4; ++i) {
        float* p = quad.mVertexArray->getPosition(i);
        p[0] = corners[i][0];
        p[1] = corners[i][1];
        p[2] = 0.0f;
        *quad.mVertexArray->getColor(i) = 0xFFFFFFFFu;
    }
    const SavedStencil saved = markMaskBit(0);
    // Held in a local, so a clear leaves the globals of the write pair alone.
    const uint32_t writes = renderSystem().getDevice()->getRenderState(RenderState::ColorWriteEnable);
    colorWrites(0);
    renderSystem().render(&quad);
    renderSystem().flush();
    writeStencil(*renderSystem().getDevice(), saved);
    colorWrites(writes);
}

SavedStencil beginMaskStencilTest() {
    QN::RenderSystem& rs = renderSystem();
    rs.flush();
    RenderDevice& d = *rs.getDevice();
    const SavedStencil saved = readStencil(d);
    SavedStencil test = saved;
    test.enable = 1;
    test.func = CMP_EQUAL;
    // Masked content must not change the stencil it is tested against.
    test.writeMask = 0;
    test.fail = STENCILOP_KEEP;
    test.zfail = STENCILOP_KEEP;
    test.pass = STENCILOP_KEEP;
    if (saved.enable != 0 && saved.func == CMP_EQUAL) {
        // Inside a clip: both the clip's bits and the mask bit must match.
        test.ref = (saved.ref & ~kMaskStencilBit) | kMaskStencilBit;
        // With a clip of ref 0x03 and mask 0x7F the test becomes ref 0x83 and mask 0xFF: a pixel
        // holding 0x83 passes, while 0x03 and 0x80 fail.
        test.mask = (saved.mask & ~kMaskStencilBit) | kMaskStencilBit;
    } else {
        // Without a clip the lower bits are ignored, so 0x80 and 0x83 both pass.
        test.ref = kMaskStencilBit;
        test.mask = kMaskStencilBit;
    }
    writeStencil(d, test);
    return saved;
}

// Takes the states returned by the matching begin call; they go back only after the masked drawing
// has been flushed.
void endMaskStencilTest(const SavedStencil& saved) {
    renderSystem().flush();
    writeStencil(*renderSystem().getDevice(), saved);
}

}  // namespace SG
