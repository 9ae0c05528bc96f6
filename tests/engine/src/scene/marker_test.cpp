/*
 * Plays markers over two animated nodes and checks where the nodes end up, which state the marker
 * is in and how often its listeners are told. A marker entry ties a node to a frame range, and
 * updating the root moves both the nodes and the marker added to it. Time runs at 24 frames a
 * second and posX equals the frame number, so a node's position doubles as its clock.
 */
#include "scene/marker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/scene_node.h"

namespace {

using SG::ISceneNode;
using SG::Marker;

constexpr float kEps = 1e-4f;

// Counts its notices; may drop another listener when told.
class CountingListener : public SG::MarkerListener {
public:
    void onMarkerFinished(Marker* marker) override {
        ++count;
        last = marker;
        if (dropOnNotice != nullptr) marker->removeListener(dropOnNotice);
    }
    int count = 0;
    Marker* last = nullptr;
    SG::MarkerListener* dropOnNotice = nullptr;
};

// A root with two children "a" and "b", each with key frames 0 and 48 whose posX is the
// frame number; the root's marker "m" is filled by each test.
class MarkerTest : public ::testing::Test {
protected:
    MarkerTest() : root(new ISceneNode()), marker(new Marker("m")) {
        root->setName("root");
        for (const char* name : {"a", "b"}) {
            ISceneNode* n = new ISceneNode();
            n->setName(name);
            n->captureKeyFrame(0);
            n->captureKeyFrame(48);
            // Index 1 is the key at 48. The key at 0 keeps the captured 0, so posX rises by one a
            // frame.
            n->getParameterValue<float>("posX", 1) = 48.0f;
            root->addChild(n, true);
        }
        a = root->getChild(0);
        b = root->getChild(1);
        root->addMarker(marker);
        marker->addListener(&listener);
    }
    void run(float seconds, float step = 0.25f) {
        // The small margin keeps a rounding remainder from adding a step. A length that is no
        // multiple of the step is overrun: 0.3 s in steps of 0.25 would take two, so such calls
        // pass their own step.
        for (float t = 0; t < seconds - 1e-6f; t += step) root->update(step);
    }
    float frameOf(ISceneNode* n) const { return n->getAnimation()->getTime() * 24.0f; }

    std::unique_ptr<ISceneNode> root;
    Marker* marker;
    ISceneNode* a = nullptr;
    ISceneNode* b = nullptr;
    // Declared last and so destroyed first, while root still exists. It has to unregister itself
    // from the marker at that point.
    CountingListener listener;
};

TEST_F(MarkerTest, OneSecondRangeEndsHaltedAndIsReportedOnce) {
    marker->addEntry(a, 0, 24, false, false);
    // Were this entry to replace the first, the marker would finish after 1/24 s and the check for
    // frame 18 would fail.
    marker->addEntry(a, 5, 6, false, false);  // one entry per node
    EXPECT_EQ(marker->getEntryCount(), 1u);
    marker->play(true);
    EXPECT_TRUE(a->isPlaying());
    run(0.75f);
    EXPECT_TRUE(marker->isPlaying());
    EXPECT_NEAR(frameOf(a), 18.0f, kEps);
    run(0.25f);
    EXPECT_EQ(marker->getState(), Marker::Finished);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_NEAR(a->getPosition().x, 24.0f, kEps);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(listener.last, marker);
    // The animation goes on to frame 48, so a node that was not really halted at 24 would move
    // during this second.
    run(1.0f);
    EXPECT_EQ(listener.count, 1) << "once per play";
    EXPECT_NEAR(a->getPosition().x, 24.0f, kEps);

    marker->play(true);
    run(1.0f);
    EXPECT_EQ(listener.count, 2);
}

TEST_F(MarkerTest, ReverseRangePlaysBackwardsForItsLength) {
    // A start above the end means backwards. The length is still 24 frames or 1 s, so half a
    // second later the node is at 24 - 12 = 12.
    marker->addEntry(a, 24, 0, false, false);
    EXPECT_FLOAT_EQ(marker->getDuration(), 1.0f);
    marker->play(true);
    EXPECT_TRUE(a->isReverse());
    run(0.5f);
    EXPECT_NEAR(a->getPosition().x, 12.0f, kEps);
    run(0.5f);
    EXPECT_EQ(marker->getState(), Marker::Finished);
    EXPECT_NEAR(a->getPosition().x, 0.0f, kEps);
    EXPECT_FALSE(a->isPlaying());
}

TEST_F(MarkerTest, LoopedEntryRestartsWithTheOvershootAndNeverHoldsTheMarker) {
    marker->addEntry(a, 0, 12, false, true);
    marker->addEntry(b, 0, 24, false, false);
    marker->play(true);
    run(0.3f, 0.3f);
    EXPECT_NEAR(frameOf(a), 0.3f * 24, 1e-3f);
    run(0.3f, 0.3f);  // 0.6 s: 0.1 s past the end of the 0.5 s range
    EXPECT_NEAR(frameOf(a), 0.1f * 24, 1e-3f);
    EXPECT_NEAR(a->getPosition().x, 0.1f * 24, 1e-3f);
    EXPECT_TRUE(marker->isPlaying());
    // The numbers below show that a loop's next deadline counts from the update that wrapped it:
    // 0.6 + 0.5 = 1.1 s, not 1.0 s. At 1.2 s the node is therefore 0.1 s into its range and not
    // 0.2 s.
    run(0.3f, 0.3f);
    run(0.3f, 0.3f);  // 1.2 s: b has ended, a wrapped again at 1.1 s
    EXPECT_EQ(marker->getState(), Marker::Finished);
    EXPECT_EQ(listener.count, 1);
    EXPECT_NEAR(frameOf(a), 0.1f * 24, 1e-3f);
    run(0.3f, 0.3f);  // finished markers keep their loops going
    EXPECT_NEAR(frameOf(a), 0.4f * 24, 1e-3f);
    EXPECT_TRUE(a->isPlaying());

    // Not added to the root, so it is updated by hand. With no ranged entry to wait for, it
    // finishes on its first update.
    Marker loopOnly("loop");
    loopOnly.addEntry(a, 0, 12, false, true);
    loopOnly.play(true);
    loopOnly.update(0.01f);
    EXPECT_EQ(loopOnly.getState(), Marker::Finished);
}

TEST_F(MarkerTest, StopPausesRangedEntriesAndPlayResumesWithMovedDeadlines) {
    marker->addEntry(a, 0, 24, false, false);
    marker->addEntry(b, 0, 24, false, true);
    marker->play(true);
    run(0.5f);
    marker->stop(false);
    EXPECT_EQ(marker->getState(), Marker::Paused);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying()) << "looped entries go on";
    run(0.5f);
    EXPECT_NEAR(frameOf(a), 12.0f, kEps);
    // The marker's clock runs on during the pause, from 0.5 to 1.0 s, and the deadline moves along
    // with it from 1.0 to 1.5 s. That leaves the half second of the range that was still to play.
    EXPECT_EQ(marker->getEntry(0).next, 1.5f);
    marker->play(false);
    EXPECT_TRUE(a->isPlaying());
    run(0.25f);
    EXPECT_NEAR(frameOf(a), 18.0f, kEps) << "resumed, not restarted";
    run(0.25f);
    EXPECT_EQ(listener.count, 1);
    EXPECT_NEAR(a->getPosition().x, 24.0f, kEps);

    Marker fresh("fresh");
    fresh.addEntry(a, 12, 24, false, false);
    fresh.stop(true);
    EXPECT_EQ(fresh.getState(), Marker::Stopped);
    // The state decides what play(false) does. The paused marker above went on from frame 12,
    // while this one takes the node from 24 back to its start at 12.
    fresh.play(false);  // a stopped marker starts from the beginning
    EXPECT_NEAR(frameOf(a), 12.0f, kEps);
    EXPECT_EQ(fresh.getElapsed(), 0.0f);
}

TEST_F(MarkerTest, SkipToEndPlaysFirstAndPutsRangesAtTheirEnds) {
    marker->addEntry(a, 0, 24, false, false);
    marker->addEntry(b, 0, 12, false, true);
    marker->skipToEnd();
    EXPECT_EQ(marker->getState(), Marker::Finished);
    EXPECT_NEAR(a->getPosition().x, 24.0f, kEps);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(a->getAnimation()->isRunning());
    EXPECT_TRUE(b->isPlaying()) << "looped entries are left playing";
    EXPECT_EQ(marker->getEntry(0).next, -1.0f);
    // Lets more time pass, so a notice that was merely delayed would be counted.
    run(0.25f);
    EXPECT_EQ(listener.count, 0) << "skipping is no finish to report";
}

TEST_F(MarkerTest, OpenRangesStartFromTheNodesTime) {
    marker->addEntry(a, -1, 24, false, false);  // from where a is, to frame 24
    marker->addEntry(b, 12, -1, false, false);  // from 12, the whole animation on
    a->setFrame(36);
    marker->play(true);
    EXPECT_TRUE(a->isReverse());
    // From frame 36 back to 24 is 12 frames, or 0.5 s.
    EXPECT_FLOAT_EQ(marker->getEntry(0).next, 0.5f);
    EXPECT_NEAR(frameOf(b), 12.0f, kEps);
    EXPECT_TRUE(b->isPlaying());
    EXPECT_FLOAT_EQ(marker->getDuration(), 2.0f) << "b's whole animation";
    run(0.5f);
    EXPECT_NEAR(a->getPosition().x, 24.0f, kEps);
    // The marker is finished although b has just reached frame 24 of 48: an entry with an open end
    // does not hold it back.
    EXPECT_EQ(listener.count, 1);
    marker->setTime(0.25f);
    // For setTime the open start counts from frame 0 and not from where the node stands: 0.25 s is
    // frame 6.
    EXPECT_NEAR(frameOf(a), 6.0f, kEps);
}

TEST_F(MarkerTest, ListenersAreToldOnceAndNeverAfterTheyAreGone) {
    marker->addEntry(a, 0, 6, false, false);
    marker->addListener(&listener);  // twice: told once
    CountingListener removed;
    marker->addListener(&removed);
    marker->removeListener(&removed);
    auto* destroyed = new CountingListener();
    marker->addListener(destroyed);
    delete destroyed;
    CountingListener dropped;
    // The fixture's listener was added before this one, so it is told first and removes an entry
    // from the list while the notice is going round.
    listener.dropOnNotice = &dropped;
    marker->addListener(&dropped);
    EXPECT_FALSE(marker->hasListener(destroyed));
    marker->play(true);
    run(0.25f);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(removed.count, 0);
    EXPECT_EQ(dropped.count, 0) << "removed by an earlier listener during the notice";

    // A marker that goes first leaves its listeners with nothing to unregister from.
    {
        CountingListener survivor;
        auto* shortLived = new Marker("short");
        shortLived->addListener(&survivor);
        delete shortLived;
    }
}

TEST_F(MarkerTest, CloneResolvesEntriesByNameBelowTheNewRoot) {
    marker->addEntry(a, 0, 24, true, false);
    marker->addEntry(b, -1, -1, false, false);
    ISceneNode other;
    ISceneNode* renamed = new ISceneNode();
    renamed->setName("a");
    ISceneNode* wrapper = new ISceneNode();
    // The extra level shows that the search by name goes deeper than direct children. Nothing here
    // is called "b", so that entry is left out of the copy.
    other.addChild(wrapper, true);
    wrapper->addChild(renamed, true);
    std::unique_ptr<Marker> copy(marker->clone(&other));
    EXPECT_EQ(copy->getName(), "m");
    EXPECT_EQ(copy->getState(), Marker::Stopped);
    ASSERT_EQ(copy->getEntryCount(), 1u);
    EXPECT_EQ(copy->getEntry(0).node, renamed);
    EXPECT_TRUE(copy->getEntry(0).recursive);
    EXPECT_FALSE(copy->hasListener(&listener));
    copy.reset();
}

}  // namespace
