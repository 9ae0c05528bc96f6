#include "minigames/jigsaw_swap_puzzle_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
PuzzleMinigameViewExtension::PuzzleMinigameViewExtension() : MinigameViewExtension("PuzzleMinigameViewExtension") {}

}  // namespace HOG
