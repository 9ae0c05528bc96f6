// The gallery's colour and drag puzzles, played through the real application: the plates are
// painted from the pots by clicks, the blocks dragged into the frames with the button held,
// each finish plaque lights up, the story hears of each once, and a solved room stays solved.
#include <gtest/gtest.h>

#include "demo_play.h"

namespace {

// The finish plaques' middle (x 533..833, y 470..520) and their colour.
constexpr int kPlaqueX = 683, kPlaqueY = 495;
constexpr uint32_t kPlaque = 0xf8e890;

class DemoGalleryColoursPiecesTest : public testsupport::DemoPlayTest {};

TEST_F(DemoGalleryColoursPiecesTest, ThePlatesArePaintedAndTheBlocksLaidIntoTheFrames) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());

    // The pots' middles (y 180) and the plates' (y 360), left to right at x 433, 683, 933.
    enterGalleryPuzzle("colours");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(nearColour(scenePixel(kPlaqueX, kPlaqueY), kPlaque)) << "the plaque is dark before";
    // A wrong painting first: red on the left plate, green and blue beside it, all wiped.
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
    seeGalleryPuzzleStaySolved("colours", kPlaque, kPlaqueX, kPlaqueY, -1, -1, 12);
    ASSERT_FALSE(HasFatalFailure());

    // The blocks' middles at x 250 (y 160, 300, 440); the frames' at y 205 (x 655, 815, 975).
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
    seeGalleryPuzzleStaySolved("pieces", kPlaque, kPlaqueX, kPlaqueY, -1, -1, 12);
}

}  // namespace
