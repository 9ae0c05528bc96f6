#include "minigames/telescope_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
TelescopeMinigameViewExtension::TelescopeMinigameViewExtension() : MinigameViewExtension("TelescopeMinigameViewExtension") {}

}  // namespace HOG
