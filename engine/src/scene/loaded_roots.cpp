/*
 * Keeps one vector of node pointers behind a mutex. Nodes are compared by address and never
 * dereferenced or owned here, so a node can be removed while it is being destroyed.
 */
#include "scene/loaded_roots.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace SG {

namespace {

struct LoadedRoots {
    std::mutex lock;
    std::vector<ISceneNode*> roots;
};

// Built on first use, so nodes destroyed during static teardown still find it.
LoadedRoots& loadedRoots() {
    // Never deleted, so the list outlives every static object.
    static LoadedRoots* list = new LoadedRoots();
    return *list;
}

}  // namespace

void addLoadedRoot(ISceneNode* root) {
    LoadedRoots& list = loadedRoots();
    std::lock_guard<std::mutex> guard(list.lock);
    // Duplicates are not filtered: a root added twice needs two removals.
    list.roots.push_back(root);
}

void removeLoadedRoot(ISceneNode* node) {
    LoadedRoots& list = loadedRoots();
    std::lock_guard<std::mutex> guard(list.lock);
    auto found = std::find(list.roots.begin(), list.roots.end(), node);
    if (found != list.roots.end()) list.roots.erase(found);
}

bool isLoadedRoot(const ISceneNode* node) {
    LoadedRoots& list = loadedRoots();
    std::lock_guard<std::mutex> guard(list.lock);
    return std::find(list.roots.begin(), list.roots.end(), node) != list.roots.end();
}

size_t getLoadedRootCount() {
    LoadedRoots& list = loadedRoots();
    std::lock_guard<std::mutex> guard(list.lock);
    return list.roots.size();
}

}  // namespace SG
