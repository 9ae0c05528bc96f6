#pragma once

#include <string>

#include "ui/ui_widget.h"

namespace QN {

class UIProgressBar;

// A viewport onto its children, scrolled along one axis by moving the children
// themselves and clipping them to the viewport. It follows a progress bar used as its
// scroll bar (the wheel steps the bar), or without one moves to the offset asked for,
// at once or gliding there ("kinetic").
class UIScrollArea : public UIWidget {
public:
    UIScrollArea(const std::string& name, UIWidget* parent) : UIWidget(name, parent) {}

    int getType() const override { return kTypeWidget; }
    int processMessage(uint32_t code) override;
    void onUpdate(float dt) override;
    void load(LuaScript& script) override;

    // Offset in workspace units from the start of the content.
    void scrollTo(float offset);
    // Call after adding or removing children: scrolls back to the start, measures the
    // content and clips to the viewport.
    void updateContentSize();
    bool isScrolling() const;

    const Vector2<float>& getViewportSize() const { return mViewport; }
    void setViewportSize(const Vector2<float>& size) { mViewport = size; }
    // The scroll offset now, and where a kinetic area is heading. This getPosition hides
    // the widget's own place, which UIWidget::getPosition still gives.
    float getPosition() const { return mScrollPosition; }
    float getTargetOffset() const { return mTarget; }
    // The measured content along the scroll axis; below 0 until measured.
    float getContentLength() const { return mHorizontal ? mContentWidth : mContentHeight; }
    float getViewportLength() const { return mHorizontal ? mViewport.x : mViewport.y; }

    void setBarName(const std::string& name) { mBarName = name; }
    const std::string& getBarName() const { return mBarName; }
    UIProgressBar* getBar() const { return mBar; }
    void setKinetic(bool kinetic) { mKinetic = kinetic ? 1 : 0; }
    bool isKinetic() const { return mKinetic != 0; }
    void setKineticSpeed(float speed) { mKineticSpeed = speed; }
    float getKineticSpeed() const { return mKineticSpeed; }
    // Triples the kinetic speed.
    void setFast(bool fast) { mFast = fast ? 1 : 0; }
    bool isFast() const { return mFast != 0; }
    void setHorizontal(bool horizontal) { mHorizontal = horizontal ? 1 : 0; }
    bool isHorizontal() const { return mHorizontal != 0; }
    void setWheelEnabled(bool enabled) { mWheelEnabled = enabled ? 1 : 0; }
    bool isWheelEnabled() const { return mWheelEnabled != 0; }
    // Set by code that scrolled the area itself (the objects list); only stored here.
    void setProgrammaticScroll(bool programmatic) { mProgrammaticScroll = programmatic ? 1 : 0; }
    bool isProgrammaticScroll() const { return mProgrammaticScroll != 0; }

private:
    void findBar();
    void glide(float dt);
    void moveChildren(float distance);

    UIProgressBar* mBar = nullptr;
    std::string mBarName;
    float mLastBarValue = 0.0f;
    uint8_t mInitialised = 0;
    float mPreviousPosition = 0.0f;
    float mScrollPosition = 0.0f;
    float mTarget = 0.0f;
    uint8_t mKinetic = 0;
    float mKineticSpeed = 0.0f;
    uint8_t mFast = 0;
    uint8_t mHorizontal = 1;
    float mContentHeight = -1.0f;
    float mContentWidth = -1.0f;
    Vector2<float> mViewport;
    uint8_t mWheelEnabled = 1;
    uint8_t mProgrammaticScroll = 0;
};

}  // namespace QN
