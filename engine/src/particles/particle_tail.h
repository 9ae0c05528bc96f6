#pragma once

#include <vector>

#include "foundation/vector2.h"

namespace QN {

class Sprite;

// One emitter's tail parameters, shared by the tails of all its particles.
struct ParticleTailSettings {
    int ringLength = 0;
    int mHeadSizeTex = 0;
    int mHeadSize = 0;
    int mMaxSegments = 0;
    float mFadeSpeed = 0.0f;
    float mMinDistSegments = 0.0f;
    Vector2<float> frameSize;
    Vector2<float> frameOrigin;
};

// A ribbon behind a particle: a ring of quads along its recent path, a short head around
// its current position, shortened from the old end over time.
class ParticleTail {
public:
    struct Segment {
        Vector2<float> normal;
        Vector2<float> a;
        Vector2<float> b;
        // start-left, end-left, end-right, start-right
        Vector2<float> corners[4];
        float u0 = 0.0f;
        float u1 = 0.0f;
        Vector2<float> side;
        Vector2<float> delta;
        Vector2<float> direction;
        float length = 0.0f;
    };

    ParticleTail() = default;
    ParticleTail(const ParticleTail&) = delete;
    ParticleTail& operator=(const ParticleTail&) = delete;

    void setup(Sprite* sprite, const ParticleTailSettings* settings);
    void reset();
    void setWidth(float width) { mWidth = width; }
    void setSprite(Sprite* sprite) { mSprite = sprite; }
    void update(float dt, const Vector2<float>& position);
    void render();

    int getCount() const { return mCount; }
    int getHead() const { return mHead; }
    int getRingLength() const;
    float getBodyLength() const { return mBodyLength; }
    const Segment& getSegment(int ringIndex) const { return mSegments[static_cast<size_t>(ring(ringIndex))]; }

private:
    int ring(int i) const;
    Segment& at(int i) { return mSegments[static_cast<size_t>(ring(i))]; }
    void frame(Segment& segment) const;
    void join(Segment& segment, const Segment& prev, const Segment& next) const;
    void rejoinEnd(Segment& segment, const Segment& next) const;
    void foldCheck(Segment& segment) const;
    // Returns whether the ring has room and the particle is far enough from the anchor for a
    // new segment.
    bool buildHead(const Vector2<float>& position);

    Sprite* mSprite = nullptr;
    std::vector<Segment> mSegments;
    const ParticleTailSettings* mSettings = nullptr;
    int mCount = 0;
    int mHead = 0;
    float mWidth = 0.0f;
    float mBodyLength = 0.0f;
    Vector2<float> mAnchor;
    Vector2<float> mLastPosition;
    bool mMoved = false;
};

}  // namespace QN
