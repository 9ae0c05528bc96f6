/*
 * Draws highlight scenes and one apply scene over the triggers of a view. update() only moves time
 * on; draw() decides what is shown, because the trigger list comes with the view: it picks the
 * next trigger once the timer has passed the phase, or draws the apply targets while the cursor is
 * occupied. Both share the timer, which goes back through reset() when the active view changes.
 * Neither does anything until load() has succeeded.
 */
#include "game_state/trigger_visualizer.h"

#include <string>

#include "data_readers/xml_data_reader.h"
#include "drawing/fast_sprite.h"
#include "foundation/log_system.h"
#include "game_message.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"

namespace HOG {

namespace {

SG::ISceneNode* loadNamedScene(const std::string& name) { return name.empty() ? nullptr : SG::loadScene(name.c_str()); }

bool isMarker(int32_t index) {
    return index == TriggerVisualizer::kFirstMarker || index == TriggerVisualizer::kSecondMarker;
}

}  // namespace

TriggerVisualizer::TriggerVisualizer(TriggerVisualizerHost* host) : mHost(host) {}

TriggerVisualizer::~TriggerVisualizer() { unload(); }

void TriggerVisualizer::load() {
    if (mLoaded != 0) return;
    QN::XmlDataReader reader;
    if (!reader.load(kConfigName, "default")) {
        QN::log("Failed to load '%s'", kConfigName);
        return;
    }
    mPhase = kDefaultPhase;
    mHardModePhase = kDefaultPhase;
    reader.getKept("TriggerVisualizingPhase", &mPhase);
    reader.getKept("TriggerVisualizingPhaseHardcore", &mHardModePhase);
    // Half a phase is already on the clock: with a phase of 1.0 the timer starts at 0.5, and the
    // first highlight comes after a little more than another half second.
    mTimer = getPhase() * 0.5f;
    if (reader.openTable("TriggerAnimations")) {
        for (auto it = reader.begin(); it != reader.end(); ++it) {
            std::string sceneFile;
            reader.getString("sceneFile", &sceneFile);
            // A missing scene keeps its place, so the later indices stay.
            mTriggerAnimations.push_back(loadNamedScene(sceneFile));
        }
        reader.closeTable();
    }
    std::string applyFile;
    reader.getString("ItemApplingAnimation", &applyFile);
    mApplyAnimation = loadNamedScene(applyFile);
    if (mApplyAnimation != nullptr) {
        // The world positions the extent is measured from come from one update.
        mApplyAnimation->update(0.0f);
        mApplyAnimationSize = mApplyAnimation->getExtent();
    } else {
        mApplyAnimationSize = QN::Vector2<float>(0.0f, 0.0f);
    }
    for (SG::ISceneNode* animation : mTriggerAnimations) {
        if (animation != nullptr) animation->play(true);
    }
    if (mApplyAnimation != nullptr) mApplyAnimation->play(true);
    // Set last, so the early return on a missing configuration leaves the object unloaded and
    // load() can be tried again.
    mLoaded = 1;
}

// The scenes are owned here. Deleting a null entry does nothing, and mLoaded turns a second call,
// such as the destructor's after an explicit unload, into a no-op.
void TriggerVisualizer::unload() {
    if (mLoaded == 0) return;
    delete mApplyAnimation;
    mApplyAnimation = nullptr;
    for (SG::ISceneNode* animation : mTriggerAnimations) delete animation;
    mTriggerAnimations.clear();
    mLoaded = 0;
}

float TriggerVisualizer::getPhase() const { return mHost != nullptr && mHost->isHardMode() ? mHardModePhase : mPhase; }

void TriggerVisualizer::reset() {
    mCurrentTrigger = -1;
    mTimer = getPhase() * 0.5f;
}

void TriggerVisualizer::onMessage(const GameMessage& message) {
    if (mLoaded != 0 && message.type == GMT_ACTIVE_VIEW_CHANGED) reset();
}

void TriggerVisualizer::update(float dt) {
    if (mLoaded == 0 || mEnabled == 0) return;
    mTimer += dt;
    for (SG::ISceneNode* animation : mTriggerAnimations) {
        if (animation != nullptr) animation->update(dt);
    }
    if (mApplyAnimation != nullptr) mApplyAnimation->update(dt);
}

void TriggerVisualizer::draw(View* view) {
    if (mLoaded == 0 || mEnabled == 0 || view == nullptr || !view->isLoaded()) return;
    const bool itemHeld = mHost != nullptr && mHost->isItemHeld();
    const bool objectCarried = mHost != nullptr && mHost->isObjectCarried();
    // Repeated on each draw while the cursor is occupied, so no highlight is current when it comes
    // free and the cycle starts from half a phase.
    if (itemHeld || objectCarried) reset();
    // A held item goes before a carried object: with both, only this branch runs, and an item
    // without a picture draws nothing.
    if (itemHeld) {
        QN::FastSprite* picture = mHost->getHeldItemPicture();
        if (picture != nullptr) drawApplyTargets(view, picture);
        return;
    }
    if (!objectCarried && mTimer > getPhase()) nextTrigger(view);
    if (objectCarried) {
        drawApplyTargets(view, nullptr);
    } else {
        drawHighlights(view);
    }
}

bool TriggerVisualizer::takesPart(const IBaseAreaTrigger* trigger) {
    return trigger != nullptr && trigger->isEnabled() && !trigger->isDead() && trigger->isHighlighted();
}

QN::Vector2<float> TriggerVisualizer::screenPoint(const View* view, const IBaseAreaTrigger* trigger) {
    // The centre is relative to the view's position, as the view's own input sees it.
    return view->getTransform().transform(View::getTriggerCenter(view, trigger));
}

void TriggerVisualizer::renderAnimation(SG::ISceneNode* animation) {
    // A zero step moves no time on but lets the position just set take effect. One scene may be
    // drawn at several triggers in a frame, so each drawing needs it.
    animation->update(0.0f);
    animation->renderTree();
}

void TriggerVisualizer::renderPicture(QN::FastSprite* picture) { picture->render(); }

SG::ISceneNode* TriggerVisualizer::animationAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= mTriggerAnimations.size()) return nullptr;
    return mTriggerAnimations[static_cast<size_t>(index)];
}

// With three triggers and 2 as the previous, the search tries 0, 1 and then 2 again; with -1 it
// begins at 0. A lone candidate is therefore picked again each phase. If none fits, the current
// index stays -1 and only markers are drawn.
void TriggerVisualizer::nextTrigger(const View* view) {
    mTimer = 0.0f;
    const std::vector<IBaseAreaTrigger*>& triggers = view->getTriggers();
    const int32_t count = static_cast<int32_t>(triggers.size());
    if (count == 0) return;
    const int32_t previous = mCurrentTrigger;
    mCurrentTrigger = -1;
    for (int32_t step = 1; step <= count; ++step) {
        // From the one after the previous, wrapping round to the previous itself.
        const int32_t index = ((previous + step) % count + count) % count;
        const IBaseAreaTrigger* trigger = triggers[static_cast<size_t>(index)];
        if (trigger == nullptr) return;
        const int32_t animation = trigger->getHighlightAnimation();
        if (!takesPart(trigger) || isMarker(animation) || animationAt(animation) == nullptr) continue;
        mCurrentTrigger = index;
        SG::ISceneNode* node = animationAt(animation);
        // The scene has been updated since load whether drawn or not, so it is restarted for its
        // turn.
        node->stop(true);
        node->play(true);
        return;
    }
}

void TriggerVisualizer::drawHighlights(const View* view) {
    const std::vector<IBaseAreaTrigger*>& triggers = view->getTriggers();
    for (size_t i = 0; i < triggers.size(); ++i) {
        const IBaseAreaTrigger* trigger = triggers[i];
        if (!takesPart(trigger)) continue;
        const int32_t index = trigger->getHighlightAnimation();
        SG::ISceneNode* animation = animationAt(index);
        if (animation == nullptr) continue;
        // Several triggers may share one animation index, so the turn is decided by the place in
        // the list, not by the scene.
        if (static_cast<int32_t>(i) != mCurrentTrigger && !isMarker(index)) continue;
        animation->setPosition(screenPoint(view, trigger));
        renderAnimation(animation);
    }
}

void TriggerVisualizer::drawApplyTargets(const View* view, QN::FastSprite* picture) {
    if (mApplyAnimation == nullptr && picture == nullptr) return;
    for (const IBaseAreaTrigger* trigger : view->getTriggers()) {
        if (!takesPart(trigger)) continue;
        const int32_t type = trigger->getType();
        if (type != static_cast<int32_t>(TriggerType::TT_AREA) && type != static_cast<int32_t>(TriggerType::TT_ITEM)) {
            continue;
        }
        const QN::Vector2<float> point = screenPoint(view, trigger);
        if (mApplyAnimation != nullptr) {
            // Half the extent is taken off to centre the scene: for an extent of 100 by 80 and a
            // trigger centre at (400, 300) the position is (350, 260).
            mApplyAnimation->setPosition(point - mApplyAnimationSize * 0.5f);
            renderAnimation(mApplyAnimation);
        }
        if (picture == nullptr) continue;
        const QN::Vector2<float> half = picture->getSize() * 0.5f;
        picture->setScale(QN::Vector2<float>(0.5f, 0.5f));
        // At half scale the picture's centre lies a quarter of its full size in: for a width of
        // 80, half is 40 and the shift is 20.
        picture->setPosition(point - half * 0.5f);
        renderPicture(picture);
        // The picture comes from the host, so its scale is put back; its position stays at the
        // last trigger drawn.
        picture->setScale(QN::Vector2<float>(1.0f, 1.0f));
    }
}

}  // namespace HOG
