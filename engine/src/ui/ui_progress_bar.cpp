/*
 * Turns one number into a cropped bar sprite and a placed thumb. Callers and the user's drag go
 * through the same setter, and the value it stores is what each update draws. An update first
 * glides a kinetic value, then measures the track, reads the drag, looks up the child sprites and
 * finally lays them out. Because the glide runs before the drag is read, a dragged kinetic bar
 * starts toward the new target on the following update.
 */
#include "ui/ui_progress_bar.h"

#include <algorithm>
#include <cmath>

#include "drawing/fast_sprite.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_sprite.h"

namespace QN {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

float unit(float value) { return std::clamp(value, 0.0f, 1.0f); }

// The element's sprite when it is a sprite widget that has one.
FastSprite* spriteOf(UIWidget* widget) {
    if (widget == nullptr || widget->getType() != UIWidget::kTypeSprite) return nullptr;
    return static_cast<UISprite*>(widget)->getSprite();
}

float along(const Vector2<float>& value, bool horizontal) { return horizontal ? value.x : value.y; }

}  // namespace

void UIProgressBar::load(LuaScript& script) {
    UIManager::applyWidgetProperties(script, this);
    UIManager::applyProgressBarProperties(script, this);
}

// On a kinetic bar only the target changes here; the shown value follows in glide().
void UIProgressBar::setValue(float value) {
    value = unit(value);
    if (mKinetic) {
        mTargetValue = value;
    } else {
        mValue = value;
    }
}

void UIProgressBar::setValueImmediately(float value) {
    value = unit(value);
    if (mKinetic) mTargetValue = value;
    mValue = value;
}

bool UIProgressBar::isMoving() const { return mKinetic && std::fabs(mTargetValue - mValue) > 0.001f; }

void UIProgressBar::reset() {
    mValue = 0.0f;
    mTargetValue = 0.0f;
}

// Only the flag is cleared, so the child is searched for on the next update and need not exist yet
// when the name is set.
void UIProgressBar::setBarName(const std::string& name) {
    mBarName = name;
    mBarLookedUp = 0;
}

void UIProgressBar::setThumbName(const std::string& name) {
    mThumbName = name;
    mThumbLookedUp = 0;
}

// Any message other than a left hold, and any message at all while locked, ends the drag and gives
// up the capture.
int UIProgressBar::processMessage(uint32_t code) {
    UIManager* manager = UIManager::getInstance();
    if (code == kUIEventLeftHeld && !mLocked) {
        mDragging = 1;
        mDragPosition = manager->getController()->getPointerPosition();
        manager->setCapture(this);
    } else {
        mDragging = 0;
        manager->releaseCapture(this);
    }
    return 0;
}

void UIProgressBar::onUpdate(float dt) {
    const bool horizontal = isHorizontal();
    if (mKinetic) glide(dt);
    // The offsets are the margins at the start and end along the axis, whichever axis it is: a 200
    // wide bar with 10 and 10 has a track of 180. The negative initial length makes this run on
    // the first update, and a measured length is then kept.
    if (mTrackLength < 0.0f) mTrackLength = along(getContentSize(), horizontal) - mLrOffsets.x - mLrOffsets.y;
    // A track that is not longer than nothing has no place along it to drag to.
    if (mDragging && mTrackLength > kEpsilon) {
        const Vector2<float> pointer = UIManager::getInstance()->getController()->getPointerPosition();
        const float distance = along(pointer, horizontal) - along(getAbsolutePosition(), horizontal);
        setValue(std::max(distance, 0.0f) / mTrackLength);
    }
    findElements();
    cropBar();
    placeThumb();
}

void UIProgressBar::glide(float dt) {
    const float distance = mTargetValue - mValue;
    // The far-away term counts only on a measured track; the floor alone otherwise.
    const float far = mTrackLength > kEpsilon ? distance * distance / mTrackLength : 0.0f;
    // Speed is the share of the remaining distance covered per second. With mKineticSpeed 1 the
    // floor gives 0.02 * 500 = 10, so a frame of 0.016 s covers 0.16 of what is left.
    const float speed = std::max(far, 0.02f) * 500.0f * mKineticSpeed;
    // At most the whole distance: a longer step would swing past the target at a low frame
    // rate. Kept between the start and the target against rounding, so always in [0, 1].
    const float step = std::clamp(speed * dt, 0.0f, 1.0f);
    if (step >= 1.0f) {
        mValue = mTargetValue;
        return;
    }
    mValue = std::clamp(mValue + distance * step, std::min(mValue, mTargetValue), std::max(mValue, mTargetValue));
}

// Each name is searched for once, even if nothing is found. The bar's frame and size are taken
// before cropBar() changes them, as they are the full measures it crops from.
void UIProgressBar::findElements() {
    if (!mBarLookedUp && !mBarName.empty()) {
        mBarLookedUp = 1;
        mBar = findChild(mBarName);
        if (FastSprite* sprite = spriteOf(mBar)) {
            mBarFrameRect = sprite->getFrameRect(0);
            mBarSize = sprite->getSize();
        }
    }
    if (!mThumbLookedUp && !mThumbName.empty()) {
        mThumbLookedUp = 1;
        mThumb = findChild(mThumbName);
    }
}

void UIProgressBar::cropBar() {
    FastSprite* sprite = spriteOf(mBar);
    if (sprite == nullptr) return;
    const float v = mValue;
    const float start = mLrOffsets.x;
    const float margins = mLrOffsets.x + mLrOffsets.y;
    Rect frame = mBarFrameRect;
    if (isHorizontal()) {
        // Size and frame shrink by the same rule, so the picture is cut and not squeezed. With a
        // 200 wide bar, margins 10 and 10 and value 0.5, the width is 180 * 0.5 + 10 = 100; at
        // value 0 the start margin still shows.
        sprite->setSize(Vector2<float>((mBarSize.x - margins) * v + start, mBarSize.y));
        frame.right = frame.left + start + (mBarFrameRect.right - mBarFrameRect.left - margins) * v;
    } else {
        sprite->setSize(Vector2<float>(mBarSize.x, (mBarSize.y - margins) * v + start));
        frame.bottom = frame.top + start + (mBarFrameRect.bottom - mBarFrameRect.top - margins) * v;
    }
    sprite->setFrameRect(frame, 0);
}

void UIProgressBar::placeThumb() {
    FastSprite* sprite = spriteOf(mThumb);
    if (sprite == nullptr) return;
    const bool horizontal = isHorizontal();
    const float half = along(sprite->getSize(), horizontal) / 2.0f;
    // Centres the thumb on the value: track 180, start 10, thumb 20 wide and value 0.5 give 90 +
    // 10 - 10 = 90.
    const float wanted = mValue * mTrackLength + mLrOffsets.x - half;
    // A thumb wider than the track rests at the track's start.
    const float place = std::max(mLrOffsets.x, std::min(wanted, mTrackLength - half));
    Vector2<float> position = mThumb->getPosition();
    (horizontal ? position.x : position.y) = place;
    mThumb->setPosition(position);
}

}  // namespace QN
