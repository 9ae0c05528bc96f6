#pragma once

// The gallery's colour and drag puzzles solved by mouse, for their own play test and for a
// run through the whole game: the rooms' finish plaque and one solving sequence for each
// puzzle.

#include <gtest/gtest.h>

#include <cstdint>

#include "demo_play.h"

namespace testsupport {

class GalleryColoursPiecesPlay : public virtual DemoPlayTest {
protected:
    // The finish plaques' middle (x 533..833, y 470..520) and their colour.
    static constexpr int kPlaqueX = 683, kPlaqueY = 495;
    static constexpr uint32_t kPlaque = 0xf8e890;

    // Into the colours, where the pots' middles are at y 180 and the plates' at y 360, left
    // to right at x 433, 683, 933: a wrong painting first, then the right one.
    void playColours() {
        enterGalleryPuzzle("colours");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(nearColour(scenePixel(kPlaqueX, kPlaqueY), kPlaque)) << "the plaque is dark before";
        // Red on the left plate, green and blue beside it, all wiped.
        clickAndWait(433, 180);
        clickAndWait(433, 360);
        clickAndWait(683, 180);
        clickAndWait(683, 360);
        clickAndWait(933, 180);
        clickAndWait(933, 360);
        for (int i = 0; i < 90; ++i) frame();
        EXPECT_EQ(puzzleFinishes("colours"), 0);
        // Green on the left plate, blue in the middle, red on the right.
        clickAndWait(683, 180);
        clickAndWait(433, 360);
        clickAndWait(933, 180);
        clickAndWait(683, 360);
        clickAndWait(433, 180);
        click(933, 360);
        seePuzzleFinished("colours", kPlaque, kPlaqueX, kPlaqueY, 12);
    }

    // Into the pieces, where the blocks' middles are at x 250 (y 160, 300, 440) and the
    // frames' at y 205 (x 655, 815, 975): a block dropped beside every frame first, then
    // each laid into its frame.
    void playPieces() {
        enterGalleryPuzzle("pieces");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(nearColour(scenePixel(kPlaqueX, kPlaqueY), kPlaque)) << "the plaque is dark before";
        // Dropped beside every frame, a block goes home.
        dragAlong(250, 160, 450, 400);
        for (int i = 0; i < 40; ++i) frame();
        dragAlong(250, 160, 655, 205);
        dragAlong(250, 300, 815, 205);
        EXPECT_EQ(puzzleFinishes("pieces"), 0) << "one lamp of two";
        dragAlong(250, 440, 975, 205);
        seePuzzleFinished("pieces", kPlaque, kPlaqueX, kPlaqueY, 12);
    }
};

}  // namespace testsupport
