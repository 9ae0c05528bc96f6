#include "minigames/colour_matching_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
ColorMinigameViewExtension::ColorMinigameViewExtension() : MinigameViewExtension("ColorMinigameViewExtension") {}

}  // namespace HOG
