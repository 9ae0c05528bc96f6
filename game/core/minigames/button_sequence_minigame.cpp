#include "minigames/button_sequence_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
BQueueMinigameViewExtension::BQueueMinigameViewExtension() : MinigameViewExtension("BQueueMinigameViewExtension") {}

}  // namespace HOG
