/*
 * Runs the credits as an application state: load makes the window and finds its scene, activation
 * shows the window, and update and render stay idle until load has found that scene. Music depends
 * on the neighbouring states: coming from the game starts the menu tune, going to the game stops
 * it, and other moves leave it alone. The bound UI command and Escape both end in changeState,
 * which picks the next state from the flag the caller set.
 */
#include "menus/authors_movie.h"

#include <cstring>

#include "app_state_manager.h"
#include "foundation/log_system.h"
#include "input/input_manager.h"
#include "input/keyboard_device.h"
#include "scene/scene_node.h"
#include "sound_system/sound_manager.h"
#include "sound_system/sound_params.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

constexpr uint8_t kEscapeKey = 27;
constexpr int kMusicGroup = 1;
constexpr const char* kGameState = "Game";

// A null state matches no name, so a missing previous or next state counts as not being the game.
bool isNamed(const IAppState* state, const char* name) {
    return state != nullptr && std::strcmp(state->getName(), name) == 0;
}

}  // namespace

AuthorsMovie::~AuthorsMovie() { unload(); }

void AuthorsMovie::load() {
    if (mWindowLoaded != 0) return;
    mBinders.add(this, "changeState", &AuthorsMovie::changeState);
    // Unload destroys the window of every entry, so a load never makes a second one.
    if (mWindow == nullptr) mWindow = QN::UIManager::getInstance()->loadUI(kScript, kTable, nullptr, "default");
    mSceneRoot = QN::findWindowScene(mWindow);
    if (mSceneRoot == nullptr) return;
    mSceneRoot->play(true);
    // Set last, so a window without a scene leaves it 0 and a later load searches that same window
    // again.
    mWindowLoaded = 1;
}

void AuthorsMovie::unload() {
    // The window goes even when it came without a scene, so the next entry makes only one.
    if (mWindow != nullptr) {
        // The destructor also comes through here, so the manager is checked for null before use.
        if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) ui->destroyWidget(mWindow);
    }
    mWindow = nullptr;
    mSceneRoot = nullptr;
    mBinders.removeAll();
    mWindowLoaded = 0;
}

void AuthorsMovie::onActivate() {
    if (mWindow != nullptr) {
        mWindow->hideForcibly();
        mWindow->show();
    }
    mStartedMenuMusic = 0;
    AppStateManager* states = AppStateManager::getInstancePtr();
    if (states == nullptr || !isNamed(states->getPreviousState(), kGameState)) return;
    // From the game the menu's music is not playing: it starts here, at once.
    QN::SoundManager* sounds = QN::SoundManager::getInstancePtr();
    if (sounds == nullptr) return;
    mStartedMenuMusic = 1;
    sounds->startVolumeFilterAllGroups(0.0f, 1.0f, 3.0f);
    int id = sounds->findSound(kMusicName);
    // Only a lookup that gives 0 loads the tune; another id is played as found.
    if (id == 0) id = sounds->loadSound(QN::SoundParams(kMusicName, kMusicGroup, 1.0f, true, 0));
    QN::log("MAIN MENU SOUND HANDLE = %i", id);
    sounds->createAndPlay(id);
}

void AuthorsMovie::onDeactivate() {
    if (mWindow != nullptr) mWindow->hide();
    AppStateManager* states = AppStateManager::getInstancePtr();
    // Leaving for the main menu returns here, so the tune is not stopped.
    if (states == nullptr || !isNamed(states->getNextState(), kGameState)) return;
    if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) {
        sounds->stopGroup(kMusicGroup);
        sounds->stopVolumeFilters();
    }
}

void AuthorsMovie::update(float /*dt*/) {
    if (mWindowLoaded == 0) return;
    QN::InputManager* input = QN::InputManager::getInstancePtr();
    const QN::KeyboardDevice* keyboard = input != nullptr ? input->getKeyboard() : nullptr;
    if (keyboard != nullptr && keyboard->isKeyReleased(kEscapeKey)) changeState();
}

void AuthorsMovie::render() {
    if (mWindowLoaded == 0) return;
    mWindow->render(true);
    QN::UIManager::getInstance()->clearRenderedFlags();
}

void AuthorsMovie::changeState() {
    if (AppStateManager* states = AppStateManager::getInstancePtr()) {
        // Flag 1 gives "MainMenu"; the default 0 gives "Game", for which onDeactivate stops the
        // music.
        states->setState(mReturnToMainMenu != 0 ? "MainMenu" : kGameState);
    }
}

}  // namespace HOG
