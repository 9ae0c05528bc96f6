#pragma once

#include "plain_app_state.h"

namespace HOG {

// The logo sequence the program starts with. PENDING(logo sequence): until its screens
// exist it passes straight to the main menu.
class LogoGameState : public PlainAppState<LogoGameState> {
public:
    const char* getName() const override { return "LogoGameState"; }
    void update(float dt) override;
};

}  // namespace HOG
