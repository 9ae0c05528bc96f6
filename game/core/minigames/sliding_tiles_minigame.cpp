#include "minigames/sliding_tiles_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
PatnashkiViewExtension::PatnashkiViewExtension() : MinigameViewExtension("PatnashkiViewExtension") {}

}  // namespace HOG
