#include "minigames/drag_combination_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
CombPuzzleMinigameViewExtension::CombPuzzleMinigameViewExtension() : MinigameViewExtension("CombPuzzleMinigameViewExtension") {}

}  // namespace HOG
