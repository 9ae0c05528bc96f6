#include "minigames/group_swap_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
SwapGroupsViewExtension::SwapGroupsViewExtension() : MinigameViewExtension("SwapGroupsViewExtension") {}

}  // namespace HOG
