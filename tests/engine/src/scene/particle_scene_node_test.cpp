/*
 * Runs particle nodes against a real particle system whose effect files are written in memory by
 * the test itself. A node takes an effect from the system by file name, drives it from its own
 * update, play value and time, and hands it back when it is replaced or destroyed. The tests
 * follow that ownership through the system's live and free counts, and follow emitCoef and play
 * through keys, frame records, node data, streams, clones and scene files. The system has to
 * outlive the nodes that borrow from it.
 */
#include "scene/particle_scene_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/log_system.h"
#include "node_stream_check.h"
#include "foundation/object_factory.h"
#include "particles/particle_emitter_shapes.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "scene/frame_data.h"
#include "scene/scene_loader.h"
#include "scene/scene_node_data.h"
#include "data_readers/xml_oarchive.h"
#include "xml_test_files.h"

namespace {

using QN::ParticleFX;
using SG::ParticleSceneNode;
using V = QN::Vector2<float>;

// Equal bounds leave no room for random spread, so emission and lifetimes do not vary from run to
// run.
QN::TimedValueInterval<float> flat(float value) { return QN::TimedValueInterval<float>(1, value, value); }

// One looping point emitter, or a short burst the system deletes once it is dead.
std::string pointEffect(bool burst) {
    ParticleFX fx;
    auto* point = new QN::ParticlePointEmitter();
    point->mEmitRate = flat(20.0f);
    // A burst emits for 0.1 seconds and its particles live 0.1 more, so it is dead after roughly
    // 0.2 seconds. The looping effect's particles live 10 seconds, longer than the tests below
    // play it.
    point->mInitialLifeTime = flat(burst ? 0.1f : 10.0f);
    point->mInitialScaleX = flat(1.0f);
    point->mInitialScaleY = flat(1.0f);
    point->mMaxParticlesCount = 50;
    point->mEmitterLifeTime = burst ? 0.1f : -1.0f;
    point->mLooped = !burst;
    fx.addEmitter(point);
    fx.setDestroyIfDead(burst);
    QN::XmlOArchive out;
    ParticleFX* pointer = &fx;
    out << QN::makeNvp("ParticleFX", &pointer);
    return out.toString();
}

// Members are destroyed in reverse order of declaration, so the particle system goes first, while
// the files, factory and log still exist. Nodes are locals of the tests and are gone before that,
// which they need in order to hand their effects back.
class ParticleSceneNodeTest : public testing::Test {
protected:
    ParticleSceneNodeTest() {
        env.addFile("ambient.xml", pointEffect(false));
        env.addFile("burst.xml", pointEffect(true));
    }
    // Loading is checked with EXPECT because the fatal ASSERT form cannot be used in a function
    // that returns a value. After a failed load the node is still returned.
    std::unique_ptr<ParticleSceneNode> makeNode(const char* file = "ambient.xml") {
        auto node = std::make_unique<ParticleSceneNode>();
        EXPECT_TRUE(node->loadEffect(file));
        return node;
    }
    static float emitterTime(const ParticleSceneNode& node) { return node.getEffect()->getEmitters()[0]->getTime(); }

    xmltest::XmlEnvironment env;
    QN::ObjectFactory factory;
    QN::LogSystem logs;
    QN::ParticleSystem system;
};

// The effect made before the node shows the switch: the system advances by a whole second and the
// emitter stays at 0. No node holds this effect, so the test has to release it itself.
TEST_F(ParticleSceneNodeTest, ConstructingANodeStopsTheSystemUpdatingEffects) {
    ParticleFX* loose = system.createEffect("ambient.xml", true);
    ASSERT_TRUE(system.getAutoUpdate());
    ParticleSceneNode node;
    EXPECT_FALSE(system.getAutoUpdate());
    system.advance(1.0f);
    EXPECT_FLOAT_EQ(0.0f, loose->getEmitters()[0]->getTime());
    EXPECT_EQ(nullptr, node.getEffect());
    system.releaseEffect(loose);
}

TEST_F(ParticleSceneNodeTest, PlayKeyFreezesTheEffectAndResumesIt) {
    auto node = makeNode();
    // The last two arguments are the play value and the frame. Play is held from key to key, so it
    // is 0 from frame 10 up to 20: the checks fall at frames 12 and 18, and then at 24, where it
    // is 1 again.
    node->setKeyFrameValues(0, 0, 0, 1.0f, V(0, 0), 1, 0);
    node->setKeyFrameValues(0, 0, 0, 1.0f, V(0, 0), 0, 10);
    node->setKeyFrameValues(0, 0, 0, 1.0f, V(0, 0), 1, 20);
    node->setKeyFrameValues(0, 0, 0, 1.0f, V(0, 0), 1, 40);
    node->update(0.0f);
    node->play(false);
    // Slightly more than one frame at 24 a second, so rounding in the summed steps cannot leave
    // the clock just short of a frame. After 24 steps the excess is still under 0.01 of a frame.
    const float step = 1.0f / 24.0f + 1e-5f;
    for (int i = 0; i < 12; ++i) node->update(step);
    ASSERT_EQ(0, node->getPlay());
    const float frozenAt = emitterTime(*node);
    const int frozenCount = node->getEffect()->getEmitters()[0]->getLiveCount();
    // With no live particles the later comparison of counts would hold even for an effect that had
    // not started.
    EXPECT_GT(frozenCount, 0);
    for (int i = 0; i < 6; ++i) node->update(step);
    ASSERT_EQ(0, node->getPlay());
    EXPECT_FLOAT_EQ(frozenAt, emitterTime(*node));
    EXPECT_EQ(frozenCount, node->getEffect()->getEmitters()[0]->getLiveCount());
    for (int i = 0; i < 6; ++i) node->update(step);
    ASSERT_EQ(1, node->getPlay());
    EXPECT_GT(emitterTime(*node), frozenAt);
}

TEST_F(ParticleSceneNodeTest, EffectFollowsTheWorldPositionOnlyWhilePlaying) {
    SG::ISceneNode parent;
    auto* node = new ParticleSceneNode();
    ASSERT_TRUE(node->loadEffect("ambient.xml"));
    parent.addChild(node, true);
    parent.setPosition(V(100, 50));
    node->setPosition(V(5, 6));
    parent.play(true);
    parent.update(0.1f);
    EXPECT_FLOAT_EQ(105.0f, node->getEffect()->getPosition().x);
    EXPECT_FLOAT_EQ(56.0f, node->getEffect()->getPosition().y);
    const float time = emitterTime(*node);
    // Enabled but not playing: left where it was and not advanced.
    node->setPlaying(false, false);
    // An effect that still followed its node would now move to (5, 6); it has to stay at (105,
    // 56).
    parent.setPosition(V(0, 0));
    parent.update(0.1f);
    EXPECT_FLOAT_EQ(105.0f, node->getEffect()->getPosition().x);
    EXPECT_FLOAT_EQ(time, emitterTime(*node));
}

TEST_F(ParticleSceneNodeTest, SetTimeSimulatesTheEffectFromItsStart) {
    auto node = makeNode();
    node->play(false);
    node->update(0.3f);
    // Time counts from the effect's start and not from the 0.3 seconds already played, so the
    // emitter shows 1.5 and not 1.8. The second call goes backwards, which simulating on from the
    // current state could not do.
    node->setTime(1.5f, false);
    EXPECT_FLOAT_EQ(1.5f, emitterTime(*node));
    node->setTime(0.25f, false);
    EXPECT_FLOAT_EQ(0.25f, emitterTime(*node));
    ParticleSceneNode empty;
    empty.setTime(1.0f, false);  // No effect: only the node's own time.
    EXPECT_FLOAT_EQ(1.0f, empty.getAnimation()->getTime());
}

TEST_F(ParticleSceneNodeTest, CloneGetsItsOwnRestartedEffectAndPlayOne) {
    struct Case {
        int play;
        int clonedPlay;
    };
    // A play value of 5 becomes 1 in the clone, while 0 stays 0, so a stopped node gives a stopped
    // clone.
    for (const Case c : {Case{5, 1}, Case{1, 1}, Case{0, 0}}) {
        auto node = makeNode();
        node->setEmitCoef(0.25f);
        node->setStencil(true);
        node->setPlayValue(c.play);
        node->play(false);
        node->update(0.5f);
        std::unique_ptr<SG::ISceneNode> copy(node->clone(nullptr));
        auto* particle = dynamic_cast<ParticleSceneNode*>(copy.get());
        ASSERT_NE(nullptr, particle);
        EXPECT_EQ(c.clonedPlay, particle->getPlay()) << c.play;
        EXPECT_FLOAT_EQ(0.25f, particle->getEmitCoef());
        EXPECT_TRUE(particle->getStencil());
        ASSERT_NE(nullptr, particle->getEffect());
        EXPECT_NE(node->getEffect(), particle->getEffect());
        EXPECT_TRUE(system.isLive(particle->getEffect()));
        EXPECT_FLOAT_EQ(0.0f, emitterTime(*particle));
    }
    EXPECT_EQ(0u, system.getLiveCount());
}

TEST_F(ParticleSceneNodeTest, EffectTheSystemDeletedIsForgottenNotUsed) {
    auto node = makeNode("burst.xml");
    ParticleFX* effect = node->getEffect();
    ASSERT_NE(nullptr, effect);
    // Someone hands updates back to the system: the dead burst is deleted there.
    system.setAutoUpdate(true);
    // The burst needs about 0.2 seconds and ten steps allow it a whole one. Once the system has
    // deleted it, the pointer serves just as a key for isLive and must not be followed.
    for (int i = 0; i < 10 && system.isLive(effect); ++i) system.advance(0.1f);
    ASSERT_FALSE(system.isLive(effect));
    EXPECT_EQ(nullptr, node->getEffect());
    node->play(false);
    node->update(0.1f);
    node->render();
    node->setTime(0.5f, false);
    node.reset();  // Hands back nothing.
    // A deleted effect must not land in the free list, or a later request for the file would be
    // given a dangling pointer.
    EXPECT_EQ(0u, system.getFreeCount("burst.xml"));
}

TEST_F(ParticleSceneNodeTest, ReplacingOrDestroyingHandsTheEffectBack) {
    auto node = makeNode();
    ParticleFX* first = node->getEffect();
    ASSERT_TRUE(node->loadEffect("burst.xml"));
    // Handed back means no longer live but kept for reuse: the first effect moves to the free list
    // under its own file name.
    EXPECT_FALSE(system.isLive(first));
    EXPECT_EQ(1u, system.getFreeCount("ambient.xml"));
    EXPECT_EQ("burst.xml", node->getFileName());
    node.reset();
    EXPECT_EQ(1u, system.getFreeCount("burst.xml"));
    EXPECT_EQ(0u, system.getLiveCount());
}

TEST_F(ParticleSceneNodeTest, FrameRecordsCarryEmitCoefAndPlay) {
    ParticleSceneNode node;
    node.setEmitCoef(0.5f);
    node.setPlayValue(3);
    node.captureKeyFrame(0);
    SG::ParticleFrameData record;
    record.capture(&node, 0, false);
    // These differ from the node's own 0.5 and 3, so the keys show where their values came from.
    // Frame 16 must repeat 0.75 and 0 from the key at 8, not the values of frame 0.
    record.emitCoef = 0.75f;
    record.play = 0;
    node.applyFrameData(8, &record);
    // A base record takes the key before it.
    SG::IFrameData base;
    base.capture(&node, 0, false);
    node.applyFrameData(16, &base);
    std::unique_ptr<SG::IFrameData> at8(node.createFrameData(8, false));
    std::unique_ptr<SG::IFrameData> at16(node.createFrameData(16, false));
    auto* p8 = dynamic_cast<SG::ParticleFrameData*>(at8.get());
    auto* p16 = dynamic_cast<SG::ParticleFrameData*>(at16.get());
    ASSERT_NE(nullptr, p8);
    ASSERT_NE(nullptr, p16);
    EXPECT_FLOAT_EQ(0.75f, p8->emitCoef);
    EXPECT_EQ(0, p8->play);
    EXPECT_FLOAT_EQ(0.75f, p16->emitCoef);
    EXPECT_EQ(0, p16->play);
    EXPECT_EQ(132, p8->getDataSize());
    // copyKeyFrame and the scale keys.
    node.copyKeyFrame(0, 30);
    std::unique_ptr<SG::IFrameData> at30(node.createFrameData(30, false));
    EXPECT_FLOAT_EQ(0.5f, static_cast<SG::ParticleFrameData*>(at30.get())->emitCoef);
    EXPECT_EQ(3, static_cast<SG::ParticleFrameData*>(at30.get())->play);
}

TEST_F(ParticleSceneNodeTest, NodeDataRoundTrip) {
    ParticleSceneNode node;
    node.setEmitCoef(0.4f);
    node.setPlayValue(0);
    node.setStencil(true);
    node.setDistortion(true);
    std::unique_ptr<SG::ISceneNodeData> data(node.createNodeData(false));
    auto* particle = dynamic_cast<SG::ParticleSceneNodeData*>(data.get());
    ASSERT_NE(nullptr, particle);
    EXPECT_EQ(126, particle->getDataSize());
    ParticleSceneNode other;
    other.applyNodeData(data.get());
    EXPECT_FLOAT_EQ(0.4f, other.getEmitCoef());
    EXPECT_EQ(0, other.getPlay());
    EXPECT_TRUE(other.getStencil());
    EXPECT_TRUE(other.getDistortion());
}

TEST_F(ParticleSceneNodeTest, StreamRoundTripTakesANewEffectFromTheFileName) {
    auto source = makeNode();
    source->setEmitCoef(0.4f);
    source->setPlayValue(2);
    source->setStencil(true);
    source->setKeyFrameValues(1, 2, 3, 0.5f, V(0, 0), 1, 4);
    ParticleSceneNode target;
    streamtest::expectRoundTrip(*source, target);
    ASSERT_NE(target.getEffect(), nullptr);
    EXPECT_NE(target.getEffect(), source->getEffect());
    EXPECT_EQ(target.getFileName(), "ambient.xml");
    // The stream keeps the 2 as it is, where a clone would turn it into 1.
    EXPECT_EQ(target.getPlay(), 2);
    EXPECT_TRUE(target.getStencil());
    EXPECT_FALSE(target.getDistortion());
    // A node that never had an effect reads back without one.
    ParticleSceneNode bare, bareCopy;
    streamtest::expectRoundTrip(bare, bareCopy);
    EXPECT_EQ(bareCopy.getEffect(), nullptr);
}

TEST_F(ParticleSceneNodeTest, ScaleAndRotationLeaveTheEffectPosition) {
    auto node = makeNode();
    node->setPosition(V(10, 20));
    node->play(false);
    node->update(0.1f);
    node->setScaleX(3.0f);
    node->setRotation(45.0f);
    EXPECT_FLOAT_EQ(3.0f, node->getScaleX());
    // This second update hands the position of the scaled and turned node to the effect, which
    // must still be at (10, 20).
    node->update(0.1f);
    EXPECT_FLOAT_EQ(10.0f, node->getEffect()->getPosition().x);
    EXPECT_FLOAT_EQ(20.0f, node->getEffect()->getPosition().y);
}

TEST_F(ParticleSceneNodeTest, SceneLoaderReadsParticleObjects) {
    env.addFile("scene_xml", R"(<Scene>
      <Object type="ParticleFX" name="sparks" filename="ambient.xml">
        <Parameters X="30" Y="40" Z="2" emitCoef="0.5" PivotPointX="9" PivotPointY="9" angle="45" scaleX="3"
                    Enable="1" Stencil="1" Distortion="0" ParallaxEnabled="0" color="128"/>
        <frames loop="1">
          <frame StartFrame="0"><Attributes X="30" Y="40" scaleX="1" scaleY="1" A="1" emitCoef="1" play="1"
                                            PivotPointX="2" PivotPointY="3"/></frame>
          <frame StartFrame="12"><Attributes X="30" Y="40" scaleX="2" scaleY="2" A="1" emitCoef="0.25" play="0"/></frame>
        </frames>
      </Object>
      <Object type="ParticleFX" name="still" filename="ambient.xml"><Parameters Enable="1" Z="2" color="384"/></Object>
    </Scene>)");
    std::unique_ptr<SG::ISceneNode> root(SG::loadScene("scene_xml"));
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(2u, root->getChildCount());
    auto* node = dynamic_cast<ParticleSceneNode*>(root->getChild(0));
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(2, node->getType());
    EXPECT_EQ("sparks", node->getName());
    EXPECT_EQ("ambient.xml", node->getFileName());
    ASSERT_NE(nullptr, node->getEffect());
    EXPECT_TRUE(node->getStencil());
    EXPECT_FALSE(node->getDistortion());
    EXPECT_FALSE(node->getParallax());
    EXPECT_TRUE(node->isLooped());
    // No rotation, scale or pivot from the parameters.
    EXPECT_FLOAT_EQ(0.0f, node->getRotation());
    EXPECT_FLOAT_EQ(1.0f, node->getScaleX());
    ASSERT_EQ(2u, node->getKeyFrameCount());
    EXPECT_FLOAT_EQ(1.0f, node->getParameterValue<float>("emitCoef", 0));
    EXPECT_FLOAT_EQ(0.25f, node->getParameterValue<float>("emitCoef", 1));
    EXPECT_EQ(1, node->getParameterValue<int32_t>("play", 0));
    EXPECT_EQ(0, node->getParameterValue<int32_t>("play", 1));
    // Scale is passed over in the frames too: the file has 2 at frame 12 and the key holds 1. The
    // pivot is taken from the frame, (2, 3), and not from the 9 and 9 of the parameters.
    EXPECT_FLOAT_EQ(1.0f, node->getParameterValue<float>("scaleX", 1));
    EXPECT_EQ(V(2, 3), node->getParameterValue<V>("pivotPoint", 0));
    // A node without keys keeps its start values; each colour channel is the low byte.
    auto* still = dynamic_cast<ParticleSceneNode*>(root->getChild(1));
    ASSERT_NE(nullptr, still);
    EXPECT_FLOAT_EQ(2.0f, still->getPosZ());
    // The file's 384 is 0x180, whose low byte is 0x80, or 128; the one number fills all four
    // channels.
    EXPECT_EQ(QN::Color(128, 128, 128, 128).argb, still->getColor().argb);
    EXPECT_FLOAT_EQ(0.0f, still->getEmitCoef());
    // Two objects that name the same file hold two separate effects. Destroying the root destroys
    // its children, which hand both back.
    EXPECT_EQ(2u, system.getLiveCount());
    root.reset();
    EXPECT_EQ(0u, system.getLiveCount());
}

}  // namespace
