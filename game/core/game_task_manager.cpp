/*
 * Runs queued tasks from two lists, one that runs even while the manager is busy and one that
 * waits. Tasks are built in slots from allocTask() and handed over by queueing; the manager then
 * destroys them after their run, when a list is full, or in clear(). update() runs the immediate
 * list before the deferred one, and runAll() empties both whatever the gate says.
 */
#include "game_task_manager.h"

#include "foundation/log_system.h"

namespace HOG {

namespace {

// A free slot keeps the index of the next free one in its first bytes, with -1 as the end.
int32_t readLink(const unsigned char* slot) {
    int32_t next = -1;
    std::memcpy(&next, slot, sizeof(next));
    return next;
}

void writeLink(unsigned char* slot, int32_t next) { std::memcpy(slot, &next, sizeof(next)); }

}  // namespace

GameTaskManager::GameTaskManager(GameTaskGate* gate) : mGate(gate) {
    mSlots = static_cast<unsigned char*>(::operator new(kSlotSize * kPoolSlots, std::align_val_t(kSlotAlign)));
    // Chains the slots in order, 0 to 1 to 2, and ends the last with -1.
    for (int32_t i = 0; i < kPoolSlots; ++i) writeLink(mSlots + kSlotSize * i, i + 1 < kPoolSlots ? i + 1 : -1);
    mFreeHead = 0;
    mFreeCount = kPoolSlots;
}

// Queued tasks live in the slots, so they are destroyed before the memory goes.
GameTaskManager::~GameTaskManager() {
    clear();
    ::operator delete(mSlots, std::align_val_t(kSlotAlign));
}

void* GameTaskManager::allocTask() {
    if (mFreeHead < 0) {
        QN::log("WARINIG: GameTaskManager::allocTask(), failed to allocate memory for task on pool");
        return nullptr;
    }
    unsigned char* slot = mSlots + kSlotSize * mFreeHead;
    mFreeHead = readLink(slot);
    --mFreeCount;
    return slot;
}

void GameTaskManager::freeTask(void* slot) {
    auto* bytes = static_cast<unsigned char*>(slot);
    // A pointer outside the pool is ignored.
    if (bytes < mSlots || bytes >= mSlots + kSlotSize * kPoolSlots) return;
    // The division rounds down, so a pointer into the middle of a slot still finds that slot's
    // start.
    const auto index = static_cast<int32_t>((bytes - mSlots) / kSlotSize);
    unsigned char* start = mSlots + kSlotSize * index;
    writeLink(start, mFreeHead);
    mFreeHead = index;
    ++mFreeCount;
}

QN::IFunction* GameTaskManager::queue(QN::IFunction* task) {
    if (isBusy()) {
        addTask(task);
    } else {
        addImmediateTask(task);
    }
    return task;
}

void GameTaskManager::addTask(QN::IFunction* task) { add(mDeferred, task); }

void GameTaskManager::addImmediateTask(QN::IFunction* task) { add(mImmediate, task); }

// Takes over the task: if the list is full, it is destroyed here without having run.
void GameTaskManager::add(TaskList& list, QN::IFunction* task) {
    if (task == nullptr) return;
    if (list.count >= kListSize) {
        QN::log("WARNING: GameTaskManager::addTask(...) not enough space for task");
        destroyTask(task);
        return;
    }
    if (!list.queueInFront) {
        list.tasks[list.count] = task;
    } else {
        // A task queued by the running one runs next.
        std::memmove(&list.tasks[1], &list.tasks[0], sizeof(list.tasks[0]) * static_cast<size_t>(list.count));
        // With B and C waiting, a running task that adds X and then Y leaves Y, X, B, C, so the
        // latest addition runs first.
        list.tasks[0] = task;
    }
    ++list.count;
}

void GameTaskManager::update() {
    View* topView = mGate != nullptr ? mGate->getTopView() : nullptr;
    runList(mImmediate, topView, true, false);
    // Asked again after the immediate tasks, since they may have changed the state.
    if (!isBusy()) runList(mDeferred, topView, false, false);
}

void GameTaskManager::runAll() {
    // Either list may refill the other, so both are checked until empty. It ends once tasks stop
    // adding new ones.
    while (mImmediate.count > 0 || mDeferred.count > 0) {
        runList(mImmediate, nullptr, true, true);
        runList(mDeferred, nullptr, true, true);
    }
}

void GameTaskManager::runList(TaskList& list, View* topView, bool ignoreBusy, bool ignoreAll) {
    // A run from inside a task of this list gives the outer task its queueing back.
    const bool outerQueueInFront = list.queueInFront;
    // The count is read again after every task: tasks it adds run in this pass.
    while (list.count > 0) {
        if (!ignoreAll) {
            if (!ignoreBusy && isBusy()) break;
            // Checked before each task, so the rest stay queued for a later update once the view
            // that was on top is no longer active.
            if (topView != nullptr && mGate != nullptr && !mGate->isViewActive(topView)) break;
        }
        QN::IFunction* task = list.tasks[0];
        // The task leaves the list before it runs, so a nested run or clear() cannot reach it a
        // second time.
        --list.count;
        std::memmove(&list.tasks[0], &list.tasks[1], sizeof(list.tasks[0]) * static_cast<size_t>(list.count));
        list.tasks[list.count] = nullptr;
        // With nothing waiting there is nothing to overtake, so additions are appended in their
        // own order.
        list.queueInFront = list.count > 0;
        task->callBound();
        destroyTask(task);
    }
    list.queueInFront = outerQueueInFront;
}

void GameTaskManager::destroyTask(QN::IFunction* task) {
    // The destructor must come first, because freeTask() overwrites the start of the slot with a
    // link.
    task->~IFunction();
    freeTask(task);
}

void GameTaskManager::destroyAll(TaskList& list) {
    for (int32_t i = 0; i < list.count; ++i) {
        destroyTask(list.tasks[i]);
        list.tasks[i] = nullptr;
    }
    list.count = 0;
    list.queueInFront = false;
}

void GameTaskManager::clear() {
    destroyAll(mImmediate);
    destroyAll(mDeferred);
}

}  // namespace HOG
