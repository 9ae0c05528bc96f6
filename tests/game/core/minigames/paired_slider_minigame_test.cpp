#include "minigames/paired_slider_minigame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

using minigametest::Button;
using minigametest::buttonInput;
using minigametest::key;
using minigametest::list;
using minigametest::Piece;

// One pair of sliders: each has a backward button on the left and a forward one on the
// right of its row, and its first child is the rail that shines; the group node's first
// child is its glow.
std::string sliderEntry(int n, int start, int correct, int highest) {
    const std::string s = std::to_string(n);
    return key("slider", "s" + s) + key("forwardNode", "f" + s) + key("backwardNode", "b" + s) +
           key("startSliderID", std::to_string(start)) + key("correctSliderID", std::to_string(correct)) +
           key("maxSliderID", std::to_string(highest)) + key("frameStepAbs", "5");
}

const std::string kGroups = "<Groups><v0 v=\"pair\"/></Groups>";

std::string pairKeys(int start1, int correct1, int highest1, int start2, int correct2, int highest2) {
    return key("finish", "done") + key("finishTime", "0.5") + kGroups +
           list("buttons", {sliderEntry(1, start1, correct1, highest1), sliderEntry(2, start2, correct2, highest2)});
}

std::vector<Piece> pairPieces() {
    return {
        {"s1", 100, 100, 200, 20, {0, 5, 10, 15}, ""},
        {"s1_rail", 100, 100, 200, 20, {0, 5}, "s1"},
        {"b1", 40, 100, 40, 40, {0, 10}, ""},
        {"f1", 320, 100, 40, 40, {0, 10}, ""},
        {"s2", 100, 200, 200, 20, {0, 5, 10, 15}, ""},
        {"s2_rail", 100, 200, 200, 20, {0, 5}, "s2"},
        {"b2", 40, 200, 40, 40, {0, 10}, ""},
        {"f2", 320, 200, 40, 40, {0, 10}, ""},
        {"pair", 100, 300, 200, 30, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45}, ""},
        {"pair_glow", 100, 300, 200, 30, {0, 24}, "pair"},
        {"done", 500, 300, 40, 40, {0, 24}, ""},
    };
}

// The buttons' middles, by slider 1 or 2.
float buttonY(int slider) { return 120.0f + 100.0f * static_cast<float>(slider - 1); }
constexpr float kBackX = 60.0f, kForwardX = 340.0f;

class PairedSliderMinigameTest : public minigametest::MinigameViewTest {
protected:
    void start(const std::string& keys, const std::vector<Piece>& pieces = pairPieces()) {
        load("SliderMinigameViewExtension", keys, pieces);
        enter();
    }
    HOG::SliderMinigameViewExtension* rails() { return minigame<HOG::SliderMinigameViewExtension>(); }
    int32_t step(int slider, bool forward) {
        return rails()->onMouseClick(buttonInput(forward ? kForwardX : kBackX, buttonY(slider), Button::kPress));
    }
    // A press and release on a button through the view, then frames until the group rests.
    void clickButton(int slider, bool forward) {
        click(forward ? kForwardX : kBackX, buttonY(slider));
        ASSERT_TRUE(idleUntil([&] { return !node("pair")->isPlaying(); }));
    }
    int current(int slider) { return rails()->getSliders()[static_cast<size_t>(slider - 1)].current; }
};

TEST_F(PairedSliderMinigameTest, ReadsItsKeysAndDefaults) {
    load("SliderMinigameViewExtension", list("buttons", {key("slider", "s1")}), pairPieces());
    HOG::SliderMinigameViewExtension* m = rails();
    EXPECT_EQ(m->getSliderShiningFrame(), 5);
    EXPECT_EQ(m->getButtonsPressedFrame(), 10);
    EXPECT_FLOAT_EQ(m->getFinishTime(), 5.0f);
    ASSERT_EQ(m->getSliders().size(), 1u);
    const HOG::SliderMinigameViewExtension::Slider& s = m->getSliders()[0];
    EXPECT_EQ(s.sliderName, "s1");
    EXPECT_EQ(s.current, 0);
    EXPECT_EQ(s.correct, 1);
    EXPECT_EQ(s.frameStep, 5);
    EXPECT_EQ(s.highest, 1);
    EXPECT_TRUE(m->getGroups().empty());

    load("SliderMinigameViewExtension",
         key("sliderShiningFrame", "7") + key("buttonsPressedFrame", "3") + key("enableHint", "false") +
             pairKeys(1, 2, 3, 0, 1, 2),
         pairPieces());
    m = rails();
    EXPECT_EQ(m->getSliderShiningFrame(), 7);
    EXPECT_EQ(m->getButtonsPressedFrame(), 3);
    // Hints are not read: they stay on.
    EXPECT_EQ(m->mEnableHint, 1);
    ASSERT_EQ(m->getSliders().size(), 2u);
    EXPECT_EQ(m->getSliders()[0].current, 1);
    EXPECT_EQ(m->getSliders()[0].highest, 3);
    ASSERT_EQ(m->getGroups().size(), 1u);
    EXPECT_EQ(m->getGroups()[0].nodeName, "pair");
}

TEST_F(PairedSliderMinigameTest, ActivationShowsEachSliderAndTheGroupValue) {
    struct Case {
        int start1, highest1, start2, highest2;
        int groupFrame;
    };
    // The value is the second's step times the first's highest plus the first's step, so
    // with highest 1 on the first, (1, 0) and (0, 1) share a value.
    const Case cases[] = {
        {0, 1, 0, 1, 0}, {1, 1, 0, 1, 5}, {0, 1, 1, 1, 5}, {1, 1, 1, 1, 10}, {2, 3, 1, 2, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start1 << "," << c.start2);
        start(pairKeys(c.start1, 9, c.highest1, c.start2, 9, c.highest2));
        EXPECT_EQ(shownFrame("pair"), c.groupFrame);
        EXPECT_EQ(shownFrame("s1"), 5 * c.start1);
        EXPECT_EQ(shownFrame("s2"), 5 * c.start2);
        EXPECT_EQ(rails()->getGroups()[0].value, c.groupFrame / 5);
    }
}

TEST_F(PairedSliderMinigameTest, PressesStepWithinTheRangeAndReleasesLetTheButtonsUp) {
    struct Case {
        const char* what;
        int start;
        bool forward;
        int answer;
        int after;
    };
    const Case cases[] = {
        {"forward", 1, true, 1, 2},
        {"backward", 1, false, 1, 0},
        // At either end the press is still taken and sounds, but the step stays.
        {"forward at the highest", 2, true, 1, 2},
        {"backward at 0", 0, false, 1, 0},
        // A start beyond the range from the file never runs further out.
        {"forward from above the highest", 3, true, 1, 3},
        {"backward from above the highest", 3, false, 1, 2},
        {"backward from below 0", -1, false, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(pairKeys(c.start, 9, 2, 0, 9, 2));
        LogCapture log;
        EXPECT_EQ(step(1, c.forward), c.answer);
        EXPECT_EQ(current(1), c.after);
        EXPECT_TRUE(log.contains("MINIGAME CurrentFrameID = " + std::to_string(c.after)));
        EXPECT_EQ(shownFrame(c.forward ? "f1" : "b1"), 10);
        EXPECT_EQ(rails()->getGroups()[0].value, c.after);
        // Neither a release nor a held button steps; the release lets both buttons up.
        EXPECT_EQ(rails()->onMouseClick(buttonInput(kForwardX, buttonY(1), Button::kRelease)), 0);
        EXPECT_EQ(rails()->onMouseClick(buttonInput(kForwardX, buttonY(1), Button::kHold)), 0);
        EXPECT_EQ(current(1), c.after);
        EXPECT_EQ(shownFrame("f1"), 0);
        EXPECT_EQ(shownFrame("b1"), 0);
    }
    // Beside the buttons nothing is taken.
    start(pairKeys(0, 9, 2, 0, 9, 2));
    EXPECT_EQ(rails()->onMouseClick(buttonInput(200, 500, Button::kPress)), 0);
    EXPECT_EQ(rails()->onMouseClick(buttonInput(kForwardX, buttonY(1), Button::kRight)), 0);
    EXPECT_EQ(current(1), 0);
}

TEST_F(PairedSliderMinigameTest, TheGroupPlaysToItsNewValueAndRefusesButtonsMeanwhile) {
    start(pairKeys(0, 9, 2, 0, 9, 2));
    EXPECT_EQ(press(kForwardX, buttonY(2)), 1);
    EXPECT_TRUE(node("pair")->isPlaying());
    EXPECT_FALSE(node("pair_glow")->isPlaying());
    // While it plays from value 0 to 2 (frames 0 to 10) no button steps.
    EXPECT_EQ(step(1, true), 0);
    EXPECT_EQ(current(1), 0);
    release(kForwardX, buttonY(2));
    ASSERT_TRUE(idleUntil([&] { return !node("pair")->isPlaying(); }));
    EXPECT_EQ(shownFrame("pair"), 10);
    idle(1);
    EXPECT_TRUE(node("pair_glow")->isPlaying());
    // Back down plays in reverse to the lower value.
    clickButton(2, false);
    EXPECT_EQ(shownFrame("pair"), 0);
    EXPECT_EQ(current(2), 0);
}

TEST_F(PairedSliderMinigameTest, APairThatStandsRightShinesLocksAndFinishesOnce) {
    start(pairKeys(0, 1, 1, 1, 2, 2));
    clickButton(2, true);
    EXPECT_EQ(shownFrame("s1_rail"), 0);
    EXPECT_FALSE(rails()->isSolved());
    clickButton(1, true);
    idle(1);
    EXPECT_TRUE(rails()->isSolved());
    EXPECT_EQ(shownFrame("s1_rail"), 5);
    EXPECT_EQ(shownFrame("s2_rail"), 5);
    EXPECT_EQ(rails()->getSliders()[0].locked, 1);
    EXPECT_EQ(rails()->getSliders()[1].locked, 1);
    // Locked for good: its buttons are passed on to the view's triggers.
    EXPECT_EQ(step(1, false), 0);
    EXPECT_EQ(current(1), 1);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }));
    EXPECT_TRUE(rails()->isFinishStarted());
    EXPECT_TRUE(node("done")->isEnabled());
    idle(60);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_TRUE(lockRaises().empty());
}

TEST_F(PairedSliderMinigameTest, ASkipFinishesAndReentryKeepsTheSteps) {
    struct Case {
        const char* what;
        bool skip;
        int finishes;
    };
    // The class never reads "enableHint", so a skip is always honoured.
    const Case cases[] = {{"no skip", false, 0}, {"skipped", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(pairKeys(0, 1, 1, 0, 2, 2) + key("enableHint", "false"));
        clickButton(2, true);
        if (c.skip) rails()->mSkipRequested = 1;
        idle(60);
        EXPECT_EQ(finishCalls(), c.finishes);
    }
    // Half set, left and entered again: the steps, frames and group value come back.
    start(pairKeys(0, 1, 1, 0, 2, 2));
    clickButton(2, true);
    leave();
    enter();
    EXPECT_EQ(current(2), 1);
    EXPECT_EQ(shownFrame("s2"), 5);
    EXPECT_EQ(shownFrame("pair"), 5);
    clickButton(2, true);
    clickButton(1, true);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }));
}

TEST_F(PairedSliderMinigameTest, MissingNodesAndShortListsAreLeftOut) {
    // The forward button missing: the lookups after it are skipped and the slider takes no
    // click, even at the scene's origin where an unset rectangle would lie.
    LogCapture log;
    std::vector<Piece> pieces = pairPieces();
    pieces.erase(pieces.begin() + 3);
    start(pairKeys(0, 1, 1, 0, 2, 2), pieces);
    bool logged = false;
    for (const std::string& line : log.lines()) logged = logged || line.rfind("Can't find node f1 in ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(rails()->getSliders()[0].sliderNode, nullptr);
    EXPECT_EQ(rails()->onMouseClick(buttonInput(0, 0, Button::kPress)), 0);
    EXPECT_EQ(step(1, false), 0);
    EXPECT_EQ(step(2, true), 1);

    // A group short of its second slider is refused at load, with a line; the lone slider
    // has no group and takes no click.
    log.clear();
    start(key("finish", "done") + kGroups + list("buttons", {sliderEntry(1, 0, 1, 1)}));
    EXPECT_TRUE(rails()->getGroups().empty());
    EXPECT_TRUE(log.contains("MINIGAME SliderMinigameViewExtension. Group pair has no sliders 0 and 1; left out"));
    EXPECT_EQ(step(1, true), 0);
    // The group node missing: logged, and its sliders take no click.
    log.clear();
    pieces = pairPieces();
    pieces.erase(pieces.begin() + 8, pieces.begin() + 10);
    start(pairKeys(0, 1, 1, 0, 2, 2), pieces);
    logged = false;
    for (const std::string& line : log.lines()) logged = logged || line.rfind("Can't find node pair in ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(step(1, true), 0);
    idle(2);
}

}  // namespace
