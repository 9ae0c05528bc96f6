/*
 * Plays a five-card matching game on a view and checks its card states, animation frames, finish
 * calls and lock raises. A test loads a configuration and a scene, then enters the view, which
 * must come before any click because entering builds the nodes the cards are hit by. Clicks and
 * idle frames run through the fixture in updates of 1/60 s, while send asks the minigame directly
 * and lets no time pass. The card list outlives leaving the view; the nodes are built anew on each
 * entry.
 */
#include "minigames/memory_pairs_minigame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "minigame_view_fixture.h"

namespace {

using minigametest::key;
using minigametest::list;
using minigametest::Piece;

// Five cards in a row, 100 wide from x 100 every 120: ids 1 2 1 2 3. Their animation opens
// over frames 0..6 and plays away to 12, half a second in all.
std::string cards(const std::string& more = std::string()) {
    std::vector<std::string> entries;
    const int ids[] = {1, 2, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        entries.push_back(key("id", std::to_string(ids[i])) + key("name", "card" + std::to_string(i)));
    }
    // The extra keys in more go in before the card list, so a test can add a finish time or a hint
    // switch. Without a finishTime key the finish time reads as 0.
    return key("finish", "done") + key("clickSound", "click") + key("openFrame", "6") + key("blockedFrame", "12") +
           key("visibleTime", "1") + more + list("elements", entries);
}

// Gives the middle of card i: card 1 spans x 220 to 320, so its middle is 150 + 120 = 270.
float cardX(int i) { return 150.0f + 120.0f * static_cast<float>(i); }

// A card resting at frame 6 is turned by 6 degrees, which is how a test reads its frame. The
// finish and click nodes run for 24 frames, one second at the cards' rate.
std::vector<Piece> pieces() {
    std::vector<Piece> out;
    for (int i = 0; i < 5; ++i)
        out.push_back({"card" + std::to_string(i), cardX(i) - 50, 100, 100, 100, {0, 6, 12}, ""});
    out.push_back({"done", 900, 400, 50, 50, {0, 24}, ""});
    out.push_back({"click", 0, 0, 0, 0, {0, 24}, ""});
    return out;
}

class MemoryPairsTest : public minigametest::MinigameViewTest {
protected:
    enum Input { kPress, kHold, kRelease };
    // The minigame's own answer to one frame's input at (x, y).
    int send(Input input, float x, float y) {
        // The call skips the view and its update, so timers and animations stand still between two
        // sends. A press sets both pressed and down, a hold only down.
        HOG::InputSnapshot snapshot = viewtest::pointerSnapshot(static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 0);
        snapshot.leftPressed = input == kPress ? 1 : 0;
        snapshot.leftDown = input == kRelease ? 0 : 1;
        snapshot.leftReleased = input == kRelease ? 1 : 0;
        return game()->onMouseClick(snapshot);
    }
    HOG::PairesMinigameViewExtension* game() { return minigame<HOG::PairesMinigameViewExtension>(); }
    int clickCard(int i) { return click(cardX(i), 150); }
    // "o" open, "m" matched, "-" closed, for each card.
    std::string cardStates() {
        std::string out;
        for (const auto& card : game()->getCards()) out += card.matched != 0 ? 'm' : card.open != 0 ? 'o' : '-';
        return out;
    }
};

TEST_F(MemoryPairsTest, ReadsItsKeysAndCardsAndSetsTheCardsAtRest) {
    std::vector<Piece> scene = pieces();
    // A card with a child is hit by its first child's size.
    scene.push_back({"face", 0, 0, 40, 30, {}, "card1"});
    const std::string longName(70, 'n');
    load("PairesMinigameViewExtension", cards(), scene);
    enter();
    EXPECT_EQ(game()->getOpenFrame(), 6);
    EXPECT_EQ(game()->getBlockedFrame(), 12);
    EXPECT_FLOAT_EQ(game()->getVisibleTime(), 1.0f);
    EXPECT_FLOAT_EQ(game()->getFinishTime(), 0.0f);
    EXPECT_EQ(game()->mEnableHint, 1);
    ASSERT_EQ(game()->getCards().size(), 5u);
    EXPECT_EQ(game()->getCards()[1].id, 2);
    EXPECT_FLOAT_EQ(game()->getCards()[0].rect.right, 200.0f);
    EXPECT_FLOAT_EQ(game()->getCards()[1].rect.left, 220.0f);
    EXPECT_FLOAT_EQ(game()->getCards()[1].rect.right, 260.0f);
    EXPECT_FLOAT_EQ(game()->getCards()[1].rect.bottom, 130.0f);
    // Entering starts every node playing, so a stopped card shows that activation itself put it at
    // rest.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(node("card" + std::to_string(i))->isPlaying()) << i;
    EXPECT_FALSE(node("done")->isPlaying());
    EXPECT_FALSE(node("click")->isPlaying());

    // This second view is not entered, so its values come from reading the configuration alone; a
    // missing openFrame or visibleTime reads as 0.
    load("PairesMinigameViewExtension",
         key("finish", "done") + key("enableHint", "false") +
             list("elements", {key("id", "-1") + key("name", longName)}),
         {});
    EXPECT_EQ(game()->getCards()[0].id, -1);
    EXPECT_EQ(game()->getCards()[0].nodeName, std::string(63, 'n'));
    EXPECT_EQ(game()->mEnableHint, 0);
    EXPECT_EQ(game()->getOpenFrame(), 0);
    EXPECT_FLOAT_EQ(game()->getVisibleTime(), 0.0f);
}

TEST_F(MemoryPairsTest, OnlyALeftReleaseOnAClosedCardOpensItWhileNoSecondIsOpen) {
    load("PairesMinigameViewExtension", cards(), pieces());
    enter();
    struct Step {
        const char* what;
        Input input;
        float x;
        int answer;
        const char* states;
    };
    // The rows run in order on one game, each starting from the states the row before left. Card
    // 1's middle is 270, so 50 more is its right edge at 320; x 50 lies left of card 0, which
    // starts at 100.
    const Step steps[] = {
        {"a press", kPress, cardX(0), 0, "-----"},
        {"a hold", kHold, cardX(0), 0, "-----"},
        {"a release opens the first", kRelease, cardX(0), 1, "o----"},
        {"the open card again", kRelease, cardX(0), 0, "o----"},
        {"beside the cards", kRelease, 50, 0, "o----"},
        {"the edge of a card opens the second", kRelease, cardX(1) + 50, 1, "oo---"},
        {"a third card while a wrong pair is open", kRelease, cardX(4), 0, "oo---"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(send(s.input, s.x, 150), s.answer);
        EXPECT_EQ(cardStates(), s.states);
    }
    EXPECT_EQ(game()->getFirst(), 0);
    EXPECT_EQ(game()->getSecond(), 1);
    // Opening restarted the click sound and plays the card to its open frame.
    EXPECT_TRUE(node("click")->isPlaying());
    // Half a second is enough for the 6 frames, which take a quarter, and too short for the wrong
    // pair to close.
    idle(30);
    EXPECT_EQ(shownFrame("card0"), 6);
}

TEST_F(MemoryPairsTest, AWrongPairClosesAfterVisibleTimeAndTheAnimationAndAMatchResetsTheTimer) {
    load("PairesMinigameViewExtension", cards(), pieces());
    enter();
    clickCard(0);
    clickCard(2);
    // A match is resolved in the frame of its second card and ends the turn's wait.
    EXPECT_EQ(cardStates(), "m-m--");
    EXPECT_FLOAT_EQ(game()->getPairTimer(), 0.0f);
    EXPECT_EQ(game()->getFirst(), -1);
    idle(40);
    EXPECT_EQ(shownFrame("card0"), 12);

    // Cards 1 and 4 have ids 2 and 3, a wrong pair. The frame of the second release counts too, so
    // the checks below fall at frames 89 and 91, either side of the 90th.
    clickCard(1);
    clickCard(4);
    // 1 s open plus the card's half second: 90 frames from the second card's release.
    idle(88);
    EXPECT_EQ(cardStates(), "mom-o");
    idle(2);
    EXPECT_EQ(cardStates(), "m-m--");
    EXPECT_FLOAT_EQ(game()->getPairTimer(), 0.0f);
    idle(40);
    EXPECT_EQ(shownFrame("card1"), 0);
    // The turn is over: the next click opens a first card again.
    EXPECT_EQ(clickCard(3), 1);
    EXPECT_EQ(game()->getFirst(), 3);
    EXPECT_EQ(finishCalls(), 0);
}

TEST_F(MemoryPairsTest, TheLastPairWinsTheOddCardPlaysAwayAndTheFinishRaisesTheLockTimer) {
    load("PairesMinigameViewExtension", cards(key("finishTime", "0.5")), pieces());
    enter();
    // Four clicks complete the pairs 0 with 2 and 1 with 3. Card 4 has no partner, and the win
    // marks it matched as well.
    for (int i : {0, 2, 1, 3}) clickCard(i);
    EXPECT_EQ(cardStates(), "mmmmm");
    EXPECT_TRUE(node("card4")->isPlaying());
    EXPECT_TRUE(node("done")->isPlaying());
    // The lock counts tenths of a second, so a finishTime of 0.5 appears as 5.
    EXPECT_EQ(lockRaises(), (std::vector<std::string>{"lock 5"}));
    EXPECT_EQ(finishCalls(), 0);
    // Half a second is about 30 frames, within the 40 allowed. The 70 after them outlast the
    // finish node's one-second animation and would reveal a second finish call or lock raise.
    ASSERT_TRUE(idleUntil([&] { return finishCalls() == 1; }, 40));
    idle(70);
    EXPECT_EQ(shownFrame("done"), 24);
    EXPECT_EQ(shownFrame("card4"), 12);
    EXPECT_EQ(finishCalls(), 1);
    EXPECT_EQ(lockRaises().size(), 1u);
}

TEST_F(MemoryPairsTest, ASkipPlaysEveryCardAwayOnlyWithHintsOn) {
    struct Case {
        std::string hint;
        bool skip;
        int calls;
    };
    // An empty hint leaves the key out, which counts as hints on. The last row shows that a half
    // solved game does not finish without a skip.
    const Case cases[] = {
        {"", true, 1}, {key("enableHint", "true"), true, 1}, {key("enableHint", "false"), true, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint + (c.skip ? " skip" : ""));
        load("PairesMinigameViewExtension", cards(c.hint), pieces());
        enter();
        // Half solved first.
        clickCard(0);
        clickCard(2);
        game()->mSkipRequested = c.skip ? 1 : 0;
        idle(2);
        EXPECT_EQ(finishCalls(), c.calls);
        EXPECT_EQ(cardStates(), c.calls == 1 ? "mmmmm" : "m-m--");
        EXPECT_EQ(node("card1")->isPlaying(), c.calls == 1);
    }
}

TEST_F(MemoryPairsTest, LeavingKeepsTheCardsAndAFinishedGameShowsNone) {
    load("PairesMinigameViewExtension", cards(), pieces());
    enter();
    clickCard(0);
    clickCard(2);
    clickCard(1);
    // The extension still holds card 1 as open after this, though its new node shows frame 0, so a
    // single click on card 3 completes the pair.
    leave();
    enter();
    EXPECT_EQ(cardStates(), "mom--");
    EXPECT_EQ(shownFrame("card0"), 12);
    EXPECT_EQ(shownFrame("card1"), 0);
    EXPECT_EQ(shownFrame("card3"), 0);
    clickCard(3);
    EXPECT_EQ(finishCalls(), 1);
    leave();
    enter();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(node("card" + std::to_string(i))->isEnabled()) << i;
    EXPECT_FALSE(node("done")->isPlaying());
    idle(2);
    EXPECT_EQ(shownFrame("done"), 24);
    EXPECT_EQ(finishCalls(), 0);
}

TEST_F(MemoryPairsTest, ACardMissingFromTheSceneIsLoggedAndLeftOut) {
    std::vector<Piece> scene = pieces();
    // Card 4, the odd one, and card 3 are gone: the pairs 1 and the lone 2 are left.
    scene.erase(scene.begin() + 3, scene.begin() + 5);
    load("PairesMinigameViewExtension", cards(), scene);
    LogCapture log;
    enter();
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node card3"));
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node card4"));
    EXPECT_EQ(send(kRelease, cardX(3), 150), 0);
    // Cards 0 and 2 are the only whole pair left; card 1 has lost its partner, so this one match
    // wins.
    clickCard(0);
    clickCard(2);
    EXPECT_EQ(finishCalls(), 1);
}

}  // namespace
