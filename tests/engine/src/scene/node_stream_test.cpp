// The node binary stream: the plain node's record byte by byte, key records of every
// value type, round trips of plain, camera and sound nodes, relative transforms, and
// short or damaged streams that stop and report failure, and damaged camera values that
// play without undefined arithmetic.
#include "scene/node_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "node_stream_check.h"
#include "scene/movie_camera.h"
#include "scene/scene_node.h"
#include "scene/scene_node_animation.h"
#include "scene/sound_scene_node.h"

namespace {

using SG::ISceneNode;
using streamtest::saved;
using V2 = QN::Vector2<float>;

// Joins four stored bytes with the lowest first, so 00 00 80 3F reads as 0x3F800000. Each byte is
// widened before its shift, because it would otherwise become a signed int and the shift by 24
// could run into the sign bit. The caller must keep at + 3 inside the buffer.
uint32_t wordAt(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

float floatAt(const std::vector<uint8_t>& b, size_t at) {
    const uint32_t bits = wordAt(b, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Offsets in the two tables count from the start of the record. The animation record begins at 17
// + 139 = 156, and an empty track takes 6 bytes, a count of 4 and two flags, so twelve tracks end
// at 156 + 72 = 228, where the key frame count stands. The sub-animation begins at 260 and its
// single track puts its own count at 266. A field added or resized shifts the offsets after it.
TEST(NodeStream, DefaultPlainNodeRecordByteByByte) {
    ISceneNode node;
    const std::vector<uint8_t> b = saved(node);
    // 17 bytes of names, 139 of fixed fields, an animation record of 142 (twelve empty
    // tracks, the clock and the one-track lerp sub-animation) and the relative flag.
    ASSERT_EQ(b.size(), 299u);
    // An empty string is stored as its terminating zero alone, then come two strings of seven
    // letters and a zero: 1 + 8 + 8 = 17.
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 17),
              (std::vector<uint8_t>{0, 'd', 'e', 'f', 'a', 'u', 'l', 't', 0, 'd', 'e', 'f', 'a', 'u', 'l', 't', 0}));
    struct Word {
        const char* what;
        size_t at;
        uint32_t value;
    };
    const Word words[] = {
        {"scaleX", 37, 0x3F800000u}, {"shear [0][0]", 45, 0x3F800000u},    {"shear [2][2]", 77, 0x3F800000u},
        {"colour", 94, 0xFFFFFFFFu}, {"world colour", 98, 0xFFFFFFFFu},    {"world matrix [1][1]", 136, 0x3F800000u},
        {"key frames", 228, 0},      {"sub-animation key frames", 266, 0},
    };
    for (const Word& w : words) EXPECT_EQ(wordAt(b, w.at), w.value) << w.what;
    struct Byte {
        const char* what;
        size_t at;
        uint8_t value;
    };
    const Byte bytes[] = {
        {"parallax", 93, 1},
        {"playing", 102, 0},
        {"enabled", 103, 1},
        {"looped", 104, 0},
        {"spare flag 3", 108, 1},
        {"spare flag 4", 109, 0},
        {"reverse", 110, 0},
        {"chooses camera", 119, 1},
        {"first track valid", 160, 1},
        {"first track first key pending", 161, 1},
        {"looped", 232, 0},
        {"running", 233, 1},
        {"lerp tracks", 238, 0},
        {"has lerp", 259, 1},
        {"sub lerp tracks", 276, 1},
        {"sub has lerp", 297, 0},
        {"relative", 298, 0},
    };
    for (const Byte& e : bytes) EXPECT_EQ(b[e.at], e.value) << e.what;
    EXPECT_EQ(floatAt(b, 234), 24.0f) << "frame rate";
    EXPECT_FLOAT_EQ(floatAt(b, 251), 1.0f / 24) << "frame duration";
    EXPECT_EQ(floatAt(b, 255), 1.0f) << "lerp coefficient";
    EXPECT_EQ(floatAt(b, 272), 24.0f) << "sub frame rate";
}

// A key holds the value, a tangent of the same type, a coefficient, the frame, and the smooth flag
// padded to 4 bytes. That makes 4 + 4 + 12 = 20 for a float, 8 + 8 + 12 = 28 for a vector and 1 +
// 1 + 2 + 12 = 16 for a bool, whose value and tangent share one padded word.
TEST(NodeStream, KeyRecordsOfEveryValueType) {
    SG::SceneNodeAnimation animation(false);
    float f = 0;
    int32_t i = 0;
    QN::Color c;
    V2 v;
    bool flag = false;
    animation.bindParameter<float>("f", &f);
    animation.bindParameter<int32_t>("i", &i);
    animation.bindParameter<QN::Color>("c", &c);
    animation.bindParameter<V2>("v", &v);
    animation.bindParameter<bool>("b", &flag);
    animation.addKeyFrame(7, false);
    // getKey gives a reference to the stored key, so the changes below reach the bytes that save
    // writes. The cast must name the type the parameter was bound with, or it yields null.
    auto& boolKey = dynamic_cast<SG::SceneNodeAnimation::Container<bool>*>(animation.findTrack("b"))->getKey(0);
    boolKey.value = true;
    boolKey.tangent = true;
    boolKey.coefficient = 0.25f;
    boolKey.smooth = true;
    const struct {
        const char* track;
        size_t keySize;
    } sizes[] = {{"f", 20}, {"i", 20}, {"c", 20}, {"v", 28}, {"b", 16}};
    for (const auto& s : sizes) {
        SG::MemoryNodeOutputStream out;
        animation.findTrack(s.track)->save(out);
        EXPECT_EQ(out.bytes().size(), 4 + s.keySize + 2) << s.track;
        EXPECT_EQ(wordAt(out.bytes(), 0), 1u) << s.track;
    }
    SG::MemoryNodeOutputStream out;
    animation.findTrack("b")->save(out);
    const std::vector<uint8_t> expected = {1,    0,    0,    0,     // one key
                                           1,    1,    0,    0,     // value, tangent, padding
                                           0x00, 0x00, 0x80, 0x3E,  // coefficient 0.25
                                           7,    0,    0,    0,     // frame
                                           1,    0,    0,    0,     // smooth, padding
                                           1,    1};                // valid, first key pending
    EXPECT_EQ(out.bytes(), expected);
}

// A node with keys, flags and the transform moved off its defaults.
void dressUp(ISceneNode& node) {
    node.setName("dressed");
    node.setFileName("file_png");
    node.setPackage("pack");
    node.setKeyFrameValues(0, 1, 2, 3, 10, 2, 3, QN::Color(1, 2, 3, 4), V2(5, 6), QN::Matrix3());
    node.setKeyFrameValues(12, 7, 8, 9, 20, 1, 1, QN::Color(9, 8, 7, 6), V2(0, 1), QN::Matrix3());
    // Index 1 counts keys, not frames: it is the key at frame 12. Both getters return references,
    // so the assignments change the stored key.
    node.getAnimation()->getParameterSmooth("posX", 1) = true;
    node.getAnimation()->getParameterTangent("posX", 1) = 0.5f;
    node.setLooped(true, false);
    node.playRange(2, 9, true, false);
    node.setPosZ(-3);
    node.setTime(0.2f, false);
    // The default record has this flag and the next one set, so clearing them shows that they are
    // read back and not left at their start values.
    node.setParallax(false);
    node.setChoosesCamera(false);
}

TEST(NodeStream, PlainCameraAndSoundNodesComeBackWhole) {
    {
        ISceneNode source, target;
        dressUp(source);
        streamtest::expectRoundTrip(source, target);
        EXPECT_EQ(target.getName(), "dressed");
        EXPECT_EQ(target.getKeyFrames(), (std::vector<uint32_t>{0, 12}));
        EXPECT_TRUE(target.getAnimation()->getParameterSmooth("posX", 1));
        EXPECT_EQ(target.getFromFrame(), 2);
        EXPECT_TRUE(target.isReverse());
        // The world matrix comes as it was, without a transform pass.
        EXPECT_EQ(target.getWorldMatrix().getTranslation(), source.getWorldMatrix().getTranslation());
    }
    {
        ISceneNode root;
        auto* source = new SG::MovieCamera();
        root.addChild(source, true);
        dressUp(*source);
        source->addActivationFrame(12);
        source->addActivationFrame(0);
        source->setParallaxCoef(0.75f);
        source->setTime(0.3f, false);
        SG::MovieCamera target;
        streamtest::expectRoundTrip(*source, target);
        EXPECT_EQ(target.getActivationFrames(), (std::vector<int32_t>{0, 12}));
        EXPECT_EQ(target.getParallaxCoef(), 0.75f);
        EXPECT_EQ(target.getViewTransform().mPosition, source->getViewTransform().mPosition);
        EXPECT_FLOAT_EQ(target.getTime(), 0.3f);
    }
    {
        // Without a sound manager the node keeps its fields and holds no sound.
        SG::SoundSceneNode source, target;
        dressUp(source);
        source.setVolume(0.5f);
        source.setPlayValue(true);
        source.setFading(true);
        streamtest::expectRoundTrip(source, target);
        EXPECT_EQ(target.getVolume(), 0.5f);
        EXPECT_EQ(target.getPlay(), 1);
        EXPECT_TRUE(target.getFading());
    }
}

// The child stands at world position (100, 10) and 120 degrees: the parent's quarter turn takes
// (10, 0) to (0, 10), then 100 is added to x. Loaded into a node without a parent, the relative
// record must give back (10, 0) and 30, so world values in it would show at once.
TEST(NodeStream, RelativeRecordUnderATurnedParentKeepsLocalValuesInDegrees) {
    ISceneNode parent;
    parent.setPosition(V2(100, 0));
    parent.setRotation(90);
    auto* child = new ISceneNode();
    parent.addChild(child, true);
    child->setPosition(V2(10, 0));
    child->setRotation(30);
    // Passes the parent's transform down before the child is saved; a step of zero seconds does so
    // without moving time on.
    parent.update(0.0f);
    const std::vector<uint8_t> bytes = saved(*child, true);
    EXPECT_EQ(bytes.back(), 1) << "written relative";
    ISceneNode loaded;
    SG::MemoryNodeInputStream in(bytes);
    ASSERT_TRUE(loaded.load(in));
    EXPECT_NEAR(loaded.getPosition().x, 10, 1e-3);
    EXPECT_NEAR(loaded.getPosition().y, 0, 1e-3);
    EXPECT_NEAR(loaded.getRotation(), 30, 1e-3);
    EXPECT_NEAR(loaded.getScaleX(), 1, 1e-5);
    // A root has no parent to be relative to.
    EXPECT_EQ(saved(parent, true).back(), 0);
}

// The round trip reads a camera record to its last byte, so no shorter prefix is complete, not
// even one that lacks just the closing byte. Each length gets a new target, which keeps fields
// from an earlier failed load out of the next.
TEST(NodeStream, ShortStreamsStopAndReportFailure) {
    ISceneNode root;
    auto* camera = new SG::MovieCamera();
    root.addChild(camera, true);
    dressUp(*camera);
    camera->addActivationFrame(12);
    const std::vector<uint8_t> bytes = saved(*camera);
    for (size_t length = 0; length < bytes.size(); ++length) {
        SG::MovieCamera target;
        SG::MemoryNodeInputStream in(bytes.data(), length);
        EXPECT_FALSE(target.load(in)) << length;
        EXPECT_TRUE(in.failed()) << length;
    }
}

TEST(NodeStream, DamagedCountsAndNestingAreRefusedWithoutAllocating) {
    ISceneNode node;
    node.setKeyFrameValues(3, 0, 0, 0, 0, 1, 1, QN::Color(), V2(), QN::Matrix3());
    const std::vector<uint8_t> good = saved(node);
    // The first track's key count follows the names and the fixed fields.
    const size_t firstCount = 17 + 139;
    ASSERT_EQ(wordAt(good, firstCount), 1u);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"key count past the stream", firstCount, 0xFFFFFFFFu},
        {"key count just past the bytes left", firstCount, 100000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        // Writes the count lowest byte first, the order wordAt reads: 100000 is 0x000186A0 and
        // becomes A0 86 01 00.
        for (int k = 0; k < 4; ++k) bad[c.at + static_cast<size_t>(k)] = static_cast<uint8_t>(c.value >> (8 * k));
        ISceneNode target;
        SG::MemoryNodeInputStream in(bad);
        EXPECT_FALSE(target.load(in)) << c.what;
    }
    // A sub-animation that claims one of its own.
    std::vector<uint8_t> nested = good;
    // The last byte is the relative flag and the one before it is the sub-animation's own lerp
    // flag, offsets 298 and 297 in the default record.
    nested[nested.size() - 2] = 1;
    ISceneNode target;
    SG::MemoryNodeInputStream in(nested);
    EXPECT_FALSE(target.load(in));
    // A name without its terminating byte reads to the end and fails.
    const uint8_t unterminated[] = {'a', 'b', 'c'};
    // The size passed is three, so there is no zero to find. The letters already read are dropped,
    // and since a stored empty name also reads as an empty string, failed() is what tells the two
    // apart.
    SG::MemoryNodeInputStream names(unterminated, sizeof(unterminated));
    EXPECT_EQ(names.readString(), "");
    EXPECT_TRUE(names.failed());
}

TEST(NodeStream, DamagedCameraIndexAndClocksPlayWithinRange) {
    ISceneNode source;
    auto* camera = new SG::MovieCamera();
    source.addChild(camera, true);
    camera->setKeyFrameValues(V2(0, 0), 0, V2(1, 1), 0);
    camera->setKeyFrameValues(V2(5, 0), 0, V2(1, 1), 100);
    camera->addActivationFrame(0);
    camera->addActivationFrame(100);
    const std::vector<uint8_t> good = saved(*camera);
    // From the end: parallax, two frames, their count, activation value, activation index.
    const size_t index = good.size() - 4 - 8 - 4 - 4 - 4;
    ASSERT_EQ(floatAt(good, index), 0.0f);
    struct Case {
        const char* what;
        float stored;
        int passedAfterAnUpdate;  // below 0 or not a number counts as none passed
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first three start from none passed, and the update passes the activation at frame 0,
    // which gives 1. The value 1e30 ends at the largest 32-bit integer, and 7 stays 7 although the
    // camera has two activation frames.
    const Case cases[] = {{"not a number", nan, 1},
                          {"negative", -5.0f, 1},
                          {"far below", -1e30f, 1},
                          {"far above", 1e30f, 2147483647},
                          {"past the frames", 7.0f, 7}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::memcpy(&bad[index], &c.stored, 4);
        ISceneNode root;
        auto* loaded = new SG::MovieCamera();
        root.addChild(loaded, true);
        SG::MemoryNodeInputStream in(bad);
        ASSERT_TRUE(loaded->load(in)) << c.what;
        // Starts the clocks first, so that the update moves them: 0.01 seconds at 24 frames a
        // second is 0.24 of a frame, still in frame 0 and far from the activation at 100.
        root.play(true);
        root.update(0.01f);
        EXPECT_EQ(loaded->getActivationIndex(), c.passedAfterAnUpdate) << c.what;
        // Clocks whose frame number leaves the 32-bit range choose by saturated frames; a
        // clock that is not a number stands at frame 0, this camera's first activation.
        const struct {
            float time;
            bool chosen;
        } clocks[] = {{1e30f, true}, {-1e30f, false}, {nan, true}};
        for (const auto& clock : clocks) {
            // The clocks run in this order on one camera: the huge time chooses it, the hugely
            // negative one lies before frame 0 and must take the choice back, and the last one
            // chooses it again.
            loaded->setTime(clock.time, true);
            EXPECT_EQ(root.getActiveCamera(), clock.chosen ? loaded : nullptr) << c.what << " at " << clock.time;
        }
    }
}

}  // namespace
