// One set of hint ribbons: trails of light that fly from the hint button to a target on
// bending, jittering paths, and the flash that bursts where the first of them arrives.
#pragma once

#include "foundation/vector2.h"

namespace HOG {

class HintRibbons {
public:
    HintRibbons() = default;
    HintRibbons(const HintRibbons&) = delete;
    HintRibbons& operator=(const HintRibbons&) = delete;
};

}  // namespace HOG
