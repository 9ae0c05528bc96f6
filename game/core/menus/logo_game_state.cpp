#include "menus/logo_game_state.h"

#include "app_state_manager.h"

namespace HOG {

void LogoGameState::update(float /*dt*/) {
    if (AppStateManager* states = AppStateManager::getInstancePtr()) states->setState("MainMenu");
}

}  // namespace HOG
