#pragma once

#include <cstdint>

namespace SG {

// Sprite masks keep to the stencil's top bit; the render system's clipping (scroll areas,
// close-ups) keeps to the bits below it, so neither wipes the other. A mask test inside a
// clip passes only where both are marked, and ending it puts the clip test back.
constexpr uint32_t kMaskStencilBit = 0x80u;

// Clears the mask bit over the whole target and leaves the clip bits alone.
void clearMaskStencil();
// What is drawn between these sets the mask bit; colour writes are off meanwhile.
void beginMaskStencilWrite();
void endMaskStencilWrite();

// The stencil states in force before a mask test, given back by endMaskStencilTest.
struct SavedStencil {
    uint32_t enable = 0;
    uint32_t func = 0;
    uint32_t ref = 0;
    uint32_t mask = 0;
    uint32_t writeMask = 0;
    uint32_t fail = 0;
    uint32_t zfail = 0;
    uint32_t pass = 0;
};
SavedStencil beginMaskStencilTest();
void endMaskStencilTest(const SavedStencil& saved);

}  // namespace SG
