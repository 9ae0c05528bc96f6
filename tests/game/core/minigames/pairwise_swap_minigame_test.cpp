#include "minigames/pairwise_swap_minigame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

// The view's answer to a release that neither the minigame nor a trigger took.
constexpr int32_t kNotTaken = 2;

using HOG::SuperSwapMinigameViewExtension;
using minigametest::Button;
using minigametest::key;
using minigametest::list;
using minigametest::SizedNode;

// Four places in a row; element i belongs on place i (its frame 0) and starts one place to
// the right (its frame 20), the last on the first: e3 with e0, then e3 with e1, then e3
// with e2 puts them all right.
const float kPlaceX[4] = {100.0f, 200.0f, 300.0f, 400.0f};
constexpr float kPlaceY = 100.0f;
const int kStart[4] = {1, 2, 3, 0};
constexpr float kBox = 50.0f;

std::string elementEntry(const std::string& name, const std::string& more = std::string()) {
    return key("node", name) + key("rightPlaceAnim", name + "_home") + key("selectNode", name + "_sel") +
           key("idleAnimNode", name + "_idle") + key("AABBNode", name + "_box") + more;
}

std::string fourElements() {
    std::vector<std::string> entries;
    for (int i = 0; i < 4; ++i) entries.push_back(elementEntry("e" + std::to_string(i)));
    return list("elements", entries);
}

class PairwiseSwapTest : public minigametest::MinigameViewTest {
protected:
    // Where each element's node stands at frame 0 and at the break frame.
    struct Layout {
        std::string name;
        float rightX, startX;
    };

    static std::vector<Layout> scattered() {
        std::vector<Layout> layout;
        for (int i = 0; i < 4; ++i) layout.push_back({"e" + std::to_string(i), kPlaceX[i], kPlaceX[kStart[i]]});
        return layout;
    }

    void loadSwaps(const std::string& keys, const std::string& elementList = fourElements(),
                   std::vector<Layout> layout = scattered()) {
        mLayout = std::move(layout);
        // The test's keys come first: the first of a name is the one read.
        load("SuperSwapMinigameViewExtension", keys + key("finish", "done") + key("finishTime", "1") + elementList, {});
        enterScattered();
    }
    // As the fixture enters the view, with elements whose key frames carry their places: frame
    // 0 the right one, frame 20 the scattered one. Each holds a select, an idle and a box
    // node; each right-place node holds two children.
    void enterScattered() {
        view->load();
        SG::ISceneNode* root = view->getScene();
        ASSERT_NE(root, nullptr);
        root->setFileName("puzzle_scene");
        root->setName("puzzle_root");
        for (const Layout& e : mLayout) {
            SG::ISceneNode* element = add(root, e.name, e.startX, kPlaceY, 0, 0, {});
            element->setPosZ(3.7f);
            for (int f : {0, 20}) {
                const float x = f == 0 ? e.rightX : e.startX;
                element->setKeyFrameValues(f, x, kPlaceY, 3.7f, 0.0f, 1.0f, 1.0f, QN::Color(1, 1, 1, 1),
                                           QN::Vector2<float>(0, 0), QN::Matrix3());
            }
            add(element, e.name + "_sel", 0, 0, 10, 10, {0, 10});
            add(element, e.name + "_idle", 0, 0, 10, 10, {0, 24});
            add(element, e.name + "_box", 0, 0, kBox, kBox, {});
            SG::ISceneNode* home = add(root, e.name + "_home", e.rightX, 300, 0, 0, {});
            add(home, e.name + "_home_a", 0, 0, 10, 10, {0, 12});
            add(home, e.name + "_home_b", 0, 0, 10, 10, {0, 12});
        }
        add(root, "done", 700, 400, 100, 100, {0, 24});
        root->play(true);
        root->update(0.0f);
        minigametest::events().clear();
        fixture.views.host.messages.clear();
        view->activate();
    }
    void reenter() {
        leave();
        enterScattered();
    }

    SuperSwapMinigameViewExtension* swaps() { return minigame<SuperSwapMinigameViewExtension>(); }
    const SuperSwapMinigameViewExtension::Element& element(int i) { return swaps()->getElements()[i]; }
    // The middle of the box of whatever element stands on place p.
    static float onPlace(int p) { return kPlaceX[p] + kBox / 2; }
    static constexpr float kMiddleY = kPlaceY + kBox / 2;
    float x(const std::string& name) { return node(name)->getWorldPosition().x; }
    bool settled() {
        for (const auto& e : swaps()->getElements()) {
            if (e.moving != 0) return false;
        }
        return true;
    }
    void swap(int fromPlace, int toPlace) {
        click(onPlace(fromPlace), kMiddleY);
        click(onPlace(toPlace), kMiddleY);
        ASSERT_TRUE(idleUntil([&] { return settled(); }, 200));
        idle(1);
    }

private:
    static SG::ISceneNode* add(SG::ISceneNode* parent, const std::string& name, float px, float py, float w, float h,
                               const std::vector<int>& keyFrames) {
        auto* node = new SizedNode(w, h);
        node->setName(name);
        parent->addChild(node, true);
        node->setPosition(QN::Vector2<float>(px, py));
        for (int f : keyFrames) {
            node->setKeyFrameValues(f, px, py, 0.0f, static_cast<float>(f), 1.0f, 1.0f, QN::Color(1, 1, 1, 1),
                                    QN::Vector2<float>(0, 0), QN::Matrix3());
        }
        return node;
    }

    std::vector<Layout> mLayout;
};

TEST_F(PairwiseSwapTest, ReadsItsKeysAndLaysTheElementsOutAtTheBreakFrame) {
    // "enableHint" and "clickSound" are not this class's keys.
    loadSwaps(key("enableHint", "false") + key("clickSound", "done"));
    SuperSwapMinigameViewExtension* m = swaps();
    EXPECT_EQ(m->getBreakFrame(), 20);
    EXPECT_EQ(m->getMovingTime(), 1);
    EXPECT_EQ(m->mEnableHint, 1);
    EXPECT_STREQ(m->getClickSoundName(), "");
    ASSERT_EQ(m->getElements().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& e = element(i);
        EXPECT_EQ(e.selectFrame, 10);
        EXPECT_FLOAT_EQ(e.rightPosition.x, kPlaceX[i]);
        EXPECT_FLOAT_EQ(e.position.x, kPlaceX[kStart[i]]);
        EXPECT_FLOAT_EQ(x("e" + std::to_string(i)), kPlaceX[kStart[i]]);
        EXPECT_EQ(e.restPosZ, 3);
        EXPECT_FLOAT_EQ(e.boxSize.x, kBox);
        EXPECT_TRUE(node("e" + std::to_string(i) + "_idle")->isPlaying());
        EXPECT_TRUE(node("e" + std::to_string(i) + "_idle")->isLooped());
        EXPECT_FALSE(node("e" + std::to_string(i) + "_home")->isPlaying());
        EXPECT_EQ(e.placed, 0);
    }
    EXPECT_FALSE(node("done")->isPlaying());
    EXPECT_FALSE(m->isSolved());
}

TEST_F(PairwiseSwapTest, FinishTimeDefaultsToFiveSeconds) {
    load("SuperSwapMinigameViewExtension", fourElements(), {});
    EXPECT_FLOAT_EQ(swaps()->getFinishTime(), 5.0f);
}

// Each step of a click sequence: what the view answers and who is selected after it.
TEST_F(PairwiseSwapTest, ClicksSelectOnReleaseOnly) {
    loadSwaps("");
    struct Step {
        const char* what;
        Button input;
        float px;
        int32_t answer;
        int32_t first;
        int selFrame;  // e0's select node (e0 stands on place 1)
    };
    const Step steps[] = {
        {"a press takes nothing", Button::kPress, onPlace(1), 0, -1, 0},
        {"holding takes nothing", Button::kHold, onPlace(1), 0, -1, 0},
        {"the right button takes nothing", Button::kRight, onPlace(1), 0, -1, 0},
        {"the release selects and shows selectFrame", Button::kRelease, onPlace(1), 1, 0, 10},
        {"empty space clears, at rest", Button::kRelease, 700, kNotTaken, -1, 0},
        {"selected again", Button::kRelease, onPlace(1), 1, 0, 10},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int32_t answer = button(s.input, s.px, kMiddleY);
        if (s.input == Button::kRelease) {
            EXPECT_EQ(answer, s.answer);
        }
        EXPECT_EQ(swaps()->getFirst(), s.first);
        EXPECT_EQ(swaps()->getSecond(), -1);
        EXPECT_EQ(shownFrame("e0_sel"), s.selFrame);
    }
}

TEST_F(PairwiseSwapTest, SelectFrameMinusOnePlaysTheSelectNode) {
    std::vector<std::string> entries;
    for (int i = 0; i < 4; ++i) entries.push_back(elementEntry("e" + std::to_string(i), key("selectFrame", "-1")));
    loadSwaps("", list("elements", entries));
    EXPECT_FALSE(node("e0_sel")->isPlaying());
    EXPECT_EQ(release(onPlace(1), kMiddleY), 1);
    EXPECT_TRUE(node("e0_sel")->isPlaying());
    EXPECT_EQ(release(700, kMiddleY), kNotTaken);
    EXPECT_FALSE(node("e0_sel")->isPlaying());
}

TEST_F(PairwiseSwapTest, ASwapGlidesForMovingTimeAndPlacesWhatArrivesHome) {
    loadSwaps("");
    // e3 on place 0 with e0 on place 1: e0 comes home, e3 goes on.
    click(onPlace(0), kMiddleY);
    click(onPlace(1), kMiddleY);
    SuperSwapMinigameViewExtension* m = swaps();
    EXPECT_EQ(m->getFirst(), 3);
    EXPECT_EQ(m->getSecond(), 0);
    EXPECT_EQ(element(0).moving, 1);
    EXPECT_FLOAT_EQ(element(0).target.x, kPlaceX[0]);
    EXPECT_FLOAT_EQ(element(3).target.x, kPlaceX[1]);
    // While they glide their children lie at the very bottom, one below the other.
    EXPECT_FLOAT_EQ(node("e0_sel")->getPosZ(), -100000.0f);
    EXPECT_FLOAT_EQ(node("e0_box")->getPosZ(), -100002.0f);
    idle(28);
    EXPECT_GT(x("e0"), kPlaceX[0] + 10);
    EXPECT_LT(x("e0"), kPlaceX[1] - 10);
    // Another element is not chosen while they glide; empty space clears the selection and
    // the glide goes on.
    EXPECT_EQ(release(onPlace(2), kMiddleY), 1);
    EXPECT_EQ(m->getFirst(), 3);
    EXPECT_EQ(release(700, kMiddleY), kNotTaken);
    EXPECT_EQ(m->getFirst(), -1);
    EXPECT_EQ(element(0).moving, 1);
    ASSERT_TRUE(idleUntil([&] { return settled(); }, 60));
    idle(1);
    EXPECT_FLOAT_EQ(x("e0"), kPlaceX[0]);
    EXPECT_FLOAT_EQ(x("e3"), kPlaceX[1]);
    EXPECT_EQ(element(0).placed, 1);
    EXPECT_EQ(element(3).placed, 0);
    EXPECT_TRUE(node("e0_home")->isPlaying());
    EXPECT_FALSE(node("e3_home")->isPlaying());
    EXPECT_EQ(shownFrame("e0_sel"), 0);
    EXPECT_FALSE(node("e0_sel")->isPlaying());
    // At rest the children are laid from the element's own depth down.
    EXPECT_FLOAT_EQ(node("e0_sel")->getPosZ(), 3.0f);
    EXPECT_FLOAT_EQ(node("e0_box")->getPosZ(), 1.0f);
    // A placed element is taken but never chosen again.
    EXPECT_EQ(release(onPlace(0), kMiddleY), 1);
    EXPECT_EQ(m->getFirst(), -1);
    EXPECT_FALSE(m->isSolved());
}

TEST_F(PairwiseSwapTest, AfterTheSelectionIsClearedMidGlideNothingIsChosenUntilItEnds) {
    loadSwaps("");
    click(onPlace(0), kMiddleY);
    click(onPlace(1), kMiddleY);
    idle(10);
    EXPECT_EQ(release(700, kMiddleY), kNotTaken);
    ASSERT_EQ(swaps()->getFirst(), -1);
    ASSERT_EQ(element(0).moving, 1);
    // e1 on place 2: taken, never chosen while the others glide.
    EXPECT_EQ(release(onPlace(2), kMiddleY), 1);
    EXPECT_EQ(swaps()->getFirst(), -1);
    idle(24);
    EXPECT_EQ(release(onPlace(2), kMiddleY), 1);
    EXPECT_EQ(swaps()->getFirst(), -1) << "still gliding";
    ASSERT_TRUE(idleUntil([&] { return settled(); }, 60));
    EXPECT_EQ(release(onPlace(2), kMiddleY), 1);
    EXPECT_EQ(swaps()->getFirst(), 1) << "chosen once the glide has ended";
}

struct MovingTimeCase {
    const char* movingTime;
    int minFrames, maxFrames;
};

class PairwiseSwapMovingTimeTest : public PairwiseSwapTest, public ::testing::WithParamInterface<MovingTimeCase> {};

TEST_P(PairwiseSwapMovingTimeTest, SetsHowLongTheGlideTakes) {
    const MovingTimeCase& c = GetParam();
    loadSwaps(key("movingTime", c.movingTime));
    click(onPlace(0), kMiddleY);
    click(onPlace(1), kMiddleY);
    int frames = 0;
    while (!settled() && frames < 300) {
        idle(1);
        ++frames;
    }
    EXPECT_GE(frames, c.minFrames);
    EXPECT_LE(frames, c.maxFrames);
    idle(1);
    EXPECT_FLOAT_EQ(x("e0"), kPlaceX[0]);
    EXPECT_EQ(element(0).placed, 1);
}

// No time to move in, or less than none, arrives at once instead of never.
INSTANTIATE_TEST_SUITE_P(Times, PairwiseSwapMovingTimeTest,
                         ::testing::Values(MovingTimeCase{"0", 0, 1}, MovingTimeCase{"-3", 0, 1},
                                           MovingTimeCase{"1", 55, 60}, MovingTimeCase{"2", 112, 120}),
                         [](const ::testing::TestParamInfo<MovingTimeCase>& info) {
                             const std::string seconds = info.param.movingTime;
                             return seconds[0] == '-' ? "minus" + seconds.substr(1) : "seconds" + seconds;
                         });

TEST_F(PairwiseSwapTest, TheFirstSelectionAgainIsItsOwnPartner) {
    loadSwaps("");
    EXPECT_EQ(release(onPlace(1), kMiddleY), 1);
    EXPECT_EQ(release(onPlace(1), kMiddleY), 1);
    EXPECT_EQ(swaps()->getFirst(), -1) << "cleared by the update of the same frame";
    EXPECT_EQ(element(0).moving, 0);
    EXPECT_FLOAT_EQ(x("e0"), kPlaceX[1]);
    EXPECT_EQ(element(0).placed, 0);
}

TEST_F(PairwiseSwapTest, AnElementStartingAtHomeIsPlacedOnTheFirstUpdate) {
    // e0 and e2 start at home; e3 and e1 stand on each other's places.
    loadSwaps("", fourElements(), {{"e0", 100, 100}, {"e1", 200, 400}, {"e2", 300, 300}, {"e3", 400, 200}});
    EXPECT_EQ(element(0).placed, 0);
    idle(1);
    EXPECT_EQ(element(0).placed, 1);
    EXPECT_EQ(element(2).placed, 1);
    EXPECT_TRUE(node("e2_home")->isPlaying());
    EXPECT_EQ(element(1).placed, 0);
    swap(1, 3);
    EXPECT_FLOAT_EQ(x("e1"), kPlaceX[1]);
    EXPECT_FLOAT_EQ(x("e3"), kPlaceX[3]);
    EXPECT_TRUE(swaps()->isSolved());
}

TEST_F(PairwiseSwapTest, AGlideAcrossARightPlacePlacesNothing) {
    // e1 (home on place 1) glides from place 2 to place 0, through its own place.
    loadSwaps("", fourElements(), {{"e0", 100, 200}, {"e1", 200, 300}, {"e2", 300, 100}, {"e3", 400, 400}});
    swap(2, 0);
    EXPECT_FLOAT_EQ(x("e1"), kPlaceX[0]);
    EXPECT_EQ(element(1).placed, 0);
    EXPECT_FALSE(node("e1_home")->isPlaying());
    EXPECT_EQ(element(2).placed, 1);
}

TEST_F(PairwiseSwapTest, SolvedPlaysTheFinishNodeAndFinishesOnceWithoutTheLockTimer) {
    loadSwaps("");
    swap(0, 1);
    swap(1, 2);
    EXPECT_EQ(finishCalls(), 0);
    EXPECT_FALSE(node("done")->isPlaying());
    swap(2, 3);
    ASSERT_TRUE(swaps()->isSolved());
    EXPECT_TRUE(swaps()->isFinishStarted());
    EXPECT_TRUE(node("done")->isPlaying());
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 70));
    EXPECT_EQ(swaps()->mFinished, 1);
    idle(120);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_TRUE(lockRaises().empty());
    EXPECT_EQ(shownFrame("done"), 24);

    // Entered again: still placed, the right-place nodes' second children playing, the
    // finish node held at its end, finish not called again.
    reenter();
    idle(2);
    EXPECT_TRUE(swaps()->isSolved());
    EXPECT_TRUE(node("e1_home_b")->isPlaying());
    EXPECT_FALSE(node("e1_home_a")->isPlaying());
    EXPECT_EQ(shownFrame("done"), 24);
    idle(120);
    EXPECT_EQ(finishCalls(), 0);
}

class PairwiseSwapSkipTest : public PairwiseSwapTest, public ::testing::WithParamInterface<const char*> {};

// The class does not read "enableHint": a skip always finishes, solved or not.
TEST_P(PairwiseSwapSkipTest, FinishesWhateverEnableHintSays) {
    const std::string enableHint = GetParam();
    loadSwaps(enableHint.empty() ? std::string() : key("enableHint", enableHint));
    swap(0, 1);
    swaps()->mSkipRequested = 1;
    idle(1);
    EXPECT_TRUE(node("done")->isPlaying());
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 70));
    EXPECT_FALSE(swaps()->isSolved());
}

INSTANTIATE_TEST_SUITE_P(EnableHint, PairwiseSwapSkipTest, ::testing::Values("", "false", "true"));

TEST_F(PairwiseSwapTest, EnteredAgainTheElementsStayWhereTheySwappedAndStaySolvable) {
    loadSwaps("");
    swap(0, 1);
    ASSERT_EQ(element(0).placed, 1);
    reenter();
    idle(1);
    // Back on the scattered layout, e0 would stand placed on e1's place for good.
    EXPECT_FLOAT_EQ(x("e0"), kPlaceX[0]);
    EXPECT_FLOAT_EQ(x("e3"), kPlaceX[1]);
    EXPECT_FLOAT_EQ(x("e1"), kPlaceX[2]);
    EXPECT_TRUE(node("e0_home_b")->isPlaying());
    EXPECT_FALSE(node("e3_home_b")->isPlaying());
    swap(1, 2);
    swap(2, 3);
    EXPECT_TRUE(swaps()->isSolved());
}

TEST_F(PairwiseSwapTest, LeavingMidGlideEndsTheSwapWhereItWasGoing) {
    loadSwaps("");
    click(onPlace(0), kMiddleY);
    click(onPlace(1), kMiddleY);
    idle(20);
    ASSERT_EQ(element(0).moving, 1);
    reenter();
    EXPECT_EQ(element(0).moving, 0);
    EXPECT_EQ(swaps()->getFirst(), -1);
    EXPECT_FLOAT_EQ(x("e0"), kPlaceX[0]);
    EXPECT_FLOAT_EQ(x("e3"), kPlaceX[1]);
    idle(1);
    EXPECT_EQ(element(0).placed, 1);
    EXPECT_EQ(release(onPlace(1), kMiddleY), 1);
    EXPECT_EQ(swaps()->getFirst(), 3);
}

TEST_F(PairwiseSwapTest, NodesTheSceneLacksAreLoggedAndLeftOut) {
    LogCapture log;
    const std::string entries = list(
        "elements", {elementEntry("ghost"), elementEntry("e0"), elementEntry("e1"),
                     key("node", "e2") + key("selectNode", "nosel") + key("AABBNode", "e2_box"), elementEntry("e3")});
    loadSwaps("", entries);
    EXPECT_TRUE(log.contains("Can't find ghost in puzzle_root"));
    EXPECT_TRUE(log.contains("Can't find nosel in e2"));
    EXPECT_EQ(swaps()->getElements()[0].node, nullptr);
    // e2 without its select node still swaps (list index 3, on place 3).
    swap(3, 2);
    EXPECT_FLOAT_EQ(x("e2"), kPlaceX[2]);
    EXPECT_EQ(swaps()->getElements()[3].placed, 1);
    // The missing element is never placed: only a skip finishes.
    swap(0, 1);
    swap(1, 3);
    EXPECT_FALSE(swaps()->isSolved());
}

}  // namespace
