#include "drawing/trail.h"

#include <algorithm>
#include <cmath>

#include "drawing/animation.h"
#include "foundation/log_system.h"
#include "foundation/math_utils.h"
#include "drawing/sprite.h"

namespace QN {

namespace {

using V2 = Vector2<float>;

// Segments are drawn by writing the four corners of the sprite's one cell.
bool isSingleCell(const Sprite* sprite) { return sprite->getSizeX() == 1 && sprite->getSizeY() == 1; }

Sprite* singleCellOrNull(Sprite* sprite, const char* role) {
    if (sprite == nullptr || isSingleCell(sprite)) return sprite;
    log("WARNING: Trail refuses a %s sprite of %u x %u cells", role, sprite->getSizeX(), sprite->getSizeY());
    return nullptr;
}

// A direction shorter than this is no direction: the whole trail's chord stands in.
constexpr float kMinDirection = 0.05f;

float acosDegrees(float c) {
    if (c <= -1.0f) return 180.0f;
    if (c >= 1.0f) return 0.0f;
    return std::acos(c) * kRadToDeg;
}

}  // namespace

Trail::Trail(Sprite* source, Sprite* drawing, const V2& start, float duration, int pointCount)
    : mPointCount(std::max(pointCount, 2)), mDuration(duration) {
    source = singleCellOrNull(source, "source");
    mDrawing = singleCellOrNull(drawing, "drawing");
    if (source != nullptr) {
        mSourceFrame = source->getFrameRect(0);
        mHalfWidth = source->getSize().y;
        mWidthScale = source->getScale().y;
    }
    // The head waits at the start point, not at (0, 0): samples taken before the animation
    // first writes it would otherwise pull the ribbon to the origin.
    reset(start);
    mU = 0.0f;
}

void Trail::bindAnimation(Animation& animation) {
    animation.bindParameter<V2>("pos", &mHead, true);
    animation.bindParameter<float>("u", &mU, true);
}

void Trail::reset(const V2& position) {
    mSinceSample = 0.0f;
    mHead = position;
    mPoints.assign(static_cast<size_t>(mPointCount), position);
    mEdges.assign(static_cast<size_t>(mPointCount), Edge());
    mHeadings.assign(static_cast<size_t>(mPointCount), 0.0f);
    mU = 0.0f;
    mMoving = false;
}

bool Trail::isCollapsed() const { return V2::distance(mPoints.front(), mPoints.back()) < 1.0f; }

void Trail::update(float dt) {
    mSampleInterval = mDuration / static_cast<float>(mPointCount);
    mSinceSample += dt;
    if (!(mSinceSample > mSampleInterval)) return;
    mSinceSample = 0.0f;
    // The newest point becomes the head and the head is appended again, so the last two
    // points are both the head of this sample.
    mPoints.back() = mHead;
    mPoints.erase(mPoints.begin());
    mPoints.push_back(mHead);
    if (mMoving) mU += 20.0f * dt;
    rebuildEdges();
}

void Trail::rebuildEdges() {
    const size_t n = mPoints.size();
    const V2 chord = mPoints[n - 1] - mPoints[0];
    float heading = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        V2 a = i == 0 ? V2(1, 0) : mPoints[i] - mPoints[i - 1];
        V2 b = i + 1 < n ? mPoints[i + 1] - mPoints[i] : mPoints[i] - mPoints[i - 1];
        if (a.length() < kMinDirection) a = chord;
        if (b.length() < kMinDirection) b = chord;
        a.normalize();
        b.normalize();
        // Without a direction (every point in one place) there is no turn, so the
        // ribbon folds to nothing instead of fanning out round the point.
        const bool directionless = a.length() == 0.0f || b.length() == 0.0f;
        float turn = directionless ? 0.0f : acosDegrees(a.dot(b));
        // B as seen from A: a turn towards -y is a left turn.
        float toX = acosDegrees(a.x);
        if (a.y > 0.0f) toX = -toX;
        V2 seen = b;
        seen.rotate(toX, V2(0, 0));
        if (seen.y > 0.0f) turn = -turn;
        heading = i == 0 ? turn : heading + turn;
        mHeadings[i] = heading;
    }
    const float w = mHalfWidth * mWidthScale;
    for (size_t j = 0; j < n; ++j) {
        const float orientation = j == 0       ? mHeadings[0]
                                  : j == n - 1 ? mHeadings[n - 1]
                                               : (mHeadings[j] + mHeadings[j - 1]) / 2.0f;
        const V2& p = mPoints[j];
        V2 first = p + V2(w, 0);
        V2 second = p + V2(-w, 0);
        first.rotate(90.0f - orientation, p);
        second.rotate(90.0f - orientation, p);
        mEdges[j] = Edge(first, second);
    }
}

const std::vector<Rect>& Trail::layoutSegments() {
    mSegmentFrames.clear();
    float length = 0.0f;
    for (size_t i = 0; i + 1 < mPoints.size(); ++i) length += V2::distance(mPoints[i], mPoints[i + 1]);
    const float span = std::max(mSourceFrame.right - mSourceFrame.left - mU, 0.0f);
    float travelled = 0.0f;
    for (size_t p = 0; p + 1 < mPoints.size(); ++p) {
        float u0 = 0.0f, u1 = 0.0f;
        const float d = V2::distance(mPoints[p], mPoints[p + 1]);
        if (length > 0.0f) {
            u0 = span * travelled / length + mSourceFrame.left;
            u1 = span * (travelled + d) / length + mSourceFrame.left;
        }
        travelled += d;
        mSegmentFrames.push_back(Rect(u0, mSourceFrame.top, u1, mSourceFrame.bottom));
    }
    return mSegmentFrames;
}

void Trail::render() {
    if (mDrawing == nullptr || mEdges.size() <= 1) return;
    const std::vector<Rect>& frames = layoutSegments();
    for (size_t p = 0; p < frames.size(); ++p) {
        mDrawing->setFrameRect(frames[p], 0, true);
        mDrawing->setVertexPosition(mEdges[p].first, 0, 0);
        mDrawing->setVertexPosition(mEdges[p].second, 0, 1);
        mDrawing->setVertexPosition(mEdges[p + 1].first, 1, 0);
        mDrawing->setVertexPosition(mEdges[p + 1].second, 1, 1);
        mDrawing->render();
    }
}

}  // namespace QN
