#include "minigames/slider_combination_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
CombSliderMinigameViewExtension::CombSliderMinigameViewExtension() : MinigameViewExtension("CombSliderMinigameViewExtension") {}

}  // namespace HOG
