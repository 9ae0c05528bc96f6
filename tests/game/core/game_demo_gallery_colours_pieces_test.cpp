// The gallery's colour and drag puzzles, played through the real application: the plates are
// painted from the pots by clicks, the blocks dragged into the frames with the button held,
// each finish plaque lights up, the story hears of each once, and a solved room stays solved.
#include <gtest/gtest.h>

#include <cstdlib>

#include "demo_play.h"

namespace {

// The finish plaques' middle (x 533..833, y 470..520) and their colour.
constexpr int kPlaqueX = 683, kPlaqueY = 495;
constexpr uint32_t kPlaque = 0xf8e890;
// Past the view's double-click time between two clicks.
constexpr int kBetweenClicks = 20;

bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 12) return false;
    }
    return true;
}

class DemoGalleryColoursPiecesTest : public testsupport::DemoPlayTest {
protected:
    void clickAndWait(int x, int y) {
        click(x, y);
        for (int i = 0; i < kBetweenClicks; ++i) frame();
    }
    // Pressed at (x0, y0), carried over steps frames with the button held, let go at (x1, y1).
    void dragAlong(int x0, int y0, int x1, int y1, int steps = 12) {
        frame(x0, y0, true);
        for (int i = 1; i <= steps; ++i) frame(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, true);
        frame(x1, y1, false);
        for (int i = 0; i < kBetweenClicks; ++i) frame();
    }
    // Solved once, seen lit, back to the gallery; entered again it is still solved and the
    // story heard of it once.
    void finishAndComeBack(const char* puzzle) {
        ASSERT_TRUE(playUntil([&] { return puzzleFinishes(puzzle) == 1; }, 600)) << puzzle << " never finished";
        for (int i = 0; i < 60; ++i) frame();
        EXPECT_TRUE(near(scenePixel(kPlaqueX, kPlaqueY), kPlaque)) << std::hex << scenePixel(kPlaqueX, kPlaqueY);
        leaveForTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        enterGalleryPuzzle(puzzle);
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < 60; ++i) frame();
        EXPECT_TRUE(near(scenePixel(kPlaqueX, kPlaqueY), kPlaque))
            << "entered again " << std::hex << scenePixel(kPlaqueX, kPlaqueY);
        EXPECT_EQ(puzzleFinishes(puzzle), 1);
        leaveForTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(puzzleFinishes(puzzle), 1);
    }
};

TEST_F(DemoGalleryColoursPiecesTest, ThePlatesArePaintedAndTheBlocksLaidIntoTheFrames) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());

    // The pots' middles (y 180) and the plates' (y 360), left to right at x 433, 683, 933.
    enterGalleryPuzzle("colours");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(near(scenePixel(kPlaqueX, kPlaqueY), kPlaque)) << "the plaque is dark before";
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
    finishAndComeBack("colours");
    ASSERT_FALSE(HasFatalFailure());

    // The blocks' middles at x 250 (y 160, 300, 440); the frames' at y 205 (x 655, 815, 975).
    enterGalleryPuzzle("pieces");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(near(scenePixel(kPlaqueX, kPlaqueY), kPlaque)) << "the plaque is dark before";
    // Dropped beside every frame, a block goes home.
    dragAlong(250, 160, 450, 400);
    for (int i = 0; i < 40; ++i) frame();
    dragAlong(250, 160, 655, 205);
    dragAlong(250, 300, 815, 205);
    EXPECT_EQ(puzzleFinishes("pieces"), 0) << "one lamp of two";
    dragAlong(250, 440, 975, 205);
    finishAndComeBack("pieces");
}

}  // namespace
