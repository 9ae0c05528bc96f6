// The minigame of tiles slid along a cycle of points into their places.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class PatnashkiViewExtension : public MinigameViewExtension {
public:
    PatnashkiViewExtension();
};

}  // namespace HOG
