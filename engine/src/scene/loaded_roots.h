#pragma once

#include <cstddef>

namespace SG {

class ISceneNode;

// The process-wide list of roots the scene loader has made. Loads append on any thread;
// a node leaves it when it is destroyed. Every access takes the list's lock.
void addLoadedRoot(ISceneNode* root);
// Nothing when the node is not in the list.
void removeLoadedRoot(ISceneNode* node);
bool isLoadedRoot(const ISceneNode* node);
size_t getLoadedRootCount();

}  // namespace SG
