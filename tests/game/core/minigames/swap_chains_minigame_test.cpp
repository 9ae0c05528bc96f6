#include "minigames/swap_chains_minigame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

// The view's answer to a release that neither the minigame nor a trigger took. A press or
// a hold is the view's own (the start of a drag), never the minigame's.
constexpr int32_t kNotTaken = 2;

using HOG::ChainsMinigameViewExtension;
using minigametest::Button;
using minigametest::key;
using minigametest::list;
using minigametest::Piece;

// Three targets in a row; element i starts on target i. Target t shows frame kFrames[t][e]
// for element e, so e1 on t0, e2 on t1 and e0 on t2 all show 30: swap e0 with e1, then e0
// (now on t1) with e2.
const int kFrames[3][3] = {{10, 30, 20}, {20, 10, 30}, {30, 20, 10}};
const float kTargetX[3] = {100.0f, 300.0f, 500.0f};
constexpr float kTargetY = 100.0f;

std::string elementsFrame(int target) {
    std::string body;
    for (int e = 0; e < 3; ++e)
        body += "<v" + std::to_string(e) + " v=\"" + std::to_string(kFrames[target][e]) + "\"/>";
    return "<elementsFrame>" + body + "</elementsFrame>";
}

std::string targets() {
    std::vector<std::string> entries;
    for (int t = 0; t < 3; ++t) {
        entries.push_back(key("node", "t" + std::to_string(t)) + key("addnode", "a" + std::to_string(t)) +
                          elementsFrame(t));
    }
    return list("targetNodes", entries);
}

std::string elements(const std::vector<std::pair<std::string, int>>& starts) {
    std::vector<std::string> entries;
    for (const auto& start : starts)
        entries.push_back(key("node", start.first) + key("target", std::to_string(start.second)));
    return list("elements", entries);
}

std::string threeElements() { return elements({{"e0", 0}, {"e1", 1}, {"e2", 2}}); }

class SwapChainsTest : public minigametest::MinigameViewTest {
protected:
    // Elements are holders whose first child is the picture: the hit rectangle and the
    // frames are the child's.
    void loadChains(const std::string& keys, const std::string& elementList = threeElements()) {
        std::vector<Piece> pieces;
        for (int t = 0; t < 3; ++t) {
            pieces.push_back({"t" + std::to_string(t), kTargetX[t], kTargetY, 80, 80, {}, ""});
            pieces.push_back({"a" + std::to_string(t), kTargetX[t], 250, 80, 40, {0, 10, 20, 30}, ""});
            pieces.push_back({"e" + std::to_string(t), 100.0f * t, 400, 0, 0, {}, ""});
            pieces.push_back({"e" + std::to_string(t) + "_face", 0, 0, 60, 60, {0, 10}, "e" + std::to_string(t)});
        }
        pieces.push_back({"done", 700, 400, 100, 100, {0, 24}, ""});
        pieces.push_back({"click", 0, 0, 1, 1, {0, 5}, ""});
        pieces.push_back({"arrive", 0, 0, 1, 1, {0, 5}, ""});
        load("ChainsMinigameViewExtension",
             key("finish", "done") + key("clickSound", "click") + key("endMoveSound", "arrive") +
                 key("correctframe", "30") + targets() + elementList + keys,
             pieces);
        enter();
    }
    ChainsMinigameViewExtension* chains() { return minigame<ChainsMinigameViewExtension>(); }
    // The middle of the element's picture on target t.
    static float onTarget(int t) { return kTargetX[t] + 30.0f; }
    bool settled() {
        for (const auto& e : chains()->getElements()) {
            if (e.moving != 0) return false;
        }
        for (const char* a : {"a0", "a1", "a2"}) {
            if (node(a)->isPlaying()) return false;
        }
        return true;
    }
    void swap(int fromTarget, int toTarget) {
        click(onTarget(fromTarget), kTargetY + 30);
        click(onTarget(toTarget), kTargetY + 30);
        ASSERT_TRUE(idleUntil([&] { return settled(); }));
    }
};

TEST_F(SwapChainsTest, ReadsItsKeysWithTheirDefaults) {
    loadChains("");
    ChainsMinigameViewExtension* m = chains();
    EXPECT_EQ(m->getSelectFrame(), 10);
    EXPECT_FLOAT_EQ(m->getMoveTime(), 1.0f);
    EXPECT_FLOAT_EQ(m->getFinishTime(), 3.0f);
    EXPECT_EQ(m->getCorrectFrame(), 30);
    EXPECT_STREQ(m->getEndMoveSoundName(), "arrive");
    ASSERT_EQ(m->getTargets().size(), 3u);
    EXPECT_EQ(m->getTargets()[2].elementsFrame, (std::vector<int32_t>{30, 20, 10}));
    // Activation pairs the elements with their targets and shows each target's frame.
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(m->getTargets()[t].element, t);
        EXPECT_EQ(shownFrame("a" + std::to_string(t)), kFrames[t][t]);
        EXPECT_NEAR(node("e" + std::to_string(t))->getWorldPosition().x, kTargetX[t], 0.01f);
    }
    EXPECT_FALSE(m->isSolved());
}

// Each step of a click sequence: what the view answers and who is selected after it.
TEST_F(SwapChainsTest, ClicksSelectOnReleaseOnly) {
    loadChains("");
    struct Step {
        const char* what;
        Button input;
        float x, y;
        int32_t answer;
        int32_t first, second;
        int faceFrame;  // e0's picture
        bool sound;     // the click sound restarted by this step
    };
    const Step steps[] = {
        {"a press takes nothing", Button::kPress, onTarget(0), 130, 0, -1, -1, 0, false},
        {"holding takes nothing", Button::kHold, onTarget(0), 130, 0, -1, -1, 0, false},
        {"the release selects", Button::kRelease, onTarget(0), 130, 1, 0, -1, 10, true},
        {"the same again: taken, no sound", Button::kRelease, onTarget(0), 130, 1, 0, -1, 10, false},
        {"empty space deselects", Button::kRelease, 900, 500, kNotTaken, -1, -1, 0, false},
        {"selected again", Button::kRelease, onTarget(0), 130, 1, 0, -1, 10, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        node("click")->stop(true);
        const int32_t answer = button(s.input, s.x, s.y);
        if (s.input == Button::kRelease) {
            EXPECT_EQ(answer, s.answer);
        }
        EXPECT_EQ(chains()->getFirst(), s.first);
        EXPECT_EQ(chains()->getSecond(), s.second);
        EXPECT_EQ(shownFrame("e0_face"), s.faceFrame);
        EXPECT_EQ(node("click")->isPlaying(), s.sound);
    }
}

TEST_F(SwapChainsTest, ASwapGlidesBothElementsAndAnimatesTheirTargets) {
    loadChains("");
    click(onTarget(0), 130);
    click(onTarget(1), 130);
    ChainsMinigameViewExtension* m = chains();
    EXPECT_EQ(m->getSecond(), 1);
    EXPECT_EQ(m->getElements()[0].moving, 1);
    EXPECT_EQ(m->getElements()[0].targetIndex, 1);
    EXPECT_EQ(m->getTargets()[0].element, 1);
    // Half way the elements are between the targets; empty space keeps them selected.
    idle(25);
    const float x = node("e0")->getWorldPosition().x;
    EXPECT_GT(x, kTargetX[0]);
    EXPECT_LT(x, kTargetX[1]);
    EXPECT_EQ(release(900, 500), kNotTaken);
    EXPECT_EQ(m->getFirst(), 0);
    EXPECT_EQ(m->getSecond(), 1);
    // Arrived: placed, at rest, the end-move sound restarted and the add nodes playing.
    ASSERT_TRUE(idleUntil([&] { return m->getElements()[0].moving == 0; }, 120));
    EXPECT_NEAR(node("e0")->getWorldPosition().x, kTargetX[1], 0.01f);
    EXPECT_NEAR(node("e1")->getWorldPosition().x, kTargetX[0], 0.01f);
    EXPECT_EQ(m->getFirst(), -1);
    EXPECT_EQ(m->getSecond(), -1);
    EXPECT_EQ(shownFrame("e0_face"), 0);
    EXPECT_TRUE(node("arrive")->isPlaying());
    EXPECT_TRUE(node("a0")->isPlaying());
    EXPECT_EQ(m->getTargets()[0].currentFrame, 30);
    // While a target animates, clicks are refused.
    EXPECT_EQ(release(onTarget(2), 130), kNotTaken);
    EXPECT_EQ(m->getFirst(), -1);
    ASSERT_TRUE(idleUntil([&] { return settled(); }));
    EXPECT_EQ(shownFrame("a0"), 30);
    EXPECT_EQ(shownFrame("a1"), 20);
    EXPECT_EQ(release(onTarget(2), 130), 1);
}

struct MoveTimeCase {
    const char* moveTime;
    int minFrames, maxFrames;
};

class SwapChainsMoveTimeTest : public SwapChainsTest, public ::testing::WithParamInterface<MoveTimeCase> {};

TEST_P(SwapChainsMoveTimeTest, SetsHowLongTheGlideTakes) {
    const MoveTimeCase& c = GetParam();
    loadChains(key("moveTime", c.moveTime));
    click(onTarget(0), 130);
    click(onTarget(2), 130);
    int frames = 0;
    while (chains()->getElements()[0].moving != 0 && frames < 200) {
        idle(1);
        ++frames;
    }
    EXPECT_GE(frames, c.minFrames);
    EXPECT_LE(frames, c.maxFrames);
    const QN::Vector2<float> at = node("e0")->getWorldPosition();
    EXPECT_FALSE(std::isnan(at.x));
    EXPECT_NEAR(at.x, kTargetX[2], 0.01f);
    EXPECT_NEAR(node("e2")->getWorldPosition().x, kTargetX[0], 0.01f);
}

// The release frame's own update counts as frame 0: no time to move in is there at once.
INSTANTIATE_TEST_SUITE_P(Times, SwapChainsMoveTimeTest,
                         ::testing::Values(MoveTimeCase{"0", 0, 0}, MoveTimeCase{"nan", 0, 0},
                                           MoveTimeCase{"0.5", 29, 31}, MoveTimeCase{"1", 59, 61}));

TEST_F(SwapChainsTest, SolvedRaisesTheLockTimerAndFinishesOnce) {
    loadChains("");
    swap(0, 1);
    EXPECT_TRUE(lockRaises().empty());
    swap(1, 2);
    ASSERT_TRUE(chains()->isSolved());
    EXPECT_EQ(lockRaises(), (std::vector<std::string>{"lock 30"}));
    EXPECT_TRUE(chains()->isFinishStarted());
    EXPECT_TRUE(node("done")->isPlaying());
    EXPECT_EQ(release(onTarget(0), 130), kNotTaken) << "no clicks once the finish has started";
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 240));
    EXPECT_EQ(chains()->mFinished, 1);
    idle(200);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_EQ(lockRaises().size(), 1u);
    EXPECT_EQ(shownFrame("done"), 24);

    // Entered again it stays solved: the finish node held at its end, nothing raised again.
    leave();
    enter();
    idle(2);
    EXPECT_EQ(shownFrame("done"), 24);
    EXPECT_TRUE(lockRaises().empty());
    EXPECT_EQ(release(onTarget(0), 130), kNotTaken);
    idle(200);
    EXPECT_EQ(finishCalls(), 0);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(shownFrame("a" + std::to_string(t)), 30);
}

class SwapChainsSkipTest : public SwapChainsTest, public ::testing::WithParamInterface<const char*> {};

// The class does not read "enableHint": the skip always finishes.
TEST_P(SwapChainsSkipTest, FinishesWhateverEnableHintSays) {
    const std::string enableHint = GetParam();
    loadChains(enableHint.empty() ? std::string() : key("enableHint", enableHint));
    swap(0, 1);
    EXPECT_EQ(chains()->mEnableHint, 1);
    chains()->mSkipRequested = 1;
    idle(1);
    EXPECT_EQ(lockRaises(), (std::vector<std::string>{"lock 30"}));
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 240));
    EXPECT_FALSE(chains()->isSolved());
}

INSTANTIATE_TEST_SUITE_P(EnableHint, SwapChainsSkipTest, ::testing::Values("", "false", "true"));

TEST_F(SwapChainsTest, ElementsThatCannotBePlacedAreRefusedAtLoad) {
    LogCapture log;
    // e1 starts off the targets; e3 has no frame on any target (each lists three).
    loadChains("", elements({{"e0", 0}, {"e1", 7}, {"e2", 2}, {"e3", 1}, {"ghost", 1}}));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_config_xml. Element 1 starts on target 7 of 3; left out"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_config_xml. Target 0 has no elementsFrame for element 3; left out"));
    ASSERT_EQ(chains()->getElements().size(), 2u);
    // The kept elements keep their own frames: e2 is still element 2 of the file.
    EXPECT_EQ(chains()->getElements()[1].frameIndex, 2);
    EXPECT_EQ(shownFrame("a2"), kFrames[2][2]);
    // Target 1 is empty; the others still swap.
    swap(0, 2);
    EXPECT_EQ(shownFrame("a0"), kFrames[0][2]);
    EXPECT_EQ(shownFrame("a2"), kFrames[2][0]);
}

TEST_F(SwapChainsTest, AnElementTheSceneLacksIsLeftOut) {
    LogCapture log;
    loadChains("", elements({{"e0", 0}, {"ghost", 1}, {"e2", 2}}));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node ghost"));
    EXPECT_EQ(release(onTarget(1), 130), kNotTaken);
    EXPECT_EQ(chains()->getFirst(), -1);
    swap(0, 2);
    EXPECT_NEAR(node("e0")->getWorldPosition().x, kTargetX[2], 0.01f);
}

}  // namespace
