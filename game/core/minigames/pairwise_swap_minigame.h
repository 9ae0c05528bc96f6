// The minigame of elements swapped two at a time into their places.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class SuperSwapMinigameViewExtension : public MinigameViewExtension {
public:
    SuperSwapMinigameViewExtension();
};

}  // namespace HOG
