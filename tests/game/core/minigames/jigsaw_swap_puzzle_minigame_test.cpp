#include "minigames/jigsaw_swap_puzzle_minigame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

// The view's answer to a release that neither the minigame nor a trigger took.
constexpr int32_t kNotTaken = 2;
constexpr int kBreakFrame = 10;

using HOG::PuzzleMinigameViewExtension;
using minigametest::Button;
using minigametest::key;

// A key frame of a piece: where it stands and how it is turned.
struct Key {
    int frame;
    float x, y, rotation;
};

// A node of the puzzle's scene whose key frames carry places and angles (the fixture's
// pieces key only angles). Without keys it stands at (x, y); a face's keys turn it by the
// frame number, so its turn tells the frame it shows.
struct Keyed {
    std::string name;
    float x, y, width, height;
    std::vector<Key> keys;
    std::string parent;
};

// Two jigsaw pieces of 100 x 100: the first belongs at (100, 100) unturned and breaks to
// (500, 300) turned a quarter; the second belongs at (300, 100) turned a quarter and breaks
// to (700, 300) as it should be turned.
std::vector<Keyed> jigsawScene(float firstRotation = 0.0f) {
    return {
        {"board", 0, 0, 0, 0, {}, ""},
        {"j0", 100, 100, 100, 100, {{0, 100, 100, firstRotation}, {kBreakFrame, 500, 300, 90}}, "board"},
        {"j1", 300, 100, 100, 100, {{0, 300, 100, 90}, {kBreakFrame, 700, 300, 90}}, "board"},
    };
}

// Three tiles of 60 x 60 faces on places 100, 200 and 300 (y 100); at the break the first
// stands on the third place, the second on the first and the third on the second.
const float kPlaceX[3] = {100, 200, 300};
constexpr float kPlaceY = 100;
std::vector<Keyed> swapScene() {
    std::vector<Keyed> nodes = {{"board", 0, 0, 0, 0, {}, ""}};
    const int breakPlace[3] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) {
        const std::string tile = "t" + std::to_string(i);
        nodes.push_back({tile,
                         kPlaceX[i],
                         kPlaceY,
                         0,
                         0,
                         {{0, kPlaceX[i], kPlaceY, 0}, {kBreakFrame, kPlaceX[breakPlace[i]], kPlaceY, 0}},
                         "board"});
        nodes.push_back({tile + "_face", 0, 0, 60, 60, {{0, 0, 0, 0}, {10, 0, 0, 10}, {20, 0, 0, 20}}, tile});
    }
    return nodes;
}

class JigsawSwapTest : public minigametest::MinigameViewTest {
protected:
    void start(const std::string& body, const std::vector<Keyed>& nodes) {
        mNodes = nodes;
        mNodes.push_back({"done", 900, 500, 100, 50, {{0, 900, 500, 0}, {24, 900, 500, 24}}, ""});
        mNodes.push_back({"click", 0, 700, 1, 1, {{0, 0, 700, 0}, {5, 0, 700, 5}}, ""});
        load("PuzzleMinigameViewExtension", body, {});
        enterPuzzle();
    }
    void startJigsaw(const std::string& more = std::string(), const std::vector<Keyed>& nodes = jigsawScene(),
                     const std::string& finishTime = "1") {
        start(key("type", "puzzle") + key("puzzleName", "board") + key("accuracy", "10") +
                  key("breakFrame", std::to_string(kBreakFrame)) + key("finish", "done") +
                  key("finishTime", finishTime) + more,
              nodes);
        // The picture breaks: ten frames at 24 a second.
        idle(30);
    }
    void startSwap(const std::string& more = std::string(), const std::string& time = "0.5",
                   const std::string& finish = "done") {
        start(key("puzzleName", "board") + key("breakFrame", std::to_string(kBreakFrame)) + key("selectFrame", "10") +
                  key("blockFrame", "20") + key("time", time) + key("finish", finish) + key("finishTime", "1") +
                  key("clickSound", "click") + more,
              swapScene());
    }
    // As the game enters the view: the scene loaded and playing, then activated.
    void enterPuzzle() {
        view->load();
        SG::ISceneNode* root = view->getScene();
        ASSERT_NE(root, nullptr);
        root->setFileName("puzzle_scene");
        for (const Keyed& k : mNodes) {
            SG::ISceneNode* parent = k.parent.empty() ? root : SG::findNode(k.parent, root);
            ASSERT_NE(parent, nullptr) << k.name;
            auto* node = new minigametest::SizedNode(k.width, k.height);
            node->setName(k.name);
            parent->addChild(node, true);
            node->setPosition(QN::Vector2<float>(k.x, k.y));
            for (const Key& f : k.keys) {
                node->setKeyFrameValues(f.frame, f.x, f.y, 0.0f, f.rotation, 1.0f, 1.0f,
                                        QN::Color(1.0f, 1.0f, 1.0f, 1.0f),
                                        QN::Vector2<float>(k.width / 2, k.height / 2), QN::Matrix3());
            }
        }
        root->play(true);
        root->update(0.0f);
        viewtest::events().clear();
        fixture.views.host.messages.clear();
        view->activate();
    }
    PuzzleMinigameViewExtension* puzzle() { return minigame<PuzzleMinigameViewExtension>(); }
    const PuzzleMinigameViewExtension::Piece& piece(size_t i) { return puzzle()->getPieces()[i]; }
    QN::Vector2<float> at(const std::string& name) { return node(name)->getPosition(); }
    // The pointer moved with no button.
    int32_t hover(float x, float y) {
        HOG::InputSnapshot input = minigametest::buttonInput(x, y, Button::kHold);
        input.leftDown = 0;
        return frame(input);
    }
    // A piece carried from where it lies to (x, y) with turns quarter turns on the way, and
    // dropped there; the answer of the drop.
    int32_t carry(float fromX, float fromY, float x, float y, int turns = 0) {
        EXPECT_EQ(click(fromX, fromY), 1) << "nothing picked up at " << fromX << ", " << fromY;
        hover(x, y);
        for (int t = 0; t < turns; ++t) button(Button::kRight, x, y);
        return click(x, y);
    }
    bool still() {
        for (const auto& p : puzzle()->getPieces()) {
            if (p.moving != 0) return false;
        }
        return true;
    }
    void swap(int placeA, int placeB) {
        click(kPlaceX[placeA] + 30, kPlaceY + 30);
        click(kPlaceX[placeB] + 30, kPlaceY + 30);
        ASSERT_TRUE(idleUntil([&] { return still() && puzzle()->getFirst() < 0; }, 120));
    }

    std::vector<Keyed> mNodes;
};

TEST_F(JigsawSwapTest, ReadsItsKeysWithTheirDefaults) {
    start("", {});
    PuzzleMinigameViewExtension* m = puzzle();
    EXPECT_FALSE(m->isJigsaw());
    EXPECT_EQ(m->getAccuracy(), 0);
    EXPECT_EQ(m->getAngleStep(), 0);
    EXPECT_EQ(m->getPuzzleName(), "");
    EXPECT_FALSE(m->isHideElements());
    EXPECT_FLOAT_EQ(m->getBreakFrame(), 0.0f);
    EXPECT_FLOAT_EQ(m->getSelectFrame(), 0.0f);
    EXPECT_FLOAT_EQ(m->getBlockFrame(), 0.0f);
    EXPECT_TRUE(m->isBlockOn());
    EXPECT_FLOAT_EQ(m->getMoveTime(), 5.0f);
    EXPECT_FLOAT_EQ(m->getFinishTime(), 0.0f);
    EXPECT_EQ(m->getFirst(), -1);
    EXPECT_EQ(m->getSecond(), -1);

    start(key("type", "puzzle") + key("accuracy", "7") + key("angleStep", "45") + key("puzzleName", "board") +
              key("hideElements", "1") + key("breakFrame", "12.5") + key("selectFrame", "3") + key("blockFrame", "4") +
              key("block", "0") + key("time", "2") + key("enableHint", "0") + key("briefing", "Put it together"),
          {});
    m = puzzle();
    EXPECT_TRUE(m->isJigsaw());
    EXPECT_EQ(m->getAccuracy(), 7);
    EXPECT_EQ(m->getAngleStep(), 45);
    EXPECT_EQ(m->getPuzzleName(), "board");
    EXPECT_TRUE(m->isHideElements());
    EXPECT_FLOAT_EQ(m->getBreakFrame(), 12.5f);
    EXPECT_FLOAT_EQ(m->getSelectFrame(), 3.0f);
    EXPECT_FLOAT_EQ(m->getBlockFrame(), 4.0f);
    EXPECT_FALSE(m->isBlockOn());
    EXPECT_FLOAT_EQ(m->getMoveTime(), 2.0f);
    EXPECT_EQ(*m->getBriefing(), u"Put it together");

    // Only "puzzle" is the jigsaw.
    start(key("type", "jigsaw"), {});
    EXPECT_FALSE(puzzle()->isJigsaw());
}

TEST_F(JigsawSwapTest, TheJigsawReadsItsPiecesAtFrameZeroAndBreaksThePicture) {
    startJigsaw();
    ASSERT_EQ(puzzle()->getPieces().size(), 2u);
    EXPECT_EQ(piece(0).node, node("j0"));
    EXPECT_EQ(piece(1).node, node("j1"));
    EXPECT_EQ(piece(1).correctPosition, QN::Vector2<float>(300, 100));
    EXPECT_FLOAT_EQ(piece(1).correctRotation, 90.0f);
    EXPECT_EQ(piece(0).target, QN::Vector2<float>(-100, -100));
    // The break played to its frame: the pieces lie where it left them, turned as it shows.
    EXPECT_EQ(at("j0"), QN::Vector2<float>(500, 300));
    EXPECT_FLOAT_EQ(node("j0")->getRotation(), 90.0f);
    EXPECT_FALSE(puzzle()->isSolved());
    EXPECT_EQ(finishCalls(), 0);
}

// Each step of a jigsaw game through the view: the answer, what is carried and where the
// first piece is.
TEST_F(JigsawSwapTest, ClicksPickUpCarryTurnAndDrop) {
    startJigsaw();
    struct Step {
        const char* what;
        Button input;
        float x, y;
        int32_t answer;  // -1: not asked
        bool holding;
        float pieceX, pieceY, rotation;
        bool blocked;
    };
    const Step steps[] = {
        {"a release beside the pieces is the view's", Button::kRelease, 50, 500, kNotTaken, false, 500, 300, 90, false},
        {"a press takes nothing", Button::kPress, 550, 350, -1, false, 500, 300, 90, false},
        {"the release picks it up, hung by its middle", Button::kRelease, 560, 340, 1, true, 510, 290, 90, false},
        {"it follows the pointer", Button::kHold, 200, 200, -1, true, 150, 150, 90, false},
        {"a right release turns it a quarter on", Button::kRight, 200, 200, -1, true, 150, 150, 180, false},
        {"dropped at its place at the wrong angle it stays", Button::kRelease, 150, 150, 1, false, 100, 100, 180,
         false},
        {"picked up again", Button::kRelease, 150, 150, 1, true, 100, 100, 180, false},
        {"turned on", Button::kRight, 150, 150, -1, true, 100, 100, 270, false},
        {"and on, a whole turn", Button::kRight, 150, 150, -1, true, 100, 100, 360, false},
        {"a release anywhere drops it: 9 off, within accuracy, it snaps", Button::kRelease, 159, 141, 1, false, 100,
         100, 0, true},
        {"a fixed piece takes no clicks", Button::kRelease, 150, 150, kNotTaken, false, 100, 100, 0, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The pointer comes to the place first, as a player's does.
        if (s.input != Button::kRight) hover(s.x, s.y);
        const int32_t answer = s.input == Button::kHold ? hover(s.x, s.y) : button(s.input, s.x, s.y);
        if (s.answer >= 0) {
            EXPECT_EQ(answer, s.answer);
        }
        EXPECT_EQ(puzzle()->isHolding(), s.holding);
        EXPECT_EQ(piece(0).carried != 0, s.holding);
        EXPECT_EQ(at("j0"), QN::Vector2<float>(s.pieceX, s.pieceY));
        EXPECT_FLOAT_EQ(node("j0")->getRotation(), s.rotation);
        EXPECT_EQ(piece(0).blocked != 0, s.blocked);
        if (!s.holding) {
            EXPECT_EQ(piece(0).recordedPosition, at("j0"));
        }
    }
    // Snapped: at the place and angle of frame 0, tinted.
    EXPECT_EQ(node("j0")->getColor().argb, QN::Color(0.8f, 0.8f, 0.8f, 1.0f).argb);
    EXPECT_FALSE(puzzle()->isSolved());
}

struct SnapCase {
    const char* what;
    float correctRotation;  // frame 0 of the first piece; it breaks turned 90
    int turns;
    float offsetX, offsetY;  // of the drop from the place, accuracy 10
    bool snaps;
};

std::ostream& operator<<(std::ostream& out, const SnapCase& c) { return out << c.what; }

class JigsawSnapTest : public JigsawSwapTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(JigsawSnapTest, SnapsOnlyCloseEnoughAtTheSameAngleWithinOneTurn) {
    const SnapCase& c = GetParam();
    startJigsaw("", jigsawScene(c.correctRotation));
    EXPECT_EQ(carry(550, 350, 150 + c.offsetX, 150 + c.offsetY, c.turns), 1);
    EXPECT_EQ(piece(0).blocked != 0, c.snaps);
    if (c.snaps) {
        EXPECT_EQ(at("j0"), QN::Vector2<float>(100, 100));
        EXPECT_FLOAT_EQ(node("j0")->getRotation(), c.correctRotation);
    } else {
        EXPECT_EQ(at("j0"), QN::Vector2<float>(100 + c.offsetX, 100 + c.offsetY));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JigsawSnapTest,
                         ::testing::Values(SnapCase{"a quarter back is reached as 0", 0, 3, 0, 0, true},
                                           SnapCase{"keyed at -90, reached at 270", -90, 2, 0, 0, true},
                                           SnapCase{"keyed at 360, reached at 360", 360, 3, 0, 0, true},
                                           SnapCase{"keyed at 450, reached at 90", 450, 0, 0, 0, true},
                                           SnapCase{"at accuracy on both axes", 90, 0, 10, -10, true},
                                           SnapCase{"one beyond on x", 90, 0, 11, 0, false},
                                           SnapCase{"one beyond on y", 90, 0, 0, -11, false},
                                           SnapCase{"at the place, a quarter off", 90, 1, 0, 0, false}));

TEST_F(JigsawSwapTest, AnglesAreNormalisedIntoOneTurn) {
    const float cases[][2] = {{0, 0}, {360, 0}, {-90, 270}, {450, 90}, {-360, 0}, {719, 359}, {-0.00001f, 0}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(PuzzleMinigameViewExtension::normalizedAngle(c[0]), c[1]) << c[0];
    }
}

TEST_F(JigsawSwapTest, TheSolvedJigsawPlaysItsFinishRaisesTheLockAndFinishesOnce) {
    startJigsaw(key("hideElements", "1"));
    carry(550, 350, 150, 150, 3);
    EXPECT_FALSE(puzzle()->isSolved());
    EXPECT_EQ(finishCalls(), 0);
    carry(750, 350, 350, 150);
    EXPECT_TRUE(puzzle()->isSolved());
    EXPECT_TRUE(puzzle()->isFinishStarted());
    EXPECT_TRUE(node("done")->isPlaying());
    EXPECT_EQ(lockRaises(), (std::vector<std::string>{"lock 10"}));
    // Two frames of the finish at 24 a second, and the pieces' pictures are gone.
    idle(6);
    EXPECT_EQ(node("j0")->getColor().argb >> 24, 0u);
    EXPECT_EQ(finishCalls(), 0);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() > 0; }, 120));
    idle(60);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_EQ(lockRaises().size(), 1u);
    // A solved puzzle takes no more pieces.
    EXPECT_EQ(click(150, 150), kNotTaken);
}

// Without "block" no piece is ever fixed: only a skip (with hints on) finishes.
TEST_F(JigsawSwapTest, WithoutBlockingOnlyASkipWithHintsFinishes) {
    struct Case {
        const char* enableHint;
        bool finishes;
    };
    for (const Case& c : {Case{"1", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.enableHint);
        startJigsaw(key("block", "0") + key("enableHint", c.enableHint));
        carry(550, 350, 150, 150, 3);
        carry(750, 350, 350, 150);
        EXPECT_EQ(piece(0).blocked, 0);
        EXPECT_EQ(at("j0"), QN::Vector2<float>(100, 100)) << "snapped all the same";
        idle(90);
        EXPECT_EQ(finishCalls(), 0);
        puzzle()->mSkipRequested = 1;
        idle(90);
        EXPECT_EQ(finishCalls(), c.finishes ? 1 : 0);
        if (c.finishes) {
            EXPECT_EQ(piece(1).blocked, 1);
            EXPECT_EQ(at("j1"), QN::Vector2<float>(300, 100));
        }
    }
}

TEST_F(JigsawSwapTest, ASkipPutsEveryPieceInPlace) {
    startJigsaw();
    puzzle()->mSkipRequested = 1;
    idle(1);
    EXPECT_EQ(at("j0"), QN::Vector2<float>(100, 100));
    EXPECT_EQ(at("j1"), QN::Vector2<float>(300, 100));
    EXPECT_EQ(piece(0).blocked, 1);
    EXPECT_TRUE(node("done")->isPlaying());
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 120));
}

// The pictures go after two frames of the finish even when the finishing itself is over
// sooner, and a finished puzzle comes back finished: every piece in its place, the finish
// held at its end and not called again, the pieces kept hidden.
TEST_F(JigsawSwapTest, AFinishedJigsawComesBackFinishedAndHidden) {
    struct Case {
        const char* what;
        bool skipped;
    };
    for (const Case& c : {Case{"skipped", true}, Case{"solved", false}}) {
        SCOPED_TRACE(c.what);
        // Shorter than two frames of the finish at 24 a second.
        startJigsaw(key("hideElements", "1"), jigsawScene(), "0.05");
        if (c.skipped) {
            puzzle()->mSkipRequested = 1;
        } else {
            carry(550, 350, 150, 150, 3);
            carry(750, 350, 350, 150);
        }
        ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 10));
        idle(10);
        EXPECT_EQ(node("j0")->getColor().argb >> 24, 0u);
        EXPECT_EQ(node("j1")->getColor().argb >> 24, 0u);
        leave();
        enterPuzzle();
        idle(30);
        EXPECT_EQ(at("j0"), QN::Vector2<float>(100, 100));
        EXPECT_EQ(at("j1"), QN::Vector2<float>(300, 100));
        EXPECT_FLOAT_EQ(node("j0")->getRotation(), 0.0f);
        EXPECT_FALSE(node("done")->isPlaying());
        EXPECT_EQ(shownFrame("done"), 24);
        // Entering cleared the events.
        EXPECT_EQ(finishCalls(), 0);
        EXPECT_TRUE(lockRaises().empty());
        EXPECT_FALSE(node("j0")->isEnabled());
        EXPECT_FALSE(node("j1")->isEnabled());
        EXPECT_EQ(click(150, 150), kNotTaken);
    }
}

// A piece carried when the skip comes is let go, so the pointer no longer moves it.
TEST_F(JigsawSwapTest, ASkipDropsTheCarriedPiece) {
    startJigsaw();
    EXPECT_EQ(click(550, 350), 1);
    puzzle()->mSkipRequested = 1;
    idle(1);
    EXPECT_FALSE(puzzle()->isHolding());
    EXPECT_EQ(piece(0).carried, 0);
    hover(600, 600);
    EXPECT_EQ(at("j0"), QN::Vector2<float>(100, 100));
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 120));
}

// A piece turned and left off its place comes back there, turned as frame 0 has it.
TEST_F(JigsawSwapTest, ATurnedPieceComesBackAtItsFrameZeroAngle) {
    startJigsaw();
    EXPECT_EQ(carry(550, 350, 470, 360, 1), 1);
    EXPECT_FLOAT_EQ(node("j0")->getRotation(), 180.0f);
    leave();
    enterPuzzle();
    EXPECT_EQ(at("j0"), QN::Vector2<float>(420, 310));
    EXPECT_FLOAT_EQ(node("j0")->getRotation(), 0.0f);
    EXPECT_EQ(piece(0).blocked, 0);
    // At frame 0's angle it snaps in where it belongs.
    EXPECT_EQ(carry(470, 360, 150, 150), 1);
    EXPECT_EQ(piece(0).blocked, 1);
}

// Leaving keeps where the pieces came to rest and which are fixed; the angles come back as
// frame 0 has them.
TEST_F(JigsawSwapTest, TheJigsawComesBackAsItWasLeft) {
    startJigsaw();
    carry(550, 350, 150, 150, 3);
    carry(750, 350, 420, 260);
    leave();
    enterPuzzle();
    EXPECT_EQ(puzzle()->getPieces().size(), 2u);
    EXPECT_EQ(piece(0).node, node("j0"));
    EXPECT_EQ(at("j0"), QN::Vector2<float>(100, 100));
    EXPECT_EQ(piece(0).blocked, 1);
    EXPECT_EQ(at("j1"), QN::Vector2<float>(370, 210));
    EXPECT_FLOAT_EQ(node("j1")->getRotation(), 90.0f);
    idle(30);
    EXPECT_EQ(at("j1"), QN::Vector2<float>(370, 210)) << "no second break";
    carry(420, 260, 350, 150);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 120));
}

// Each step of a swap game: the answer, the selections, what the first tile's face shows
// and whether the click sound restarted.
TEST_F(JigsawSwapTest, SwapClicksSelectAndDeselect) {
    startSwap();
    // At the break t0 stands on the third place, t1 on the first, t2 on the second.
    EXPECT_EQ(at("t0"), QN::Vector2<float>(300, 100));
    EXPECT_EQ(at("t1"), QN::Vector2<float>(100, 100));
    struct Step {
        const char* what;
        Button input;
        float x;
        int32_t answer;  // -1: not asked
        int32_t first;
        int faceFrame;  // t0's
        bool sound;
    };
    const Step steps[] = {
        {"a press takes nothing", Button::kPress, 330, -1, -1, 0, false},
        {"the release selects", Button::kRelease, 330, 1, 0, 10, true},
        {"the selected one again clears", Button::kRelease, 330, 1, -1, 0, true},
        {"selected again", Button::kRelease, 330, 1, 0, 10, true},
        {"a right release lets it go", Button::kRight, 330, 1, -1, 0, false},
        {"a right release with nothing selected is not taken", Button::kRight, 330, -1, -1, 0, false},
        {"selected again", Button::kRelease, 330, 1, 0, 10, true},
        {"a release beside every tile clears and is the view's", Button::kRelease, 600, kNotTaken, -1, 0, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        node("click")->stop(true);
        const int32_t answer = button(s.input, s.x, kPlaceY + 30);
        if (s.answer >= 0) {
            EXPECT_EQ(answer, s.answer);
        }
        EXPECT_EQ(puzzle()->getFirst(), s.first);
        EXPECT_EQ(puzzle()->getSecond(), -1);
        EXPECT_EQ(shownFrame("t0_face"), s.faceFrame);
        EXPECT_EQ(node("click")->isPlaying(), s.sound);
    }
}

TEST_F(JigsawSwapTest, TwoSelectedTilesGlideToEachOthersPlaces) {
    startSwap();
    // t1 (first place) and t2 (second place): t1 lands on its own place.
    click(130, 130);
    EXPECT_EQ(click(230, 130), 1);
    EXPECT_EQ(puzzle()->getFirst(), 1);
    EXPECT_EQ(puzzle()->getSecond(), 2);
    EXPECT_EQ(piece(1).target, QN::Vector2<float>(200, 100));
    EXPECT_EQ(piece(2).target, QN::Vector2<float>(100, 100));
    EXPECT_EQ(shownFrame("t2_face"), 10);
    idle(15);
    EXPECT_EQ(piece(1).moving, 1);
    EXPECT_FLOAT_EQ(puzzle()->getMoveSpeed(), 200.0f);
    EXPECT_GT(at("t1").x, 100.0f);
    EXPECT_LT(at("t1").x, 200.0f);
    // Clicks wait while tiles move.
    EXPECT_EQ(release(330, 130), kNotTaken);
    EXPECT_EQ(puzzle()->getFirst(), 1);
    ASSERT_TRUE(idleUntil([&] { return still(); }, 60));
    idle(1);
    // Arrived exactly, at rest; t1 is home and fixed, t2 is not.
    EXPECT_EQ(at("t1"), QN::Vector2<float>(200, 100));
    EXPECT_EQ(at("t2"), QN::Vector2<float>(100, 100));
    EXPECT_EQ(piece(2).recordedPosition, QN::Vector2<float>(100, 100));
    EXPECT_EQ(puzzle()->getFirst(), -1);
    EXPECT_EQ(puzzle()->getSecond(), -1);
    EXPECT_EQ(piece(1).blocked, 1);
    EXPECT_EQ(shownFrame("t1_face"), 20);
    EXPECT_EQ(piece(2).blocked, 0);
    EXPECT_EQ(shownFrame("t2_face"), 0);
    // A fixed tile takes no clicks.
    EXPECT_EQ(release(230, 130), kNotTaken);
    EXPECT_EQ(puzzle()->getFirst(), -1);
}

struct MoveTimeCase {
    const char* time;
    int maxFrames;
};

std::ostream& operator<<(std::ostream& out, const MoveTimeCase& c) { return out << "time " << c.time; }

class SwapMoveTimeTest : public JigsawSwapTest, public ::testing::WithParamInterface<MoveTimeCase> {};

// However long a move takes, both tiles arrive exactly (a time of 0 at once).
TEST_P(SwapMoveTimeTest, BothTilesArriveExactly) {
    startSwap("", GetParam().time);
    click(130, 130);
    click(330, 130);
    ASSERT_TRUE(idleUntil([&] { return still() && puzzle()->getFirst() < 0; }, GetParam().maxFrames));
    EXPECT_EQ(at("t1"), QN::Vector2<float>(300, 100));
    EXPECT_EQ(at("t0"), QN::Vector2<float>(100, 100));
    EXPECT_EQ(piece(0).blocked, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwapMoveTimeTest,
                         ::testing::Values(MoveTimeCase{"0", 3}, MoveTimeCase{"0.1", 10}, MoveTimeCase{"0.7", 50},
                                           MoveTimeCase{"3", 200}));

TEST_F(JigsawSwapTest, TheSwapIsSolvedWhenEveryTileStandsInItsPlace) {
    startSwap();
    // t1 home from the first place, then t2 and t0 between the first and the third.
    swap(0, 1);
    EXPECT_FALSE(puzzle()->isSolved());
    swap(0, 2);
    EXPECT_TRUE(puzzle()->isSolved());
    EXPECT_TRUE(node("done")->isPlaying());
    EXPECT_EQ(lockRaises(), (std::vector<std::string>{"lock 10"}));
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 120));
    idle(30);
    EXPECT_EQ(finishCalls(), 1);
}

// Leaving keeps the places reached, the fixed tiles and the first selection.
TEST_F(JigsawSwapTest, TheSwapComesBackAsItWasLeft) {
    startSwap();
    swap(0, 1);
    click(330, 130);
    EXPECT_EQ(puzzle()->getFirst(), 0);
    leave();
    EXPECT_EQ(piece(0).node, nullptr);
    enterPuzzle();
    EXPECT_EQ(at("t1"), QN::Vector2<float>(200, 100));
    EXPECT_EQ(at("t2"), QN::Vector2<float>(100, 100));
    EXPECT_EQ(at("t0"), QN::Vector2<float>(300, 100));
    EXPECT_EQ(piece(1).blocked, 1);
    EXPECT_EQ(puzzle()->getFirst(), 0);
    EXPECT_EQ(shownFrame("t0_face"), 10);
    // The swap goes on from there.
    click(130, 130);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 200));
}

// A skip while two tiles glide: they stop where the finishing puts them, nothing stays
// selected, and the puzzle comes back finished.
TEST_F(JigsawSwapTest, ASkipDuringAGlideEndsIt) {
    startSwap("", "1");
    click(130, 130);
    click(230, 130);
    idle(10);
    ASSERT_EQ(piece(1).moving, 1);
    puzzle()->mSkipRequested = 1;
    idle(1);
    EXPECT_EQ(puzzle()->getFirst(), -1);
    EXPECT_EQ(puzzle()->getSecond(), -1);
    EXPECT_TRUE(still());
    idle(90);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at("t" + std::to_string(i)), QN::Vector2<float>(kPlaceX[i], kPlaceY));
    }
    EXPECT_EQ(finishCalls(), 1);
    leave();
    enterPuzzle();
    idle(5);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at("t" + std::to_string(i)), QN::Vector2<float>(kPlaceX[i], kPlaceY));
        EXPECT_EQ(shownFrame("t" + std::to_string(i) + "_face"), 20);
    }
    EXPECT_EQ(puzzle()->getFirst(), -1);
    EXPECT_EQ(finishCalls(), 0) << "entering clears the events";
}

// Frame numbers the file gives out of any whole frame's reach are kept in range.
TEST_F(JigsawSwapTest, FrameNumbersOutOfReachAreKeptInRange) {
    struct Case {
        const char* value;
        float kept;
    };
    for (const Case& c : {Case{"1e30", 1.0e6f}, Case{"-1e30", -1.0e6f}, Case{"nan", 0.0f}, Case{"25", 25.0f}}) {
        SCOPED_TRACE(c.value);
        start(key("puzzleName", "board") + key("breakFrame", c.value) + key("selectFrame", c.value) +
                  key("blockFrame", c.value) + key("finish", "done") + key("finishTime", "1"),
              swapScene());
        EXPECT_FLOAT_EQ(puzzle()->getBreakFrame(), c.kept);
        EXPECT_FLOAT_EQ(puzzle()->getSelectFrame(), c.kept);
        EXPECT_FLOAT_EQ(puzzle()->getBlockFrame(), c.kept);
        click(130, 130);
        puzzle()->mSkipRequested = 1;
        ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 120));
    }
}

TEST_F(JigsawSwapTest, NodesTheSceneLacksAreLeftOut) {
    struct Case {
        const char* what;
        std::string body;
        std::vector<Keyed> nodes;
        const char* logged;
    };
    const Case cases[] = {
        {"no puzzle node", key("puzzleName", "nothing") + key("finish", "done"), jigsawScene(),
         "MINIGAME puzzle_scene. Can't find node nothing"},
        {"a puzzle node without children",
         key("puzzleName", "board") + key("finish", "done"),
         {{"board", 0, 0, 0, 0, {}, ""}},
         nullptr},
        {"pieces without key frames",
         key("type", "puzzle") + key("puzzleName", "board") + key("finish", "done"),
         {{"board", 0, 0, 0, 0, {}, ""}, {"j0", 40, 50, 100, 100, {}, "board"}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        start(c.body, c.nodes);
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // With nothing to put together it counts as solved.
        const bool pieces = !puzzle()->getPieces().empty();
        EXPECT_EQ(puzzle()->isSolved(), !pieces);
        if (pieces) {
            EXPECT_EQ(piece(0).correctPosition, QN::Vector2<float>(40, 50));
            EXPECT_EQ(click(90, 100), 1);
        }
        idle(5);
        EXPECT_EQ(finishCalls(), pieces ? 0 : 1);
    }
}

// Without a finish node nothing plays and nothing is put in place, but the puzzle still
// finishes.
TEST_F(JigsawSwapTest, AMissingFinishNodeStillFinishes) {
    LogCapture log;
    startSwap("", "0.5", "ghost");
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node ghost"));
    puzzle()->mSkipRequested = 1;
    idle(1);
    EXPECT_EQ(at("t0"), QN::Vector2<float>(300, 100));
    EXPECT_EQ(piece(0).blocked, 1);
    EXPECT_EQ(shownFrame("t0_face"), 20);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 120));
    EXPECT_TRUE(lockRaises().empty());
}

}  // namespace
