#include "minigames/right_place_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
RightPlaceMinigameViewExtension::RightPlaceMinigameViewExtension() : MinigameViewExtension("RightPlaceMinigameViewExtension") {}

}  // namespace HOG
