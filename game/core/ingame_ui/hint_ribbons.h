// One set of hint ribbons: trails of light that fly from the hint button to a target on
// bending, jittering paths, and the flash that bursts where the first of them arrives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/vector2.h"

namespace QN {
class Animation;
class ParticleFX;
class Sprite;
class Trail;
}  // namespace QN

namespace HOG {

// The "FlashEffect" section of the hint configuration and the flash's effect file.
struct HintRibbonsConfig {
    std::string spriteFile = "trail_sprites";
    std::string spriteTable = "s_trail_png";
    // Follows each trail's head; none when empty.
    std::string effect;
    // Where the first trail arrives; none when empty.
    std::string flashEffect;
    float curvatureCoef = 0.5f;
    float flyingTime = 0.7f;
    float randomStartingDelay = 4.0f;
    float emitCoef = 0.7f;
    int ribbonsCount = 5;
    int segmentsCount = 15;
    int animFramesCount = 5;
    bool skipDrawing = false;
};

class HintRibbons {
public:
    // A trail comes this close to its target to count as arrived.
    static constexpr float kArrivalDistance = 10.0f;

    explicit HintRibbons(const HintRibbonsConfig& config);
    ~HintRibbons();
    HintRibbons(const HintRibbons&) = delete;
    HintRibbons& operator=(const HintRibbons&) = delete;

    void launch(const QN::Vector2<float>& start, const QN::Vector2<float>& target);
    void update(float dt);
    void stop();
    // The trails and the effects on their heads, while flying is drawn.
    void renderTrails();
    void renderFlash();

    bool isActive() const { return mActive != 0; }
    bool isArrived() const { return mArrived != 0; }
    bool isFlashStarted() const { return mFlashStarted != 0; }
    bool isSkipDrawing() const { return mSkipDrawing != 0; }
    int getCount() const { return mCount; }
    float getFlyingTime() const { return mFlyingTime; }
    const QN::Vector2<float>& getTarget() const { return mTarget; }
    QN::Trail* getTrail(int index) const { return mTrails[static_cast<size_t>(index)].get(); }
    QN::Animation* getAnimation(int index) const { return mAnimations[static_cast<size_t>(index)].get(); }
    QN::ParticleFX* getTrailEffect(int index) const { return mEffects[static_cast<size_t>(index)]; }
    QN::ParticleFX* getFlash() const { return mFlash; }
    QN::Sprite* getSprite() const { return mSprite; }

private:
    void startFlash();

    std::vector<std::unique_ptr<QN::Trail>> mTrails;
    std::vector<std::unique_ptr<QN::Animation>> mAnimations;
    std::vector<QN::ParticleFX*> mEffects;
    // Where the animations carry each trail's effect.
    std::vector<QN::Vector2<float>> mEffectPositions;
    QN::ParticleFX* mFlash = nullptr;
    uint8_t mFlashStarted = 0;
    int mCount = 0;
    float mCurvatureCoef = 0.5f;
    float mFlyingTime = 0.7f;
    float mRandomStartingDelay = 4.0f;
    QN::Vector2<float> mTarget{-100.0f, 0.0f};
    uint8_t mActive = 1;
    uint8_t mSkipDrawing = 0;
    uint8_t mArrived = 0;
    QN::Sprite* mSprite = nullptr;
};

}  // namespace HOG
