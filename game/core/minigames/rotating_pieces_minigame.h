// The minigame of round pieces turned until they stand upright.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class RPuzzleMinigameViewExtension : public MinigameViewExtension {
public:
    RPuzzleMinigameViewExtension();
};

}  // namespace HOG
