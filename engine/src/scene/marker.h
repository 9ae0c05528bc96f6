#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SG {

class ISceneNode;
class Marker;

// One node of a play list and the frame range to play on it.
struct PlayListEntry {
    ISceneNode* node = nullptr;
    int32_t from = -1;  // -1: none
    int32_t to = -1;    // -1: none
    bool recursive = false;
    bool looped = false;
    // Marker time at which the range ends; -1 once it has ended.
    float next = 0.0f;
};

// Told when a marker's non-looped ranges have all ended. A listener leaves every marker
// it listens to when it is destroyed, so no marker calls it afterwards.
class MarkerListener {
public:
    MarkerListener() = default;
    virtual ~MarkerListener();
    MarkerListener(const MarkerListener&) = delete;
    MarkerListener& operator=(const MarkerListener&) = delete;

    virtual void onMarkerFinished(Marker* marker);

private:
    friend class Marker;
    std::vector<Marker*> mMarkers;
};

// A named play list on a scene node: playing it starts each entry's node on its range;
// updates end or loop the ranges and tell the listeners once all non-looped ones ended.
class Marker {
public:
    enum State : int32_t { Playing = 0, Finished = 1, Stopped = 2, Paused = 3 };

    explicit Marker(const std::string& name);
    ~Marker();
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;

    // Nothing for a null node or one that already has an entry.
    void addEntry(ISceneNode* node, int from, int to, bool recursive, bool looped);
    // The entries of node and of all its descendants.
    void removeNode(ISceneNode* node);

    void play(bool restart);
    void stop(bool all);
    void skipToEnd();
    void update(float dt);

    bool isPlaying() const { return mState == Playing; }
    State getState() const { return mState; }
    const std::string& getName() const { return mName; }
    float getElapsed() const { return mElapsed; }
    void setTime(float t);
    float getDuration() const;
    size_t getEntryCount() const { return mEntries.size(); }
    const PlayListEntry& getEntry(size_t index) const { return *mEntries[index]; }

    // Registered once; told in registration order.
    void addListener(MarkerListener* listener);
    void removeListener(MarkerListener* listener);
    bool hasListener(const MarkerListener* listener) const;

    // Same name and ranges, resolved again by node name below newRoot; stopped, no
    // listeners.
    Marker* clone(ISceneNode* newRoot) const;

private:
    float frameTime(const PlayListEntry& entry, int frame) const;

    std::vector<PlayListEntry*> mEntries;
    std::string mName;
    float mElapsed = 0.0f;
    State mState = Stopped;
    bool mUpdating = false;
    [[maybe_unused]] uint8_t mSpare = 0;
    std::vector<MarkerListener*> mListeners;
};

}  // namespace SG
