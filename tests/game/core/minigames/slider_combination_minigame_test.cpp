/*
 * Plays a puzzle in which forward and back buttons step sliders through values, and combinations
 * of resting values have to be met; once all are done the finish node plays and the finish is
 * called after a delay. Small builders write the puzzle's text, start() places nodes for three
 * sliders and enters, and the tests press and release at button centres. A press changes the
 * stored value at once, but the knob's animation takes several updates, so tests that need a
 * resting frame or a match idle until it comes.
 */
#include "minigames/slider_combination_minigame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

using HOG::CombSliderMinigameViewExtension;
using minigametest::key;
using minigametest::list;
using minigametest::Piece;

// A list whose entries carry their values themselves.
std::string values(const std::string& name, const std::vector<int>& numbers) {
    // {2, 0, 4} under the name "values" becomes v0 = 2, v1 = 0 and v2 = 4 inside one element; an
    // empty vector gives an element with nothing in it.
    std::string text = "<" + name + ">";
    for (size_t i = 0; i < numbers.size(); ++i) text += key("v" + std::to_string(i), std::to_string(numbers[i]));
    return text + "</" + name + ">";
}

// Slider i: its forward button at (100 i + 100, 10), its knob at y 50, its back button at
// y 100, each 40 x 20; knob frames 0..50 (frameStep 10, maxID 5 by default).
std::string slider(int i, const std::string& more = std::string()) {
    const std::string n = std::to_string(i);
    return key("fbutton", "up" + n) + key("sbutton", "down" + n) + key("sliderNode", "knob" + n) + more;
}
std::string sliders(const std::vector<std::string>& entries) { return list("sliders", entries); }
// Numbers are matched by position, v0 against slider 0 and so on; lamp names the node that plays
// when this combination is done.
std::string combination(const std::vector<int>& numbers, const std::string& lamp) {
    return values("values", numbers) + key("finish", lamp);
}

// Half the button's width of 40 is added to its left edge: slider 1's buttons begin at 200, so
// their centre is 220. The two y values below are centres as well, 10 + 10 and 100 + 10.
float upX(int i) { return 120.0f + 100.0f * static_cast<float>(i); }
constexpr float kUpY = 20.0f;
constexpr float kDownY = 110.0f;

class SliderCombinationTest : public minigametest::MinigameViewTest {
protected:
    void start(const std::string& body) {
        std::vector<Piece> pieces;
        // A body may name fewer sliders than the three sets of nodes made here, but a fourth would
        // find no knob or buttons in the scene.
        for (int i = 0; i < 3; ++i) {
            const float x = 100.0f + 100.0f * static_cast<float>(i);
            const std::string n = std::to_string(i);
            pieces.push_back({"up" + n, x, 10, 40, 20, {0, 5}, ""});
            // The last frame, 50, is the default maxID of 5 times the default frameStep of 10, so
            // each value from 0 to 5 has a frame to rest on.
            pieces.push_back({"knob" + n, x, 50, 40, 20, {0, 10, 20, 30, 40, 50}, ""});
            pieces.push_back({"down" + n, x, 100, 40, 20, {0, 5}, ""});
        }
        pieces.push_back({"lampA", 600, 10, 40, 40, {0, 24}, ""});
        pieces.push_back({"lampB", 600, 60, 40, 40, {0, 24}, ""});
        pieces.push_back({"done", 600, 200, 80, 80, {0, 24}, ""});
        load("CombSliderMinigameViewExtension", body, pieces);
        enter();
    }
    CombSliderMinigameViewExtension* game() { return minigame<CombSliderMinigameViewExtension>(); }
    int value(int i) { return game()->getSliders()[static_cast<size_t>(i)].value; }
    // A slider without a node counts as at rest, since it has no animation to wait for; with no
    // sliders at all the answer is true.
    bool still() {
        for (const auto& s : game()->getSliders()) {
            if (s.sliderNode != nullptr && s.sliderNode->isPlaying()) return false;
        }
        return true;
    }
};

TEST_F(SliderCombinationTest, ReadsItsKeysWithTheirDefaults) {
    // Slider 0 leaves its number keys out to show the defaults, while slider 1 sets all three. The
    // second combination has a lamp but no values, and it must still be kept in the list.
    start(key("pressedButtonFrame", "3") + key("finish", "done") +
          sliders({slider(0), slider(1, key("startID", "2") + key("maxID", "4") + key("frameStep", "6"))}) +
          list("combinations", {combination({1, 2}, "lampA"), key("finish", "lampB")}));
    EXPECT_FLOAT_EQ(game()->getFinishTime(), 5.0f);
    EXPECT_EQ(game()->getPressedButtonFrame(), 3);
    const auto& s = game()->getSliders();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].value, 0);
    EXPECT_EQ(s[0].maxID, 5);
    EXPECT_EQ(s[0].frameStep, 10);
    EXPECT_EQ(s[1].value, 2);
    EXPECT_EQ(s[1].maxID, 4);
    EXPECT_EQ(s[1].frameStep, 6);
    // Activation shows the slider at value x frameStep.
    EXPECT_EQ(shownFrame("knob1"), 12);
    const auto& c = game()->getCombinations();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].values, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(c[1].values.empty());
}

TEST_F(SliderCombinationTest, PressMovesASliderAndReleasePopsTheButtons) {
    struct Case {
        const char* what;
        int startID;
        float x, y;
        int answer;
        int valueAfter;
        const char* pressedButton;  // shows pressedButtonFrame, or null
    };
    // Slider 1's forward button covers 200 to 240 by 10 to 30. The edge case presses its corner
    // (240, 30), which still counts, while (250, 20) lies in the gap before slider 2's button at
    // 300. At 5 and at 0 the press is taken and the button goes down, although the value cannot
    // move.
    const Case cases[] = {
        {"forward", 2, upX(1), kUpY, 1, 3, "up1"},
        {"back", 2, upX(1), kDownY, 1, 1, "down1"},
        {"forward at maxID", 5, upX(1), kUpY, 1, 5, "up1"},
        {"back at 0", 0, upX(1), kDownY, 1, 0, "down1"},
        {"forward button's edge", 2, upX(1) + 20.0f, 30.0f, 1, 3, "up1"},
        {"beside the buttons", 2, upX(1) + 30.0f, kUpY, 0, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Values stop at 5, so a combination of nines cannot be met and the puzzle stays open
        // throughout the case.
        start(sliders({slider(0), slider(1, key("startID", std::to_string(c.startID))), slider(2)}) +
              list("combinations", {combination({9, 9, 9}, "lampA")}));
        EXPECT_EQ(press(c.x, c.y), c.answer);
        EXPECT_EQ(value(1), c.valueAfter);
        for (const char* button : {"up0", "down0", "up1", "down1", "up2", "down2"}) {
            const bool pressed = c.pressedButton != nullptr && std::string(button) == c.pressedButton;
            // No pressedButtonFrame is given, so the pressed button shows the default of 5, and
            // the other five must stay at 0.
            EXPECT_EQ(shownFrame(button), pressed ? 5 : 0) << button;
        }
        // The slider runs from the old value's frame to the new one and stops there.
        EXPECT_EQ(node("knob1")->isPlaying(), c.valueAfter != c.startID);
        EXPECT_EQ(hold(c.x, c.y), 0);
        // Every button pops up on the release; the release is the puzzle's when its press
        // was, else the view counts it a miss (2).
        EXPECT_EQ(release(c.x, c.y), c.answer == 1 ? 1 : 2);
        for (const char* button : {"up0", "down0", "up1", "down1", "up2", "down2"}) EXPECT_EQ(shownFrame(button), 0);
        // The knob may still be running after the release, so its frame is read only once it has
        // stopped: forward from 2 it rests at 3 x 10 = 30. At a limit nothing runs and the wait
        // has nothing to wait for.
        ASSERT_TRUE(idleUntil([&] { return still(); }));
        idle(1);
        EXPECT_EQ(shownFrame("knob1"), c.valueAfter * 10);
        leave();
    }
}

TEST_F(SliderCombinationTest, BackPlaysDownFromTheUpperFrame) {
    start(sliders({slider(0, key("startID", "3"))}) + list("combinations", {combination({9}, "lampA")}));
    press(upX(0), kDownY);
    ASSERT_TRUE(node("knob0")->isPlaying());
    EXPECT_TRUE(node("knob0")->isReverse());
    // The step from 3 to 2 runs from frame 30 down to 20. Three updates are enough to leave 30 but
    // too few to reach 20, so the frame lies strictly between them.
    idle(3);
    const int between = shownFrame("knob0");
    EXPECT_LT(between, 30);
    EXPECT_GT(between, 20);
}

TEST_F(SliderCombinationTest, ClicksWithoutButtonsOrSliderNodes) {
    // No sliders: nothing to press, nothing to pop up.
    start(list("combinations", {combination({1}, "lampA")}));
    EXPECT_EQ(press(upX(0), kUpY), 0);
    // The view counts a release no one took as a miss (2).
    EXPECT_EQ(release(upX(0), kUpY), 2);
    leave();
    // A slider whose knob the scene lacks still takes the press, and moves nothing.
    LogCapture log;
    start(sliders({key("fbutton", "up0") + key("sbutton", "down0") + key("sliderNode", "nowhere")}) +
          list("combinations", {combination({1}, "lampA")}));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node nowhere"));
    EXPECT_EQ(press(upX(0), kUpY), 1);
    // Taking a press and acting on it are separate: the answer was 1, yet the value stays 0 and
    // the button stays up.
    EXPECT_EQ(value(0), 0);
    EXPECT_EQ(shownFrame("up0"), 0);
    EXPECT_EQ(release(upX(0), kUpY), 1) << "the release of a press that was taken";
    leave();
    // A button the scene lacks is never hit, and its release is left to the view.
    start(sliders({key("fbutton", "missing") + key("sbutton", "down0") + key("sliderNode", "knob0")}) +
          list("combinations", {combination({1}, "lampA")}));
    // The scene does hold up0 at this very place, but the slider names another node as its button,
    // so the position alone takes nothing.
    EXPECT_EQ(press(upX(0), kUpY), 0);
    EXPECT_EQ(release(upX(0), kUpY), 2);
}

TEST_F(SliderCombinationTest, TheWayBackTakesClicksWhileThePuzzleIsUnsolved) {
    // Loaded directly because start() has no way to pass an area trigger. The slider has to reach
    // 3, so the single step made below leaves the puzzle unsolved.
    load("CombSliderMinigameViewExtension", sliders({slider(0)}) + list("combinations", {combination({3}, "lampA")}),
         {{"up0", 100, 10, 40, 20, {0, 5}, ""},
          {"knob0", 100, 50, 40, 20, {0, 10, 20, 30, 40, 50}, ""},
          {"down0", 100, 100, 40, 20, {0, 5}, ""}},
         list("areaTriggers",
              {viewtest::triggerEntry(0, 0,
                                      viewtest::vectorKey("center", 450.0f, 320.0f) +
                                          viewtest::vectorKey("size", 100.0f, 40.0f) + key("enabled", "1"))}));
    enter();
    // A press on a button and its release elsewhere stay the puzzle's.
    EXPECT_EQ(press(upX(0), kUpY), 1);
    // (410, 310) lies inside the trigger, which is 100 x 40 around (450, 320) and so covers 400 to
    // 500 by 300 to 340. The release still belongs to the puzzle because its press did.
    EXPECT_EQ(release(410.0f, 310.0f), 1);
    EXPECT_EQ(value(0), 1);
    // A click on the way back reaches its trigger.
    minigametest::events().clear();
    EXPECT_EQ(click(410.0f, 310.0f), 1);
    // The click may leave several events, so one onClick among those recorded since the clear is
    // enough.
    bool clicked = false;
    for (const std::string& e : minigametest::events()) clicked = clicked || e.find("onClick") != std::string::npos;
    EXPECT_TRUE(clicked) << "the trigger was never clicked";
}

TEST_F(SliderCombinationTest, WhichCombinationsMatch) {
    struct Case {
        const char* what;
        std::vector<int> combination;
        bool done;
    };
    const Case cases[] = {
        {"exactly", {2, 0, 4}, true},
        {"values past the sliders are ignored", {2, 0, 4, 9}, true},
        {"too short never matches", {2, 0}, false},
        {"one value differs", {2, 1, 4}, false},
        {"a missing value reads as 0", {2, 0, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string entry = combination(c.combination, "lampA");
        // This case is picked out by its label, so the two texts must stay the same. Its entry is
        // written by hand because combination() gives each v a number, while here v1 has to be an
        // empty element.
        if (std::string(c.what) == "a missing value reads as 0") {
            entry = "<values>" + key("v0", "2") + "<v1/>" + key("v2", "4") + "</values>" + key("finish", "lampA");
        }
        // startID puts the sliders at 2, 0 and 4, already at rest, so a single update decides the
        // match without a click.
        start(sliders({slider(0, key("startID", "2")), slider(1), slider(2, key("startID", "4"))}) +
              list("combinations", {entry}));
        idle(1);
        EXPECT_EQ(game()->getCombinations()[0].done, c.done ? 1 : 0);
        EXPECT_EQ(node("lampA")->isPlaying(), c.done);
        leave();
    }
}

TEST_F(SliderCombinationTest, AMovingSliderMatchesOnlyWhenItStops) {
    // Slider 0 goes through 1, 2 and 3 while the others stay at 0 and 4, so it meets the first
    // combination on its way and the second at the end. With finishTime 0 no delay hides a finish
    // that comes too early.
    start(key("finish", "done") + key("finishTime", "0") +
          sliders({slider(0, key("startID", "1")), slider(1), slider(2, key("startID", "4"))}) +
          list("combinations", {combination({2, 0, 4}, "lampA"), combination({3, 0, 4}, "lampB")}));
    idle(1);
    EXPECT_EQ(game()->getCombinations()[0].done, 0);
    press(upX(0), kUpY);
    release(upX(0), kUpY);
    // The stored value is already 2 while the knob is still on its way from frame 10 to 20, so the
    // match cannot go by the value alone.
    EXPECT_EQ(value(0), 2);
    EXPECT_EQ(game()->getCombinations()[0].done, 0) << "matched while the slider moves";
    ASSERT_TRUE(idleUntil([&] { return game()->getCombinations()[0].done != 0; }));
    EXPECT_TRUE(still());
    // One of the two combinations is still open, so nothing finishes although no delay is set.
    EXPECT_EQ(finishCalls(), 0);
    // Moving on keeps the first combination done; the second one solves the puzzle.
    click(upX(0), kUpY);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }));
    EXPECT_EQ(game()->getCombinations()[0].done, 1);
    EXPECT_EQ(game()->getCombinations()[1].done, 1);
}

TEST_F(SliderCombinationTest, ASliderWithoutFrameStepsStillComesToRest) {
    // Every value shows frame 0: a range of frame 0 to 0 would play the whole animation and
    // never let the combination match.
    start(key("finish", "done") + key("finishTime", "0") + sliders({slider(0, key("frameStep", "0"))}) +
          list("combinations", {combination({1}, "lampA")}));
    // The value goes to 1, which is shown at 1 x 0 = 0, the frame the knob already stands on.
    press(upX(0), kUpY);
    release(upX(0), kUpY);
    EXPECT_EQ(value(0), 1);
    // A knob that ran on without end would hold back the match and use up these 60 updates.
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 60));
    EXPECT_TRUE(still());
}

TEST_F(SliderCombinationTest, FinishNodeOnceAndFinishAfterFinishTime) {
    // startID already meets the only combination, so the first update solves the puzzle and starts
    // the finish without a click.
    start(key("finish", "done") + key("finishTime", "0.5") + sliders({slider(0, key("startID", "1"))}) +
          list("combinations", {combination({1}, "lampA")}));
    idle(1);
    EXPECT_TRUE(node("done")->isPlaying());
    EXPECT_TRUE(game()->isFinishStarted());
    EXPECT_TRUE(fixture.world.lockTime == 0) << "this puzzle does not wait on the lock timer";
    // 1 + 28 = 29 updates must pass without a finish, and it must then come within the next 5, so
    // the half second runs out between the 30th and the 34th.
    idle(28);
    EXPECT_EQ(finishCalls(), 0);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 5));
    // The timer rests at 0 once it has run out instead of going on below it.
    EXPECT_FLOAT_EQ(game()->getFinishTimer(), 0.0f);
    EXPECT_TRUE(view->getExtension()->mFinished != 0);
    // Played once: it runs to its end and rests there, never started again.
    idle(120);
    EXPECT_EQ(shownFrame("done"), 24);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_TRUE(lockRaises().empty());
}

TEST_F(SliderCombinationTest, SkipFinishesWhateverEnableHintSays) {
    // This puzzle does not read "enableHint": a skip always goes through.
    for (const char* hint : {"true", "false"}) {
        SCOPED_TRACE(hint);
        start(key("enableHint", hint) + key("finish", "done") + key("finishTime", "0.25") + sliders({slider(0)}) +
              list("combinations", {combination({3}, "lampA")}));
        // The slider rests at 0 while 3 is wanted. These updates show that waiting alone finishes
        // nothing, so the later finish is due to the skip.
        idle(20);
        EXPECT_EQ(finishCalls(), 0);
        view->getExtension()->mSkipRequested = 1;
        ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 30));
        // A skip ends the puzzle without marking the combination, so done still means that the
        // sliders met it.
        EXPECT_EQ(game()->getCombinations()[0].done, 0);
        // The finish animation may still be running or may already stand on its last frame,
        // depending on how many updates the wait took; both are accepted.
        EXPECT_TRUE(node("done")->isPlaying() || shownFrame("done") == 24);
        leave();
        minigametest::events().clear();
    }
}

TEST_F(SliderCombinationTest, ReEnteringShowsTheStoredValuesAndStaysFinished) {
    start(key("finish", "done") + key("finishTime", "0") + sliders({slider(0), slider(1)}) +
          list("combinations", {combination({2, 1}, "lampA")}));
    // Two steps on slider 0 and one on slider 1 give {2, 1}. The knob is left to stop after each
    // step, and the match comes when the last one rests.
    click(upX(0), kUpY);
    ASSERT_TRUE(idleUntil([&] { return still(); }));
    click(upX(0), kUpY);
    ASSERT_TRUE(idleUntil([&] { return still(); }));
    click(upX(1), kUpY);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }));
    leave();
    enter();
    EXPECT_EQ(shownFrame("knob0"), 20);
    EXPECT_EQ(shownFrame("knob1"), 10);
    // finishTime is 0, so a finish started again by entering would show well within these updates.
    idle(60);
    EXPECT_EQ(game()->getCombinations()[0].done, 1);
    EXPECT_EQ(finishCalls(), 0) << "finish ran again on re-entry";
    EXPECT_EQ(shownFrame("done"), 24);
}

}  // namespace

namespace {

TEST_F(SliderCombinationTest, ValuesFromTheFileNeverOverflow) {
    // The first slider stands at the top of the 32-bit range, where value x frameStep is
    // 2147483647000; the second starts at the bottom, where -7 times the value is 15032385536.
    // Neither product fits in 32 bits, so the frame must be limited without multiplying in plain
    // int.
    start(sliders({slider(0, key("startID", "2147483647") + key("maxID", "2147483647") + key("frameStep", "1000")),
                   slider(1, key("startID", "-2147483648") + key("frameStep", "-7"))}) +
          list("combinations", {combination({0, 0}, "lampA")}));
    EXPECT_EQ(press(upX(0), kUpY), 1);
    release(upX(0), kUpY);
    // One more than this does not fit in the type, so the step has to be stopped at maxID before
    // anything is added.
    EXPECT_EQ(value(0), 2147483647);
    idle(20);
    EXPECT_EQ(press(upX(0), kDownY), 1);
    release(upX(0), kDownY);
    // A step back from the top is an ordinary one, down by 1, so the value was not damaged by the
    // refused step before it.
    EXPECT_EQ(value(0), 2147483646);
    idle(20);
    // Below 0 a step back lands on 0.
    EXPECT_EQ(press(upX(1), kDownY), 1);
    release(upX(1), kDownY);
    // One less than -2147483648 would not fit either; the lower limit of 0 applies even to a start
    // value far below it.
    EXPECT_EQ(value(1), 0);
}

}  // namespace
