/*
 * Builds button-group puzzles from text keys and rectangular scene pieces, then plays them with
 * simulated clicks and checks what the view shows and reports. The helper functions write the keys
 * and lay out two rows of five buttons; the test class loads the extension with them and enters
 * the scene. From there each click turns buttons, a group with the right set on locks, and once
 * all groups are locked the finish delay and finish time run out. Button frames, group state, lock
 * raises and finish calls are the evidence the tests read.
 */
#include "minigames/button_groups_minigame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

using minigametest::key;
using minigametest::Piece;

// A group entry: its buttons carry their node names in their own "v".
std::string group(const std::vector<std::string>& buttons, const std::string& correct, const std::string& anim,
                  const std::string& more = std::string()) {
    // An empty anim leaves the finishAnim key out altogether instead of writing an empty one.
    // Buttons a0 and a1 become <v0 v="a0"/><v1 v="a1"/>, and the numbers in correct count
    // positions in that list, from 0.
    std::string text = key("correct", correct) + (anim.empty() ? "" : key("finishAnim", anim)) + more + "<buttons>";
    for (size_t i = 0; i < buttons.size(); ++i) text += "<v" + std::to_string(i) + " v=\"" + buttons[i] + "\"/>";
    return text + "</buttons>";
}
std::string groups(const std::vector<std::string>& entries) { return minigametest::list("controlsGroup", entries); }

// Two panels of five: "a" in the top row must show 1 and 3, "b" below 0, 2 and 4.
const std::string kPanels =
    groups({group({"a0", "a1", "a2", "a3", "a4"}, "1,3", "fa"), group({"b0", "b1", "b2", "b3", "b4"}, "0,2,4", "fb")});

// Buttons are 50 wide and start every 60, so a gap of 10 separates neighbours and a click on one
// middle lies inside that button alone. Their key frames include 10 and 20, the default pressed
// and blocked frames; the three animation pieces run from 0 to 24.
std::vector<Piece> panelPieces() {
    std::vector<Piece> pieces;
    for (int i = 0; i < 5; ++i) {
        pieces.push_back({"a" + std::to_string(i), 100.0f + 60.0f * i, 100, 50, 50, {0, 10, 20}, ""});
        pieces.push_back({"b" + std::to_string(i), 100.0f + 60.0f * i, 300, 50, 50, {0, 10, 20}, ""});
    }
    pieces.push_back({"fa", 500, 100, 40, 40, {0, 24}, ""});
    pieces.push_back({"fb", 500, 300, 40, 40, {0, 24}, ""});
    pieces.push_back({"done", 700, 200, 40, 40, {0, 24}, ""});
    return pieces;
}

// The middle of a button in either row: index 3 starts at 280 and is 50 wide, so its middle is
// 305. The row constants are the same sum for y, 100 + 25 and 300 + 25.
float buttonX(int index) { return 125.0f + 60.0f * static_cast<float>(index); }
constexpr float kRowA = 125.0f;
constexpr float kRowB = 325.0f;

// What the view answers a release: taken by the panels, or passed on and met by no trigger.
constexpr int kTaken = 1;
constexpr int kPassedOn = 2;

class ButtonGroupsMinigameTest : public minigametest::MinigameViewTest {
protected:
    // Loading must come before entering. The test of the keys calls load() alone, since it needs
    // no running puzzle.
    void start(const std::string& keys, const std::vector<Piece>& pieces = panelPieces()) {
        load("ButtonsMinigameViewExtension", keys, pieces);
        enter();
    }
    HOG::ButtonsMinigameViewExtension* panels() { return minigame<HOG::ButtonsMinigameViewExtension>(); }
    const HOG::ButtonsMinigameViewExtension::Group& groupAt(size_t i) { return panels()->getGroups().at(i); }
    // Turns on exactly the sets kPanels asks for. All buttons must be off beforehand, because a
    // click on one already on would turn it off.
    void solveBoth() {
        for (int i : {1, 3}) click(buttonX(i), kRowA);
        for (int i : {0, 2, 4}) click(buttonX(i), kRowB);
    }
};

TEST_F(ButtonGroupsMinigameTest, ReadsItsKeysAndDefaults) {
    struct Case {
        std::string keys;
        float finishTime, finishDelay;
        int pressedFrame, blockedFrame, selectCount;
    };
    // The second case puts the pressed frame above the blocked one and sets selectCount on a
    // group, so a value that merely fell back to its default would show.
    const Case cases[] = {
        {kPanels, 5, 2, 10, 20, 4},
        {key("finishTime", "1") + key("finishDelay", "0.5") + key("pressedFrame", "20") + key("blockedFrame", "10") +
             key("enableHint", "false") +
             groups({group({"a0", "a1"}, "1", "fa", key("selectCount", "2")), group({"b0"}, "0", "")}),
         1, 0.5f, 20, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        load("ButtonsMinigameViewExtension", c.keys, panelPieces());
        HOG::ButtonsMinigameViewExtension* m = panels();
        EXPECT_FLOAT_EQ(m->getFinishTime(), c.finishTime);
        EXPECT_FLOAT_EQ(m->getFinishDelay(), c.finishDelay);
        EXPECT_EQ(m->getPressedFrame(), c.pressedFrame);
        EXPECT_EQ(m->getBlockedFrame(), c.blockedFrame);
        EXPECT_EQ(m->mEnableHint, 1) << "not read by this class";
        ASSERT_EQ(m->getGroups().size(), 2u);
        EXPECT_EQ(m->getGroups()[0].selectCount, c.selectCount);
        EXPECT_EQ(m->getGroups()[0].finishAnim, "fa");
        EXPECT_EQ(m->getGroups()[0].buttons[1].nodeName, "a1");
        EXPECT_EQ(m->getGroups()[0].buttons[1].index, 1);
    }
}

TEST_F(ButtonGroupsMinigameTest, AGroupLocksWhenExactlyItsCorrectButtonsAreOn) {
    struct Case {
        const char* what;
        std::vector<int> toggles;
        bool locked;
    };
    // The order in "one more" matters: 1, 2, 3 never passes through the exact set {1, 3}, while 1,
    // 3, 2 would lock at the second click and leave the third without effect.
    const Case cases[] = {
        {"the right two", {1, 3}, true}, {"the other order", {3, 1}, true},
        {"one more", {1, 2, 3}, false},  {"one more, then off again", {1, 2, 3, 2}, true},
        {"one of them", {1}, false},     {"a wrong one", {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(kPanels);
        // A model of the row beside the real one: each click flips its entry, so 1, 2, 3, 2 ends
        // with only 1 and 3 on.
        std::vector<int> on(5, 0);
        for (int index : c.toggles) {
            EXPECT_EQ(click(buttonX(index), kRowA), kTaken);
            on[index] ^= 1;
        }
        EXPECT_EQ(groupAt(0).solved, c.locked ? 1 : 0);
        EXPECT_EQ(groupAt(1).solved, 0);
        EXPECT_EQ(node("fa")->isPlaying(), c.locked) << "the group's own animation";
        int count = 0;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(shownFrame("a" + std::to_string(i)), on[i] != 0 ? 10 : 0) << i;
            count += on[i];
        }
        EXPECT_EQ(groupAt(0).onCount, count);
        // A locked group's buttons are blocked: the click is taken but nothing turns.
        EXPECT_EQ(click(buttonX(0), kRowA), kTaken);
        // Locked, a0 keeps its frame; otherwise it flips, to 10 in the case {1} and back to 0 in
        // the case {0}.
        EXPECT_EQ(shownFrame("a0"), c.locked ? on[0] * 10 : (on[0] ^ 1) * 10);
        leave();
    }
}

TEST_F(ButtonGroupsMinigameTest, OnlyTheReleaseOfTheLeftButtonToggles) {
    start(kPanels);
    press(buttonX(1), kRowA);
    hold(buttonX(1), kRowA);
    EXPECT_EQ(shownFrame("a1"), 0);
    EXPECT_EQ(release(buttonX(1), kRowA), kTaken);
    EXPECT_EQ(shownFrame("a1"), 10);
}

TEST_F(ButtonGroupsMinigameTest, TheNearestButtonIsToggledOnlyWhenTheClickIsInsideIt) {
    // c0's middle is 11.4 from the point (136, 125), c1's 11.2, and both cover it: the best
    // distance kept in whole units (11) keeps c0. d in a second group lies under the point
    // too and turns with the same click.
    const std::string keys = groups({group({"c0", "c1"}, "1", ""), group({"d"}, "1", "")});
    // "far" belongs to no group. Turning c0 on does not lock the first group, whose correct button
    // is c1, so c1 can still be turned at the end.
    const std::vector<Piece> pieces = {
        {"c0", 99.6f, 100, 50, 50, {0, 10}, ""},
        {"c1", 122.2f, 100, 50, 50, {0, 10}, ""},
        {"d", 130, 110, 20, 20, {0, 10}, ""},
        {"far", 400, 100, 50, 50, {0, 10}, ""},
    };
    start(keys, pieces);
    EXPECT_EQ(click(136, 125), kTaken);
    EXPECT_EQ(shownFrame("c0"), 10);
    EXPECT_EQ(shownFrame("c1"), 0);
    EXPECT_EQ(shownFrame("d"), 10);
    // Below the buttons the nearest one is c1, but the point is outside it.
    EXPECT_EQ(click(180, 160), kPassedOn);
    EXPECT_EQ(shownFrame("c1"), 0);
    // Every edge of a button is inside it.
    EXPECT_EQ(click(172, 150), kTaken);
    EXPECT_EQ(shownFrame("c1"), 10);
}

TEST_F(ButtonGroupsMinigameTest, TheFinishStartsAfterTheDelayRaisesTheLockTimerAndFinishesOnce) {
    start(key("finish", "done") + key("finishDelay", "2") + key("finishTime", "5") + kPanels);
    solveBoth();
    EXPECT_TRUE(panels()->isSolved());
    idle(110);
    EXPECT_FALSE(node("done")->isPlaying()) << "not before two seconds";
    EXPECT_TRUE(lockRaises().empty());
    idle(15);
    EXPECT_TRUE(node("done")->isPlaying());
    EXPECT_EQ(lockRaises(), std::vector<std::string>{"lock 50"});
    // Both times count from the solving click. At sixty frames a second the waits so far make 285
    // frames, 4.75 s, and 30 more pass 5 s; a finish time counted from the end of the delay would
    // need 7 s.
    idle(160);
    EXPECT_EQ(finishCalls(), 0) << "not before five seconds";
    EXPECT_EQ(shownFrame("done"), 24) << "held at its end once played";
    EXPECT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 30));
    idle(60);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_EQ(lockRaises().size(), 1u);
}

TEST_F(ButtonGroupsMinigameTest, SkipPlaysEveryGroupsAnimationAndFinishesWhateverEnableHintSays) {
    for (const char* hint : {"", "true", "false"}) {
        SCOPED_TRACE(hint);
        // An empty hint stands for the key being absent, the third way it can be given.
        const std::string hintKey = *hint != '\0' ? key("enableHint", hint) : "";
        start(key("finish", "done") + key("finishDelay", "0.5") + key("finishTime", "1") + hintKey + kPanels);
        click(buttonX(1), kRowA);
        // Only one button is on and neither group is solved, so the animations and the finish
        // below can come only from the skip.
        panels()->mSkipRequested = 1;
        idle(35);
        EXPECT_TRUE(node("done")->isPlaying());
        EXPECT_TRUE(node("fa")->isPlaying());
        EXPECT_TRUE(node("fb")->isPlaying());
        EXPECT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 40));
        leave();
    }
}

TEST_F(ButtonGroupsMinigameTest, ReEnteringKeepsTheButtonsAndAFinishedPuzzleShowsItsSolution) {
    start(key("finish", "done") + key("finishDelay", "0") + key("finishTime", "0.5") + kPanels);
    for (int i : {1, 3}) click(buttonX(i), kRowA);
    // b1 is a wrong button, left on to show that an unsolved group also keeps its state. It has to
    // be turned off again before 0, 2 and 4 can lock the group.
    click(buttonX(1), kRowB);
    leave();
    enter();
    EXPECT_EQ(shownFrame("a1"), 10);
    EXPECT_EQ(shownFrame("a3"), 10);
    EXPECT_EQ(shownFrame("b1"), 10);
    EXPECT_EQ(shownFrame("b0"), 0);
    EXPECT_EQ(shownFrame("fa"), 24) << "a locked group's animation at its end";
    EXPECT_EQ(shownFrame("fb"), 0);
    EXPECT_EQ(click(buttonX(1), kRowB), kTaken);
    EXPECT_EQ(shownFrame("b1"), 0);
    for (int i : {0, 2, 4}) click(buttonX(i), kRowB);
    EXPECT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 60));
    leave();
    enter();
    idle(60);
    // The count read 1 before leaving, so 0 here covers the new entry alone: a finished puzzle
    // does not report again.
    EXPECT_EQ(finishCalls(), 0) << "finished once";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(shownFrame("a" + std::to_string(i)), i == 1 || i == 3 ? 10 : 0) << i;
        EXPECT_EQ(shownFrame("b" + std::to_string(i)), i % 2 == 0 ? 10 : 0) << i;
    }
}

TEST_F(ButtonGroupsMinigameTest, MissingNodesAndIndexesOutOfRangeAreLeftOut) {
    // The capture has to exist before start(), which is where the messages are logged.
    LogCapture log;
    // Index 7 names no button; a1's twin has no node.
    const std::string keys = key("finish", "no_done") + key("finishDelay", "0") + key("finishTime", "0") +
                             groups({group({"a0", "a1", "no_button"}, "1,7", "no_anim")});
    start(keys);
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node no_button"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node no_anim"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node no_done"));
    // The corner lies outside both real buttons, and the one without a node must not take the
    // click either.
    EXPECT_EQ(click(0, 0), kPassedOn);
    EXPECT_EQ(click(buttonX(1), kRowA), kTaken);
    // With 7 dropped from the correct set, a1 alone completes it.
    EXPECT_EQ(groupAt(0).solved, 1);
    EXPECT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 5));
}

TEST_F(ButtonGroupsMinigameTest, WithoutGroupsThePuzzleIsSolved) {
    // With no group left to solve, the finish time runs without a click: 0.1 s is six frames at
    // sixty a second, within the ten allowed.
    start(key("finishDelay", "0") + key("finishTime", "0.1"));
    EXPECT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 10));
}

}  // namespace
