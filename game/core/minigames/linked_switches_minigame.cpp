#include "minigames/linked_switches_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
LinkViewExtension::LinkViewExtension() : MinigameViewExtension("LinkViewExtension") {}

}  // namespace HOG
