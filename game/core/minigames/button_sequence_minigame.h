// The minigame of a code lock: buttons pressed in the right order.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class BQueueMinigameViewExtension : public MinigameViewExtension {
public:
    BQueueMinigameViewExtension();
};

}  // namespace HOG
