// The minigame of sliders moved in pairs.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class SliderMinigameViewExtension : public MinigameViewExtension {
public:
    SliderMinigameViewExtension();
};

}  // namespace HOG
