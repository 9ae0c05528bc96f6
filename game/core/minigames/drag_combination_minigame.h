// The minigame of pieces dragged into zones until a combination is laid.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class CombPuzzleMinigameViewExtension : public MinigameViewExtension {
public:
    CombPuzzleMinigameViewExtension();
};

}  // namespace HOG
