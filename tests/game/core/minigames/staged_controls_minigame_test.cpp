/*
 * Checks a lock made of multi-stage controls by loading it into a view, clicking, and running
 * frames. Small builders write the configuration as XML text, and the fixture loads it over one
 * fixed set of scene nodes and enters the view. The tests then read the extension's own state,
 * such as stage numbers and lock flags, and what the nodes show. A click moves a control's stage
 * number at once while its node still needs frames to play, so a further step has to wait until
 * the controls rest.
 */
#include "minigames/staged_controls_minigame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/random.h"
#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

using HOG::KeyMinigameViewExtension;
using minigametest::key;
using minigametest::list;
using minigametest::Piece;

// Numbers are passed as text so that a test can also write entries such as "nan" or "-inf". They
// become v0, v1 and so on, in the order given.
std::string values(const std::string& name, const std::vector<std::string>& numbers) {
    std::string text = "<" + name + ">";
    for (size_t i = 0; i < numbers.size(); ++i) text += key("v" + std::to_string(i), numbers[i]);
    return text + "</" + name + ">";
}
// Stored top, left, bottom, right.
std::string area(float left, float top, float right, float bottom) {
    return "<actionArea v0=\"" + std::to_string(top) + "\" v1=\"" + std::to_string(left) + "\" v2=\"" +
           std::to_string(bottom) + "\" v3=\"" + std::to_string(right) + "\"/>";
}
// Each neighbouring pair of frame numbers bounds one stage, so these four numbers give three
// stages: 0 to 12, 12 to 24 and 24 to 36.
const std::vector<std::string> kStages = {"0", "12", "24", "36"};

// A rectangular control over the piece of its name (x..x+40, 100..140), three stages.
std::string lever(const std::string& name, float x, const std::string& more = std::string()) {
    return key("animNode", name) + key("controlType", "rect") + area(x, 100, x + 40, 140) + values("stages", kStages) +
           more;
}
// A circular control about (60, 60), radius 20.
std::string wheel(const std::string& more = std::string()) {
    // The centre matches the middle of the "wheel" piece that begin() places at (40, 40) with size
    // 40 x 40.
    return key("animNode", "wheel") + key("controlType", "circle") + viewtest::vectorKey("actionCenter", 60.0f, 60.0f) +
           key("actionRadius", "20") + values("stages", kStages) + more;
}
// A control without this key gets a random first stage, so a test that relies on a known stage has
// to add it.
std::string start(int stage) { return key("startValue", std::to_string(stage)); }

class StagedControlsTest : public minigametest::MinigameViewTest {
protected:
    void begin(const std::string& body, const std::string& moreViewKeys = std::string()) {
        // The pieces are the same for each test, and the configuration decides which of them
        // become controls, anims or the finish node. The controls' frame marks match kStages, so a
        // stage's start can be checked directly with shownFrame().
        load("KeyMinigameViewExtension", body,
             {{"wheel", 40, 40, 40, 40, {0, 12, 24, 36}, ""},
              {"lever0", 200, 100, 40, 40, {0, 12, 24, 36}, ""},
              {"lever1", 300, 100, 40, 40, {0, 12, 24, 36}, ""},
              {"lever2", 400, 100, 40, 40, {0, 12, 24, 36}, ""},
              {"open02", 600, 10, 40, 40, {0, 24}, ""},
              {"done", 600, 200, 80, 80, {0, 24}, ""}},
             moreViewKeys);
        enter();
    }
    KeyMinigameViewExtension* game() { return minigame<KeyMinigameViewExtension>(); }
    // The index is the control's place in the configured list, the same number that the "correct"
    // list and the anims' slots use.
    const KeyMinigameViewExtension::Control& control(size_t i) { return game()->getControls()[i]; }
    bool still() {
        for (const auto& c : game()->getControls()) {
            // A control whose node the scene lacks holds null here and counts as resting.
            if (c.node != nullptr && c.node->isPlaying()) return false;
        }
        return true;
    }
    // A click on a resting control, then frames until it rests again.
    void step(float x, float y) {
        // Waiting for rest matters because a click on a moving control is taken without adding a
        // stage. A failed ASSERT here leaves only step(), and the calling test carries on.
        ASSERT_EQ(click(x, y), 1);
        ASSERT_TRUE(idleUntil([&] { return still(); }));
    }
};

TEST_F(StagedControlsTest, BuildsStagesFromFrameNumbers) {
    const std::string longName(20, 'f');
    // The entries of "correct" go to the controls in order: stage 2 for lever0 and stage 0 for
    // lever1. Lever2 has no entry.
    begin(key("correct", "2,0") + key("finish", longName) +
          list("controls",
               {lever("lever0", 200, start(1)), key("animNode", "lever1") + values("stages", {"5", "15"}) + start(0),
                key("animNode", "lever2") + area(400, 100, 440, 140) + values("stages", {"7"}) + start(3)}) +
          key("finishTime", "2"));
    // The finish name is cut to 15 characters, here from 20.
    EXPECT_EQ(std::string(game()->getFinishName()), std::string(15, 'f'));
    EXPECT_FLOAT_EQ(game()->getFinishTime(), 2.0f);
    const auto& stages = control(0).stages;
    ASSERT_EQ(stages.size(), 3u);
    EXPECT_FLOAT_EQ(stages[2].startFrame, 24.0f);
    EXPECT_FLOAT_EQ(stages[2].length, 12.0f);
    // The flags are weighted like bits, so one comparison covers all three: 0 + 0 * 2 + 1 * 4 = 4.
    EXPECT_EQ(stages[0].correct + stages[1].correct * 2 + stages[2].correct * 4, 4) << "only stage 2 is correct";
    EXPECT_EQ(control(0).current, 1);
    EXPECT_EQ(control(0).rectangular, 1);
    ASSERT_EQ(control(1).stages.size(), 1u);
    EXPECT_EQ(control(1).stages[0].correct, 1);
    EXPECT_FLOAT_EQ(control(1).stages[0].length, 10.0f);
    // One frame number closes no stage; its start stays in range and nothing is read past.
    EXPECT_TRUE(control(2).stages.empty());
    EXPECT_EQ(control(2).current, 0);
    idle(2);
    // The click is taken although there is no stage to play. Lever0 still stands on stage 1
    // instead of 2, so the lock stays unsolved.
    EXPECT_EQ(click(420, 120), 1);
    idle(2);
    EXPECT_EQ(finishCalls(), 0);
}

TEST_F(StagedControlsTest, FramesFromTheFileAreKeptInRange) {
    // "nan" and "-inf" both read as 0 and 1e30 is held to 1e6. The second stage therefore runs
    // from 1e6 back to 0, and its length is 0 - 1e6 = -1e6.
    begin(key("correct", "1") + list("controls", {key("animNode", "lever0") + area(200, 100, 240, 140) +
                                                  values("stages", {"nan", "1e30", "-inf"}) + start(0)}));
    const auto& stages = control(0).stages;
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_FLOAT_EQ(stages[0].startFrame, 0.0f);
    EXPECT_FLOAT_EQ(stages[1].startFrame, 1.0e6f);
    EXPECT_FLOAT_EQ(stages[1].length, -1.0e6f);
    EXPECT_EQ(click(220, 120), 1);
    idle(2);
    EXPECT_EQ(control(0).current, 1);
}

TEST_F(StagedControlsTest, AreasAreMovedByTheViewsPosition) {
    // The file's areas are relative to the view, and the loaded ones have its position added: the
    // wheel's centre becomes 60 + 100 = 160 and 60 + 50 = 110, and the lever's left edge 200 + 100
    // = 300.
    begin(list("controls", {wheel(start(0)), lever("lever0", 200, start(0))}),
          viewtest::vectorKey("position", 100.0f, 50.0f));
    EXPECT_FLOAT_EQ(control(0).actionCenter.x, 160.0f);
    EXPECT_FLOAT_EQ(control(0).actionCenter.y, 110.0f);
    EXPECT_FLOAT_EQ(control(1).actionArea.left, 300.0f);
    EXPECT_FLOAT_EQ(control(1).actionArea.top, 150.0f);
    EXPECT_FLOAT_EQ(control(1).actionArea.right, 340.0f);
    EXPECT_FLOAT_EQ(control(1).actionArea.bottom, 190.0f);
}

TEST_F(StagedControlsTest, RandomStartsComeFromTheEngineGenerator) {
    for (unsigned generatorStart : {1u, 7u, 12345u}) {
        SCOPED_TRACE(generatorStart);
        QN::srand(generatorStart);
        // The expected draws are made first, in configuration order, since a braced list is
        // evaluated from left to right. Seeding again below lets the load repeat the same
        // sequence, so an additional draw before the controls' own would break the match.
        const int expected[] = {static_cast<int>(QN::randomUnit() * 3.0f), static_cast<int>(QN::randomUnit() * 3.0f)};
        QN::srand(generatorStart);
        begin(list("controls", {lever("lever0", 200), lever("lever1", 300)}));
        // A draw of exactly 1 would give 3, one past the last stage, so the result is capped at 2.
        EXPECT_EQ(control(0).current, std::min(expected[0], 2));
        EXPECT_EQ(control(1).current, std::min(expected[1], 2));
        leave();
    }
}

TEST_F(StagedControlsTest, ClickAnswers) {
    struct Case {
        const char* what;
        float x, y;
        bool pressOnly;
        int answer;
        int controlStepped;  // -1 none
    };
    // Rectangles include their edges: (240, 140) is lever0's bottom right corner and counts. The
    // circle leaves its rim out: (80, 60) is exactly 20 from the centre and misses, while (70, 70)
    // is about 14.1 away and hits.
    const Case cases[] = {
        {"inside a rectangle", 220, 120, false, 1, 1},
        {"on a rectangle's edge", 240, 140, false, 1, 1},
        {"a press alone", 220, 120, true, 0, -1},
        {"inside the circle", 70, 70, false, 1, 0},
        {"on the circle's rim", 80, 60, false, 0, -1},
        {"a locked control", 320, 120, false, 0, -1},
        {"a control without a node", 420, 120, false, 0, -1},
        {"nothing there", 500, 300, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Control 2 is correct from the start and locked by its anim.
        begin(key("correct", "1,1,0,0") +
              list("controls",
                   {wheel(start(0)), lever("lever0", 200, start(0)), lever("lever1", 300, start(0)),
                    key("animNode", "nowhere") + area(400, 100, 440, 140) + values("stages", kStages) + start(0)}) +
              list("anims", {key("animName", "open02") + values("slots", {"2"})}));
        idle(1);
        ASSERT_EQ(control(2).locked, 1);
        if (c.pressOnly) {
            EXPECT_EQ(press(c.x, c.y), 0);
        } else {
            // The view counts a click no one took as a miss (2).
            EXPECT_EQ(click(c.x, c.y) == 1, c.answer == 1);
        }
        // Only the first three controls are looked at, because the fourth has no node to ask. With
        // controlStepped at -1 none of them may be playing.
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(control(i).node->isPlaying(), static_cast<int>(i) == c.controlStepped) << i;
        }
        leave();
    }
}

TEST_F(StagedControlsTest, AClickPlaysOneStageAndWraps) {
    begin(key("correct", "1") + list("controls", {lever("lever0", 200, start(2))}));
    idle(1);
    EXPECT_EQ(shownFrame("lever0"), 24) << "held at its stage's start";
    ASSERT_EQ(click(220, 120), 1);
    // The stage number wraps from 2 to 0 at the click itself, while the node still plays the stage
    // being left, frames 24 to 36.
    EXPECT_EQ(control(0).current, 0);
    EXPECT_TRUE(node("lever0")->isPlaying());
    idle(6);
    EXPECT_GT(shownFrame("lever0"), 24);
    EXPECT_LT(shownFrame("lever0"), 36);
    // A click while it moves is taken and adds nothing.
    EXPECT_EQ(click(220, 120), 1);
    EXPECT_EQ(control(0).pending, 0);
    ASSERT_TRUE(idleUntil([&] { return still(); }));
    // One more frame gives the resting control an update to show the start of stage 0, frame 0,
    // instead of frame 36 where the played stage ended.
    idle(1);
    EXPECT_EQ(shownFrame("lever0"), 0);
    EXPECT_EQ(control(0).current, 0);
    EXPECT_FALSE(node("lever0")->isPlaying());
}

TEST_F(StagedControlsTest, HitsGoByDepthWhileAnimsKeepTheConfiguredOrder) {
    // Two controls over one place: the one configured second lies lower and takes the click.
    begin(key("correct", "0,1") +
          list("controls",
               {lever("lever0", 200, start(0)), key("animNode", "lever1") + key("controlType", "rect") +
                                                    area(200, 100, 240, 140) + values("stages", kStages) + start(0)}) +
          list("anims", {key("animName", "open02") + values("slots", {"0"})}));
    // Both controls cover 200..240 by 100..140. Their depths run against the configured order, so
    // sorting the list itself for hits would upset the slot checks below.
    node("lever0")->setPosZ(0.5f);
    node("lever1")->setPosZ(0.1f);
    idle(1);
    // Slot 0 is still the configuration's first control: correct at once, locked by its anim.
    EXPECT_TRUE(node("open02")->isPlaying());
    EXPECT_EQ(control(0).locked, 1);
    EXPECT_EQ(control(1).locked, 0);
    step(220, 120);
    EXPECT_EQ(control(1).current, 1);
    EXPECT_EQ(control(0).current, 0);
    EXPECT_EQ(game()->getControls()[0].node, node("lever0"));
}

TEST_F(StagedControlsTest, AnAnimPlaysWhenItsOwnControlsAreCorrect) {
    // Slots 9 and -1 name none of the three controls and must be passed over, or the anim could
    // never become complete.
    begin(key("correct", "1,1,1") +
          list("controls",
               {lever("lever0", 200, start(0)), lever("lever1", 300, start(0)), lever("lever2", 400, start(0))}) +
          list("anims", {key("animName", "open02") + values("slots", {"0", "2", "9", "-1"})}));
    // Lever0 reaches its correct stage 1 here, but the anim still waits for slot 2, whose control
    // stands on stage 0.
    step(220, 120);
    EXPECT_FALSE(node("open02")->isPlaying());
    step(420, 120);
    EXPECT_TRUE(node("open02")->isPlaying()) << "control 1 is not correct, and needs not be";
    EXPECT_EQ(control(0).locked, 1);
    EXPECT_EQ(control(1).locked, 0);
    EXPECT_EQ(control(2).locked, 1);
    EXPECT_NE(click(220, 120), 1);
    EXPECT_EQ(finishCalls(), 0);
}

TEST_F(StagedControlsTest, FinishingPlaysTheFinishNodeOnEverySolvedFrame) {
    struct Case {
        const char* finishTime;
        int framesToFinish;
    };
    // Frames run at 60 a second, so 0.5 seconds takes 0.5 * 60 = 30 frames. A time of 0 still
    // needs an update to finish, hence 1.
    const Case cases[] = {{"0", 1}, {"0.5", 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finishTime);
        begin(key("correct", "1") + key("finish", "done") + key("finishTime", c.finishTime) +
              list("controls", {lever("lever0", 200, start(0))}));
        step(220, 120);
        int frames = 0;
        // The limit ends the loop if the finish never comes, and lies well above the 31 frames the
        // longer case may take.
        while (finishCalls() == 0 && frames < 100) {
            idle(1);
            ++frames;
            // Until finish, the node is played on every frame.
            if (finishCalls() == 0) {
                EXPECT_TRUE(node("done")->isPlaying());
            }
        }
        EXPECT_NEAR(frames, c.framesToFinish, 1);
        // No anims are configured here, so this lock comes from solving the whole puzzle.
        EXPECT_EQ(control(0).locked, 1);
        EXPECT_FLOAT_EQ(game()->getFinishTimer(), 0.0f);
        idle(10);
        EXPECT_EQ(shownFrame("done"), 24) << "held at its end once finished";
        EXPECT_EQ(finishCalls(), 1);
        EXPECT_TRUE(lockRaises().empty());
        EXPECT_NE(click(220, 120), 1) << "a solved lock takes no clicks";
        leave();
    }
}

TEST_F(StagedControlsTest, SkipNeedsEnableHint) {
    for (const char* hint : {"true", "false"}) {
        SCOPED_TRACE(hint);
        // Lever0 stays on stage 0 while 2 is correct, so only the skip can finish the lock. The 30
        // frames below are twice the 0.25 * 60 = 15 that the finish time needs.
        begin(key("enableHint", hint) + key("correct", "2") + key("finish", "done") + key("finishTime", "0.25") +
              list("controls", {lever("lever0", 200, start(0))}));
        view->getExtension()->mSkipRequested = 1;
        idle(30);
        EXPECT_EQ(finishCalls(), std::string(hint) == "true" ? 1 : 0);
        if (std::string(hint) == "true") {
            EXPECT_EQ(shownFrame("done"), 24);
            EXPECT_EQ(control(0).locked, 1) << "finished counts as solved";
        }
        leave();
    }
}

TEST_F(StagedControlsTest, AFinishedLockStaysSolvedOnReEntry) {
    begin(key("correct", "2,1") + key("finish", "done") +
          list("controls", {wheel(start(0)), lever("lever0", 200, start(0))}));
    // The wheel needs two steps, 0 to 1 to 2, and lever0 one. That is why they show frames 24 and
    // 12, the starts of stages 2 and 1, after the view is entered again.
    step(60, 60);
    step(60, 60);
    step(220, 120);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }));
    leave();
    enter();
    idle(2);
    EXPECT_EQ(shownFrame("wheel"), 24);
    EXPECT_EQ(shownFrame("lever0"), 12);
    EXPECT_EQ(shownFrame("done"), 24);
    EXPECT_NE(click(60, 60), 1);
    idle(30);
    // The count starts over with the new entry, so 0 means that the finish is not reported a
    // second time.
    EXPECT_EQ(finishCalls(), 0);
}

TEST_F(StagedControlsTest, MissingNodesAreLoggedAndLeftOut) {
    LogCapture log;
    // Lever0 stands on its correct stage 0 from the start, which leaves the control without a node
    // as the one holding the lock back.
    begin(key("correct", "0,0") + key("finish", "gone") +
          list("controls", {key("animNode", "absent") + area(0, 0, 100, 100) + values("stages", kStages) + start(1),
                            lever("lever0", 200, start(0))}) +
          list("anims", {key("animName", "noanim") + values("slots", {"0", "1"})}));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node absent"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node gone"));
    // The point lies inside the absent control's area of 0..100, yet without a node it takes no
    // click.
    EXPECT_NE(click(50, 50), 1);
    idle(5);
    EXPECT_EQ(finishCalls(), 0) << "the control without a node is not correct";
}

}  // namespace
