// The screen effects of a change of location: the picture fades to black while zooming
// toward the passage that was clicked, and the new location fades in from black.
// Close-ups are drawn without them.
#pragma once

#include <cstdint>

#include "game_message_dispatcher.h"
#include "foundation/vector2.h"
#include "drawing/view_transform.h"

namespace QN {
class Sprite;
}

namespace HOG {

class ViewEffect {
public:
    virtual ~ViewEffect() = default;
    // Builds the overlay sprite.
    virtual void create() = 0;
    virtual void update(float dt) = 0;
    // The overlay.
    virtual void draw() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Bracket the drawing of one view with the effect's camera.
    virtual void applyZoom() = 0;
    virtual void restore() = 0;
    virtual float getDuration() const = 0;
    virtual float getElapsed() const = 0;
    virtual bool isActive() const = 0;
};

// The screen starts black and clears along a quadratic curve.
class ViewFadeInEffect : public ViewEffect {
public:
    ~ViewFadeInEffect() override;
    void create() override;
    // Never stops by itself: it stays active, fully clear, until stopped.
    void update(float dt) override;
    void draw() override;
    void start() override;
    void stop() override;
    void applyZoom() override {}
    void restore() override {}
    float getDuration() const override { return mDuration; }
    float getElapsed() const override { return mElapsed; }
    bool isActive() const override { return mActive != 0; }

    // The overlay's alpha at the current elapsed time.
    float getOverlayAlpha() const;
    QN::Sprite* getOverlay() const { return mOverlay; }

private:
    float mElapsed = 0.0f;
    uint8_t mActive = 0;
    QN::Sprite* mOverlay = nullptr;
    float mDuration = 1.0f;
};

// A linear fade to black over its duration, black after it, and a slight zoom toward the
// clicked transition; it stops itself after one second.
class ViewFadeOutEffect : public ViewEffect, public GameMessageListener {
public:
    static constexpr float kRunTime = 1.0f;

    ~ViewFadeOutEffect() override;
    void create() override;
    void update(float dt) override;
    void draw() override;
    void start() override;
    void stop() override;
    void applyZoom() override;
    void restore() override;
    float getDuration() const override { return mDuration; }
    float getElapsed() const override { return mElapsed; }
    bool isActive() const override { return mActive != 0; }

    // A finished transition aims the zoom at its trigger; the way back (id 0) does not zoom.
    void onMessage(const GameMessage& message) override;

    float getOverlayAlpha() const;
    // The camera applyZoom sets at the current elapsed time.
    QN::ViewTransform getZoomCamera() const;
    QN::Sprite* getOverlay() const { return mOverlay; }
    const QN::Vector2<float>& getZoomTarget() const { return mZoomTarget; }
    bool getZoomFlag() const { return mZoomFlag != 0; }
    void setZoomTarget(const QN::Vector2<float>& target, bool zoom) {
        mZoomTarget = target;
        mZoomFlag = zoom ? 1 : 0;
    }

private:
    float mElapsed = 0.0f;
    uint8_t mActive = 0;
    QN::Sprite* mOverlay = nullptr;
    float mDuration = 0.5f;
    float mZoomAmount = 0.15f;
    QN::ViewTransform mSavedCamera;
    QN::Vector2<float> mZoomTarget{0.0f, 0.0f};
    uint8_t mZoomFlag = 1;
};

}  // namespace HOG
