// The minigame of gears swapped onto motors of their type.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class SwapTypeMinigameViewExtension : public MinigameViewExtension {
public:
    SwapTypeMinigameViewExtension();
};

}  // namespace HOG
