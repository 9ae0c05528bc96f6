// The minigame of controls moved through their stages.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class KeyMinigameViewExtension : public MinigameViewExtension {
public:
    KeyMinigameViewExtension();
};

}  // namespace HOG
