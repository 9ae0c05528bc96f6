#include "view_streamer.h"

#include <algorithm>
#include <chrono>

#include "game_state/view.h"
#include "game_task_manager.h"
#include "inventory_item_factory.h"
#include "foundation/log_system.h"
#include "data_readers/xml_data_reader.h"

namespace HOG {

ViewStreamer::ViewStreamer() {
    mStateMutex.init(1);
    mTaskMutex.init(1);
    mPictureMutex.init(1);
    loadConfig();
}

ViewStreamer::~ViewStreamer() { stop(); }

int ViewStreamer::loadConfig() {
    QN::XmlDataReader reader;
    if (!reader.load("view_streamer_config_xml", "default") || !reader.openTable("config")) return 1;
    auto readInt = [&reader](const char* key) {
        int value = 0;
        return reader.getInt(key, &value) ? value : kMissingKeyValue;
    };
    mMaxLoadedViewCount = static_cast<uint32_t>(readInt("maxLoadedViewCount"));
    mMaxStreamingDepth = static_cast<uint32_t>(readInt("maxStreamingDepth"));
    return 0;
}

int ViewStreamer::start() {
    if (mThread.isCreated()) return 0;
    return mThread.start(&ViewStreamer::threadFunc, this);
}

void ViewStreamer::stop() {
    {
        std::lock_guard<std::mutex> guard(mWakeMutex);
        mStop.store(1);
    }
    mWake.notify_all();
    mThread.join();
}

void ViewStreamer::wake() {
    // Without the lock and relaxed: the wake must not order the two threads' work, which the
    // game's own frames do not either, or ThreadSanitizer would miss races behind it. A wake
    // that comes just before the thread begins to wait is lost, and that sleep runs its time.
    mWakeRequested.store(true, std::memory_order_relaxed);
    mWake.notify_all();
}

void ViewStreamer::threadFunc(void* self) {
    ViewStreamer* streamer = static_cast<ViewStreamer*>(self);
    while (!streamer->isStopped()) streamer->sleepUnlessStopped(streamer->runOnce());
}

void ViewStreamer::sleepUnlessStopped(unsigned milliseconds) {
    if (milliseconds == 0) {
        // Still lets the other threads in between back-to-back passes.
        QN::sleep(0);
        return;
    }
    std::unique_lock<std::mutex> guard(mWakeMutex);
    mWake.wait_for(guard, std::chrono::milliseconds(milliseconds),
                   [this] { return isStopped() || mWakeRequested.load(std::memory_order_relaxed); });
    mWakeRequested.store(false, std::memory_order_relaxed);
}

unsigned ViewStreamer::runOnce() {
    if (isPaused()) return kPausedSleepMs;
    return runPass() != 0 ? kBusySleepMs : kIdleSleepMs;
}

uint32_t ViewStreamer::runPass() {
    QN::ScopedLock lock(&mStateMutex);
    runBackgroundTasks();
    buildLoadingQueue();
    releaseUnusedResources();
    processLoadingQueue();
    // Relaxed, like the wake: counting passes orders nothing.
    mPassCount.fetch_add(1, std::memory_order_relaxed);
    return mPending.load();
}

// ---------------------------------------------------------------------------------------
// Background jobs

int32_t ViewStreamer::addJob(std::unique_ptr<QN::IFunction> work, std::unique_ptr<QN::IFunction> done,
                             void* argument) {
    QN::ScopedLock lock(&mTaskMutex);
    const int32_t id = mNextJobId++;
    mJobs.push_back(Job{std::move(work), std::move(done), argument, id});
    return id;
}

int32_t ViewStreamer::removeBackgroundTask(int32_t id) {
    QN::ScopedLock lock(&mTaskMutex);
    auto found = std::find_if(mJobs.begin(), mJobs.end(), [id](const Job& job) { return job.id == id; });
    if (found == mJobs.end()) return 1;
    mJobs.erase(found);
    return 0;
}

size_t ViewStreamer::getBackgroundTaskCount() const {
    QN::ScopedLock lock(&mTaskMutex);
    return mJobs.size();
}

void ViewStreamer::runBackgroundTasks() {
    // Taken out under the lock and run outside it: a job may queue another (it waits for the
    // next pass), and the main thread never waits on a running job to add or remove one.
    std::vector<Job> jobs;
    {
        QN::ScopedLock lock(&mTaskMutex);
        jobs.swap(mJobs);
    }
    for (Job& job : jobs) {
        job.work->callBound();
        job.done->callBound();
    }
}

// ---------------------------------------------------------------------------------------
// The loading queue

void ViewStreamer::buildLoadingQueue() {
    mVisited = 0;
    mQueueLength = 0;
    View* top = mTopViewSource != nullptr ? mTopViewSource->getTopView() : nullptr;
    // A top view that keeps its resources keeps the wishes of the pass before it as well.
    if (mViews != nullptr && (top == nullptr || !top->getDoNotUnloadResources())) {
        for (View* view : *mViews) view->setWanted(view->getDoNotUnloadResources());
    }
    queueNeighbourhood(top, 0);
    if (mViews == nullptr) return;
    for (View* view : *mViews) {
        if (view->getDoNotUnloadResources()) putViewToLoadingQueue(view, 1);
    }
}

void ViewStreamer::queueNeighbourhood(View* view, uint32_t depth) {
    if (view == nullptr || mVisited >= mMaxLoadedViewCount) return;
    view->setWanted(true);
    putViewToLoadingQueue(view, depth);
    ++mVisited;
    const int32_t count = view->getNeighbourCount();
    // Close-ups first, one step nearer than the locations around.
    for (int pass = 0; pass < 2; ++pass) {
        const bool closeups = pass == 0;
        for (int32_t i = 0; i < count; ++i) {
            if (mVisited >= mMaxLoadedViewCount) return;
            View* neighbour = view->getNeighbour(i);
            if (neighbour->isCloseup() != closeups || neighbour->isWanted()) continue;
            neighbour->setWanted(true);
            putViewToLoadingQueue(neighbour, depth + (closeups ? 1 : 2));
            ++mVisited;
        }
    }
    if (depth + 1 >= mMaxStreamingDepth) return;
    for (int32_t i = 0; i < count; ++i) queueNeighbourhood(view->getNeighbour(i), depth + 1);
}

void ViewStreamer::putViewToLoadingQueue(View* view, uint32_t depth) {
    if (mQueueLength >= kQueueLimit) {
        QN::log("ERROR: %s Loading queue overflow", "HOG::ViewStreamer::putViewToLoadingQueue");
        return;
    }
    for (uint32_t i = 0; i < mQueueLength; ++i) {
        if (mQueue[i].view != view) continue;
        // The walk comes back to views it has passed; the nearest way in decides, so the
        // top view and its close-ups stay at the front.
        mQueue[i].depth = std::min(mQueue[i].depth, depth);
        return;
    }
    mQueue[mQueueLength++] = QueueEntry{view, depth};
}

void ViewStreamer::processLoadingQueue() {
    std::stable_sort(mQueue, mQueue + mQueueLength,
                     [](const QueueEntry& a, const QueueEntry& b) { return a.depth < b.depth; });
    if (mViews != nullptr) {
        for (View* view : *mViews) {
            if (view->isLoaded() && !view->isWanted()) view->unload();
        }
    }
    for (uint32_t i = 0; i < mQueueLength; ++i) {
        View* view = mQueue[i].view;
        if (!view->isWanted() || view->isLoaded()) continue;
        view->load();
        break;
    }
    uint32_t pending = 0;
    if (mViews != nullptr) {
        for (const View* view : *mViews) {
            if (view->isWanted() && !view->isLoaded()) ++pending;
        }
    }
    mPending.store(pending);
}

// ---------------------------------------------------------------------------------------
// Item pictures

size_t InventoryItemPictures::getItemCount() const { return mDefinitions->getItems().size(); }

bool InventoryItemPictures::isItemPresent(size_t index) const { return mDefinitions->getItems()[index]->isPresent(); }

bool InventoryItemPictures::isPictureLoaded(size_t index) const {
    return mDefinitions->getItems()[index]->isSpriteLoaded();
}

void InventoryItemPictures::loadPicture(size_t index) { mDefinitions->loadSprite(mDefinitions->getItems()[index]); }

void InventoryItemPictures::releasePicture(size_t index) {
    mDefinitions->releaseSprite(mDefinitions->getItems()[index]);
}

void ViewStreamer::releaseUnusedResources() {
    if (mItemPictures == nullptr) return;
    QN::ScopedLock lock(&mPictureMutex);
    const size_t count = mItemPictures->getItemCount();
    for (size_t i = 0; i < count; ++i) {
        const bool present = mItemPictures->isItemPresent(i);
        const bool loaded = mItemPictures->isPictureLoaded(i);
        if (!present && loaded) {
            // The interface may be drawing it this very moment: the main thread lets go.
            if (std::find(mHandedOverPictures.begin(), mHandedOverPictures.end(), i) == mHandedOverPictures.end()) {
                mHandedOverPictures.push_back(i);
            }
        } else if (present && !loaded) {
            mItemPictures->loadPicture(i);
        }
    }
}

void ViewStreamer::releaseHandedOverPictures() {
    // Never waits for a pass that is loading pictures: the next frame tries again.
    if (mItemPictures == nullptr || mPictureMutex.tryLock() != 0) return;
    const size_t count = mItemPictures->getItemCount();
    for (size_t index : mHandedOverPictures) {
        // An item carried again since keeps its picture; a loaded save game may have left
        // fewer definitions than there were.
        if (index < count && !mItemPictures->isItemPresent(index) && mItemPictures->isPictureLoaded(index)) {
            mItemPictures->releasePicture(index);
        }
    }
    mHandedOverPictures.clear();
    mPictureMutex.unlock();
}

}  // namespace HOG
