// The minigame of groups of buttons that must each show their right state.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class ButtonsMinigameViewExtension : public MinigameViewExtension {
public:
    ButtonsMinigameViewExtension();
};

}  // namespace HOG
