#include "minigames/paired_slider_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
SliderMinigameViewExtension::SliderMinigameViewExtension() : MinigameViewExtension("SliderMinigameViewExtension") {}

}  // namespace HOG
