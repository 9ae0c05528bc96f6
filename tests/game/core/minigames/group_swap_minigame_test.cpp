/*
 * Plays the group swap minigame through its view with simulated clicks and frames, and checks what
 * it does to the places, the selection, the frames shown and the finish. A table of entries is
 * turned both into the minigame's key text and into scene nodes, so the two describe the same
 * layout. Tests then click on a place, let frames pass until no element has a pending place, and
 * compare the model's place numbers with the nodes' positions. Leaving and entering the view again
 * checks which state survives a freshly loaded scene.
 */
#include "minigames/group_swap_minigame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

// The view's answer to a release that neither the minigame nor a trigger took.
constexpr int32_t kNotTaken = 2;

using HOG::SwapGroupsViewExtension;
using minigametest::Button;
using minigametest::key;
using minigametest::list;
using minigametest::Piece;

// Four places in a row. Group 1: g0 on place 1 and g2 on place 3 belong on each other's;
// group 2: g1 on place 2 and g3 on place 4 likewise.
const float kPlaceX[5] = {0.0f, 100.0f, 200.0f, 300.0f, 400.0f};
constexpr float kPlaceY = 100.0f;
// Faces 50 wide on places 100 apart leave gaps of 50, so a click in the middle of one face does
// not reach its neighbour.
constexpr float kFace = 50.0f;

// One element as both the key text and the scene need it. Places count from 1, matching the
// indexes of kPlaceX; the position in the list is the index that getFirst() and getSecond()
// report.
struct Entry {
    const char* node;
    int group, current, correct;
    // Where its node stands; 0 puts it on its current place.
    float x = 0.0f;
};

// Each entry becomes one body of the "elements" list, in the given order, which the tests rely on
// when they name an element by index.
std::string elements(const std::vector<Entry>& entries) {
    std::vector<std::string> bodies;
    for (const Entry& e : entries) {
        bodies.push_back(key("node", e.node) + key("group", std::to_string(e.group)) +
                         key("current_position", std::to_string(e.current)) +
                         key("correct_position", std::to_string(e.correct)));
    }
    return list("elements", bodies);
}

// Two exchanges solve this layout: places 1 and 3 for group 1, then 2 and 4 for group 2. After
// just one of them the other group is still wrong.
const std::vector<Entry> kFour = {{"g0", 1, 1, 3}, {"g1", 2, 2, 4}, {"g2", 1, 3, 1}, {"g3", 2, 4, 2}};

class GroupSwapTest : public minigametest::MinigameViewTest {
protected:
    // Each element "gN" a holder on its place whose first child is its face (the hit box,
    // and the frames it shows); "bare" a node without children; "ghost" not in the scene.
    void loadGroups(const std::string& keys, const std::vector<Entry>& entries = kFour) {
        std::vector<Piece> pieces;
        for (const Entry& e : entries) {
            const std::string name = e.node;
            // Guards the lookup in kPlaceX, which ends at index 4. An entry on place 5 without its
            // own x stands at 600, clear of the row.
            const bool onAPlace = e.current >= 1 && e.current <= 4;
            const float at = e.x != 0.0f ? e.x : onAPlace ? kPlaceX[e.current] : 600.0f;
            if (name == "bare") pieces.push_back({name, at, kPlaceY, 30, 30, {0, 15}, ""});
            // "ghost" also begins with g, so it has to be excluded by name; it stays in the key
            // text but gets no node.
            if (name[0] != 'g' || name == "ghost") continue;
            // The holder has no size of its own, so a hit on the element can come only from its
            // children.
            pieces.push_back({name, at, kPlaceY, 0, 0, {}, ""});
            pieces.push_back({name + "_face", 0, 0, kFace, kFace, {0, 15}, name});
            // A second, smaller child, there to show that a selection's frame reaches more than
            // the face.
            pieces.push_back({name + "_mark", 0, 0, 5, 5, {0, 15}, name});
        }
        pieces.push_back({"done", 700, 400, 100, 100, {0, 24}, ""});
        // The test's keys come first: the first of a name is the one read.
        load("SwapGroupsViewExtension", keys + key("finish", "done") + key("finishTime", "1") + elements(entries),
             pieces);
        enter();
    }
    SwapGroupsViewExtension* groups() { return minigame<SwapGroupsViewExtension>(); }
    const SwapGroupsViewExtension::Element& element(int i) { return groups()->getElements()[i]; }
    // The holder stands at the face's left edge, so half a face is added: place 1 gives 100 + 25 =
    // 125.
    static float onPlace(int p) { return kPlaceX[p] + kFace / 2; }
    static constexpr float kMiddleY = kPlaceY + kFace / 2;
    float x(const std::string& name) { return node(name)->getWorldPosition().x; }
    // A pendingPosition of -1 means that no glide is under way for that element; a swap is over
    // once this holds for the whole list.
    bool settled() {
        for (const auto& e : groups()->getElements()) {
            if (e.pendingPosition != -1) return false;
        }
        return true;
    }
    // Expects nothing to be selected beforehand, since the first click would otherwise act on the
    // old selection. The ASSERT ends just this helper: when the wait of 60 frames runs out, the
    // failure is recorded but the calling test goes on.
    void swap(int fromPlace, int toPlace) {
        click(onPlace(fromPlace), kMiddleY);
        click(onPlace(toPlace), kMiddleY);
        ASSERT_TRUE(idleUntil([&] { return settled(); }, 60));
    }
};

TEST_F(GroupSwapTest, ReadsItsKeysWithMissingValuesAsZero) {
    const std::string longName(40, 'f');
    std::vector<Entry> entries = kFour;
    loadGroups(key("finish", longName) + key("enableHint", "false"), entries);
    SwapGroupsViewExtension* m = groups();
    // The finish name is 63 characters wide here; the common 31 is not the limit.
    EXPECT_EQ(std::string(m->getLongFinishName()), longName);
    EXPECT_EQ(m->mEnableHint, 0);
    ASSERT_EQ(m->getElements().size(), 4u);
    EXPECT_EQ(element(2).group, 1);
    EXPECT_EQ(element(2).currentPosition, 3);
    EXPECT_EQ(element(2).correctPosition, 1);
    EXPECT_FLOAT_EQ(element(2).position.x, kPlaceX[3]);
    EXPECT_FALSE(m->isSolved());
}

// The view is loaded but not entered and the scene has no pieces, so these values come from the
// key text and the defaults alone.
TEST_F(GroupSwapTest, DefaultsAndAnEntryWithoutValues) {
    load("SwapGroupsViewExtension", list("elements", {key("node", "g0")}), {});
    SwapGroupsViewExtension* m = groups();
    EXPECT_FLOAT_EQ(m->getFinishTime(), 5.0f);
    EXPECT_EQ(m->mEnableHint, 1);
    ASSERT_EQ(m->getElements().size(), 1u);
    EXPECT_EQ(element(0).group, 0);
    EXPECT_EQ(element(0).currentPosition, 0);
    EXPECT_EQ(element(0).correctPosition, 0);
    EXPECT_TRUE(m->isSolved()) << "0 stands on 0";
}

// Each step of a click sequence: the view's answer and the selection after it.
TEST_F(GroupSwapTest, ClicksSelectWithinAGroupOnReleaseOnly) {
    loadGroups("");
    struct Step {
        const char* what;
        Button input;
        int place;
        int32_t answer;
        int32_t first;
        int g0Frame, g1Frame;
    };
    // The rows build on one another: each starts with the selection the row before left, so they
    // can't be reordered or removed singly.
    const Step steps[] = {
        {"a press takes nothing", Button::kPress, 1, 0, -1, 0, 0},
        {"the right button takes nothing", Button::kRight, 1, 0, -1, 0, 0},
        {"the release selects, frame 15", Button::kRelease, 1, 1, 0, 15, 0},
        {"the first again clears it", Button::kRelease, 1, kNotTaken, -1, 0, 0},
        {"selected again", Button::kRelease, 1, 1, 0, 15, 0},
        {"another group takes over, the answer left as it was", Button::kRelease, 2, kNotTaken, 1, 0, 15},
        {"empty space clears", Button::kRelease, 0, kNotTaken, -1, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Place 0 stands for empty space: x 40 lies left of the first face, which begins at 100.
        const int32_t answer = button(s.input, s.place == 0 ? 40.0f : onPlace(s.place), kMiddleY);
        // Only releases have their answer checked; the 0 in the rows for the press and the right
        // button is a filler.
        if (s.input == Button::kRelease) {
            EXPECT_EQ(answer, s.answer);
        }
        EXPECT_EQ(groups()->getFirst(), s.first);
        EXPECT_EQ(groups()->getSecond(), -1);
        EXPECT_EQ(shownFrame("g0_face"), s.g0Frame);
        EXPECT_EQ(shownFrame("g0_mark"), s.g0Frame) << "the frame is shown on the whole element";
        EXPECT_EQ(shownFrame("g1_face"), s.g1Frame);
    }
}

TEST_F(GroupSwapTest, ASwapExchangesThePlaceNumbersOnlyWhenTheGlideEnds) {
    loadGroups("");
    click(onPlace(1), kMiddleY);
    EXPECT_EQ(release(onPlace(3), kMiddleY), 1);
    EXPECT_EQ(groups()->getSecond(), 2);
    EXPECT_EQ(shownFrame("g2_face"), 15);
    EXPECT_EQ(element(0).pendingPosition, 3);
    EXPECT_EQ(element(2).pendingPosition, 1);
    // Stops part way through the glide: g0 is between 120 and 280 on its way from 100 to 300,
    // while its currentPosition is still 1.
    idle(14);
    EXPECT_EQ(element(0).currentPosition, 1);
    EXPECT_GT(x("g0"), kPlaceX[1] + 20);
    EXPECT_LT(x("g0"), kPlaceX[3] - 20);
    // A third element, or empty space, changes nothing while the two glide.
    EXPECT_EQ(release(onPlace(2), kMiddleY), kNotTaken);
    EXPECT_EQ(release(40, kMiddleY), kNotTaken);
    EXPECT_EQ(groups()->getFirst(), 0);
    EXPECT_EQ(groups()->getSecond(), 2);
    ASSERT_TRUE(idleUntil([&] { return settled(); }, 20));
    EXPECT_EQ(element(0).currentPosition, 3);
    EXPECT_EQ(element(2).currentPosition, 1);
    EXPECT_FLOAT_EQ(x("g0"), kPlaceX[3]);
    EXPECT_FLOAT_EQ(x("g2"), kPlaceX[1]);
    EXPECT_EQ(shownFrame("g0_face"), 0);
    EXPECT_EQ(shownFrame("g2_face"), 0);
    EXPECT_EQ(groups()->getFirst(), -1);
    EXPECT_EQ(groups()->getSecond(), -1);
    // The hit boxes went with them.
    EXPECT_EQ(release(onPlace(3), kMiddleY), 1);
    EXPECT_EQ(groups()->getFirst(), 0);
}

// One release at x 125 meets both faces: g0, earlier in the list, becomes the first selection and
// g2 the second, which starts the swap. Both already stand at x 100, so the nodes have no distance
// to cover, yet the place numbers 1 and 2 are still exchanged and that solves the puzzle.
TEST_F(GroupSwapTest, OverlappingElementsAreAllHandledByOneClickInListOrder) {
    // g0 and g2 of one group lie on one another.
    loadGroups("", {{"g0", 1, 1, 2}, {"g2", 1, 2, 1, kPlaceX[1]}});
    EXPECT_EQ(release(onPlace(1), kMiddleY), 1);
    EXPECT_EQ(groups()->getFirst(), 0);
    EXPECT_EQ(groups()->getSecond(), 1);
    ASSERT_TRUE(idleUntil([&] { return settled(); }, 40));
    EXPECT_TRUE(groups()->isSolved());
    EXPECT_FLOAT_EQ(x("g2"), kPlaceX[1]);
}

// "bare" covers 600 to 630 across and 100 to 130 down. The release at (630, 130) is on its far
// corner and still counts, while 631 is one past it.
TEST_F(GroupSwapTest, ANodeWithoutChildrenIsHitByItsOwnSizeEdgesIncluded) {
    loadGroups("", {{"g0", 1, 1, 2}, {"bare", 3, 5, 5, 600.0f}});
    EXPECT_EQ(release(631, 130), kNotTaken);
    EXPECT_EQ(release(630, 130), 1);
    EXPECT_EQ(groups()->getFirst(), 1);
    EXPECT_EQ(shownFrame("bare"), 15);
}

TEST_F(GroupSwapTest, SolvedLocksShowsTheFinishNodesLastFrameAndFinishesOnce) {
    loadGroups("");
    swap(1, 3);
    EXPECT_FALSE(groups()->isLocked());
    swap(2, 4);
    ASSERT_TRUE(groups()->isSolved());
    EXPECT_TRUE(groups()->isLocked());
    EXPECT_EQ(release(onPlace(1), kMiddleY), kNotTaken) << "a solved puzzle refuses clicks";
    EXPECT_EQ(groups()->getFirst(), -1);
    // The finish node is never played; after finishTime it shows its last frame.
    EXPECT_FALSE(node("done")->isPlaying());
    EXPECT_EQ(shownFrame("done"), 0);
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 70));
    EXPECT_EQ(shownFrame("done"), 24);
    EXPECT_FALSE(node("done")->isPlaying());
    EXPECT_TRUE(groups()->isOwnFinished());
    EXPECT_EQ(groups()->mFinished, 0) << "the own byte takes its place";
    // Waits well beyond finishTime once more, so that a second finish call would show up in the
    // count.
    idle(130);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_TRUE(lockRaises().empty());

    // The solved state outlasts the view: on coming back the finish node reaches frame 24 again,
    // but no new finish is reported and clicks are still refused.
    leave();
    enter();
    ASSERT_TRUE(idleUntil([&] { return shownFrame("done") == 24; }, 70));
    EXPECT_EQ(finishCalls(), 0);
    EXPECT_EQ(release(onPlace(1), kMiddleY), kNotTaken);
}

// One value of "enableHint" and whether a skip may then finish the puzzle. A value without
// characters leaves the key out, so the default of 1 applies.
struct SkipCase {
    const char* enableHint;
    bool finishes;
};

// Takes over the fixture's scene and helpers, and adds the parameter.
class GroupSwapSkipTest : public GroupSwapTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(GroupSwapSkipTest, ASkipFinishesOnlyWithHintsEnabled) {
    const SkipCase& c = GetParam();
    loadGroups(c.enableHint[0] != '\0' ? key("enableHint", c.enableHint) : std::string());
    // The request is set straight on the minigame, which picks it up during the frames that
    // follow.
    groups()->mSkipRequested = 1;
    idle(70);
    EXPECT_EQ(finishCalls(), c.finishes ? 1 : 0);
    EXPECT_EQ(groups()->isLocked(), c.finishes);
    EXPECT_EQ(shownFrame("done"), c.finishes ? 24 : 0);
    // A skip finishes and locks the puzzle without moving the elements to their right places, so
    // isSolved() stays false even in the cases that finish.
    EXPECT_FALSE(groups()->isSolved());
}

INSTANTIATE_TEST_SUITE_P(EnableHint, GroupSwapSkipTest,
                         ::testing::Values(SkipCase{"", true}, SkipCase{"true", true}, SkipCase{"false", false}),
                         [](const ::testing::TestParamInfo<SkipCase>& info) {
                             // GoogleTest needs a non-empty name for each case, so the one without
                             // a value is called "missing".
                             const std::string value = info.param.enableHint;
                             return value.empty() ? std::string("missing") : value;
                         });

TEST_F(GroupSwapTest, LeavingMidGlideCompletesTheSwap) {
    loadGroups("");
    click(onPlace(1), kMiddleY);
    click(onPlace(3), kMiddleY);
    idle(10);
    // Makes sure the glide is still running; if it had ended already, leaving would have nothing
    // to complete.
    ASSERT_EQ(element(0).currentPosition, 1);
    leave();
    // Snapped, the numbers exchanged, the animations gone with the view.
    EXPECT_EQ(element(0).currentPosition, 3);
    EXPECT_EQ(element(2).currentPosition, 1);
    EXPECT_EQ(element(0).pendingPosition, -1);
    EXPECT_TRUE(element(0).move == nullptr);
    EXPECT_FLOAT_EQ(element(0).position.x, kPlaceX[3]);
    EXPECT_EQ(groups()->getFirst(), -1);
    enter();
    // The scene's file puts them back on their first places; the model's places win.
    EXPECT_FLOAT_EQ(x("g0"), kPlaceX[3]);
    EXPECT_FLOAT_EQ(x("g2"), kPlaceX[1]);
    // Places 1 and 3 were put right by the swap that leaving completed, so this one exchange is
    // enough to solve the puzzle.
    swap(2, 4);
    EXPECT_TRUE(groups()->isSolved());
}

TEST_F(GroupSwapTest, AMissingNodeIsSkippedWithoutALogLine) {
    // Capturing starts before the load, so that lines logged while the nodes are looked up would
    // be seen too.
    LogCapture log;
    std::vector<Entry> entries = kFour;
    entries.push_back({"ghost", 1, 5, 6});
    loadGroups(key("finish", "nothing"), entries);
    EXPECT_FALSE(log.contains("ghost"));
    EXPECT_FALSE(log.contains("nothing"));
    EXPECT_EQ(element(4).node, nullptr);
    EXPECT_EQ(groups()->getFinishNode(), nullptr);
    // These two swaps bring all four visible elements home. What remains is the ghost at index 4,
    // on place 5 but belonging on 6, and no click can reach it.
    swap(1, 3);
    swap(2, 4);
    EXPECT_FALSE(groups()->isSolved()) << "the missing element still stands where it does not belong";
}

}  // namespace
