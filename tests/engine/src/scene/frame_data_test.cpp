/*
 * Checks how scene nodes are read into plain records and written back. A frame record goes through
 * applyFrameData into the key of one frame and comes back out of createFrameData, in local or in
 * world terms. Node records do the same for a node's present state through createNodeData and
 * applyNodeData. Values that are merely copied are compared exactly, while those that went through
 * matrices get a tolerance.
 */
#include "scene/frame_data.h"

#include <gtest/gtest.h>

#include <memory>

#include "scene/node_transform.h"
#include "scene/scene_node.h"
#include "scene/scene_node_data.h"

namespace {

using SG::ISceneNode;
using V2 = QN::Vector2<float>;

constexpr float kEps = 1e-3f;

TEST(FrameData, SizesAreTheFixedRecordSizes) {
    struct Case {
        const char* what;
        int size;
        int expected;
    };
    // The records are default-constructed, so these are the sizes of empty ones. The camera's 152
    // is also what the movie camera tests expect of a record holding two activation frames.
    const Case cases[] = {
        {"frame", SG::IFrameData().getDataSize(), 124},
        {"sprite frame", SG::SpriteFrameData().getDataSize(), 144},
        {"particle frame", SG::ParticleFrameData().getDataSize(), 132},
        {"sound frame", SG::SoundFrameData().getDataSize(), 132},
        {"text frame", SG::TextFrameData().getDataSize(), 168},
        {"node data", SG::ISceneNodeData().getDataSize(), 115},
        {"text node data", SG::TextSceneNodeData().getDataSize(), 175},
        {"sprite node data", SG::SpriteSceneNodeData().getDataSize(), 176},
        {"particle node data", SG::ParticleSceneNodeData().getDataSize(), 126},
        {"sound node data", SG::SoundSceneNodeData().getDataSize(), 129},
        {"camera data", SG::CameraData().getDataSize(), 152},
    };
    for (const Case& c : cases) EXPECT_EQ(c.size, c.expected) << c.what;
}

// The zeros include the scale, which is (0, 0) and not (1, 1). A caller that applies a fresh
// record must set the scale first, or the key gets a scale of zero.
TEST(FrameData, DefaultRecordIsAllZeroWithAnIdentityShear) {
    const SG::IFrameData d;
    for (const V2& v : {d.position, d.positionTangent, d.positionCoefficient, d.pivot, d.scale, d.scaleTangent,
                        d.scaleCoefficient}) {
        EXPECT_EQ(v, V2(0, 0));
    }
    EXPECT_EQ(d.rotation, 0.0f);
    EXPECT_EQ(d.rotationTangent, 0.0f);
    EXPECT_EQ(d.rotationCoefficient, 0.0f);
    EXPECT_EQ(d.posZ, 0.0f);
    EXPECT_FALSE(d.positionSmooth || d.rotationSmooth || d.scaleSmooth);
    EXPECT_EQ(d.color.argb, 0u);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(d.shear[r][c], r == c ? 1.0f : 0.0f);
    }
    const SG::TextFrameData t;
    EXPECT_EQ(t.textArea, V2(0, 0));
    EXPECT_EQ(t.maxChar, 0);
}

TEST(FrameData, CaptureAndApplyCarryValuesAndBezierSettings) {
    ISceneNode node;
    SG::IFrameData in;
    // The vectors differ from one another, and so do the single floats, so a field stored in or
    // read from the wrong track shows up below.
    in.position = V2(3, 4);
    in.positionTangent = V2(1, 2);
    in.positionCoefficient = V2(0.25f, 0.75f);
    in.positionSmooth = true;
    in.pivot = V2(5, 6);
    in.rotation = 30;
    in.rotationTangent = 7;
    in.rotationCoefficient = 0.1f;
    in.rotationSmooth = true;
    in.scale = V2(2, 3);
    in.scaleTangent = V2(8, 9);
    in.scaleCoefficient = V2(0.2f, 0.3f);
    // The one flag that is off, so a value copied from either of the other two flags is caught.
    in.scaleSmooth = false;
    in.posZ = 11;
    in.color = QN::Color(1, 2, 3, 4);
    in.shear[1][0] = 0.5f;
    // Frame 10 goes in before frame 0, so the key list has to sort itself. From here on index 0 is
    // frame 0 and index 1 is frame 10.
    node.applyFrameData(10, &in);
    node.applyFrameData(0, &in);
    EXPECT_EQ(node.getKeyFrames(), (std::vector<uint32_t>{0, 10}));
    EXPECT_TRUE(node.getAnimation()->getParameterSmooth("posY", 1)) << "positionSmooth goes to both";

    std::unique_ptr<SG::IFrameData> out(node.createFrameData(10, false));
    EXPECT_EQ(out->position, in.position);
    EXPECT_EQ(out->positionTangent, in.positionTangent);
    EXPECT_EQ(out->positionCoefficient, in.positionCoefficient);
    EXPECT_TRUE(out->positionSmooth);
    EXPECT_EQ(out->pivot, in.pivot);
    EXPECT_EQ(out->rotation, 30.0f);
    EXPECT_EQ(out->rotationTangent, 7.0f);
    EXPECT_EQ(out->rotationCoefficient, 0.1f);
    EXPECT_TRUE(out->rotationSmooth);
    EXPECT_EQ(out->scale, in.scale);
    EXPECT_EQ(out->scaleTangent, in.scaleTangent);
    EXPECT_EQ(out->scaleCoefficient, in.scaleCoefficient);
    EXPECT_FALSE(out->scaleSmooth);
    EXPECT_EQ(out->posZ, 11.0f);
    EXPECT_EQ(out->color.argb, in.color.argb);
    EXPECT_EQ(out->shear[1][0], 0.5f);

    // Smoothness is read from posX alone, and written to both.
    node.getAnimation()->getParameterSmooth("posX", 1) = false;
    node.getAnimation()->getParameterSmooth("posY", 1) = true;
    out.reset(node.createFrameData(10, false));
    EXPECT_FALSE(out->positionSmooth);
    node.applyFrameData(10, out.get());
    EXPECT_FALSE(node.getAnimation()->getParameterSmooth("posY", 1));

    // Moves the key's values into the node itself, so the getters are checked and not just the
    // stored tracks.
    node.setFrame(10);
    EXPECT_EQ(node.getPosition(), V2(3, 4));
    EXPECT_EQ(node.getPosZ(), 11.0f);
}

TEST(FrameData, WorldCaptureUnderARotatedParent) {
    ISceneNode parent;
    ISceneNode* child = new ISceneNode();
    parent.addChild(child, true);
    SG::IFrameData p;
    p.position = V2(100, 50);
    p.rotation = 90;
    p.scale = V2(1, 1);
    parent.applyFrameData(0, &p);
    SG::IFrameData c;
    c.position = V2(10, 0);
    c.rotation = 15;
    // Unequal axes, so that swapping x and y in the decomposition would be noticed.
    c.scale = V2(2, 1);
    child->applyFrameData(0, &c);

    std::unique_ptr<SG::IFrameData> local(child->createFrameData(0, false));
    EXPECT_EQ(local->position, V2(10, 0));
    std::unique_ptr<SG::IFrameData> world(child->createFrameData(0, true));
    EXPECT_NEAR(world->position.x, 100.0f, kEps);  // (10, 0) turned to (0, 10)
    EXPECT_NEAR(world->position.y, 60.0f, kEps);
    // 15 + 90 degrees. The decomposition keeps the angle within a radian of the 15-degree
    // hint by turning half a turn and mirroring both axes: -75 degrees at scale (-2, -1).
    EXPECT_NEAR(world->rotation, -75.0f, kEps);
    EXPECT_NEAR(world->scale.x, -2.0f, kEps);
    EXPECT_NEAR(world->scale.y, -1.0f, kEps);
    // The child's matrix stands to the left of its parent's, with the translation in row 2, so the
    // local transform is applied first.
    const QN::Matrix3 expected = SG::composeTransform(c.position, c.rotation, c.scale, V2(0, 0), QN::Matrix3()) *
                                 parent.getWorldMatrixAtFrame(0);
    const QN::Matrix3 again =
        SG::composeTransform(world->position, world->rotation, world->scale, world->pivot, world->shear);
    // One matrix can be split into angle and scale in more than one way, so the record is also
    // judged by what it rebuilds. Half a turn and two mirrored axes cancel: -75 degrees at (-2,
    // -1) gives the same matrix as 105 degrees at (2, 1).
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(again[r][k], expected[r][k], kEps) << r << k;
    }
}

TEST(FrameData, KindRecordsReadTheirOwnTracks) {
    ISceneNode node;
    int32_t blend = 0, frameIndex = 0;
    V2 texPos;
    bool anim = false;
    SG::SceneNodeAnimation* a = node.getAnimation();
    // The tracks are found by name and bound to locals here. Binding comes before captureKeyFrame,
    // which makes the key at frame 4 that index 0 refers to below.
    a->bindParameter<int32_t>("blendMode", &blend);
    a->bindParameter<int32_t>("frameIndex", &frameIndex);
    a->bindParameter<V2>("texPos", &texPos);
    a->bindParameter<bool>("animFrameIndex", &anim);
    node.captureKeyFrame(4);
    // Changes the stored key and leaves the bound locals at zero and false, so a record that read
    // the variables instead of the key would fail.
    a->getParameterValue<int32_t>("blendMode", 0) = 2;
    a->getParameterValue<int32_t>("frameIndex", 0) = 7;
    a->getParameterValue<V2>("texPos", 0) = V2(0.5f, 0.25f);
    a->getParameterValue<bool>("animFrameIndex", 0) = true;
    SG::SpriteFrameData sprite(&node, 4, false);
    EXPECT_EQ(sprite.blendMode, 2);
    EXPECT_EQ(sprite.frameIndex, 7);
    EXPECT_EQ(sprite.texPos, V2(0.5f, 0.25f));
    EXPECT_TRUE(sprite.animFrameIndex);
    // The shared part is filled as well: 1 is the node's own scale, where a record left at its
    // defaults would hold 0.
    EXPECT_EQ(sprite.scale, V2(1, 1));
}

TEST(NodeData, SnapshotsCopyBackAndRelativeOnesAreMadeLocal) {
    ISceneNode parent;
    parent.setPosition(V2(10, 0));
    parent.setRotation(90);
    ISceneNode* child = new ISceneNode();
    parent.addChild(child, true);
    child->setPosition(V2(5, 0));
    child->setRotation(20);
    child->setColor(QN::Color(9, 8, 7, 6));
    // No time passes. The update is there for the world matrices, which the last two checks read
    // back from the snapshot.
    parent.update(0.0f);

    std::unique_ptr<SG::ISceneNodeData> plain(child->createNodeData(false));
    EXPECT_EQ(plain->position, V2(5, 0));
    EXPECT_EQ(plain->rotation, 20.0f);
    std::unique_ptr<SG::ISceneNodeData> relative(child->createNodeData(true));
    // Taking the parent's offset (10, 0) and quarter turn back out of the world position (10, 5)
    // gives (5, 0) again, up to rounding.
    EXPECT_NEAR(relative->position.x, 5.0f, kEps);
    EXPECT_NEAR(relative->position.y, 0.0f, kEps);
    EXPECT_NEAR(relative->rotation, 20.0f, kEps);
    EXPECT_NEAR(relative->scaleX, 1.0f, kEps);

    ISceneNode other;
    other.applyNodeData(plain.get());
    EXPECT_EQ(other.getPosition(), V2(5, 0));
    EXPECT_EQ(other.getRotation(), 20.0f);
    EXPECT_EQ(other.getColor().argb, QN::Color(9, 8, 7, 6).argb);
    // The child's (5, 0) turned by 90 degrees is (0, 5), and the parent's (10, 0) makes it (10,
    // 5). This node has no parent and was not updated, so the numbers can only come from the
    // record.
    EXPECT_NEAR(other.getWorldMatrix()[2][0], 10.0f, kEps) << "the world matrix is taken as it was";
    EXPECT_NEAR(other.getWorldMatrix()[2][1], 5.0f, kEps);
}

}  // namespace
