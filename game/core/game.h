#pragma once

#include "i_app_state.h"
#include "singleton.h"

namespace HOG {

// The game world's state. PENDING(game object): the world, its views and its tasks come here.
class Game : public IAppState, public QN::Singleton<Game> {
public:
    Game() = default;
    ~Game() override = default;

    const char* getName() const override { return "Game"; }
    void update(float dt) override;
    void render() override;
    void load() override;
    void unload() override;
    void onActivate() override;
    void onDeactivate() override;
};

}  // namespace HOG
