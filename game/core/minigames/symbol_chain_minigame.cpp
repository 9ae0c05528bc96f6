#include "minigames/symbol_chain_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
QueueMinigameViewExtension::QueueMinigameViewExtension() : MinigameViewExtension("QueueMinigameViewExtension") {}

}  // namespace HOG
