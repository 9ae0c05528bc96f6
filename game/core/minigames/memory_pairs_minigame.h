// The minigame of cards turned two at a time to find their pairs.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class PairesMinigameViewExtension : public MinigameViewExtension {
public:
    PairesMinigameViewExtension();
};

}  // namespace HOG
