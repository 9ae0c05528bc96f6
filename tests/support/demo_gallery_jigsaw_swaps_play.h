#pragma once

// The gallery's jigsaw and swap puzzles as a player solves them by mouse: where their pieces
// lie and belong, their finish plates, and a play of each from the gallery to its plate
// shown, for the gallery tests and a whole game played in one run.

#include <gtest/gtest.h>

#include "demo_play.h"
#include "minigames/jigsaw_swap_puzzle_minigame.h"

namespace testsupport {

class GalleryJigsawSwapsPlay : public virtual DemoPlayTest {
protected:
    // Places read off content/world/demo_world.txt. The jigsaw's blocks are 120 wide; they
    // belong at x 443 and 563, y 150 and 270, and break to (800, 100), (970, 160), (790, 300)
    // and (960, 390). The swap tiles are 110 wide on places x 400, 530, 660, 790, y 220. Both
    // finish plates are 240 x 50 at y 440 (jigsaw, x 443) and y 420 (swaps, x 563).
    struct JigsawBlock {
        int fromX, fromY, toX, toY, turns;
    };
    static constexpr JigsawBlock kJigsawBlocks[4] = {
        {860, 160, 503, 210, 1}, {1030, 220, 623, 210, 0}, {850, 360, 503, 330, 1}, {1020, 450, 623, 330, 0}};
    static constexpr int kSwapsPlaceX[4] = {455, 585, 715, 845};
    static constexpr int kSwapsPlaceY = 275;
    static constexpr int kJigsawPlateX = 563, kJigsawPlateY = 465;
    static constexpr int kSwapsPlateX = 683, kSwapsPlateY = 445;
    static constexpr uint32_t kJigsawSwapsPlate = 0xf0e060;

    HOG::PuzzleMinigameViewExtension* piecesPuzzle(const char* name) {
        return dynamic_cast<HOG::PuzzleMinigameViewExtension*>(view(name)->getExtension());
    }

    // The picture broken apart and its four blocks carried back.
    void playJigsaw() {
        enterGalleryPuzzle("jigsaw");
        ASSERT_FALSE(HasFatalFailure());
        // The picture breaks apart.
        rest();
        EXPECT_NE(scenePixel(kJigsawPlateX, kJigsawPlateY), kJigsawSwapsPlate);
        HOG::PuzzleMinigameViewExtension* jigsaw = piecesPuzzle("jigsaw");
        ASSERT_NE(jigsaw, nullptr);
        ASSERT_EQ(jigsaw->getPieces().size(), 4u);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            carry(kJigsawBlocks[i]);
            EXPECT_EQ(jigsaw->getPieces()[static_cast<size_t>(i)].blocked, 1);
            EXPECT_EQ(puzzleFinishes("jigsaw"), 0);
        }
        seeFinished("jigsaw", kJigsawPlateX, kJigsawPlateY);
    }

    // The tiles put in order by three swaps.
    void playSwaps() {
        enterGalleryPuzzle("swaps");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(scenePixel(kSwapsPlateX, kSwapsPlateY), kJigsawSwapsPlate);
        // The first place with the third, the first with the second, the first with the fourth.
        swapPlaces(0, 2);
        ASSERT_FALSE(HasFatalFailure());
        swapPlaces(0, 1);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(puzzleFinishes("swaps"), 0);
        swapPlaces(0, 3);
        ASSERT_FALSE(HasFatalFailure());
        seeFinished("swaps", kSwapsPlateX, kSwapsPlateY);
    }

private:
    // The pointer resting at (x, y) for a while, so no two clicks make a double click.
    void restAt(int x, int y) {
        for (int i = 0; i < kBetweenPuzzleClicks; ++i) frame(x, y, false);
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
    void carry(const JigsawBlock& block) {
        click(block.fromX, block.fromY);
        restAt(block.toX, block.toY);
        for (int t = 0; t < block.turns; ++t) rightClick(block.toX, block.toY);
        click(block.toX, block.toY);
        restAt(block.toX, block.toY);
    }
    bool swapsTilesStill() {
        HOG::PuzzleMinigameViewExtension* swaps = piecesPuzzle("swaps");
        if (swaps == nullptr || swaps->getFirst() >= 0) return false;
        for (const auto& tile : swaps->getPieces()) {
            if (tile.moving != 0) return false;
        }
        return true;
    }
    void swapPlaces(int a, int b) {
        clickAndWait(kSwapsPlaceX[a], kSwapsPlaceY);
        click(kSwapsPlaceX[b], kSwapsPlaceY);
        ASSERT_TRUE(playUntil([&] { return swapsTilesStill(); }, 120));
    }
    // Its finished handler run once and its plate shown.
    void seeFinished(const char* puzzle, int plateX, int plateY) {
        seePuzzleFinished(puzzle, kJigsawSwapsPlate, plateX, plateY);
    }
};

}  // namespace testsupport
