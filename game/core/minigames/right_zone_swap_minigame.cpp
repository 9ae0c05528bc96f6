#include "minigames/right_zone_swap_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
RightZoneViewExtension::RightZoneViewExtension() : MinigameViewExtension("RightZoneViewExtension") {}

}  // namespace HOG
