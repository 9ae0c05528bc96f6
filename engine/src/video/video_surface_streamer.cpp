#include "video/video_surface_streamer.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "content_io/file_system.h"
#include "video/video_surface.h"

namespace QN {

namespace {

// While a surface plays but no frame is due, the thread waits at least this long, so it
// never spins a core; and no longer than this while nothing plays.
constexpr float kShortestWait = 0.001f;
constexpr float kIdleWait = 0.1f;

}  // namespace

VideoSurfaceStreamer::VideoSurfaceStreamer() {
    mLock.init(1);
    mPassLock.init(1);
    mThread.start(&VideoSurfaceStreamer::decodeThread, this);
}

VideoSurfaceStreamer::~VideoSurfaceStreamer() {
    {
        std::lock_guard<std::mutex> wait(mWaitLock);
        mStop = true;
    }
    mWake.notify_all();
    mThread.join();
}

VideoSurface* VideoSurfaceStreamer::createSurface(const char* name) {
    ScopedLock lock(&mLock);
    if (mSurfaceCount >= kMaxSurfaces || name == nullptr) return nullptr;
    FileSystem* fileSystem = FileSystem::getInstancePtr();
    File* file = fileSystem != nullptr ? fileSystem->open(name, "default") : nullptr;
    if (file == nullptr) return nullptr;
    VideoSurface* surface = new VideoSurface();
    if (surface->open(file) != 0) {
        delete surface;
        return nullptr;
    }
    // Before the thread can see it, so no time passes on the stopwatch.
    if (mClockSource) surface->setClockSource(mClockSource);
    mSurfaces[mSurfaceCount++] = surface;
    mWake.notify_all();
    return surface;
}

int VideoSurfaceStreamer::releaseSurface(VideoSurface* surface) {
    // The pass lock first: the surface may be in the middle of a decode.
    ScopedLock pass(&mPassLock);
    ScopedLock lock(&mLock);
    VideoSurface** end = mSurfaces + mSurfaceCount;
    VideoSurface** it = std::find(mSurfaces, end, surface);
    if (surface == nullptr || it == end) return 1;
    delete surface;
    std::move(it + 1, end, it);
    --mSurfaceCount;
    mSurfaces[mSurfaceCount] = nullptr;
    return 0;
}

void VideoSurfaceStreamer::uploadFrames() {
    ScopedLock lock(&mLock);
    for (int i = 0; i < mSurfaceCount; ++i) mSurfaces[i]->uploadFrame();
}

void VideoSurfaceStreamer::setClockSource(std::function<double()> source) {
    ScopedLock lock(&mLock);
    mClockSource = std::move(source);
}

void VideoSurfaceStreamer::setApplicationActive(bool active) {
    mApplicationActive = active;
    if (active) mWake.notify_all();
}

int VideoSurfaceStreamer::getSurfaceCount() {
    ScopedLock lock(&mLock);
    return mSurfaceCount;
}

float VideoSurfaceStreamer::decodePass() {
    ScopedLock pass(&mPassLock);
    VideoSurface* surfaces[kMaxSurfaces];
    int count = 0;
    {
        // Only the table is read under the streamer lock; release waits on the pass lock.
        ScopedLock lock(&mLock);
        count = mSurfaceCount;
        std::copy(mSurfaces, mSurfaces + count, surfaces);
    }
    const bool active = mApplicationActive.load();
    float wait = -1.0f;
    for (int i = 0; i < count; ++i) {
        VideoSurface* surface = surfaces[i];
        if (surface->isPlaying() && !surface->isFinished() && active) {
            surface->runClock();
            const int before = surface->getFramesDecoded();
            surface->advance();
            float next = 0.0f;
            if (surface->getFramesDecoded() == before) {
                next = surface->getTimeToNextFrame();
                if (next < 0.0f) continue;
                // Due but held back (its last frame waits for upload): look again soon.
                next = std::max(next, kShortestWait);
            }
            wait = wait < 0.0f ? next : std::min(wait, next);
        } else {
            surface->pauseClock();
        }
    }
    return wait;
}

void VideoSurfaceStreamer::waitForWork(float seconds) {
    std::unique_lock<std::mutex> wait(mWaitLock);
    const auto duration = std::chrono::duration<float>(seconds);
    mWake.wait_for(wait, duration, [this] { return mStop.load(); });
}

void VideoSurfaceStreamer::decodeThread(void* argument) {
    VideoSurfaceStreamer* streamer = static_cast<VideoSurfaceStreamer*>(argument);
    while (!streamer->mStop.load()) {
        const float next = streamer->decodePass();
        // A decoded frame: go on at once, the next may be due too (catching up).
        if (next == 0.0f) continue;
        if (next < 0.0f) {
            streamer->waitForWork(kIdleWait);
        } else {
            streamer->waitForWork(std::clamp(next, kShortestWait, kIdleWait));
        }
    }
}

}  // namespace QN
