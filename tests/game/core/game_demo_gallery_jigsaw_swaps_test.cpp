// The gallery's jigsaw and swap puzzles, played through the real application by mouse: each
// is solved as a player solves it, shows its finish plate, runs its finished handler once,
// and stays solved when the player comes back.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "minigames/jigsaw_swap_puzzle_minigame.h"

namespace {

// Places read off content/world/demo_world.txt. The jigsaw's blocks are 120 wide; they
// belong at x 443 and 563, y 150 and 270, and break to (800, 100), (970, 160), (790, 300)
// and (960, 390). The swap tiles are 110 wide on places x 400, 530, 660, 790, y 220. Both
// finish plates are 240 x 50 at y 440 (jigsaw, x 443) and y 420 (swaps, x 563).
struct Block {
    int fromX, fromY, toX, toY, turns;
};
constexpr Block kBlocks[4] = {
    {860, 160, 503, 210, 1}, {1030, 220, 623, 210, 0}, {850, 360, 503, 330, 1}, {1020, 450, 623, 330, 0}};
constexpr int kPlaceX[4] = {455, 585, 715, 845};
constexpr int kPlaceY = 275;
constexpr int kJigsawPlateX = 563, kJigsawPlateY = 465;
constexpr int kSwapsPlateX = 683, kSwapsPlateY = 445;
constexpr uint32_t kPlate = 0xf0e060;
constexpr int kApart = 24;

class DemoGalleryJigsawSwapsTest : public testsupport::DemoPlayTest {
protected:
    HOG::PuzzleMinigameViewExtension* puzzle(const char* name) {
        return dynamic_cast<HOG::PuzzleMinigameViewExtension*>(view(name)->getExtension());
    }
    // The pointer resting at (x, y) for a while, so no two clicks make a double click.
    void restAt(int x, int y) {
        for (int i = 0; i < kApart; ++i) frame(x, y, false);
    }
    void rightClick(int x, int y) {
        mSource.frame.button1 = true;
        frame(x, y, false);
        mSource.frame.button1 = false;
        frame(x, y, false);
        restAt(x, y);
    }
    // A block picked up where it lies, carried to its place under the pointer, turned on
    // the way and dropped.
    void carry(const Block& block) {
        click(block.fromX, block.fromY);
        restAt(block.toX, block.toY);
        for (int t = 0; t < block.turns; ++t) rightClick(block.toX, block.toY);
        click(block.toX, block.toY);
        restAt(block.toX, block.toY);
    }
    bool tilesStill() {
        HOG::PuzzleMinigameViewExtension* swaps = puzzle("swaps");
        if (swaps == nullptr || swaps->getFirst() >= 0) return false;
        for (const auto& tile : swaps->getPieces()) {
            if (tile.moving != 0) return false;
        }
        return true;
    }
    void swapPlaces(int a, int b) {
        click(kPlaceX[a], kPlaceY);
        restAt(kPlaceX[a], kPlaceY);
        click(kPlaceX[b], kPlaceY);
        ASSERT_TRUE(playUntil([&] { return tilesStill(); }, 120));
    }
    // Solved, left and entered again: a click on a piece picks nothing up.
    void seeItStaySolved(const char* name, int plateX, int plateY, int pieceX, int pieceY) {
        seeGalleryPuzzleStaySolved(name, kPlate, plateX, plateY, pieceX, pieceY, 0,
                                   [&] { EXPECT_FALSE(puzzle(name)->isHolding()); });
    }
};

TEST_F(DemoGalleryJigsawSwapsTest, TheJigsawIsPutTogetherByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("jigsaw");
    ASSERT_FALSE(HasFatalFailure());
    // The picture breaks apart.
    rest();
    EXPECT_NE(scenePixel(kJigsawPlateX, kJigsawPlateY), kPlate);
    HOG::PuzzleMinigameViewExtension* jigsaw = puzzle("jigsaw");
    ASSERT_NE(jigsaw, nullptr);
    ASSERT_EQ(jigsaw->getPieces().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        carry(kBlocks[i]);
        EXPECT_EQ(jigsaw->getPieces()[static_cast<size_t>(i)].blocked, 1);
        EXPECT_EQ(puzzleFinishes("jigsaw"), 0);
    }
    seeItStaySolved("jigsaw", kJigsawPlateX, kJigsawPlateY, kBlocks[0].toX, kBlocks[0].toY);
}

TEST_F(DemoGalleryJigsawSwapsTest, TheSwapPuzzleIsSolvedByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("swaps");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(scenePixel(kSwapsPlateX, kSwapsPlateY), kPlate);
    // The first place with the third, the first with the second, the first with the fourth.
    swapPlaces(0, 2);
    ASSERT_FALSE(HasFatalFailure());
    swapPlaces(0, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(puzzleFinishes("swaps"), 0);
    swapPlaces(0, 3);
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("swaps", kSwapsPlateX, kSwapsPlateY, kPlaceX[0], kPlaceY);
}

}  // namespace
