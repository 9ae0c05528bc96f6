/*
 * Moves the list node along its axis for drags, flicks, wheel steps and the scroll bar's thumb. An
 * update handles the list drag first, then sets the bar to the list's position, then lets the
 * thumb react to the pointer, and last applies the flick speed. mScrolling is shared by the list
 * drag and the thumb drag, and the thumb state tells them apart. Each move ends in
 * clampListPosition, which keeps the list in its range.
 */
#include "ui/strip_scrolling_helper.h"

#include <cmath>

#include "foundation/fatal_error.h"
#include "scene/marker.h"
#include "scene/scene_node.h"
#include "scene/scene_node_animation.h"
#include "ui/ui_controller.h"

namespace QN {

namespace {

const char* const kSource = "strip_scrolling_helper";
// Share of the pointer's last frame speed that a flick keeps.
constexpr float kFlickShare = 0.78f;
constexpr float kDecay = 4.33f;
// Slower components stop.
constexpr float kStopSpeed = 60.0f;
constexpr float kWheelStep = 24.0f;

}  // namespace

StripScrollingHelper::StripScrollingHelper(IScrollingList* list, SG::ISceneNode* root) : ScrollingHelper(list) {
    if (root == nullptr) return;
    if (SG::ISceneNode* bar = root->findChild("#scroll_bar")) buildScrollBar(bar);
    // Pages are turned by the page by page helper, so a page bar in the same scene is switched off
    // here.
    if (SG::ISceneNode* pages = root->findChild("#page_bar")) pages->setEnabled(false);
}

StripScrollingHelper::~StripScrollingHelper() = default;

int StripScrollingHelper::getThumbState() const {
    return mScrollBar != nullptr ? mScrollBar->thumbState : kThumbRegular;
}

void StripScrollingHelper::buildScrollBar(SG::ISceneNode* barNode) {
    mScrollBar.reset(new ScrollBar());
    ScrollBar& bar = *mScrollBar;
    bar.node = barNode;
    bar.owner = this;
    if (SG::Marker* thumbs = barNode->getMarker("#thumbs")) {
        for (size_t i = 0; i < thumbs->getEntryCount(); ++i) {
            const SG::PlayListEntry& entry = thumbs->getEntry(i);
            bar.thumbs.emplace_back(entry.node, entry.recursive);
        }
    }
    const unsigned keys = barNode->getKeyFrameCount();
    // Two key frames cover the range alone; four add a stretch at either end for a list pulled
    // past it. On a wrong count the early return leaves bar.thumb null, and the bar cannot be
    // dragged.
    if (keys != 2 && keys != 4) {
        reportAssert("QN", "Progress bar must be contains 2 or 4 key frames!", kSource, __LINE__);
        return;
    }
    const SG::SceneNodeAnimation* animation = barNode->getAnimation();
    // The second key frame ends the first stretch: frame 10 at 0.04 s a frame gives 0.4 s.
    // setThumbs uses the same length for the stretch at the end, so the animation has to be
    // symmetric.
    bar.startSpan = keys == 4 ? static_cast<float>(barNode->getKeyFrame(1)) * animation->getFrameDuration() : 0.0f;
    bar.totalTime = animation->getDuration();
    if (bar.thumbs.empty()) {
        reportAssert("QN", "Progress bar does not contain any thumbs!", kSource, __LINE__);
        return;
    }
    // Shows the start of the range until the first update brings the real position.
    setThumbs(0.0f, 1);

    bar.thumb = barNode->findChild("#thumb");
    if (bar.thumb == nullptr) return;
    if (bar.thumb->getKeyFrameCount() >= 2) {
        const float x0 = bar.thumb->getParameterValue<float>("posX", 0);
        const float y0 = bar.thumb->getParameterValue<float>("posY", 0);
        const float dx = bar.thumb->getParameterValue<float>("posX", 1) - x0;
        const float dy = bar.thumb->getParameterValue<float>("posY", 1) - y0;
        // The thumb's first two key frames tell its direction by the larger movement; a tie counts
        // as vertical. With fewer key frames the travel stays 0.
        bar.thumbHorizontal = std::fabs(dy) < std::fabs(dx);
        bar.thumbStart = bar.thumbHorizontal ? x0 : y0;
        bar.thumbTravel = bar.thumbHorizontal ? std::fabs(dx) : std::fabs(dy);
    }
    bar.thumb->playMarker("regular", true);
    bar.thumbState = kThumbRegular;
}

void StripScrollingHelper::setThumbs(float fraction, int zone) {
    const ScrollBar& bar = *mScrollBar;
    // With a startSpan of 0.4 and a totalTime of 2, zone 1 runs from 0.4 to 1.6, so fraction 0.25
    // gives 0.7. Zone 0 runs backwards from 0.4 to 0 and zone 2 forwards from 1.6 to 2 as the pull
    // grows, so neighbouring zones meet without a jump.
    float t = bar.startSpan + fraction * (bar.totalTime - 2.0f * bar.startSpan);
    if (zone == 0) t = (1.0f - fraction) * bar.startSpan;
    if (zone == 2) t = bar.totalTime - (1.0f - fraction) * bar.startSpan;
    for (const auto& thumb : bar.thumbs) thumb.first->setTime(t, thumb.second);
}

void StripScrollingHelper::update(float dt) {
    // A list that needs no scrolling skips all the steps below, the bar and a running flick
    // included.
    if (!mList->needsScrolling()) return;
    UIController* controller = mList->getController();
    const Vector2<float> pointer = controller->getPointerPosition();
    const bool down = controller->isPointerDown();

    if ((mList->getScrollingBits() & 2) != 0) {
        if (mScrolling != 0) {
            if (getThumbState() != kThumbRegular) {
                // The thumb drives the list.
            } else if (down) {
                // Adds the pointer's movement since the last frame, not since the press, so a
                // pointer that went past the limit moves the list as soon as it turns back.
                const Vector2<float> position = mList->getListNode()->getPosition() + (pointer - mLastPointerPosition);
                mLastPointerPosition = pointer;
                // Ends the glide back into range, which would pull against the drag.
                mList->stopCorrection();
                clampListPosition(position);
            } else {
                // A release in a frame of no length gives no speed to divide by.
                mVelocity = dt > 0.0f ? (mLastPointerPosition - pointer) * (kFlickShare / dt) : Vector2<float>();
                mMoving = (mVelocity.x != 0.0f || mVelocity.y != 0.0f) ? 1 : 0;
                mScrolling = 0;
            }
        } else if (down && mList->isMoved()) {
            // The first frame of a drag just notes the pointer, so the list does not jump by the
            // distance travelled before the drag began.
            mLastPointerPosition = pointer;
            if (nodeHits(mList->getMaskNode(), mLastPointerPosition)) mScrolling = 1;
        }
    }

    if (mScrollBar != nullptr) {
        // Runs before the thumb and the flick move the list, so the bar shows those moves at the
        // next update.
        syncScrollBar();
        // A list drag that passes over the thumb must not grab it; a thumb already hovered or
        // pressed keeps running.
        if (mScrolling == 0 || getThumbState() != kThumbRegular) runThumb();
    }

    if (mMoving != 0) runInertia(dt);
}

void StripScrollingHelper::syncScrollBar() {
    // With a minimum of -400 and an outside of 50: 20 is a pull of 0.4 past the start, -100 is
    // 0.25 of the range, and -420 is a pull of 0.4 past the end.
    const float c = listPosition();
    const float outside = mList->getOutside();
    const float minimum = mList->getMinimumScroll();
    // A range of no length gives fraction 0 rather than a division by it.
    auto share = [](float part, float whole) { return whole != 0.0f ? part / whole : 0.0f; };
    if (c > 0.0f) {
        setThumbs(share(c, outside), 0);
    } else if (c < minimum) {
        setThumbs(share(minimum - c, outside), 2);
    } else {
        setThumbs(share(c, minimum), 1);
    }
}

void StripScrollingHelper::setThumbState(int state) {
    ScrollBar& bar = *mScrollBar;
    // Staying in a state must not restart its transition marker.
    if (bar.thumbState == state) return;
    playStateChange(bar.thumb, sceneStateName(bar.thumbState), sceneStateName(state));
    bar.thumbState = state;
}

void StripScrollingHelper::runThumb() {
    ScrollBar& bar = *mScrollBar;
    if (bar.thumb == nullptr) return;
    UIController* controller = mList->getController();
    const Vector2<float> pointer = controller->getPointerPosition();
    const bool down = controller->isPointerDown();
    const bool hit = nodeHits(bar.thumb, pointer);

    // No return here, so a pointer that is already down can hover and press the thumb in one
    // update.
    if (bar.thumbState == kThumbRegular && hit) setThumbState(kThumbSelect);
    if (bar.thumbState == kThumbSelect) {
        if (down) {
            bar.pressPosition = pointer;
            mScrolling = 1;
            setThumbState(kThumbPressed);
            return;
        }
        if (!hit) {
            setThumbState(kThumbRegular);
            // After a release over the thumb mScrolling is still set; it is cleared here once the
            // pointer leaves.
            mScrolling = 0;
        }
        return;
    }
    if (bar.thumbState != kThumbPressed) return;
    if (!down) {
        setThumbState(hit ? kThumbSelect : kThumbRegular);
        // Leaving the thumb ends its drag, so the release is not taken for a flick.
        if (!hit) mScrolling = 0;
        return;
    }
    const SG::ISceneNode* parent = bar.thumb->getParent();
    Vector2<float> p = pointer - bar.thumb->getPivotPoint();
    if (parent != nullptr) p -= parent->getWorldPosition();
    const float along = bar.thumbHorizontal ? p.x : p.y;
    float f = bar.thumbTravel > 0.0f ? (bar.thumbStart + along) / bar.thumbTravel : 0.0f;
    f = std::fmin(std::fmax(f, 0.0f), 1.0f);
    const float outside = mList->getOutside();
    // Maps 0 to outside and 1 to the minimum less outside. With a minimum of -400 and an outside
    // of 50, f = 0.5 gives 50 - 500 * 0.5 = -200, the middle of the range.
    clampListPosition(alongAxis(outside + (mList->getMinimumScroll() - 2.0f * outside) * f));
}

void StripScrollingHelper::runInertia(float dt) {
    clampListPosition(mList->getListNode()->getPosition() - mVelocity * dt);
    // The decay scales with the frame time: at 0.02 s a frame takes 8.66 percent, so 390 falls to
    // about 356.
    mVelocity -= mVelocity * (kDecay * dt);
    if (std::fabs(mVelocity.x) < kStopSpeed) mVelocity.x = 0.0f;
    if (std::fabs(mVelocity.y) < kStopSpeed) mVelocity.y = 0.0f;
    mMoving = (mVelocity.x != 0.0f || mVelocity.y != 0.0f) ? 1 : 0;
    const Vector2<float> position = mList->getListNode()->getPosition();
    const float outside = mList->getOutside();
    const float low = mList->getMinimumScroll() - outside;
    auto beyond = [&](float v) { return v < low || v > outside; };
    if (beyond(position.x) || beyond(position.y)) mMoving = 0;
}

void StripScrollingHelper::scrollByWheel(bool forward) {
    if (mScrolling != 0 || (mList->getScrollingBits() & 1) == 0) return;
    const Vector2<float> pointer = mList->getController()->getPointerPosition();
    // With a scroll bar, the pointer has to be over the mask or the bar.
    if (!nodeHits(mList->getMaskNode(), pointer) && mScrollBar != nullptr && !nodeHits(mScrollBar->node, pointer))
        return;
    // Offsets run from 0 down to the minimum, so a forward step of +24 goes towards the start.
    clampListPosition(mList->getListNode()->getPosition() + alongAxis(forward ? kWheelStep : -kWheelStep));
    mList->stopCorrection();
}

}  // namespace QN
