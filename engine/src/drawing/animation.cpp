/*
 * Plays keyframe animations: each parameter container holds one key per frame and writes the
 * blended value to its targets. Loading walks the Lua "Frames" list and lets each container pick
 * its own key out of every frame, so containers have to be appended before loading to receive keys
 * from the file. Update then advances the time, applies range or loop, finds the current frame and
 * lets the containers interpolate towards the next one. Durations, loop coefficients and the keys
 * of each container share one frame index, and the functions that add or clear frames change them
 * together.
 */
#include "drawing/animation.h"

#include <cmath>
#include <lua.hpp>

#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "data_readers/lua_data_file.h"
#include "data_readers/xml_data_reader.h"

namespace QN {

namespace {

constexpr char kSource[] = "animation";

// Container<T>::loadKey picks among these overloads by its key type; the Lua set below works the
// same way.
bool loadXmlValue(XmlDataReader& reader, const char* key, float* result) { return reader.getFloat(key, result); }
bool loadXmlValue(XmlDataReader& reader, const char* key, Vector2<float>* result) {
    return reader.getVector2(key, result);
}
bool loadXmlValue(XmlDataReader& reader, const char* key, Rect* result) { return reader.getRect(key, result); }

template <typename T>
T lerp(const T& a, const T& b, float x) {
    // Gives a at x = 0 and b at x = 1; with a = 2, b = 6 and x = 0.25 it is 1.5 + 1.5 = 3.
    return a * (1.0f - x) + b * x;
}

template <typename T>
T midpoint(const T& a, const T& b) {
    return (a + b) * 0.5f;
}

}  // namespace

bool loadLuaValue(LuaScript& script, const char* key, float* result) { return script.getFloat(key, result); }

bool loadLuaValue(LuaScript& script, const char* key, Vector2<float>* result) {
    return script.getVector2(key, result);
}

bool loadLuaValue(LuaScript& script, const char* key, Rect* result) { return script.getRect(key, result); }

bool loadLuaValue(LuaScript& script, const char* key, bool* result) { return script.getBool(key, result); }

bool loadLuaValue(LuaScript& script, const char* key, uint32_t* result) { return script.getUnsigned(key, result); }

bool loadLuaValue(LuaScript& script, const char* key, Color* result) { return script.getColor(key, result); }

// ---------------------------------------------------------------------------------------
// Containers

void Animation::IContainer::notifyListeners() {
    for (const std::unique_ptr<IListener>& listener : mListeners) listener->notify(this);
}

void Animation::IContainer::addListener(IListener* listener) {
    // The container takes ownership of the listener and deletes it along with itself.
    if (listener != nullptr) mListeners.emplace_back(listener);
}

template <typename T>
void Animation::Container<T>::acceptKey(bool found, const T& value) {
    if (!found) {
        // A parameter the first frame leaves out is not animated by this table at all;
        // one that drops out later would leave its frames without keys.
        if (!mFirstKeyPending) {
            reportAssert("QN", formatString("Failed to load animation parameter %s", mName.c_str()), kSource,
                         __LINE__);
        }
        // From here on the container loads nothing and interpolate leaves its targets alone, so
        // they keep the value set elsewhere.
        mEnabled = false;
        mFirstKeyPending = false;
        return;
    }
    mKeys.push_back(value);
    mFirstKeyPending = false;
}

template <typename T>
void Animation::Container<T>::loadKey(XmlDataReader& reader) {
    if (!mEnabled) return;
    T value;
    bool found = loadXmlValue(reader, mName.c_str(), &value);
    acceptKey(found, value);
}

template <typename T>
void Animation::Container<T>::loadKey(LuaScript& script) {
    if (!mEnabled) return;
    T value;
    bool found = loadLuaValue(script, mName.c_str(), &value);
    acceptKey(found, value);
}

// i is the current frame, j the one after it, and x the progress from 0 to 1. On the last frame i
// equals j and the key is simply held.
template <typename T>
void Animation::Container<T>::interpolate(int i, int j, float x) {
    if (!mEnabled) return;
    int count = static_cast<int>(mKeys.size());
    // Keys are kept one per frame, but a container is also usable on its own.
    if (i < 0 || j < 0 || i >= count || j >= count) return;

    const std::vector<T>& p = mKeys;
    T value;
    if (!mInterpolate) {
        // Without interpolation the value jumps from key to key at frame borders.
        value = p[i];
    } else if (mSmooth && count >= 3 && i != j) {
        // Quadratic Bezier through the segment midpoints: starts at the first key, ends at
        // the last and joins the segments with a continuous slope.
        T control = midpoint(p[i], p[j]);
        // With keys 0, 10, 0 the first segment has start 0, control 5 and end 5, giving 3.75 at x
        // = 0.5 where a straight line gives 5. The second segment starts at 5 too, so the curve is
        // unbroken but passes below the middle key.
        T start = i == 0 ? p[i] : midpoint(midpoint(p[i - 1], p[i]), control);
        T end = j == count - 1 ? p[j] : midpoint(control, midpoint(p[j], p[j + 1]));
        float u = 1.0f - x;
        value = start * (u * u) + control * (2.0f * x * u) + end * (x * x);
    } else {
        value = lerp(p[i], p[j], x);
    }
    for (T* target : mTargets) *target = value;
}

// Duplicates a neighbour so that a new frame changes no existing key: index 1 in A, B, C gives A,
// B, B, C, while a negative or too large index repeats the last key.
template <typename T>
void Animation::Container<T>::insertKey(int index) {
    if (mKeys.empty()) {
        mKeys.push_back(T());
    } else if (index < 0 || index >= static_cast<int>(mKeys.size())) {
        T last = mKeys.back();
        mKeys.push_back(last);
    } else {
        T copy = mKeys[static_cast<size_t>(index)];
        mKeys.insert(mKeys.begin() + index, copy);
    }
}

template <typename T>
void Animation::Container<T>::removeKey(int index) {
    if (index >= 0 && index < static_cast<int>(mKeys.size())) mKeys.erase(mKeys.begin() + index);
}

// The caller owns the copy. Targets and listeners are not carried over, so the clone has to be
// bound anew.
template <typename T>
Animation::IContainer* Animation::Container<T>::clone() const {
    Container<T>* copy = new Container<T>(mName);
    copy->mKeys = mKeys;
    copy->mSmooth = mSmooth;
    copy->mInterpolate = mInterpolate;
    copy->mEnabled = mEnabled;
    copy->mFirstKeyPending = mFirstKeyPending;
    return copy;
}

// The member templates are defined in this source file, so other files can link only against the
// types listed here. A further type also needs its loadXmlValue and loadLuaValue overloads, and
// the sum and scaling that lerp and midpoint use.
template class Animation::Container<float>;
template class Animation::Container<Vector2<float>>;
template class Animation::Container<Rect>;

// ---------------------------------------------------------------------------------------
// Animation

Animation::~Animation() {
    // Appended parameters belong to the animation.
    for (IContainer* parameter : mParameters) delete parameter;
}

void Animation::badType() { reportAssert("QN", "Bad type specified", kSource, __LINE__); }

void Animation::parameterNotFound() {
    reportAssert("QN", "Failed to find parameter with specified name", kSource, __LINE__);
}

void Animation::badFrame() { reportAssert("QN", "Bad frameid specified", kSource, __LINE__); }

// With duplicate names, the one appended first is found.
Animation::IContainer* Animation::findParameter(const std::string& name) const {
    for (IContainer* parameter : mParameters) {
        if (parameter->getName() == name) return parameter;
    }
    return nullptr;
}

void Animation::appendParameter(IContainer* container) {
    // A parameter that arrives after the frames gets a zero key for each of them, so every
    // frame index stays a valid key index.
    for (size_t frame = 0; frame < mDurations.size(); ++frame) container->insertKey(-1);
    mParameters.push_back(container);
}

void Animation::addFrame(float duration, int index) {
    int count = getFrameCount();
    // Past the end there is nothing to insert before: the frame is appended.
    if (index >= count) index = -1;
    if (index < 0) {
        mDurations.push_back(duration);
        mLoopCoeffs.push_back(1.0f);
    } else {
        mDurations.insert(mDurations.begin() + index, duration);
        mLoopCoeffs.insert(mLoopCoeffs.begin() + index, 1.0f);
    }
    mTotal += duration;
    for (IContainer* parameter : mParameters) parameter->insertKey(index);
}

// The parameters themselves stay registered and only lose their keys; the play time is not
// touched.
void Animation::clearFrames() {
    mDurations.clear();
    mLoopCoeffs.clear();
    mTotal = 0.0f;
    for (IContainer* parameter : mParameters) parameter->clearKeys();
}

float Animation::getTotalDuration() const {
    float total = 0.0f;
    for (float duration : mDurations) total += duration;
    return total;
}

void Animation::setSmooth(bool smooth) {
    mSmooth = smooth;
    // interpolate looks at the container's own flag, so the setting has to be passed on.
    for (IContainer* parameter : mParameters) parameter->setSmooth(smooth);
}

void Animation::update(float dt) {
    if (mDurations.empty()) return;

    // A negative range start means that no range is set; a start above the end plays the range
    // backwards.
    bool ranged = mRangeStart >= 0.0f;
    bool backward = ranged && mRangeStart > mRangeEnd;
    float step = dt * mSpeedCoef;
    if (backward) step = -step;
    // A paused animation still runs the rest of the function, so targets are refreshed and
    // listeners notified.
    if (mPlaying) mTime += step;

    if (ranged && mRangeStart < mRangeEnd) {
        // Looping jumps exactly to the range start and drops any overshoot.
        if (mTime > mRangeEnd) mTime = mLoop ? mRangeStart : mRangeEnd;
    } else if (ranged) {
        if (mTime < mRangeEnd) mTime = mLoop ? mRangeStart : mRangeEnd;
    } else if (mLoop && mTime > mTotal) {
        // Here the overshoot is kept: with a total of 2, a time of 5.5 becomes 5.5 - 2 * 2 = 1.5.
        // The check for a positive total avoids a division by zero.
        mTime = mTotal > 0.0f ? mTime - mTotal * std::trunc(mTime / mTotal) : 0.0f;
    }

    // The first frame that holds the time; past the end the last frame holds.
    int count = getFrameCount();
    int frame = count - 1;
    float frameStart = 0.0f;
    float start = 0.0f;
    for (int i = 0; i < count; ++i) {
        float duration = mDurations[static_cast<size_t>(i)];
        // The end of a frame is exclusive, so a time on a border belongs to the later frame. With
        // durations 1, 2, 1 and time 2, frame 1 is found with start 1, and the factor is 0.5.
        if (start <= mTime && mTime < start + duration) {
            frame = i;
            frameStart = start;
            break;
        }
        // Remembers where the last frame starts in case the time lies past the end and no frame
        // matches.
        if (i == count - 1) frameStart = start;
        start += duration;
    }
    // The last frame is paired with itself, so it holds its key and does not blend back to the
    // first frame, even when looping.
    int next = frame + 1 < count ? frame + 1 : count - 1;

    float duration = mDurations[static_cast<size_t>(frame)];
    // Stays 1 for a frame without duration, which would otherwise divide by zero.
    float factor = 1.0f;
    if (duration > 0.0f) {
        factor = (mTime - frameStart) / duration;
        if (factor > 1.0f) factor = 1.0f;
    }

    // Listeners run right after their own parameter, so they may still see last update's values in
    // parameters later in the list.
    for (IContainer* parameter : mParameters) {
        parameter->interpolate(frame, next, factor);
        parameter->notifyListeners();
    }
}

// A looping animation never finishes. Whether it is paused plays no part: the time alone decides,
// compared in the direction of the range.
bool Animation::isFinished() const {
    if (mLoop) return false;
    if (mRangeStart >= 0.0f) return mRangeStart < mRangeEnd ? mTime >= mRangeEnd : mTime <= mRangeEnd;
    return mTime >= mTotal;
}

bool Animation::isPlaying() const {
    if (!mPlaying) return false;
    if (mRangeStart >= 0.0f) return mRangeStart < mRangeEnd ? mTime < mRangeEnd : mTime > mRangeEnd;
    return mTime < mTotal;
}

// ---------------------------------------------------------------------------------------
// Loading

bool Animation::load(const char* file, const char* table, const char* package) {
    LuaScript script;
    if (!script.load(file, package)) return false;
    // Without a table name, "Animation" is looked up at the top level of the script.
    if (table == nullptr || table[0] == '\0') return loadFromTable(script);
    if (!script.openTable(table)) return false;
    bool loaded = loadFromTable(script);
    script.closeTable();
    return loaded;
}

bool Animation::loadFromTable(LuaScript& script) {
    if (!script.openTable("Animation")) return false;
    // The result is held until closeTable has run, so the table is closed on failure too.
    bool loaded = readAnimationTable(script);
    script.closeTable();
    return loaded;
}

bool Animation::readAnimationTable(LuaScript& script) {
    bool loop = false;
    script.getBool("loop", &loop);
    mLoop = loop;
    float speed = 1.0f;
    // A missing coefficient means normal speed, whatever the failed read left in the variable.
    mSpeedCoef = script.getFloat("speedCoef", &speed) ? speed : 1.0f;

    if (!script.openTable("Frames")) return false;
    bool loaded = readFrames(script);
    script.closeTable();
    return loaded;
}

// Entries [1], [2], ... of the open "Frames" list, in list order up to the first gap.
bool Animation::readFrames(LuaScript& script) {
    lua_State* state = script.getLuaState();
    for (int index = 1;; ++index) {
        lua_rawgeti(state, -1, index);
        if (lua_isnil(state, -1)) {
            lua_pop(state, 1);
            return true;
        }
        if (!script.openCurrentTable()) {
            lua_pop(state, 1);
            return false;
        }
        readFrame(script);
        script.closeTable();
        lua_pop(state, 1);
    }
}

void Animation::readFrame(LuaScript& script) {
    float duration = 0.0f;
    script.getFloat("duration", &duration);
    float loopCoeff = 1.0f;
    if (!script.getFloat("loopCoeff", &loopCoeff)) loopCoeff = 1.0f;
    // Frames are added behind those the animation already has.
    mDurations.push_back(duration);
    mLoopCoeffs.push_back(loopCoeff);
    mTotal += duration;

    // Counted after the push, so it includes this frame and gives the number of keys each
    // container must reach.
    int frames = getFrameCount();
    for (IContainer* parameter : mParameters) {
        parameter->loadKey(script);
        // A disabled parameter reads nothing; it still keeps one key per frame.
        while (parameter->getKeyCount() < frames) parameter->insertKey(-1);
    }
}

}  // namespace QN
