/*
 * Controls the lifetime of one bookkeeping object whose record map is counted under a recursive
 * lock.
 */
#include "foundation/memory_manager.h"

namespace QN {

MemoryManager::MemoryManager() : mEnabled(1) { mLock.init(1); }

MemoryManager::~MemoryManager() { mEnabled = 0; }

MemoryManager* MemoryManager::createMemoryManager() {
    // The pointer is not kept here; the Singleton base has to publish it for the return below.
    if (getInstancePtr() == nullptr) new MemoryManager();
    return getInstancePtr();
}

void MemoryManager::destroyMemoryManager() {
    MemoryManager* manager = getInstance();
    manager->reportMemoryLeaks();
    delete manager;
}

void MemoryManager::reportMemoryLeaks() {}

size_t MemoryManager::getRecordCount() {
    ScopedLock lock(&mLock);
    return mRecords.size();
}

}  // namespace QN
