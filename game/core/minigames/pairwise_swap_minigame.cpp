#include "minigames/pairwise_swap_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
SuperSwapMinigameViewExtension::SuperSwapMinigameViewExtension() : MinigameViewExtension("SuperSwapMinigameViewExtension") {}

}  // namespace HOG
