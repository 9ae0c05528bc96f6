// The minigame of colours from a palette painted onto secondary buttons.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class ColorMinigameViewExtension : public MinigameViewExtension {
public:
    ColorMinigameViewExtension();
};

}  // namespace HOG
