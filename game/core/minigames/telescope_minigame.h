// The minigame of a telescope turned onto its combinations in turn.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class TelescopeMinigameViewExtension : public MinigameViewExtension {
public:
    TelescopeMinigameViewExtension();
};

}  // namespace HOG
