// The minigame of chains of elements swapped until each target holds its own.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class ChainsMinigameViewExtension : public MinigameViewExtension {
public:
    ChainsMinigameViewExtension();
};

}  // namespace HOG
