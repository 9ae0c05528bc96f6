#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/mutex.h"
#include "foundation/singleton.h"
#include "sound_system/sound_device.h"
#include "sound_system/sound_params.h"
#include "sound_system/sound_source.h"

namespace QN {

// The engine's sound service: loaded sounds by id, playing instances by handle, group
// volumes with their fades and the queue that keeps at most five plain sounds audible.
// Streaming runs inside update, once per frame on the main thread.
class SoundManager : public Singleton<SoundManager> {
public:
    static constexpr int kSourceSlots = 64;
    static constexpr int kSoundSlots = 1024;
    static constexpr int kQueueLength = 5;
    static constexpr int kGroupCount = 3;

    struct VolumeFilter {
        bool active = false;
        float elapsed = 0.0f;
        float duration = 0.0f;
        float savedVolume = 1.0f;
        float fadeIn = 0.0f;
        float fadeOut = 0.0f;
        float hold = 0.0f;
        int group = 0;
    };

    // activeFlag: the application's active flag; null runs as always active.
    explicit SoundManager(const uint8_t* activeFlag = nullptr);
    ~SoundManager() override;

    int loadSound(const SoundParams& params);
    int findSound(const std::string& name);
    void releaseSound(int id);
    void unloadSound(int id);
    void releaseGroup(int group);
    int playSound(const std::string& name);
    int createAndPlay(int id);
    int createSound(SoundResource* resource);
    int stop(int handle);
    int setSourceVolume(int handle, float volume);
    bool isPlaying(int handle);
    float getGroupVolume(int group);
    void setGroupVolume(int group, float volume);
    void stopAll();
    void stopGroup(int group);
    void setSoundLooped(int id, bool looped);
    void startVolumeFilter(int group, float fadeOut, float hold, float fadeIn);
    void startVolumeFilterAllGroups(float fadeOut, float hold, float fadeIn);
    void stopVolumeFilter(int group);
    void stopVolumeFilters();
    void updateListenerGain();
    void update();
    float getMasterGain() const;

    // Which source a handle names now: 0 for none, else a number that no later source
    // in that slot repeats, so a holder of an old handle can tell it was recycled.
    uint32_t getSourceGeneration(int handle);

    bool isInitialized() const { return mInitialized; }
    SoundDevice& getDevice() { return mDevice; }
    // For tests and tools: the resource of an id, the source of a handle, the queue.
    SoundResource* getResource(int id);
    SoundSource* getSource(int handle);
    std::vector<SoundSource*> getQueue();
    const VolumeFilter& getVolumeFilter(int group) const { return mFilters[group]; }

private:
    int findIdLocked(const std::string& name);
    void freeSlot(int handle);
    void removeFromQueue(SoundSource* source);
    void insertIntoQueue(SoundSource* source);
    bool queueAccepts(const SoundResource* resource);
    void applyAllGains();
    void setGroupVolumeFor(int group, float volume);
    void advanceFilter(VolumeFilter& filter, float dt);
    void stopFilter(VolumeFilter& filter);
    SoundSource* takeFromPool(SoundResource* resource);
    void returnToPool(SoundSource* source);

    // The sound-object pool: fixed storage with an index free list.
    alignas(SoundSource) unsigned char mPoolStorage[kSourceSlots][sizeof(SoundSource)];
    int mPoolNext[kSourceSlots];
    int mPoolHead = 0;
    int mPoolFree = kSourceSlots;

    SoundDevice mDevice;
    SoundSource* mSources[kSourceSlots] = {};
    uint32_t mGenerations[kSourceSlots] = {};
    uint32_t mLastGeneration = 0;
    SoundResource* mSounds[kSoundSlots] = {};
    // Ids handed to a load that is still reading its file.
    bool mReserved[kSoundSlots] = {};
    bool mInitialized = false;
    std::map<std::string, int> mNames;
    // Names whose file is being read without the lock; their ids are reserved.
    std::set<std::string> mLoading;
    std::condition_variable_any mLoaded;
    int mLastHandle = 0;
    int mLastId = 0;
    std::vector<SoundSource*> mQueue;
    float mGroupVolumes[kGroupCount] = {1.0f, 1.0f, 1.0f};
    // What callers last set per group; a fade ends on it.
    float mUserVolumes[kGroupCount] = {1.0f, 1.0f, 1.0f};
    float mMasterFactor = 1.0f;
    Mutex mMutex;
    VolumeFilter mFilters[kGroupCount];
    const uint8_t* mActiveFlag = nullptr;
};

}  // namespace QN
