/*
 * Plays a puzzle of buttons that each step through a cycle of positions when clicked, and of
 * combinations that are met when the buttons rest at given positions. The helpers write the key
 * text, start() puts it over a fixed scene of three wheels, two lamps, two covers and a finish
 * node, and clicks turn the wheels. A position changes at the click, but its node needs some
 * frames to reach the matching frame, and combinations are compared only once the buttons are
 * still. Tests therefore wait with still() between steps. When each combination is done, the
 * finish node plays and the finish is called after the finish time.
 */
#include "minigames/cycling_buttons_minigame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

using HOG::RPairesMinigameViewExtension;
using minigametest::Button;
using minigametest::buttonInput;
using minigametest::key;
using minigametest::list;
using minigametest::Piece;
using minigametest::rectKey;

// Button i is a node at (100 i + 100, 100), 60 x 60, with frames 0..40; its rectangle in
// the file is the same place (stored top, left, bottom, right).
float buttonX(int i) { return 130.0f + 100.0f * static_cast<float>(i); }
constexpr float kButtonY = 130.0f;
// The extra keys replace the default text as a whole, so a wheel given only a start position falls
// back on the puzzle's own maxFrameID of 10. With 4 the positions run from 0 to 3, and frame 40
// closes the cycle.
std::string wheel(int i, const std::string& more = key("maxFrameID", "4")) {
    const float left = 100.0f + 100.0f * static_cast<float>(i);
    return key("node", "wheel" + std::to_string(i)) + rectKey(left, 100.0f, left + 60.0f, 160.0f) + more;
}
std::string buttons(const std::vector<std::string>& entries) { return list("buttons", entries); }
// Wraps the texts in one named element as children v0, v1 and so on, in order. No texts give an
// empty element, which reads as an empty list.
std::string values(const std::string& name, const std::vector<std::string>& texts) {
    std::string out = "<" + name + ">";
    for (size_t i = 0; i < texts.size(); ++i) out += key("v" + std::to_string(i), texts[i]);
    return out + "</" + name + ">";
}
// The numbers stand for the buttons in their order. The lamp is the node played when they match,
// and the nodes to hide are switched off at the same moment.
std::string combination(const std::vector<std::string>& numbers, const std::string& lamp,
                        const std::vector<std::string>& hide = {}) {
    return values("value", numbers) + key("animNode", lamp) + values("hideNodes", hide);
}

class CyclingButtonsTest : public minigametest::MinigameViewTest {
protected:
    // All three wheels are in the scene whatever the body says, so a test may use fewer buttons.
    // The frames 0 to 40 in tens fit the default frame step of 10.
    void start(const std::string& body) {
        std::vector<Piece> pieces;
        for (int i = 0; i < 3; ++i) {
            pieces.push_back({"wheel" + std::to_string(i),
                              100.0f + 100.0f * static_cast<float>(i),
                              100,
                              60,
                              60,
                              {0, 10, 20, 30, 40},
                              ""});
        }
        pieces.push_back({"lampA", 600, 10, 40, 40, {0, 24}, ""});
        pieces.push_back({"lampB", 600, 60, 40, 40, {0, 24}, ""});
        pieces.push_back({"coverA", 700, 10, 40, 40, {0, 24}, ""});
        pieces.push_back({"coverB", 700, 60, 40, 40, {0, 24}, ""});
        pieces.push_back({"done", 600, 200, 80, 80, {0, 24}, ""});
        load("RPairesMinigameViewExtension", body, pieces);
        enter();
    }
    RPairesMinigameViewExtension* game() { return minigame<RPairesMinigameViewExtension>(); }
    int position(int i) { return game()->getButtons()[static_cast<size_t>(i)].position; }
    // A button without a node counts as still, since it has nothing to play. Tests wait for this
    // before clicking the same wheel again, because a turning wheel takes the click without moving
    // on.
    bool still() {
        for (const auto& b : game()->getButtons()) {
            if (b.node != nullptr && b.node->isPlaying()) return false;
        }
        return true;
    }
    int done(size_t i) { return game()->getCombinations()[i].done; }
};

TEST_F(CyclingButtonsTest, ReadsItsKeysWithTheirDefaults) {
    // The first button names only its node, to show the defaults. The second starts at position 2
    // with a frame step of 5, so it must show frame 10 on entering. The second combination gives
    // no values, which reads as an empty list.
    start(key("finish", "done") +
          buttons({key("node", "wheel0"),
                   wheel(1, key("startFrameID", "2") + key("maxFrameID", "4") + key("frameStep", "5"))}) +
          list("combinations", {combination({"1", "2"}, "lampA", {"coverA", "coverB"}), key("animNode", "lampB")}));
    EXPECT_FLOAT_EQ(game()->getFinishTime(), 5.0f);
    const auto& b = game()->getButtons();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].position, 0);
    EXPECT_EQ(b[0].maxFrameID, 10);
    EXPECT_EQ(b[0].frameStep, 10);
    EXPECT_TRUE(b[0].rect.left == 0 && b[0].rect.top == 0 && b[0].rect.right == 0 && b[0].rect.bottom == 0)
        << "a missing rectangle is empty";
    EXPECT_EQ(b[1].position, 2);
    EXPECT_EQ(b[1].maxFrameID, 4);
    EXPECT_EQ(b[1].frameStep, 5);
    EXPECT_FLOAT_EQ(b[1].rect.left, 200.0f);
    EXPECT_FLOAT_EQ(b[1].rect.top, 100.0f);
    EXPECT_FLOAT_EQ(b[1].rect.right, 260.0f);
    EXPECT_FLOAT_EQ(b[1].rect.bottom, 160.0f);
    // Activation shows each button at position x frameStep, at rest.
    EXPECT_EQ(shownFrame("wheel1"), 10);
    EXPECT_FALSE(node("wheel1")->isPlaying());
    const auto& c = game()->getCombinations();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].values, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(c[0].hideNames, (std::vector<std::string>{"coverA", "coverB"}));
    EXPECT_EQ(c[0].hideNodes.size(), 2u);
    EXPECT_TRUE(c[1].values.empty());
}

TEST_F(CyclingButtonsTest, EachClickPlaysOnePositionOnAndTheLastClosesTheCycle) {
    // The wheel's positions are 0 to 3, so a combination asking for 9 is never met. It keeps the
    // puzzle open, as a puzzle without combinations would be solved at once.
    start(buttons({wheel(0)}) + list("combinations", {combination({"9"}, "lampA")}));
    struct Step {
        int from, to, position;
    };
    // The fourth click plays from 30 to 40 while the position goes straight to 0. Frame 40 stands
    // for the same position as frame 0, so the fifth click starts from 0 again.
    const Step steps[] = {{0, 10, 1}, {10, 20, 2}, {20, 30, 3}, {30, 40, 0}, {0, 10, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.from);
        EXPECT_EQ(click(buttonX(0), kButtonY), 1);
        EXPECT_EQ(position(0), s.position);
        ASSERT_TRUE(node("wheel0")->isPlaying());
        EXPECT_FALSE(node("wheel0")->isReverse());
        EXPECT_GE(shownFrame("wheel0"), s.from);
        // Right after the click the frame must still be short of its goal, which shows that the
        // wheel plays there instead of jumping.
        EXPECT_LT(shownFrame("wheel0"), s.to);
        ASSERT_TRUE(idleUntil([&] { return still(); }));
        EXPECT_EQ(shownFrame("wheel0"), s.to);
    }
}

TEST_F(CyclingButtonsTest, WhichInputTurnsWhichButton) {
    struct Case {
        const char* what;
        Button step;
        float x, y;
        int answer;
        std::vector<int> positions;
    };
    // wheel1 covers 200 to 260 across and 100 to 160 down, so 260, 160 is its last corner and
    // still counts as inside. The point at 280 falls in the gap before wheel2, which starts at
    // 300.
    const Case cases[] = {
        {"a release on a button", Button::kRelease, buttonX(1), kButtonY, 1, {0, 1, 0}},
        {"on its rectangle's corner", Button::kRelease, 260.0f, 160.0f, 1, {0, 1, 0}},
        {"between the buttons", Button::kRelease, 280.0f, kButtonY, 0, {0, 0, 0}},
        {"a press is not a click", Button::kPress, buttonX(1), kButtonY, 0, {0, 0, 0}},
        {"nor is a hold", Button::kHold, buttonX(1), kButtonY, 0, {0, 0, 0}},
        {"nor the right button", Button::kRight, buttonX(1), kButtonY, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The puzzle is loaded afresh for each row, so all three positions start at 0 and the
        // expected ones show the effect of a single input.
        start(buttons({wheel(0), wheel(1), wheel(2)}) + list("combinations", {combination({"9"}, "lampA")}));
        EXPECT_EQ(game()->onMouseClick(buttonInput(c.x, c.y, c.step)), c.answer);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(position(i), c.positions[static_cast<size_t>(i)]) << i;
        leave();
    }
    // Overlapping rectangles: one click turns both buttons.
    start(buttons({wheel(0), key("node", "wheel1") + rectKey(100, 100, 160, 160) + key("maxFrameID", "4")}) +
          list("combinations", {combination({"9"}, "lampA")}));
    EXPECT_EQ(click(buttonX(0), kButtonY), 1);
    EXPECT_EQ(position(0), 1);
    EXPECT_EQ(position(1), 1);
    // A button still turning takes the click and stays where it goes.
    EXPECT_EQ(click(buttonX(0), kButtonY), 1);
    EXPECT_EQ(position(0), 1);
    ASSERT_TRUE(idleUntil([&] { return still(); }));
    EXPECT_EQ(click(buttonX(0), kButtonY), 1);
    EXPECT_EQ(position(0), 2);
    leave();
    // A button whose node the scene lacks is logged; its rectangle still takes the click,
    // and nothing turns.
    LogCapture log;
    start(buttons({key("node", "nowhere") + rectKey(100, 100, 160, 160)}) +
          list("combinations", {combination({"9"}, "lampA", {"gone"})}));
    EXPECT_TRUE(log.contains("Can't find node nowhere in puzzle_scene"));
    EXPECT_TRUE(log.contains("Can't find node gone in puzzle_scene"));
    // A node to hide that is not in the scene is dropped from the list, so no null entry is kept
    // in it.
    EXPECT_TRUE(game()->getCombinations()[0].hideNodes.empty());
    EXPECT_EQ(click(buttonX(0), kButtonY), 1);
    EXPECT_EQ(position(0), 0);
}

TEST_F(CyclingButtonsTest, WhichCombinationsMatch) {
    struct Case {
        const char* what;
        std::vector<std::string> values;
        bool done;
    };
    // The buttons start at positions 2, 0 and 3. Values are compared from the first button on, and
    // buttons beyond the end of the list are not looked at, so {2} and an empty list both match. A
    // fourth value has no button to compare with.
    const Case cases[] = {
        {"every button", {"2", "0", "3"}, true},
        {"one value compares only the first button", {"2"}, true},
        {"an empty list", {}, true},
        {"more values than buttons never", {"2", "0", "3", "0"}, false},
        {"one button differs", {"2", "1", "3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(buttons({wheel(0, key("startFrameID", "2")), wheel(1), wheel(2, key("startFrameID", "3"))}) +
              list("combinations", {combination(c.values, "lampA", {"coverA", "coverB"})}));
        // No wheel is turning, so a single frame is enough for the comparison.
        idle(1);
        EXPECT_EQ(done(0), c.done ? 1 : 0);
        EXPECT_EQ(node("lampA")->isPlaying(), c.done);
        EXPECT_EQ(node("coverA")->isEnabled(), !c.done);
        EXPECT_EQ(node("coverB")->isEnabled(), !c.done);
        leave();
    }
}

TEST_F(CyclingButtonsTest, NothingMatchesWhileAButtonTurnsAndDoneStaysDone) {
    // The first combination needs only wheel0 at 1; the second needs wheel0 at 2 and wheel1 at 1.
    // They can't both match at the same moment, so the puzzle is solvable only because a done
    // combination stays done.
    start(key("finish", "done") + key("finishTime", "0") + buttons({wheel(0), wheel(1)}) +
          list("combinations", {combination({"1"}, "lampA", {"coverA"}), combination({"2", "1"}, "lampB")}));
    click(buttonX(0), kButtonY);
    EXPECT_EQ(position(0), 1);
    EXPECT_EQ(done(0), 0) << "matched while its button turns";
    // Another button turning holds every combination back.
    click(buttonX(1), kButtonY);
    ASSERT_TRUE(idleUntil([&] { return done(0) != 0; }));
    // The wait stopped on the very frame the combination was met, so both wheels must already be
    // at rest by then.
    EXPECT_TRUE(still());
    EXPECT_FALSE(node("coverA")->isEnabled());
    ASSERT_TRUE(idleUntil([&] { return still(); }));
    // This takes wheel0 from 1 to 2. With wheel1 resting at 1, the second combination is met, and
    // the finish time of 0 adds no further wait.
    click(buttonX(0), kButtonY);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }));
    EXPECT_EQ(done(0), 1) << "the first button moved on, its combination stays done";
    EXPECT_EQ(done(1), 1);
    EXPECT_FALSE(node("coverA")->isEnabled());
}

TEST_F(CyclingButtonsTest, FinishNodeOnceAndFinishAfterFinishTime) {
    // The wheel starts where the combination wants it, so the first frame solves the puzzle
    // without a click.
    start(key("finish", "done") + key("finishTime", "0.5") + buttons({wheel(0, key("startFrameID", "1"))}) +
          list("combinations", {combination({"1"}, "lampA")}));
    idle(1);
    EXPECT_TRUE(node("done")->isPlaying());
    EXPECT_TRUE(game()->isFinishStarted());
    // Together with the frame before, this makes 29 frames, one short of the 30 that 0.5 s takes;
    // the finish must then come within the next five.
    idle(28);
    EXPECT_EQ(finishCalls(), 0);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 5));
    // The timer is back at 0 once the finish has been called.
    EXPECT_FLOAT_EQ(game()->getFinishTimer(), 0.0f);
    // Two more seconds show that the finish node stays on its last frame, 24, and that the finish
    // is not called again.
    idle(120);
    EXPECT_EQ(shownFrame("done"), 24);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_TRUE(lockRaises().empty()) << "this puzzle does not wait on the lock timer";
}

TEST_F(CyclingButtonsTest, WithoutCombinationsItIsSolvedAtOnce) {
    // No "combinations" key is given, so nothing is left to meet, and with a finish time of 0 the
    // finish falls in the first frame.
    start(key("finish", "done") + key("finishTime", "0") + buttons({wheel(0)}));
    idle(1);
    EXPECT_EQ(finishCalls(), 1);
}

TEST_F(CyclingButtonsTest, SkipFinishesWhateverEnableHintSays) {
    // This puzzle does not read "enableHint": a skip always goes through.
    for (const char* hint : {"true", "false"}) {
        SCOPED_TRACE(hint);
        start(key("enableHint", hint) + key("finish", "done") + key("finishTime", "0.25") + buttons({wheel(0)}) +
              list("combinations", {combination({"3"}, "lampA")}));
        // The wheel rests at 0 while the combination wants 3, so these frames pass without a
        // finish and only the skip can bring one.
        idle(20);
        EXPECT_EQ(finishCalls(), 0);
        view->getExtension()->mSkipRequested = 1;
        ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 30));
        // A skip finishes the puzzle without marking the unmet combination as done.
        EXPECT_EQ(done(0), 0);
        // The wait may end before or after the node reaches its last frame, so either state is
        // accepted.
        EXPECT_TRUE(node("done")->isPlaying() || shownFrame("done") == 24);
        leave();
        // The record of events is emptied by hand, so that the next row counts its finish calls
        // from zero.
        minigametest::events().clear();
    }
}

TEST_F(CyclingButtonsTest, ReEnteringShowsTheStoredPositionsAndStaysFinished) {
    start(key("finish", "done") + key("finishTime", "0") + buttons({wheel(0), wheel(1)}) +
          list("combinations", {combination({"2", "1"}, "lampA", {"coverA"}), combination({"3", "1"}, "lampB")}));
    // wheel0 is clicked twice, to position 2, with a wait in between because a click during the
    // turn would be lost. wheel1 then goes to 1, which meets {2, 1} and leaves {3, 1} open.
    click(buttonX(0), kButtonY);
    ASSERT_TRUE(idleUntil([&] { return still(); }));
    click(buttonX(0), kButtonY);
    ASSERT_TRUE(idleUntil([&] { return still(); }));
    click(buttonX(1), kButtonY);
    ASSERT_TRUE(idleUntil([&] { return done(0) != 0; }));
    // Left half solved: the positions, the done combination and its hidden cover come back.
    leave();
    enter();
    // Position 2 times the default frame step of 10 gives 20, and position 1 gives 10. The lamp
    // comes back at its last frame, 24.
    EXPECT_EQ(shownFrame("wheel0"), 20);
    EXPECT_EQ(shownFrame("wheel1"), 10);
    EXPECT_EQ(shownFrame("lampA"), 24);
    EXPECT_FALSE(node("coverA")->isEnabled());
    idle(1);
    EXPECT_EQ(done(1), 0);
    // The stored position 2 moves on to 3, which meets {3, 1} with wheel1 still at 1. The finish
    // therefore depends on both positions having been kept.
    click(buttonX(0), kButtonY);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }));
    leave();
    enter();
    // 60 frames give a repeated finish time to show; the finish time is 0, so it would come early
    // in this wait.
    idle(60);
    EXPECT_EQ(finishCalls(), 0) << "finish ran again on re-entry";
    EXPECT_EQ(shownFrame("done"), 24);
    EXPECT_EQ(shownFrame("wheel0"), 30);
}

TEST_F(CyclingButtonsTest, ValuesFromTheFileNeverOverflow) {
    start(
        buttons(
            {wheel(0, key("startFrameID", "2147483646") + key("maxFrameID", "2147483647") + key("frameStep", "1000")),
             wheel(1, key("startFrameID", "5") + key("maxFrameID", "-2147483648")), wheel(2, key("frameStep", "0"))}) +
        list("combinations", {combination({"9"}, "lampA")}));
    EXPECT_EQ(click(buttonX(0), kButtonY), 1);
    // The position after 2147483646 is 2147483647, which equals maxFrameID and so closes the
    // cycle. Multiplied by the frame step of 1000, such a position would not fit in 32 bits.
    EXPECT_EQ(position(0), 0) << "the last position goes back to 0";
    EXPECT_EQ(click(buttonX(1), kButtonY), 1);
    // The start position 5 is already far above the negative maxFrameID, and the click brings it
    // back to 0 rather than on to 6.
    EXPECT_EQ(position(1), 0);
    // Without a frame step every position shows frame 0 and the button comes to rest.
    EXPECT_EQ(click(buttonX(2), kButtonY), 1);
    EXPECT_EQ(position(2), 1);
    // With a frame step of 0 the turn begins and ends on frame 0. The short limit of five frames
    // makes sure that the wheel does not play on without end, which would keep combinations from
    // being compared.
    ASSERT_TRUE(idleUntil([&] { return !node("wheel2")->isPlaying(); }, 5));
    EXPECT_EQ(shownFrame("wheel2"), 0);
}

}  // namespace
