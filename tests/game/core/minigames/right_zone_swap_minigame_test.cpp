#include "minigames/right_zone_swap_minigame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

// The minigame never takes a click, so the view answers every release as not taken.
constexpr int32_t kNotTaken = 2;

using HOG::RightZoneViewExtension;
using minigametest::Button;
using minigametest::key;
using minigametest::list;
using minigametest::Piece;

// Three elements in a row, element i on slot i + 1. Each is a holder whose first child is
// its 80x80 picture, and the picture's first child its marker.
const float kSlotX[3] = {100.0f, 300.0f, 500.0f};
constexpr float kSlotY = 100.0f;

struct Start {
    std::string node;
    std::string current;  // empty: the key is missing
    std::string correct;  // "-": the key is missing
};

std::string elements(const std::vector<Start>& starts) {
    std::vector<std::string> entries;
    for (const Start& s : starts) {
        std::string entry = key("node", s.node);
        if (!s.current.empty()) entry += key("currentPositionID", s.current);
        if (s.correct != "-") entry += key("currectPositionID", s.correct);
        entries.push_back(entry);
    }
    return list("elements", entries);
}

// e0 belongs on slot 3, e1 on 1, e2 on 2 or 5: swap e0 with e2, then e2 with e1.
const std::vector<Start> kStarts = {{"e0", "1", "3"}, {"e1", "2", "1"}, {"e2", "3", "2,5"}};

class RightZoneTest : public minigametest::MinigameViewTest {
protected:
    void loadZones(const std::string& keys, const std::vector<Start>& starts = kStarts) {
        std::vector<Piece> pieces;
        for (int i = 0; i < 3; ++i) {
            const std::string e = "e" + std::to_string(i);
            pieces.push_back({e, kSlotX[i], kSlotY, 0, 0, {}, ""});
            pieces.push_back({e + "_face", 0, 0, 80, 80, {0, 10, 15}, e});
            // The marker has no key frames: a playing track would set its depth back.
            pieces.push_back({e + "_mark", 0, 0, 80, 80, {}, e + "_face"});
        }
        pieces.push_back({"done", 700, 400, 100, 100, {0, 24}, ""});
        load("RightZoneViewExtension", key("finish", "done") + elements(starts) + keys, pieces);
        enter();
    }
    RightZoneViewExtension* zones() { return minigame<RightZoneViewExtension>(); }
    const RightZoneViewExtension::Element& element(int i) { return zones()->getElements()[static_cast<size_t>(i)]; }
    // The middle of the picture standing on slot s (1, 2, 3).
    int32_t onSlot(int s) { return click(kSlotX[s - 1] + 40.0f, kSlotY + 40.0f); }
    bool settled() {
        for (const auto& e : zones()->getElements()) {
            if (e.moving != 0) return false;
        }
        return true;
    }
    void swap(int slotA, int slotB) {
        onSlot(slotA);
        onSlot(slotB);
        ASSERT_TRUE(idleUntil([&] { return settled(); }, 60));
    }
    float xOf(int i) { return node("e" + std::to_string(i))->getWorldPosition().x; }
};

struct SlotTextCase {
    const char* text;  // "-": the key is missing
    std::vector<int32_t> slots;
};

class RightZoneSlotTextTest : public RightZoneTest, public ::testing::WithParamInterface<SlotTextCase> {};

TEST_P(RightZoneSlotTextTest, ReadsTheCorrectSlotsAsNumbersBetweenCommas) {
    loadZones("", {{"e0", "1", GetParam().text}});
    EXPECT_EQ(element(0).correctSlots, GetParam().slots);
}

INSTANTIATE_TEST_SUITE_P(Texts, RightZoneSlotTextTest,
                         ::testing::Values(SlotTextCase{"3", {3}}, SlotTextCase{"2,5", {2, 5}},
                                           SlotTextCase{"12,3", {12, 3}}, SlotTextCase{"", {0}}, SlotTextCase{"-", {0}},
                                           SlotTextCase{"x,4,", {0, 4, 0}}, SlotTextCase{" 7", {7}}));

TEST_F(RightZoneTest, ActivationRecordsTheSlotsWhereTheElementsStand) {
    loadZones("", {{"e0", "1", "3"}, {"e1", "", "1"}, {"e2", "3", "2"}});
    RightZoneViewExtension* m = zones();
    EXPECT_FLOAT_EQ(m->getFinishTime(), 5.0f);
    ASSERT_EQ(m->getSlots().size(), 3u);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(m->getSlots()[s].number, s + 1);
        EXPECT_FLOAT_EQ(m->getSlots()[s].position.x, kSlotX[s]);
    }
    EXPECT_EQ(element(1).currentSlot, 0) << "a missing starting slot is 0";
    for (int i = 0; i < 3; ++i) {
        const std::string e = "e" + std::to_string(i);
        EXPECT_FALSE(node(e + "_mark")->isEnabled()) << e << "'s marker waits for a selection";
        EXPECT_TRUE(node(e + "_mark")->isPlaying());
    }
    // The element without a slot stays where it stands and is never placed.
    idle(30);
    EXPECT_NEAR(xOf(1), kSlotX[1], 0.01f);
    EXPECT_EQ(element(1).placed, 0);
    EXPECT_EQ(shownFrame("e1_face"), 0);
}

// Each step of a click sequence: the selections, e0's and e1's slots and looks.
TEST_F(RightZoneTest, ClicksSelectOnReleaseAndNeverTakeTheClick) {
    loadZones("");
    struct Step {
        const char* what;
        Button input;
        float x, y;
        int32_t first;
        int32_t slot0, slot1;
        int frame0, frame1;
        bool mark0, mark1;
    };
    const float x0 = kSlotX[0] + 40, x1 = kSlotX[1] + 40, y = kSlotY + 40;
    const Step steps[] = {
        {"a press takes nothing", Button::kPress, x0, y, -1, 1, 2, 0, 0, false, false},
        {"holding takes nothing", Button::kHold, x0, y, -1, 1, 2, 0, 0, false, false},
        {"the right button takes nothing", Button::kRight, x0, y, -1, 1, 2, 0, 0, false, false},
        {"the release selects", Button::kRelease, x0, y, 0, 1, 2, 10, 0, true, false},
        {"empty space keeps the selection", Button::kRelease, 900, 500, 0, 1, 2, 10, 0, true, false},
        {"the second exchanges the slots", Button::kRelease, x1, y, -1, 2, 1, 10, 10, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // A release comes with its own press there, or the view would see a drag.
        const int32_t answer = s.input == Button::kRelease ? click(s.x, s.y) : button(s.input, s.x, s.y);
        if (s.input == Button::kRelease) {
            EXPECT_EQ(answer, kNotTaken);
        }
        EXPECT_EQ(zones()->getFirst(), s.first);
        EXPECT_EQ(zones()->getSecond(), -1);
        EXPECT_EQ(element(0).currentSlot, s.slot0);
        EXPECT_EQ(element(1).currentSlot, s.slot1);
        EXPECT_EQ(shownFrame("e0_face"), s.frame0);
        EXPECT_EQ(shownFrame("e1_face"), s.frame1);
        EXPECT_EQ(node("e0_mark")->isEnabled(), s.mark0);
        EXPECT_EQ(node("e1_mark")->isEnabled(), s.mark1);
        EXPECT_FLOAT_EQ(node("e0_face")->getPosZ(), s.mark0 ? -100.0f : 0.0f);
        if (s.mark0) {
            EXPECT_FLOAT_EQ(node("e0_mark")->getPosZ(), -101.0f);
        }
    }
    // Moving elements are not selectable.
    EXPECT_EQ(element(0).moving, 1);
    onSlot(2);
    EXPECT_EQ(zones()->getFirst(), -1);
}

TEST_F(RightZoneTest, ASwapGlidesBothInHalfASecond) {
    loadZones("");
    onSlot(1);
    onSlot(2);
    EXPECT_FLOAT_EQ(element(0).moveDistance, 200.0f);
    idle(14);
    // The release frame moved too: 15 frames, a quarter of a second, half the way.
    EXPECT_NEAR(xOf(0), 200.0f, 1.0f);
    EXPECT_NEAR(xOf(1), 200.0f, 1.0f);
    EXPECT_NEAR(element(0).rect.left, xOf(0) - 400.0f / 60.0f, 0.01f) << "the rectangle is taken before the move";
    int frames = 15;
    while (!settled() && frames < 100) {
        idle(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_NEAR(xOf(0), kSlotX[1], 0.01f);
    EXPECT_NEAR(xOf(1), kSlotX[0], 0.01f);
    EXPECT_NEAR(node("e0_face")->getWorldPosition().x, kSlotX[1], 0.01f) << "the picture moves with it";
    EXPECT_EQ(shownFrame("e0_face"), 0);
    EXPECT_FLOAT_EQ(node("e0_face")->getPosZ(), 0.0f);
    EXPECT_FALSE(node("e0_mark")->isEnabled());
}

TEST_F(RightZoneTest, SelectingOneElementTwiceExchangesItWithItself) {
    loadZones("");
    onSlot(1);
    onSlot(1);
    EXPECT_EQ(element(0).currentSlot, 1);
    EXPECT_EQ(element(0).moving, 0) << "stopped by the update of the same frame";
    EXPECT_EQ(shownFrame("e0_face"), 0);
    EXPECT_EQ(zones()->getFirst(), -1);
}

TEST_F(RightZoneTest, PlacedElementsStayAndTheFinishRunsOnce) {
    loadZones(key("finishTime", "1"));
    swap(1, 3);
    EXPECT_EQ(element(0).placed, 1);
    EXPECT_EQ(shownFrame("e0_face"), 15);
    EXPECT_EQ(element(2).placed, 0);
    // A placed element is not selectable: e0 on slot 3 is passed over.
    onSlot(3);
    EXPECT_EQ(zones()->getFirst(), -1);
    swap(1, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(element(i).placed, 1);
    EXPECT_TRUE(zones()->isFinishStarted());
    EXPECT_TRUE(node("done")->isPlaying());
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 70));
    idle(100);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_TRUE(lockRaises().empty()) << "the lock timer is not this puzzle's";
    EXPECT_EQ(shownFrame("done"), 24);

    // Entered again: the fresh scene's elements glide back onto their slots, still placed.
    leave();
    enter();
    EXPECT_EQ(zones()->getSlots().size(), 3u);
    idle(40);
    EXPECT_NEAR(xOf(0), kSlotX[2], 0.01f);
    EXPECT_NEAR(xOf(1), kSlotX[0], 0.01f);
    EXPECT_NEAR(xOf(2), kSlotX[1], 0.01f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shownFrame("e" + std::to_string(i) + "_face"), 15);
    EXPECT_EQ(shownFrame("done"), 24);
    idle(100);
    EXPECT_EQ(finishCalls(), 0);
}

TEST_F(RightZoneTest, LeavingMidMoveKeepsTheSlotsAndDropsAHalfMadeSelection) {
    loadZones("");
    onSlot(1);
    onSlot(2);
    idle(5);
    leave();
    enter();
    // The slots are those of the fresh scene, listed once.
    ASSERT_EQ(zones()->getSlots().size(), 3u);
    EXPECT_FLOAT_EQ(zones()->getSlots()[1].position.x, kSlotX[1]);
    ASSERT_TRUE(idleUntil([&] { return settled(); }, 60));
    EXPECT_NEAR(xOf(0), kSlotX[1], 0.01f);
    EXPECT_NEAR(xOf(1), kSlotX[0], 0.01f);
    EXPECT_EQ(shownFrame("e0_face"), 0);
    onSlot(3);
    EXPECT_EQ(zones()->getFirst(), 2);
    leave();
    enter();
    EXPECT_EQ(zones()->getFirst(), -1);
    // Still solvable once the fresh scene's elements are on their slots: e1 is placed on 1
    // already; e0 (on 2) goes with e2.
    idle(40);
    EXPECT_EQ(element(1).placed, 1);
    swap(2, 3);
    idle(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(element(i).currentSlot, (std::vector<int>{3, 1, 2})[i]) << i;
    EXPECT_TRUE(zones()->isFinishStarted());
}

// A scene the streamer kept loaded has its elements on their new slots: the slots stay the
// places of the first activation.
TEST_F(RightZoneTest, ActivatedAgainOnAKeptSceneTheSlotsStayWhereTheyWere) {
    loadZones("");
    swap(1, 3);
    view->deactivate();
    view->activate();
    ASSERT_EQ(zones()->getSlots().size(), 3u);
    for (int s = 0; s < 3; ++s) EXPECT_FLOAT_EQ(zones()->getSlots()[s].position.x, kSlotX[s]);
    idle(40);
    EXPECT_NEAR(xOf(0), kSlotX[2], 0.01f);
    EXPECT_NEAR(xOf(2), kSlotX[0], 0.01f);
    EXPECT_NEAR(xOf(1), kSlotX[1], 0.01f);
}

TEST_F(RightZoneTest, AnElementStartingOffItsOwnPlaceIsOnItsSlotAtOnce) {
    loadZones("", {{"e0", "2", "1"}, {"e1", "1", "2"}, {"e2", "3", "3"}});
    idle(1);
    EXPECT_NEAR(xOf(0), kSlotX[1], 0.01f);
    EXPECT_NEAR(xOf(1), kSlotX[0], 0.01f);
    onSlot(1);
    onSlot(2);
    ASSERT_TRUE(idleUntil([&] { return settled(); }, 60));
    idle(1);
    EXPECT_TRUE(zones()->isFinishStarted());
}

class RightZoneSkipTest : public RightZoneTest, public ::testing::WithParamInterface<const char*> {};

// The class does not read "enableHint": a skip always finishes, and then refuses clicks.
TEST_P(RightZoneSkipTest, ASkipFinishesWhateverEnableHintSays) {
    const std::string enableHint = GetParam();
    loadZones(key("finishTime", "1") + (enableHint.empty() ? std::string() : key("enableHint", enableHint)));
    EXPECT_EQ(zones()->mEnableHint, 1);
    zones()->mSkipRequested = 1;
    idle(1);
    EXPECT_TRUE(node("done")->isPlaying());
    onSlot(1);
    EXPECT_EQ(zones()->getFirst(), -1);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 70));
    EXPECT_EQ(element(0).placed, 0);
}

INSTANTIATE_TEST_SUITE_P(EnableHint, RightZoneSkipTest, ::testing::Values("", "false"));

TEST_F(RightZoneTest, AnElementTheSceneLacksIsLeftOut) {
    LogCapture log;
    loadZones("", {{"e0", "1", "3"}, {"ghost", "2", "2"}, {"e2", "3", "1"}, {"e1", "9", "4"}});
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node ghost"));
    // Slot 2 was the ghost's: none is recorded for it; e1 starts on slot 9, which is none.
    ASSERT_EQ(zones()->getSlots().size(), 3u);
    EXPECT_EQ(zones()->getSlots()[2].number, 4);
    idle(1);
    EXPECT_NEAR(xOf(1), kSlotX[1], 0.01f);
    swap(1, 3);
    EXPECT_NEAR(xOf(0), kSlotX[2], 0.01f);
    EXPECT_NEAR(xOf(2), kSlotX[0], 0.01f);
    EXPECT_EQ(element(0).placed, 1);
    EXPECT_EQ(element(2).placed, 1);
    EXPECT_FALSE(zones()->isFinishStarted()) << "e1 is on no slot of its own";
}

}  // namespace
