// The game's frame and its input road: the input snapshot, the lock timer and busy rule,
// the update of the views and the input that reaches the top view.
#include "game.h"

#include <algorithm>

#include "app_state_manager.h"
#include "drawing/sprite.h"
#include "foundation/color.h"
#include "game_cursor_manager.h"
#include "game_state/base_area_trigger.h"
#include "game_state/triggers.h"
#include "game_state/view.h"
#include "game_state/view_effect.h"
#include "game_state/view_host.h"
#include "input/input_manager.h"
#include "input/keyboard_device.h"
#include "menus/authors_movie.h"
#include "music_player.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "view_streamer.h"

namespace HOG {

// ---------------------------------------------------------------------------------------
// Input snapshot and lock timer

InputSnapshot InputSnapshot::make(int32_t pointerX, int32_t pointerY, int32_t pressX, int32_t pressY,
                                  const uint8_t buttons[6], const uint8_t keys[3]) {
    InputSnapshot snapshot;
    // The press position travels beside the pointer position, and neither counts towards anyInput,
    // so moving the pointer alone leaves it 0.
    snapshot.pointerX = pointerX;
    snapshot.pointerY = pointerY;
    snapshot.pressX = pressX;
    snapshot.pressY = pressY;
    snapshot.leftPressed = buttons[0];
    snapshot.leftReleased = buttons[1];
    snapshot.leftDown = buttons[2];
    snapshot.rightPressed = buttons[3];
    snapshot.rightReleased = buttons[4];
    snapshot.rightDown = buttons[5];
    snapshot.keyDown = keys[0];
    snapshot.keyPressed = keys[1];
    snapshot.keyReleased = keys[2];
    // The bytes are OR-ed because key entries may hold values other than 1. A lone pressed key of
    // 32 gives any = 32, which is stored as 1.
    uint8_t any = 0;
    for (int i = 0; i < 6; ++i) any |= buttons[i];
    for (int i = 0; i < 3; ++i) any |= keys[i];
    snapshot.anyInput = any != 0 ? 1 : 0;
    snapshot.valid = 1;
    return snapshot;
}

InputSnapshot InputSnapshot::capture() {
    QN::InputManager* input = QN::InputManager::getInstancePtr();
    // Without an input manager the snapshot is default-built and never passes through make, the
    // step that marks it valid.
    if (input == nullptr) return InputSnapshot();
    const QN::Vector2<int> pointer = QN::getCursorPosition();
    const QN::Vector2<int> press = QN::getPressPosition();
    const uint8_t buttons[6] = {QN::isLeftButtonPressed(),  QN::isLeftButtonReleased(),  QN::isLeftButtonDown(),
                                QN::isRightButtonPressed(), QN::isRightButtonReleased(), QN::isRightButtonDown()};
    // The zeros stay when no keyboard is attached, so make sees no key while the mouse still
    // works.
    uint8_t keys[3] = {0, 0, 0};
    if (const QN::KeyboardDevice* keyboard = input->getKeyboard()) {
        keys[0] = keyboard->getDownKey();
        keys[1] = keyboard->getPressedKey();
        keys[2] = keyboard->getReleasedKey();
    }
    return make(pointer.x, pointer.y, press.x, press.y, buttons, keys);
}

void LockTimer::update(float dt) {
    // Time stands still while the shared busy counter is non-zero, so the remaining lock runs in
    // full after the busy spell. The max stops the last step at zero: 0.01 s left and a dt of
    // 0.016 give 0, not -0.006.
    if (mBusy != nullptr && *mBusy != 0) return;
    mSeconds = std::max(0.0f, mSeconds - dt);
}

// ---------------------------------------------------------------------------------------
// Busy

bool Game::isBusy() const { return mBusy != 0 || mLockTimer.isRunning(); }

// While the game is busy everyone downstream still gets a snapshot, but a default one, so callers
// need no busy check of their own.
InputSnapshot Game::captureInput() const { return isBusy() ? InputSnapshot() : InputSnapshot::capture(); }

// ---------------------------------------------------------------------------------------
// The frame

void Game::update(float dt) {
    if (mEndOfGame != 0) {
        // Cleared before the switch so that it runs for one frame only. That frame ends here, with
        // no view, cut scene or autosave updated.
        mEndOfGame = 0;
        // Marked first, so that nothing the switch does can lose it.
        if (PlayerProfile* profile = mProfiles.getCurrentProfile()) profile->mOptions.gameCompleted = 1;
        // The credits go on to the main menu when they end.
        if (AppStateManager* states = AppStateManager::getInstancePtr()) {
            // The cast gives null when the state is missing or of another type; the switch below
            // is still made.
            if (auto* credits = dynamic_cast<AuthorsMovie*>(states->getAuthorsMovieState())) {
                credits->setReturnToMainMenu(true);
            }
            states->setState("AuthorsMovie");
        }
        return;
    }
    // Pictures of items that left are let go here, where the interface is not drawing them.
    mViewStreamer->releaseHandedOverPictures();
    if (mMode == kModeViews) {
        updateViews(dt);
    } else {
        updateCutScene(dt);
    }
    // Comes after the mode's update, so the frame finishes in the mode it began with.
    if (mRestoreCutScene != 0) restoreCutScene();
    updateAutosave(dt);
    // Music resumes by itself after anything stopped it.
    if (!mMusicPlayer->isStarted()) mMusicPlayer->start();
}

void Game::updateViews(float dt) {
    // The timer runs before processInput, so a lock that reaches zero in this frame no longer
    // holds back this frame's input.
    mLockTimer.update(dt);
    mTaskManager.update();
    processInput();
    View* visible[kMaxVisibleViews];
    const int count = collectVisibleViews(visible);
    // Goes from the last collected view to the first: a count of 3 updates entries 2, 1, 0, and a
    // count of 0 updates none.
    for (int i = count; i > 0; --i) mViews->update(visible[i - 1], dt);
    // Outside the views' locks: closing runs their handlers and takes the stack's lock.
    if (View* asked = mViewToClose) {
        // Cleared before closing, so a request made by a handler during the close is kept for the
        // next frame. A request for a view that is no longer on top is dropped.
        mViewToClose = nullptr;
        if (getTopView() == asked) closeActiveView();
    }
    // The second run in this frame comes after input, view updates and closing.
    mTaskManager.update();
    mUIMessages->update(dt);
    updateLoadingIndicator(dt);
    mInGameUI->update(dt);
    for (ViewEffect* effect : mViewEffects) effect->update(dt);
    mMusicPlayer->update(dt);
    mTriggerVisualizer->update(dt);
}

void Game::updateCutScene(float dt) {
    // The snapshot is stored even when the cut scene takes no input.
    mInputSnapshot = captureInput();
    if (mCutScene.acceptsInput()) mCutScene.processInput(mInputSnapshot);
    mCutScene.update(dt);
}

void Game::updateLoadingIndicator(float dt) {
    mIndicatorAngle += 360.0f * dt;
    View* top = getTopView();
    if (top != nullptr && mViews != nullptr) {
        // Alpha moves by 5 a second, so a full fade takes 0.2 s; a dt of 0.05 changes it by 0.25.
        // It falls once the top view is loaded, rises until then, and holds its value when there
        // is no top view.
        mIndicatorAlpha += (mViews->isLoaded(top) ? -5.0f : 5.0f) * dt;
        mIndicatorAlpha = std::min(1.0f, std::max(0.0f, mIndicatorAlpha));
    }
    if (mLoadingIndicator == nullptr) return;
    mLoadingIndicator->setAngle(mIndicatorAngle);
    mLoadingIndicator->setColor(QN::Color(1.0f, 1.0f, 1.0f, mIndicatorAlpha));
}

// ---------------------------------------------------------------------------------------
// The input road

int32_t Game::processInput() {
    const InputSnapshot snapshot = captureInput();
    int32_t consumed = 0;
    if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) {
        if (ui->getController() != nullptr) consumed = ui->getController()->getConsumed();
    }
    // The in-game interface gets the snapshot even if the controller has consumed the input. The
    // views get it only when both report 0.
    consumed |= mInGameUI->processInput(snapshot);
    if (consumed == 0) consumed = processViewInput(snapshot);
    // Stored last, so handlers called above still find the previous frame's snapshot in the
    // member.
    mInputSnapshot = snapshot;
    return consumed;
}

int32_t Game::processViewInput(const InputSnapshot& snapshot) {
    // The view's input handling may ask for another cursor.
    mInGameUI->setCursorWish(0);
    View* top = getTopView();
    const QN::Vector2<float> pointer(static_cast<float>(snapshot.pointerX), static_cast<float>(snapshot.pointerY));
    // The null test must come first, as containsPoint is asked about the top view.
    const bool inside = top != nullptr && mViews->containsPoint(top, pointer);
    const QN::Vector2<float> size = workspaceSize();
    int32_t result = 0;
    // The far edges are excluded: with a width of 1024, x = 1023 is in and x = 1024 is out. Beyond
    // the workspace the view gets no input and no click closes it.
    if (0.0f <= pointer.x && pointer.x < size.x && 0.0f <= pointer.y && pointer.y < size.y) {
        if (inside && mViewInput != nullptr) result = mViewInput->processInput(top, snapshot);
        // Closing acts on the release of the left button, and only if the view allows it and no
        // view change lock is held.
        if (!inside && snapshot.leftReleased != 0 && result == 0 && top != nullptr &&
            top->getCloseViewOnOutsideAreaClick() && mViewChangeLock <= 0) {
            // The carried object and the active item are let go while the view is still the top
            // one.
            dropTakedObject(false);
            setActiveInventoryItem(nullptr);
            closeActiveView();
        }
    }
    // Runs wherever the pointer is and whatever the view returned, but not when the interface
    // consumed the input, since this method is then not called.
    if (snapshot.rightPressed != 0) {
        dropTakedObject(false);
        mSelectedItem = nullptr;
        sendActiveItemCleared();
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// The input that reached the top view

int32_t Game::OwnViewInput::processInput(View* view, const InputSnapshot& snapshot) {
    return view->processInput(snapshot);
}

void Game::OwnViewInput::takeObject(View* view, IBaseAreaTrigger* trigger) {
    // A trigger of another type becomes null in the cast, and the view is handed that null.
    view->takeObject(dynamic_cast<TriggerObject*>(trigger));
}

void Game::OwnViewInput::dropTakenObject(View* view, IBaseAreaTrigger* trigger, bool atOnce) {
    view->dropTakenObject(dynamic_cast<TriggerObject*>(trigger), atOnce);
}

}  // namespace HOG
