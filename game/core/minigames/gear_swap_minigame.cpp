#include "minigames/gear_swap_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
SwapTypeMinigameViewExtension::SwapTypeMinigameViewExtension() : MinigameViewExtension("SwapTypeMinigameViewExtension") {}

}  // namespace HOG
