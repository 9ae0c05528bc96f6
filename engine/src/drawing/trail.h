#pragma once

#include <utility>
#include <vector>

#include "foundation/rect.h"
#include "foundation/vector2.h"

namespace QN {

class Animation;
class Sprite;

// A ribbon that follows a moving point: the point is sampled at a fixed interval into N
// positions, each position gets two edge points across the direction of travel, and each
// segment between neighbours is drawn as one quad through a single-cell sprite that
// stretches the source frame once along the whole trail. An animation moves the head
// ("pos") and trims the texture ("u").
class Trail {
public:
    using Edge = std::pair<Vector2<float>, Vector2<float>>;

    // Source and drawing sprite may be the same, or null; the trail owns neither. A sprite
    // of more than one cell is not taken (logged), and fewer than two points are raised
    // to two: a ribbon needs both its ends.
    Trail(Sprite* source, Sprite* drawing, const Vector2<float>& start, float duration, int pointCount);
    Trail(const Trail&) = delete;
    Trail& operator=(const Trail&) = delete;

    void bindAnimation(Animation& animation);
    void update(float dt);
    void render();
    // The newest point less than 1 unit from the oldest.
    bool isCollapsed() const;
    void reset(const Vector2<float>& position);

    // The source rectangle each segment is drawn with, oldest segment first.
    const std::vector<Rect>& layoutSegments();

    void setMoving(bool moving) { mMoving = moving; }
    bool isMoving() const { return mMoving; }
    float getU() const { return mU; }
    void setU(float u) { mU = u; }
    const Vector2<float>& getHead() const { return mHead; }
    void setHead(const Vector2<float>& head) { mHead = head; }
    int getPointCount() const { return mPointCount; }
    float getSampleInterval() const { return mSampleInterval; }
    const std::vector<Vector2<float>>& getPoints() const { return mPoints; }
    const std::vector<Edge>& getEdges() const { return mEdges; }
    const std::vector<float>& getHeadings() const { return mHeadings; }
    Sprite* getDrawingSprite() const { return mDrawing; }
    const Rect& getSourceFrame() const { return mSourceFrame; }

private:
    void rebuildEdges();

    bool mMoving = false;
    float mU = 0.0f;
    std::vector<Vector2<float>> mPoints;
    std::vector<Edge> mEdges;
    std::vector<float> mHeadings;
    int mPointCount = 0;
    float mSampleInterval = 0.0f;
    float mSinceSample = 0.0f;
    float mHalfWidth = 0.0f;
    float mWidthScale = 1.0f;
    float mDuration = 0.0f;
    Sprite* mDrawing = nullptr;
    Rect mSourceFrame;
    Vector2<float> mHead;
    std::vector<Rect> mSegmentFrames;
};

}  // namespace QN
