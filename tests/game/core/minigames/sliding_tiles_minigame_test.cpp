#include "minigames/sliding_tiles_minigame.h"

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

std::string tileEntry(int id, const std::string& node) { return key("id", std::to_string(id)) + key("nodeName", node); }

std::string pointEntry(int id, int start, int correct, float x, float y, const std::vector<int>& neighbours) {
    std::string around = "<neightbours>";
    for (size_t i = 0; i < neighbours.size(); ++i) {
        around += "<v" + std::to_string(i) + " v=\"" + std::to_string(neighbours[i]) + "\"/>";
    }
    around += "</neightbours>";
    return key("id", std::to_string(id)) + key("startNode", std::to_string(start)) +
           key("correctNode", std::to_string(correct)) + viewtest::vectorKey("center", x, y) + around;
}

// A ring of four points, the corners of a square of side 300 (ids 0..3 clockwise from the
// top left), and three tiles: 2, 3, 1 on points 0, 1, 2 and point 3 empty; solved with 1, 2,
// 3 on 0, 1, 2. Clicking points 2, 1, 0, 3 turns the ring a step back and solves it.
constexpr float kX[4] = {100, 400, 400, 100};
constexpr float kY[4] = {100, 100, 400, 400};

const std::string kTiles = list("elements", {tileEntry(1, "t1"), tileEntry(2, "t2"), tileEntry(3, "t3")});

std::string ring(const std::vector<int>& starts) {
    const int correct[4] = {1, 2, 3, -1};
    const std::vector<int> around[4] = {{1, 3}, {0, 2}, {1, 3}, {2, 0}};
    std::vector<std::string> points;
    for (int i = 0; i < 4; ++i)
        points.push_back(pointEntry(i, starts[static_cast<size_t>(i)], correct[i], kX[i], kY[i], around[i]));
    return list("points", points);
}

const std::string kRing = key("finish", "done") + key("finishTime", "0.5") + kTiles + ring({2, 3, 1, -1});

std::vector<Piece> tilePieces() {
    return {
        {"t1", 0, 0, 40, 40, {}, ""},
        {"t2", 0, 0, 40, 40, {}, ""},
        {"t3", 0, 0, 40, 40, {}, ""},
        {"done", 600, 300, 40, 40, {0, 24}, ""},
    };
}

class SlidingTilesMinigameTest : public minigametest::MinigameViewTest {
protected:
    void start(const std::string& keys, const std::vector<Piece>& pieces = tilePieces()) {
        load("PatnashkiViewExtension", keys, pieces);
        enter();
    }
    HOG::PatnashkiViewExtension* tiles() { return minigame<HOG::PatnashkiViewExtension>(); }
    int32_t releaseAt(float x, float y) { return tiles()->onMouseClick(buttonInput(x, y, Button::kRelease)); }
    std::vector<int> standing() {
        std::vector<int> ids;
        for (const HOG::PatnashkiViewExtension::Point& p : tiles()->getPoints()) ids.push_back(p.current);
        return ids;
    }
    QN::Vector2<float> at(const std::string& name) { return node(name)->getWorldPosition(); }
    // Where a 40 x 40 tile stands on point i.
    static QN::Vector2<float> on(int i) { return QN::Vector2<float>(kX[i] - 20.0f, kY[i] - 20.0f); }
    // Every tile at rest on one of the points.
    bool resting() {
        for (const char* name : {"t1", "t2", "t3"}) {
            bool placed = false;
            for (int i = 0; i < 4; ++i) placed = placed || at(name) == on(i);
            if (!placed) return false;
        }
        return true;
    }
};

TEST_F(SlidingTilesMinigameTest, ReadsItsKeysAndRefusesTilesThatAreNotThere) {
    const std::string longName(70, 'n');
    LogCapture log;
    load("PatnashkiViewExtension",
         key("finish", longName) + key("enableHint", "false") + kTiles +
             list("points", {pointEntry(4, 2, 1, 10.5f, 20, {5, 6}), "", pointEntry(6, 9, 3, 0, 0, {}),
                             pointEntry(7, 2, 3, 0, 0, {})}),
         tilePieces());
    HOG::PatnashkiViewExtension* m = tiles();
    EXPECT_FLOAT_EQ(m->getFinishTime(), 5.0f);
    EXPECT_EQ(std::string(m->getLongFinishName()), longName.substr(0, 63));
    EXPECT_EQ(m->mEnableHint, 1);
    ASSERT_EQ(m->getTiles().size(), 3u);
    EXPECT_EQ(m->getTiles()[2].id, 3);
    EXPECT_EQ(m->getTiles()[2].nodeName, "t3");
    ASSERT_EQ(m->getPoints().size(), 4u);
    const HOG::PatnashkiViewExtension::Point& first = m->getPoints()[0];
    EXPECT_EQ(first.id, 4);
    EXPECT_EQ(first.current, 2);
    EXPECT_EQ(first.correct, 1);
    EXPECT_FLOAT_EQ(first.center.x, 10.5f);
    EXPECT_FLOAT_EQ(first.center.y, 20.0f);
    EXPECT_EQ(first.neighbours, (std::vector<int32_t>{5, 6}));
    // An entry without keys reads 0 everywhere; tile 0 has no entry, so it starts empty.
    const HOG::PatnashkiViewExtension::Point& bare = m->getPoints()[1];
    EXPECT_EQ(bare.id, 0);
    EXPECT_EQ(bare.current, -1);
    EXPECT_EQ(bare.correct, 0);
    EXPECT_FLOAT_EQ(bare.center.x, 0.0f);
    EXPECT_TRUE(bare.neighbours.empty());
    // Tile 9 has no entry, and tile 2 already stands on point 4: both points start empty.
    EXPECT_EQ(m->getPoints()[2].current, -1);
    EXPECT_EQ(m->getPoints()[3].current, -1);
    EXPECT_TRUE(log.contains("MINIGAME puzzle_config_xml. Point 6 starts with tile 9, which has no entry; left empty"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_config_xml. Point 0 starts with tile 0, which has no entry; left empty"));
    EXPECT_TRUE(log.contains(
        "MINIGAME puzzle_config_xml. Point 7 starts with tile 2, which stands on another point; left empty"));
}

TEST_F(SlidingTilesMinigameTest, ClicksNearAPointMoveItsTileToTheFirstEmptyNeighbour) {
    struct Case {
        const char* what;
        std::vector<int> starts;
        float x, y;
        int answer;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"to the empty neighbour", {2, 3, 1, -1}, 400, 400, 1, {2, 3, -1, 1}},
        {"the first empty of two", {2, -1, 1, -1}, 400, 400, 1, {2, 1, -1, -1}},
        {"exactly 100 from the centre", {2, 3, 1, -1}, 400, 500, 1, {2, 3, -1, 1}},
        {"just beyond 100", {2, 3, 1, -1}, 400, 501, 0, {2, 3, 1, -1}},
        {"no empty neighbour", {2, 3, 1, -1}, 400, 100, 1, {2, 3, 1, -1}},
        {"an empty point", {2, 3, 1, -1}, 100, 400, 1, {2, 3, 1, -1}},
        {"between the points", {2, 3, 1, -1}, 250, 250, 0, {2, 3, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(key("finish", "done") + kTiles + ring(c.starts));
        // Only the release counts.
        EXPECT_EQ(tiles()->onMouseClick(buttonInput(c.x, c.y, Button::kPress)), 0);
        EXPECT_EQ(releaseAt(c.x, c.y), c.answer);
        EXPECT_EQ(standing(), c.after);
    }
    // A neighbour id that names no point is passed over; a centre half a unit further than
    // 100 is not reached.
    start(key("finish", "done") + kTiles +
          list("points", {pointEntry(0, 1, 1, 100.5f, 100, {8, 1}), pointEntry(1, -1, 2, 400, 100, {0})}));
    EXPECT_EQ(releaseAt(0, 100), 0);
    EXPECT_EQ(releaseAt(1, 100), 1);
    EXPECT_EQ(standing(), (std::vector<int>{-1, 1}));
}

TEST_F(SlidingTilesMinigameTest, TilesStandOnTheirPointsAndSlideAtAFixedSpeed) {
    start(kRing);
    // Placed at activation, each middle on its point's centre.
    EXPECT_EQ(at("t2"), on(0));
    EXPECT_EQ(at("t3"), on(1));
    EXPECT_EQ(at("t1"), on(2));
    EXPECT_EQ(release(400, 400), 1);
    // 600 units a second: 10 a frame, straight to the left.
    const QN::Vector2<float> moved = at("t1");
    EXPECT_FLOAT_EQ(moved.x, on(2).x - 10.0f);
    EXPECT_FLOAT_EQ(moved.y, on(2).y);
    idle(28);
    EXPECT_GT(at("t1").x, on(3).x);
    idle(2);
    EXPECT_EQ(at("t1"), on(3));
    // A frame of no time keeps every tile where it stands, none thrown off by a zero vector.
    view->update(0.0f);
    EXPECT_EQ(at("t1"), on(3));
    // Left half way and entered again: the tiles stand on their points at once.
    release(400, 100);
    idle(3);
    leave();
    enter();
    EXPECT_EQ(standing(), (std::vector<int>{2, -1, 3, 1}));
    EXPECT_EQ(at("t3"), on(2));
}

TEST_F(SlidingTilesMinigameTest, SolvedRefusesClicksAndFinishesOnce) {
    start(kRing);
    for (int point : {2, 1, 0}) {
        EXPECT_EQ(release(kX[point], kY[point]), 1);
        idle(40);
    }
    EXPECT_FALSE(tiles()->isSolved());
    EXPECT_EQ(finishCalls(), 0);
    EXPECT_EQ(release(kX[3], kY[3]), 1);
    EXPECT_TRUE(tiles()->isSolved());
    EXPECT_EQ(standing(), (std::vector<int>{1, 2, 3, -1}));
    EXPECT_TRUE(tiles()->isFinishStarted());
    // From the first solved update on no click is taken.
    EXPECT_EQ(releaseAt(kX[0], kY[0]), 0);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }));
    EXPECT_TRUE(resting());
    idle(60);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_TRUE(lockRaises().empty());
}

TEST_F(SlidingTilesMinigameTest, ASkipFinishesUnsolvedEvenWithHintsOff) {
    // The class never reads "enableHint": a skip is always honoured, and from then on the
    // tiles take no click.
    start(kRing + key("enableHint", "false"));
    EXPECT_EQ(releaseAt(kX[2], kY[2]), 1);
    tiles()->mSkipRequested = 1;
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }));
    EXPECT_FALSE(tiles()->isSolved());
    EXPECT_EQ(releaseAt(kX[3], kY[3]), 0);
    EXPECT_EQ(standing(), (std::vector<int>{2, 3, -1, 1}));
}

TEST_F(SlidingTilesMinigameTest, ATileTheSceneLacksLeavesItsPointEmpty) {
    LogCapture log;
    std::vector<Piece> pieces = tilePieces();
    pieces.erase(pieces.begin() + 2);
    start(kRing, pieces);
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node t3"));
    EXPECT_EQ(standing(), (std::vector<int>{2, -1, 1, -1}));
    EXPECT_EQ(tiles()->getPoints()[1].node, nullptr);
    // The point takes a tile again.
    EXPECT_EQ(release(kX[0], kY[0]), 1);
    EXPECT_EQ(standing(), (std::vector<int>{-1, 2, 1, -1}));
    idle(40);
    EXPECT_EQ(at("t2"), on(1));
}

}  // namespace
