// Keeps the views around the player loaded on a thread of its own: the top view first, then
// its close-ups and neighbours up to a depth and a count, and unloads the views nobody
// wants any more. The same loop keeps the item pictures in step with the inventory and
// runs the small background jobs other parts queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/function.h"
#include "foundation/mutex.h"
#include "foundation/thread.h"

namespace HOG {

class GameTaskGate;
class InventoryItemFactory;
class View;

// The item definitions as the pass sees them: pictures follow presence.
class ItemPictures {
public:
    virtual ~ItemPictures() = default;
    // The definitions in list order.
    virtual size_t getItemCount() const = 0;
    virtual bool isItemPresent(size_t index) const = 0;
    virtual bool isPictureLoaded(size_t index) const = 0;
    // On the streaming thread, under the state lock.
    virtual void loadPicture(size_t index) = 0;
    // On the main thread only, where the interface cannot be drawing the picture.
    virtual void releasePicture(size_t index) = 0;
};

// The item definitions' pictures, in the definitions' list order.
class InventoryItemPictures : public ItemPictures {
public:
    explicit InventoryItemPictures(InventoryItemFactory* definitions) : mDefinitions(definitions) {}
    size_t getItemCount() const override;
    bool isItemPresent(size_t index) const override;
    bool isPictureLoaded(size_t index) const override;
    void loadPicture(size_t index) override;
    void releasePicture(size_t index) override;

private:
    InventoryItemFactory* mDefinitions;
};

class ViewStreamer {
public:
    static constexpr uint32_t kQueueSize = 256;
    static constexpr uint32_t kQueueLimit = kQueueSize - 1;
    static constexpr uint32_t kDefaultMaxLoadedViewCount = 16;
    static constexpr uint32_t kDefaultMaxStreamingDepth = 3;
    // What a key missing from a present section reads as.
    static constexpr int kMissingKeyValue = 16;
    static constexpr unsigned kBusySleepMs = 0;
    static constexpr unsigned kIdleSleepMs = 250;
    static constexpr unsigned kPausedSleepMs = 500;

    struct QueueEntry {
        View* view;
        uint32_t depth;
    };

    // Paused, with the configuration of "view_streamer_config_xml".
    ViewStreamer();
    // Stops and joins the thread.
    ~ViewStreamer();
    ViewStreamer(const ViewStreamer&) = delete;
    ViewStreamer& operator=(const ViewStreamer&) = delete;

    // 0 read; 1 when the file or its "config" section is missing (the values stay).
    int loadConfig();

    // Not owned; each may be null (no top view, no views, no items).
    void setTopViewSource(GameTaskGate* source) { mTopViewSource = source; }
    void setViews(const std::vector<View*>* views) { mViews = views; }
    void setItemPictures(ItemPictures* pictures) { mItemPictures = pictures; }

    // 0 when the thread runs (also when it already did); 1 when it could not start.
    int start();
    bool isRunning() const { return mThread.isCreated(); }
    // Ends the loop after its current pass and joins the thread; a sleeping thread wakes.
    void stop();
    bool isStopped() const { return mStop.load() != 0; }
    void setPaused(bool paused) { mPaused.store(paused ? 1 : 0); }
    bool isPaused() const { return mPaused.load() != 0; }
    // Cuts the thread's current or next sleep short, so its next turn starts now. Tests that
    // play frame by frame use it to keep streaming in step with their frames.
    void wake();

    static void threadFunc(void* self);
    // One turn of the loop without its sleep: no pass while paused. Returns the sleep that
    // follows in milliseconds.
    unsigned runOnce();
    // One whole pass under the state lock; returns the wanted views still unloaded.
    uint32_t runPass();

    void putViewToLoadingQueue(View* view, uint32_t depth);

    // Work then done run on the streaming thread with the argument; returns the job's id.
    template <typename W, typename D>
    int32_t addBackgroundTask(const QN::Function1<void*, W>& work, const QN::Function1<void*, D>& done, void* argument) {
        auto boundWork = std::make_unique<QN::Function1<void*, W>>(work);
        auto boundDone = std::make_unique<QN::Function1<void*, D>>(done);
        boundWork->setStored(argument);
        boundDone->setStored(argument);
        return addJob(std::move(boundWork), std::move(boundDone), argument);
    }
    // 0 when a job with that id was waiting and is gone; 1 when none waits.
    int32_t removeBackgroundTask(int32_t id);
    size_t getBackgroundTaskCount() const;

    // Main thread: releases the pictures the passes handed over whose items are still not
    // carried.
    void releaseHandedOverPictures();

    // Held for each whole pass; the save writer and loader take it too.
    QN::Mutex& getStateMutex() { return mStateMutex; }
    uint32_t getMaxLoadedViewCount() const { return mMaxLoadedViewCount; }
    uint32_t getMaxStreamingDepth() const { return mMaxStreamingDepth; }
    void setMaxLoadedViewCount(uint32_t count) { mMaxLoadedViewCount = count; }
    void setMaxStreamingDepth(uint32_t depth) { mMaxStreamingDepth = depth; }
    uint32_t getVisited() const { return mVisited; }
    uint32_t getPending() const { return mPending.load(); }
    // Passes finished since construction, on any thread.
    uint64_t getPassCount() const { return mPassCount.load(std::memory_order_relaxed); }
    uint32_t getQueueLength() const { return mQueueLength; }
    const QueueEntry& getQueueEntry(uint32_t index) const { return mQueue[index]; }

private:
    struct Job {
        std::unique_ptr<QN::IFunction> work;
        std::unique_ptr<QN::IFunction> done;
        void* argument;
        int32_t id;
    };

    // The sleep between turns, cut short by stop.
    void sleepUnlessStopped(unsigned milliseconds);
    int32_t addJob(std::unique_ptr<QN::IFunction> work, std::unique_ptr<QN::IFunction> done, void* argument);
    void runBackgroundTasks();
    void buildLoadingQueue();
    void queueNeighbourhood(View* view, uint32_t depth);
    void releaseUnusedResources();
    void processLoadingQueue();

    QN::Thread mThread;
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    std::atomic<bool> mWakeRequested{false};
    QN::Mutex mStateMutex;
    mutable QN::Mutex mTaskMutex;
    std::atomic<uint8_t> mStop{0};
    std::atomic<uint8_t> mPaused{1};
    uint32_t mMaxLoadedViewCount = kDefaultMaxLoadedViewCount;
    uint32_t mMaxStreamingDepth = kDefaultMaxStreamingDepth;
    uint32_t mVisited = 0;
    std::atomic<uint32_t> mPending{0};
    std::atomic<uint64_t> mPassCount{0};
    QueueEntry mQueue[kQueueSize] = {};
    uint32_t mQueueLength = 0;
    std::vector<Job> mJobs;
    int32_t mNextJobId = 0;

    GameTaskGate* mTopViewSource = nullptr;
    const std::vector<View*>* mViews = nullptr;
    ItemPictures* mItemPictures = nullptr;
    // Pictures whose items left, waiting for the main thread; guarded by its own lock.
    QN::Mutex mPictureMutex;
    std::vector<size_t> mHandedOverPictures;
};

}  // namespace HOG
