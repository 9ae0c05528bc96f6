/*
 * Draws the black overlays of a location change and supplies the camera for the zoom that goes
 * with the fade to black. Each effect owns one overlay sprite, built by create and released by its
 * destructor. Between start and stop, update advances the elapsed time, and draw derives the alpha
 * from it. The fade-out also takes its zoom target from a transition message, and its applyZoom
 * and restore must enclose the drawing of the view.
 */
#include "game_state/view_effect.h"

#include <algorithm>

#include "foundation/color.h"
#include "game_message.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view.h"
#include "game_state/view_factory.h"
#include "game_state/view_host.h"
#include "drawing/render_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"

namespace HOG {

namespace {

// An existing overlay is returned unchanged, so calling create again makes no second sprite.
// Without a sprite manager the result is null, which the draw methods check for.
QN::Sprite* createOverlay(QN::Sprite* overlay) {
    if (overlay != nullptr) return overlay;
    auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr();
    if (sprites == nullptr) return nullptr;
    overlay = sprites->createSprite(static_cast<QN::Texture*>(nullptr));
    overlay->setSize(workspaceSize());
    overlay->setColor(QN::Color(0.0f, 0.0f, 0.0f, 0.0f));
    return overlay;
}

// Takes the pointer by reference so that the owner's copy is cleared too, even when the sprite
// manager is already gone.
void releaseOverlay(QN::Sprite*& overlay) {
    if (overlay == nullptr) return;
    if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) sprites->releaseSprite(overlay);
    overlay = nullptr;
}

void drawOverlay(QN::Sprite* overlay, float alpha) {
    overlay->setColor(QN::Color(0.0f, 0.0f, 0.0f, alpha));
    overlay->render();
}

// Stops at 1, so alpha and zoom hold their final values once the duration has passed.
float progress(float elapsed, float duration) { return std::min(elapsed / duration, 1.0f); }

}  // namespace

ViewFadeInEffect::~ViewFadeInEffect() { releaseOverlay(mOverlay); }

void ViewFadeInEffect::create() { mOverlay = createOverlay(mOverlay); }

void ViewFadeInEffect::update(float dt) {
    if (mActive != 0) mElapsed += dt;
}

float ViewFadeInEffect::getOverlayAlpha() const {
    // Halfway through the fade, clear is 0.5 and the alpha is already down to 0.25.
    const float clear = 1.0f - progress(mElapsed, mDuration);
    return clear * clear;
}

void ViewFadeInEffect::draw() {
    if (mOverlay != nullptr && mActive != 0) drawOverlay(mOverlay, getOverlayAlpha());
}

void ViewFadeInEffect::start() {
    mActive = 1;
    mElapsed = 0.0f;
}

void ViewFadeInEffect::stop() { mActive = 0; }

ViewFadeOutEffect::~ViewFadeOutEffect() { releaseOverlay(mOverlay); }

void ViewFadeOutEffect::create() { mOverlay = createOverlay(mOverlay); }

void ViewFadeOutEffect::update(float dt) {
    if (mActive == 0) return;
    mElapsed += dt;
    // The screen stays black past the fade until the new view has been pushed.
    if (mElapsed > kRunTime) {
        mElapsed = 0.0f;
        stop();
    }
}

float ViewFadeOutEffect::getOverlayAlpha() const { return progress(mElapsed, mDuration); }

void ViewFadeOutEffect::draw() {
    if (mOverlay != nullptr && mActive != 0) drawOverlay(mOverlay, getOverlayAlpha());
}

void ViewFadeOutEffect::start() {
    mActive = 1;
    mElapsed = 0.0f;
}

void ViewFadeOutEffect::stop() { mActive = 0; }

// Only the direction to the target counts, not its distance, because the offset from the centre is
// normalized. With the default amount, at 0.25 s z is 1.075, and a target directly to the right
// shifts the picture left by 0.075 / 8 of the width, just under 1%.
QN::ViewTransform ViewFadeOutEffect::getZoomCamera() const {
    const QN::Vector2<float> size = workspaceSize();
    const float z = mZoomAmount * progress(mElapsed, mDuration) + 1.0f;
    const float e = z - 1.0f;
    QN::Vector2<float> d = mZoomTarget - QN::Vector2<float>(size.x / 2.0f, size.y / 2.0f);
    d.normalize();
    // Only a target above the centre moves the picture vertically.
    if (d.y > 0.0f) d.y = 0.0f;
    QN::ViewTransform camera;
    camera.mPosition = QN::Vector2<float>(-d.x * size.x * e / 8.0f, -d.y * size.y * e / 8.0f);
    camera.mScale = mZoomFlag != 0 ? QN::Vector2<float>(z, z) : QN::Vector2<float>(1.0f, 1.0f);
    camera.mAngle = 0.0f;
    return camera;
}

void ViewFadeOutEffect::applyZoom() {
    if (mActive == 0) return;
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    if (render == nullptr) return;
    mSavedCamera = render->getViewTransform();
    render->setViewTransform(getZoomCamera());
    render->mCameraLocked = 1;
}

// The effect must still be active here: if it stopped after applyZoom, the early return would
// leave the zoom camera set and locked.
void ViewFadeOutEffect::restore() {
    if (mActive == 0) return;
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    if (render == nullptr) return;
    render->mCameraLocked = 0;
    render->setViewTransform(mSavedCamera);
}

void ViewFadeOutEffect::onMessage(const GameMessage& message) {
    if (message.type != GMT_TRANSITION_TRIGGER_DONE || message.object == nullptr) return;
    // The cast is unchecked and relies on this message type carrying a trigger as its object.
    const auto* trigger = static_cast<const IBaseAreaTrigger*>(message.object);
    ViewHost* host = ViewHost::get();
    ViewFactory* views = host != nullptr ? host->getViewFactory() : nullptr;
    if (views == nullptr) return;
    for (const View* view : views->getViews()) {
        // If no view has the trigger's view id, the previous target and flag stay in force.
        if (view->getId() != trigger->getViewId()) continue;
        // The way back (id 0) fades without zooming.
        setZoomTarget(trigger->getCenter() + view->getPosition(), trigger->getTriggerId() != 0);
        return;
    }
}

}  // namespace HOG
