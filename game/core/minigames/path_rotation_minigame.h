// The minigame of elements moved along paths of positions by their controls.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class RotationMiniGameViewExtension : public MinigameViewExtension {
public:
    RotationMiniGameViewExtension();
};

}  // namespace HOG
