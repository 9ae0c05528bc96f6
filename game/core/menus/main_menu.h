#pragma once

#include "plain_app_state.h"

namespace HOG {

// The main menu. PENDING(main menu): until its windows exist it shows the loading scene.
class MainMenu : public PlainAppState<MainMenu> {
public:
    const char* getName() const override { return "MainMenu"; }
    void update(float dt) override;
    void render() override;
};

}  // namespace HOG
