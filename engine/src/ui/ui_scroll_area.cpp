#include "ui/ui_scroll_area.h"

#include <algorithm>
#include <cmath>

#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"

namespace QN {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
// The glide of a kinetic area whose script gives no speed: a 400-unit scroll settles in
// about half a second.
constexpr float kDefaultKineticSpeed = 5000.0f;
// How far and how fast an overshoot is pulled back.
constexpr float kPullBackReach = 350.0f;
constexpr float kPullBackRate = 22.1f;

UIProgressBar* findBarIn(UIWidget* root, const std::string& name) {
    UIWidget* found = root->findChild(name);
    return found != nullptr && found->getType() == UIWidget::kTypeProgressBar ? static_cast<UIProgressBar*>(found)
                                                                              : nullptr;
}

}  // namespace

void UIScrollArea::load(LuaScript& script) {
    UIManager::applyWidgetProperties(script, this);
    UIManager::applyScrollAreaProperties(script, this);
}

void UIScrollArea::scrollTo(float offset) {
    const float content = getContentLength();
    offset = std::clamp(offset, 0.0f, std::max(content, 0.0f));
    if (mBar != nullptr) {
        // The bar's 1 is the content's end at the viewport's end.
        const float overflow = content - getViewportLength();
        mBar->setValue(overflow > kEpsilon ? offset / overflow : 0.0f);
        return;
    }
    mTarget = offset;
    if (!mKinetic) mScrollPosition = offset;
}

void UIScrollArea::updateContentSize() {
    // Measured at the children's unscrolled places, so rows added while scrolled keep
    // their layout and the content is not counted short by the scroll.
    moveChildren(mPreviousPosition);
    if (mBar != nullptr) {
        mBar->reset();
        mLastBarValue = 0.0f;
    }
    mScrollPosition = 0.0f;
    // A kinetic area heads back to where it was going; another is where it stands.
    if (!mKinetic) mTarget = 0.0f;
    mPreviousPosition = 0.0f;
    const Vector2<float> content = getContentSize();
    mContentWidth = content.x;
    mContentHeight = content.y;
    const Vector2<float> origin = getAbsolutePosition();
    setClipRect(Rect(origin, origin + mViewport));
}

bool UIScrollArea::isScrolling() const {
    if (mBar != nullptr) return mBar->isMoving();
    return mKinetic && std::fabs(mTarget - mScrollPosition) > 0.1f;
}

int UIScrollArea::processMessage(uint32_t code) {
    if (mBar != nullptr && mWheelEnabled) {
        if (code == kUIEventWheelForward) mBar->setValue(mBar->getValue() - mBar->getStep());
        if (code == kUIEventWheelBackward) mBar->setValue(mBar->getValue() + mBar->getStep());
    }
    // The wheel goes on to the widgets that follow.
    return 0;
}

void UIScrollArea::findBar() {
    mBar = nullptr;
    if (mBarName.empty()) return;
    if (mParent != nullptr) {
        mBar = findBarIn(mParent, mBarName);
        if (mBar == nullptr && mParent->getParent() != nullptr) mBar = findBarIn(mParent->getParent(), mBarName);
        return;
    }
    if (UIManager* manager = UIManager::getInstancePtr()) {
        for (UIWidget* window : manager->getWindows()) {
            if ((mBar = findBarIn(window, mBarName)) != nullptr) return;
        }
    }
}

void UIScrollArea::onUpdate(float dt) {
    if (!mInitialised) {
        mInitialised = 1;
        findBar();
        if (mBar != nullptr) {
            mBar->setValue(0.0f);
            mLastBarValue = 0.0f;
        }
        updateContentSize();
    }
    // A bar that is not kinetic changes its shown value only, so that is watched too.
    const bool barMoved =
        mBar != nullptr && (mBar->isDragging() || std::fabs(mBar->getTargetValue() - mLastBarValue) > 0.0001f ||
                            std::fabs(mBar->getValue() - mLastBarValue) > 0.0001f);
    if (barMoved) {
        float overflow = getContentLength() - getViewportLength();
        if (overflow < 0.0f) {
            mBar->setValueImmediately(0.0f);
            overflow = 0.0f;
        }
        mLastBarValue = mBar->getValue();
        mScrollPosition = mLastBarValue * overflow;
    }
    if (mKinetic && mBar == nullptr) glide(dt);
    if (!barMoved) {
        const float content = getContentLength();
        if (mScrollPosition < 0.0f) {
            mScrollPosition += std::min(-mScrollPosition, kPullBackReach) * kPullBackRate * dt;
        } else if (mScrollPosition > content) {
            mScrollPosition -= std::min(mScrollPosition - content, kPullBackReach) * kPullBackRate * dt;
        }
    }
    const float delta = mScrollPosition - mPreviousPosition;
    mPreviousPosition = mScrollPosition;
    moveChildren(-delta);
}

void UIScrollArea::glide(float dt) {
    if (dt <= kEpsilon) return;
    const float distance = mTarget - mScrollPosition;
    const float speed = mKineticSpeed > kEpsilon ? mKineticSpeed : kDefaultKineticSpeed;
    // Slower as the target nears, and never past it in one step.
    const float step = std::sqrt(std::fabs(distance) / speed) * speed * (mFast ? 3.0f : 1.0f) * dt;
    if (step >= std::fabs(distance)) {
        mScrollPosition = mTarget;
    } else {
        const float next = mScrollPosition + (distance > 0.0f ? step : -step);
        mScrollPosition = distance > 0.0f ? std::min(next, mTarget) : std::max(next, mTarget);
    }
}

void UIScrollArea::moveChildren(float distance) {
    if (distance == 0.0f) return;
    for (UIWidget* child : mChildren) {
        Vector2<float> position = child->getPosition();
        (mHorizontal ? position.x : position.y) += distance;
        child->setPosition(position);
    }
}

}  // namespace QN
