/*
 * Turns a particle's moving position into a strip of textured quads kept in a ring. mHead is the
 * slot of the quad around the particle, the slot before it is the body reaching back to mAnchor,
 * and mCount slots ending at mHead are in use. An update lays out head and body, fades the old
 * end, spreads the texture over what is left and then adds a segment if the particle has gone far
 * enough. setup must come first, and its settings must outlive the tail, which keeps only a
 * pointer.
 */
#include "particles/particle_tail.h"

#include <algorithm>
#include <cmath>

#include "drawing/sprite.h"

namespace QN {

namespace {

// The extra slots past the ring are never addressed; they keep the array's shape.
constexpr int kSpareSegments = 100;

// A zero vector comes back unchanged, which avoids dividing by zero. join meets one when two sides
// cancel at a full reversal, and the corners then fall on the centre line.
Vector2<float> normalized(Vector2<float> v) {
    float len = v.length();
    return len > 0.0f ? v / len : v;
}

// Below this length a segment has no direction; framing gives it length 1.
constexpr float kMinSegmentLength = 0.0001f;

// Measures the ends anew, because frame stores 1 as the length of such a segment.
bool isPoint(const ParticleTail::Segment& segment) { return (segment.b - segment.a).length() < kMinSegmentLength; }

}  // namespace

// Needed again after ringLength is raised: slots are allocated here, while ring follows the
// current setting.
void ParticleTail::setup(Sprite* sprite, const ParticleTailSettings* settings) {
    mSprite = sprite;
    mSettings = settings;
    mSegments.assign(static_cast<size_t>(getRingLength() + kSpareSegments), Segment());
    mCount = 0;
    mHead = 0;
}

// The old anchor and geometry stay; the next update that sees a move seeds the ring again.
void ParticleTail::reset() {
    mCount = 0;
    mHead = 0;
}

// A ring of no slots would divide by zero.
int ParticleTail::getRingLength() const { return mSettings != nullptr ? std::max(mSettings->ringLength, 1) : 1; }

// In C++ the remainder takes the sign of i, hence the second step: with 8 slots, -1 stays -1 and
// then becomes 7.
int ParticleTail::ring(int i) const {
    int length = getRingLength();
    return ((i % length) + length) % length;
}

void ParticleTail::frame(Segment& segment) const {
    segment.delta = segment.b - segment.a;
    segment.length = segment.delta.length();
    if (segment.length < kMinSegmentLength || segment.length > 10000000.0f) segment.length = 1.0f;
    segment.direction = segment.delta / segment.length;
    segment.side = Vector2<float>(-segment.direction.y, segment.direction.x) * mWidth;
}

// m points forward from the start edge. An end corner behind that edge would make the quad cross
// itself in a tight bend, so the start corner on that side is moved onto it.
void ParticleTail::foldCheck(Segment& segment) const {
    Vector2<float> e = segment.corners[0] - segment.corners[3];
    Vector2<float> m(e.y, -e.x);
    if ((segment.corners[1] - segment.corners[0]).dot(m) < 0.0f) segment.corners[0] = segment.corners[1];
    if ((segment.corners[2] - segment.corners[3]).dot(m) < 0.0f) segment.corners[3] = segment.corners[2];
    segment.normal = m;
}

void ParticleTail::join(Segment& segment, const Segment& prev, const Segment& next) const {
    Vector2<float> q = normalized(prev.side + segment.side) * mWidth;
    Vector2<float> s = normalized(next.side + segment.side) * mWidth;
    Vector2<float> start = segment.a + segment.direction * 0.1f;
    segment.corners[0] = start + q;
    segment.corners[3] = start - q;
    segment.corners[1] = segment.b + s;
    segment.corners[2] = segment.b - s;
    foldCheck(segment);
}

// The start corners stay as they are; only the end has a new neighbour.
void ParticleTail::rejoinEnd(Segment& segment, const Segment& next) const {
    Vector2<float> s = normalized(next.side + segment.side) * mWidth;
    segment.corners[1] = segment.b + s;
    segment.corners[2] = segment.b - s;
    foldCheck(segment);
}

bool ParticleTail::buildHead(const Vector2<float>& position) {
    Vector2<float> d = position - mAnchor;
    float distance = d.length();
    // At the anchor itself the head has no direction.
    if (mCount > getRingLength() || !mMoved || !(distance > 0.0f)) return false;
    const ParticleTailSettings& settings = *mSettings;
    float frameWidth = settings.frameSize.x;
    int c = ring(mHead - 1);
    int e = ring(c - 1);
    Vector2<float> s = d / distance;
    Vector2<float> half = s * (static_cast<float>(settings.mHeadSize) * 0.5f);

    Segment& head = at(mHead);
    head.a = position - half;
    head.b = position + half;
    head.u0 = frameWidth - static_cast<float>(settings.mHeadSizeTex);
    head.u1 = frameWidth;

    Segment& body = at(c);
    // join adds this 0.1 back, so the drawn body starts at the anchor.
    body.a = mAnchor - s * 0.1f;
    body.b = head.a;
    body.u0 = frameWidth - static_cast<float>(settings.mHeadSizeTex) - 10.0f;
    body.u1 = frameWidth - static_cast<float>(settings.mHeadSize);

    Segment& before = at(e);
    // All three are framed before any join, because join reads the sides of the neighbours.
    frame(body);
    frame(before);
    frame(head);
    join(head, head, head);
    join(body, before, body);
    rejoinEnd(before, body);
    // A full ring takes no new segment, but its head and body still follow the particle:
    // the slot a new segment would take holds no geometry until the fade frees one.
    return mCount < getRingLength() &&
           distance > static_cast<float>(settings.mHeadSize) * 0.5f + settings.mMinDistSegments + 1.0f;
}

void ParticleTail::update(float dt, const Vector2<float>& position) {
    if (mSettings == nullptr || mSegments.empty()) return;
    const ParticleTailSettings& settings = *mSettings;
    mHead = ring(mHead);
    // Works with mMoved as the previous update left it. With mHeadSize 20 and mMinDistSegments 5,
    // a new segment is wanted beyond 10 + 5 + 1 = 16 from the anchor.
    bool wantNew = buildHead(position);

    float fadeSpeed = settings.mFadeSpeed;
    // A frozen step (dt 0 or less) keeps the tail as it is.
    const bool stepping = dt > 0.0f;
    if (stepping && mCount > settings.mMaxSegments) {
        // Over the limit, the fade takes at least nine tenths of the distance moved: 10 units in a
        // dt of 0.02 give a speed of 450, or 9 units this update.
        fadeSpeed = std::max(0.9f * (mLastPosition - position).length() / dt, settings.mFadeSpeed);
    }
    if (mCount > 0) {
        float remaining = stepping ? fadeSpeed * dt : 0.0f;
        mBodyLength = 0.0f;
        for (int i = 1;; ++i) {
            const Segment& oldest = at(mHead - mCount + 1);
            if (i > mCount) break;
            // A segment of no length (the restart leaves one) is framed as length 1, more
            // than a slow fade ever takes in one update: it goes without using the fade.
            if (stepping && isPoint(oldest)) {
                --mCount;
                continue;
            }
            // Whole segments go while the fade covers them, and the rest shortens the next one. In
            // a tail of six, a fade of 9 over lengths 4, 3 and 6 removes two and takes 2 off the
            // third.
            if (remaining < oldest.length) break;
            --mCount;
            remaining -= oldest.length;
        }
        int oldestIndex = ring(mHead - mCount + 1);
        Segment& oldest = mSegments[static_cast<size_t>(oldestIndex)];
        oldest.a += oldest.direction * remaining;
        frame(oldest);
        join(oldest, oldest, at(oldestIndex + 1));

        // The head is left out, as it has its own part of the texture. With span 100 and lengths
        // 10 and 30 from new to old, the borders lie at 100, 75 and 0.
        for (int j = 1; j <= mCount - 1; ++j) mBodyLength += at(mHead - j).length;
        float span = settings.frameSize.x - static_cast<float>(settings.mHeadSizeTex);
        float u = span;
        float sum = 0.0f;
        for (int k = 1; k <= mCount - 1; ++k) {
            Segment& segment = at(mHead - k);
            segment.u1 = u;
            sum += segment.length;
            u = span - sum / mBodyLength * span;
            segment.u0 = u;
        }
    }

    if (wantNew) {
        ++mCount;
        ++mHead;
        if (mHead == getRingLength()) mHead = 0;
        Vector2<float> s = normalized(position - mAnchor);
        // The anchor moves to the back of the head, where the finished body ends, and the second
        // buildHead fills the new slot.
        mAnchor = position - s * (0.5f * static_cast<float>(settings.mHeadSize));
        buildHead(position);
    }

    mMoved = true;
    // mLastPosition is kept on this path, so slow drift adds up until it passes 0.1 on one axis.
    if (std::fabs(mLastPosition.x - position.x) <= 0.1f && std::fabs(mLastPosition.y - position.y) <= 0.1f) {
        mMoved = false;
        return;
    }
    mLastPosition = position;
    if (mCount < 2) {
        mHead = 2;
        for (int i = 0; i < 3; ++i) {
            Segment& segment = at(i);
            segment.a = position;
            segment.b = position;
            segment.u0 = 0.0f;
            segment.u1 = 0.0f;
        }
        mAnchor = position;
        mCount = 3;
        mBodyLength = 0.0f;
    }
}

// Goes from the oldest quad to the head, so the head is drawn last. The quads share one sprite, so
// each is rendered before the next overwrites its vertices.
void ParticleTail::render() {
    if (mSprite == nullptr || mSettings == nullptr || mCount < 2) return;
    const Vector2<float>& origin = mSettings->frameOrigin;
    float bottom = mSettings->frameSize.y + origin.y;
    for (int i = 0; i < mCount; ++i) {
        const Segment& segment = at(mHead + i - mCount + 1);
        mSprite->setVertexPosition(segment.corners[0], 0, 0);
        mSprite->setVertexTexCoord(Vector2<float>(segment.u0 + origin.x, origin.y), 0, 0);
        mSprite->setVertexPosition(segment.corners[1], 1, 0);
        mSprite->setVertexTexCoord(Vector2<float>(segment.u1 + origin.x, origin.y), 1, 0);
        mSprite->setVertexPosition(segment.corners[2], 1, 1);
        mSprite->setVertexTexCoord(Vector2<float>(segment.u1 + origin.x, bottom), 1, 1);
        mSprite->setVertexPosition(segment.corners[3], 0, 1);
        mSprite->setVertexTexCoord(Vector2<float>(segment.u0 + origin.x, bottom), 0, 1);
        mSprite->render();
    }
}

}  // namespace QN
