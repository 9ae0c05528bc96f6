#include "minigames/linked_circles_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
CircleMinigameViewExtension::CircleMinigameViewExtension() : MinigameViewExtension("CircleMinigameViewExtension") {}

}  // namespace HOG
