/*
 * Plays a puzzle of draggable pieces with simulated mouse input and counted frames, checking where
 * pieces land, which zones are filled and when the finish is called. Helpers build the
 * configuration text and scene() the node list; start() loads both and enters, then a test drags,
 * idles and reads the game or its nodes. Drops fill zones, filled zones form combinations, and the
 * combinations lead to the finish. The coordinates in puzzle(), scene() and the Place constants
 * depend on each other and must be changed together.
 */
#include "minigames/drag_combination_minigame.h"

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
using minigametest::rectKey;

// Zone numbers become v0, v1 and so on inside a value tag, and the finish key follows it. That key
// names the node that plays when the combination is formed, such as lamp1.
std::string combination(const std::vector<std::string>& zones, const std::string& finish) {
    std::string value = "<value>";
    for (size_t i = 0; i < zones.size(); ++i) value += "<v" + std::to_string(i) + " v=\"" + zones[i] + "\"/>";
    return value + "</value>" + key("finish", finish);
}

// Three zones in a row; combination 0 is zones 0 and 1, combination 1 all three.
std::string puzzle(const std::string& more = std::string()) {
    return key("finish", "done") + key("elements", "set") + key("book", "book") + key("frames", "3") +
           key("bookStep", "4") +
           list("activeZones", {rectKey(200, 0, 260, 60), rectKey(300, 0, 360, 60), rectKey(400, 0, 460, 60)}) +
           list("combinations", {combination({"0", "1"}, "lamp1"), combination({"0", "1", "2"}, "lamp2")}) + more;
}

const std::vector<int> kFrames = {0, 30};

// The set node comes first and is no piece itself, so scene index 2, "b", is piece 1 in
// getPieces(). "cover" must stay ahead of "leaf", as the tests expect the second child to play
// when a page turns.
std::vector<Piece> scene() {
    return {{"set", 0, 0, 0, 0, {}, ""},
            {"a", 0, 0, 40, 40, kFrames, "set"},
            {"b", 0, 100, 40, 40, kFrames, "set"},
            {"c", 0, 200, 40, 40, kFrames, "set"},
            {"book", 600, 300, 10, 10, kFrames, ""},
            {"cover", 0, 0, 50, 60, kFrames, "book"},
            {"leaf", 0, 0, 5, 5, kFrames, "book"},
            {"lamp1", 700, 0, 10, 10, kFrames, ""},
            {"lamp2", 720, 0, 10, 10, kFrames, ""},
            {"done", 740, 0, 10, 10, kFrames, ""}};
}

// Middles of the pieces at home and of the zones.
struct Place {
    float x, y;
};
const Place kA{20, 20}, kB{20, 120}, kC{20, 220};
// A 40 by 40 piece is laid at its zone's corner, so in zone 0 it covers x 200 to 240 and y 0 to
// 40. The zone's middle, 230, 30, still lies on it and can pick it up again.
const Place kZone[] = {{230, 30}, {330, 30}, {430, 30}};

class DragCombinationTest : public minigametest::MinigameViewTest {
protected:
    void start(const std::string& body = puzzle(), const std::vector<Piece>& pieces = scene()) {
        load("CombPuzzleMinigameViewExtension", body, pieces);
        enter();
    }
    HOG::CombPuzzleMinigameViewExtension& game() { return *minigame<HOG::CombPuzzleMinigameViewExtension>(); }
    void dragTo(Place from, Place to) { drag(from.x, from.y, to.x, to.y); }
    QN::Vector2<float> placeOf(const std::string& name) { return node(name)->getWorldPosition(); }
    std::vector<int> occupied() {
        std::vector<int> out;
        for (const auto& zone : game().getZones()) out.push_back(zone.occupied);
        return out;
    }
};

TEST_F(DragCombinationTest, PressHoldAndReleaseEachCountAndAnswer) {
    start();
    struct Step {
        const char* what;
        Button button;
        Place at;
        int32_t answer;
    };
    // The steps share one game and build on each other: a hold and a release answer 1 only after
    // the press that picked piece a up, and 0 before it.
    const Step steps[] = {
        {"a press on no piece", Button::kPress, {150, 150}, 0},
        {"a hold with nothing dragged", Button::kHold, {150, 150}, 0},
        {"a release with nothing dragged", Button::kRelease, {150, 150}, 0},
        {"a press on a piece picks it up", Button::kPress, kA, 1},
        {"a hold drags it", Button::kHold, {100, 100}, 1},
        {"a release drops it", Button::kRelease, {100, 100}, 1},
        {"a press on the book turns a page", Button::kPress, {620, 330}, 1},
        {"a right-button press is no press", Button::kRight, kA, 0},
    };
    // The extension's own answer, as the view asks it.
    HOG::IViewExtension& extension = *view->getExtension();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const HOG::InputSnapshot input = minigametest::buttonInput(s.at.x, s.at.y, s.button);
        EXPECT_EQ(extension.onMouseClick(input), s.answer);
        view->update(kFrame);
    }
    EXPECT_EQ(game().getPage(), 1);
    EXPECT_TRUE(game().getPieces()[0].returnAnimation->isPlaying()) << "dropped nowhere: on its way home";
}

TEST_F(DragCombinationTest, ADraggedPieceHangsByItsMiddleAndShowsSelectedFrame) {
    start();
    press(kA.x, kA.y);
    EXPECT_EQ(shownFrame("a"), 5);
    hold(150, 300);
    // The piece's middle follows the pointer: half of its 40 by 40 size taken from 150, 300 gives
    // 130, 280.
    EXPECT_EQ(game().getPieces()[0].current, QN::Vector2<float>(130, 280));
    EXPECT_EQ(placeOf("a"), QN::Vector2<float>(130, 280));
    EXPECT_EQ(node("a")->getPosZ(), -100000.0f) << "away from home it draws above the rest";
    release(kZone[1].x, kZone[1].y);
    EXPECT_EQ(shownFrame("a"), 0);
    idle(1);
    EXPECT_EQ(placeOf("a"), QN::Vector2<float>(300, 0)) << "dropped at the zone's corner";
    EXPECT_EQ(node("a")->getPosZ(), 0.0f) << "its own depth at its new home";
    EXPECT_EQ(occupied(), (std::vector<int>{0, 1, 0}));
}

TEST_F(DragCombinationTest, ADropOutsideAFreeZoneGoesHomeInHalfASecond) {
    struct Case {
        const char* what;
        Place to;
    };
    // Piece b fills zone 0 in both cases, so the second drop lands inside a zone that is already
    // taken.
    const Case cases[] = {{"outside every zone", {150, 300}}, {"on an occupied zone", kZone[0]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        dragTo(kB, kZone[0]);
        dragTo(kA, c.to);
        ASSERT_TRUE(game().getPieces()[0].returnAnimation->isPlaying());
        // 15 frames of 1/60 s are 0.25 s, half of the flight; 16 more make 31, one past the 30
        // frames of half a second. Home is 0, 0, so a coordinate sum above 1 means the piece has
        // not arrived.
        idle(15);
        const QN::Vector2<float> halfway = placeOf("a");
        EXPECT_GT(halfway.x + halfway.y, 1.0f) << "still on its way";
        idle(16);
        EXPECT_EQ(placeOf("a"), QN::Vector2<float>(0, 0));
        EXPECT_EQ(occupied(), (std::vector<int>{1, 0, 0}));
        leave();
    }
}

TEST_F(DragCombinationTest, APressFreesAZoneOnlyWhenItPicksAPieceUp) {
    start();
    dragTo(kA, kZone[0]);
    ASSERT_EQ(occupied(), (std::vector<int>{1, 0, 0}));
    // A press in the zone beside the piece picks nothing up.
    click(255, 55);
    // The click at 255, 55 is inside zone 0, which reaches to 260, 60, but off piece a, which ends
    // at 240, 40.
    EXPECT_EQ(occupied(), (std::vector<int>{1, 0, 0}));
    // Picked up, the zone is free at once; dropped nowhere, the piece goes back and holds it.
    press(kZone[0].x, kZone[0].y);
    EXPECT_EQ(occupied(), (std::vector<int>{0, 0, 0}));
    hold(150, 300);
    release(150, 300);
    // The zone is claimed at the release, not when the piece arrives, so the drop of b straight
    // after finds it taken.
    EXPECT_EQ(occupied(), (std::vector<int>{1, 0, 0}));
    dragTo(kB, kZone[0]);
    EXPECT_EQ(occupied(), (std::vector<int>{1, 0, 0}));
    idle(40);
    EXPECT_EQ(placeOf("b"), QN::Vector2<float>(0, 100)) << "the zone it went back to is taken";
}

TEST_F(DragCombinationTest, APieceCaughtOnItsWayHomeStaysWhereItIsDropped) {
    start();
    dragTo(kB, kZone[0]);
    dragTo(kA, kZone[0]);
    idle(5);
    const QN::Vector2<float> flying = placeOf("a");
    ASSERT_GT(flying.x + flying.y, 1.0f) << "already home";
    // Adding 20 aims at the middle of the flying piece. Picking it up has to end the flight, or
    // the 40 frames that follow would carry it home out of zone 1.
    dragTo({flying.x + 20, flying.y + 20}, kZone[1]);
    idle(40);
    EXPECT_EQ(placeOf("a"), QN::Vector2<float>(300, 0));
    EXPECT_EQ(occupied(), (std::vector<int>{1, 1, 0}));
    // Zone 0 holds b and zone 1 holds a: a combination asks which zones are filled, not by which
    // pieces.
    EXPECT_EQ(game().getCombinations()[0].done, 1);
}

TEST_F(DragCombinationTest, APieceLargerThanItsZoneFreesItsOwnZoneWhereverItIsPicked) {
    // b made 90 wide reaches past zone 0 (x 200 to 260) when laid in it; it is picked at
    // x 275, between the zones.
    std::vector<Piece> pieces = scene();
    pieces[2].width = 90;
    start(puzzle(), pieces);
    // The wider b has its middle at 45, 120. Laid at 200, 0 it reaches x 290, so a press at 275 is
    // on the piece but past the zone's edge. The zone to free must therefore come from the piece,
    // not from the pointer.
    dragTo({45, 120}, {245, 20});
    ASSERT_EQ(occupied(), (std::vector<int>{1, 0, 0}));
    press(275, 20);
    EXPECT_EQ(occupied(), (std::vector<int>{0, 0, 0}));
    hold(150, 300);
    release(150, 300);
    EXPECT_EQ(occupied(), (std::vector<int>{1, 0, 0}));
}

TEST_F(DragCombinationTest, CombinationsAreFormedExactlyAndStayDone) {
    struct Case {
        const char* what;
        std::vector<std::pair<Place, int>> drops;  // from, zone index
        std::vector<int> done;
    };
    // The order of drops matters. In the third case zones 0 and 2 form nothing, and zone 1 then
    // makes three filled zones at once, which matches combination 1 only. In the second case
    // combination 0 was done before the third drop and keeps its mark.
    const Case cases[] = {
        {"two zones form the first", {{kA, 0}, {kB, 1}}, {1, 0}},
        {"a third zone filled too forms the second", {{kA, 0}, {kB, 1}, {kC, 2}}, {1, 1}},
        {"not the first when a third zone is filled", {{kA, 0}, {kC, 2}, {kB, 1}}, {0, 1}},
        {"zones 0 and 2 form nothing", {{kA, 0}, {kC, 2}}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        for (const auto& drop : c.drops) dragTo(drop.first, kZone[drop.second]);
        EXPECT_EQ(game().getCombinations()[0].done, c.done[0]);
        EXPECT_EQ(game().getCombinations()[1].done, c.done[1]);
        EXPECT_EQ(node("lamp1")->isPlaying(), c.done[0] == 1);
        EXPECT_EQ(node("lamp2")->isPlaying(), c.done[1] == 1);
        leave();
    }
    // Formed, then broken again: it stays done.
    start();
    dragTo(kA, kZone[0]);
    dragTo(kB, kZone[1]);
    dragTo(kZone[1], {150, 300});
    EXPECT_EQ(game().getCombinations()[0].done, 1);
}

TEST_F(DragCombinationTest, SolvedPlaysTheFinishAndFinishesOnceAfterFinishTime) {
    struct Case {
        const char* finishTime;
        int framesAfterSolved;
    };
    // The finish timer counts from the solving drop's own frame; 5 s by default. Finish
    // comes on the solved frame numbered framesAfterSolved (1/60 s each), not before.
    const Case cases[] = {{nullptr, 300}, {"0", 1}, {"0.49", 30}};
    // A nullptr leaves the key out, so the default applies. For 0.49, frame 29 is at 0.483 s and
    // frame 30 at 0.5 s, which makes 30 the first frame past the time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finishTime != nullptr ? c.finishTime : "default");
        start(puzzle(c.finishTime != nullptr ? key("finishTime", c.finishTime) : std::string()));
        dragTo(kA, kZone[0]);
        dragTo(kB, kZone[1]);
        EXPECT_FALSE(node("done")->isPlaying());
        dragTo(kC, kZone[2]);
        EXPECT_TRUE(node("done")->isPlaying());
        EXPECT_TRUE(game().isFinishStarted());
        expectFinishOnceAfter(c.framesAfterSolved);
        EXPECT_TRUE(lockRaises().empty()) << "this puzzle leaves the lock timer alone";
        EXPECT_EQ(shownFrame("done"), 30) << "held at its end";
        leave();
    }
}

TEST_F(DragCombinationTest, TheHintSkipsItWhateverEnableHintSays) {
    // The empty string leaves enableHint out, so both the default and an explicit false are tried.
    // Only one piece is placed, so the finish can come only from the skip request.
    for (const char* hint : {"", "false"}) {
        SCOPED_TRACE(hint);
        start(puzzle(key("finishTime", "0") + (hint[0] != '\0' ? key("enableHint", hint) : std::string())));
        dragTo(kA, kZone[0]);
        EXPECT_EQ(finishCalls(), 0);
        game().mSkipRequested = 1;
        idle(1);
        EXPECT_EQ(finishCalls(), 1);
        leave();
    }
}

TEST_F(DragCombinationTest, ReEnteringKeepsPiecesZonesAndAFinishedPuzzle) {
    start(puzzle(key("finishTime", "0")));
    dragTo(kA, kZone[0]);
    dragTo(kB, kZone[1]);
    // Combination 0 is done here but the puzzle is not solved, so the next entry must still accept
    // the third piece and finish.
    leave();
    enter();
    idle(1);
    EXPECT_EQ(placeOf("a"), QN::Vector2<float>(200, 0));
    EXPECT_EQ(occupied(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(game().getCombinations()[0].done, 1);
    dragTo(kC, kZone[2]);
    ASSERT_EQ(finishCalls(), 1);
    leave();
    enter();
    idle(30);
    EXPECT_EQ(finishCalls(), 0) << "entering again calls no finish";
    EXPECT_EQ(shownFrame("done"), 30);
}

TEST_F(DragCombinationTest, TheBookTurnsItsPagesAndComesBackToTheFirst) {
    start();
    // Three pages, 0 to 2: the third turn wraps to 0, and a step of 4 makes the book show frames
    // 4, 8, 0 and 4.
    const std::vector<int> pages = {1, 2, 0, 1};
    for (int page : pages) {
        click(620, 330);
        EXPECT_EQ(game().getPage(), page);
        EXPECT_EQ(shownFrame("book"), 4 * page);
        EXPECT_TRUE(node("leaf")->isPlaying()) << "the second child plays at each turn";
    }
    // The book's area is its cover's size at its own place.
    click(651, 330);
    EXPECT_EQ(game().getPage(), 1);
    leave();
    enter();
    EXPECT_EQ(game().getPage(), 0) << "every entry opens the first page";
}

TEST_F(DragCombinationTest, OverlappingPiecesDragOnlyTheFirst) {
    std::vector<Piece> pieces = scene();
    pieces[2].y = 10;  // "b" over part of "a"
    start(puzzle(), pieces);
    // Piece a covers y 0 to 40 and b now 10 to 50, so y 30 lies on both and the piece listed first
    // takes the press.
    press(20, 30);
    EXPECT_EQ(game().getPieces()[0].dragging, 1);
    EXPECT_EQ(game().getPieces()[1].dragging, 0);
}

TEST_F(DragCombinationTest, NodesTheSceneLacksAndZonesOutOfRangeAreLeftOut) {
    LogCapture log;
    // The two combinations differ in what they lack: zone 3 of a single zone drops the whole
    // combination, while a missing finish node is only logged and its combination still counts.
    start(key("elements", "set") + list("activeZones", {rectKey(200, 0, 260, 60)}) +
          list("combinations", {combination({"0", "3"}, "lamp1"), combination({"0"}, "ghost")}) +
          key("book", "nobook") + key("dropSound", "nosound"));
    EXPECT_TRUE(log.contains("MINIGAME combination 0 names zone 3 of 1; it is left out"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node ghost"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node nobook"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node nosound"));
    ASSERT_EQ(game().getCombinations().size(), 1u);
    // Without a book nothing turns where the book would be.
    click(0, 0);
    EXPECT_EQ(game().getPage(), 0);
    dragTo(kA, kZone[0]);
    idle(300);
    EXPECT_EQ(finishCalls(), 1) << "the kept combination solves it";

    log.clear();
    start(key("elements", "nothing"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node nothing"));
    EXPECT_TRUE(game().getPieces().empty());
}

}  // namespace
