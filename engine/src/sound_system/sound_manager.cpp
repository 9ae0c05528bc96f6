/*
 * Loads sounds under names and ids, plays them as sources in a fixed set of slots, and scales
 * their volume by group. A play request goes from name to id to resource, then takes a handle, a
 * pool slot and, for the sounds group, a place in a short queue ordered by volume and priority.
 * update, called each frame, refills live sources, frees finished ones and advances the volume
 * filters. One mutex guards the tables and is locked again by nested calls; loading a file is done
 * outside it. If the device fails to open, requests to load or play return 0.
 */
#include "sound_system/sound_manager.h"

#include <algorithm>
#include <new>

#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "foundation/timer_manager.h"

namespace QN {
namespace {

// Slot 0 is left out for ids and handles alike, so that 0 can mean "none" in return values.
bool validId(int id) { return id >= 1 && id < SoundManager::kSoundSlots; }
bool validHandle(int handle) { return handle >= 1 && handle < SoundManager::kSourceSlots; }
bool ownGroup(int group) { return group >= 0 && group < SoundManager::kGroupCount; }

// A source without a resource, or with priority 0, gets key 0 and sorts behind those with a
// positive key.
float queueKey(const SoundSource* source) {
    const unsigned priority = source->mResource != nullptr ? static_cast<unsigned>(source->mResource->mPriority) : 0u;
    return source->mVolume * static_cast<float>(priority);
}

}  // namespace

SoundManager::SoundManager(const uint8_t* activeFlag) : mActiveFlag(activeFlag) {
    // Links the free slots into a list by index, each to the next, with -1 as the end.
    for (int i = 0; i < kSourceSlots; ++i) mPoolNext[i] = i + 1 < kSourceSlots ? i + 1 : -1;
    // Has to precede the first ScopedLock. The mutex must allow its owner to lock it again,
    // because createAndPlay, for one, holds it while calling createSound.
    mMutex.init(1);
    for (int g = 0; g < kGroupCount; ++g) mFilters[g].group = g;
    ScopedLock lock(&mMutex);
    mQueue.reserve(10);
    mInitialized = mDevice.open(mActiveFlag) == 0;
}

SoundManager::~SoundManager() {
    {
        ScopedLock lock(&mMutex);
        // Sources go before the sounds they point to, and the device closes after both.
        for (int handle = 0; handle < kSourceSlots; ++handle)
            if (mSources[handle] != nullptr) freeSlot(handle);
        for (int id = 0; id < kSoundSlots; ++id) {
            delete mSounds[id];
            mSounds[id] = nullptr;
        }
        mNames.clear();
    }
    mDevice.close();
}

SoundSource* SoundManager::takeFromPool(SoundResource* resource) {
    // createSound secures a free handle before it comes here, and handle 0 is never given out, so
    // the list should not run dry on that path.
    if (mPoolHead < 0) reportAssert("QN", "Failed to allocate Sound object on pool", "sound_manager", 155);
    const int index = mPoolHead;
    mPoolHead = mPoolNext[index];
    --mPoolFree;
    // Built in place in the slot's raw storage; returnToPool therefore calls the destructor by
    // hand and never delete.
    return new (mPoolStorage[index]) SoundSource(resource);
}

void SoundManager::returnToPool(SoundSource* source) {
    // Recovers the index from the address, which requires slots exactly sizeof(SoundSource) apart:
    // a source two sizes past the start is in slot 2.
    const int index = static_cast<int>((reinterpret_cast<unsigned char*>(source) - mPoolStorage[0]) / sizeof(SoundSource));
    source->~SoundSource();
    mPoolNext[index] = mPoolHead;
    mPoolHead = index;
    ++mPoolFree;
}

// --- Sounds ---

int SoundManager::loadSound(const SoundParams& params) {
    int id = 0;
    {
        ScopedLock lock(&mMutex);
        // A name already known, or still loading, is refused with 0; findSound is the way to a
        // further reference.
        if (!mInitialized || mNames.count(params.name) != 0) return 0;
        // The search starts behind the last id given out and wraps round, so a freed id is not
        // reused at once. Ids reserved by loads under way are skipped although their slot is still
        // empty.
        for (int tried = 0, candidate = mLastId + 1; tried < kSoundSlots; ++tried, ++candidate) {
            candidate %= kSoundSlots;
            if (candidate == 0 || mSounds[candidate] != nullptr || mReserved[candidate]) continue;
            id = candidate;
            break;
        }
        if (id == 0) return 0;
        // Name and id are taken now, so no other thread loads this name or this id
        // while the file is read without the lock.
        mReserved[id] = true;
        mNames[params.name] = id;
        mLoading.insert(params.name);
        mLastId = id;
    }
    auto* resource = new SoundResource(params);
    // The first reference belongs to the caller and is given back through releaseSound.
    resource->mRefCount = 1;
    ScopedLock lock(&mMutex);
    mSounds[id] = resource;
    mReserved[id] = false;
    mLoading.erase(params.name);
    // Wakes the threads in findIdLocked, which test again whether their own name is done.
    mLoaded.notify_all();
    return id;
}

int SoundManager::findIdLocked(const std::string& name) {
    // A load under way finishes before its id is handed out.
    while (mLoading.count(name) != 0) mLoaded.wait(mMutex);
    auto found = mNames.find(name);
    return found != mNames.end() ? found->second : 0;
}

int SoundManager::findSound(const std::string& name) {
    ScopedLock lock(&mMutex);
    if (!mInitialized) return 0;
    const int id = findIdLocked(name);
    if (!validId(id) || mSounds[id] == nullptr) return 0;
    // Each successful lookup adds a reference, so it needs its own releaseSound.
    ++mSounds[id]->mRefCount;
    return id;
}

void SoundManager::releaseSound(int id) {
    ScopedLock lock(&mMutex);
    if (!mInitialized || !validId(id) || mSounds[id] == nullptr) return;
    if (--mSounds[id]->mRefCount <= 0) unloadSound(id);
}

void SoundManager::unloadSound(int id) {
    ScopedLock lock(&mMutex);
    if (!mInitialized || !validId(id) || mSounds[id] == nullptr) return;
    SoundResource* resource = mSounds[id];
    // Sources still using the sound are freed first; otherwise they would keep a pointer to the
    // deleted resource.
    for (int handle = 0; handle < kSourceSlots; ++handle)
        if (mSources[handle] != nullptr && mSources[handle]->mResource == resource) freeSlot(handle);
    for (auto it = mNames.begin(); it != mNames.end(); ++it) {
        if (it->second == id) {
            mNames.erase(it);
            break;
        }
    }
    delete resource;
    mSounds[id] = nullptr;
}

void SoundManager::releaseGroup(int group) {
    ScopedLock lock(&mMutex);
    // Takes one reference from each sound of the group; a sound with further holders stays loaded.
    for (int id = 0; id < kSoundSlots; ++id)
        if (mSounds[id] != nullptr && mSounds[id]->mGroup == group) releaseSound(id);
}

int SoundManager::playSound(const std::string& name) {
    ScopedLock lock(&mMutex);
    if (!mInitialized) return 0;
    int id = findIdLocked(name);
    if (id == 0) {
        // The lock is given up so that other threads can go on while the file is read, and retaken
        // because the ScopedLock above will release it. The id is then looked up afresh: another
        // thread may have begun loading the same name, in which case loadSound returned 0 and
        // findIdLocked waits for that load.
        mMutex.unlock();
        loadSound(SoundParams(name, kSoundGroupSounds, 1.0f, false, 0));
        mMutex.lock();
        id = findIdLocked(name);
    }
    if (!validId(id)) return 0;
    return createAndPlay(id);
}

int SoundManager::createAndPlay(int id) {
    ScopedLock lock(&mMutex);
    if (!mInitialized || !validId(id)) return 0;
    return createSound(mSounds[id]);
}

SoundResource* SoundManager::getResource(int id) {
    ScopedLock lock(&mMutex);
    // No reference is added, so the pointer lasts only as long as the sound stays loaded.
    return validId(id) ? mSounds[id] : nullptr;
}

void SoundManager::setSoundLooped(int id, bool looped) {
    if (validId(id) && mSounds[id] != nullptr) mSounds[id]->mLooped = looped;
}

// --- Sources ---

bool SoundManager::queueAccepts(const SoundResource* resource) {
    // Finished and stopped sources are silent: they hold no place in the queue.
    mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(), [](SoundSource* s) { return !s->isPlaying(); }),
                 mQueue.end());
    if (static_cast<int>(mQueue.size()) < kQueueLength) return true;
    // A full queue admits a sound only if its key is strictly greater than that of the last entry.
    // With the last at volume 0.5 and priority 4, key 2, a new sound of volume 1 needs priority 3;
    // priority 2 merely ties and is refused.
    const float newKey = static_cast<float>(static_cast<unsigned>(resource->mPriority)) * resource->mVolume;
    return queueKey(mQueue.back()) < newKey;
}

int SoundManager::createSound(SoundResource* resource) {
    ScopedLock lock(&mMutex);
    if (!mInitialized) return 0;
    if (resource == nullptr) {
        log("WARNING: SoundManager::createSound Bad sound resource ptr!");
        return 0;
    }
    if (resource->mGroup == kSoundGroupSounds && !queueAccepts(resource)) {
        log("ERROR: SoundManager::createSound Sound can not be queued");
        return 0;
    }
    int handle = 0;
    for (int tried = 0, candidate = mLastHandle + 1; tried < kSourceSlots; ++tried, ++candidate) {
        // The mask replaces a modulo and works only while kSourceSlots is a power of two: with 16
        // slots, 16 & 15 wraps to 0, which is then skipped.
        candidate &= kSourceSlots - 1;
        if (candidate == 0 || mSources[candidate] != nullptr) continue;
        handle = candidate;
        break;
    }
    if (handle == 0) {
        log("ERROR: SoundManager::createSound Can't play sound");
        return 0;
    }
    SoundSource* source = takeFromPool(resource);
    mSources[handle] = source;
    // A handle may be used again for another source; a caller who keeps the generation with it can
    // tell the two apart. An empty slot has generation 0.
    mGenerations[handle] = ++mLastGeneration;
    source->play();
    mLastHandle = handle;
    insertIntoQueue(source);
    return handle;
}

void SoundManager::removeFromQueue(SoundSource* source) {
    mQueue.erase(std::remove(mQueue.begin(), mQueue.end(), source), mQueue.end());
}

void SoundManager::insertIntoQueue(SoundSource* source) {
    if (source->getGroup() != kSoundGroupSounds) return;
    removeFromQueue(source);
    // Put in front before a stable sort, so that among equal keys the newest sound comes first.
    mQueue.insert(mQueue.begin(), source);
    std::stable_sort(mQueue.begin(), mQueue.end(),
                     [](const SoundSource* a, const SoundSource* b) { return queueKey(a) > queueKey(b); });
    while (static_cast<int>(mQueue.size()) > kQueueLength) {
        SoundSource* last = mQueue.back();
        // A displaced source leaves the queue but keeps its slot until update finds it finished.
        // With mVolume at 0, later gain changes don't make it audible again.
        last->mVolume = 0.0f;
        last->release();
        mQueue.pop_back();
    }
    // Each place further back is quieter by 0.2: the first source gets 1.0, the second 0.8, the
    // third 0.6.
    float volume = 1.0f;
    for (SoundSource* queued : mQueue) {
        queued->applyVolume(volume);
        volume -= 0.2f;
    }
}

void SoundManager::freeSlot(int handle) {
    SoundSource* source = mSources[handle];
    // Must happen before the source is destroyed, or the queue would hold a dangling pointer.
    removeFromQueue(source);
    returnToPool(source);
    mSources[handle] = nullptr;
    mGenerations[handle] = 0;
}

SoundSource* SoundManager::getSource(int handle) {
    ScopedLock lock(&mMutex);
    return validHandle(handle) ? mSources[handle] : nullptr;
}

uint32_t SoundManager::getSourceGeneration(int handle) {
    ScopedLock lock(&mMutex);
    return validHandle(handle) ? mGenerations[handle] : 0;
}

std::vector<SoundSource*> SoundManager::getQueue() {
    ScopedLock lock(&mMutex);
    return mQueue;
}

int SoundManager::stop(int handle) {
    ScopedLock lock(&mMutex);
    if (!mInitialized || !validHandle(handle) || mSources[handle] == nullptr) return 1;
    // The slot stays occupied; update frees it later.
    mSources[handle]->stop();
    return 0;
}

int SoundManager::setSourceVolume(int handle, float volume) {
    ScopedLock lock(&mMutex);
    if (!mInitialized || !validHandle(handle) || mSources[handle] == nullptr) return 1;
    mSources[handle]->applyVolume(volume);
    return 0;
}

bool SoundManager::isPlaying(int handle) {
    ScopedLock lock(&mMutex);
    if (!mInitialized || !validHandle(handle) || mSources[handle] == nullptr) return false;
    return mSources[handle]->isPlaying();
}

void SoundManager::stopAll() {
    ScopedLock lock(&mMutex);
    for (SoundSource* source : mSources)
        if (source != nullptr) source->stop();
}

void SoundManager::stopGroup(int group) {
    ScopedLock lock(&mMutex);
    for (SoundSource* source : mSources)
        if (source != nullptr && source->mResource != nullptr && source->mResource->mGroup == group) source->stop();
}

// --- Volumes ---

float SoundManager::getMasterGain() const {
    const bool active = mActiveFlag == nullptr || *mActiveFlag != 0;
    return mMasterFactor * (active ? 1.0f : 0.0f);
}

float SoundManager::getGroupVolume(int group) {
    ScopedLock lock(&mMutex);
    if (!mInitialized) return 0.0f;
    return ownGroup(group) ? mGroupVolumes[group] : 1.0f;
}

void SoundManager::setGroupVolume(int group, float volume) {
    ScopedLock lock(&mMutex);
    // The user's setting is kept apart from the volume in force, so a running filter can scale it
    // and restore it at the end.
    if (ownGroup(group)) mUserVolumes[group] = volume;
    setGroupVolumeFor(group, volume);
}

void SoundManager::setGroupVolumeFor(int group, float volume) {
    ScopedLock lock(&mMutex);
    if (ownGroup(group)) mGroupVolumes[group] = volume;
    // Applies every source's own volume again, so that sounds already playing pick up the change.
    applyAllGains();
}

void SoundManager::applyAllGains() {
    for (SoundSource* source : mSources)
        if (source != nullptr) source->applyVolume(source->mVolume);
}

void SoundManager::updateListenerGain() {
    ScopedLock lock(&mMutex);
    if (mInitialized) mDevice.updateListenerGain(mActiveFlag);
}

// --- Volume filters ---

void SoundManager::startVolumeFilter(int group, float fadeOut, float hold, float fadeIn) {
    if (!ownGroup(group)) return;
    VolumeFilter& filter = mFilters[group];
    filter.elapsed = 0.0f;
    filter.duration = fadeOut + hold + fadeIn;
    filter.fadeOut = fadeOut;
    filter.hold = hold;
    filter.fadeIn = fadeIn;
    filter.group = group;
    // Restarting a filter that is still running goes back to time 0 without taking the faded
    // volume for the original one.
    if (!filter.active) filter.savedVolume = getGroupVolume(group);
    filter.active = true;
    advanceFilter(filter, 0.0f);
}

void SoundManager::startVolumeFilterAllGroups(float fadeOut, float hold, float fadeIn) {
    for (int group = 0; group < kGroupCount; ++group) startVolumeFilter(group, fadeOut, hold, fadeIn);
}

void SoundManager::stopVolumeFilter(int group) {
    if (ownGroup(group)) stopFilter(mFilters[group]);
}

void SoundManager::stopVolumeFilters() {
    for (VolumeFilter& filter : mFilters) stopFilter(filter);
}

void SoundManager::advanceFilter(VolumeFilter& filter, float dt) {
    if (!filter.active) return;
    filter.elapsed += dt;
    // Past the end the user's volume is restored. With fadeOut 1, hold 2, fadeIn 1 and a user
    // volume of 0.8, the group is at 0.4 after 0.5 s, at 0 after 2 s, at 0.4 again after 3.5 s,
    // and back at 0.8 beyond 4 s. A fade of length 0 never reaches its division, since its
    // interval is empty.
    if (filter.duration < filter.elapsed) {
        stopFilter(filter);
        return;
    }
    const float t = filter.elapsed;
    const float holdEnd = filter.fadeOut + filter.hold;
    float factor = 1.0f;
    if (t < filter.fadeOut)
        factor = 1.0f - t / filter.fadeOut;
    else if (filter.fadeOut < t && t < holdEnd)
        factor = 0.0f;
    else if (holdEnd < t && t < filter.duration)
        factor = std::min(filter.fadeIn, t - holdEnd) / filter.fadeIn;
    // The fade works on what the user set now, so an options change made meanwhile holds.
    ScopedLock lock(&mMutex);
    setGroupVolumeFor(filter.group, mUserVolumes[filter.group] * factor);
}

void SoundManager::stopFilter(VolumeFilter& filter) {
    if (filter.active) {
        ScopedLock lock(&mMutex);
        setGroupVolumeFor(filter.group, mUserVolumes[filter.group]);
    }
    filter.active = false;
}

// --- Frame ---

void SoundManager::update() {
    ScopedLock lock(&mMutex);
    if (!mInitialized) return;
    mDevice.updateListenerGain(mActiveFlag);
    for (int handle = 0; handle < kSourceSlots; ++handle) {
        SoundSource* source = mSources[handle];
        if (source == nullptr) continue;
        // A source with an age up to 5 is kept even if it doesn't report playing yet, which gives
        // it a few updates to start. The age stops at 10, well past that limit.
        if (source->mAge <= 5 || source->isPlaying()) {
            source->refill();
            if (source->mAge < 10) ++source->mAge;
        } else {
            freeSlot(handle);
        }
    }
    TimerManager* timers = TimerManager::getInstancePtr();
    // Without a timer manager no time passes, and the filters hold their position.
    const float dt = timers != nullptr ? timers->getDelta() : 0.0f;
    for (VolumeFilter& filter : mFilters) advanceFilter(filter, dt);
}

}  // namespace QN
