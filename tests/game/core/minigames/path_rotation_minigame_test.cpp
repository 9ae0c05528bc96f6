#include "minigames/path_rotation_minigame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

// The view's answer to a release that neither the minigame nor a trigger took.
constexpr int32_t kNotTaken = 2;

using HOG::RotationMiniGameViewExtension;
using minigametest::key;
using minigametest::list;
using minigametest::Piece;

// Four places in a row; element i stands on place i in the shuffled arrangement (frame 5).
// Path A runs over places 0, 1, 2 and path B over 2 and 3, so they share place 2. Turning A
// once and then B once gives e2, e0, e3, e1 on places 0 to 3: the solved arrangement of
// frame 0.
const float kPlaceX[4] = {100.0f, 200.0f, 300.0f, 400.0f};
constexpr float kPlaceY = 100.0f;
const int kSolvedPlace[4] = {1, 3, 0, 2};

// Controls: A, B, and a path of one element that never moves anywhere.
const float kControlX[3] = {100.0f, 250.0f, 400.0f};
constexpr float kControlY = 400.0f;

// A path's entries inside its "pathes" entry.
std::string path(const std::vector<std::string>& names) {
    std::string body;
    for (size_t i = 0; i < names.size(); ++i) body += key("v" + std::to_string(i), names[i]);
    return body;
}

std::string pathes(const std::vector<std::string>& entries, const std::vector<int>& values) {
    std::string text = "<pathes>";
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string v = "v" + std::to_string(i);
        text += "<" + v + " v=\"" + std::to_string(values[i]) + "\">" + entries[i] + "</" + v + ">";
    }
    return text + "</pathes>";
}

// A list of texts, each entry carrying its own value.
std::string texts(const std::string& name, const std::vector<std::string>& values) {
    std::string body;
    for (size_t i = 0; i < values.size(); ++i) body += key("v" + std::to_string(i), values[i]);
    return "<" + name + ">" + body + "</" + name + ">";
}

std::string twoPaths(int valueA = 1, int valueB = 1) {
    return pathes({path({"e0", "e1", "e2"}), path({"e2", "e3"}), path({"e3"})}, {valueA, valueB, 0});
}

// A node of the scene at (x, y) in its parent, keyed at each of frames: at its solved place
// (frame 0, solvedX) and elsewhere at its own; a turn of f degrees at frame f shows the frame.
SG::ISceneNode* addNode(SG::ISceneNode* parent, const std::string& name, float x, float y, float w, float h,
                        const std::vector<int>& frames, float solvedX) {
    auto* node = new minigametest::SizedNode(w, h);
    node->setName(name);
    parent->addChild(node, true);
    node->setPosition(QN::Vector2<float>(x, y));
    for (int f : frames) {
        node->setKeyFrameValues(f, f == 0 ? solvedX : x, y, 0.0f, static_cast<float>(f), 1.0f, 1.0f,
                                QN::Color(1, 1, 1, 1), QN::Vector2<float>(0, 0), QN::Matrix3());
    }
    return node;
}

class PathRotationTest : public minigametest::MinigameViewTest {
protected:
    // offByX moves element 0's solved place along x (keys mode's tolerance).
    void start(const std::string& keys, float offByX = 0.0f, const std::string& moveCoef = "0.5") {
        mOffByX = offByX;
        load("RotationMiniGameViewExtension",
             key("finish", "done") + key("clickSound", "click") + key("controls", "ctl") + key("elements", "els") +
                 key("pressedFrame", "3") + key("moveCoef", moveCoef) +
                 texts("buttonAnimation", {"glow0", "glow1", "glow2"}) + keys,
             {});
        enterScene();
    }
    // As the game enters the view: the scene loaded and playing, then activated.
    void enterScene() {
        view->load();
        SG::ISceneNode* root = view->getScene();
        ASSERT_NE(root, nullptr);
        root->setFileName("puzzle_scene");
        addNode(root, "done", 700, 400, 100, 100, {0, 24}, 700);
        addNode(root, "click", 0, 0, 1, 1, {0, 5}, 0);
        SG::ISceneNode* controls = addNode(root, "ctl", 0, 0, 0, 0, {}, 0);
        for (int c = 0; c < 3; ++c) {
            addNode(controls, "c" + std::to_string(c), kControlX[c], kControlY, 80, 40, {0, 3}, kControlX[c]);
            addNode(root, "glow" + std::to_string(c), kControlX[c], 470, 80, 10, {0, 5}, kControlX[c]);
        }
        SG::ISceneNode* elements = addNode(root, "els", 0, 0, 0, 0, {}, 0);
        for (int e = 0; e < 4; ++e) {
            const float solvedX = kPlaceX[kSolvedPlace[e]] + (e == 0 ? mOffByX : 0.0f);
            // Frame 5 shows it on its own place; a reloaded scene starts it at frame 0.
            addNode(elements, "e" + std::to_string(e), kPlaceX[e], kPlaceY, 40, 40, {0, 5}, solvedX);
        }
        root->play(true);
        root->update(0.0f);
        minigametest::events().clear();
        view->activate();
    }

    RotationMiniGameViewExtension* game() { return minigame<RotationMiniGameViewExtension>(); }
    int32_t pressControl(int c) { return click(kControlX[c] + 40, kControlY + 20); }
    bool resting() {
        for (const auto& p : game()->getPositions()) {
            if (p.moving != 0) return false;
        }
        return true;
    }
    void turn(int c) {
        pressControl(c);
        ASSERT_TRUE(idleUntil([&] { return resting(); }, 120));
    }
    // The element standing on each place, by its number.
    std::vector<int> occupants() {
        std::vector<int> out;
        for (const auto& p : game()->getPositions()) out.push_back(p.occupant);
        return out;
    }
    float xOf(int e) { return node("e" + std::to_string(e))->getPosition().x; }

    float mOffByX = 0.0f;
};

TEST_F(PathRotationTest, ReadsItsKeysAndTheTwoArrangements) {
    start(twoPaths());
    RotationMiniGameViewExtension* m = game();
    EXPECT_EQ(m->getPressedFrame(), 3);
    EXPECT_FLOAT_EQ(m->getMoveCoef(), 0.5f);
    EXPECT_EQ(m->getBreakFrame(), 5);
    EXPECT_EQ(m->getLastFinalAnimFrame(), 0);
    EXPECT_FLOAT_EQ(m->getFinishTime(), 0.0f);
    EXPECT_FALSE(m->isKeysMode());
    ASSERT_EQ(m->getControls().size(), 3u);
    EXPECT_EQ(m->getControls()[0].path, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(m->getControls()[1].path, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(m->getControls()[1].required, 1);
    EXPECT_EQ(m->getControls()[2].required, 0);
    EXPECT_EQ(m->getControls()[2].buttonAnimation, node("glow2"));
    ASSERT_EQ(m->getPositions().size(), 4u);
    for (int e = 0; e < 4; ++e) {
        SCOPED_TRACE(e);
        // The place is where breakFrame shows the element; the solved place is frame 0's.
        EXPECT_EQ(m->getPositions()[e].coordinates, QN::Vector2<float>(kPlaceX[e], kPlaceY));
        EXPECT_EQ(m->getElements()[e].correct, QN::Vector2<float>(kPlaceX[kSolvedPlace[e]], kPlaceY));
        EXPECT_FLOAT_EQ(xOf(e), kPlaceX[e]);
        EXPECT_EQ(m->getPositions()[e].occupantName, "e" + std::to_string(e));
    }
    EXPECT_FALSE(m->isSolved());

    // Without the key the moves take fifty seconds.
    leave();
    load("RotationMiniGameViewExtension", key("controls", "ctl") + key("elements", "els"), {});
    EXPECT_FLOAT_EQ(game()->getMoveCoef(), 50.0f);
}

// What a click answers and what a control does on it: only the release counts.
TEST_F(PathRotationTest, AControlTakesTheReleaseOnItsRectangleOnly) {
    start(twoPaths());
    press(140, 420);
    hold(140, 420);
    EXPECT_EQ(game()->getCurrentControl(), -1) << "a press and a hold turn nothing";
    EXPECT_TRUE(resting());
    struct Step {
        const char* what;
        float x, y;
        int32_t answer;
        int current;
        bool sound;
    };
    const Step steps[] = {
        {"the release on control A", 140, 420, 1, 0, true},
        {"beside every control", 600, 420, kNotTaken, 0, false},
        {"B's right-bottom edge is inside", 330, 440, 1, 1, true},
        {"one past it is not", 331, 441, kNotTaken, 1, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        node("click")->stop(true);
        if (s.x != 140) press(s.x, s.y);
        EXPECT_EQ(release(s.x, s.y), s.answer);
        EXPECT_EQ(game()->getCurrentControl(), s.current);
        EXPECT_EQ(node("click")->isPlaying(), s.sound);
    }
    // The pressed control shows pressedFrame and its animation plays until its path rests.
    EXPECT_EQ(shownFrame("c1"), 3);
    EXPECT_TRUE(node("glow1")->isPlaying());
    ASSERT_TRUE(idleUntil([&] { return resting(); }, 120));
    EXPECT_EQ(shownFrame("c1"), 0);
    EXPECT_FALSE(node("glow1")->isPlaying());
}

TEST_F(PathRotationTest, APathTurnsItsElementsOnePlaceOnInMoveCoefSeconds) {
    start(twoPaths());
    pressControl(0);
    EXPECT_EQ(occupants(), (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(game()->getPositions()[0].occupantName, "e2");
    // Half the move time: every element half way, the long way round as fast as the short.
    idle(15);
    EXPECT_NEAR(xOf(0), 150.0f, 4.0f);
    EXPECT_NEAR(xOf(2), 200.0f, 8.0f);
    int frames = 15;
    while (!resting() && frames < 100) {
        idle(1);
        ++frames;
    }
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 31);
    EXPECT_FLOAT_EQ(xOf(2), kPlaceX[0]);
    EXPECT_FLOAT_EQ(xOf(0), kPlaceX[1]);
    EXPECT_EQ(game()->getElements()[0].target, QN::Vector2<float>(-100, -100));
    // Three turns of a path of three bring every element home.
    turn(0);
    turn(0);
    EXPECT_EQ(occupants(), (std::vector<int>{0, 1, 2, 3}));
    for (int e = 0; e < 4; ++e) EXPECT_FLOAT_EQ(xOf(e), kPlaceX[e]);
}

TEST_F(PathRotationTest, AClickWhileMovingRestartsFromWhereTheElementIs) {
    start(twoPaths());
    pressControl(0);
    idle(10);
    // Path B takes e1 (now heading for place 2) on to place 3.
    press(kControlX[1] + 40, kControlY + 20);
    const float between = xOf(1);
    EXPECT_GT(between, kPlaceX[1]);
    release(kControlX[1] + 40, kControlY + 20);
    EXPECT_EQ(game()->getElements()[1].start.x, between);
    EXPECT_EQ(game()->getElements()[1].target, QN::Vector2<float>(kPlaceX[3], kPlaceY));
    ASSERT_TRUE(idleUntil([&] { return resting(); }, 120));
    EXPECT_EQ(occupants(), (std::vector<int>{2, 0, 3, 1}));
    EXPECT_FLOAT_EQ(xOf(1), kPlaceX[3]);
    EXPECT_FLOAT_EQ(xOf(3), kPlaceX[2]);
}

// Turning A changes the occupant B sees: A then B solves it; the finish plays, raises the
// lock timer, refuses clicks and calls finish once after finishTime.
TEST_F(PathRotationTest, SharedPlacesSolveItAndTheFinishRunsOnce) {
    start(twoPaths() + key("finishTime", "0.5"));
    turn(1);
    turn(0);
    EXPECT_FALSE(game()->isSolved()) << "B before A is another arrangement";
    // A's three turns undo it, B's second undoes B.
    turn(0);
    turn(0);
    turn(1);
    EXPECT_EQ(occupants(), (std::vector<int>{0, 1, 2, 3}));
    turn(0);
    EXPECT_FALSE(game()->isSolved());
    EXPECT_EQ(finishCalls(), 0);
    pressControl(1);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 120));
    EXPECT_TRUE(game()->isFinishStarted());
    EXPECT_TRUE(node("done")->isPlaying());
    EXPECT_EQ(lockRaises(), (std::vector<std::string>{"lock 5"}));
    EXPECT_EQ(pressControl(0), kNotTaken) << "clicks are refused once the finish started";
    EXPECT_EQ(occupants(), (std::vector<int>{2, 0, 3, 1}));
    idle(60);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_EQ(lockRaises().size(), 1u);
}

struct RequiredCase {
    const char* what;
    int valueA, valueB;
    bool solvedAtOnce;
};

class PathRotationRequiredTest : public PathRotationTest, public ::testing::WithParamInterface<RequiredCase> {};

TEST_P(PathRotationRequiredTest, OnlyPathsOfValueOneAreTested) {
    const RequiredCase& c = GetParam();
    start(pathes({path({"e0", "e1", "e2"}), path({"e2", "e3"})}, {c.valueA, c.valueB}));
    idle(1);
    EXPECT_EQ(finishCalls(), c.solvedAtOnce ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Values, PathRotationRequiredTest,
                         ::testing::Values(RequiredCase{"both required", 1, 1, false},
                                           RequiredCase{"none required", 0, 2, true},
                                           RequiredCase{"only B", 2, 1, false}));

struct KeysCase {
    const char* what;
    float offByX;
    bool solved;
};

class PathRotationKeysTest : public PathRotationTest, public ::testing::WithParamInterface<KeysCase> {};

// With keys only e0 and e2 count, within 5 units: A's one turn puts both home.
TEST_P(PathRotationKeysTest, OnlyKeyElementsCountWithinFiveUnits) {
    const KeysCase& c = GetParam();
    start(twoPaths() + texts("keys", {"e0", "e2"}), c.offByX);
    EXPECT_TRUE(game()->isKeysMode());
    EXPECT_EQ(game()->getElements()[0].key, 1);
    EXPECT_EQ(game()->getElements()[1].key, 0);
    turn(0);
    EXPECT_EQ(game()->isSolved(), c.solved);
    EXPECT_EQ(finishCalls(), c.solved ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Tolerance, PathRotationKeysTest,
                         ::testing::Values(KeysCase{"exactly", 0.0f, true}, KeysCase{"5 off", 5.0f, true},
                                           KeysCase{"5 off the other way", -5.0f, true},
                                           KeysCase{"6 off", 6.0f, false}));

// Only A counts; A then B leaves e2, e0, e3 on A's places, e0 on its own solved place or
// half a unit beside it.
TEST_F(PathRotationTest, WithoutKeysPlacesMustMatchExactly) {
    struct Case {
        const char* what;
        float offByX;
        bool solved;
    };
    const Case cases[] = {{"exactly on it", 0.0f, true}, {"half a unit off", 0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(twoPaths(1, 0), c.offByX);
        turn(0);
        EXPECT_FALSE(game()->isSolved()) << "one turn of A leaves e1 off its place";
        turn(1);
        EXPECT_EQ(game()->isSolved(), c.solved);
        EXPECT_EQ(finishCalls(), c.solved ? 1 : 0);
        leave();
    }
}

// A path of one element moves it onto its own place: no way to go, so it arrives at once
// and the control comes back up; so does every move with no time to take.
TEST_F(PathRotationTest, AMoveOfNoLengthOrNoTimeArrivesAtOnce) {
    for (const char* moveCoef : {"0.5", "0"}) {
        SCOPED_TRACE(moveCoef);
        start(twoPaths(), 0.0f, moveCoef);
        pressControl(std::string(moveCoef) == "0" ? 0 : 2);
        EXPECT_TRUE(resting());
        EXPECT_EQ(shownFrame(std::string(moveCoef) == "0" ? "c0" : "c2"), 0);
        for (int e = 0; e < 4; ++e) EXPECT_FALSE(std::isnan(xOf(e)));
        leave();
    }
}

TEST_F(PathRotationTest, TheSkipFinishesOnlyWithHintsOn) {
    for (const char* hint : {"true", "false"}) {
        SCOPED_TRACE(hint);
        start(twoPaths() + key("enableHint", hint));
        game()->mSkipRequested = 1;
        idle(2);
        EXPECT_EQ(finishCalls(), std::string(hint) == "true" ? 1 : 0);
        leave();
    }
}

// Leaving mid-move: the next entry stands every element on its place by name, at rest, and
// the puzzle goes on from there; a solved one stays solved without a second finish.
TEST_F(PathRotationTest, ReEntryRestoresTheArrangementByName) {
    start(twoPaths());
    pressControl(0);
    idle(5);
    leave();
    enterScene();
    EXPECT_TRUE(resting());
    idle(1);
    for (int p = 0; p < 4; ++p) EXPECT_FLOAT_EQ(xOf(occupants()[p]), kPlaceX[p]);
    EXPECT_EQ(game()->getControls()[0].node, node("c0"));
    EXPECT_FALSE(node("glow0")->isPlaying());
    turn(1);
    EXPECT_EQ(finishCalls(), 1);
    leave();
    enterScene();
    idle(10);
    EXPECT_EQ(finishCalls(), 0);
    EXPECT_EQ(pressControl(0), kNotTaken);
}

TEST_F(PathRotationTest, TheFinishPlaysTheElementsToLastFinalAnimFrame) {
    start(twoPaths(0, 0) + key("lastFinalAnimFrame", "4") + key("finishTime", "1"));
    idle(1);
    for (int e = 0; e < 4; ++e) {
        EXPECT_TRUE(node("e" + std::to_string(e))->isPlaying());
        EXPECT_EQ(node("e" + std::to_string(e))->getToFrame(), 4);
    }
}

TEST_F(PathRotationTest, NodesTheSceneLacksAreLeftOut) {
    LogCapture log;
    load("RotationMiniGameViewExtension",
         key("finish", "nofinish") + key("clickSound", "nosound") + key("controls", "ctl") + key("elements", "els") +
             key("moveCoef", "0.5") +
             texts("buttonAnimation", {"noglow", "glow1", "glow2", "glow9"}) +
             pathes({path({"e0", "ghost", "e1"}), path({"e2", "e3"}), path({"e3"}), path({"e0"})}, {1, 0, 0, 1}),
         {});
    enterScene();
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't open file nofinish"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't open file nosound"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't open node noglow"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't open node ghost"));
    EXPECT_EQ(game()->getControls()[0].path, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(game()->getControls()[0].buttonAnimation, nullptr);
    turn(0);
    EXPECT_EQ(occupants(), (std::vector<int>{1, 0, 2, 3}));

    leave();
    log.clear();
    load("RotationMiniGameViewExtension", key("controls", "noctl") + key("elements", "noels") + twoPaths(), {});
    enterScene();
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't open node noctl"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't open node noels"));
    EXPECT_TRUE(game()->getControls().empty());
    idle(1);
    EXPECT_EQ(finishCalls(), 1) << "with no controls it is solved";
}

}  // namespace
