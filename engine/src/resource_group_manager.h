#pragma once

#include <list>
#include <queue>
#include <string>

#include "singleton.h"

namespace QN {

// Groups of resources loaded together. PENDING(resource groups): nothing uses the list or
// the queue yet.
class ResourceGroupManager : public Singleton<ResourceGroupManager> {
public:
    ResourceGroupManager() = default;
    ~ResourceGroupManager() override = default;

    size_t getGroupCount() const { return mGroups.size(); }
    size_t getQueuedCount() const { return mQueue.size(); }

private:
    std::list<std::string> mGroups;
    std::queue<std::string> mQueue;
};

}  // namespace QN
