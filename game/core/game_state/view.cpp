/*
 * Carries one view through its life: it loads the background, window, scene and trigger glows,
 * activates the view, updates and draws it, turns input into trigger actions and unloads it.
 * Loading and unloading hold mMutex, while update and draw only try it and leave the loaded
 * resources alone when it is taken. Input is mapped back through the inverse of the transform
 * updateTransform last built, then meets a running fly-back, the zoom controller, the extension
 * and the triggers, in that order. A carried node follows the pointer until dropped, then flies
 * home, and a trigger that is still alive is told.
 */
#include "game_state/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "drawing/animation.h"
#include "foundation/config_manager.h"
#include "game_lua_state.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "game_state/trigger_world.h"
#include "game_state/triggers.h"
#include "inventory_item_factory.h"
#include "foundation/number_parse.h"
#include "game_state/view_extension.h"
#include "game_state/view_host.h"
#include "foundation/log_system.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "foundation/random.h"
#include "drawing/render_system.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "scene_state_journal.h"
#include "ui/ui_scene_node.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

// An empty description text leaves the field as it was, so a default set earlier survives.
void copyDescribedText(char* field, const std::string& text) {
    if (!text.empty()) copyFixedText(field, View::kNameSize, text.c_str());
}

// Without a Lua state the event is dropped silently, so views also run with no scripts.
void callViewHandler(int32_t viewId, const char* event) {
    if (GameLuaState* lua = hostLuaState()) lua->callFunction(GameLuaState::viewHandlerName(viewId, event).c_str());
}

}  // namespace

View::View() { mMutex.init(1); }

// unload takes the lock itself and returns at once when nothing is loaded, so an earlier unload
// does no harm.
View::~View() { unload(); }

// Only fields are filled here; load opens the files they name. A background or window needs both
// its file and its table, a scene only its file.
void View::initFromDescription(const ViewDescription& description) {
    mId = description.id;
    copyDescribedText(mName, description.name);
    copyDescribedText(mBackgroundFile, description.backgroundFile);
    copyDescribedText(mBackgroundTable, description.backgroundTable);
    copyDescribedText(mSceneFile, description.sceneFile);
    copyDescribedText(mUiFile, description.uiFile);
    copyDescribedText(mUiTable, description.uiTable);
    mPosition = description.position;
    mSize = description.size;
    mType = description.type;
    mCloseViewOnOutsideAreaClick = description.closeViewOnOutsideAreaClick;
    mDoNotUnloadResources = description.doNotUnloadResources;
}

// The pointer is kept but not deleted by unload, so the trigger must outlive its use here. Order
// matters: of two triggers equally near the pointer the earlier is best, while the remaining ones
// are offered objects from last to first.
void View::addTrigger(IBaseAreaTrigger* trigger) { mTriggers.push_back(trigger); }

// With duplicate ids the trigger added first is found; an unknown id gives null.
IBaseAreaTrigger* View::findTrigger(int32_t triggerId) const {
    for (IBaseAreaTrigger* trigger : mTriggers) {
        if (trigger->getTriggerId() == triggerId) return trigger;
    }
    return nullptr;
}

// When the list is full the view is not stored and the caller learns it from false. Duplicates are
// not checked for.
bool View::addNeighbour(View* view) {
    if (mNeighbourCount >= kStoredNeighbours) return false;
    mNeighbours[mNeighbourCount++] = view;
    return true;
}

// A second call on a loaded view does nothing. A sprite, window or scene that fails to load stays
// null and the view still counts as loaded, which is why the other methods test each pointer
// before using it.
void View::load() {
    QN::ScopedLock lock(&mMutex);
    if (isLoaded()) return;
    if (mBackgroundFile[0] != '\0' && mBackgroundTable[0] != '\0') {
        if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) {
            mBackgroundSprite = sprites->tryLoadSprite(mBackgroundFile, mBackgroundTable, "default");
            if (mBackgroundSprite != nullptr) mBackgroundSprite->setPosition(mPosition);
        }
    }
    if (mUiFile[0] != '\0' && mUiTable[0] != '\0') {
        if (ViewHost* host = ViewHost::get()) mWindow = host->loadViewWindow(mUiFile, mUiTable);
    }
    if (mSceneFile[0] != '\0') {
        mScene = SG::loadScene(mSceneFile);
        if (mScene != nullptr) {
            mScene->play(true);
            mScene->setPosition(mPosition);
        }
    }
    mTriggerEffectCount = 0;
    QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr();
    for (IBaseAreaTrigger* trigger : mTriggers) {
        // Triggers beyond the limit simply get no glow; they still work. Only triggers that name
        // an effect use up a slot.
        if (mTriggerEffectCount >= kMaxTriggerEffects) break;
        if (trigger->getGlowEffectName()[0] == '\0') continue;
        TriggerEffect& entry = mTriggerEffects[mTriggerEffectCount++];
        entry.trigger = trigger;
        // The slot stays in use even when no effect could be made, so every loop over the slots
        // has to skip a null effect.
        entry.effect = particles != nullptr ? particles->createEffect(trigger->getGlowEffectName(), false) : nullptr;
    }
    if (mExtension != nullptr) mExtension->onLoad();
    createReturnAnimation();
    bindTransformationController();
    // Raised last: processInput tests isLoaded without taking the lock, so the flag must not show
    // before the resources and the controller's bindings are in place.
    mLoaded.store(1);
}

// The controller is given pointers to the view's own zoom and pan fields and works on them
// directly; updateTransform turns their values into the matrix. The base scale is read once here,
// whereas updateTransform asks getCloseupScale again on each call.
void View::bindTransformationController() {
    mTransformationController.bindScale(&mZoom);
    mTransformationController.bindPosition(&mPanPosition);
    mTransformationController.bindOffset(&mPanOffset);
    mTransformationController.setBaseScale(getCloseupScale());
    // A double-click toggles between the close-up scale and no user zoom at all.
    mTransformationController.setZoomedScale(1.0f);
    ViewHost* host = ViewHost::get();
    mTransformationController.setStopwatch(host != nullptr ? host->getViewStopwatch() : nullptr);
}

void View::unload() {
    QN::ScopedLock lock(&mMutex);
    if (!isLoaded()) return;
    // Lowered before anything is released, so code that tests isLoaded stops using the resources
    // first.
    mLoaded.store(0);
    // A view that is not loaded is not active either, whatever the main thread saw last.
    mActive.store(0);
    if (mBackgroundSprite != nullptr) {
        if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) sprites->releaseSprite(mBackgroundSprite);
        mBackgroundSprite = nullptr;
    }
    if (mWindow != nullptr) {
        ViewHost* host = ViewHost::get();
        if (host != nullptr && !host->destroyViewWindow(mWindow)) {
            const std::string name = host->getViewWindowName(mWindow);
            QN::log("Failed to delete widget: %s", name.empty() ? "<EMPTY>" : name.c_str());
        }
        // Forgotten even when the host failed to destroy it, so the failure is only logged and a
        // later load starts with no window.
        mWindow = nullptr;
    }
    delete mScene;
    mScene = nullptr;
    QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr();
    for (int32_t i = 0; i < mTriggerEffectCount; ++i) {
        if (particles != nullptr && mTriggerEffects[i].effect != nullptr) particles->releaseEffect(mTriggerEffects[i].effect);
        mTriggerEffects[i] = TriggerEffect();
    }
    mTriggerEffectCount = 0;
    // The extension itself stays attached across an unload, and the next load calls its onLoad
    // again.
    if (mExtension != nullptr) mExtension->onUnload();
    delete mReturnAnimation;
    mReturnAnimation = nullptr;
    // The carried node went with the scene: a reloaded view carries nothing. A fly-back
    // ended when the view was left, so no trigger waits to hear of it.
    mCarriedNode = nullptr;
    mReturningTrigger = nullptr;
}

// Order counts: the scene is set playing first, then the script handler and the triggers run, and
// only then is the journal replayed, so whatever it sets on the scene is not overwritten by them.
// The active flag is raised at the very end.
void View::activate() {
    if (mScene != nullptr && !mScene->isPlaying()) mScene->play(true);
    callViewHandler(mId, "onActivate");
    for (IBaseAreaTrigger* trigger : mTriggers) trigger->invokeOnActivate();
    if (isLoaded()) {
        ViewHost* host = ViewHost::get();
        SceneStateJournal* journal = host != nullptr ? host->getSceneStateJournal() : nullptr;
        if (journal != nullptr) journal->replay(mScene, mId);
    }
    if (mWindow != nullptr) {
        if (ViewHost* host = ViewHost::get()) host->setViewWindowEnabled(mWindow, true);
    }
    if (mExtension != nullptr) {
        mExtension->mSkipRequested = 0;
        // Posted only for an extension that is not suspended and has its hint enabled; deactivate
        // posts the opposite message under the same test.
        if (!mExtension->isSuspended() && mExtension->mEnableHint != 0) mExtension->postExtensionActive();
        mExtension->onActivate();
    }
    for (int32_t i = 0; i < mTriggerEffectCount; ++i) {
        TriggerEffect& entry = mTriggerEffects[i];
        if (entry.effect == nullptr) continue;
        const bool quiet = entry.trigger->isDead() || !entry.trigger->isEnabled();
        entry.effect->setEmitCoef(quiet ? 0.0f : 1.0f);
        // Each glow is run ahead by a random time from 0 to 9.9, cut into five equal steps, so
        // glows do not all start empty and in step. For r = 250 the remainder is 50, the total 5.0
        // and each step 1.0.
        const int r = QN::rand();
        const float step = (static_cast<float>(r % 100) * 0.1f) / 5.0f;
        for (int k = 0; k < 5; ++k) entry.effect->update(step);
    }
    mActive.store(1);
}

// A request made before the view has loaded stays pending until a later update or draw finds it
// loaded. Both call this with mMutex held, so activate runs under the lock there.
bool View::runPendingActivation() {
    if (!isLoaded() || mPendingActivation.load() == 0) return false;
    // Cleared before activate, so a request raised by a handler during the activation is kept for
    // the next call instead of being wiped.
    mPendingActivation.store(0);
    activate();
    return true;
}

// The pending request is cancelled too; otherwise a view left before its loading ended would
// activate itself afterwards. Unlike update and draw, this waits for the lock, because its steps
// must not be skipped.
void View::deactivate() {
    mActive.store(0);
    mPendingActivation.store(0);
    callViewHandler(mId, "onDeactivate");
    // The streamer may be unloading this view: its window and extension are touched only
    // under the view's lock. Lua and the messages run outside it, so no lock is held
    // while they reach for the view stack.
    {
        QN::ScopedLock lock(&mMutex);
        if (isLoaded() && mWindow != nullptr) {
            if (ViewHost* host = ViewHost::get()) host->setViewWindowEnabled(mWindow, false);
        }
    }
    if (mExtension != nullptr) {
        if (!mExtension->isSuspended() && mExtension->mEnableHint != 0) mExtension->postNoExtensionActive();
        QN::ScopedLock lock(&mMutex);
        mExtension->onDeactivate();
    }
    // A view that is left is no longer updated: a fly-back still on its way lands now,
    // before the streamer may unload the node. The trigger hears of it outside the lock.
    TriggerObject* landed = nullptr;
    {
        QN::ScopedLock lock(&mMutex);
        // Only a flight is ended here. An object still held at the pointer is not landed by this
        // block. Stopping the animation moves nothing, so landCarriedNode must follow to put the
        // node in place.
        if (isLoaded() && mReturnAnimation != nullptr && mReturnAnimation->isPlaying()) {
            stopObjectReturn();
            landed = landCarriedNode();
        }
    }
    if (landed != nullptr) landed->dropped();
    // Under the lock: the streamer binds the controller when it loads the view.
    QN::ScopedLock lock(&mMutex);
    mTransformationController.reset();
}

// The pan is clamped on a copy, so the bound pan fields keep their raw values and each reader has
// to clamp again, as applyZoomViewport does. The inverse is kept in step here because
// containsPoint and processInput rely on it.
void View::updateTransform() {
    const QN::Vector2<float> size = workspaceSize();
    const float s = getCloseupScale() * mZoom;
    QN::Vector2<float> p = mPanPosition + mPanOffset;
    clampPan(p);
    mTransform = makeZoomTransform(p, s, size);
    QN::Matrix3::inverse(mInverseTransform, mTransform);
}

void View::clampPan(QN::Vector2<float>& point) const {
    const QN::Vector2<float> size = workspaceSize();
    const float z = getCloseupScale() * mZoom;
    // Below scale 1 the picture does not cover the screen: there is nothing to pan over.
    if (z <= 1.0f) {
        point = QN::Vector2<float>(0.0f, 0.0f);
        return;
    }
    // Half of the picture that does not fit on the screen, measured before scaling. With a width
    // of 1000 and z = 2 the limit is (2000 - 1000) / 2 * 0.5 = 250, so a pan of -300 becomes -250.
    const float limitX = ((size.x * z - size.x) / z) * 0.5f;
    const float limitY = ((size.y * z - size.y) / z) * 0.5f;
    const auto clampAxis = [](float value, float limit) {
        const float magnitude = std::min(std::fabs(value), limit);
        return value < 0.0f ? -magnitude : magnitude;
    };
    point.x = clampAxis(point.x, limitX);
    point.y = clampAxis(point.y, limitY);
}

// The time and the transform advance even when the lock is taken, but the rest of the frame, the
// controller's tweens included, is skipped rather than waiting for a load or unload to end.
void View::update(float dt) {
    mTime += dt;
    updateTransform();
    if (mMutex.tryLock() != 0) return;
    // Run before the updates below, so a view that has just finished loading is activated before
    // its scene and extension get their first step.
    runPendingActivation();
    if (isLoaded()) {
        if (mScene != nullptr) {
            mScene->setPosition(mPosition);
            mScene->update(dt);
        }
        if (mWindow != nullptr) {
            if (!mWindow->isVisible()) {
                mWindow->setPosition(mTransform.transform(mPosition));
                mWindow->showForcibly();
            }
            // A scene window is drawn through the view's camera: its scene goes where the
            // view's position is shown, at the transform's scale.
            if (mWindow->getType() == QN::UIWidget::kTypeSceneNode) {
                auto* sceneWindow = static_cast<QN::UISceneNode*>(mWindow);
                sceneWindow->setPosition(mPosition);
                if (SG::ISceneNode* node = sceneWindow->getNode()) {
                    node->setPosition(mTransform.transform(mPosition));
                    const QN::Vector2<float> scale = mTransform.getScale();
                    sceneWindow->setScale(scale.x, scale.y);
                }
            }
        }
        updateTriggerParticles(dt);
        if (mExtension != nullptr) mExtension->update(dt);
        updateObjectReturn(dt);
    }
    mMutex.unlock();
    // A zoom changed by a tween reaches mTransform only at the next updateTransform.
    mTransformationController.advanceTweens(dt);
}

// A whole pass does both parts; otherwise the scene is split at depth 0, the back pass drawing
// from 0 up and the front pass below it. The background belongs to the back, glows and the
// extension to the front. Nothing is drawn in a frame where the lock is taken.
void View::draw(int32_t pass) {
    if (mMutex.tryLock() != 0) return;
    const bool back = pass == kPassWhole || pass == kPassBack;
    const bool front = pass == kPassWhole || pass == kPassFront;
    if (back) runPendingActivation();
    if (isLoaded()) {
        if (back && mBackgroundSprite != nullptr) mBackgroundSprite->render();
        if (mScene != nullptr) {
            const float largest = std::numeric_limits<float>::max();
            if (pass == kPassWhole) {
                mScene->renderTree();
            } else if (pass == kPassBack) {
                mScene->renderLayer(0.0f, largest);
            } else {
                mScene->renderLayer(-largest, 0.0f);
            }
        }
        // The back part of a close-up ends with its scene: glows and extension are in front.
        if (front) {
            drawTriggerParticles();
            if (mExtension != nullptr) mExtension->render();
        }
    }
    mMutex.unlock();
}

// Kept apart from draw so the caller decides when the window is drawn relative to the view's
// passes.
void View::drawWindow() {
    if (mMutex.tryLock() != 0) return;
    if (isLoaded() && mWindow != nullptr) mWindow->render(true);
    mMutex.unlock();
}

// Pairs with restoreViewport, which puts mSavedCamera back whether or not the view was zoomed;
// that is why the camera is saved before the zoom is tested.
void View::applyZoomViewport() {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    if (render != nullptr) mSavedCamera = render->getViewTransform();
    QN::Vector2<float> position = mPanPosition + mPanOffset;
    clampPan(position);
    mViewCamera.mPosition = position;
    mViewCamera.mScale = mTransform.getScale();
    mViewCamera.mAngle = 0.0f;
    // Any scale away from 1, below it too, counts as zoomed.
    const float epsilon = 1.1920929e-7f;
    // The inner fabs ignores the sign, so a mirrored scale of -1 does not count as zoomed.
    const bool zoomed = std::fabs(std::fabs(mViewCamera.mScale.x) - 1.0f) > epsilon ||
                        std::fabs(std::fabs(mViewCamera.mScale.y) - 1.0f) > epsilon;
    if (zoomed && render != nullptr) {
        render->setViewTransform(mViewCamera);
        render->mCameraLocked = 1;
    }
}

void View::restoreViewport() {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    if (render == nullptr) return;
    // Unlocked before the camera is set, mirroring applyZoomViewport, which locks only after
    // setting it: both call setViewTransform while their own lock is off.
    render->mCameraLocked = 0;
    render->setViewTransform(mSavedCamera);
}

// The screen point is taken back into view space and tested against a half-open rectangle: with x
// = 100 and width 50, 100 is inside and 150 is outside, so views placed side by side never share
// an edge point.
bool View::containsPoint(const QN::Vector2<float>& screenPoint) const {
    const QN::Vector2<float> q = mInverseTransform.transform(screenPoint);
    return mPosition.x <= q.x && q.x < mPosition.x + mSize.x && mPosition.y <= q.y && q.y < mPosition.y + mSize.y;
}

// A dead or disabled trigger's effect stops emitting but is still updated, so particles already in
// the air can finish instead of freezing.
void View::updateTriggerParticles(float dt) {
    for (int32_t i = 0; i < mTriggerEffectCount; ++i) {
        TriggerEffect& entry = mTriggerEffects[i];
        if (entry.effect == nullptr) continue;
        const bool quiet = entry.trigger->isDead() || !entry.trigger->isEnabled();
        entry.effect->setEmitCoef(quiet ? 0.0f : 1.0f);
        entry.effect->update(dt);
    }
}

void View::drawTriggerParticles() {
    ViewHost* host = ViewHost::get();
    // Hard mode suppresses only the drawing; the effects keep being updated, so they are not stale
    // when it is switched off.
    if (host != nullptr && host->isHardMode()) return;
    for (int32_t i = 0; i < mTriggerEffectCount; ++i) {
        TriggerEffect& entry = mTriggerEffects[i];
        if (entry.effect == nullptr) continue;
        entry.effect->setPosition(getTriggerCenter(this, entry.trigger));
        entry.effect->render();
    }
}

// The largest scale at which the close-up fits above the inventory panel, capped by the system
// scale and never below 1. With height 1080, panel 120 and view height 480 the fit is 2.0, which a
// system scale of 1.5 cuts to 1.5; a view height of 1200 gives 0.8, raised to 1. Without a
// platform the height is 0 and the result is 1.
float View::getCloseupScale() const {
    if (mType != kCloseup) return 1.0f;
    float workspaceHeight = 0.0f;
    QN::ConfigManager* config = QN::ConfigManager::getInstancePtr();
    if (config != nullptr && config->getCurrentPlatform() != nullptr) {
        workspaceHeight = static_cast<float>(config->getCurrentPlatform()->resolution.y);
    }
    const float fit = (workspaceHeight - hostInventoryPanelHeight()) / mSize.y;
    return std::max(1.0f, std::min(hostCloseupSystemScale(), fit));
}

// Trigger centres are stored relative to the view, so the sum is in view space, before zoom.
// Points compared with it must be mapped through the inverse transform first.
QN::Vector2<float> View::getTriggerCenter(const View* view, const IBaseAreaTrigger* trigger) {
    return trigger->getCenter() + view->getPosition();
}

bool View::hitTestTrigger(const IBaseAreaTrigger* trigger, const QN::Vector2<float>& point, const View* view) {
    if (trigger == nullptr) return false;
    const QN::Vector2<float> c = getTriggerCenter(view, trigger);
    const QN::Vector2<float> h(trigger->getSize().x / 2.0f, trigger->getSize().y / 2.0f);
    QN::Vector2<float> p = point;
    // Turning the point back by the trigger's angle lets a plain upright test serve a rotated
    // rectangle. For an 80 by 20 trigger turned a quarter, a point 30 above its centre lands 30
    // along its width, inside the half-width of 40. Points on an edge miss, so a trigger of zero
    // size is never hit.
    p.rotate(-trigger->getAngle(), c);
    return c.x - h.x < p.x && p.x < c.x + h.x && c.y - h.y < p.y && p.y < c.y + h.y;
}

void View::getTriggerCorners(const View* view, const IBaseAreaTrigger* trigger, QN::Vector2<float> corners[4]) {
    const QN::Vector2<float> c = getTriggerCenter(view, trigger);
    const float w = trigger->getSize().x / 2.0f;
    const float h = trigger->getSize().y / 2.0f;
    corners[0] = QN::Vector2<float>(c.x - w, c.y - h);
    corners[1] = QN::Vector2<float>(c.x + w, c.y - h);
    corners[2] = QN::Vector2<float>(c.x + w, c.y + h);
    corners[3] = QN::Vector2<float>(c.x - w, c.y + h);
    // Turned by the positive angle, the opposite of hitTestTrigger, which brings the point to the
    // upright rectangle instead.
    for (int i = 0; i < 4; ++i) corners[i].rotate(trigger->getAngle(), c);
}

namespace {

QN::Vector2<float> pointOf(int32_t x, int32_t y) { return QN::Vector2<float>(static_cast<float>(x), static_cast<float>(y)); }

void mapThrough(const QN::Matrix3& inverse, int32_t* x, int32_t* y) {
    const QN::Vector2<float> p = inverse.transform(pointOf(*x, *y));
    *x = QN::doubleToInt32(p.x);
    *y = QN::doubleToInt32(p.y);
}

constexpr float kRefusalSeconds = 3.0f;

// The best trigger first, then the others from the last to the first, until one accepts.
// The best one is asked once. The general refusal shows unless someone refused quietly.
template <typename Offer>
void offerToCandidates(IBaseAreaTrigger* best, int32_t count, std::vector<IBaseAreaTrigger*>& candidates, Offer offer) {
    // With the best trigger appended at index count, one downward loop gives the whole order. For
    // candidates A, B, C with B best the list becomes A, B, C, B and the offers go B, C, A; the
    // original B is skipped.
    candidates.resize(static_cast<size_t>(count));
    candidates.push_back(best);
    bool quiet = false;
    for (int32_t i = count; i >= 0; --i) {
        IBaseAreaTrigger* trigger = candidates[static_cast<size_t>(i)];
        if (i < count && trigger == best) continue;
        const int32_t r = offer(trigger);
        if (r == TAR_ACCEPTED) return;
        // A quiet refusal does not end the loop, since a later trigger may still accept; it only
        // holds back the general message.
        if (r == TAR_REFUSED_QUIETLY) quiet = true;
    }
    if (quiet) return;
    if (TriggerWorld* world = TriggerWorld::get()) world->showMessage("BAD_OBJECT_APPLIED_0", kRefusalSeconds);
}

}  // namespace

// Returns 0 when the input is left unused, 1 when a trigger or the zoom controller took it, 2 for
// a release over no trigger, or the extension's own nonzero result. Works on a copy of the
// snapshot mapped into view space, so everything below, the carried node included, uses unzoomed
// coordinates.
int32_t View::processInput(const InputSnapshot& snapshot) {
    if (!isLoaded()) return 0;
    InputSnapshot input = snapshot;
    mapThrough(mInverseTransform, &input.pointerX, &input.pointerY);
    mapThrough(mInverseTransform, &input.pressX, &input.pressY);
    // While a dropped object flies home all input is ignored, so nothing can be clicked or picked
    // up in mid-flight.
    if (mReturnAnimation != nullptr && mReturnAnimation->isPlaying()) {
        mLastInputResult = 0;
        return 0;
    }
    // Outside close-ups a drag or a double-click zoom takes the input; the last result
    // stays what it was.
    if (!isCloseup() && mTransformationController.handleInput(input)) return 1;
    TriggerWorld* world = TriggerWorld::get();
    // The extension comes before the triggers, except while it is suspended or the trigger world
    // is busy.
    if (mExtension != nullptr && !mExtension->isSuspended() && !(world != nullptr && world->isBusy())) {
        const int32_t r = mExtension->onMouseClick(input);
        if (r != 0) {
            // No drag starts from a press the extension took.
            mTransformationController.clearDragging();
            mLastInputResult = r;
            return r;
        }
    }

    const QN::Vector2<float> pointer = pointOf(input.pointerX, input.pointerY);
    const uint8_t debugTriggers = world != nullptr ? world->getDebugTriggers() : 0;
    // Room for every trigger that can be hit at once, plus the best one again.
    std::vector<IBaseAreaTrigger*> candidates;
    candidates.reserve(mTriggers.size() + 1);
    IBaseAreaTrigger* best = nullptr;
    float bestDistance = 0.0f;
    for (IBaseAreaTrigger* trigger : mTriggers) {
        if (trigger->isDebug() && debugTriggers != 1) continue;
        if (!hitTestTrigger(trigger, pointer, this)) continue;
        if (trigger->isDead() || !trigger->isEnabled()) continue;
        candidates.push_back(trigger);
        const float d = (pointer - getTriggerCenter(this, trigger)).length();
        // The nearest centre wins among overlapping triggers; the strict comparison keeps the
        // earlier one on a tie.
        if (best == nullptr || d < bestDistance) {
            best = trigger;
            bestDistance = d;
        }
    }

    int32_t wish = best != nullptr ? best->getCursorType() : 0;
    if (world != nullptr) {
        if (world->isInterfaceHovered()) wish = 0;
        world->setCursorWish(wish);
    }

    const int32_t count = static_cast<int32_t>(candidates.size());
    if (best != nullptr) {
        // Press and release must both fall inside the best trigger, so a drag that merely ends on
        // it is no click. Such a release does not count as a miss either, and the result is 0.
        if (input.leftReleased != 0 && hitTestTrigger(best, pointOf(input.pressX, input.pressY), this)) {
            InventoryItem* selected = world != nullptr ? world->getSelectedItem() : nullptr;
            // A carried object takes precedence over a selected item. Over a transition it is not
            // offered and the passage is not taken, yet the click still counts as handled.
            if (world != nullptr && world->getTakenObjectId() >= 0) {
                if (best->getType() != static_cast<int32_t>(TriggerType::TT_TRANSITION)) {
                    applyTakenObject(best, count, candidates);
                }
            } else if (selected != nullptr) {
                applyInventoryItem(count, best, candidates, selected);
            } else {
                best->onClick();
            }
            mLastInputResult = 1;
            return 1;
        }
    } else if (input.leftReleased != 0 && world != nullptr) {
        if (world->getTakenObjectId() >= 0) world->dropTakedObject(false);
        if (world->getSelectedItem() != nullptr) world->setSelectedItem(nullptr);
    }
    // Runs after a possible drop: if a flight has started by then, moveTakenObject leaves the node
    // to it.
    moveTakenObject(input);
    mLastInputResult = best == nullptr && input.leftReleased != 0 ? 2 : 0;
    return mLastInputResult;
}

void View::applyTakenObject(IBaseAreaTrigger* best, int32_t count, std::vector<IBaseAreaTrigger*>& candidates) {
    TriggerWorld* world = TriggerWorld::get();
    // The id is read once, so every candidate is offered the same object whatever an earlier one
    // did to the world's state.
    const int32_t taken = world != nullptr ? world->getTakenObjectId() : -1;
    offerToCandidates(best, count, candidates, [taken](IBaseAreaTrigger* trigger) { return trigger->onObjectApplied(taken); });
}

void View::applyInventoryItem(int32_t count, IBaseAreaTrigger* best, std::vector<IBaseAreaTrigger*>& candidates,
                              InventoryItem* item) {
    // A passage is not offered the item: it is taken immediately, where a plain click passes
    // false.
    if (best->getType() == static_cast<int32_t>(TriggerType::TT_TRANSITION)) {
        static_cast<TransitionTrigger*>(best)->performTransition(true);
        return;
    }
    offerToCandidates(best, count, candidates,
                      [this, item](IBaseAreaTrigger* trigger) { return offerInventoryItem(item, trigger); });
}

int32_t View::offerInventoryItem(InventoryItem* item, IBaseAreaTrigger* trigger) {
    // A group with nothing collected, or with no size set, cannot be applied to anything.
    if (item->isGroup != 0 && (item->groupCount == 0 || item->maxGroupCount == 0)) return TAR_REFUSED;
    InventoryItem* offered = item;
    if (item->hasGroup()) {
        TriggerWorld* world = TriggerWorld::get();
        InventoryItem* group = world != nullptr ? world->findItemDefinition(item->groupName) : nullptr;
        // A piece stands for its whole group and is offered under the group's name, but only once
        // the group is complete: 3 of 5 is refused, 5 of 5 is offered.
        if (group == nullptr || group->groupCount != group->maxGroupCount) return TAR_REFUSED;
        offered = group;
    }
    return trigger->onInventoryItemApplied(offered->name);
}

// If there is no scene, trigger or matching node, nothing is carried and the calls that follow do
// nothing. Otherwise position, depth and scale are saved so that restoreCarriedNode can undo the
// carrying.
void View::takeObject(TriggerObject* trigger) {
    mCarriedNode = mScene != nullptr && trigger != nullptr ? SG::findNode(trigger->getNodeName(), mScene) : nullptr;
    if (mCarriedNode == nullptr) return;
    mCarriedSavedPosition = mCarriedNode->getPosition();
    mCarriedSavedDepth = mCarriedNode->getPosZ();
    mCarriedSavedScaleX = mCarriedNode->getScaleX();
    mCarriedSavedScaleY = mCarriedNode->getScaleY();
    mCarriedNode->setPosZ(0.0f);
}

void View::moveTakenObject(const InputSnapshot& snapshot) {
    if (mCarriedNode == nullptr) return;
    if (mReturnAnimation != nullptr && mReturnAnimation->isPlaying()) return;
    // Places the node beside the pointer, then subtracts its parents' shift because setPosition
    // takes a local position. Pointer (200, 100) and node height 40 give (224, 112); with a world
    // offset of (50, 10) the local position is (174, 102).
    const QN::Vector2<float> shown(static_cast<float>(snapshot.pointerX) + 24.0f,
                                   static_cast<float>(snapshot.pointerY) + 32.0f - mCarriedNode->getSize().y / 2.0f);
    const QN::Vector2<float> offset = mCarriedNode->getWorldPosition() - mCarriedNode->getPosition();
    mCarriedNode->setPosition(shown - offset);
}

// The caller must have checked that a node is carried. It stays carried afterwards; clearing the
// pointer is the caller's part.
void View::restoreCarriedNode() {
    mCarriedNode->setPosition(mCarriedSavedPosition);
    mCarriedNode->setPosZ(mCarriedSavedDepth);
    mCarriedNode->setScaleX(mCarriedSavedScaleX);
    mCarriedNode->setScaleY(mCarriedSavedScaleY);
}

namespace {
void hideOrTellDropped(TriggerObject* trigger) {
    if (trigger == nullptr) return;
    if (!trigger->isDead()) {
        trigger->dropped();
        return;
    }
    if (TriggerWorld* world = TriggerWorld::get()) {
        world->nodeAction(NodeAction::Enable, trigger->getViewId(), trigger->getNodeName(), false, false);
    }
}
}  // namespace

// At once, the node is put back and the triggers are told before returning; otherwise a flight
// starts and the trigger is told when it lands. A null trigger still sends the node home, with
// nobody to tell.
void View::dropTakenObject(TriggerObject* trigger, bool atOnce) {
    if (atOnce) {
        if (mScene == nullptr || mCarriedNode == nullptr) return;
        restoreCarriedNode();
        hideOrTellDropped(trigger);
        hideOrTellDropped(mReturningTrigger);
        // A flight on its way ends here too, so its trigger is not told again at its end.
        stopObjectReturn();
        mReturningTrigger = nullptr;
        mCarriedNode = nullptr;
        return;
    }
    // Already on its way home: the input road and the close-up's closing both drop it, and
    // the second drop, with no object taken, keeps the flight and the trigger it tells.
    if (mReturnAnimation != nullptr && mReturnAnimation->isPlaying()) return;
    mReturningTrigger = trigger;
    if (mScene == nullptr || mCarriedNode == nullptr) return;
    if (trigger != nullptr && trigger->isDead()) {
        // The object was used up: its node is hidden and no longer follows the pointer.
        hideOrTellDropped(trigger);
        mCarriedNode = nullptr;
        return;
    }
    startObjectReturn();
}

void View::createReturnAnimation() {
    delete mReturnAnimation;
    mReturnAnimation = new QN::Animation();
    mReturnAnimation->setSmooth(true);
    // The animation writes its current point into mReturnPoint, from where updateObjectReturn
    // copies it to the node. The five frames match the five keys startObjectReturn sets for each
    // drop.
    mReturnAnimation->bindParameter<QN::Vector2<float>>("p", &mReturnPoint);
    for (float duration : {0.6f, 0.4f, 0.2f, 0.15f, 0.0f}) mReturnAnimation->addFrame(duration);
    stopObjectReturn();
}

// Neither moves the node nor tells a trigger; callers that end a flight early do both themselves.
void View::stopObjectReturn() {
    // Resting at its end, the animation is not playing until an object is dropped.
    if (mReturnAnimation != nullptr) mReturnAnimation->setTime(mReturnAnimation->getTotalDuration());
}

void View::startObjectReturn() {
    // With no animation to play, the node goes home directly and the trigger is told immediately.
    if (mReturnAnimation == nullptr) {
        finishObjectReturn();
        return;
    }
    const QN::Vector2<float> s = mCarriedNode->getPosition();
    const QN::Vector2<float> t = mCarriedSavedPosition;
    const float d = (s - t).length();
    const float a = 0.1f * d;
    const float sign = s.x < t.x ? -1.0f : 1.0f;
    const float slow = 0.001f * d;
    // Longer flights play slower: the coefficient is close to 2.0 for short ones and falls to 1.2
    // from a distance of about 894.
    mReturnAnimation->setSpeedCoef(std::max(1.2f, std::min(2.2f, 2.0f - slow * slow)));
    // The path swings out on the start's side and settles from there. From (600, 100) to (100,
    // 100), d is 500 and a is 50, giving (600, 100), (650, 175), (150, 100), (125, 125), (100,
    // 100) at speed 1.75.
    const QN::Vector2<float> keys[5] = {s, QN::Vector2<float>(s.x + sign * a, s.y + 1.5f * a),
                                        QN::Vector2<float>(t.x + sign * a, t.y),
                                        QN::Vector2<float>(t.x + sign * a / 2.0f, t.y + a / 2.0f), t};
    for (int i = 0; i < 5; ++i) mReturnAnimation->getParameterValue<QN::Vector2<float>>("p", i) = keys[i];
    // Rewound only after the keys are set. From here the animation counts as playing, which blocks
    // input, pointer following and a second drop until it ends.
    mReturnAnimation->setTime(0.0f);
    mReturnAnimation->update(0.0f);
}

void View::updateObjectReturn(float dt) {
    if (mReturnAnimation == nullptr || !mReturnAnimation->isPlaying()) return;
    mReturnAnimation->update(dt);
    if (mCarriedNode != nullptr) mCarriedNode->setPosition(mReturnPoint);
    // Landing restores the saved position, depth and scale exactly, whatever the last animated
    // point was.
    if (mReturnAnimation->isFinished()) finishObjectReturn();
}

void View::finishObjectReturn() {
    if (TriggerObject* landed = landCarriedNode()) landed->dropped();
}

// Returns the trigger instead of telling it, so deactivate can call dropped after releasing the
// lock. Null means there is nobody to tell: no trigger was waiting, or it is dead and its node is
// made fully transparent instead.
TriggerObject* View::landCarriedNode() {
    if (mScene != nullptr && mCarriedNode != nullptr) restoreCarriedNode();
    TriggerObject* live = nullptr;
    if (mReturningTrigger != nullptr) {
        if (mReturningTrigger->isDead()) {
            if (mCarriedNode != nullptr) mCarriedNode->setColor(1.0f, 1.0f, 1.0f, 0.0f);
        } else {
            live = mReturningTrigger;
        }
    }
    // Home: a later drop at once has no flight left to tell of.
    mReturningTrigger = nullptr;
    mCarriedNode = nullptr;
    return live;
}

}  // namespace HOG
