/*
 * Tests a board of linked switches run by LinkViewExtension: which switches a click flips, what
 * their nodes show, and when the solved board finishes. Small helpers write the configuration as
 * XML, and load() takes it together with the scene pieces. enter() then starts the minigame, and
 * clicks and idle frames drive it. Checks read both the model, through states(), and the displayed
 * frames, through shown(), because a flip changes the model at once while the node still has its
 * animation to play.
 */
#include "minigames/linked_switches_minigame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

using minigametest::key;
using minigametest::list;
using minigametest::Piece;

// Four switches in a row, 100 wide; the second's action area reaches into the first's
// (x 150..160 lies in both).
std::string switchEntry(int id, const std::string& node, bool on, int left, const std::vector<int>& links) {
    // Links are written as numbered v entries: {1, 3} becomes v0 with value 1 and v1 with value 3
    // inside the links element.
    std::string linksXml = "<links>";
    for (size_t i = 0; i < links.size(); ++i) {
        linksXml += "<v" + std::to_string(i) + " v=\"" + std::to_string(links[i]) + "\"/>";
    }
    linksXml += "</links>";
    // The data reader's order: top, left, bottom, right.
    const std::string area = "<actionArea v0=\"100\" v1=\"" + std::to_string(left) + "\" v2=\"200\" v3=\"" +
                             std::to_string(left + 100) + "\"/>";
    // An off switch writes no startState key at all, so the off cases rely on the reader's
    // default.
    return key("id", std::to_string(id)) + key("node", node) + (on ? key("startState", "true") : "") + area + linksXml;
}

// Switch 1 turns 2 with it, 2 turns 1 and 3, 3 names itself, 4 names an id nobody has.
std::string board(const std::vector<bool>& on, const std::string& more = std::string()) {
    // Reads on[0] to on[3] unchecked, so callers must pass four values. The extra keys in more go
    // beside the elements list, at the level of the whole puzzle.
    return key("finish", "done") + key("onFrame", "10") + more +
           list("elements", {switchEntry(1, "s1", on[0], 60, {2}), switchEntry(2, "s2", on[1], 150, {1, 3}),
                             switchEntry(3, "s3", on[2], 300, {3}), switchEntry(4, "s4", on[3], 450, {9})});
}

// The switch pieces sit at the same left edges that board() gives their action areas. Their two
// key frames, 0 and 10, are the off and on pictures, 10 matching the onFrame key.
const std::vector<Piece> kPieces = {
    {"s1", 60, 100, 100, 100, {0, 10}, ""},  {"s2", 150, 100, 100, 100, {0, 10}, ""},
    {"s3", 300, 100, 100, 100, {0, 10}, ""}, {"s4", 450, 100, 100, 100, {0, 10}, ""},
    {"done", 700, 400, 50, 50, {0, 24}, ""},
};

class LinkedSwitchesTest : public minigametest::MinigameViewTest {
protected:
    enum Input { kPress, kHold, kRelease };
    HOG::LinkViewExtension* game() { return minigame<HOG::LinkViewExtension>(); }
    std::vector<int> states() {
        std::vector<int> out;
        for (const auto& s : game()->getSwitches()) out.push_back(s.on);
        return out;
    }
    // What each switch shows once its animation has run.
    std::vector<int> shown() {
        // This advances the game by 30 frames, half a second, so a running finish timer moves on
        // too. Use states() where the frame count matters.
        idle(30);
        std::vector<int> out;
        for (const char* name : {"s1", "s2", "s3", "s4"}) out.push_back(shownFrame(name));
        return out;
    }
};

TEST_F(LinkedSwitchesTest, ReadsItsKeysAndShowsTheStartStates) {
    load("LinkViewExtension", board({true, false, false, true}), kPieces);
    enter();
    // This board sets no finishTime, so 3 seconds is the default.
    EXPECT_FLOAT_EQ(game()->getFinishTime(), 3.0f);
    EXPECT_EQ(game()->getOnFrame(), 10);
    ASSERT_EQ(game()->getSwitches().size(), 4u);
    EXPECT_EQ(game()->getSwitches()[1].links, (std::vector<int32_t>{1, 3}));
    // Switch 2's area is written as 100, 150, 200, 250. Reading it as left before top would give
    // 100 here.
    EXPECT_FLOAT_EQ(game()->getSwitches()[1].actionArea.left, 150.0f);
    EXPECT_FLOAT_EQ(game()->getSwitches()[1].actionArea.bottom, 200.0f);
    // Brought out of the loaded scene's play into the model's state.
    EXPECT_FALSE(node("s1")->isPlaying());
    EXPECT_EQ(shown(), (std::vector<int>{10, 0, 0, 10}));

    // Without "onFrame" an on switch shows frame 10.
    load("LinkViewExtension", key("elements", ""), {});
    EXPECT_EQ(game()->getOnFrame(), 10);
}

TEST_F(LinkedSwitchesTest, AClickFlipsTheSwitchesUnderItAndTheirLinksOnce) {
    struct Case {
        const char* what;
        float x, y;
        std::vector<int> after;
    };
    // Flips add up, so two cancel out. At x 155 switches 1 and 2 are both hit: 1 flips itself and
    // 2, while 2 flips itself, 1 and 3. Switches 1 and 2 end up off again and only 3 stays on. At
    // x 200 only 2 is hit, and following the links of 1 would turn 2 off again.
    const Case cases[] = {
        {"a link turns the other switch", 100, 150, {1, 1, 0, 0}},
        {"links are not followed further", 200, 150, {1, 1, 1, 0}},
        {"a link to itself flips it back", 350, 150, {0, 0, 0, 0}},
        {"a link to no switch is ignored", 500, 150, {0, 0, 0, 1}},
        {"overlapping areas flip every switch under the point", 155, 150, {0, 0, 1, 0}},
        {"an edge of the area counts", 160, 200, {0, 0, 1, 0}},
        {"outside every area nothing flips", 600, 150, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh board, as flips left from the case before would change the
        // expected states.
        load("LinkViewExtension", board({false, false, false, false}), kPieces);
        enter();
        click(c.x, c.y);
        EXPECT_EQ(states(), c.after);
        std::vector<int> frames;
        for (int on : c.after) frames.push_back(on != 0 ? 10 : 0);
        EXPECT_EQ(shown(), frames);
    }
}

TEST_F(LinkedSwitchesTest, OnlyTheReleaseFlipsAndOnlyASwitchTakesTheInput) {
    load("LinkViewExtension", board({false, false, false, false}), kPieces);
    enter();
    struct Case {
        const char* what;
        Input input;
        float x;
        int answer;
        int s4;
    };
    // The rows share one board and their order matters: the third flips switch 4, and the later
    // rows expect it to stay on. x 620 lies past switch 4's right edge at 550.
    const Case cases[] = {
        {"press on a switch", kPress, 500, 1, 0},         {"hold on a switch", kHold, 500, 1, 0},
        {"release on a switch", kRelease, 500, 1, 1},     {"release beside the switches", kRelease, 620, 0, 1},
        {"press beside the switches", kPress, 620, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HOG::InputSnapshot input = viewtest::pointerSnapshot(static_cast<int32_t>(c.x), 150, 0, 0);
        input.leftPressed = c.input == kPress ? 1 : 0;
        // A press sets both leftPressed and leftDown, a hold only leftDown, and a release only
        // leftReleased.
        input.leftDown = c.input == kRelease ? 0 : 1;
        input.leftReleased = c.input == kRelease ? 1 : 0;
        // Called directly rather than through click(), so the answer compared is the minigame's
        // own and each phase of the button is tested alone.
        EXPECT_EQ(game()->onMouseClick(input), c.answer);
        EXPECT_EQ(states()[3], c.s4);
    }
}

TEST_F(LinkedSwitchesTest, SolvedTheTimerRunsAndTheFinishNodePlaysOnceThenHolds) {
    // Only switch 4 is off, and its link names no switch, so a single click on it solves the
    // board.
    load("LinkViewExtension", board({true, true, true, false}, key("finishTime", "0.5")), kPieces);
    enter();
    EXPECT_EQ(shownFrame("done"), 0);
    click(500, 150);
    EXPECT_TRUE(game()->isFinishStarted());
    EXPECT_TRUE(node("done")->isPlaying());
    // Clicks are ignored once the finish has started, before the finish call.
    click(100, 150);
    // Had the second click counted, switches 1 and 2 would have gone off, giving 0, 0, 1, 1.
    EXPECT_EQ(states(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(finishCalls(), 0);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 60));
    // Timer from the solved frame: 0.5 s is 30 frames, the click's two among them.
    EXPECT_TRUE(game()->mFinished);
    EXPECT_TRUE(lockRaises().empty());
    // Runs well past the finish so that a repeated finish call or a looping finish node would
    // show.
    idle(120);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_EQ(shownFrame("done"), 24);
    // Finished, the view's triggers get the clicks again.
    EXPECT_TRUE(game()->isSuspended());
}

TEST_F(LinkedSwitchesTest, ASkipFinishesWhetherOrNotTheConfigurationTurnsHintsOff) {
    struct Case {
        const char* hint;
        bool skip;
        int calls;
    };
    // The last row is the control: with a finishTime of 0 and no skip, an unsolved board must not
    // finish by itself.
    const Case cases[] = {{"", true, 1}, {"false", true, 1}, {"", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hint) + (c.skip ? " skip" : " no skip"));
        const std::string hint = c.hint[0] != '\0' ? key("enableHint", c.hint) : "";
        load("LinkViewExtension", board({false, false, false, false}, key("finishTime", "0") + hint), kPieces);
        enter();
        game()->mSkipRequested = c.skip ? 1 : 0;
        idle(30);
        EXPECT_EQ(finishCalls(), c.calls);
        EXPECT_EQ(game()->mEnableHint, 1);
        // The skip finishes the puzzle without turning the switches on.
        EXPECT_EQ(states(), (std::vector<int>{0, 0, 0, 0}));
    }
}

TEST_F(LinkedSwitchesTest, LeavingKeepsTheSwitchesAndAFinishedBoardStaysFinished) {
    load("LinkViewExtension", board({false, false, true, false}, key("finishTime", "0")), kPieces);
    enter();
    // Turns on switch 4 alone, leaving 1 and 2 off, so the board is left and entered again while
    // unsolved. The later click at x 100 flips both and solves it.
    click(500, 150);
    leave();
    enter();
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 10, 10}));
    click(100, 150);
    ASSERT_EQ(finishCalls(), 1);
    leave();
    enter();
    idle(30);
    // The count starts over on entering, so 0 means the finished board did not report its finish a
    // second time.
    EXPECT_EQ(finishCalls(), 0);
    EXPECT_EQ(shownFrame("done"), 24);
    EXPECT_EQ(shown(), (std::vector<int>{10, 10, 10, 10}));
}

TEST_F(LinkedSwitchesTest, NoSwitchesIsSolvedOnTheFirstFrame) {
    // With no switch left off, the board counts as solved. Entering alone does not finish it; the
    // first update does.
    load("LinkViewExtension", key("finishTime", "0"), {});
    enter();
    EXPECT_EQ(finishCalls(), 0);
    idle(1);
    EXPECT_EQ(finishCalls(), 1);
}

TEST_F(LinkedSwitchesTest, AMissingNodeIsLoggedAndItsSwitchStillFlipsByItsArea) {
    std::vector<Piece> pieces = kPieces;
    // Removes the piece for s2 from a copy, while the configuration still names that node.
    pieces.erase(pieces.begin() + 1);
    load("LinkViewExtension", board({false, false, false, false}), pieces);
    // The capture must exist before enter(), which is where the missing node is logged.
    LogCapture log;
    enter();
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node s2"));
    click(100, 150);
    EXPECT_EQ(states(), (std::vector<int>{1, 1, 0, 0}));
    // The model has flipped already, but the node is still at its off frame until the animation
    // has run.
    EXPECT_EQ(shownFrame("s1"), 0);
    idle(30);
    EXPECT_EQ(shownFrame("s1"), 10);
}

}  // namespace
