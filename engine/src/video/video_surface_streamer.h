// The video surfaces and the one thread that decodes them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "foundation/mutex.h"
#include "foundation/singleton.h"
#include "foundation/thread.h"

namespace QN {

class VideoSurface;

// Owns up to 127 video surfaces and the decoding thread that advances them while the
// application is active. Uploads and drawing stay on the main thread.
//
// Locks: the pass lock is held by the decoding thread for a whole pass and by
// releaseSurface, so a surface is never deleted while it is advanced; the streamer lock
// guards the table and is held only briefly, so the main thread's uploadFrames never
// waits for a frame to decode. Order: pass lock, then streamer lock.
class VideoSurfaceStreamer : public Singleton<VideoSurfaceStreamer> {
public:
    static constexpr int kMaxSurfaces = 127;

    // Starts the decoding thread. Surfaces advance only while the application is active
    // (setApplicationActive); the application keeps that in step with its own flag.
    VideoSurfaceStreamer();
    // Stops and joins the thread. Surfaces still in the table are not deleted.
    ~VideoSurfaceStreamer() override;
    VideoSurfaceStreamer(const VideoSurfaceStreamer&) = delete;
    VideoSurfaceStreamer& operator=(const VideoSurfaceStreamer&) = delete;

    // Opens (name, package "default") as a playing surface; null when 127 exist already,
    // the file is missing or it is not a 4:2:0 Ogg Theora stream.
    VideoSurface* createSurface(const char* name);
    // 0 when the surface was ours and is deleted, 1 when not found.
    int releaseSurface(VideoSurface* surface);
    // Main thread, during frame composition: uploads the frames the thread decoded.
    void uploadFrames();

    // The clock every surface created from here on starts on (tests drive movies by hand);
    // null leaves new surfaces on their stopwatches.
    void setClockSource(std::function<double()> source);

    void setApplicationActive(bool active);
    bool isApplicationActive() const { return mApplicationActive.load(); }
    int getSurfaceCount();

    // The thread's entry; the argument is the streamer.
    static void decodeThread(void* streamer);

private:
    // One pass over the table; the seconds until a playing surface wants its next frame
    // (0 after a decoded frame), negative when none plays.
    float decodePass();
    void waitForWork(float seconds);

    VideoSurface* mSurfaces[kMaxSurfaces] = {};
    int mSurfaceCount = 0;
    std::function<double()> mClockSource;
    Mutex mLock;
    Mutex mPassLock;
    Thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mApplicationActive{false};
    std::mutex mWaitLock;
    std::condition_variable mWake;
};

}  // namespace QN
