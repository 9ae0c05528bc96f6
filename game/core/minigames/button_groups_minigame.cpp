#include "minigames/button_groups_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
ButtonsMinigameViewExtension::ButtonsMinigameViewExtension() : MinigameViewExtension("ButtonsMinigameViewExtension") {}

}  // namespace HOG
