// The minigame of a chain of symbols picked in order on a grid.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class QueueMinigameViewExtension : public MinigameViewExtension {
public:
    QueueMinigameViewExtension();
};

}  // namespace HOG
