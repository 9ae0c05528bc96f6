#include "minigames/rotating_pieces_minigame.h"

namespace HOG {

// PENDING(view extensions): the puzzle itself; until then it only reads the common keys.
RPuzzleMinigameViewExtension::RPuzzleMinigameViewExtension() : MinigameViewExtension("RPuzzleMinigameViewExtension") {}

}  // namespace HOG
