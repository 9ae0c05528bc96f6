#include "minigames/linked_circles_minigame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/random.h"
#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

// The view's answer to a release that neither the minigame nor a trigger took. A press or
// a hold is the view's own (the start of a drag), never the minigame's.
constexpr int32_t kNotTaken = 2;

using HOG::CircleMinigameViewExtension;
using minigametest::Button;
using minigametest::key;
using minigametest::list;
using minigametest::Piece;

// A dial's configuration: its node, correct state, key frames and links (name, step).
struct Dial {
    Dial(std::string n, int c, std::vector<int> f = {0, 10, 20, 30}, std::vector<std::pair<std::string, int>> l = {})
        : name(std::move(n)), correct(c), frames(std::move(f)), links(std::move(l)) {}
    std::string name;
    int correct;
    std::vector<int> frames;
    std::vector<std::pair<std::string, int>> links;
};

std::string controls(const std::vector<Dial>& dials) {
    std::vector<std::string> entries;
    for (const Dial& d : dials) {
        std::string states;
        for (size_t i = 0; i < d.frames.size(); ++i) {
            states += "<v" + std::to_string(i) + " v=\"" + std::to_string(d.frames[i]) + "\"/>";
        }
        std::vector<std::string> links;
        for (const auto& l : d.links)
            links.push_back(key("stepSize", std::to_string(l.second)) + key("linkName", l.first));
        entries.push_back(key("animNode", d.name) + key("correctState", std::to_string(d.correct)) + "<states>" +
                          states + "</states>" + list("links", links));
    }
    return list("controls", entries);
}

// Dials 100 wide in a row at x 100, 300, 500; "d3" overlaps "d0" on its right half.
const float kDialX[4] = {100.0f, 300.0f, 500.0f, 150.0f};
constexpr float kDialY = 100.0f;

class LinkedCirclesTest : public minigametest::MinigameViewTest {
protected:
    void loadDials(const std::vector<Dial>& dials, const std::string& keys = std::string(), unsigned generatorStart = 1) {
        std::vector<Piece> pieces;
        for (int i = 0; i < 4; ++i)
            pieces.push_back({"d" + std::to_string(i), kDialX[i], kDialY, 100, 100, {0, 10, 20, 30}, ""});
        pieces.push_back({"dials_done", 700, 400, 100, 100, {0, 24}, ""});
        QN::srand(generatorStart);
        load("CircleMinigameViewExtension", key("finishNode", "dials_done") + controls(dials) + keys, pieces);
        enter();
    }
    CircleMinigameViewExtension* circles() { return minigame<CircleMinigameViewExtension>(); }
    const CircleMinigameViewExtension::Control& control(size_t i) { return circles()->getControls()[i]; }
    static float middle(int dial) { return kDialX[dial] + 50.0f; }
    bool still() {
        for (const auto& c : circles()->getControls()) {
            if (c.node != nullptr && (c.node->isPlaying() || c.pending > 0)) return false;
        }
        return true;
    }
    // Clicks dial i until it rests in state, each turn played out.
    void turnTo(int dial, int state) {
        for (int guard = 0; guard < 3 && control(dial).current != state; ++guard) {
            click(middle(dial), kDialY + 50);
            ASSERT_TRUE(idleUntil([&] { return still(); }));
        }
        ASSERT_EQ(control(dial).current, state);
    }
};

// From each state a click plays the next segment and rests there; the last state wraps.
TEST_F(LinkedCirclesTest, AClickPlaysTheNextStateAndWraps) {
    loadDials({{"d0", 2}, {"d1", 2}});
    struct Case {
        int from;
        int playFrom, playTo;
        int rest;
    };
    const Case cases[] = {{0, 10, 20, 1}, {1, 20, 30, 2}, {2, 0, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        turnTo(0, c.from);
        EXPECT_EQ(click(middle(0), kDialY + 50), 1);
        SG::ISceneNode* dial = node("d0");
        EXPECT_TRUE(dial->isPlaying());
        EXPECT_EQ(dial->getFromFrame(), c.playFrom);
        EXPECT_EQ(dial->getToFrame(), c.playTo);
        EXPECT_EQ(control(0).current, c.rest);
        ASSERT_TRUE(idleUntil([&] { return still(); }));
        EXPECT_EQ(shownFrame("d0"), c.playTo);
        // Entered again, the dial rests where the turn left it.
        leave();
        enter();
        EXPECT_EQ(shownFrame("d0"), c.playTo);
        EXPECT_EQ(control(0).current, c.rest);
    }
}

TEST_F(LinkedCirclesTest, OnlyAReleaseInsideTheCircleTurns) {
    loadDials({{"d0", 2}, {"d1", 2}});
    const int start = control(0).current;
    struct Step {
        const char* what;
        Button input;
        float x, y;
        int32_t answer;
        int given;  // steps given to d0 so far
    };
    const Step steps[] = {
        {"a press", Button::kPress, 150, 150, 0, 0},
        {"a hold", Button::kHold, 150, 150, 0, 0},
        {"a release in the middle", Button::kRelease, 150, 150, 1, 1},
        {"on the circle's edge", Button::kRelease, 200, 150, 1, 2},
        {"the square's corner, outside the circle", Button::kRelease, 105, 105, kNotTaken, 2},
        {"empty space", Button::kRelease, 900, 500, kNotTaken, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int32_t answer = button(s.input, s.x, s.y);
        if (s.input == Button::kRelease) {
            EXPECT_EQ(answer, s.answer);
        }
        // Steps taken so far plus those waiting.
        EXPECT_EQ((control(0).current - start + 3) % 3 + control(0).pending, s.given);
    }
    ASSERT_TRUE(idleUntil([&] { return still(); }));
    EXPECT_EQ(control(0).current, (start + 2) % 3);
}

// Two clicks on a dial linked by a step of 2: it turns twice, the linked one four times,
// one step after another as each turn ends.
TEST_F(LinkedCirclesTest, LinksAddTheirStepSize) {
    loadDials({{"d0", 2, {0, 10, 20, 30}, {{"d1", 2}}}, {"d1", 2}, {"d2", 2}});
    const int start0 = control(0).current, start1 = control(1).current, start2 = control(2).current;
    EXPECT_EQ(click(middle(0), 150), 1);
    EXPECT_EQ(click(middle(0), 150), 1);
    EXPECT_EQ(control(0).pending, 1);
    EXPECT_EQ(control(1).pending, 3);
    int turns = 0;
    int lastPending = control(1).pending;
    ASSERT_TRUE(idleUntil([&] {
        if (control(1).pending != lastPending) {
            EXPECT_EQ(control(1).pending, lastPending - 1) << "one step per frame at most";
            lastPending = control(1).pending;
            ++turns;
        }
        return still();
    }));
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(control(0).current, (start0 + 2) % 3);
    EXPECT_EQ(control(1).current, (start1 + 4) % 3);
    EXPECT_EQ(control(2).current, start2);
}

// A step size beyond the int range (as an unsigned read of "-1") saturates the count.
TEST_F(LinkedCirclesTest, AHugeStepSizeSaturates) {
    loadDials({{"d0", 2, {0, 10, 20, 30}, {{"d1", -1}}}, {"d1", 2}});
    click(middle(0), 150);
    click(middle(0), 150);
    EXPECT_EQ(control(1).pending, std::numeric_limits<int32_t>::max());
}

TEST_F(LinkedCirclesTest, TheLaterOfOverlappingControlsTakesTheClick) {
    loadDials({{"d0", 2}, {"d3", 2}});
    const int start0 = control(0).current, start3 = control(1).current;
    // (175, 150) lies in both circles.
    EXPECT_EQ(click(175, 150), 1);
    ASSERT_TRUE(idleUntil([&] { return still(); }));
    EXPECT_EQ(control(0).current, start0);
    EXPECT_EQ(control(1).current, (start3 + 1) % 3);
}

// A start already solved is drawn again from the engine's generator.
TEST_F(LinkedCirclesTest, ASolvedStartIsDrawnAgain) {
    fixture.load({viewtest::viewEntry("puzzle", kViewId)});
    for (unsigned generatorStart : {1u, 7u, 12345u}) {
        SCOPED_TRACE(generatorStart);
        QN::srand(generatorStart);
        const int first = static_cast<int>(std::floor(QN::randomUnit() * 3.0f));
        const int second = static_cast<int>(std::floor(QN::randomUnit() * 3.0f));
        CircleMinigameViewExtension dials;
        QN::srand(generatorStart);
        fixture.views.files.addFile(
            "dials_xml", minigametest::document("<MinigameConfig>" + controls({{"d0", first}}) + "</MinigameConfig>"));
        dials.loadConfig("dials_xml");
        ASSERT_EQ(dials.getControls().size(), 1u);
        if (first != second) {
            EXPECT_EQ(dials.getControls()[0].current, second);
        } else {
            EXPECT_NE(dials.getControls()[0].current, first);
        }
    }
    // Controls that cannot be turned away from their solution keep it.
    CircleMinigameViewExtension stuck;
    fixture.views.files.addFile(
        "stuck_xml", minigametest::document("<MinigameConfig>" + controls({{"d0", 0, {0, 10}}, {"d1", 0, {}}}) +
                                            "</MinigameConfig>"));
    stuck.loadConfig("stuck_xml");
    EXPECT_EQ(stuck.getControls()[0].current, 0);
    EXPECT_EQ(stuck.getControls()[1].current, 0);
}

struct FinishCase {
    const char* finishTime;
    int framesToFinish;  // after the first solved frame
};

class LinkedCirclesFinishTest : public LinkedCirclesTest, public ::testing::WithParamInterface<FinishCase> {};

// Solved: the finish node replaces the dials and finish is called once when finishTime has
// passed; no lock timer, no mFinished.
TEST_P(LinkedCirclesFinishTest, TheFinishNodeReplacesTheDials) {
    const FinishCase& c = GetParam();
    loadDials({{"d0", 1}, {"d1", 2}}, *c.finishTime != '\0' ? key("finishTime", c.finishTime) : std::string());
    EXPECT_FALSE(node("dials_done")->isEnabled());
    // The start is never solved: the dial that is wrong is turned last.
    const int last = control(0).current != control(0).correct ? 0 : 1;
    turnTo(1 - last, control(1 - last).correct);
    for (int guard = 0; guard < 3 && !circles()->isSolved(); ++guard) {
        click(middle(last), 150);
        idleUntil([&] { return !node("d" + std::to_string(last))->isPlaying(); });
    }
    idle(1);
    ASSERT_TRUE(circles()->isSolved());
    EXPECT_EQ(release(middle(0), 150), kNotTaken) << "no clicks once solved";
    SG::ISceneNode* done = node("dials_done");
    EXPECT_TRUE(done->isEnabled());
    EXPECT_TRUE(done->isPlaying());
    EXPECT_FALSE(node("d0")->isEnabled());
    EXPECT_FALSE(node("d1")->isEnabled());
    // Counted from the frame that showed the finish node; the refused click took one more.
    int frames = 2;
    int finishedAt = finishCalls() == 1 ? 0 : -1;
    while (frames < 200) {
        idle(1);
        ++frames;
        if (finishedAt < 0 && finishCalls() == 1) finishedAt = frames;
    }
    EXPECT_NEAR(finishedAt, c.framesToFinish, 1);
    idle(240);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_EQ(shownFrame("dials_done"), 24);
    EXPECT_TRUE(lockRaises().empty());
    EXPECT_EQ(circles()->mFinished, 0);

    // Entered again: still solved, the finish node shown again, no second finish.
    leave();
    enter();
    idle(60);
    EXPECT_TRUE(node("dials_done")->isEnabled());
    EXPECT_FALSE(node("d0")->isEnabled());
    EXPECT_EQ(release(middle(0), 150), kNotTaken);
    EXPECT_EQ(finishCalls(), 0);
}

// The solved frame's update counts; with no time the finish node is still shown.
INSTANTIATE_TEST_SUITE_P(Times, LinkedCirclesFinishTest,
                         ::testing::Values(FinishCase{"", 0}, FinishCase{"0", 0}, FinishCase{"0.5", 30},
                                           FinishCase{"2", 120}));

class LinkedCirclesSkipTest : public LinkedCirclesTest, public ::testing::WithParamInterface<const char*> {};

// The hint button's skip is not this puzzle's: nothing finishes.
TEST_P(LinkedCirclesSkipTest, IgnoresTheSkip) {
    const std::string enableHint = GetParam();
    loadDials({{"d0", 1}, {"d1", 2}}, enableHint.empty() ? std::string() : key("enableHint", enableHint));
    circles()->mSkipRequested = 1;
    idle(300);
    EXPECT_EQ(finishCalls(), 0);
    EXPECT_FALSE(node("dials_done")->isEnabled());
    EXPECT_EQ(click(middle(0), 150), 1);
}

INSTANTIATE_TEST_SUITE_P(EnableHint, LinkedCirclesSkipTest, ::testing::Values("", "true", "false"));

TEST_F(LinkedCirclesTest, AControlTheSceneLacksIsLeftOut) {
    LogCapture log;
    loadDials({{"d0", 1, {0, 10, 20, 30}, {{"ghost", 1}}}, {"ghost", 1}, {"d2", 0, {7}}});
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node ghost"));
    // "d2" has one key frame and no state: it turns nowhere and never reads past its list.
    click(middle(2), 150);
    ASSERT_TRUE(idleUntil([&] { return still(); }));
    EXPECT_EQ(control(2).current, 0);
    // Only d0 counts towards the solution.
    if (control(0).current != 1) turnTo(0, 1);
    idle(2);
    EXPECT_TRUE(circles()->isSolved());
}

}  // namespace
