// The gallery's right-place and gear puzzles, played through the real application: the wheels
// are turned and the blocks dragged into their frames, the gears swapped pair by pair and run
// by the button; each finish plaque lights up, the story hears of each once, and a solved
// room stays solved.
#include <gtest/gtest.h>

#include "demo_play.h"

namespace {

// The finish plaques' middle (x 533..833, y 470..520) and their colour.
constexpr int kPlaqueX = 683, kPlaqueY = 495;
constexpr uint32_t kPlaque = 0xf8e890;
// The blocks' colours, the red one as laid (its block frame tints it), and the big gears'.
constexpr uint32_t kRedBlock = 0xc06060, kRedBlockLaid = 0xc04360, kGold = 0xe0b040, kCopper = 0xc07050;

class DemoGalleryPlacesGearsTest : public testsupport::DemoPlayTest {};

TEST_F(DemoGalleryPlacesGearsTest, TheWheelsOpenTheFramesAndTheBlocksAreLaidIn) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    // The wheels' middles at x 300 (y 180, 350); the blocks' at x 1050 (y 180 red, 350 blue);
    // the frames' at y 205 (x 555 red, 755 blue).
    enterGalleryPuzzle("places");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(nearColour(scenePixel(kPlaqueX, kPlaqueY), kPlaque)) << "the plaque is dark before";
    // The frames are shut while the wheels stand: the red block flies home.
    dragAlong(1050, 180, 555, 205);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_TRUE(nearColour(scenePixel(1050, 180), kRedBlock)) << "back home " << std::hex << scenePixel(1050, 180);
    clickAndWait(300, 180);
    clickAndWait(300, 350);
    clickAndWait(300, 350);
    // The wrong block on the opened red frame flies home too.
    dragAlong(1050, 350, 555, 205);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(puzzleFinishes("places"), 0);
    EXPECT_TRUE(nearColour(scenePixel(1050, 350), 0x6080c0)) << "back home " << std::hex << scenePixel(1050, 350);
    dragAlong(1050, 180, 555, 205);
    EXPECT_TRUE(nearColour(scenePixel(550, 200), kRedBlockLaid)) << "laid " << std::hex << scenePixel(550, 200);
    EXPECT_EQ(puzzleFinishes("places"), 0) << "one block of two";
    dragAlong(1050, 350, 755, 205);
    seeGalleryPuzzleStaySolved("places", kPlaque, kPlaqueX, kPlaqueY, -1, -1, 12);
}

TEST_F(DemoGalleryPlacesGearsTest, TheGearsAreSwappedOntoTheirAxlesAndRun) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    // The big gears' middles at y 230 (x 260 gold, 700 copper), the small ones' at y 230
    // (x 465 silver, 905 steel); the start button's at (1100, 250).
    enterGalleryPuzzle("gears");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(nearColour(scenePixel(kPlaqueX, kPlaqueY), kPlaque)) << "the plaque is dark before";
    EXPECT_TRUE(nearColour(scenePixel(275, 230), kGold)) << std::hex << scenePixel(275, 230);
    // A run with every gear on a wrong axle turns them and stops.
    clickAndWait(1100, 250);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(puzzleFinishes("gears"), 0);
    // A big gear and then a small one: the small one is chosen instead.
    clickAndWait(260, 230);
    clickAndWait(465, 230);
    clickAndWait(905, 230);
    for (int i = 0; i < 30; ++i) frame();
    clickAndWait(260, 230);
    clickAndWait(700, 230);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(puzzleFinishes("gears"), 0) << "right, but standing still";
    // Beside the hubs, where no tooth mark comes: the copper gear now on the left axle.
    EXPECT_TRUE(nearColour(scenePixel(275, 230), kCopper)) << std::hex << scenePixel(275, 230);
    EXPECT_TRUE(nearColour(scenePixel(715, 230), kGold)) << std::hex << scenePixel(715, 230);
    click(1100, 250);
    seeGalleryPuzzleStaySolved("gears", kPlaque, kPlaqueX, kPlaqueY, -1, -1, 12);
}

}  // namespace
