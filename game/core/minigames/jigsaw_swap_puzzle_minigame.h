// The jigsaw and swap puzzle: pieces dragged or swapped into place and turned right.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class PuzzleMinigameViewExtension : public MinigameViewExtension {
public:
    PuzzleMinigameViewExtension();
};

}  // namespace HOG
