/*
 * Drives sound nodes frame by frame against a real sound manager on a loopback device and checks
 * what they start, stop and set. A node turns its play and volume values, set directly or by keys,
 * into manager calls during update(), and keeps the returned handle. The tests observe this from
 * three sides: the node's own log lines, the state of the manager's sources, and the reference
 * counts of its resources. Time advances only when a test updates the tree and renders samples, so
 * the results do not depend on the clock.
 */
#include "scene/sound_scene_node.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "sound_fixture.h"
#include "log_capture.h"
#include "scene/frame_data.h"
#include "scene/scene_node_data.h"

namespace {

using QN::SoundManager;
using SG::SoundSceneNode;
using soundtest::recipe;

class SoundSceneNodeTest : public testing::Test {
protected:
    SoundSceneNodeTest() {
        // The hum is long enough to go on sounding through every run here, while the blip is
        // short: at 1838 samples a frame its 4000 samples end during the third frame.
        files.add("hum", recipe("tone", 1, 44100 * 4, 441.0f, 0.5f));
        files.add("blip", recipe("tone", 1, 4000, 441.0f, 0.5f));
    }
    // The node starts with one reference to its sound and no parent, so a test can update, play
    // and destroy it alone.
    std::unique_ptr<SoundSceneNode> makeNode(const std::string& sound, int group = 1) {
        auto node = std::make_unique<SoundSceneNode>();
        node->setSound(sound, group);
        return node;
    }
    // The node's log lines, each with the frame at which it came.
    std::vector<std::string> nodeLines() {
        std::vector<std::string> out;
        for (const std::string& line : log.lines())
            if (line.rfind("SoundSceneNode::", 0) == 0) out.push_back(line);
        return out;
    }
    // One update of the scene and of the sound manager per frame at 24 frames a second;
    // returns the animation frame at which each node line came. The step is a hair
    // longer than a frame, so the summed time never falls just short of a key.
    std::vector<int> run(SG::ISceneNode& root, int frames) {
        std::vector<int> linesAt;
        for (int frame = 1; frame <= frames; ++frame) {
            const size_t before = nodeLines().size();
            // The order matters: the node first issues its starts and stops, then the manager
            // processes its sources, then the device consumes a frame of sound, 1838 samples or
            // about 1/24 second at 44100 a second.
            root.update(1.0f / 24.0f + 1e-5f);
            manager.update();
            soundtest::render(manager, 1838);
            // Rounding removes the small surplus of the step: after 10 steps the time is about
            // 10.002 frames, reported as 10, and after 55 steps the surplus is still near 0.013 of
            // a frame.
            const int at = static_cast<int>(std::lround(root.getAnimation()->getTime() * 24.0f));
            for (size_t i = before; i < nodeLines().size(); ++i) linesAt.push_back(at);
        }
        return linesAt;
    }
    float gainOf(int handle) { return soundtest::sourceGain(manager, handle); }

    soundtest::SoundFiles files;
    soundtest::LoopbackDevice loopback;
    LogCapture log;
    SoundManager manager;
};

TEST_F(SoundSceneNodeTest, PlayKeysStartAtTenAndStopAtFifty) {
    auto node = makeNode("hum");
    // The arguments are play, volume and frame. The play value is off from frame 0, on from 10 and
    // off again from 50.
    node->setKeyFrameValues(0, 1.0f, 0);
    node->setKeyFrameValues(1, 1.0f, 10);
    node->setKeyFrameValues(0, 1.0f, 50);
    node->update(0.0f);
    node->play(false);
    // Clears whatever the preparation logged, so the lines that follow belong to the run alone.
    log.clear();
    const std::vector<int> at = run(*node, 55);
    const int id = node->getSoundId();
    ASSERT_EQ(nodeLines().size(), 2u);
    EXPECT_EQ(nodeLines()[0], "SoundSceneNode::updateDerived, createAndPlay(mID " + std::to_string(id) +
                                  "); handle = 1 B ");
    EXPECT_EQ(nodeLines()[1], "SoundSceneNode::updateDerived, stop(mHandle 1); A");
    EXPECT_EQ(at, (std::vector<int>{10, 50}));
    // After its own stop the node forgets the handle, which is what lets the second pass start a
    // fresh sound.
    EXPECT_EQ(node->getHandle(), 0);

    // Played again from frame 0, the sound starts again at frame 10.
    node->stop(false);
    node->play(false);
    log.clear();
    EXPECT_EQ(run(*node, 12), (std::vector<int>{10}));
    EXPECT_NE(node->getHandle(), 0);
    EXPECT_TRUE(manager.isPlaying(node->getHandle()));
}

TEST_F(SoundSceneNodeTest, SoundThatEndedIsNotRestartedWhilePlayStaysOne) {
    auto node = makeNode("blip");
    node->setKeyFrameValues(1, 1.0f, 0);
    node->update(0.0f);
    node->play(false);
    log.clear();
    run(*node, 30);
    ASSERT_EQ(nodeLines().size(), 1u);
    const int handle = node->getHandle();
    // The node keeps the number of the finished sound although the manager has no source for it
    // any more. Clearing it here would make an ended sound look like one not yet started, while
    // play is still 1.
    EXPECT_NE(handle, 0);
    EXPECT_EQ(manager.getSource(handle), nullptr);
}

TEST_F(SoundSceneNodeTest, RecycledHandleIsNotTouched) {
    auto node = makeNode("blip");
    node->setPlayValue(true);
    node->setFading(false);
    node->play(false);
    node->update(0.0f);
    const int handle = node->getHandle();
    ASSERT_NE(handle, 0);
    // The blip ends and its source is freed; the handles come round to the same number.
    for (int i = 0; i < 10; ++i) {
        manager.update();
        soundtest::render(manager, 4096);
    }
    ASSERT_EQ(manager.getSource(handle), nullptr);
    const int music = manager.loadSound(QN::SoundParams("hum", 1, 1.0f, true, 0));
    int other = 0;
    // Handle numbers are reused, so starting sounds repeatedly brings the node's old number back.
    // The loop stops at the match, and the assertion fails the test if 63 starts were not enough.
    for (int i = 0; i < 63 && other != handle; ++i) other = manager.createAndPlay(music);
    ASSERT_EQ(other, handle);
    manager.setSourceVolume(other, 0.9f);
    // From here on the node holds a number that now belongs to another sound. A volume change,
    // disabling and stop() are tried in turn, and none may alter that sound's gain of 0.9 or end
    // it.
    node->setVolume(0.1f);
    node->update(0.0f);
    EXPECT_NEAR(gainOf(other), 0.9f, 1e-6);
    node->setEnabled(false);
    node->update(0.0f);
    node->stop(false);
    EXPECT_TRUE(manager.isPlaying(other));
    EXPECT_NEAR(gainOf(other), 0.9f, 1e-6);
}

TEST_F(SoundSceneNodeTest, DisablingStopsTheSoundWithTheThirdLine) {
    auto node = makeNode("hum");
    node->setPlayValue(true);
    node->play(false);
    node->update(0.0f);
    const int handle = node->getHandle();
    ASSERT_TRUE(manager.isPlaying(handle));
    log.clear();
    node->setEnabled(false);
    node->update(0.0f);
    // The comparison is exact, including the blank after "C", which tells this stop from the one
    // caused by a play key, logged with "A".
    EXPECT_EQ(nodeLines(), (std::vector<std::string>{"SoundSceneNode::updateDerived, stop(mHandle " +
                                                     std::to_string(handle) + "); C "}));
    EXPECT_FALSE(manager.isPlaying(handle));
    EXPECT_EQ(node->getPlay(), 0);
    EXPECT_EQ(node->getHandle(), 0);
}

TEST_F(SoundSceneNodeTest, FadingFollowsTheWorldAlpha) {
    SG::ISceneNode parent;
    parent.setColor(QN::Color(255, 255, 255, 64));
    SoundSceneNode* node = new SoundSceneNode();
    node->setSound("hum", 1);
    parent.addChild(node, true);
    node->setFading(true);
    node->setVolume(0.8f);
    node->setPlayValue(true);
    node->play(false);
    parent.update(0.0f);
    ASSERT_NE(node->getHandle(), 0);
    // The alpha comes from the parent, so the gain is 0.8 * 64 / 255, about 0.2. With fading off
    // the next update restores the plain volume.
    EXPECT_NEAR(gainOf(node->getHandle()), 0.8f * 64.0f / 255.0f, 1e-5);
    node->setFading(false);
    parent.update(0.0f);
    EXPECT_NEAR(gainOf(node->getHandle()), 0.8f, 1e-5);
}

TEST_F(SoundSceneNodeTest, BaseStopForgetsTheHandleEvenWhenTheSoundEnded) {
    auto node = makeNode("blip");
    node->setPlayValue(true);
    node->play(false);
    node->update(0.0f);
    const int handle = node->getHandle();
    // The sound is ended through the manager, without telling the node, which therefore still
    // holds its handle. stop() has to clear it even so, and logs nothing because there is nothing
    // left to stop.
    manager.stop(handle);
    log.clear();
    node->stop(false);
    EXPECT_EQ(node->getHandle(), 0);
    EXPECT_TRUE(nodeLines().empty());
    // While it sounds, stop logs and resets play.
    node->setPlayValue(true);
    node->play(false);
    node->update(0.0f);
    const int second = node->getHandle();
    log.clear();
    node->stop(false);
    EXPECT_EQ(nodeLines(), (std::vector<std::string>{"SoundSceneNode::stopDerived, stop(mHandle " +
                                                     std::to_string(second) + "); "}));
    EXPECT_EQ(node->getPlay(), 0);
}

TEST_F(SoundSceneNodeTest, ReferencesFollowTheNodes) {
    {
        // Leaving the scope also runs the destructor of a node that has no sound and so no
        // reference to give back.
        SoundSceneNode empty;
        EXPECT_EQ(empty.getSoundId(), -1);
    }
    auto node = makeNode("hum");
    const int id = node->getSoundId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(manager.getResource(id)->mRefCount, 1);
    // An unchanged priority keeps the sound and its source.
    node->setPlayValue(true);
    node->play(false);
    node->update(0.0f);
    const int handle = node->getHandle();
    // Priority 0 is what the node already has. A real change would load the sound anew with the
    // new priority, and the running source would not survive as it does here.
    node->setPriority(0);
    EXPECT_EQ(node->getSoundId(), id);
    EXPECT_TRUE(manager.isPlaying(handle));
    // The clone shares the resource and adds a reference of its own, but not the handle: a copy
    // that took it could stop the sound of its source. The count goes from 1 to 2, back to 1, and
    // the resource disappears with the last node.
    SG::ISceneNode* copy = node->clone(nullptr);
    EXPECT_EQ(static_cast<SoundSceneNode*>(copy)->getSoundId(), id);
    EXPECT_EQ(static_cast<SoundSceneNode*>(copy)->getHandle(), 0);
    EXPECT_EQ(manager.getResource(id)->mRefCount, 2);
    delete copy;
    EXPECT_EQ(manager.getResource(id)->mRefCount, 1);
    node.reset();
    EXPECT_EQ(manager.getResource(id), nullptr);
}

TEST_F(SoundSceneNodeTest, RecordsCarryPlayAndVolume) {
    auto node = makeNode("hum", 2);
    EXPECT_EQ(node->getType(), 3);
    node->setKeyFrameValues(1, 0.25f, 5);
    std::unique_ptr<SG::IFrameData> frame(node->createFrameData(5, false));
    auto* sound = dynamic_cast<SG::SoundFrameData*>(frame.get());
    ASSERT_NE(sound, nullptr);
    // The record sizes, 132 here and 129 for the node data below, are pinned, so adding or
    // removing a stored field shows up at once.
    EXPECT_EQ(sound->getDataSize(), 132);
    EXPECT_EQ(sound->play, 1);
    EXPECT_EQ(sound->volume, 0.25f);
    // A plain record at a later key takes the keys before it.
    SG::IFrameData plain;
    // The plain record has no play or volume of its own. The new key at frame 9, index 1,
    // therefore repeats 1 and 0.25 from the key at frame 5.
    node->applyFrameData(9, &plain);
    EXPECT_EQ(node->getParameterValue<int32_t>("play", 1), 1);
    EXPECT_EQ(node->getParameterValue<float>("volume", 1), 0.25f);
    // The keys are now at frames 5, 9 and 12, so the copy is found at index 2.
    node->copyKeyFrame(5, 12);
    EXPECT_EQ(node->getKeyFrameCount(), 3u);
    EXPECT_EQ(node->getParameterValue<float>("volume", 2), 0.25f);

    node->setVolume(0.5f);
    std::unique_ptr<SG::ISceneNodeData> data(node->createNodeData(false));
    auto* soundData = dynamic_cast<SG::SoundSceneNodeData*>(data.get());
    ASSERT_NE(soundData, nullptr);
    EXPECT_EQ(soundData->getDataSize(), 129);
    EXPECT_EQ(soundData->volume, 0.5f);
    EXPECT_EQ(soundData->group, 2);
    soundData->play = 1;
    soundData->volume = 0.75f;
    node->applyNodeData(soundData);
    EXPECT_EQ(node->getPlay(), 1);
    EXPECT_EQ(node->getVolume(), 0.75f);
}

}  // namespace
