// The minigame of elements swapped within their groups.
#pragma once

#include "minigames/minigame_base.h"

namespace HOG {

class SwapGroupsViewExtension : public MinigameViewExtension {
public:
    SwapGroupsViewExtension();
};

}  // namespace HOG
