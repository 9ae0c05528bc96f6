#pragma once

#include "plain_app_state.h"

namespace HOG {

// The game world's state. PENDING(game object): the world, its views and its tasks come here.
class Game : public PlainAppState<Game> {
public:
    const char* getName() const override { return "Game"; }
};

}  // namespace HOG
