#pragma once

#include "i_app_state.h"
#include "singleton.h"

namespace HOG {

// The main menu. PENDING(main menu): until its windows exist it shows the loading scene.
class MainMenu : public IAppState, public QN::Singleton<MainMenu> {
public:
    MainMenu() = default;
    ~MainMenu() override = default;

    const char* getName() const override { return "MainMenu"; }
    void update(float dt) override;
    void render() override;
    void load() override;
    void unload() override;
    void onActivate() override;
    void onDeactivate() override;
};

}  // namespace HOG
