// The minigame of switches that turn their linked switches with them.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class LinkViewExtension : public MinigameViewExtension {
public:
    LinkViewExtension();
};

}  // namespace HOG
