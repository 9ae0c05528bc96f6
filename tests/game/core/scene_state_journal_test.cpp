/*
 * Tests the journal that records what happened to scene nodes, first on its own and then against a
 * small scene. Records are built and added to see which older one a new one replaces, what the
 * replay guard refuses and how the storage grows. The fixture then gives nodes a ramp in which
 * posX equals the frame, so a position tells where an animation was left. There records are
 * applied singly or replayed for one view, and the nodes are asked for their state.
 */
#include "scene_state_journal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "log_capture.h"
#include "scene/scene_globals.h"
#include "scene/scene_node.h"
#include "scene/scene_node_animation.h"

namespace {

using HOG::SceneStateJournal;
using HOG::SceneStateRecord;
using SG::ISceneNode;

ISceneNode* makeNode(const std::string& name, ISceneNode* parent = nullptr) {
    ISceneNode* node = new ISceneNode();
    node->setName(name);
    if (parent != nullptr) parent->addChild(node, true);
    return node;
}

// Key frames 0 and 24 with posX 0 and 24, so posX reads the frame shown.
void addRamp(ISceneNode* node) {
    node->captureKeyFrame(0);
    node->captureKeyFrame(24);
    // The last argument is the index of the key, not its frame: key 1 is the one captured at frame
    // 24. Both keys must exist before their values are set.
    node->getAnimation()->getParameterValue<float>("posX", 0) = 0.0f;
    node->getAnimation()->getParameterValue<float>("posX", 1) = 24.0f;
}

SceneStateRecord record(int32_t view, int32_t kind, const char* name, bool value = true) {
    return SceneStateRecord::make(view, kind, name, value);
}

TEST(SceneStateJournal, NameHashFoldsSignedBytes) {
    // The hash ends by folding its upper half into the lower one. For "a" the upper half is 0, so
    // 97 stays as it is. If bytes were read as unsigned, the last case would give 255.
    const std::pair<const char*, uint32_t> cases[] = {
        {"", 0u},
        {"a", 97u},
        {"door", 0x63C13C8Fu},
        {"#btn_next", 0x40AA50B3u},
        // A byte above 127 counts as negative: h = -1 folds to 0xFFFFFFFF ^ 0xFFFF.
        {"\xFF", 0xFFFF0000u}};
    for (const auto& c : cases) EXPECT_EQ(HOG::sceneNodeNameHash(c.first), c.second) << c.first;
    EXPECT_EQ(record(1, 1, "door").nameHash, 0x63C13C8Fu);
}

TEST(SceneStateJournal, RecordKeepsSixtyThreeCharactersZeroFilled) {
    const std::string name63(63, 'n');
    const std::string name70 = std::string(63, 'm') + "1234567";
    SceneStateRecord kept = record(3, 2, name63.c_str());
    EXPECT_EQ(std::string(kept.name), name63);
    SceneStateRecord cut = record(3, 2, name70.c_str());
    EXPECT_EQ(std::string(cut.name), name70.substr(0, 63));
    // The hash of the 63 characters kept; the whole name's would be 0xABC5BC82.
    EXPECT_EQ(cut.nameHash, 0x29D0AA7Du);
    SceneStateRecord shortName = record(3, 4, "ab", true);
    // The bytes behind the name are 0 up to the end of the field, so equal records are equal in
    // their raw bytes too.
    for (size_t i = 2; i < SceneStateRecord::kNameSize; ++i) EXPECT_EQ(shortName.name[i], 0) << i;
    EXPECT_EQ(shortName.value, 0) << "rewinds carry no value";
    EXPECT_EQ(shortName.superseded, 0);
}

TEST(SceneStateJournal, KeepsOnlyTheLatestRecordPerViewKindAndNode) {
    SceneStateJournal journal;
    ASSERT_EQ(journal.add(record(1, SceneStateRecord::kPlay, "door", true)), 0);
    ASSERT_EQ(journal.add(record(1, SceneStateRecord::kEnable, "door", false)), 0);
    ASSERT_EQ(journal.add(record(2, SceneStateRecord::kPlay, "door", true)), 0);
    ASSERT_EQ(journal.add(record(1, SceneStateRecord::kPlay, "lamp", true)), 0);
    // The second play of view 1's door replaces the first and moves to the end.
    ASSERT_EQ(journal.add(record(1, SceneStateRecord::kPlay, "door", false)), 0);
    // Five adds leave four records. View, kind and name together decide a match, not the value:
    // the play of view 1's door goes from index 0 to index 3, and the other three move down one
    // place.
    ASSERT_EQ(journal.getCount(), 4);
    const std::tuple<int32_t, int32_t, std::string, int> expected[] = {{1, SceneStateRecord::kEnable, "door", 0},
                                                                       {2, SceneStateRecord::kPlay, "door", 1},
                                                                       {1, SceneStateRecord::kPlay, "lamp", 1},
                                                                       {1, SceneStateRecord::kPlay, "door", 0}};
    for (int i = 0; i < 4; ++i) {
        const SceneStateRecord& r = journal.getRecord(i);
        EXPECT_EQ(r.viewId, std::get<0>(expected[i])) << i;
        EXPECT_EQ(r.kind, std::get<1>(expected[i])) << i;
        EXPECT_EQ(std::string(r.name), std::get<2>(expected[i])) << i;
        EXPECT_EQ(r.value, std::get<3>(expected[i])) << i;
        EXPECT_EQ(r.superseded, 0) << i;
    }
}

TEST(SceneStateJournal, NamesCutToTheSameSixtyThreeCharactersAreOneNode) {
    SceneStateJournal journal;
    // The names differ only in character 64, which a record does not keep, so the second add
    // replaces the first.
    const std::string a = std::string(63, 'x') + "A";
    const std::string b = std::string(63, 'x') + "B";
    journal.add(record(1, 1, a.c_str(), true));
    journal.add(record(1, 1, b.c_str(), false));
    ASSERT_EQ(journal.getCount(), 1);
    EXPECT_EQ(journal.getRecord(0).value, 0);
}

TEST(SceneStateJournal, ReplayGuardRefusesOnlyWhatIsAlreadyRecorded) {
    SceneStateJournal journal;
    journal.add(record(1, SceneStateRecord::kPlay, "door", true));
    journal.add(record(1, SceneStateRecord::kEnable, "lamp", true));
    journal.raiseReplayGuard();
    journal.raiseReplayGuard();
    // Same view, kind, name and value as a stored record: refused with 1 while the guard is up.
    // Without the refusal it would move to the end and change the order.
    EXPECT_EQ(journal.add(record(1, SceneStateRecord::kPlay, "door", true)), 1);
    EXPECT_EQ(journal.getRecord(0).kind, SceneStateRecord::kPlay) << "order unchanged";
    // A different value still replaces the older record.
    EXPECT_EQ(journal.add(record(1, SceneStateRecord::kPlay, "door", false)), 0);
    ASSERT_EQ(journal.getCount(), 2);
    EXPECT_EQ(journal.getRecord(1).value, 0);
    // Two raises need two lowers. The third finds 0 and must not go to -1, or the next raise would
    // only bring the guard back to 0.
    for (int i = 0; i < 3; ++i) journal.lowerReplayGuard();
    EXPECT_EQ(journal.getReplayGuard(), 0) << "never below 0";
    // The very same record is taken once the guard is down and moves to the end, so the order
    // changes from lamp, door to door, lamp.
    EXPECT_EQ(journal.add(record(1, SceneStateRecord::kEnable, "lamp", true)), 0);
    EXPECT_EQ(journal.getCount(), 2);
    EXPECT_EQ(std::string(journal.getRecord(1).name), "lamp");
}

TEST(SceneStateJournal, GrowsByDoublingWithoutLosingRecords) {
    SceneStateJournal journal;
    EXPECT_EQ(journal.getCapacity(), 0);
    // The names all differ, so nothing is replaced and the 1025th record is the first that does
    // not fit 1024 slots.
    for (int i = 0; i < 1025; ++i) {
        ASSERT_EQ(journal.add(record(i % 7, SceneStateRecord::kEnable, ("node" + std::to_string(i)).c_str())), 0);
        if (i == 0) {
            EXPECT_EQ(journal.getCapacity(), 1024);
        }
    }
    EXPECT_EQ(journal.getCapacity(), 2048);
    ASSERT_EQ(journal.getCount(), 1025);
    for (int i = 0; i < 1025; i += 256) {
        EXPECT_EQ(std::string(journal.getRecord(i).name), "node" + std::to_string(i));
        EXPECT_EQ(journal.getRecord(i).viewId, i % 7);
    }
    EXPECT_EQ(std::string(journal.getRecord(1024).name), "node1024");
    journal.raiseReplayGuard();
    journal.clear();
    EXPECT_EQ(journal.getCount(), 0);
    // Clearing gives the storage back and drops the guard as well as the records.
    EXPECT_EQ(journal.getCapacity(), 0);
    EXPECT_EQ(journal.getReplayGuard(), 0);
}

class JournalSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        mRoot.reset(makeNode("scene"));
        mDoor = makeNode("door", mRoot.get());
        mLamp = makeNode("lamp", mRoot.get());
        mFan = makeNode("fan", mRoot.get());
        // The hinge gets no key frames; it shows whether play and stop reach the children of a
        // node.
        makeNode("hinge", mDoor);
        for (ISceneNode* node : {mDoor, mLamp, mFan}) addRamp(node);
        mRoot->update(0.0f);
    }

    QN::LogSystem mLogSystem;
    std::unique_ptr<ISceneNode> mRoot;
    ISceneNode* mDoor = nullptr;
    ISceneNode* mLamp = nullptr;
    ISceneNode* mFan = nullptr;
};

TEST_F(JournalSceneTest, PlaysAreShownAtTheirFinalFrame) {
    SceneStateJournal journal;
    journal.add(record(5, SceneStateRecord::kPlay, "door", true));
    journal.add(record(5, SceneStateRecord::kPlayReversed, "lamp", true));
    journal.add(record(5, SceneStateRecord::kEnable, "fan", false));
    journal.add(record(6, SceneStateRecord::kEnable, "door", false));
    LogCapture log;
    // Only the records of view 5 are applied, and each play jumps to the frame where it would end:
    // 24 for the door, 0 for the reversed lamp. Both nodes still count as playing.
    journal.replay(mRoot.get(), 5);
    EXPECT_TRUE(mDoor->isPlaying());
    EXPECT_FALSE(mDoor->isReverse());
    EXPECT_TRUE(mDoor->getChild(0)->isPlaying()) << "plays are recursive";
    EXPECT_FLOAT_EQ(mDoor->getPosition().x, 24.0f);
    EXPECT_TRUE(mLamp->isPlaying());
    EXPECT_TRUE(mLamp->isReverse());
    EXPECT_FLOAT_EQ(mLamp->getPosition().x, 0.0f);
    EXPECT_FALSE(mFan->isEnabled());
    EXPECT_TRUE(mDoor->isEnabled()) << "view 6's record is not replayed into view 5";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Animation state restored in: ", 0), 0u) << log.lines()[0];
    EXPECT_EQ(log.lines()[0].find(" msec"), log.lines()[0].size() - 5);
}

TEST_F(JournalSceneTest, ApplyByKind) {
    SceneStateJournal journal;
    // Started by hand, so that a play record with value false has something to stop, child
    // included. Records go straight to apply here; the journal itself stays empty.
    mDoor->play(true);
    EXPECT_EQ(journal.apply(record(1, SceneStateRecord::kPlay, "door", false), mRoot.get()), 0);
    EXPECT_FALSE(mDoor->isPlaying());
    EXPECT_FALSE(mDoor->getChild(0)->isPlaying());
    EXPECT_EQ(journal.apply(record(1, SceneStateRecord::kRewindToEnd, "fan"), mRoot.get()), 0);
    EXPECT_FLOAT_EQ(mFan->getPosition().x, 24.0f);
    EXPECT_EQ(journal.apply(record(1, SceneStateRecord::kRewindToBegin, "fan"), mRoot.get()), 0);
    EXPECT_FLOAT_EQ(mFan->getPosition().x, 0.0f);
    // Here 1 means that nothing was applied: for an unknown kind, an empty name or no scene.
    EXPECT_EQ(journal.apply(record(1, 9, "fan"), mRoot.get()), 1) << "unknown kinds are ignored";
    EXPECT_EQ(journal.apply(record(1, 1, ""), mRoot.get()), 1);
    EXPECT_EQ(journal.apply(record(1, 1, "fan"), nullptr), 1);
}

TEST_F(JournalSceneTest, AMissingNodeIsWarnedAndTheOthersStillApply) {
    SceneStateJournal journal;
    // The missing node comes first, so the lamp is reached only if the replay goes on after it.
    journal.add(record(2, SceneStateRecord::kEnable, "gone", false));
    journal.add(record(2, SceneStateRecord::kEnable, "lamp", false));
    LogCapture log;
    EXPECT_EQ(journal.apply(journal.getRecord(0), mRoot.get()), 1);
    EXPECT_TRUE(log.contains("WARNING: Failed to find node: gone"));
    journal.replay(mRoot.get(), 2);
    EXPECT_FALSE(mLamp->isEnabled());
    // No check follows: without a scene the call just has to return.
    journal.replay(nullptr, 2);
}

}  // namespace
