/*
 * Drives a puzzle in which a sky node is dragged until its corner lies on the current target,
 * using simulated mouse input and idle frames. The tests load a scene from a string of keys, enter
 * it, drag or release, then read the done flags, the current index and the frames shown. A release
 * close enough marks the current target done, plays its star and its section of the dial, and
 * moves on to the next; the last one leads to a single finish call. Done flags outlast leaving and
 * entering again but not a new load, while the sky's position is reset by both.
 */
#include "minigames/telescope_minigame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

using HOG::TelescopeMinigameViewExtension;
using minigametest::Button;
using minigametest::buttonInput;
using minigametest::key;
using minigametest::list;
using minigametest::Piece;
using viewtest::vectorKey;

// The sky starts at (100, 100); its targets lie where the sky's corner must be brought:
// (300, 150) and then (0, 0), each within accuracy 5.
std::string target(float x, float y, const std::string& star, int from, int to) {
    return vectorKey("correctPosition", x, y) + key("startframe", std::to_string(from)) +
           key("endframe", std::to_string(to)) + key("finishAnim", star);
}
// The two targets' dial sections meet at frame 10, so the dial rests after the first change
// exactly where the second would begin. Extra keys go in ahead of the combinations list.
std::string telescope(const std::string& more = std::string()) {
    return key("finish", "done") + key("finishTime", "0.5") + key("moveNode", "sky") + key("changeCombAnim", "dial") +
           key("accuracy", "5") + more +
           list("combinations", {target(300, 150, "starA", 0, 10), target(0, 0, "starB", 10, 20)});
}

class TelescopeTest : public minigametest::MinigameViewTest {
protected:
    // Loads the given keys over a fixed set of nodes and enters the scene. The stars are children
    // of the sky and move with it; the dial and the finish node are not.
    void start(const std::string& body) {
        // The sky has no key frames, so nothing but the drag moves it.
        load("TelescopeMinigameViewExtension", body,
             {{"sky", 100, 100, 400, 300, {}, ""},
              {"starA", 20, 20, 10, 10, {0, 24}, "sky"},
              {"starB", 60, 20, 10, 10, {0, 24}, "sky"},
              {"dial", 900, 20, 40, 40, {0, 10, 20}, ""},
              {"done", 900, 400, 80, 80, {0, 24}, ""}});
        enter();
    }
    TelescopeMinigameViewExtension* game() { return minigame<TelescopeMinigameViewExtension>(); }
    QN::Vector2<float> sky() { return node("sky")->getWorldPosition(); }
    int done(size_t i) { return game()->getCombinations()[i].done; }
    // The sky dragged by (dx, dy) from a point well inside the view.
    int dragBy(float dx, float dy) { return drag(600, 500, 600 + dx, 500 + dy); }
};

TEST_F(TelescopeTest, ReadsItsKeysWithTheirDefaults) {
    // Both names are 40 characters long and are expected back cut to 31. The second list entry is
    // empty, yet still counts as a combination, with an empty finish name.
    start(key("moveNode", std::string(40, 'm')) + key("changeCombAnim", std::string(40, 'c')) +
          vectorKey("inputCircleCenter", 683, 384) + key("inputCircleRadius", "250") +
          list("combinations", {target(3, 4, "starA", 2, 7), ""}));
    EXPECT_FLOAT_EQ(game()->getFinishTime(), 3.0f);
    EXPECT_FLOAT_EQ(game()->getAccuracy(), 0.0f);
    EXPECT_EQ(std::string(game()->getMoveNodeName()), std::string(31, 'm'));
    EXPECT_EQ(std::string(game()->getChangeAnimName()), std::string(31, 'c'));
    EXPECT_FLOAT_EQ(game()->getInputCircleCenter().x, 683.0f);
    EXPECT_FLOAT_EQ(game()->getInputCircleCenter().y, 384.0f);
    EXPECT_FLOAT_EQ(game()->getInputCircleRadius(), 250.0f);
    const auto& c = game()->getCombinations();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_FLOAT_EQ(c[0].correctPosition.x, 3.0f);
    EXPECT_FLOAT_EQ(c[0].correctPosition.y, 4.0f);
    EXPECT_EQ(c[0].startFrame, 2);
    EXPECT_EQ(c[0].endFrame, 7);
    EXPECT_EQ(c[0].finishName, "starA");
    EXPECT_EQ(c[1].finishName, "");
    EXPECT_EQ(game()->getCurrent(), 0);
}

TEST_F(TelescopeTest, DraggingMovesTheSkyUpToItsBounds) {
    struct Case {
        const char* what;
        float dx, dy;
        float x, y;
    };
    // The limits apply to the sky's own position, not to the drag: from x = 100, a drag of 2000
    // would give 2100 and is held at 1949, and one of -2100 would give -2000 and is held at -1949.
    const Case cases[] = {
        {"by the pointer's way", 150, -60, 250, 40}, {"right past 1949", 2000, 0, 1949, 100},
        {"left past -1949", -2100, 0, -1949, 100},   {"down past 839", 0, 800, 100, 839},
        {"up past -997", 0, -1200, 100, -997},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(telescope());
        dragBy(c.dx, c.dy);
        EXPECT_FLOAT_EQ(sky().x, c.x);
        EXPECT_FLOAT_EQ(sky().y, c.y);
        EXPECT_EQ(done(0), 0);
        leave();
    }
}

TEST_F(TelescopeTest, AReleaseWithinAccuracyCompletesTheCurrentTarget) {
    struct Case {
        const char* what;
        float dx, dy;
        bool completes;
    };
    // With the target at (300, 150), a drag of (203, 54) leaves the sky 3 and 4 away, a distance
    // of exactly 5, which still counts. (203, 55) leaves it 3 and 5 away, about 5.83, which does
    // not.
    const Case cases[] = {
        {"right on it", 200, 50, true},
        {"exactly accuracy away", 203, 54, true},
        {"just beyond", 203, 55, false},
        {"on the second target, not current", -100, -100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(telescope());
        // The answer is 1 even when no target is completed, because the release ends a drag; a
        // bare release that reaches nothing answers 0.
        EXPECT_EQ(dragBy(c.dx, c.dy), 1);
        EXPECT_EQ(done(0), c.completes ? 1 : 0);
        EXPECT_EQ(done(1), 0);
        EXPECT_EQ(node("starA")->isPlaying(), c.completes);
        EXPECT_FALSE(node("starB")->isPlaying());
        EXPECT_EQ(game()->getCurrent(), c.completes ? 1 : 0);
        // The change animation runs over the completed target's frames.
        EXPECT_EQ(node("dial")->isPlaying(), c.completes);
        // Gives the dial time to run through frames 0 to 10 and stop, so the frame read next is
        // its resting one.
        idle(60);
        EXPECT_EQ(shownFrame("dial"), c.completes ? 10 : 0);
        EXPECT_FALSE(game()->isAllDone());
        leave();
    }
}

TEST_F(TelescopeTest, TheLastTargetFinishesThePuzzleOnce) {
    start(telescope());
    dragBy(200, 50);
    ASSERT_EQ(done(0), 1);
    idle(30);
    // The sky stands at (300, 150) after the first target, so this drag brings it to (0, 0), the
    // second one.
    dragBy(-300, -150);
    EXPECT_EQ(done(1), 1);
    EXPECT_TRUE(game()->isAllDone());
    EXPECT_EQ(game()->getCurrent(), -1);
    EXPECT_EQ(shownFrame("dial"), 10) << "no change animation after the last";
    idle(1);
    EXPECT_TRUE(node("done")->isPlaying());
    EXPECT_TRUE(game()->isFinishStarted());
    // Once finishing, every button frame is taken and nothing moves.
    EXPECT_EQ(dragBy(100, 100), 1);
    EXPECT_FLOAT_EQ(sky().x, 0.0f);
    // A finish time of 0.5 is about 30 frames, so 40 leaves some slack; the idle frames that
    // follow would reveal a second finish call.
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 40));
    idle(120);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_EQ(shownFrame("done"), 24);
    EXPECT_TRUE(lockRaises().empty()) << "the telescope does not wait on the lock timer";
}

TEST_F(TelescopeTest, WhatTheTelescopeAnswers) {
    struct Case {
        const char* what;
        Button step;
        int answer;
    };
    const Case cases[] = {
        {"a press", Button::kPress, 1},
        {"a hold", Button::kHold, 1},
        {"a release that reaches nothing", Button::kRelease, 0},
        {"the right button", Button::kRight, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(telescope());
        // Calls the extension directly, so the answer is its own and not one the view has combined
        // with its triggers.
        EXPECT_EQ(game()->onMouseClick(buttonInput(600, 500, c.step)), c.answer);
        EXPECT_EQ(done(0), 0);
        leave();
    }
    // A hover of the pointer alone is left to the view's cursor.
    start(telescope());
    EXPECT_EQ(game()->onMouseClick(viewtest::pointerSnapshot(600, 500, 600, 500)), 0);
    leave();
    // A release on the target without a drag is the telescope's too.
    start(key("moveNode", "sky") + key("accuracy", "5") + list("combinations", {target(100, 100, "starA", 0, 10)}));
    EXPECT_EQ(click(600, 500), 1);
    EXPECT_EQ(done(0), 1);
}

TEST_F(TelescopeTest, TheWayBackTakesPlainClicks) {
    load("TelescopeMinigameViewExtension", telescope(), {{"sky", 100, 100, 400, 300, {}, ""}},
         list("areaTriggers",
              {viewtest::triggerEntry(0, 0,
                                      viewtest::vectorKey("center", 683.0f, 600.0f) +
                                          viewtest::vectorKey("size", 400.0f, 60.0f) + key("enabled", "1"))}));
    enter();
    // A drag that ends on the way back stays the telescope's.
    minigametest::events().clear();
    // The drag ends at the trigger's centre and leaves the sky at (483, 400), far from the first
    // target, so the plain click that follows completes nothing and can reach the trigger.
    EXPECT_EQ(drag(300, 300, 683, 600), 1);
    auto clicked = [] {
        for (const std::string& e : minigametest::events()) {
            if (e.find("onClick") != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_FALSE(clicked());
    EXPECT_EQ(click(683, 600), 1);
    EXPECT_TRUE(clicked()) << "the trigger was never clicked";
}

TEST_F(TelescopeTest, WithoutTargetsOrNodes) {
    // No combinations: the first release is all that is asked.
    LogCapture log;
    start(key("finish", "nothing") + key("moveNode", "nowhere") + key("changeCombAnim", "gone") +
          key("finishTime", "0"));
    EXPECT_EQ(game()->getCurrent(), -1);
    // A current index of -1 does not by itself mean the puzzle is done: with no targets it is -1
    // from the start, and the release is what sets the done state.
    EXPECT_FALSE(game()->isAllDone());
    EXPECT_EQ(release(600, 500), 1);
    EXPECT_TRUE(game()->isAllDone());
    idle(1);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_FALSE(log.contains("nowhere")) << "missing nodes are passed over without a word";
    EXPECT_FALSE(log.contains("nothing"));
    leave();
    // Without a move node any release completes the current target; a missing finish
    // animation plays nothing.
    start(key("accuracy", "5") +
          list("combinations", {target(300, 150, "lost", 0, 10), target(0, 0, "starB", 10, 20)}));
    EXPECT_EQ(release(600, 500), 1);
    EXPECT_EQ(done(0), 1);
    EXPECT_EQ(game()->getCurrent(), 1);
    EXPECT_EQ(release(600, 500), 1);
    EXPECT_TRUE(game()->isAllDone());
}

TEST_F(TelescopeTest, SkipFinishesWhateverEnableHintSays) {
    for (const char* hint : {"true", "false"}) {
        SCOPED_TRACE(hint);
        start(telescope(key("enableHint", hint)));
        idle(20);
        EXPECT_EQ(finishCalls(), 0);
        view->getExtension()->mSkipRequested = 1;
        ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 40));
        // A skip starts the finish but leaves the targets undone, unlike the symbol chain, where
        // it marks the combinations done.
        EXPECT_EQ(done(0), 0);
        EXPECT_TRUE(game()->isFinishStarted());
        leave();
        minigametest::events().clear();
    }
}

TEST_F(TelescopeTest, ReEnteringGoesOnWithTheFirstTargetNotYetDone) {
    start(telescope());
    dragBy(200, 50);
    ASSERT_EQ(done(0), 1);
    idle(60);
    leave();
    enter();
    // The scene is loaded afresh: the sky is back at its start, the first star stays lit
    // and the dial shows the change that was played.
    EXPECT_EQ(game()->getCurrent(), 1);
    EXPECT_FLOAT_EQ(sky().x, 100.0f);
    EXPECT_EQ(shownFrame("starA"), 24);
    EXPECT_EQ(shownFrame("dial"), 10);
    // Bringing the first target's place back completes nothing more.
    dragBy(200, 50);
    EXPECT_EQ(done(1), 0);
    dragBy(-300, -150);
    EXPECT_EQ(done(1), 1);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 60));
    leave();
    enter();
    idle(60);
    EXPECT_EQ(finishCalls(), 0) << "finish ran again on re-entry";
    EXPECT_EQ(shownFrame("done"), 24);
}

}  // namespace
