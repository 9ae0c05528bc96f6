// The game's background music: the tracks of "music_player_config_xml" played one at a time
// in random order, never the same one twice running when there are several. A track is
// loaded on the view streamer's thread, so decoding never stalls a frame, and released when
// it ends or is stopped, so at most one track is held at a time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/mutex.h"

namespace HOG {

class ViewStreamer;

class MusicPlayer {
public:
    static constexpr int32_t kMaxTracks = 16;
    static constexpr size_t kNameSize = 64;
    static constexpr float kInitialCheckPeriod = 2.0f;
    static constexpr float kDefaultCheckPeriod = 1.0f;
    static constexpr int kMusicGroup = 1;

    struct Track {
        // The sound's logical name, at most kNameSize - 1 characters.
        char name[kNameSize];
        // 1 while its source plays.
        int32_t playing;
        // The loaded sound, 0 when not loaded.
        int32_t soundId;
        // The playing source's handle, 0 when none.
        int32_t source;
    };

    MusicPlayer();
    // Waits for a load the streamer is running; a queued one leaves the streamer's list.
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Not owned; without one, tracks that are not loaded cannot be loaded. It must outlive
    // the player, or have its thread stopped before it goes.
    void setViewStreamer(ViewStreamer* streamer);

    // 0 read; 1 when the file or a section is missing, or when already read.
    int loadConfig();
    void start();
    void stop();
    // The end-of-track check, once per game frame.
    void update(float dt);
    void playTrack(int32_t index);
    void playRandomTrack();
    void loadTrackAsync(int32_t index);

    bool isStarted() const;
    bool isLoading() const;
    int32_t getTrackCount() const;
    Track getTrack(int32_t index) const;
    int32_t getCurrentTrack() const;
    int32_t getLastTrack() const;
    float getCheckPeriod() const;
    // Loads queued or running on the streamer, the current one and any stale ones.
    size_t getLoadsInFlight() const;

private:
    // What one load hands the streamer's thread. Each load has its own, so the main thread
    // never writes one the thread reads; the done half frees it.
    struct LoadRequest {
        int32_t track;
        // Written by the work half.
        int32_t soundId;
        char name[kNameSize];
        int32_t taskId;
    };

    // The two halves of a load, on the streamer's thread.
    void loadSoundResource(void* request);
    void onTrackLoaded(void* request);
    // Stops and releases the current track's sound; the caller holds the lock.
    void releaseCurrent();
    void eraseRequest(const LoadRequest* request);

    ViewStreamer* mViewStreamer = nullptr;
    Track mTracks[kMaxTracks] = {};
    int32_t mTrackCount = 0;
    int32_t mLastTrack = -1;
    int32_t mCurrentTrack = -1;
    float mCheckTimer = 0.0f;
    float mCheckPeriod = kInitialCheckPeriod;
    // Recursive; guards everything here against the load's done half.
    mutable QN::Mutex mMutex;
    std::condition_variable_any mLoadFinished;
    // The load whose track plays when it arrives; null while none runs. A request that
    // arrives while it is not this one is stale: its sound is released.
    LoadRequest* mLoad = nullptr;
    std::vector<std::unique_ptr<LoadRequest>> mRequests;
    uint8_t mConfigured = 0;
    int32_t mBackgroundTaskId = -1;
    uint8_t mStarted = 0;
};

}  // namespace HOG
