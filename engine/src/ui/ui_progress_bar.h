#pragma once

#include <string>

#include "foundation/rect.h"
#include "ui/ui_widget.h"

namespace QN {

// A value in [0, 1] shown by cropping a bar sprite and placing a thumb sprite along a
// track; the user may drag it, a scroll area may use it as its scroll bar. A kinetic bar
// glides its shown value toward the one asked for. It never consumes input.
class UIProgressBar : public UIWidget {
public:
    UIProgressBar(const std::string& name, UIWidget* parent) : UIWidget(name, parent) {}

    int getType() const override { return kTypeProgressBar; }
    int processMessage(uint32_t code) override;
    void onUpdate(float dt) override;
    void load(LuaScript& script) override;

    // Clamped to [0, 1]; a kinetic bar heads for it, another shows it at once.
    void setValue(float value);
    // Clamped; shown at once, and a kinetic bar's target too.
    void setValueImmediately(float value);
    float getValue() const { return mValue; }
    float getTargetValue() const { return mTargetValue; }
    bool isDragging() const { return mDragging != 0; }
    bool isMoving() const;
    void reset();

    void setBarName(const std::string& name);
    const std::string& getBarName() const { return mBarName; }
    void setThumbName(const std::string& name);
    const std::string& getThumbName() const { return mThumbName; }
    void setLrOffsets(const Vector2<float>& offsets) { mLrOffsets = offsets; }
    const Vector2<float>& getLrOffsets() const { return mLrOffsets; }
    void setKinetic(bool kinetic) { mKinetic = kinetic ? 1 : 0; }
    bool isKinetic() const { return mKinetic != 0; }
    void setKineticSpeed(float speed) { mKineticSpeed = speed; }
    float getKineticSpeed() const { return mKineticSpeed; }
    // 0 horizontal, any other value vertical.
    void setOrientation(int orientation) { mOrientation = orientation; }
    int getOrientation() const { return mOrientation; }
    bool isHorizontal() const { return mOrientation == 0; }
    void setStep(float step) { mStep = step; }
    float getStep() const { return mStep; }
    void setLocked(bool locked) { mLocked = locked ? 1 : 0; }
    bool isLocked() const { return mLocked != 0; }
    // Below 0 until the first update measures it.
    float getTrackLength() const { return mTrackLength; }
    const Vector2<float>& getDragPosition() const { return mDragPosition; }
    UIWidget* getBar() const { return mBar; }
    UIWidget* getThumb() const { return mThumb; }

private:
    void glide(float dt);
    void findElements();
    void cropBar();
    void placeThumb();

    std::string mBarName;
    UIWidget* mBar = nullptr;
    uint8_t mBarLookedUp = 0;
    float mValue = 0.0f;
    float mTargetValue = 0.0f;
    uint8_t mKinetic = 0;
    float mKineticSpeed = 10.0f;
    Rect mBarFrameRect;
    Vector2<float> mBarSize;
    Vector2<float> mLrOffsets;
    UIWidget* mThumb = nullptr;
    uint8_t mThumbLookedUp = 0;
    std::string mThumbName;
    uint8_t mDragging = 0;
    Vector2<float> mDragPosition;
    float mTrackLength = -1.0f;
    int mOrientation = 0;
    float mStep = 0.15f;
    uint8_t mLocked = 0;
};

}  // namespace QN
