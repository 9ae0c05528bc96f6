// The minigame of elements moved by controls until each stands in its right zone.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class RightPlaceMinigameViewExtension : public MinigameViewExtension {
public:
    RightPlaceMinigameViewExtension();
};

}  // namespace HOG
