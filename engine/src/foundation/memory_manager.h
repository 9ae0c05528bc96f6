#pragma once

#include <cstddef>
#include <map>

#include "foundation/mutex.h"
#include "foundation/singleton.h"

namespace QN {

// Allocation bookkeeping, created first and deleted last. Nothing records allocations in
// this build, so the map stays empty and the report has nothing to say.
class MemoryManager : public Singleton<MemoryManager> {
public:
    MemoryManager();
    ~MemoryManager() override;

    // Creates the instance unless one exists.
    static MemoryManager* createMemoryManager();
    // The end of the run: the instance must exist; reports, deletes it and clears it.
    static void destroyMemoryManager();

    // End-of-run report over the records; does nothing.
    void reportMemoryLeaks();

    size_t getRecordCount();
    bool isEnabled() const { return mEnabled != 0; }

private:
    // Reserved for allocation records: address to size.
    std::map<const void*, size_t> mRecords;
    Mutex mLock;
    int mEnabled;
};

}  // namespace QN
