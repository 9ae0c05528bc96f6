#include "minigames/memory_pairs_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
PairesMinigameViewExtension::PairesMinigameViewExtension() : MinigameViewExtension("PairesMinigameViewExtension") {}

}  // namespace HOG
