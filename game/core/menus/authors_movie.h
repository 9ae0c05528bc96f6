#pragma once

#include "app_state_manager.h"
#include "plain_app_state.h"

namespace HOG {

// The credits. PENDING(credits): nothing is shown yet, so the state goes straight back
// where it came from on its first update and a player who opens it is never stuck.
class AuthorsMovie : public PlainAppState<AuthorsMovie> {
public:
    const char* getName() const override { return "AuthorsMovie"; }
    void update(float /*dt*/) override { changeState(); }

    // Set by whoever enters the credits: the options window from its opening, the end of
    // the game always.
    void setReturnToMainMenu(bool toMenu) { mReturnToMainMenu = toMenu ? 1 : 0; }
    bool returnsToMainMenu() const { return mReturnToMainMenu != 0; }

    void changeState() {
        if (AppStateManager* states = AppStateManager::getInstancePtr()) {
            states->setState(mReturnToMainMenu != 0 ? "MainMenu" : "Game");
        }
    }

private:
    uint8_t mReturnToMainMenu = 0;
};

}  // namespace HOG
