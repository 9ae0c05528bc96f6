// The game's view stack: the top and visible views, opening, pushing and closing views,
// the view fades and the object carried out of a trigger.
#include "game.h"

#include <cstring>

#include "event_sound_player.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view.h"
#include "game_state/view_effect.h"
#include "game_state/view_extension.h"
#include "game_state/view_factory.h"
#include "scene/scene_node.h"
#include "sound_system/sound_manager.h"

namespace HOG {

// ---------------------------------------------------------------------------------------
// The top and the visible views

View* Game::getTopView() {
    QN::ScopedLock lock(&mViewStackMutex);
    return mViewStack.empty() ? nullptr : mViewStack.back();
}

bool Game::isViewActive(const View* view) const {
    return view != nullptr && mViews != nullptr && mViews->isActive(view);
}

int Game::collectVisibleViews(View* out[kMaxVisibleViews]) {
    QN::ScopedLock lock(&mViewStackMutex);
    if (mViews == nullptr) return 0;
    GameViewAccess* views = mViews;
    return collectVisibleViews(
        mViewStack, [views](const View* view) { return views->getType(view) == kCloseUpViewType; }, out);
}

// ---------------------------------------------------------------------------------------
// The view stack

void Game::sendToAll(GameMessageType type, void* object) {
    mDispatcher.dispatchMessage(GameMessage::withObject(type, object));
}

View* Game::findViewByName(const char* name) const {
    return mViewFactory != nullptr && name != nullptr ? mViewFactory->findView(name) : nullptr;
}

namespace {
// The streamer may be unloading a view that is no longer the top one: its scene is stopped
// only under the view's lock, and a view the streamer holds has no scene to stop.
void stopSceneUnlessStreamed(View* view) {
    if (view == nullptr || view->getMutex().tryLock() != 0) return;
    if (SG::ISceneNode* scene = view->getScene()) scene->stop(true);
    view->getMutex().unlock();
}
bool sameName(const View* view, const char* name) {
    return view != nullptr && name != nullptr && std::strcmp(view->getName(), name) == 0;
}
bool isMinigame(const View* view) {
    return view != nullptr && view->getExtension() != nullptr &&
           view->getExtension()->getKind() == static_cast<int32_t>(ViewExtensionKind::VEK_MINIGAME);
}
}  // namespace

void Game::openView(const char* name) {
    if (mViewChangeLock > 0) return;
    if (sameName(getTopView(), name)) return;
    View* view = findViewByName(name);
    if (view == nullptr) {
        QN::log("[***GAME ERROR***]: Failed to open view: %s", name != nullptr ? name : "");
        return;
    }
    // The top is read under the lock, but left outside it: leaving runs Lua.
    View* top = getTopView();
    if (top != nullptr) onViewLeft(top);
    dropTakedObject(true);
    mUIMessages->hideAllMessages();
    pushView(view);
    QN::log("Game::openView, CURRENT VIEW %s", view->getName());
}

void Game::pushView(View* view) {
    if (view == nullptr || mViewChangeLock > 0) return;
    View* previous = nullptr;
    {
        QN::ScopedLock lock(&mViewStackMutex);
        previous = mViewStack.empty() ? nullptr : mViewStack.back();
        if (sameName(previous, view->getName())) return;
        mViewStack.push_back(view);
    }
    onViewEntered(view);
    if (!view->isCloseup() && mSkipNextFadeIn == 0) {
        mFadeIn.start();
        stopSceneUnlessStreamed(previous);
    }
    mSkipNextFadeIn = 0;
    {
        // The bottom view was left when it was covered.
        QN::ScopedLock lock(&mViewStackMutex);
        while (mViewStack.size() > static_cast<size_t>(kMaxVisibleViews)) mViewStack.erase(mViewStack.begin());
    }
    sendToAll(GMT_ACTIVE_VIEW_CHANGED);
}

void Game::closeActiveView() {
    if (isBusy() || mViewChangeLock >= 1) return;
    QN::log("Game::closeActiveView()");
    View* top = getTopView();
    if (top != nullptr && top->isCloseup()) {
        dropTakedObject(false);
        setActiveInventoryItem(nullptr);
    }
    {
        QN::ScopedLock lock(&mViewStackMutex);
        if (mViewStack.size() < 2) return;
        top = mViewStack.back();
    }
    onViewLeft(top);
    View* now = nullptr;
    {
        QN::ScopedLock lock(&mViewStackMutex);
        // The handlers may have changed the stack; only the view that was left goes.
        if (!mViewStack.empty() && mViewStack.back() == top) mViewStack.pop_back();
        now = mViewStack.empty() ? nullptr : mViewStack.back();
    }
    onViewEntered(now);
    sendToAll(GMT_ACTIVE_VIEW_CHANGED);
}

bool Game::requestOpenView(const char* name) {
    if (mViewChangeLock > 0) return false;
    View* top = getTopView();
    if (sameName(top, name)) return true;
    View* view = findViewByName(name);
    if (view == nullptr) return false;
    const bool fromLocation = top == nullptr || (!top->isCloseup() && top->getExtension() == nullptr);
    if (fromLocation && !view->isCloseup()) {
        if (mTaskManager.queueCall(this, &Game::startViewFade) != nullptr) mLockTimer.raise(mFadeOut.getDuration());
    }
    // From one minigame straight into another: the new one neither fades in nor stops the
    // old one's scene.
    if (isMinigame(top) && isMinigame(view)) mSkipNextFadeIn = 1;
    return mTaskManager.queueCall(this, &Game::openView, name) != nullptr;
}

void Game::startViewFade() {
    mFadeOut.start();
    QN::SoundManager* sounds = QN::SoundManager::getInstancePtr();
    if (sounds == nullptr) return;
    // Effects and voices dip with the picture; the music plays on.
    sounds->startVolumeFilter(0, mFadeOut.getDuration(), 0.0f, mFadeIn.getDuration());
    sounds->startVolumeFilter(2, mFadeOut.getDuration(), 0.0f, mFadeIn.getDuration());
}

void Game::onViewEntered(View* view) {
    if (view == nullptr) return;
    view->countVisit();
    // It activates itself, Lua included, on its next update or draw once loaded.
    view->setActivationPending(true);
    EventSoundPlayer::queuePlay(mTaskManager,
                                view->isCloseup() ? SoundEventType::CLOSEUP_OPENED : SoundEventType::VIEW_OPENED);
    sendToAll(GMT_VIEW_ACTIVATED, view);
}

void Game::onViewLeft(View* view) {
    if (view == nullptr) return;
    view->deactivate();
    sendToAll(GMT_VIEW_DEACTIVATED, view);
}

void Game::clearViewStack() {
    std::vector<View*> stack;
    {
        QN::ScopedLock lock(&mViewStackMutex);
        stack.swap(mViewStack);
    }
    for (size_t i = stack.size(); i > 0; --i) onViewLeft(stack[i - 1]);
}

int32_t Game::takeTriggerObject(int32_t triggerId) {
    mTakenObjectId = triggerId;
    mTakenObjectWord = 0;
    QN::log("Game::takeTriggerObject, %u", static_cast<unsigned>(triggerId));
    View* top = getTopView();
    IBaseAreaTrigger* trigger = top != nullptr ? top->findTrigger(triggerId) : nullptr;
    if (trigger != nullptr) {
        sendMessage(GameMessage::withObject(GMT_OBJECT_TAKEN, trigger, this));
        if (mViewInput != nullptr) mViewInput->takeObject(top, trigger);
    }
    return 0;
}

void Game::dropTakedObject(bool atOnce) {
    if (View* top = getTopView()) {
        IBaseAreaTrigger* trigger = top->findTrigger(mTakenObjectId);
        if (trigger != nullptr) sendMessage(GameMessage::withObject(GMT_OBJECT_DROPPED, trigger, this));
        if (mViewInput != nullptr) mViewInput->dropTakenObject(top, trigger, atOnce);
    }
    mTakenObjectId = -1;
    mTakenObjectWord = 0;
    QN::log("Game::dropTakedObject");
}

void Game::setActiveInventoryItem(InventoryItem* item) {
    mSelectedItem = item;
    if (item == nullptr) sendActiveItemCleared();
}

void Game::disableActiveViewTrigger(int32_t triggerId) {
    View* top = getTopView();
    IBaseAreaTrigger* trigger = top != nullptr ? top->findTrigger(triggerId) : nullptr;
    if (trigger == nullptr) return;
    trigger->setEnabled(false);
    notifyTriggerChanged(trigger);
}

void Game::notifyTriggerChanged(IBaseAreaTrigger* trigger) { sendToAll(GMT_TRIGGER_STATE_CHANGED, trigger); }

void Game::setViewStopwatch(TransformationController::Stopwatch* stopwatch) {
    mViewStopwatch.store(stopwatch);
    if (mViewFactory == nullptr) return;
    // Under each view's lock: the streamer hands the clock over when it loads a view.
    for (View* view : mViewFactory->getViews()) {
        QN::ScopedLock lock(&view->getMutex());
        view->getTransformationController().setStopwatch(stopwatch);
    }
}

// ---------------------------------------------------------------------------------------
// The frame's access through the views themselves

int32_t Game::OwnViews::getType(const View* view) const { return view->getType(); }
bool Game::OwnViews::isLoaded(const View* view) const { return view->isLoaded(); }
bool Game::OwnViews::isActive(const View* view) const { return view->isActive(); }
void Game::OwnViews::update(View* view, float dt) { view->update(dt); }
bool Game::OwnViews::containsPoint(const View* view, const QN::Vector2<float>& point) const {
    return view->containsPoint(point);
}
void Game::OwnViews::stopScene(View* view) { stopSceneUnlessStreamed(view); }

}  // namespace HOG
