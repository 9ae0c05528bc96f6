#include "minigames/cycling_buttons_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
RPairesMinigameViewExtension::RPairesMinigameViewExtension() : MinigameViewExtension("RPairesMinigameViewExtension") {}

}  // namespace HOG
