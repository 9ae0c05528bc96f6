#pragma once

#include "i_app_state.h"
#include "singleton.h"

namespace HOG {

// The logo sequence the program starts with. PENDING(logo sequence): until its screens exist it passes straight to the main menu.
class LogoGameState : public IAppState, public QN::Singleton<LogoGameState> {
public:
    LogoGameState() = default;
    ~LogoGameState() override = default;

    const char* getName() const override { return "LogoGameState"; }
    void update(float dt) override;
    void render() override;
    void load() override;
    void unload() override;
    void onActivate() override;
    void onDeactivate() override;
};

}  // namespace HOG
