// The minigame of dials turned in steps, each turn moving its linked dials.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class CircleMinigameViewExtension : public MinigameViewExtension {
public:
    CircleMinigameViewExtension();
};

}  // namespace HOG
