#pragma once

// How a player solves the gallery's paired sliders and its sliding tiles by mouse: the
// rooms' places and colours, and one play function a room, shared by the rooms' own tests
// and the whole-game play.

#include <gtest/gtest.h>

#include <initializer_list>

#include "demo_play.h"

namespace testsupport {

class GalleryRailsTilesPlay : public virtual DemoPlayTest {
protected:
    // The finish lamps' middle and colour, as content/world/demo_world.txt places them.
    static constexpr int kRailsTilesLampX = 1060, kRailsTilesLampY = 310;
    static constexpr uint32_t kRailsTilesLamp = 0x60f080;

    // The rails' right buttons (x 840..900) on the upper and lower rail, and a point of the
    // upper rail the knobs never cover, its colour 90c0f0 once it shines.
    static constexpr int kRailsRightX = 870;
    static constexpr int kRailsUpperY = 210, kRailsLowerY = 330;
    static constexpr int kRailsRailX = 600;
    static constexpr int kRailsRail[3] = {0x90, 0xC0, 0xF0};

    // The tiles' ring: top left, top right, bottom right, bottom left; the red tile's colour.
    static constexpr int kTilesSpotX[4] = {450, 750, 750, 450};
    static constexpr int kTilesSpotY[4] = {220, 220, 440, 440};
    static constexpr int kTilesRed[3] = {0xE0, 0x50, 0x40};

    // The lower knob two steps right, then the upper one step.
    void playRails() {
        enterRailsTilesRoom("rails");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(rgbNear(scenePixel(kRailsRailX, kRailsUpperY), kRailsRail, 12));
        for (int i = 0; i < 2; ++i) clickApart(kRailsRightX, kRailsLowerY);
        EXPECT_EQ(puzzleFinishes("rails"), 0);
        clickApart(kRailsRightX, kRailsUpperY);
        seeRailsTilesFinished("rails");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(rgbNear(scenePixel(kRailsRailX, kRailsUpperY), kRailsRail, 12))
            << std::hex << scenePixel(kRailsRailX, kRailsUpperY);
    }

    // Bottom right, top right, top left, bottom left: each slides on to the empty spot
    // beside it, and the red tile comes to the top left.
    void playTiles() {
        enterRailsTilesRoom("tiles");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(rgbNear(scenePixel(kTilesSpotX[0], kTilesSpotY[0]), kTilesRed, 12));
        for (int spot : {2, 1, 0}) clickApart(kTilesSpotX[spot], kTilesSpotY[spot]);
        EXPECT_EQ(puzzleFinishes("tiles"), 0);
        clickApart(kTilesSpotX[3], kTilesSpotY[3]);
        seeRailsTilesFinished("tiles");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(rgbNear(scenePixel(kTilesSpotX[0], kTilesSpotY[0]), kTilesRed, 12))
            << std::hex << scenePixel(kTilesSpotX[0], kTilesSpotY[0]);
    }

    // Clicks far enough apart in frames that two on one place are never a double-click,
    // and a gauge or a tile has come to rest before the next.
    void clickApart(int x, int y) {
        click(x, y);
        for (int i = 0; i < 40; ++i) frame(x, y, false);
    }
    bool railsTilesLampLit() { return nearColour(scenePixel(kRailsTilesLampX, kRailsTilesLampY), kRailsTilesLamp); }
    // Through the room's door, its lamp still dark.
    void enterRailsTilesRoom(const char* puzzle) {
        enterGalleryPuzzle(puzzle);
        ASSERT_FALSE(HasFatalFailure());
        rest();
        EXPECT_FALSE(railsTilesLampLit());
    }
    // Frames until the room's finished handler has run once, and its lamp lit.
    void seeRailsTilesFinished(const char* puzzle) {
        seePuzzleFinished(
            puzzle, kRailsTilesLampX, kRailsTilesLampY, [&] { return railsTilesLampLit(); }, 600);
    }
};

}  // namespace testsupport
