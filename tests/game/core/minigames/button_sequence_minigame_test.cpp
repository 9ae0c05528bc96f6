/*
 * Plays a lock whose buttons must be released in a set order, using a scene of plain nodes,
 * simulated mouse input and whole frames. A test writes its keys as text, start() loads them with
 * the scene's pieces and enters the view, and the click helpers then feed releases to the lock.
 * The checks compare what the extension holds (pressed ids, solved, reset pending) with what its
 * nodes show and how often the finish was called. Delays are counted in frames, so the order and
 * number of clicks and idle frames matter.
 */
#include "minigames/button_sequence_minigame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

using minigametest::key;
using minigametest::list;
using minigametest::Piece;

// A lock of three buttons in a row, ids 1, 2, 3 from the left, each with a glow; the right
// order is 2, 1, 3.
std::string buttonEntry(const std::string& name, int id, const std::string& glow) {
    // Without a glow name the "node" key is left out altogether, which gives a button that has
    // nothing to light.
    return key("name", name) + key("id", std::to_string(id)) + (glow.empty() ? "" : key("node", glow));
}

const std::string kButtons = list("buttons", {buttonEntry("b1", 1, "g1"), buttonEntry("b2", 2, "g2"), buttonEntry("b3", 3, "g3")});

// Each piece gives a name, left, top, width, height and its frames. Buttons have frames up to 20,
// enough for the default pressed frame of 10; a glow has one frame only, because it is switched on
// and off rather than played.
std::vector<Piece> lockPieces() {
    return {
        {"b1", 100, 100, 50, 50, {0, 10, 20}, ""}, {"b2", 200, 100, 50, 50, {0, 10, 20}, ""},
        {"b3", 300, 100, 50, 50, {0, 10, 20}, ""}, {"g1", 100, 200, 10, 10, {0}, ""},
        {"g2", 200, 200, 10, 10, {0}, ""},         {"g3", 300, 200, 10, 10, {0}, ""},
        {"done", 500, 300, 40, 40, {0, 24}, ""},
    };
}

// The middle of the button of id 1..3.
float buttonX(int id) { return 125.0f + 100.0f * static_cast<float>(id - 1); }
// Buttons span 100 to 150 downwards, so 125 is their middle. Across, buttonX(2) is 125 + 100 =
// 225, the middle of b2, which starts at 200.
constexpr float kButtonY = 125.0f;

// What the view answers a release: taken by the lock, or passed on and met by no trigger.
constexpr int kTaken = 1;
constexpr int kPassedOn = 2;

class ButtonSequenceMinigameTest : public minigametest::MinigameViewTest {
protected:
    void start(const std::string& keys, const std::vector<Piece>& pieces = lockPieces()) {
        load("BQueueMinigameViewExtension", keys, pieces);
        enter();
    }
    HOG::BQueueMinigameViewExtension* lock() { return minigame<HOG::BQueueMinigameViewExtension>(); }
    int clickButton(int id) { return click(buttonX(id), kButtonY); }
    // A missing node counts as dark, so a false answer alone does not prove that the glow exists;
    // the checks that expect true do.
    bool glowing(const std::string& name) { return node(name) != nullptr && node(name)->isEnabled(); }
};

// Only load() is called here, not enter(), so the keys have to be read at load time. Keys left out
// give frame 10, a delay of 0.5 s, a finish time of 3 s, hints on and an empty solution.
TEST_F(ButtonSequenceMinigameTest, ReadsItsKeysAndDefaults) {
    struct Case {
        std::string keys;
        int pressedFrame;
        float pressedDelay, finishTime;
        int enableHint;
        std::vector<int32_t> correct;
    };
    const Case cases[] = {
        {"", 10, 0.5f, 3.0f, 1, {}},
        {key("pressedFrame", "20") + key("pressedDelay", "1.5") + key("finishTime", "0.25") +
             key("enableHint", "false") + key("correct", "3,1,2"),
         20,
         1.5f,
         0.25f,
         0,
         {3, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        load("BQueueMinigameViewExtension", c.keys + kButtons, lockPieces());
        HOG::BQueueMinigameViewExtension* m = lock();
        EXPECT_EQ(m->getPressedFrame(), c.pressedFrame);
        EXPECT_FLOAT_EQ(m->getPressedDelay(), c.pressedDelay);
        EXPECT_FLOAT_EQ(m->getFinishTime(), c.finishTime);
        EXPECT_EQ(m->mEnableHint, c.enableHint);
        EXPECT_EQ(m->getCorrect(), c.correct);
        // The size is asserted, not just expected, because the next lines index the second button.
        ASSERT_EQ(m->getButtons().size(), 3u);
        EXPECT_EQ(m->getButtons()[1].name, "b2");
        EXPECT_EQ(m->getButtons()[1].nodeName, "g2");
        EXPECT_EQ(m->getButtons()[1].id, 2);
    }
    // A button without "id" reads 0.
    load("BQueueMinigameViewExtension", list("buttons", {key("name", "b1")}), lockPieces());
    EXPECT_EQ(lock()->getButtons()[0].id, 0);
}

TEST_F(ButtonSequenceMinigameTest, PressesFollowTheCorrectPathOrResetAfterTheDelay) {
    // Presses are button ids, with 0 standing for a click beside them all. The pressed list is
    // what the lock should hold afterwards, and it includes the wrong button: 2 then 3 leaves {2,
    // 3}, with a reset pending because the solution wants 1 in second place.
    struct Case {
        const char* what;
        std::vector<int> presses;
        std::vector<int> answers;
        std::vector<int32_t> pressed;
        bool solved;
        bool resets;
    };
    const Case cases[] = {
        {"the right order", {2, 1, 3}, {kTaken, kTaken, kTaken}, {2, 1, 3}, true, false},
        {"the start of it", {2, 1}, {kTaken, kTaken}, {2, 1}, false, false},
        {"off the path", {2, 3}, {kTaken, kTaken}, {2, 3}, false, true},
        {"wrong from the first", {1}, {kTaken}, {1}, false, true},
        // Pressed again before a reset: nothing added, the click still taken.
        {"the same button twice", {2, 2}, {kTaken, kTaken}, {2}, false, false},
        {"beside the buttons", {0}, {kPassedOn}, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(key("correct", "2,1,3") + key("finish", "done") + kButtons);
        for (size_t i = 0; i < c.presses.size(); ++i) {
            const int id = c.presses[i];
            EXPECT_EQ(id == 0 ? click(700, 500) : clickButton(id), c.answers[i]) << "press " << i;
        }
        EXPECT_EQ(lock()->getPressed(), c.pressed);
        EXPECT_EQ(lock()->isSolved(), c.solved);
        EXPECT_EQ(lock()->isResetPending(), c.resets);
        for (int id = 1; id <= 3; ++id) {
            const bool down = std::find(c.pressed.begin(), c.pressed.end(), id) != c.pressed.end();
            // The keys name no pressedFrame, so a pressed button shows the default frame 10. The
            // glow has to agree with it for each of the three buttons.
            EXPECT_EQ(shownFrame("b" + std::to_string(id)), down ? 10 : 0) << id;
            EXPECT_EQ(glowing("g" + std::to_string(id)), down) << id;
        }
        // Half a second later every button is up again.
        idle(32);
        // At 1/60 s a frame, 32 frames are about 0.53 s: just past the default delay of 0.5 s, and
        // well short of the default finish time of 3 s. A correct start such as {2, 1} must
        // survive this wait, since only a wrong press sets the timer.
        const bool reset = c.resets;
        EXPECT_FALSE(lock()->isResetPending());
        EXPECT_EQ(lock()->getPressed(), reset ? std::vector<int32_t>() : c.pressed);
        if (reset) {
            for (int id = 1; id <= 3; ++id) {
                EXPECT_EQ(shownFrame("b" + std::to_string(id)), 0) << id;
                EXPECT_FALSE(glowing("g" + std::to_string(id))) << id;
            }
        }
        leave();
    }
}

TEST_F(ButtonSequenceMinigameTest, OnlyTheReleaseOfTheLeftButtonPresses) {
    start(key("correct", "2,1,3") + kButtons);
    press(buttonX(2), kButtonY);
    hold(buttonX(2), kButtonY);
    // The press and the hold were both on the middle of b2, yet neither records the id nor moves
    // the button off frame 0.
    EXPECT_TRUE(lock()->getPressed().empty());
    EXPECT_EQ(shownFrame("b2"), 0);
    EXPECT_EQ(release(buttonX(2), kButtonY), kTaken);
    EXPECT_EQ(lock()->getPressed(), std::vector<int32_t>{2});
}

TEST_F(ButtonSequenceMinigameTest, FurtherWrongPressesDoNotRestartTheResetTimer) {
    start(key("correct", "2,1,3") + key("pressedDelay", "0.5") + kButtons);
    clickButton(3);
    idle(18);
    // 20 frames after the first wrong press a second one; the reset still comes half a second
    // after the first.
    clickButton(1);
    EXPECT_TRUE(lock()->isResetPending());
    // This brings the first wrong press to about 26 frames, or 0.43 s; the next six bring it to
    // about 32, or 0.53 s. Had the second press restarted the timer, it would be only 12 frames
    // old by then and the reset would still be pending.
    idle(6);
    EXPECT_TRUE(lock()->isResetPending()) << "not yet half a second";
    idle(6);
    EXPECT_FALSE(lock()->isResetPending());
    EXPECT_TRUE(lock()->getPressed().empty());
}

TEST_F(ButtonSequenceMinigameTest, FinishesOnceAndPlaysTheFinishNodeOnEverySolvedFrame) {
    start(key("correct", "2,1,3") + key("finish", "done") + key("finishTime", "1") + kButtons);
    ASSERT_NE(node("done"), nullptr);
    EXPECT_FALSE(node("done")->isPlaying()) << "at rest until solved";
    clickButton(2);
    clickButton(1);
    idle(10);
    EXPECT_FALSE(node("done")->isPlaying());
    clickButton(3);
    EXPECT_TRUE(node("done")->isPlaying());
    // Played again on the next solved frame, not only once.
    node("done")->stop(true);
    // The node was stopped by hand just before, so it can be playing now only if this frame
    // started it again.
    idle(1);
    EXPECT_TRUE(node("done")->isPlaying());
    EXPECT_EQ(finishCalls(), 0);
    // A finish time of 1 s is about 60 frames; the limit of 70 leaves a little slack.
    EXPECT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 70));
    idle(30);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_TRUE(lockRaises().empty()) << "this lock leaves the lock timer alone";
    // Finished, the extension is suspended and the clicks go to the view.
    EXPECT_EQ(clickButton(2), kPassedOn);
}

TEST_F(ButtonSequenceMinigameTest, ClicksAreTakenAfterSolvingUntilTheFinish) {
    // A fourth button after the solution leaves the path and resets the solved lock.
    const std::string buttons =
        list("buttons", {buttonEntry("b1", 1, ""), buttonEntry("b2", 2, ""), buttonEntry("b3", 3, ""), buttonEntry("b4", 4, "")});
    std::vector<Piece> pieces = lockPieces();
    // The fourth button stands at buttonX(4) = 425, the middle of 400 to 450, so clickButton()
    // reaches it with the same formula.
    pieces.push_back({"b4", 400, 100, 50, 50, {0, 10}, ""});
    start(key("correct", "2,1") + key("finishTime", "3") + buttons, pieces);
    clickButton(2);
    clickButton(1);
    EXPECT_TRUE(lock()->isSolved());
    EXPECT_EQ(clickButton(3), kTaken);
    EXPECT_TRUE(lock()->isSolved()) << "still begins with the solution";
    EXPECT_EQ(clickButton(4), kTaken);
    // 40 frames are about 0.67 s, past the default reset delay of 0.5 s but far from the 3 s
    // finish time, so the reset comes before the finish.
    idle(40);
    EXPECT_FALSE(lock()->isSolved());
    EXPECT_EQ(finishCalls(), 0);
}

TEST_F(ButtonSequenceMinigameTest, SkipFinishesOnlyWithHintsOn) {
    for (const char* hint : {"true", "false"}) {
        SCOPED_TRACE(hint);
        start(key("correct", "2,1,3") + key("finishTime", "0.5") + key("enableHint", hint) + kButtons);
        // One correct press leaves the lock unsolved, so a finish here can come only from the
        // skip. The 40 frames below outlast the finish time of 0.5 s.
        clickButton(2);
        lock()->mSkipRequested = 1;
        idle(40);
        EXPECT_EQ(finishCalls(), std::string(hint) == "true" ? 1 : 0);
        leave();
    }
}

TEST_F(ButtonSequenceMinigameTest, AnEmptySolutionIsSolvedOnTheFirstFrame) {
    // No "correct" key is given, so nothing needs pressing, and a finish time of 0 lets the finish
    // come within the same frame.
    start(key("finishTime", "0") + kButtons);
    idle(1);
    EXPECT_EQ(finishCalls(), 1);
}

TEST_F(ButtonSequenceMinigameTest, ReEnteringShowsThePressedButtonsAndAFinishedLockStaysFinished) {
    start(key("correct", "2,1,3") + key("finish", "done") + key("finishTime", "0.5") + kButtons);
    clickButton(2);
    clickButton(1);
    leave();
    enter();
    EXPECT_EQ(shownFrame("b2"), 10);
    EXPECT_EQ(shownFrame("b1"), 10);
    EXPECT_EQ(shownFrame("b3"), 0);
    EXPECT_TRUE(glowing("g1"));
    EXPECT_FALSE(glowing("g3"));
    EXPECT_EQ(lock()->getPressed(), (std::vector<int32_t>{2, 1}));
    // The hit rectangles are found again: the last button solves it.
    EXPECT_EQ(clickButton(3), kTaken);
    EXPECT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 60));
    leave();
    enter();
    // 60 frames are twice the finish time, long enough for a second finish to show up.
    idle(60);
    // The count was 1 before leaving, so it covers only what happened since the view was left and
    // entered again.
    EXPECT_EQ(finishCalls(), 0) << "finished once";
    EXPECT_EQ(shownFrame("b3"), 10);
    EXPECT_TRUE(node("done")->isPlaying()) << "the solved lock shows its finish node";
}

TEST_F(ButtonSequenceMinigameTest, MissingNodesAreLoggedAndLeftOut) {
    LogCapture log;
    // A button whose node is missing, and a solution naming ids no button has.
    const std::string buttons =
        list("buttons", {buttonEntry("b1", 1, "no_glow"), buttonEntry("no_button", 2, ""), buttonEntry("b3", 3, "")});
    // The capture has to exist before this call, because the missing nodes are looked up and
    // logged during it.
    start(key("correct", "1,3,7,9") + key("finish", "no_done") + buttons);
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node no_button"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node no_glow"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node no_done"));
    // The missing button takes no click, even at the origin of its empty rectangle.
    EXPECT_EQ(click(0, 0), kPassedOn);
    // Buttons 1 and 3 are the start of 1, 3, 7, 9, so both presses stay and no reset wipes them.
    // b1 takes its click although its glow is missing.
    EXPECT_EQ(clickButton(1), kTaken);
    EXPECT_EQ(clickButton(3), kTaken);
    EXPECT_EQ(lock()->getPressed(), (std::vector<int32_t>{1, 3}));
    // 200 frames are about 3.3 s, longer than the default finish time of 3 s, so a lock wrongly
    // taken as solved would have finished by now.
    idle(200);
    EXPECT_FALSE(lock()->isSolved()) << "ids no button has are never pressed";
    EXPECT_EQ(finishCalls(), 0);
}

}  // namespace
