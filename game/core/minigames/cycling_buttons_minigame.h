// The minigame of buttons that cycle through their frames until each shows its pair's.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class RPairesMinigameViewExtension : public MinigameViewExtension {
public:
    RPairesMinigameViewExtension();
};

}  // namespace HOG
