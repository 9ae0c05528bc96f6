#include "minigames/swap_chains_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
ChainsMinigameViewExtension::ChainsMinigameViewExtension() : MinigameViewExtension("ChainsMinigameViewExtension") {}

}  // namespace HOG
