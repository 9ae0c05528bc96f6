// The game's autosave, its save game's share of the game and the current profile's options.
#include "game.h"

#include <cstdio>
#include <cstring>

#include "save_load_game_progress_system.h"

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

bool Game::OwnSaves::saveGame() { return SaveLoadGameProgressSystem::saveGame() == 0; }

bool Game::OwnSaves::loadGame() { return SaveLoadGameProgressSystem::loadGame() == 0; }

CutSceneSaveState Game::getCutSceneSaveState() const {
    CutSceneSaveState state;
    state.mode = mMode;
    std::snprintf(state.name, sizeof(state.name), "%s", mCutScene.getName());
    state.viewId = mCutScene.getViewId();
    return state;
}

void Game::restoreCutSceneSaveState(const CutSceneSaveState& state) {
    char name[sizeof(state.name)];
    std::memcpy(name, state.name, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    mCutScene.setSaved(state.viewId, name);
    // The game comes back in view mode and starts the cut scene again from the frame.
    mMode = kModeViews;
    if (state.mode == kModeCutScene) mRestoreCutScene = 1;
}

bool Game::writeSaveGame() {
    if (mAutosaveEnabled == 0 || mSaves == nullptr) return false;
    return mSaves->saveGame();
}

void Game::saveCurrentProfileOptions() {
    const int32_t current = mProfiles.getCurrentIndex();
    if (current >= 0) mProfiles.saveProfileOptions(static_cast<unsigned>(current));
}

}  // namespace HOG
