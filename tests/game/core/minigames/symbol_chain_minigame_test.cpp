#include "minigames/symbol_chain_minigame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

// The view's answer to a release that neither the minigame nor a trigger took.
constexpr int32_t kNotTaken = 2;

using HOG::QueueMinigameViewExtension;
using minigametest::Button;
using minigametest::key;
using minigametest::Piece;

// A 3x3 grid of 60x60 symbols, 10 apart; the symbol in row r, column c is of type
// (r + c) % 3 and a child of type node "t<type>":
//   0 1 2
//   1 2 0
//   2 0 1
constexpr float kLeft = 100.0f, kTop = 100.0f, kPitch = 70.0f, kSize = 60.0f;

float cellX(int c) { return kLeft + kPitch * static_cast<float>(c) + kSize / 2; }
float cellY(int r) { return kTop + kPitch * static_cast<float>(r) + kSize / 2; }
std::string cell(int r, int c) { return "s" + std::to_string(r) + std::to_string(c); }

// A list whose entries carry their values: <name><v0 v="a"/>...</name>.
std::string values(const std::string& name, const std::vector<std::string>& entries) {
    std::string text = "<" + name + ">";
    for (size_t i = 0; i < entries.size(); ++i) text += key("v" + std::to_string(i), entries[i]);
    return text + "</" + name + ">";
}
// A list of such lists.
std::string nested(const std::string& name, const std::vector<std::vector<std::string>>& entries) {
    std::string text = "<" + name + ">";
    for (size_t i = 0; i < entries.size(); ++i) text += values("v" + std::to_string(i), entries[i]);
    return text + "</" + name + ">";
}

const std::string kTypes = values("types", {"t0", "t1", "t2"});
// 0 1 2 along the top row, then 1 0 (row 2's right end going left).
const std::string kCombinations = nested("combinations", {{"0", "1", "2"}, {"1", "0"}}) +
                                  nested("symbolsGlow", {{"g0_0", "g0_1", "g0_2"}, {"g1_0", "g1_1"}}) +
                                  values("combinationAnim", {"anim0", "anim1"});

class SymbolChainTest : public minigametest::MinigameViewTest {
protected:
    void loadChain(const std::string& keys, const std::string& combinations = kCombinations,
                   const std::string& types = kTypes) {
        std::vector<Piece> pieces;
        for (int t = 0; t < 3; ++t) pieces.push_back({"t" + std::to_string(t), 0, 0, 0, 0, {}, ""});
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                pieces.push_back({cell(r, c),
                                  kLeft + kPitch * c,
                                  kTop + kPitch * r,
                                  kSize,
                                  kSize,
                                  {0, 10, 12},
                                  "t" + std::to_string((r + c) % 3)});
            }
        }
        for (const char* glow : {"g0_0", "g0_1", "g0_2", "g1_0", "g1_1"})
            pieces.push_back({glow, 600, 100, 20, 20, {}, ""});
        pieces.push_back({"anim0", 600, 300, 20, 20, {0, 5}, ""});
        pieces.push_back({"anim1", 650, 300, 20, 20, {0, 5}, ""});
        pieces.push_back({"done", 800, 400, 100, 100, {0, 24}, ""});
        pieces.push_back({"symbols_click_snd1", 0, 0, 1, 1, {0, 5}, ""});
        load("QueueMinigameViewExtension",
             key("finish", "done") + key("clickSound", "symbols_click_snd1") + types + combinations + keys, pieces);
        enter();
    }
    QueueMinigameViewExtension* chain() { return minigame<QueueMinigameViewExtension>(); }
    int32_t pick(int r, int c) { return click(cellX(c), cellY(r)); }
    bool lit(const char* glow) { return node(glow)->isEnabled(); }
    std::vector<bool> glows() {
        std::vector<bool> out;
        for (const char* g : {"g0_0", "g0_1", "g0_2", "g1_0", "g1_1"}) out.push_back(lit(g));
        return out;
    }
    // The cells whose symbols show the select frame, row by row.
    std::string selected() {
        std::string out;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) out += shownFrame(cell(r, c)) == 10 ? 'x' : '.';
        }
        return out;
    }
};

TEST_F(SymbolChainTest, ReadsItsKeysAndListsTheSymbolsByType) {
    loadChain("");
    QueueMinigameViewExtension* m = chain();
    EXPECT_FLOAT_EQ(m->getFinishDelay(), 3.0f);
    EXPECT_FLOAT_EQ(m->getFinishTime(), 2.0f);
    EXPECT_EQ(m->getSelectFrame(), 10);
    EXPECT_EQ(m->getSelectCount(), 5);
    // The click sound's name may be 18 characters long here.
    EXPECT_EQ(m->getClickSoundNode(), node("symbols_click_snd1"));
    ASSERT_EQ(m->getSymbols().size(), 3u);
    for (size_t t = 0; t < 3; ++t) {
        ASSERT_EQ(m->getSymbols()[t].size(), 3u);
        EXPECT_EQ(m->getSymbols()[t][0].type, static_cast<int32_t>(t));
    }
    // Type 1's symbols in child order: rows 0, 1, 2.
    EXPECT_EQ(m->getSymbols()[1][0].node, node(cell(0, 1)));
    EXPECT_EQ(m->getSymbols()[1][1].node, node(cell(1, 0)));
    EXPECT_FLOAT_EQ(m->getSymbols()[1][1].rect.left, kLeft);
    EXPECT_FLOAT_EQ(m->getSymbols()[1][1].rect.bottom, kTop + kPitch + kSize);
    ASSERT_EQ(m->getCombinations().size(), 2u);
    EXPECT_EQ(m->getCombinations()[0].types, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(m->getCombinations()[1].glows.size(), 2u);
    EXPECT_EQ(glows(), std::vector<bool>(5, false)) << "glows start dark";
    EXPECT_FALSE(m->isSolved());
}

TEST_F(SymbolChainTest, TheFinishNameIsCutAtFifteenCharacters) {
    load("QueueMinigameViewExtension", key("finish", "symbols_done_node_long"), {});
    EXPECT_STREQ(chain()->getFinishName(), "symbols_done_no");
}

// Each step of a click sequence: the answer, the chain, the selected cells and the glows.
TEST_F(SymbolChainTest, ClicksBuildChainsOnReleaseOnly) {
    loadChain("");
    struct Step {
        const char* what;
        Button input;
        int r, c;
        int32_t answer;  // on a release
        size_t chain;
        const char* selected;
        std::vector<bool> glows;
        bool sound;
    };
    const std::vector<bool> dark(5, false);
    const Step steps[] = {
        {"a press takes nothing", Button::kPress, 0, 0, 0, 0, ".........", dark, false},
        {"holding takes nothing", Button::kHold, 0, 0, 0, 0, ".........", dark, false},
        {"the release starts a chain", Button::kRelease, 0, 0, 1, 1, "x........", {1, 0, 0, 0, 0}, true},
        {"a neighbour goes on with it", Button::kRelease, 0, 1, 1, 2, "xx.......", {1, 1, 0, 0, 0}, true},
        {"a far symbol starts a chain of its own, which begins nothing", Button::kRelease, 2, 0, 1, 1, "......x..",
         dark, true},
        {"empty space clears everything", Button::kRelease, -5, 8, kNotTaken, 0, ".........", dark, false},
        {"a chain begun again", Button::kRelease, 0, 0, 1, 1, "x........", {1, 0, 0, 0, 0}, true},
        {"a selected symbol is not taken: the chain is cleared", Button::kRelease, 0, 0, kNotTaken, 0, ".........",
         dark, false},
        {"type 1 begins the second combination", Button::kRelease, 1, 0, 1, 1, "...x.....", {0, 0, 0, 1, 0}, true},
        {"the right-click is not the puzzle's", Button::kRight, 1, 1, 0, 1, "...x.....", {0, 0, 0, 1, 0}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        node("symbols_click_snd1")->stop(true);
        const float x = s.c < 0 || s.c > 2 ? 900.0f : cellX(s.c);
        const float y = s.r < 0 || s.r > 2 ? 500.0f : cellY(s.r);
        // A release comes with its own press there, or the view would see a drag.
        const int32_t answer = s.input == Button::kRelease ? click(x, y) : button(s.input, x, y);
        if (s.input == Button::kRelease) {
            EXPECT_EQ(answer, s.answer);
        }
        EXPECT_EQ(chain()->getChain().size(), s.chain);
        EXPECT_EQ(chain()->getChainLength(), static_cast<int32_t>(s.chain));
        EXPECT_EQ(selected(), s.selected);
        EXPECT_EQ(glows(), s.glows);
        EXPECT_EQ(node("symbols_click_snd1")->isPlaying(), s.sound);
    }
}

struct AdjacencyCase {
    int r0, c0, r1, c1;
    bool adjacent;
};

class SymbolChainAdjacencyTest : public SymbolChainTest, public ::testing::WithParamInterface<AdjacencyCase> {};

// The pair is a combination: it completes only when the second symbol is next to the first.
TEST_P(SymbolChainAdjacencyTest, OnlyASideNeighbourGoesOnWithTheChain) {
    const AdjacencyCase& a = GetParam();
    loadChain("", nested("combinations", {{std::to_string((a.r0 + a.c0) % 3), std::to_string((a.r1 + a.c1) % 3)}}));
    pick(a.r0, a.c0);
    pick(a.r1, a.c1);
    EXPECT_EQ(chain()->getCombinations()[0].done != 0, a.adjacent);
    EXPECT_EQ(chain()->getChain().size(), a.adjacent ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Neighbours, SymbolChainAdjacencyTest,
                         ::testing::Values(AdjacencyCase{0, 0, 0, 1, true}, AdjacencyCase{0, 1, 0, 0, true},
                                           AdjacencyCase{0, 0, 1, 0, true}, AdjacencyCase{1, 0, 0, 0, true},
                                           AdjacencyCase{0, 0, 1, 1, false}, AdjacencyCase{0, 0, 0, 2, false},
                                           AdjacencyCase{2, 2, 0, 0, false}));

// The probe reaches one whole size from the middle, edges included: a gap of half a size
// is still next to it, a hair more is not.
TEST_F(SymbolChainTest, TheProbeReachesOneSizeFromTheMiddle) {
    for (const float gap : {30.0f, 31.0f}) {
        SCOPED_TRACE(gap);
        load("QueueMinigameViewExtension",
             kTypes.substr(0, kTypes.find("<v2")) + "</types>" + nested("combinations", {{"0", "1"}}),
             {{"t0", 0, 0, 0, 0, {}, ""},
              {"t1", 0, 0, 0, 0, {}, ""},
              {"left", 100, 100, 60, 60, {0, 10}, "t0"},
              {"right", 160 + gap, 100, 60, 60, {0, 10}, "t1"}});
        enter();
        click(130, 130);
        click(190 + gap, 130);
        EXPECT_EQ(chain()->getCombinations()[0].done != 0, gap <= 30.0f);
        leave();
    }
}

TEST_F(SymbolChainTest, ACompleteChainStaysAndCompletesAgainUntilItGrowsPastEveryCombination) {
    loadChain("");
    QueueMinigameViewExtension* m = chain();
    pick(0, 0);
    pick(0, 1);
    EXPECT_EQ(pick(0, 2), 1);
    EXPECT_EQ(m->getCombinations()[0].done, 1);
    EXPECT_TRUE(node("anim0")->isPlaying());
    EXPECT_FALSE(node("anim1")->isPlaying());
    EXPECT_EQ(glows(), std::vector<bool>(5, false)) << "a completed combination's glows go dark";
    EXPECT_EQ(selected(), "xxx......") << "the chain stays";
    // The next neighbour completes it again, then only the newest symbol stays.
    node("anim0")->stop(true);
    EXPECT_EQ(pick(1, 2), 1);
    EXPECT_TRUE(node("anim0")->isPlaying());
    EXPECT_EQ(selected(), ".....x...");
    ASSERT_EQ(m->getChain().size(), 1u);
    EXPECT_FALSE(m->isSolved());
    // 1 then 0 from the bottom right corner completes the other one.
    pick(2, 2);
    EXPECT_EQ(glows(), (std::vector<bool>{0, 0, 0, 1, 0}));
    pick(2, 1);
    EXPECT_TRUE(node("anim1")->isPlaying());
    EXPECT_TRUE(m->isSolved());
}

struct SelectCountCase {
    const char* selectCount;
    int longest;
};

class SymbolChainSelectCountTest : public SymbolChainTest, public ::testing::WithParamInterface<SelectCountCase> {};

// A snake through the grid that one long combination spells: the click after the longest
// chain deselects it and starts over with the newest symbol.
TEST_P(SymbolChainSelectCountTest, TheClickPastTheLongestChainStartsANewOne) {
    const SelectCountCase& s = GetParam();
    loadChain(s.selectCount[0] != '\0' ? key("selectCount", s.selectCount) : std::string(),
              nested("combinations", {{"0", "1", "2", "0", "2", "1", "0"}}));
    const int path[][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}, {2, 0}};
    for (int i = 0; i < s.longest; ++i) pick(path[i][0], path[i][1]);
    EXPECT_EQ(chain()->getChain().size(), static_cast<size_t>(s.longest));
    pick(path[s.longest][0], path[s.longest][1]);
    ASSERT_EQ(chain()->getChain().size(), 1u);
    EXPECT_EQ(chain()->getChainLength(), 1);
    std::string expected(9, '.');
    expected[static_cast<size_t>(path[s.longest][0] * 3 + path[s.longest][1])] = 'x';
    EXPECT_EQ(selected(), expected);
}

INSTANTIATE_TEST_SUITE_P(Counts, SymbolChainSelectCountTest,
                         ::testing::Values(SelectCountCase{"", 5}, SelectCountCase{"3", 3}, SelectCountCase{"1", 1}));

struct FinishCase {
    const char* what;
    std::string keys;
    int startFrame;   // the finish node starts playing after this many frames; -1 never
    int finishFrame;  // finish is called after this many frames
    std::vector<std::string> locks;
};

class SymbolChainFinishTest : public SymbolChainTest, public ::testing::WithParamInterface<FinishCase> {};

// No combinations: solved at once. finishDelay times the finish node, finishTime the end;
// with the defaults the end comes first, and the node is then only held at its end.
TEST_P(SymbolChainFinishTest, TheFinishNodeWaitsForTheDelayAndTheEndForTheFinishTime) {
    const FinishCase& f = GetParam();
    loadChain(f.keys, "");
    ASSERT_TRUE(chain()->isSolved());
    int started = -1;
    int finished = -1;
    for (int frame = 1; frame <= 300 && (finished < 0 || (f.startFrame >= 0 && started < 0)); ++frame) {
        idle(1);
        if (started < 0 && chain()->isFinishStarted()) started = frame;
        if (finished < 0 && finishCalls() == 1) finished = frame;
    }
    if (f.startFrame < 0) {
        EXPECT_EQ(started, -1);
    } else {
        EXPECT_NEAR(started, f.startFrame, 1);
    }
    EXPECT_NEAR(finished, f.finishFrame, 1);
    idle(60);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_EQ(shownFrame("done"), 24);
    EXPECT_EQ(lockRaises(), f.locks);
}

INSTANTIATE_TEST_SUITE_P(
    Times, SymbolChainFinishTest,
    ::testing::Values(FinishCase{"defaults", "", -1, 120, {}},
                      FinishCase{
                          "delay first", key("finishDelay", "0.5") + key("finishTime", "1"), 31, 60, {"lock 10"}},
                      FinishCase{"no delay", key("finishDelay", "0"), 1, 120, {"lock 20"}}),
    [](const ::testing::TestParamInfo<FinishCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name) ch = ch == ' ' ? '_' : ch;
        return name;
    });

struct SkipCase {
    const char* enableHint;
    bool finishes;
};

class SymbolChainSkipTest : public SymbolChainTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SymbolChainSkipTest, ASkipFinishesOnlyWithHintsOn) {
    const SkipCase& s = GetParam();
    loadChain(s.enableHint[0] != '\0' ? key("enableHint", s.enableHint) : std::string());
    pick(0, 0);
    chain()->mSkipRequested = 1;
    idle(200);
    EXPECT_EQ(finishCalls(), s.finishes ? 1 : 0);
    for (const auto& combination : chain()->getCombinations()) EXPECT_EQ(combination.done != 0, s.finishes);
    EXPECT_EQ(chain()->isSolved(), s.finishes);
}

INSTANTIATE_TEST_SUITE_P(EnableHint, SymbolChainSkipTest,
                         ::testing::Values(SkipCase{"", true}, SkipCase{"true", true}, SkipCase{"false", false}));

TEST_F(SymbolChainTest, EnteringAgainMakesTheSymbolsAfreshAndKeepsTheCompletedCombinations) {
    loadChain(key("finishDelay", "0.5"));
    QueueMinigameViewExtension* m = chain();
    pick(0, 0);
    pick(0, 1);
    pick(0, 2);
    pick(2, 2);
    ASSERT_EQ(m->getCombinations()[0].done, 1);
    // A second activation of the same scene lists every symbol once.
    view->activate();
    for (const auto& symbols : m->getSymbols()) EXPECT_EQ(symbols.size(), 3u);
    leave();
    for (const auto& symbols : m->getSymbols()) EXPECT_TRUE(symbols.empty()) << "emptied at unload";
    enter();
    for (const auto& symbols : m->getSymbols()) EXPECT_EQ(symbols.size(), 3u);
    EXPECT_TRUE(m->getChain().empty());
    EXPECT_EQ(selected(), ".........");
    EXPECT_EQ(m->getCombinations()[0].done, 1);
    EXPECT_EQ(m->getCombinations()[1].done, 0);
    // The chain begun before leaving is gone: 1 then 0 is needed afresh.
    pick(2, 1);
    EXPECT_EQ(m->getCombinations()[1].done, 0);
    pick(2, 2);
    pick(2, 1);
    ASSERT_TRUE(m->isSolved());
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 200));
    EXPECT_EQ(lockRaises(), (std::vector<std::string>{"lock 20"}));

    // Solved, it stays so: the finish node held at its end, nothing run again.
    leave();
    enter();
    idle(2);
    EXPECT_EQ(shownFrame("done"), 24);
    idle(200);
    EXPECT_EQ(finishCalls(), 0);
    EXPECT_TRUE(lockRaises().empty());
}

TEST_F(SymbolChainTest, NodesTheSceneLacksAndIndicesOutOfRangeAreLeftOut) {
    LogCapture log;
    loadChain(key("selectCount", "0"),
              nested("combinations", {{"0", "7"}, {"-1"}, {"1", "2"}}) +
                  nested("symbolsGlow", {{"g0_0", "ghost_glow"}, {}, {}, {"g1_0"}}) +
                  values("combinationAnim", {"ghost_anim"}),
              values("types", {"t0", "ghost_type", "t2"}));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node ghost_type"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node ghost_glow"));
    EXPECT_FALSE(log.contains("MINIGAME puzzle_scene. Can't find node ghost_anim")) << "animations are not reported";
    QueueMinigameViewExtension* m = chain();
    ASSERT_EQ(m->getSymbols().size(), 3u);
    EXPECT_TRUE(m->getSymbols()[1].empty());
    EXPECT_EQ(m->getCombinations()[0].glows.size(), 2u);
    // Type 1's symbols are not the puzzle's; a chain never grows past one with selectCount 0.
    EXPECT_EQ(pick(0, 1), kNotTaken);
    EXPECT_EQ(pick(0, 0), 1);
    EXPECT_EQ(pick(1, 1), 1);
    EXPECT_EQ(m->getChain().size(), 1u);
    EXPECT_FALSE(m->isSolved());
}

}  // namespace
