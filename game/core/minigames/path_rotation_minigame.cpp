#include "minigames/path_rotation_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
RotationMiniGameViewExtension::RotationMiniGameViewExtension() : MinigameViewExtension("RotationMiniGameViewExtension") {}

}  // namespace HOG
