/*
 * Flies a set of light trails from one point to another along random curves and lights a flash at
 * the target. The constructor builds a trail, an optional particle effect and an animation for
 * each ribbon, and these are reused by every flight. launch() writes new key positions into the
 * animations, update() moves everything and starts the flash when a trail arrives, and stop()
 * silences the set until the next launch. Trails and flash are drawn by separate calls, so the
 * caller can draw them under different viewports.
 */
#include "ingame_ui/hint_ribbons.h"

#include <algorithm>
#include <cmath>

#include "drawing/animation.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/trail.h"
#include "foundation/color.h"
#include "foundation/random.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"

namespace HOG {

namespace {

using V2 = QN::Vector2<float>;

constexpr float kPi = 3.1415925f;
// The first frame only waits; launch sets its length to the trail's starting delay.
constexpr float kWaitFrame = 1.0f;

// An empty name means no effect. The null is still stored in mEffects, which keeps its indices in
// step with the trails.
QN::ParticleFX* createEffect(const std::string& name) {
    QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr();
    if (particles == nullptr || name.empty()) return nullptr;
    return particles->createEffect(name, false);
}

void releaseEffect(QN::ParticleFX* effect) {
    QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr();
    if (particles != nullptr && effect != nullptr) particles->releaseEffect(effect);
}

}  // namespace

HintRibbons::HintRibbons(const HintRibbonsConfig& config)
    : mCount(std::max(config.ribbonsCount, 0)),
      mCurvatureCoef(config.curvatureCoef),
      mFlyingTime(config.skipDrawing ? 0.0f : config.flyingTime),
      mRandomStartingDelay(config.randomStartingDelay),
      mSkipDrawing(config.skipDrawing ? 1 : 0) {
    if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) {
        mSprite = sprites->tryLoadSprite(config.spriteFile.c_str(), config.spriteTable.c_str(), "default");
    }
    mFlash = createEffect(config.flashEffect);
    if (mFlash != nullptr) {
        // Parked off to the side and not started, so it is neither updated nor drawn before
        // startFlash() moves it to the target.
        mFlash->setPosition(V2(-1000.0f, 0.0f));
        mFlash->setStarted(false);
    }
    // Without a flight frame a trail would never leave its start.
    const int frames = std::max(config.animFramesCount, 1);
    for (int i = 0; i < mCount; ++i) {
        mTrails.push_back(
            std::make_unique<QN::Trail>(mSprite, mSprite, V2(0.0f, 0.0f), config.emitCoef, config.segmentsCount));
        mEffects.push_back(createEffect(config.effect));
        if (mEffects.back() != nullptr) mEffects.back()->setPosition(V2(0.0f, 0.0f));
        mEffectPositions.emplace_back(0.0f, 0.0f);
    }
    // A second loop, because each animation is given the address of an element of
    // mEffectPositions. Adding elements after that could move them and leave the animation writing
    // to the old place.
    for (int i = 0; i < mCount; ++i) {
        auto animation = std::make_unique<QN::Animation>();
        animation->setSmooth(true);
        mTrails[static_cast<size_t>(i)]->bindAnimation(*animation);
        if (mEffects[static_cast<size_t>(i)] != nullptr) {
            animation->bindParameter<V2>("pos2", &mEffectPositions[static_cast<size_t>(i)], true);
        }
        animation->addFrame(kWaitFrame);
        const float f = static_cast<float>(frames);
        for (int j = 0; j < frames; ++j) {
            // Each frame is shorter than the one before, so the ribbon speeds up. With a flying
            // time of 1 and 4 frames the lengths are 0.25, 0.206, 0.163 and 0.119, so the flight
            // takes about 0.74 in all, less than the configured time.
            animation->addFrame(mFlyingTime / f * (1.0f - 0.7f * static_cast<float>(j) / f));
        }
        animation->setLooped(false);
        animation->mPlaying = false;
        mAnimations.push_back(std::move(animation));
    }
}

HintRibbons::~HintRibbons() {
    // The animations go first because they are bound to the trails and effect positions, and the
    // sprite goes last because the trails were built with it.
    mAnimations.clear();
    mTrails.clear();
    for (QN::ParticleFX* effect : mEffects) releaseEffect(effect);
    releaseEffect(mFlash);
    if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) sprites->releaseSprite(mSprite);
}

void HintRibbons::launch(const V2& start, const V2& target) {
    mArrived = 0;
    mActive = 1;
    mTarget = target;
    std::vector<float> weights(static_cast<size_t>(mCount));
    float total = 0.0f;
    // Random weights split the total starting delay among the ribbons. The delays add up in the
    // loop below: weights 0.2, 0.3 and 0.5 with a total delay of 1 start the ribbons at 0.2, 0.5
    // and 1.0.
    for (float& weight : weights) {
        weight = QN::randomUnit();
        total += weight;
    }
    const V2 v = target - start;
    const float length = v.length();
    // A launch from the target itself has no direction: the trails stay on the point.
    const V2 unit = length > 0.0f ? v / length : V2(0.0f, 0.0f);
    // The flight direction turned by a right angle; the curves swing to either side along it, and
    // farther on longer flights.
    const V2 normal(-unit.y, unit.x);
    const float amplitude = length * mCurvatureCoef;
    float delay = 0.0f;
    for (int i = 0; i < mCount; ++i) {
        const size_t index = static_cast<size_t>(i);
        QN::Animation& animation = *mAnimations[index];
        if (mSprite != nullptr) mSprite->setColor(QN::Color(255, 255, 255, 255));
        mTrails[index]->reset(start);
        // Weights that are all 0 share the delay evenly.
        const float share = total > 0.0f ? weights[index] / total : 1.0f / static_cast<float>(mCount);
        delay += share * mRandomStartingDelay;
        animation.mDurations[0] = delay;
        const bool withEffect = mEffects[index] != nullptr;
        const int frames = animation.getFrameCount();
        animation.getParameterValue<V2>("pos", 0) = start;
        if (withEffect) animation.getParameterValue<V2>("pos2", 0) = start;
        const float bend = (QN::randomUnit() * 2.0f - 1.0f) * amplitude;
        for (int k = 1; k < frames; ++k) {
            // With a single flight frame that frame is the arrival.
            const float t = frames > 2 ? static_cast<float>(k - 1) / static_cast<float>(frames - 2) : 1.0f;
            // Decides the shape: usually a single arc, and for a draw above 0.7 an S. With a bend
            // of 80 the arc is 80 off the line at t = 0.5, while the S is at +80 at 0.25, back on
            // the line at 0.5 and at -80 at 0.75.
            const float m = QN::randomUnit() * 2.0f > 1.4f ? 2.0f : 1.0f;
            // Up to 50 units to either side, except on the last frame, which has to end on the
            // target for the arrival test in update().
            const float jitter = k == frames - 1 ? 0.0f : QN::randomUnit() * 100.0f - 50.0f;
            const float s = std::sin(t * kPi * m) * bend + jitter;
            const V2 key = start + v * t + normal * s;
            animation.getParameterValue<V2>("pos", k) = key;
            if (withEffect) animation.getParameterValue<V2>("pos2", k) = key;
        }
        animation.setTime(0.0f);
        animation.mPlaying = true;
        // Brings the bound position back to the start before the effect reads it; otherwise the
        // effect could restart where the last flight ended.
        animation.update(0.0f);
        if (withEffect) {
            mEffects[index]->setPosition(mEffectPositions[index]);
            mEffects[index]->restart();
            mEffects[index]->setStarted(true);
            // Undoes the 0 that update() sets once a ribbon has landed.
            mEffects[index]->setEmitCoef(1.0f);
        }
    }
}

void HintRibbons::startFlash() {
    if (mFlash != nullptr) {
        mFlash->setAlpha(1.0f);
        mFlash->restart();
        mFlash->setStarted(true);
        mFlash->setPosition(mTarget);
    }
    // Set even without a flash effect, so update() does not come back here for each further
    // arrival. It holds until stop() clears it.
    mFlashStarted = 1;
    mArrived = 1;
}

void HintRibbons::update(float dt) {
    // A stopped set waits for its next launch: its trails still stand at the last target.
    if (mActive == 0) return;
    for (int i = 0; i < mCount; ++i) {
        const size_t index = static_cast<size_t>(i);
        QN::Trail& trail = *mTrails[index];
        if (mSkipDrawing == 0) {
            mAnimations[index]->update(dt);
            trail.update(dt);
        }
        // With drawing skipped nothing flies, so the first update counts as the arrival and the
        // flash comes at once.
        const bool arrived = mSkipDrawing != 0 || V2::distance(trail.getHead(), mTarget) <= kArrivalDistance;
        if (arrived && mFlashStarted == 0) startFlash();
        if (QN::ParticleFX* effect = mEffects[index]) {
            effect->setPosition(mEffectPositions[index]);
            effect->update(dt);
            // A trail still waiting to start is collapsed too: only a landed one stops it.
            const bool landed = mAnimations[index]->getTime() >= mAnimations[index]->getTotalDuration();
            if (landed && trail.isCollapsed()) effect->setEmitCoef(0.0f);
        }
    }
    if (mFlash != nullptr && mFlash->isStarted()) mFlash->update(dt);
}

void HintRibbons::stop() {
    if (mFlash != nullptr) {
        // Rewound and then marked as not started, so that update() and renderFlash() pass over it.
        mFlash->restart();
        mFlash->setStarted(false);
    }
    mFlashStarted = 0;
    mActive = 0;
}

void HintRibbons::renderTrails() {
    // Skipped drawing hides only the trails and their effects; renderFlash() does not test the
    // flag, so the target is still marked.
    if (mActive == 0 || mSkipDrawing != 0) return;
    for (int i = 0; i < mCount; ++i) {
        mTrails[static_cast<size_t>(i)]->render();
        if (QN::ParticleFX* effect = mEffects[static_cast<size_t>(i)]) effect->render();
    }
}

void HintRibbons::renderFlash() {
    if (mActive != 0 && mFlash != nullptr && mFlash->isStarted()) mFlash->render();
}

}  // namespace HOG
