// Sound objects of scene files become sound nodes with their sound, start values and keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sound_fixture.h"
#include "scene/scene_loader.h"
#include "scene/sound_scene_node.h"

namespace {

using SG::SoundSceneNode;

// Loads small scene descriptions from memory and inspects the nodes and the sound resources behind
// them. The manager is declared last, so it is built after the files and the loopback device and
// destroyed before them.
class SoundSceneLoaderTest : public testing::Test {
protected:
    SoundSceneLoaderTest() { files.add("chime_ogg", soundtest::recipe("tone", 1, 20000)); }
    // Wraps the objects in a scene element, lists the text under the name scene_xml and loads it
    // by that name. The caller owns the returned root; deleting it deletes the sound nodes too.
    std::unique_ptr<SG::ISceneNode> load(const std::string& objects) {
        files.files().add("/scene.xml", "<Scene>" + objects + "</Scene>", "scene_xml");
        return std::unique_ptr<SG::ISceneNode>(SG::loadScene("scene_xml"));
    }

    soundtest::SoundFiles files;
    soundtest::LoopbackDevice loopback;
    QN::SoundManager manager;
};

TEST_F(SoundSceneLoaderTest, SoundObjectBecomesASoundNode) {
    std::unique_ptr<SG::ISceneNode> root = load(R"(
      <Object type="Sound" name="chime" filename="chime_ogg">
        <Parameters SoundGroup="2" Volume="0.5" Playing="1" Enable="1" fading="1" priority="3"
                    X="10" Y="20" Z="2" Angle="30" PivotPointX="1" PivotPoint.y="2" R="1" G="1" B="1" A="0.5"/>
        <frames loop="1">
          <frame StartFrame="0"><Attributes scaleX="1" scaleY="1" R="1" G="1" B="1" A="1" playSound="0" Volume="1"/></frame>
          <frame StartFrame="10"><Attributes scaleX="1" scaleY="1" R="1" G="0" B="0" A="1" playSound="1" Volume="0.25"/></frame>
        </frames>
      </Object>)");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 1u);
    // The dynamic cast is the real check that the loader chose the sound node class. The later
    // tests rely on it and cast statically.
    auto* node = dynamic_cast<SoundSceneNode*>(root->getChild(0));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), 3);
    EXPECT_EQ(node->getName(), "chime");
    EXPECT_EQ(node->getFileName(), "chime_ogg");
    EXPECT_EQ(node->getGroup(), 2);
    EXPECT_TRUE(node->getFading());
    EXPECT_EQ(node->getPriority(), 3);
    // The loop flag comes from the frames element, not from the parameters.
    EXPECT_TRUE(node->isLooped());
    QN::SoundResource* resource = manager.getResource(node->getSoundId());
    ASSERT_NE(resource, nullptr);
    // The priority reloads the sound with it; the node holds the one reference.
    EXPECT_EQ(resource->mPriority, 3);
    EXPECT_EQ(resource->mGroup, 2);
    EXPECT_EQ(resource->mRefCount, 1);
    ASSERT_EQ(node->getKeyFrameCount(), 2u);
    // The second argument is the index of the key, not its frame: index 1 is the key at frame 10.
    // The attribute playSound fills the parameter "play".
    EXPECT_EQ(node->getParameterValue<int32_t>("play", 0), 0);
    EXPECT_EQ(node->getParameterValue<int32_t>("play", 1), 1);
    EXPECT_EQ(node->getParameterValue<float>("volume", 1), 0.25f);
    // The frame's colour becomes the colour key.
    EXPECT_EQ(node->getParameterValue<QN::Color>("color", 1).argb, QN::Color(255, 0, 0, 255).argb);
}

TEST_F(SoundSceneLoaderTest, StartValuesOfANodeWithoutKeys) {
    // "angle" and "PivotPointY" are decoys with values of their own, 99 and 7. If the loader read
    // them, the rotation and the pivot checks would show it.
    std::unique_ptr<SG::ISceneNode> root = load(R"(
      <Object type="Sound" name="still" filename="chime_ogg">
        <Parameters Volume="0.5" Enable="1" Angle="30" angle="99" PivotPointX="1" PivotPoint.y="2" PivotPointY="7"
                    Z="2" R="1" G="1" B="1" A="0.5"/>
      </Object>)");
    ASSERT_NE(root, nullptr);
    auto* node = static_cast<SoundSceneNode*>(root->getChild(0));
    // This kind reads "Angle" and "PivotPoint.y".
    EXPECT_EQ(node->getRotation(), 30.0f);
    EXPECT_EQ(node->getPivotPoint(), QN::Vector2<float>(1.0f, 2.0f));
    EXPECT_EQ(node->getPosZ(), 2.0f);
    EXPECT_EQ(node->getVolume(), 0.5f);
    // 0.5 * 255 is 127.5, and the fraction is cut off rather than rounded up.
    EXPECT_EQ(node->getColor().getAlpha(), 127);
}

TEST_F(SoundSceneLoaderTest, DefaultsAndDamagedValues) {
    std::unique_ptr<SG::ISceneNode> root = load(R"(
      <Object type="Sound" name="quiet" filename="chime_ogg"><Parameters priority="-4" Enable="1"/></Object>
      <Object type="Sound" name="nameless"><Parameters Volume="1" Playing="1" Enable="1"/></Object>)");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 2u);
    auto* quiet = static_cast<SoundSceneNode*>(root->getChild(0));
    // Volume missing: 0, silent; a negative priority from data counts as 0.
    EXPECT_EQ(quiet->getVolume(), 0.0f);
    EXPECT_EQ(quiet->getPlay(), 0);
    EXPECT_EQ(quiet->getGroup(), 0);
    EXPECT_EQ(manager.getResource(quiet->getSoundId())->mPriority, 0);
    // No file: the node holds no sound, plays nothing and releases nothing.
    auto* nameless = static_cast<SoundSceneNode*>(root->getChild(1));
    EXPECT_EQ(nameless->getSoundId(), -1);
    // The object asks for playing and is enabled, yet without a sound neither play() nor the
    // update may obtain a handle; it stays 0.
    nameless->play(false);
    root->update(0.0f);
    EXPECT_EQ(nameless->getHandle(), 0);
    // The id is copied first because the node dies with the root. The manager then no longer knows
    // the resource, so the node's reference was the last one.
    const int id = quiet->getSoundId();
    root.reset();
    EXPECT_EQ(manager.getResource(id), nullptr);
}

}  // namespace
