#include "minigames/staged_controls_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
KeyMinigameViewExtension::KeyMinigameViewExtension() : MinigameViewExtension("KeyMinigameViewExtension") {}

}  // namespace HOG
