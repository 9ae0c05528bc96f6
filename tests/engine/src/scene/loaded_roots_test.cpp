/*
 * Uses the list of loaded scene roots from two threads at once and checks by count that deleted
 * roots leave it. No tree is touched by both threads; they meet at the list and at the done flag.
 */
#include "scene/loaded_roots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "scene/scene_node.h"

namespace {

using SG::ISceneNode;

ISceneNode* buildTree(int children) {
    ISceneNode* root = new ISceneNode();
    for (int i = 0; i < children; ++i) {
        ISceneNode* child = new ISceneNode();
        root->addChild(child, true);
        child->captureKeyFrame(0);
        child->captureKeyFrame(24);
    }
    return root;
}

// As the view streamer does: trees loaded and destroyed on a second thread while the
// main thread updates trees of its own, both going through the list's lock.
TEST(LoadedRoots, TreesBuiltAndDestroyedOnAnotherThreadWhileTheMainThreadUpdates) {
    // Later counts are relative to this one, so roots registered elsewhere do not matter.
    const size_t before = SG::getLoadedRootCount();
    std::vector<std::unique_ptr<ISceneNode>> mainTrees;
    for (int i = 0; i < 4; ++i) {
        mainTrees.emplace_back(buildTree(8));
        SG::addLoadedRoot(mainTrees.back().get());
        mainTrees.back()->play(true);
    }
    std::atomic<bool> done{false};
    std::thread streamer([&done] {
        for (int round = 0; round < 200; ++round) {
            std::vector<ISceneNode*> loaded;
            for (int i = 0; i < 3; ++i) {
                loaded.push_back(buildTree(4));
                SG::addLoadedRoot(loaded.back());
            }
            // Nothing takes the root off the list by hand, so its destruction has to, or the final
            // count is too high.
            for (ISceneNode* root : loaded) delete root;
        }
        done = true;
    });
    int frames = 0;
    // Runs at least 50 frames even if the streamer finishes first.
    while (!done || frames < 50) {
        for (const std::unique_ptr<ISceneNode>& tree : mainTrees) {
            tree->update(0.01f);
            EXPECT_TRUE(SG::isLoadedRoot(tree.get()));
        }
        // A lower bound, because the streamer may have up to three roots listed at this moment.
        EXPECT_GE(SG::getLoadedRootCount(), before + mainTrees.size());
        ++frames;
        if (frames > 100000) break;
    }
    streamer.join();
    EXPECT_EQ(SG::getLoadedRootCount(), before + mainTrees.size());
    mainTrees.clear();
    EXPECT_EQ(SG::getLoadedRootCount(), before);
}

}  // namespace
