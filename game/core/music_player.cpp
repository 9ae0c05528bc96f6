/*
 * Keeps one track playing by drawing a random one, loading it in the background and drawing again
 * when it ends. start() leads through playRandomTrack to loadTrackAsync; the streamer runs
 * loadSoundResource and then onTrackLoaded, which calls playTrack. update() later sees the source
 * stop, releases the sound and draws the next. The mutex guards the shared state, and mLoad tells
 * the wanted load from stale ones. loadConfig has to succeed before start, which otherwise has no
 * track to choose.
 */
#include "music_player.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "data_readers/xml_data_reader.h"
#include "foundation/function.h"
#include "foundation/log_system.h"
#include "foundation/random.h"
#include "sound_system/sound_manager.h"
#include "sound_system/sound_params.h"
#include "view_streamer.h"

namespace HOG {

namespace {

// Cuts the name to 63 characters and always terminates it. The source must not be null.
void copyName(char (&to)[MusicPlayer::kNameSize], const char* from) {
    const size_t length = std::min(std::strlen(from), MusicPlayer::kNameSize - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

}  // namespace

MusicPlayer::MusicPlayer() { mMutex.init(1); }

MusicPlayer::~MusicPlayer() {
    // Locked exactly once: the wait below releases one level of this recursive mutex, and a second
    // level would keep onTrackLoaded out for good.
    mMutex.lock();
    // Whatever arrives from now on is stale and lets its sound go.
    mLoad = nullptr;
    for (auto it = mRequests.begin(); it != mRequests.end();) {
        // A task taken off the queue never reaches its done half, so its request has to be erased
        // here or the wait below would not end.
        const bool removed = mViewStreamer == nullptr || mViewStreamer->removeBackgroundTask((*it)->taskId) == 0;
        it = removed ? mRequests.erase(it) : it + 1;
    }
    // The rest are running on the streamer's thread; their done half frees them.
    while (!mRequests.empty()) mLoadFinished.wait(mMutex);
    mMutex.unlock();
    QN::SoundManager* sounds = QN::SoundManager::getInstancePtr();
    if (sounds == nullptr) return;
    for (Track& track : mTracks) {
        if (track.soundId != 0) sounds->releaseSound(track.soundId);
        track.soundId = 0;
    }
}

void MusicPlayer::setViewStreamer(ViewStreamer* streamer) {
    QN::ScopedLock lock(&mMutex);
    mViewStreamer = streamer;
}

// A missing file or section leaves mConfigured at 0, so the call can be repeated. Tracks past the
// sixteenth are not read.
int MusicPlayer::loadConfig() {
    QN::ScopedLock lock(&mMutex);
    if (mConfigured != 0) return 1;
    QN::XmlDataReader reader;
    if (!reader.load("music_player_config_xml", "default") || !reader.openTable("MusicPlayerConfig")) return 1;
    float period = 0.0f;
    mCheckPeriod = reader.getFloat("CheckPeriod", &period) ? period : kDefaultCheckPeriod;
    if (!reader.openTable("TrackList")) return 1;
    for (auto it = reader.begin(); it != reader.end() && mTrackCount < kMaxTracks; ++it) {
        std::string name;
        reader.getString("filename", &name);
        copyName(mTracks[mTrackCount++].name, name.c_str());
    }
    mConfigured = 1;
    return 0;
}

// Does no more than set the flag while a track is current or loading, so repeated calls do not
// start a second one. The nested calls lock again, which the recursive mutex allows.
void MusicPlayer::start() {
    QN::ScopedLock lock(&mMutex);
    mStarted = 1;
    if (mLoad == nullptr && mCurrentTrack < 0) playRandomTrack();
}

// Setting mCurrentTrack to -1 makes update() idle. mLastTrack is kept, so the next start still
// avoids repeating the track that was stopped.
void MusicPlayer::stop() {
    QN::ScopedLock lock(&mMutex);
    if (mLoad == nullptr) {
        if (mCurrentTrack >= 0 && mCurrentTrack < mTrackCount) releaseCurrent();
    } else {
        // The load completes on the streamer's thread, plays nothing and releases its sound.
        mLoad = nullptr;
    }
    mCurrentTrack = -1;
    mStarted = 0;
}

void MusicPlayer::update(float dt) {
    QN::ScopedLock lock(&mMutex);
    if (mLoad != nullptr) return;
    mCheckTimer += dt;
    if (mCheckTimer < mCheckPeriod) return;
    // Restarts from zero without carrying the excess: with a period of 1.0 and frames of 0.4 the
    // check falls on every third call. The end of a track can thus be noticed about a period late.
    mCheckTimer = 0.0f;
    if (mCurrentTrack < 0 || mCurrentTrack >= mTrackCount) return;
    QN::SoundManager* sounds = QN::SoundManager::getInstancePtr();
    if (sounds != nullptr && sounds->isPlaying(mTracks[mCurrentTrack].source)) return;
    // Released before the draw, which zeroes soundId; a lone track is therefore loaded afresh each
    // time round.
    releaseCurrent();
    playRandomTrack();
}

void MusicPlayer::playTrack(int32_t index) {
    QN::ScopedLock lock(&mMutex);
    if (index < 0 || index >= mTrackCount) return;
    Track& track = mTracks[index];
    QN::SoundManager* sounds = QN::SoundManager::getInstancePtr();
    track.source = sounds != nullptr ? sounds->createAndPlay(track.soundId) : 0;
    track.playing = 1;
    QN::log("MusicPlayer::playTrack(...), play track: %s", track.name);
    // update() watches mCurrentTrack, while mLastTrack is what the next draw avoids.
    mCurrentTrack = index;
    mLastTrack = index;
}

void MusicPlayer::playRandomTrack() {
    QN::ScopedLock lock(&mMutex);
    if (mTrackCount == 0) return;
    // Starting from the last track forces a new draw when there are several: with three tracks and
    // 1 last, drawing 1 again repeats the loop until 0 or 2 comes. A lone track that has already
    // played is kept without drawing.
    int32_t index = mLastTrack;
    while (index < 0 || (index == mLastTrack && mTrackCount > 1)) index = QN::rand() % mTrackCount;
    if (mTracks[index].soundId != 0) {
        playTrack(index);
    } else {
        loadTrackAsync(index);
    }
}

// Does nothing while a wanted load is pending. Stale loads do not block it, so several requests
// can exist at once.
void MusicPlayer::loadTrackAsync(int32_t index) {
    QN::ScopedLock lock(&mMutex);
    if (mLoad != nullptr || mViewStreamer == nullptr || index < 0 || index >= mTrackCount) return;
    auto request = std::make_unique<LoadRequest>();
    request->track = index;
    request->soundId = 0;
    copyName(request->name, mTracks[index].name);
    // The raw pointer stays valid when mRequests grows, because the vector moves the owning
    // pointers and not the requests.
    mLoad = request.get();
    mRequests.push_back(std::move(request));
    // Its done half waits for this lock, so the id is stored before the request can go.
    mBackgroundTaskId =
        mViewStreamer->addBackgroundTask(QN::Function1<void*, MusicPlayer>(this, &MusicPlayer::loadSoundResource),
                                         QN::Function1<void*, MusicPlayer>(this, &MusicPlayer::onTrackLoaded), mLoad);
    mLoad->taskId = mBackgroundTaskId;
}

// Runs without the lock and touches only its own request, so a slow load does not hold up
// update(). A sound that findSound already knows is not loaded again, and without a sound manager
// soundId stays 0.
void MusicPlayer::loadSoundResource(void* argument) {
    auto* request = static_cast<LoadRequest*>(argument);
    QN::SoundManager* sounds = QN::SoundManager::getInstancePtr();
    if (sounds == nullptr) return;
    request->soundId = sounds->findSound(request->name);
    if (request->soundId != 0) return;
    request->soundId = sounds->loadSound(QN::SoundParams(request->name, kMusicGroup, 1.0f, false, 0));
    QN::log("MusicPlayer::loadSoundResource(void* data), %s", request->name);
}

void MusicPlayer::onTrackLoaded(void* argument) {
    auto* request = static_cast<LoadRequest*>(argument);
    QN::ScopedLock lock(&mMutex);
    // Comparing addresses is enough: a stale request stays allocated until it is erased below, so
    // a newer one cannot share its address.
    if (request == mLoad) {
        mLoad = nullptr;
        mTracks[request->track].soundId = request->soundId;
        playTrack(request->track);
    } else if (request->soundId != 0) {
        // Stopped, or superseded by a newer start, while it loaded.
        if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) sounds->releaseSound(request->soundId);
    }
    // Frees the request, so nothing may read it afterwards. It precedes the notify because the
    // destructor waits for mRequests to become empty.
    eraseRequest(request);
    mLoadFinished.notify_all();
}

// mCurrentTrack must be a valid index, which both callers check. It is left unchanged here, so
// they move on from it themselves.
void MusicPlayer::releaseCurrent() {
    Track& track = mTracks[mCurrentTrack];
    if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) {
        sounds->stop(track.source);
        sounds->releaseSound(track.soundId);
    }
    track.source = 0;
    track.soundId = 0;
    track.playing = 0;
}

void MusicPlayer::eraseRequest(const LoadRequest* request) {
    mRequests.erase(
        std::remove_if(mRequests.begin(), mRequests.end(),
                       [request](const std::unique_ptr<LoadRequest>& owned) { return owned.get() == request; }),
        mRequests.end());
}

bool MusicPlayer::isStarted() const {
    QN::ScopedLock lock(&mMutex);
    return mStarted != 0;
}

bool MusicPlayer::isLoading() const {
    QN::ScopedLock lock(&mMutex);
    return mLoad != nullptr;
}

int32_t MusicPlayer::getTrackCount() const {
    QN::ScopedLock lock(&mMutex);
    return mTrackCount;
}

// Returns a copy, so the caller can read it after the lock is gone; an index out of range gives a
// zeroed track.
MusicPlayer::Track MusicPlayer::getTrack(int32_t index) const {
    QN::ScopedLock lock(&mMutex);
    return index >= 0 && index < mTrackCount ? mTracks[index] : Track{};
}

int32_t MusicPlayer::getCurrentTrack() const {
    QN::ScopedLock lock(&mMutex);
    return mCurrentTrack;
}

int32_t MusicPlayer::getLastTrack() const {
    QN::ScopedLock lock(&mMutex);
    return mLastTrack;
}

float MusicPlayer::getCheckPeriod() const {
    QN::ScopedLock lock(&mMutex);
    return mCheckPeriod;
}

size_t MusicPlayer::getLoadsInFlight() const {
    QN::ScopedLock lock(&mMutex);
    return mRequests.size();
}

}  // namespace HOG
