#pragma once

// How a player solves the gallery's pairwise swap and group swap by clicks: the rooms'
// places and colours, the steps of each solve, and one play function a room, shared by the
// rooms' own tests and the whole-game play.

#include <gtest/gtest.h>

#include "demo_play.h"
#include "minigames/group_swap_minigame.h"

namespace testsupport {

class GalleryPairswapGroupswapPlay : public virtual DemoPlayTest {
protected:
    // The finish plates' colour, f0e060, and a point inside each.
    static constexpr int kSwapPlate[3] = {0xf0, 0xe0, 0x60};
    static constexpr int kSwapPlateX = 683, kSwapPlateY = 460;

    // The pairwise swap's blocks (120 x 120 at x 230 + 200 i, y 180): a point on each place,
    // and a point of a block's body there, away from its lamp and glint.
    static constexpr int kPairswapBlockY = 240;
    static constexpr int kPairswapBodyY = 270;
    static constexpr int pairswapBlockX(int place) { return 290 + 200 * place; }
    static constexpr int pairswapBodyX(int place) { return 320 + 200 * place; }
    static constexpr int kPairswapRed[3] = {0xc0, 0x40, 0x40};
    static constexpr int kPairswapGreen[3] = {0x40, 0xa0, 0x40};
    static constexpr int kPairswapYellow[3] = {0xc0, 0xa0, 0x40};

    // The group swap's tiles (120 x 120 at x 280 + 200 (p - 1), y 200): the middle of place p.
    static constexpr int kGroupswapTileY = 260;
    static constexpr int groupswapTileX(int place) { return 140 + 200 * place; }
    static constexpr int kGroupswapBlue[3] = {0x40, 0x60, 0xc0};
    static constexpr int kGroupswapLightBlue[3] = {0x60, 0xb0, 0xe0};

    // The yellow block carried from the first place to the last, swapped with each block on
    // its way: the red, the green and the blue each come home.
    void playPairswap() {
        enterPairswap();
        ASSERT_FALSE(HasFatalFailure());
        swapPairswapOn(0, kPairswapRed);
        ASSERT_FALSE(HasFatalFailure());
        swapPairswapOn(1, kPairswapGreen);
        ASSERT_FALSE(HasFatalFailure());
        finishPairswap();
    }

    // The two blue tiles, then the two warm ones.
    void playGroupswap() {
        enterGroupswap();
        ASSERT_FALSE(HasFatalFailure());
        clickAndRest(groupswapTileX(1), kGroupswapTileY);
        clickAndRest(groupswapTileX(3), kGroupswapTileY);
        const auto* groups = dynamic_cast<HOG::SwapGroupsViewExtension*>(view("groupswap")->getExtension());
        ASSERT_NE(groups, nullptr);
        ASSERT_TRUE(playUntil(
            [&] {
                for (const auto& element : groups->getElements()) {
                    if (element.pendingPosition >= 0) return false;
                }
                return true;
            },
            120))
            << "the blue tiles never arrived";
        seeGroupswapBluesSwapped();
        finishGroupswap();
    }

    bool swapShows(int x, int y, const int (&colour)[3]) { return rgbNear(scenePixel(x, y), colour, 24); }
    // Frames until the point shows the colour; false when it never did.
    bool playUntilSwapShows(int x, int y, const int (&colour)[3], int maxFrames) {
        return playUntil([&] { return swapShows(x, y, colour); }, maxFrames);
    }

    // Through the pairwise swap's door: the plate dark, the yellow block on the first place
    // and the red one beside it.
    void enterPairswap() {
        enterGalleryPuzzle("pairswap");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(swapShows(kSwapPlateX, kSwapPlateY, kSwapPlate));
        expectPairswapBlock(0, kPairswapYellow);
        expectPairswapBlock(1, kPairswapRed);
    }
    void expectPairswapBlock(int place, const int (&colour)[3]) {
        EXPECT_TRUE(swapShows(pairswapBodyX(place), kPairswapBodyY, colour))
            << std::hex << scenePixel(pairswapBodyX(place), kPairswapBodyY);
    }
    // The yellow block on the place swapped with the next one's, which comes home: seen half
    // way over its place, then the rest of the glide.
    void swapPairswapOn(int place, const int (&comingHome)[3]) {
        clickAndRest(pairswapBlockX(place), kPairswapBlockY);
        clickAndRest(pairswapBlockX(place + 1), kPairswapBlockY);
        ASSERT_TRUE(playUntilSwapShows(pairswapBodyX(place), kPairswapBodyY, comingHome, 120))
            << std::hex << scenePixel(pairswapBodyX(place), kPairswapBodyY);
        playUntil([&] { return false; }, 45);
    }
    // The yellow block on the third place swapped with the blue one: solved, the plate lit.
    void finishPairswap() {
        EXPECT_EQ(puzzleFinishes("pairswap"), 0);
        clickAndRest(pairswapBlockX(2), kPairswapBlockY);
        clickAndRest(pairswapBlockX(3), kPairswapBlockY);
        ASSERT_TRUE(playUntil([&] { return puzzleFinishes("pairswap") == 1; }, 300));
        playUntil([&] { return false; }, 30);
        EXPECT_TRUE(swapShows(kSwapPlateX, kSwapPlateY, kSwapPlate)) << std::hex << scenePixel(kSwapPlateX, kSwapPlateY);
        expectPairswapBlock(3, kPairswapYellow);
    }

    // Through the group swap's door: the plate dark, a blue tile on the first place.
    void enterGroupswap() {
        enterGalleryPuzzle("groupswap");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(swapShows(kSwapPlateX, kSwapPlateY, kSwapPlate));
        EXPECT_TRUE(swapShows(groupswapTileX(1), kGroupswapTileY, kGroupswapBlue))
            << std::hex << scenePixel(groupswapTileX(1), kGroupswapTileY);
    }
    // The blue tiles on each other's places.
    void seeGroupswapBluesSwapped() {
        EXPECT_TRUE(swapShows(groupswapTileX(1), kGroupswapTileY, kGroupswapLightBlue))
            << std::hex << scenePixel(groupswapTileX(1), kGroupswapTileY);
        EXPECT_TRUE(swapShows(groupswapTileX(3), kGroupswapTileY, kGroupswapBlue))
            << std::hex << scenePixel(groupswapTileX(3), kGroupswapTileY);
    }
    // The two warm tiles: solved, the plate lit.
    void finishGroupswap() {
        clickAndRest(groupswapTileX(2), kGroupswapTileY);
        clickAndRest(groupswapTileX(4), kGroupswapTileY);
        ASSERT_TRUE(playUntil([&] { return puzzleFinishes("groupswap") == 1; }, 300));
        playUntil([&] { return false; }, 10);
        EXPECT_TRUE(swapShows(kSwapPlateX, kSwapPlateY, kSwapPlate)) << std::hex << scenePixel(kSwapPlateX, kSwapPlateY);
    }
};

}  // namespace testsupport
