// The minigame of elements swapped until each lies in one of its right zones.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class RightZoneViewExtension : public MinigameViewExtension {
public:
    RightZoneViewExtension();
};

}  // namespace HOG
