#pragma once

#include <list>
#include <queue>
#include <string>

#include "foundation/singleton.h"

namespace QN {

// Groups of resources loaded together: an empty list and an empty queue that nothing
// reads or fills; kept for the record's shape.
class ResourceGroupManager : public Singleton<ResourceGroupManager> {
public:
    ResourceGroupManager() = default;
    ~ResourceGroupManager() override = default;

private:
    [[maybe_unused]] std::list<std::string> mGroups;
    [[maybe_unused]] std::queue<std::string> mQueue;
};

}  // namespace QN
