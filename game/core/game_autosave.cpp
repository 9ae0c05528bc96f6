// The game's autosave and the current profile's options.
#include "game.h"

namespace HOG {

// ---------------------------------------------------------------------------------------
// Autosave and profile options

void Game::applyProfileOptions() {
    PlayerProfile* profile = mProfiles.getCurrentProfile();
    if (profile == nullptr) return;
    profile->applySoundVolumes();
    profile->applyWindowOptions();
}

void Game::updateAutosave(float dt) {
    mAutosaveElapsed += dt;
    if (mAutosaveElapsed <= mAutosavePeriod) return;
    writeSaveGame();
    saveCurrentProfileOptions();
    mAutosaveElapsed = 0.0f;
}

void Game::autosave() { writeSaveGame(); }

bool Game::writeSaveGame() {
    if (mAutosaveEnabled == 0 || mSaves == nullptr) return false;
    return mSaves->saveGame();
}

void Game::saveCurrentProfileOptions() {
    const int32_t current = mProfiles.getCurrentIndex();
    if (current >= 0) mProfiles.saveProfileOptions(static_cast<unsigned>(current));
}

}  // namespace HOG
