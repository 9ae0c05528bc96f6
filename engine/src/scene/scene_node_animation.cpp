/*
 * Plays key-framed parameters by moving a clock, finding the pair of key frames around it and
 * having the tracks write the mixed value into their bound targets. The index found in mKeyFrames
 * is used directly on the keys of a track, so both lists must stay sorted by frame and change
 * together, which the key-frame methods here take care of. An optional sub-animation runs at the
 * same time and writes a coefficient that scales the mixing factor before the tracks see it.
 * Parameters must be bound before load, because the binary record holds neither track names nor a
 * track count.
 */
#include "scene/scene_node_animation.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "drawing/animation.h"
#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "data_readers/lua_data_file.h"
#include "foundation/number_parse.h"
#include "scene/node_stream.h"

namespace SG {

namespace {

constexpr char kSource[] = "scene_node_animation";

using V2 = QN::Vector2<float>;

// The colour with all four channels (int)(w * 255): the weight of a colour mix. Weights
// come from key coefficients a stream may hold anything in, so the conversion saturates.
QN::Color colorWeight(float w) { return QN::Color(QN::doubleToInt32(w * 255.0f)); }

// value + step, wrapping as 32-bit arithmetic does, with the step saturated.
int32_t wrappingAdd(int32_t value, float step) {
    // The sum is taken unsigned because signed overflow is undefined: INT32_MAX plus a step of 1
    // comes out as INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(QN::doubleToInt32(step)));
}

// Per-type arithmetic of a track. Floats and vectors mix as numbers.
template <typename T>
struct TrackMath {
    static T lerp(const T& a, const T& b, float t) { return a * (1.0f - t) + b * t; }
    // The two handles are the inner points of the cubic curve built in evaluate. One adds the
    // tangent and the other subtracts it, so a tangent points forward in time at either end of a
    // segment.
    static T handleStart(const T& value, const T& tangent, float w) { return value + tangent * w; }
    static T handleEnd(const T& value, const T& tangent, float w) { return value - tangent * w; }
    static T combine(const T (&p)[4], const float (&b)[4]) { return p[0] * b[0] + p[1] * b[1] + p[2] * b[2] + p[3] * b[3]; }
    static bool read(QN::LuaScript& table, const char* key, T* value) { return QN::loadLuaValue(table, key, value); }
};

// Only the Lua read differs for floats; the arithmetic of the general template stays in use.
template <>
bool TrackMath<float>::read(QN::LuaScript& table, const char* key, float* value) {
    return table.getFloat(key, value);
}

// Colours mix channel by channel through the a * b / 255 modulate; sums wrap.
template <>
struct TrackMath<QN::Color> {
    using C = QN::Color;
    // The two weights are cut to whole numbers separately, so they can add up to less than 255. At
    // t = 0.5 each is 127, and two channels of 255 mix to 254.
    static C lerp(const C& a, const C& b, float t) { return a * colorWeight(1.0f - t) + b * colorWeight(t); }
    static C handleStart(const C& value, const C& tangent, float w) { return value + tangent * colorWeight(w); }
    static C handleEnd(const C& value, const C& tangent, float w) { return value - tangent * colorWeight(w); }
    static C combine(const C (&p)[4], const float (&b)[4]) {
        return p[0] * colorWeight(b[0]) + p[1] * colorWeight(b[1]) + p[2] * colorWeight(b[2]) +
               p[3] * colorWeight(b[3]);
    }
    static bool read(QN::LuaScript& table, const char* key, C* value) { return QN::loadLuaValue(table, key, value); }
};

template <>
struct TrackMath<int32_t> {
    static int32_t lerp(int32_t a, int32_t b, float t) {
        // t is a fraction; far outside 0..1 (a damaged clock) it is bounded so the sums fit.
        const int64_t n = std::clamp<int64_t>(QN::doubleToInt32(t * 1000.0f), -(1 << 30), 1 << 30);
        // The mix works in thousandths with 64-bit products, and the division drops the fraction.
        // For a = 10, b = 20 and t = 0.25, n is 250 and the result is (7500 + 5000) / 1000 = 12.
        return static_cast<int32_t>(((1000 - n) * a + n * b) / 1000);
    }
    static int32_t handleStart(int32_t value, int32_t tangent, float w) {
        return wrappingAdd(value, static_cast<float>(tangent) * w);
    }
    static int32_t handleEnd(int32_t value, int32_t tangent, float w) {
        return wrappingAdd(value, -(static_cast<float>(tangent) * w));
    }
    static int32_t combine(const int32_t (&p)[4], const float (&b)[4]) {
        // The four terms are added as floats and converted once, so their fractions count towards
        // the sum. Integers beyond 2^24 may lose their low bits on the way.
        return QN::doubleToInt32(static_cast<float>(p[0]) * b[0] + static_cast<float>(p[1]) * b[1] +
                                 static_cast<float>(p[2]) * b[2] + static_cast<float>(p[3]) * b[3]);
    }
    static bool read(QN::LuaScript& table, const char* key, int32_t* value) {
        // The value is fetched as unsigned and its bits are taken over as signed, so 0xFFFFFFFF
        // becomes -1.
        uint32_t raw = 0;
        const bool found = QN::loadLuaValue(table, key, &raw);
        *value = static_cast<int32_t>(raw);
        return found;
    }
};

template <>
struct TrackMath<bool> {
    // True wins the mix: going from true to false the result stays true until t is exactly 1, and
    // going from false to true it turns true as soon as t leaves 0.
    static bool lerp(bool a, bool b, float t) { return (1.0f - t) * a + t * b != 0.0f; }
    static bool handleStart(bool value, bool tangent, float w) { return value + (tangent * w != 0.0f) != 0; }
    // Subtracting makes this an exclusive or, while handleStart is a plain or. With a non-zero
    // weight, a true tangent turns a true value false and a false value true, since -1 also counts
    // as non-zero.
    static bool handleEnd(bool value, bool tangent, float w) { return value - (tangent * w != 0.0f) != 0; }
    static bool combine(const bool (&p)[4], const float (&b)[4]) {
        // Any true point with a non-zero weight makes the result true. At t = 0 only p[0] has a
        // weight and at t = 1 only p[3], so the ends give the key values themselves.
        return p[0] * (b[0] != 0.0f) + p[1] * (b[1] != 0.0f) + p[2] * (b[2] != 0.0f) + p[3] * (b[3] != 0.0f) != 0;
    }
    static bool read(QN::LuaScript& table, const char* key, bool* value) { return QN::loadLuaValue(table, key, value); }
};

// The value and tangent of a key record in the stream, and the record's size.
template <typename T>
struct KeyCodec;

template <>
struct KeyCodec<float> {
    // Bytes of one key as save writes it: value 4, tangent 4, coefficient 4, frame 4, smooth flag
    // 1 and 3 of padding. load passes this to readCount, so it has to change along with the
    // record.
    static constexpr unsigned kSize = 20;
    static void write(NodeOutputStream& out, float v) { out.writeFloat(v); }
    static float read(NodeInputStream& in) { return in.readFloat(); }
};

template <>
struct KeyCodec<int32_t> {
    static constexpr unsigned kSize = 20;
    static void write(NodeOutputStream& out, int32_t v) { out.writeInt(v); }
    static int32_t read(NodeInputStream& in) { return in.readInt(); }
};

template <>
struct KeyCodec<QN::Color> {
    static constexpr unsigned kSize = 20;
    static void write(NodeOutputStream& out, const QN::Color& v) { out.writeColor(v); }
    static QN::Color read(NodeInputStream& in) { return in.readColor(); }
};

template <>
struct KeyCodec<V2> {
    // Two 8-byte vectors replace the two 4-byte values: 8 + 8 + 4 + 4 + 4 = 28.
    static constexpr unsigned kSize = 28;
    static void write(NodeOutputStream& out, const V2& v) { out.writeVector(v); }
    static V2 read(NodeInputStream& in) { return in.readVector(); }
};

// Value and tangent are one byte each, padded to the coefficient's 4-byte boundary.
template <>
struct KeyCodec<bool> {
    // 1 + 1 + 2 of padding, then 4 + 4 + 4 as for the other types.
    static constexpr unsigned kSize = 16;
    static void write(NodeOutputStream& out, bool v) { out.writeBool(v); }
    static bool read(NodeInputStream& in) { return in.readBool(); }
};

template <typename T>
constexpr unsigned kValuePadding = std::is_same<T, bool>::value ? 2 : 0;

}  // namespace

// ---------------------------------------------------------------------------------------
// Tracks

void SceneNodeAnimation::IContainer::notifyListeners() {
    // update must not add a listener to this same track: growing the vector would invalidate the
    // running loop.
    for (const std::unique_ptr<IListener>& listener : mListeners) listener->update(this);
}

void SceneNodeAnimation::IContainer::addListener(IListener* listener) {
    // Dropping null here lets notifyListeners call each entry without a test.
    if (listener != nullptr) mListeners.emplace_back(listener);
}

// The first call decides whether the parameter is animated at all. If the value is missing then,
// the track quietly turns invalid and ignores further calls; once a first key has loaded, a
// missing value is a fatal error. Keys are appended in call order without sorting.
template <typename T>
void SceneNodeAnimation::Container<T>::loadKey(QN::LuaScript& table, int frame) {
    if (!mValid) return;
    T value{};
    const bool found = TrackMath<T>::read(table, mName.c_str(), &value);
    if (!mFirstKeyPending && !found) {
        QN::reportAssert("QN", QN::formatString("Failed to load animation parameter %s", mName.c_str()), kSource, 418);
    }
    mValid = mValid && found;
    if (mValid) {
        Key<T> key;
        key.value = value;
        key.frame = static_cast<uint32_t>(frame);
        mKeys.push_back(key);
    }
    mFirstKeyPending = false;
}

template <typename T>
void SceneNodeAnimation::Container<T>::evaluate(int i, int j, float t) {
    if (!mValid) return;
    // A track with fewer keys than key frames (built by hand) has nothing to say there.
    if (i < 0 || j < 0 || static_cast<size_t>(i) >= mKeys.size() || static_cast<size_t>(j) >= mKeys.size()) return;
    const Key<T>& a = mKeys[static_cast<size_t>(i)];
    const Key<T>& b = mKeys[static_cast<size_t>(j)];
    T v;
    // A track that is not interpolated holds the earlier key's value until the next key frame is
    // reached.
    if (!mInterpolate) {
        v = a.value;
    } else if ((!a.smooth && !b.smooth) || mKeys.size() < 2 || i == j) {
        v = TrackMath<T>::lerp(a.value, b.value, t);
    } else {
        // Only the earlier key's coefficient shapes the segment. It sets where each handle is
        // strongest: w1 peaks at t = 1 - c and w2 at t = c, so with the default 0.5 both are 0.5
        // at the ends and 1 in the middle.
        const float c = a.coefficient;
        const float w1 = 1.0f - std::fabs(1.0f - c - t);
        const float w2 = 1.0f - std::fabs(c - t);
        // An end that is not smooth puts its handle on the key itself. For float values 0 and 10,
        // both smooth with tangent 4 and c = 0.5, t = 0.5 gives the points 0, 4, 6, 10.
        const T p[4] = {a.value, a.smooth ? TrackMath<T>::handleStart(a.value, a.tangent, w1) : a.value,
                        b.smooth ? TrackMath<T>::handleEnd(b.value, b.tangent, w2) : b.value, b.value};
        const float u = 1.0f - t;
        // The cubic Bezier weights, which add up to 1. At t = 0.5 they are 0.125, 0.375, 0.375 and
        // 0.125, so the points 0, 4, 6, 10 combine to 5.
        const float weights[4] = {u * u * u, 3.0f * u * u * t, 3.0f * t * t * u, t * t * t};
        v = TrackMath<T>::combine(p, weights);
    }
    for (T* target : mTargets) *target = v;
}

// Only the value is carried over; tangent, coefficient and smooth start at their defaults. With
// deferSort the key stays at the end, and sortKeys must run before evaluate can rely on the order.
template <typename T>
void SceneNodeAnimation::Container<T>::addKey(int frame, bool deferSort) {
    Key<T> key;
    if (!mKeys.empty()) key.value = mKeys.back().value;
    key.frame = static_cast<uint32_t>(frame);
    mKeys.push_back(key);
    if (!deferSort) sortKeys();
}

template <typename T>
void SceneNodeAnimation::Container<T>::removeKey(unsigned index) {
    if (index < mKeys.size()) mKeys.erase(mKeys.begin() + index);
    sortKeys();
}

// The caller takes ownership. Targets have to be bound anew, otherwise the copy evaluates without
// writing anywhere.
template <typename T>
SceneNodeAnimation::IContainer* SceneNodeAnimation::Container<T>::clone() const {
    Container<T>* copy = new Container<T>(mName);
    copy->mKeys = mKeys;
    copy->mLerp = mLerp;
    copy->mInterpolate = mInterpolate;
    copy->mValid = mValid;
    copy->mFirstKeyPending = mFirstKeyPending;
    return copy;
}

template <typename T>
bool SceneNodeAnimation::Container<T>::moveKey(int fromFrame, int toFrame) {
    for (Key<T>& key : mKeys) {
        if (key.frame == static_cast<uint32_t>(fromFrame)) {
            key.frame = static_cast<uint32_t>(toFrame);
            sortKeys();
            // Leaving right after the sort matters, since the keys under the loop have just been
            // reordered.
            return true;
        }
    }
    return false;
}

template <typename T>
void SceneNodeAnimation::Container<T>::sortKeys() {
    // A stable sort keeps keys of equal frame in the order they were added.
    std::stable_sort(mKeys.begin(), mKeys.end(), [](const Key<T>& x, const Key<T>& y) { return x.frame < y.frame; });
}

template <typename T>
void SceneNodeAnimation::Container<T>::save(NodeOutputStream& out) const {
    out.writeUInt(static_cast<uint32_t>(mKeys.size()));
    for (const Key<T>& key : mKeys) {
        KeyCodec<T>::write(out, key.value);
        KeyCodec<T>::write(out, key.tangent);
        // Fields are written one by one in a fixed layout that load mirrors, including the
        // padding, so the two must be edited together.
        out.writeZeros(kValuePadding<T>);
        out.writeFloat(key.coefficient);
        out.writeUInt(key.frame);
        out.writeBool(key.smooth);
        out.writeZeros(3);
    }
    out.writeBool(mValid);
    out.writeBool(mFirstKeyPending);
}

template <typename T>
void SceneNodeAnimation::Container<T>::load(NodeInputStream& in) {
    mKeys.clear();
    const uint32_t count = in.readCount(KeyCodec<T>::kSize);
    mKeys.reserve(count);
    // The failure test ends the loop at the first damaged key instead of running through the whole
    // count.
    for (uint32_t i = 0; i < count && !in.failed(); ++i) {
        Key<T> key;
        key.value = KeyCodec<T>::read(in);
        key.tangent = KeyCodec<T>::read(in);
        in.skip(kValuePadding<T>);
        key.coefficient = in.readFloat();
        key.frame = in.readUInt();
        key.smooth = in.readBool();
        in.skip(3);
        mKeys.push_back(key);
    }
    mValid = in.readBool();
    mFirstKeyPending = in.readBool();
}

// The header declares these five as extern templates and the member bodies exist only here, so a
// track of another type needs its own line in both places.
template class SceneNodeAnimation::Container<float>;
template class SceneNodeAnimation::Container<QN::Vector2<float>>;
template class SceneNodeAnimation::Container<QN::Color>;
template class SceneNodeAnimation::Container<int32_t>;
template class SceneNodeAnimation::Container<bool>;

// ---------------------------------------------------------------------------------------
// Animation

SceneNodeAnimation::SceneNodeAnimation(bool withLerp) {
    if (withLerp) {
        // Passing false ends the recursion: a sub-animation gets none of its own.
        mLerpAnimation = std::make_unique<SceneNodeAnimation>(false);
        // Marking comes before binding because bindParameter copies the mark into each track it
        // creates. The track then holds a pointer to this object's mLerpCoefficient.
        mLerpAnimation->markLerpTracks(true);
        mLerpAnimation->bindParameter<float>("mLerpCoeff", &mLerpCoefficient, true);
    }
}

SceneNodeAnimation::~SceneNodeAnimation() = default;

void SceneNodeAnimation::badType(int line) { QN::reportAssert("QN", "Bad type specified", kSource, line); }

void SceneNodeAnimation::badKeyIndex(int line) { QN::reportAssert("QN", "Bad frameIndex specified", kSource, line); }

void SceneNodeAnimation::trackNotFound(int line) {
    QN::reportAssert("QN", "Failed to find parameter with specified name", kSource, line);
}

SceneNodeAnimation::IContainer* SceneNodeAnimation::findTrack(const std::string& name) const {
    for (const std::unique_ptr<IContainer>& track : mTracks) {
        if (track->getName() == name) return track.get();
    }
    return nullptr;
}

float SceneNodeAnimation::getDuration() const {
    // Counted from frame 0, not from the first key frame: a last key frame of 48 gives 2 seconds
    // at the default rate. It relies on the list being sorted.
    return mKeyFrames.empty() ? 0.0f : static_cast<float>(mKeyFrames.back()) * mFrameDuration;
}

void SceneNodeAnimation::advance(float dt) {
    if (mKeyFrames.empty()) return;
    mDuration = getDuration();
    // A halted animation still evaluates its tracks at the present time, and lerpFactor relies on
    // a step of 0 doing the same.
    mTime += mRunning ? dt : 0.0f;
    if (mLooped && mDuration < mTime) {
        // Whole rounds are taken off: time 5 with duration 2 becomes 5 - 2 * 2 = 1. A time equal
        // to the duration is left alone, so the last key is still reached.
        mTime = mDuration > 0.0f ? mTime - std::trunc(mTime / mDuration) * mDuration : 0.0f;
    } else if (mTime < 0.0f) {
        // Played backwards past the start: a loop comes round from the end, anything
        // else rests at the start.
        if (mLooped && mDuration > 0.0f) {
            // fmod keeps the sign of the time, so -0.5 with duration 2 becomes 1.5.
            mTime = mDuration + std::fmod(mTime, mDuration);
        } else {
            mTime = 0.0f;
        }
    }
    int i = keyIndexAtTime();
    const int last = static_cast<int>(mKeyFrames.size()) - 1;
    // j is taken before i is raised to 0. Ahead of the first key frame i is -1, so both end up 0
    // and the first key's value is held.
    const int j = std::min(last, i + 1);
    const bool before = i < 0;
    i = std::max(i, 0);
    mCurrentKeyFrame = mKeyFrames[static_cast<size_t>(i)];
    const float t = lerpFactor(i, before);
    for (const std::unique_ptr<IContainer>& track : mTracks) {
        // Listeners of a track hear of its new value before the tracks after it are evaluated, so
        // they may see old values in those.
        track->evaluate(i, j, t);
        track->notifyListeners();
    }
}

// Each key frame holds from its own time up to, but not including, the next. With frames 0, 12 and
// 24 at the default rate, 0.5 seconds gives index 1 and anything from 1 second on gives 2. A lone
// key frame gives 0 at any time, and an empty list gives -1.
int SceneNodeAnimation::keyIndexAtTime() const {
    const size_t count = mKeyFrames.size();
    for (size_t i = 0; i + 1 < count; ++i) {
        const float start = static_cast<float>(mKeyFrames[i]) * mFrameDuration;
        const float end = static_cast<float>(mKeyFrames[i + 1]) * mFrameDuration;
        if (start <= mTime && mTime < end) return static_cast<int>(i);
        if (start > mTime) return -1;
    }
    return static_cast<int>(count) - 1;
}

float SceneNodeAnimation::segmentDuration(unsigned index) const {
    if (index + 1 >= mKeyFrames.size()) return 0.0f;
    // The subtraction is unsigned, so the frames must ascend. The rate is used here while start
    // times use mFrameDuration; the two have to stay reciprocal for factors to run from 0 to 1.
    return static_cast<float>(mKeyFrames[index + 1] - mKeyFrames[index]) / mFrameRate;
}

float SceneNodeAnimation::lerpFactor(int index, bool before) {
    const unsigned i = static_cast<unsigned>(index);
    const float local = mTime - static_cast<float>(mKeyFrames[i]) * mFrameDuration;
    const float d = segmentDuration(i);
    float f = 1.0f;
    // The test keeps a segment of no length, such as the one after the last key frame, from
    // dividing by zero; the factor then stays 1.
    if (std::fabs(d) > 1.1920929e-7f) f = std::min(1.0f, local / d);
    if (before) f = 0.0f;
    if (mLerpAnimation) {
        // Advancing by 0 evaluates the sub-animation at this time, and its track writes straight
        // into mLerpCoefficient. The next lines depend on that having happened.
        mLerpAnimation->setTime(mTime);
        mLerpAnimation->advance(0.0f);
        // Without key frames advance returns early and writes nothing, so a coefficient left from
        // before is reset.
        if (mLerpAnimation->mKeyFrames.empty()) mLerpCoefficient = 1.0f;
        // A factor of 0.5 with coefficient 0.5 gives 0.25; the clamp keeps large or negative
        // coefficients from overshooting the keys.
        f = QN::clamp(f * mLerpCoefficient, 0.0f, 1.0f);
    }
    return f;
}

bool SceneNodeAnimation::getKeyFrame(unsigned index, unsigned* frame) const {
    if (index >= mKeyFrames.size()) return false;
    *frame = mKeyFrames[index];
    return true;
}

bool SceneNodeAnimation::findKeyFrame(int frame, int* index) const {
    for (size_t i = 0; i < mKeyFrames.size(); ++i) {
        if (mKeyFrames[i] == static_cast<uint32_t>(frame)) {
            *index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool SceneNodeAnimation::addKeyFrame(int frame, bool deferSort) {
    int existing = 0;
    // A deferred add skips the duplicate test. After a batch the caller must sort both this list
    // and the tracks, because sortKeyFrames does not touch the tracks.
    if (!deferSort && findKeyFrame(frame, &existing)) return false;
    for (const std::unique_ptr<IContainer>& track : mTracks) track->addKey(frame, deferSort);
    mKeyFrames.push_back(static_cast<uint32_t>(frame));
    if (!deferSort) sortKeyFrames();
    return true;
}

// An occupied destination is passed over to the next free frame: with 0, 10 and 11, moving 0 to 10
// lands on 12. If the search comes back to the starting frame, the key stays there and the result
// is still true.
bool SceneNodeAnimation::moveKeyFrame(int from, int to) {
    int index = 0;
    if (from == to || !findKeyFrame(from, &index)) return false;
    // The key being moved does not block its own way.
    int probe = 0;
    while (to != from && findKeyFrame(to, &probe)) ++to;
    mKeyFrames[static_cast<size_t>(index)] = static_cast<uint32_t>(to);
    for (const std::unique_ptr<IContainer>& track : mTracks) track->moveKey(from, to);
    sortKeyFrames();
    return true;
}

void SceneNodeAnimation::removeKeyFrameAt(unsigned index) {
    if (index < mKeyFrames.size()) {
        mKeyFrames.erase(mKeyFrames.begin() + index);
        // The same index goes to the tracks, which keeps the lists aligned; a track without a key
        // there removes nothing.
        for (const std::unique_ptr<IContainer>& track : mTracks) track->removeKey(index);
    }
    sortKeyFrames();
}

void SceneNodeAnimation::sortKeyFrames() { std::sort(mKeyFrames.begin(), mKeyFrames.end()); }

void SceneNodeAnimation::markLerpTracks(bool lerp) {
    // Kept so that tracks bound later receive the same mark.
    mLerpTracks = lerp;
    for (const std::unique_ptr<IContainer>& track : mTracks) track->setLerp(lerp);
}

SceneNodeAnimation* SceneNodeAnimation::clone() const {
    SceneNodeAnimation* copy = new SceneNodeAnimation(false);
    for (const std::unique_ptr<IContainer>& track : mTracks) copy->mTracks.emplace_back(track->clone());
    copy->mKeyFrames = mKeyFrames;
    copy->mLooped = mLooped;
    copy->mRunning = mRunning;
    copy->mFrameRate = mFrameRate;
    copy->mLerpTracks = mLerpTracks;
    copy->mTime = mTime;
    copy->mCurrentKeyFrame = mCurrentKeyFrame;
    copy->mDuration = mDuration;
    copy->mFrameDuration = mFrameDuration;
    if (mLerpAnimation) {
        copy->mLerpAnimation.reset(mLerpAnimation->clone());
        // The cloned track has no target yet. Binding by name finds it and points it at the copy's
        // own coefficient rather than the source's.
        copy->mLerpAnimation->bindParameter<float>("mLerpCoeff", &copy->mLerpCoefficient, true);
    }
    return copy;
}

void SceneNodeAnimation::save(NodeOutputStream& out) const {
    for (const std::unique_ptr<IContainer>& track : mTracks) track->save(out);
    out.writeUInt(static_cast<uint32_t>(mKeyFrames.size()));
    for (uint32_t frame : mKeyFrames) out.writeUInt(frame);
    out.writeBool(mLooped);
    out.writeBool(mRunning);
    out.writeFloat(mFrameRate);
    out.writeBool(mLerpTracks);
    out.writeFloat(mTime);
    out.writeUInt(mCurrentKeyFrame);
    out.writeFloat(mDuration);
    out.writeFloat(mFrameDuration);
    out.writeFloat(mLerpCoefficient);
    // Tells load whether a sub-animation record follows.
    out.writeBool(mLerpAnimation != nullptr);
    if (mLerpAnimation) mLerpAnimation->save(out);
}

void SceneNodeAnimation::load(NodeInputStream& in) { load(in, false); }

void SceneNodeAnimation::load(NodeInputStream& in, bool isSubAnimation) {
    // Records are matched to tracks by position alone, so the tracks must be bound in the same
    // order and with the same types as when saving.
    for (const std::unique_ptr<IContainer>& track : mTracks) {
        if (in.failed()) return;
        track->load(in);
    }
    mKeyFrames.clear();
    const uint32_t count = in.readCount(4);
    mKeyFrames.reserve(count);
    for (uint32_t i = 0; i < count && !in.failed(); ++i) mKeyFrames.push_back(in.readUInt());
    mLooped = in.readBool();
    mRunning = in.readBool();
    mFrameRate = in.readFloat();
    mLerpTracks = in.readBool();
    mTime = in.readFloat();
    mCurrentKeyFrame = in.readUInt();
    mDuration = in.readFloat();
    mFrameDuration = in.readFloat();
    mLerpCoefficient = in.readFloat();
    const bool hasLerp = in.readBool();
    if (in.failed() || !hasLerp) return;
    // A sub-animation never has one of its own: such a record is damaged.
    if (isSubAnimation) {
        in.fail();
        return;
    }
    mLerpAnimation = std::make_unique<SceneNodeAnimation>(false);
    mLerpAnimation->markLerpTracks(true);
    // The track has to exist before the nested load, which reads one record for each track it
    // finds.
    mLerpAnimation->bindParameter<float>("mLerpCoeff", &mLerpCoefficient, true);
    mLerpAnimation->load(in, true);
}

}  // namespace SG
