/*
 * Plays a painting puzzle in which a click picks a colour, a click on a plate paints it, and the
 * puzzle is solved once the plates hold the colours they want. start() loads a key text and a
 * scene and enters the view; clicks then go through the view, and the tests read the selection,
 * the colours on the plates and the frames shown. A full but wrong painting sets a timer that
 * wipes it, while a right one starts the finish node and, after the finish time, calls the finish.
 * The timings are checked to the frame, so the exact number of idle frames matters.
 */
#include "minigames/colour_matching_minigame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

using minigametest::Button;
using minigametest::key;
using minigametest::list;
using minigametest::Piece;

// Three colours (frames 1, 2, 3) over two plates wanting colours 2 and 3; "done" is the
// finish node.
std::string colours(const std::string& more = std::string()) {
    // Each colour's id equals its frame here. The left plate wants id 2, green, and the right one
    // id 3, blue; extra keys are added at the end.
    return key("finish", "done") +
           list("mainButtons", {key("node", "red") + key("frame", "1") + key("id", "1"),
                                key("node", "green") + key("frame", "2") + key("id", "2"),
                                key("node", "blue") + key("frame", "3") + key("id", "3")}) +
           list("secondaryButtons", {key("node", "left") + key("id", "2"), key("node", "right") + key("id", "3")}) +
           more;
}

// The range has to hold the highest frames looked for: 12 on a painted plate and 30 at the end of
// the finish node.
const std::vector<int> kFrames = {0, 30};

std::vector<Piece> buttons() {
    return {{"red", 0, 0, 50, 50, kFrames, ""},       {"green", 100, 0, 50, 50, kFrames, ""},
            {"blue", 200, 0, 50, 50, kFrames, ""},    {"left", 0, 100, 50, 50, kFrames, ""},
            {"right", 100, 100, 50, 50, kFrames, ""}, {"done", 300, 300, 20, 20, kFrames, ""}};
}

// Middles of the buttons, and a place on none of them.
struct Place {
    float x, y;
};
// Buttons are 50 wide and high, so green, starting at 100, has its middle at 125. The point 400,
// 200 also lies clear of the finish node, which covers 300 to 320 both ways.
const Place kRed{25, 25}, kGreen{125, 25}, kBlue{225, 25}, kLeft{25, 125}, kRight{125, 125}, kEmpty{400, 200};

class ColourMatchingTest : public minigametest::MinigameViewTest {
protected:
    void start(const std::string& body = colours(), const std::vector<Piece>& pieces = buttons()) {
        load("ColorMinigameViewExtension", body, pieces);
        enter();
    }
    HOG::ColorMinigameViewExtension& game() { return *minigame<HOG::ColorMinigameViewExtension>(); }
    void clickAt(Place p) { click(p.x, p.y); }
    // The argument is the plate's place in the list, 0 for left and 1 for right. The result is the
    // id of its colour, or -1 while it is unpainted.
    int32_t colourOf(size_t secondary) { return game().getSecondaryButtons()[secondary].colour; }
    void solve() {
        // Each plate is painted right after its colour is picked, since a plate takes whichever
        // colour is selected at that moment.
        for (Place p : {kGreen, kLeft, kBlue, kRight}) clickAt(p);
    }
};

TEST_F(ColourMatchingTest, OnlyAReleaseCountsAndEveryClickAnswersZero) {
    start();
    // The steps build on one another without a reload. The selection is an index and the plate's
    // colour an id, so picking green gives 1 and painting with it gives 2.
    struct Step {
        const char* what;
        Button button;
        Place at;
        int32_t selected;
        int32_t leftColour;
    };
    const Step steps[] = {
        {"a press selects nothing", Button::kPress, kGreen, -1, -1},
        {"nor does a hold", Button::kHold, kGreen, -1, -1},
        {"a right click neither", Button::kRight, kGreen, -1, -1},
        {"a release selects", Button::kRelease, kGreen, 1, -1},
        {"a press on a plate paints nothing", Button::kPress, kLeft, 1, -1},
        {"a release paints", Button::kRelease, kLeft, 1, 2},
    };
    // The extension's own answer, as the view asks it: always 0, so the view's triggers
    // see every click.
    HOG::IViewExtension& extension = *view->getExtension();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const HOG::InputSnapshot input = minigametest::buttonInput(s.at.x, s.at.y, s.button);
        EXPECT_EQ(extension.onMouseClick(input), 0);
        // The input went straight to the extension, so one frame is run by hand before the state
        // is read.
        view->update(kFrame);
        EXPECT_EQ(game().getSelected(), s.selected);
        EXPECT_EQ(colourOf(0), s.leftColour);
    }
    EXPECT_EQ(shownFrame("green"), 5) << "the selected colour shows selectedFrame";
    EXPECT_EQ(shownFrame("right"), 2) << "unpainted plates preview the colour";
    // Green's frame is 2 and the offset 10, which makes 12; the unpainted right plate shows the
    // bare 2.
    EXPECT_EQ(shownFrame("left"), 12) << "a painted plate shows the colour's frame plus the offset";
}

TEST_F(ColourMatchingTest, PaintingRules) {
    struct Case {
        const char* what;
        std::vector<Place> clicks;
        int32_t selected;
        std::vector<int32_t> colours;
        std::vector<int> frames;  // red, green, left, right
    };
    // Painting a colour on a second plate takes it off the first, and clicking a painted plate
    // only wipes it, even with another colour picked. A miss drops the selection and all the
    // paint. With red picked, an unpainted plate previews frame 1 and a painted one shows 11. The
    // row with two colours is a full wrong painting, read before its wipe is due.
    const Case cases[] = {
        {"a picked colour paints the plate", {kGreen, kLeft}, 1, {2, -1}, {0, 5, 12, 2}},
        {"another colour moves the selection", {kGreen, kLeft, kRed}, 0, {2, -1}, {5, 0, 12, 1}},
        {"one plate per colour", {kGreen, kLeft, kRight}, 1, {-1, 2}, {0, 5, 2, 12}},
        {"a painted plate clicked again is wiped", {kGreen, kLeft, kRed, kLeft}, 0, {-1, -1}, {5, 0, 1, 1}},
        {"two colours on two plates", {kGreen, kLeft, kRed, kRight}, 0, {2, 1}, {5, 0, 12, 11}},
        {"empty space wipes everything", {kGreen, kLeft, kRed, kRight, kEmpty}, -1, {-1, -1}, {0, 0, 0, 0}},
        {"a plate without a colour picked is a miss", {kLeft}, -1, {-1, -1}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        for (Place p : c.clicks) clickAt(p);
        EXPECT_EQ(game().getSelected(), c.selected);
        EXPECT_EQ(colourOf(0), c.colours[0]);
        EXPECT_EQ(colourOf(1), c.colours[1]);
        EXPECT_EQ(shownFrame("red"), c.frames[0]);
        EXPECT_EQ(shownFrame("green"), c.frames[1]);
        EXPECT_EQ(shownFrame("left"), c.frames[2]);
        EXPECT_EQ(shownFrame("right"), c.frames[3]);
        leave();
    }
}

TEST_F(ColourMatchingTest, AFullWrongPaintingIsWipedAfterTheDelay) {
    struct Case {
        const char* delay;
        int framesBeforeWipe;
    };
    // The click's own frame finds the painting wrong; the wipe comes once the timer reaches
    // the delay (0.99 s takes 60 frames of 1/60 s).
    const Case cases[] = {{"0", 0}, {"0.49", 29}, {"0.99", 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        start(colours(key("delay", c.delay)));
        // Green goes on the right plate and blue on the left, each where the other belongs, so
        // both plates are full and both are wrong.
        for (Place p : {kGreen, kRight, kBlue, kLeft}) clickAt(p);
        EXPECT_TRUE(game().isResetPending());
        idle(c.framesBeforeWipe);
        EXPECT_EQ(colourOf(0), 3) << "still painted";
        idle(1);
        EXPECT_EQ(colourOf(0), -1);
        EXPECT_EQ(colourOf(1), -1);
        EXPECT_EQ(game().getSelected(), -1);
        EXPECT_EQ(shownFrame("left"), 0);
        EXPECT_EQ(shownFrame("blue"), 0);
        EXPECT_FALSE(game().isResetPending());
        EXPECT_EQ(finishCalls(), 0);
        leave();
    }
}

TEST_F(ColourMatchingTest, AWrongPaintingPutRightBeforeTheWipeIsKeptAndFinishes) {
    // The delay of 5 s leaves ample time for the five correcting clicks below.
    start(colours(key("delay", "5") + key("finishTime", "0.5")));
    for (Place p : {kGreen, kRight, kBlue, kLeft}) clickAt(p);
    ASSERT_TRUE(game().isResetPending());
    // Green moves from the right plate to the left one, and blue goes on the right.
    for (Place p : {kGreen, kLeft, kLeft, kBlue, kRight}) clickAt(p);
    // The first click on the left plate wiped its blue and the second painted it green, which also
    // took green off the right plate. Blue then went on the right.
    ASSERT_EQ(colourOf(0), 2);
    ASSERT_EQ(colourOf(1), 3);
    EXPECT_FALSE(game().isResetPending());
    // Six seconds outlast the 5 s delay, so a timer that was still running would have wiped the
    // painting by now.
    idle(6 * 60);
    EXPECT_EQ(colourOf(0), 2) << "the right painting was wiped";
    EXPECT_EQ(finishCalls(), 1);
}

TEST_F(ColourMatchingTest, SolvedPlaysTheFinishOnceRaisesTheLockAndFinishesOnce) {
    struct Case {
        const char* finishTime;
        const char* lock;
        int framesToFinish;
    };
    // In these rows the lock figure is ten times the finish time with the fraction cut off: 3 s
    // gives 30 and 0.49 s gives 4, while 0 raises no lock. 0.49 s is 29.4 frames, so the finish
    // comes by the 30th.
    const Case cases[] = {{nullptr, "lock 30", 180}, {"0", nullptr, 1}, {"0.49", "lock 4", 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finishTime != nullptr ? c.finishTime : "default");
        start(colours(c.finishTime != nullptr ? key("finishTime", c.finishTime) : std::string()));
        for (Place p : {kGreen, kLeft, kBlue}) clickAt(p);
        EXPECT_FALSE(node("done")->isPlaying());
        press(kRight.x, kRight.y);
        release(kRight.x, kRight.y);
        // The release's own frame is the first solved one.
        EXPECT_TRUE(game().isFinishStarted());
        EXPECT_EQ(lockRaises(), c.lock != nullptr ? std::vector<std::string>{c.lock} : std::vector<std::string>{});
        // With a finish time of 0 the finish is called in the release's own frame, so it has
        // already been counted here.
        EXPECT_EQ(finishCalls(), c.framesToFinish <= 1 ? 1 : 0);
        idle(c.framesToFinish);
        EXPECT_EQ(finishCalls(), 1);
        // Once the finish started, clicks change nothing.
        clickAt(kEmpty);
        // Before the finish started, the same click on empty space would have wiped both plates.
        EXPECT_EQ(colourOf(0), 2);
        idle(200);
        EXPECT_EQ(finishCalls(), 1);
        EXPECT_EQ(lockRaises().size(), c.lock != nullptr ? 1u : 0u) << "the lock is raised at the first start only";
        EXPECT_EQ(shownFrame("done"), 30) << "held at its end";
        leave();
    }
}

TEST_F(ColourMatchingTest, TheHintSkipsItWhateverEnableHintSays) {
    for (const char* hint : {"", "false"}) {
        SCOPED_TRACE(hint);
        start(colours(key("finishTime", "0") + (hint[0] != '\0' ? key("enableHint", hint) : std::string())));
        // Picking a colour paints no plate, so the puzzle stays unsolved and only the skip below
        // can finish it.
        clickAt(kGreen);
        idle(5);
        EXPECT_EQ(finishCalls(), 0);
        game().mSkipRequested = 1;
        idle(1);
        EXPECT_EQ(finishCalls(), 1);
        EXPECT_TRUE(node("done")->isPlaying());
        leave();
    }
}

TEST_F(ColourMatchingTest, AFinishedPuzzleShowsItsColoursAgainAndDoesNotFinishTwice) {
    start(colours(key("finishTime", "0")));
    solve();
    // 60 frames let the finish node play its 30 frames through before the view is left.
    idle(60);
    ASSERT_EQ(finishCalls(), 1);
    leave();
    enter();
    // The plates show their colours' frames; the finish node stays at its end.
    EXPECT_EQ(shownFrame("left"), 2);
    // This is blue's bare frame 3, without the offset of 10 that a plate shows while the puzzle is
    // being played.
    EXPECT_EQ(shownFrame("right"), 3);
    EXPECT_EQ(shownFrame("blue"), 5) << "the last selection shows again";
    idle(3);
    EXPECT_EQ(shownFrame("done"), 30);
    EXPECT_FALSE(node("done")->isPlaying());
    EXPECT_EQ(finishCalls(), 0) << "entering again calls no finish";
    EXPECT_TRUE(lockRaises().empty());
}

TEST_F(ColourMatchingTest, OverlappingButtonsTakeBothActions) {
    std::vector<Piece> pieces = buttons();
    pieces[3].x = 10;  // "left" lies over part of "red"
    pieces[3].y = 10;
    start(colours(), pieces);
    // The point lies in red, which covers 0 to 50, and in the moved plate, which covers 10 to 60.
    // The pick has to be handled before the plate, or the plate would have no colour to take.
    click(30, 30);
    EXPECT_EQ(game().getSelected(), 0);
    EXPECT_EQ(colourOf(0), 1) << "selected red, then painted left with it";
}

TEST_F(ColourMatchingTest, ButtonsTheSceneLacksAreLeftOutAndLongNamesAreCut) {
    LogCapture log;
    const std::string longName(70, 'f');
    start(key("finish", longName) +
          list("mainButtons", {key("node", "ghost") + key("frame", "4") + key("id", "2"),
                               key("node", "green") + key("frame", "2") + key("id", "2")}) +
          list("secondaryButtons", {key("node", "left") + key("id", "2"), key("node", "phantom") + key("id", "2")}));
    // The name of 70 letters keeps its first 63, and the node is looked up, and logged as missing,
    // under that shortened name.
    EXPECT_EQ(std::string(game().getFinishNodeName()), std::string(63, 'f'));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node ghost"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node phantom"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node " + std::string(63, 'f')));
    // A missing button has no place: a click at the origin picks nothing.
    click(0, 0);
    EXPECT_EQ(game().getSelected(), -1);
    clickAt(kGreen);
    clickAt(kLeft);
    // Green on the left plate already solves it, but the default finish time of 3 s is 180 frames,
    // so one frame is too early. The missing finish node does not hold the finish back.
    idle(1);
    EXPECT_EQ(finishCalls(), 0);
    idle(180);
    EXPECT_EQ(finishCalls(), 1) << "the plate the scene lacks is no part of the puzzle";
}

TEST_F(ColourMatchingTest, NoPlatesIsSolvedAtOnce) {
    // There are no secondary buttons here, so no plate can be wrong and the first frame counts as
    // solved without a click.
    start(key("finishTime", "0") + list("mainButtons", {key("node", "red") + key("frame", "1") + key("id", "1")}));
    idle(1);
    EXPECT_EQ(finishCalls(), 1);
}

}  // namespace
