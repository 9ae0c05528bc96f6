#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "foundation/vector2.h"

namespace QN {

class LuaScript;
class XmlDataReader;
struct Color;

// Key readers for Lua data tables: the value named key of the open table, with the
// data reader's rules (false and a zero value when missing or of the wrong type).
bool loadLuaValue(LuaScript& script, const char* key, float* result);
bool loadLuaValue(LuaScript& script, const char* key, Vector2<float>* result);
bool loadLuaValue(LuaScript& script, const char* key, Rect* result);
bool loadLuaValue(LuaScript& script, const char* key, bool* result);
bool loadLuaValue(LuaScript& script, const char* key, uint32_t* result);
bool loadLuaValue(LuaScript& script, const char* key, Color* result);

// Key-frame animation of named parameters into variables owned by other objects.
// Every parameter holds exactly one key per frame: a parameter created while frames exist
// starts with zero keys for them, and a parameter that skips a frame while loading gets a
// copy of its last key, so no index ever runs past the keys.
class Animation {
public:
    class IContainer;

    // Told after every interpolation of the parameter it is attached to.
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void notify(IContainer* container) = 0;
    };

    // One named parameter.
    class IContainer {
    public:
        explicit IContainer(const std::string& name) : mName(name) {}
        virtual ~IContainer() = default;
        IContainer(const IContainer&) = delete;
        IContainer& operator=(const IContainer&) = delete;

        // Appends this frame's key: the child element named after the parameter, or the
        // key of that name in the open Lua table.
        virtual void loadKey(XmlDataReader& reader) = 0;
        virtual void loadKey(LuaScript& script) = 0;
        // Writes the value between keys i and j at fraction x into every target.
        virtual void interpolate(int i, int j, float x) = 0;
        // Index < 0 appends a copy of the last key; otherwise a copy of key index goes before it.
        virtual void insertKey(int index) = 0;
        virtual void clearKeys() = 0;
        virtual void removeKey(int index) = 0;
        // Same name, keys and flags; no targets, no listeners.
        virtual IContainer* clone() const = 0;
        virtual int getKeyCount() const = 0;

        void notifyListeners();
        // The container owns the listener from now on.
        void addListener(IListener* listener);
        size_t getListenerCount() const { return mListeners.size(); }

        const std::string& getName() const { return mName; }
        bool isSmooth() const { return mSmooth; }
        void setSmooth(bool smooth) { mSmooth = smooth; }
        bool isInterpolated() const { return mInterpolate; }
        void setInterpolated(bool interpolate) { mInterpolate = interpolate; }

    protected:
        std::string mName;
        std::vector<std::unique_ptr<IListener>> mListeners;
        bool mSmooth = false;
        bool mInterpolate = true;
    };

    // T is float, Vector2<float> or Rect.
    template <typename T>
    class Container : public IContainer {
    public:
        explicit Container(const std::string& name) : IContainer(name) {}

        void loadKey(XmlDataReader& reader) override;
        void loadKey(LuaScript& script) override;
        void interpolate(int i, int j, float x) override;
        void insertKey(int index) override;
        void clearKeys() override { mKeys.clear(); }
        void removeKey(int index) override;
        IContainer* clone() const override;
        int getKeyCount() const override { return static_cast<int>(mKeys.size()); }

        // The target is not owned; it must outlive the container or be bound nowhere else.
        void addTarget(T* target) { mTargets.push_back(target); }
        size_t getTargetCount() const { return mTargets.size(); }
        // Unchecked; Animation::getParameterValue checks the index.
        T& getKey(int index) { return mKeys[static_cast<size_t>(index)]; }
        const std::vector<T>& getKeys() const { return mKeys; }
        bool isEnabled() const { return mEnabled; }
        bool isFirstKeyPending() const { return mFirstKeyPending; }

    private:
        // A key read or missed; shared by both loaders.
        void acceptKey(bool found, const T& value);

        std::vector<T*> mTargets;
        std::vector<T> mKeys;
        bool mEnabled = true;
        bool mFirstKeyPending = true;
    };

    Animation() = default;
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // A new parameter of that name (a second one of a name is allowed; lookups find the first).
    template <typename T>
    Container<T>* addParameter(const std::string& name) {
        Container<T>* container = new Container<T>(name);
        appendParameter(container);
        return container;
    }

    // Binds target to the first parameter of that name, creating it when there is none.
    template <typename T>
    void bindParameter(const std::string& name, T* target, bool interpolate = true) {
        IContainer* found = findParameter(name);
        if (found != nullptr) {
            Container<T>* container = dynamic_cast<Container<T>*>(found);
            if (container == nullptr) badType();
            container->setInterpolated(interpolate);
            container->addTarget(target);
            return;
        }
        Container<T>* container = addParameter<T>(name);
        container->setInterpolated(interpolate);
        container->addTarget(target);
        container->setSmooth(mSmooth);
    }

    // The key of that parameter at that frame, for code that builds frames.
    template <typename T>
    T& getParameterValue(const std::string& name, int frame) {
        IContainer* found = findParameter(name);
        if (found == nullptr) parameterNotFound();
        Container<T>* container = dynamic_cast<Container<T>*>(found);
        if (container == nullptr) badType();
        if (frame < 0 || frame >= container->getKeyCount()) badFrame();
        return container->getKey(frame);
    }

    // The first parameter of that name, or null.
    IContainer* findParameter(const std::string& name) const;
    size_t getParameterCount() const { return mParameters.size(); }
    IContainer* getParameter(size_t index) const { return mParameters[index]; }

    // Index < 0, or at or past the frame count, appends; otherwise inserts before frame index.
    void addFrame(float duration, int index = -1);
    void clearFrames();
    int getFrameCount() const { return static_cast<int>(mDurations.size()); }
    float getTotalDuration() const;
    // 1 for a frame that does not exist.
    float getLoopCoeff(int frame) const {
        size_t index = static_cast<size_t>(frame);
        return frame >= 0 && index < mLoopCoeffs.size() ? mLoopCoeffs[index] : 1.0f;
    }

    void setTime(float time) { mTime = time < 0.0f ? 0.0f : time; }
    float getTime() const { return mTime; }
    void setLooped(bool loop) { mLoop = loop; }
    bool isLooped() const { return mLoop; }
    void setSmooth(bool smooth);
    bool isSmooth() const { return mSmooth; }
    float getSpeedCoef() const { return mSpeedCoef; }
    void setSpeedCoef(float speed) { mSpeedCoef = speed; }

    void update(float dt);
    bool isFinished() const;
    bool isPlaying() const;

    // Runs the Lua file and reads its "Animation" table, from the globals when table is
    // empty, else from inside the named table.
    bool load(const char* file, const char* table, const char* package);
    // Reads the "Animation" table at the script's current level; frames are appended.
    bool loadFromTable(LuaScript& script);

private:
    void appendParameter(IContainer* container);
    bool readAnimationTable(LuaScript& script);
    bool readFrames(LuaScript& script);
    void readFrame(LuaScript& script);
    [[noreturn]] static void badType();
    [[noreturn]] static void parameterNotFound();
    [[noreturn]] static void badFrame();

    std::vector<IContainer*> mParameters;

public:
    // Frame lengths in seconds; callers may retime frames directly.
    std::vector<float> mDurations;

private:
    std::vector<float> mLoopCoeffs;
    float mTime = 0.0f;
    float mTotal = 0.0f;

public:
    // Owners write these between updates.
    bool mLoop = false;
    bool mPlaying = true;
    float mSpeedCoef = 1.0f;

private:
    bool mSmooth = false;

public:
    // With mRangeStart >= 0 the animation plays between the two times, backwards when the
    // start is past the end.
    float mRangeStart = -1.0f;
    float mRangeEnd = -1.0f;
};

extern template class Animation::Container<float>;
extern template class Animation::Container<Vector2<float>>;
extern template class Animation::Container<Rect>;

}  // namespace QN
