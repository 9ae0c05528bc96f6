#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "foundation/vector2.h"

namespace QN {
class LuaScript;
}

namespace SG {

class NodeInputStream;
class NodeOutputStream;

// Key-frame tracks of a scene node: one track per animated parameter, one key per key
// frame, a clock at 24 frames per second and an optional sub-animation whose
// "mLerpCoeff" track scales the interpolation factor.
class SceneNodeAnimation {
public:
    template <typename T>
    struct Key {
        T value{};
        T tangent{};
        float coefficient = 0.5f;
        uint32_t frame = 0;
        bool smooth = false;
    };

    class IContainer;

    // Told after every evaluation of the track it is attached to; owned by the track.
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void update(IContainer* track) = 0;
    };

    // One animated parameter.
    class IContainer {
    public:
        explicit IContainer(const std::string& name) : mName(name) {}
        virtual ~IContainer() = default;
        IContainer(const IContainer&) = delete;
        IContainer& operator=(const IContainer&) = delete;

        // Appends the key of frame read from the open Lua table, under the track's name.
        virtual void loadKey(QN::LuaScript& table, int frame) = 0;
        // Writes the value between keys i and j at factor t into every target.
        virtual void evaluate(int i, int j, float t) = 0;
        // A key carrying the last key's value (a zero value for an empty track).
        virtual void addKey(int frame, bool deferSort) = 0;
        virtual void clearKeys() = 0;
        virtual void removeKey(unsigned index) = 0;
        // Same name, keys and flags; no targets, no listeners.
        virtual IContainer* clone() const = 0;
        virtual bool moveKey(int fromFrame, int toFrame) = 0;
        virtual void sortKeys() = 0;
        virtual size_t getKeyCount() const = 0;
        // The keys, then valid and firstKeyPending; no name, no interpolate flag.
        virtual void save(NodeOutputStream& out) const = 0;
        virtual void load(NodeInputStream& in) = 0;

        void notifyListeners();
        // The track owns the listener from now on.
        void addListener(IListener* listener);

        const std::string& getName() const { return mName; }
        bool getLerp() const { return mLerp; }
        void setLerp(bool lerp) { mLerp = lerp; }
        bool isInterpolated() const { return mInterpolate; }
        void setInterpolated(bool interpolate) { mInterpolate = interpolate; }

    protected:
        std::string mName;
        std::vector<std::unique_ptr<IListener>> mListeners;
        bool mLerp = false;
        bool mInterpolate = true;
    };

    // T is float, QN::Vector2<float>, QN::Color, int32_t or bool.
    template <typename T>
    class Container : public IContainer {
    public:
        explicit Container(const std::string& name) : IContainer(name) {}

        void loadKey(QN::LuaScript& table, int frame) override;
        void evaluate(int i, int j, float t) override;
        void addKey(int frame, bool deferSort) override;
        void clearKeys() override { mKeys.clear(); }
        void removeKey(unsigned index) override;
        IContainer* clone() const override;
        bool moveKey(int fromFrame, int toFrame) override;
        void sortKeys() override;
        size_t getKeyCount() const override { return mKeys.size(); }
        void save(NodeOutputStream& out) const override;
        void load(NodeInputStream& in) override;

        // Not owned; the target must outlive the track.
        void addTarget(T* target) { mTargets.push_back(target); }
        // Every occurrence; the last target takes a removed one's place.
        void removeTarget(T* target) {
            for (size_t i = 0; i < mTargets.size();) {
                if (mTargets[i] == target) {
                    mTargets[i] = mTargets.back();
                    mTargets.pop_back();
                } else {
                    ++i;
                }
            }
        }
        size_t getTargetCount() const { return mTargets.size(); }
        Key<T>& getKey(size_t index) { return mKeys[index]; }
        const std::vector<Key<T>>& getKeys() const { return mKeys; }
        bool isValid() const { return mValid; }
        void setValid(bool valid) { mValid = valid; }
        bool isFirstKeyPending() const { return mFirstKeyPending; }

    private:
        std::vector<T*> mTargets;
        std::vector<Key<T>> mKeys;
        bool mValid = true;
        bool mFirstKeyPending = true;
    };

    // Nodes pass true: the lerp sub-animation is made with its "mLerpCoeff" track.
    explicit SceneNodeAnimation(bool withLerp);
    ~SceneNodeAnimation();
    SceneNodeAnimation(const SceneNodeAnimation&) = delete;
    SceneNodeAnimation& operator=(const SceneNodeAnimation&) = delete;

    // Binds target to the first track of that name (which must hold T), or to a new one.
    template <typename T>
    void bindParameter(const std::string& name, T* target, bool interpolate = true) {
        IContainer* found = findTrack(name);
        Container<T>* track = nullptr;
        if (found != nullptr) {
            track = dynamic_cast<Container<T>*>(found);
            if (track == nullptr) badType(537);
        } else {
            track = new Container<T>(name);
            track->setLerp(mLerpTracks);
            mTracks.emplace_back(track);
        }
        track->setInterpolated(interpolate);
        track->addTarget(target);
    }

    // The track of that name stops writing into target; nothing without such a track.
    template <typename T>
    void unbindParameter(const std::string& name, T* target) {
        IContainer* found = findTrack(name);
        if (found == nullptr) return;
        Container<T>* track = dynamic_cast<Container<T>*>(found);
        if (track == nullptr) badType(559);
        track->removeTarget(target);
    }

    // The key value of track name at keyIndex; fatal for an unknown name or an index
    // past the keys.
    template <typename T>
    T& getParameterValue(const std::string& name, int keyIndex) {
        return checkedKey<T>(name, keyIndex, 585, 590).value;
    }
    float& getParameterTangent(const std::string& name, int keyIndex) {
        return checkedKey<float>(name, keyIndex, 623, 628).tangent;
    }
    float& getParameterCoefficient(const std::string& name, int keyIndex) {
        return checkedKey<float>(name, keyIndex, 643, 648).coefficient;
    }
    bool& getParameterSmooth(const std::string& name, int keyIndex) {
        return checkedKey<float>(name, keyIndex, 663, 668).smooth;
    }
    // The key in force at the current time (the first before the first key frame).
    template <typename T>
    T& getCurrentParameterValue(const std::string& name) {
        int index = keyIndexAtTime();
        return getParameterValue<T>(name, index < 0 ? 0 : index);
    }

    // The first track of that name, or null.
    IContainer* findTrack(const std::string& name) const;
    size_t getTrackCount() const { return mTracks.size(); }
    IContainer* getTrack(size_t index) const { return mTracks[index].get(); }

    float getTime() const { return mTime; }
    // Never below 0; nothing is evaluated.
    void setTime(float t) { mTime = t < 0.0f ? 0.0f : t; }
    void advance(float dt);
    float getDuration() const;
    float getFrameRate() const { return mFrameRate; }
    float getFrameDuration() const { return mFrameDuration; }
    void setLooped(bool looped) { mLooped = looped; }
    bool isLooped() const { return mLooped; }
    bool isLoopedWithKeys() const { return mLooped && !mKeyFrames.empty(); }
    void setRunning(bool running) { mRunning = running; }
    bool isRunning() const { return mRunning; }
    void start() { mRunning = true; }
    void halt() { mRunning = false; }
    uint32_t getCurrentKeyFrame() const { return mCurrentKeyFrame; }

    unsigned getKeyFrameCount() const { return static_cast<unsigned>(mKeyFrames.size()); }
    bool getKeyFrame(unsigned index, unsigned* frame) const;
    bool findKeyFrame(int frame, int* index) const;
    bool addKeyFrame(int frame, bool deferSort);
    bool moveKeyFrame(int from, int to);
    void removeKeyFrameAt(unsigned index);
    void sortKeyFrames();
    const std::vector<uint32_t>& getKeyFrames() const { return mKeyFrames; }
    // Index of the key frame in force at the current time; -1 before the first.
    int keyIndexAtTime() const;
    // Seconds from key frame index to the next; 0 for the last and past the end.
    float segmentDuration(unsigned index) const;

    void markLerpTracks(bool lerp);
    SceneNodeAnimation* getLerpAnimation() const { return mLerpAnimation.get(); }
    float getLerpCoefficient() const { return mLerpCoefficient; }

    SceneNodeAnimation* clone() const;

    // The binary record: every track's record in track order (the reader holds the same
    // tracks), the key frames, the clock and the lerp sub-animation. A damaged record
    // stops at the damage and leaves the stream failed.
    void save(NodeOutputStream& out) const;
    void load(NodeInputStream& in);

private:
    void load(NodeInputStream& in, bool isSubAnimation);

    float lerpFactor(int index, bool before);
    template <typename T>
    Key<T>& checkedKey(const std::string& name, int keyIndex, int badIndexLine, int notFoundLine);
    [[noreturn]] static void badType(int line);
    [[noreturn]] static void badKeyIndex(int line);
    [[noreturn]] static void trackNotFound(int line);

    std::vector<std::unique_ptr<IContainer>> mTracks;
    std::vector<uint32_t> mKeyFrames;
    bool mLooped = false;
    bool mRunning = true;
    float mFrameRate = 24.0f;
    bool mLerpTracks = false;
    float mTime = 0.0f;
    uint32_t mCurrentKeyFrame = 0;
    float mDuration = 0.0f;
    float mFrameDuration = 1.0f / 24.0f;
    std::unique_ptr<SceneNodeAnimation> mLerpAnimation;
    float mLerpCoefficient = 1.0f;
};

template <typename T>
SceneNodeAnimation::Key<T>& SceneNodeAnimation::checkedKey(const std::string& name, int keyIndex, int badIndexLine,
                                                           int notFoundLine) {
    IContainer* found = findTrack(name);
    if (found == nullptr) trackNotFound(notFoundLine);
    Container<T>* track = dynamic_cast<Container<T>*>(found);
    if (track == nullptr) badType(537);
    if (keyIndex < 0 || static_cast<size_t>(keyIndex) >= track->getKeyCount()) badKeyIndex(badIndexLine);
    return track->getKey(static_cast<size_t>(keyIndex));
}

extern template class SceneNodeAnimation::Container<float>;
extern template class SceneNodeAnimation::Container<QN::Vector2<float>>;
extern template class SceneNodeAnimation::Container<QN::Color>;
extern template class SceneNodeAnimation::Container<int32_t>;
extern template class SceneNodeAnimation::Container<bool>;

}  // namespace SG
