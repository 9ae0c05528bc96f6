/*
 * Drives a puzzle whose round pieces turn with the pointer, snap when let go near their correct
 * angle, and count as solved once each is close. A plain table checks the closeness rule; the
 * fixture then builds a two-piece scene, and its helpers turn degrees into pointer places for
 * press, hold and release. Tests load and enter first, run updates so that nodes and timers catch
 * up, and leave before they load another scene. They read the pieces' state, node rotations, the
 * check sound and the number of finish calls.
 */
#include "minigames/rotating_pieces_minigame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

using HOG::RPuzzleMinigameViewExtension;
using minigametest::key;
using minigametest::list;
using minigametest::Piece;

constexpr float kPi = 3.14159265f;

struct CloseCase {
    float current, correct;
    bool close;
};

TEST(RotatingPiecesClosenessTest, BothAnglesAreBroughtIntoOneTurnFirst) {
    // The difference is taken the short way round and must be under 15. So 5 against 355 is 10
    // apart and close, 10 against 355 is exactly 15 apart and not, and 725 is two turns and 5
    // over, which is close to 0.
    const CloseCase cases[] = {
        {0, 0, true},      {14.9f, 0, true},  {15, 0, false},    {-14.9f, 0, true},  {350, 0, true},
        {10, 355, false},  {5, 355, true},    {270, 90, false},  {90, 270, false},   {-20, 0, false},
        {-10, 0, true},    {370, 0, true},    {725, 0, true},    {0, -355, true},    {-90, 270, true},
        {180, 0, false},   {345.1f, 0, true}, {200, 190, true},  {100, 120, false},
    };
    for (const CloseCase& c : cases) {
        EXPECT_EQ(RPuzzleMinigameViewExtension::isClose(c.current, c.correct), c.close)
            << c.current << " against " << c.correct;
    }
}

// Two round pieces: p0 about (150, 150) and p1 about (350, 150), each of radius 50.
class RotatingPiecesTest : public minigametest::MinigameViewTest {
protected:
    // p0 starts at 90 with 0 as its correct angle, p1 at 300 with 180, so the puzzle begins
    // unsolved and needs -90 on one and -120 on the other. A name that is not in the node list
    // below gives a scene that lacks that node. Keys in more stand beside finish and
    // rightCheckSound, not inside a piece.
    void start(const std::string& more = std::string(), const std::string& secondNode = "p1",
               const std::string& finish = "done", const std::string& check = "check") {
        load("RPuzzleMinigameViewExtension",
             key("finish", finish) + key("rightCheckSound", check) +
                 list("elements", {entry("p0", 150, 0, "") + key("startAngle", "90"),
                                   entry(secondNode, 350, 180, "") + key("startAngle", "300")}) +
                 more,
             {{"p0", 100, 100, 100, 100, {}, ""},
              {"p1", 300, 100, 100, 100, {}, ""},
              {"done", 700, 400, 100, 100, {0, 24}, ""},
              {"check", 0, 0, 1, 1, {0, 5}, ""}});
        enter();
    }
    static std::string entry(const std::string& name, float x, float correct, const std::string& more) {
        return key("node", name) + "<center v0=\"" + std::to_string(x) + "\" v1=\"150\"/>" + key("radius", "50") +
               key("correctAngle", std::to_string(correct)) + more;
    }
    RPuzzleMinigameViewExtension* game() { return minigame<RPuzzleMinigameViewExtension>(); }
    // The pointer at 30 units from the centre (cx, 150), at an angle in degrees (clockwise on
    // the screen).
    static float px(float cx, float degrees) { return cx + 30.0f * std::cos(degrees * kPi / 180.0f); }
    // Screen y grows downward, so adding the sine makes angles grow clockwise: for p0, 0 degrees
    // is (180, 150) and 90 degrees is (150, 180).
    static float py(float degrees) { return 150.0f + 30.0f * std::sin(degrees * kPi / 180.0f); }
    // Pressed at one angle, carried round in steps of at most 10 degrees, let go at another.
    int32_t turnBy(float cx, float from, float to, bool letGo = true) {
        press(px(cx, from), py(from));
        // A turn of -106 takes 11 steps of about 9.6 degrees. If from equals to there are no
        // steps, and the press is followed straight by the release.
        const int steps = static_cast<int>(std::ceil(std::fabs(to - from) / 10.0f));
        for (int i = 1; i <= steps; ++i) {
            // Worked out from the start each time instead of summed, so rounding does not build up
            // over a long turn.
            const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
            hold(px(cx, a), py(a));
        }
        // With letGo false the piece stays held, and the 0 is a filler, not an answer from the
        // puzzle.
        return letGo ? release(px(cx, to), py(to)) : 0;
    }
    float angle(int i) { return game()->getPieces()[i].currentAngle; }
};

TEST_F(RotatingPiecesTest, ReadsItsPiecesWithTheirDefaults) {
    // Only the node name is given, so the values read from this piece and the finish time are
    // defaults.
    load("RPuzzleMinigameViewExtension", list("elements", {key("node", "p0")}), {{"p0", 100, 100, 100, 100, {}, ""}});
    enter();
    ASSERT_EQ(game()->getPieces().size(), 1u);
    const auto& bare = game()->getPieces()[0];
    EXPECT_EQ(bare.centre, QN::Vector2<float>(0, 0));
    EXPECT_FLOAT_EQ(bare.radius, 0.0f);
    EXPECT_FLOAT_EQ(bare.correctAngle, 0.0f);
    EXPECT_FLOAT_EQ(bare.currentAngle, 90.0f);
    EXPECT_FLOAT_EQ(game()->getFinishTime(), 3.0f);
    leave();

    start();
    const auto& p1 = game()->getPieces()[1];
    EXPECT_EQ(p1.centre, QN::Vector2<float>(350, 150));
    EXPECT_FLOAT_EQ(p1.radius, 50.0f);
    EXPECT_FLOAT_EQ(p1.correctAngle, 180.0f);
    EXPECT_FLOAT_EQ(p1.currentAngle, 300.0f);
    EXPECT_STREQ(game()->getCheckSoundName(), "check");
    idle(1);
    EXPECT_FLOAT_EQ(node("p0")->getRotation(), 90.0f) << "the update shows each piece's angle";
    EXPECT_FLOAT_EQ(node("p1")->getRotation(), 300.0f);
}

TEST_F(RotatingPiecesTest, APieceFollowsThePointerAroundItsCentre) {
    start();
    // Pressed beyond the radius nothing is taken; at the radius it is.
    press(150, 201);
    // The press was 51 units below the centre, against a radius of 50.
    EXPECT_EQ(game()->getPieces()[0].dragged, 0);
    release(150, 201);
    // The pointer's turn is added to the piece's own angle: 90 at the start plus 90 gives 180,
    // though the pointer itself ends at 90. Both ends of the turn are whole units, so the narrow
    // tolerance holds.
    turnBy(150, 0, 90, false);
    EXPECT_EQ(game()->getPieces()[0].dragged, 1);
    EXPECT_EQ(game()->getPieces()[1].dragged, 0);
    EXPECT_NEAR(angle(0), 180.0f, 0.01f) << "a quarter turn clockwise";
    EXPECT_NEAR(node("p0")->getRotation(), 180.0f, 0.01f);
    // Let go far from its angle: it stays where it is and no check sounds.
    release(px(150, 90), py(90));
    EXPECT_EQ(game()->getPieces()[0].dragged, 0);
    EXPECT_NEAR(angle(0), 180.0f, 0.01f);
    EXPECT_FALSE(node("check")->isPlaying());
    // Back round to 10 degrees off: it snaps exactly and the check sounds.
    turnBy(150, 90, -80);
    EXPECT_FLOAT_EQ(angle(0), 0.0f);
    EXPECT_TRUE(node("check")->isPlaying());
}

TEST_F(RotatingPiecesTest, APressOnAPieceAndItsLetGoAreAnsweredNothingElse) {
    start();
    struct Step {
        const char* what;
        minigametest::Button button;
        float x, y;
        int32_t answer;
    };
    using minigametest::Button;
    const Step steps[] = {
        {"a press off the pieces", Button::kPress, 250, 150, 0},
        {"a hold with nothing dragged", Button::kHold, 250, 150, 0},
        {"a release with nothing dragged", Button::kRelease, 250, 150, 0},
        {"a press just beyond the radius", Button::kPress, 150, 201, 0},
        {"a release after it", Button::kRelease, 150, 201, 0},
        {"a right-button click on a piece", Button::kRight, 150, 150, 0},
        {"a press on a piece takes it", Button::kPress, px(150, 0), py(0), 1},
        {"a hold turns it, unanswered", Button::kHold, px(150, 90), py(90), 0},
        {"its release lets it go", Button::kRelease, px(150, 90), py(90), 1},
        {"a release once it is let go", Button::kRelease, px(150, 90), py(90), 0},
    };
    // The steps share one puzzle and run in order, so each depends on what the earlier ones left.
    // They go straight to the extension because the view would give its own answer to a release
    // that nobody took.
    HOG::IViewExtension& extension = *view->getExtension();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(extension.onMouseClick(minigametest::buttonInput(s.x, s.y, s.button)), s.answer);
        view->update(kFrame);
    }
    // The piece was let go half a turn from its correct 0, so no snap has changed the angle.
    EXPECT_NEAR(angle(0), 180.0f, 0.01f) << "the hold between turned it a quarter";
    EXPECT_EQ(game()->getPieces()[0].dragged, 0);
}

struct SnapCase {
    const char* what;
    float turn;  // from the start of 300 against a correct angle of 180
    bool snaps;
};

TEST_F(RotatingPiecesTest, ALetGoSnapsWithinFifteenDegreesOnly) {
    // From 300, -106 gives 194, which is 14 from 180; -104 gives 196; 60 gives 360, half a turn
    // away; 250 gives 550, which is 190 with a full turn taken off.
    const SnapCase cases[] = {
        {"14 short", -106, true},
        {"16 short", -104, false},
        {"half a turn off", 60, false},
        {"round past 360, 10 over", 250, true},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        // Stopped first, so that a playing check can only come from the turn below.
        node("check")->stop(true);
        turnBy(350, 0, c.turn);
        // Exact comparison works because a snap stores 180 itself, while a piece that does not
        // snap keeps the angle it was turned to.
        EXPECT_EQ(angle(1) == 180.0f, c.snaps) << angle(1);
        EXPECT_EQ(node("check")->isPlaying(), c.snaps);
        leave();
    }
}

TEST_F(RotatingPiecesTest, SolvedItRefusesInputAndFinishesOnceAfterFinishTime) {
    start(key("finishTime", "1"));
    // 90 less 85 leaves 5, so p0 snaps to 0, but p1 still stands at 300 and the puzzle stays open.
    turnBy(150, 0, -85);
    EXPECT_EQ(finishCalls(), 0);
    // Close is solved, still held: from then on the pointer turns nothing.
    turnBy(350, 0, -115, false);
    EXPECT_TRUE(game()->isFinishStarted());
    EXPECT_TRUE(node("done")->isPlaying());
    // 300 less 115 is about 185, so p1 counts as close without having been let go or snapped.
    const float held = angle(1);
    // The pointer jumps back to where it took the piece, which would turn it by 115 if holds were
    // still followed.
    hold(px(350, 0), py(0));
    EXPECT_FLOAT_EQ(angle(1), held) << "input is refused once solved";
    release(px(350, 0), py(0));
    EXPECT_FLOAT_EQ(angle(1), held) << "no snap either";
    press(px(150, 0), py(0));
    EXPECT_EQ(game()->getPieces()[0].dragged, 0);
    release(px(150, 0), py(0));
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 70));
    // By the time of the finish both pieces are on their exact angles, even p1, which was last
    // seen near 185.
    EXPECT_FLOAT_EQ(angle(0), 0.0f);
    EXPECT_FLOAT_EQ(angle(1), 180.0f);
    idle(120);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_TRUE(lockRaises().empty()) << "this puzzle leaves the lock timer alone";
}

// "enableHint" is not this puzzle's key: the skip always finishes it, every piece turned to
// its correct angle.
TEST_F(RotatingPiecesTest, TheSkipFinishesItWhateverEnableHintSays) {
    for (const char* hint : {"", "false"}) {
        SCOPED_TRACE(hint);
        // An empty hint leaves the key out altogether instead of writing it without a value.
        start(key("finishTime", "0") + (hint[0] != '\0' ? key("enableHint", hint) : std::string()));
        game()->mSkipRequested = 1;
        idle(1);
        EXPECT_EQ(finishCalls(), 1);
        // The finish call comes in the first update; the node's rotation is read after one more.
        idle(1);
        EXPECT_FLOAT_EQ(node("p1")->getRotation(), 180.0f);
        leave();
    }
}

TEST_F(RotatingPiecesTest, AnglesSurviveLeavingAndComeBackOnTheNewNodes) {
    start(key("finishTime", "0"));
    // 90 plus 40 is 130, far from the correct 0, so the release does not snap it.
    turnBy(150, 0, 40);
    leave();
    enter();
    idle(1);
    // The pointer's places are whole units, so the turn is within a degree of 40.
    EXPECT_NEAR(node("p0")->getRotation(), 130.0f, 1.5f);
    EXPECT_EQ(game()->getPieces()[0].dragged, 0);
    // The turn goes on from the stored 130: less 125 it is 5, and p0 snaps. Then p1 goes from 300
    // to 180, and with finishTime 0 the finish comes during that turn, with no idle needed.
    turnBy(150, 0, -125);
    turnBy(350, 0, -120);
    EXPECT_EQ(finishCalls(), 1);
    leave();
    enter();
    idle(10);
    EXPECT_EQ(finishCalls(), 0) << "entering again calls no finish";
}

TEST_F(RotatingPiecesTest, NodesTheSceneLacksAreLeftOut) {
    // Set up before start(), so that messages written while loading and entering are caught.
    LogCapture log;
    start(key("finishTime", "0"), "ghost", "nodone", "nocheck");
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't open node ghost"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't open node nodone"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node nocheck"));
    // The missing piece takes no input where it would be and counts for nothing.
    press(350, 150);
    // The entry keeps its place in the list without a node, so index 1 is still valid.
    EXPECT_EQ(game()->getPieces()[1].dragged, 0);
    release(350, 150);
    // p0 alone is enough now: 90 less 85 is 5, and the finish is called even though its node is
    // missing too.
    turnBy(150, 0, -85);
    EXPECT_EQ(finishCalls(), 1);
}

}  // namespace
