#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "ui/scrolling_helper.h"

namespace QN {

// Free scrolling: dragging, a flick that glides on with decaying speed, wheel steps and an
// optional scene-made scroll bar that follows the position and can be dragged by its thumb.
class StripScrollingHelper : public ScrollingHelper {
public:
    enum ThumbState { kThumbRegular = 0, kThumbSelect = 1, kThumbPressed = 2 };

    StripScrollingHelper(IScrollingList* list, SG::ISceneNode* root);
    ~StripScrollingHelper() override;

    void update(float dt) override;
    void scrollByWheel(bool forward) override;

    const Vector2<float>& getVelocity() const { return mVelocity; }
    bool isMoving() const { return mMoving != 0; }
    bool hasScrollBar() const { return mScrollBar != nullptr; }
    // kThumbRegular without a scroll bar or thumb.
    int getThumbState() const;

private:
    struct ScrollBar {
        SG::ISceneNode* node = nullptr;
        StripScrollingHelper* owner = nullptr;
        std::vector<std::pair<SG::ISceneNode*, bool>> thumbs;
        float startSpan = 0.0f;
        float totalTime = 0.0f;
        SG::ISceneNode* thumb = nullptr;
        float thumbStart = 0.0f;
        float thumbTravel = 0.0f;
        Vector2<float> pressPosition;
        int thumbState = kThumbRegular;
        bool thumbHorizontal = false;
    };

    void buildScrollBar(SG::ISceneNode* barNode);
    // Zone 0: pulled past the start, 1: in range, 2: pulled past the end.
    void setThumbs(float fraction, int zone);
    void syncScrollBar();
    void runThumb();
    void setThumbState(int state);
    void runInertia(float dt);

    std::unique_ptr<ScrollBar> mScrollBar;
    Vector2<float> mLastPointerPosition;
    Vector2<float> mVelocity;
    uint8_t mMoving = 0;
};

}  // namespace QN
