// The minigame of sliders set until they spell a combination.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class CombSliderMinigameViewExtension : public MinigameViewExtension {
public:
    CombSliderMinigameViewExtension();
};

}  // namespace HOG
