#pragma once

// How a player solves the gallery's right-place room and its gears room by mouse: the
// rooms' places and colours, and one play function a room, shared by the rooms' own tests
// and the whole-game play.

#include <gtest/gtest.h>

#include <cstdint>

#include "demo_play.h"

namespace testsupport {

class GalleryPlacesGearsPlay : public virtual DemoPlayTest {
protected:
    // The finish plaques' middle (x 533..833, y 470..520) and their colour.
    static constexpr int kPlacesGearsPlaqueX = 683, kPlacesGearsPlaqueY = 495;
    static constexpr uint32_t kPlacesGearsPlaque = 0xf8e890;
    // The blocks' colours, the red one as laid (its block frame tints it), and the big gears'.
    static constexpr uint32_t kPlacesRedBlock = 0xc06060, kPlacesRedBlockLaid = 0xc04360,
                              kPlacesBlueBlock = 0x6080c0;
    static constexpr uint32_t kGearsGold = 0xe0b040, kGearsCopper = 0xc07050;

    // The wheels open the frames and the blocks are laid in; a block dropped on a shut frame
    // or on the other block's frame flies home first.
    void playPlaces() {
        // The wheels' middles at x 300 (y 180, 350); the blocks' at x 1050 (y 180 red, 350
        // blue); the frames' at y 205 (x 555 red, 755 blue).
        enterGalleryPuzzle("places");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(plaqueLit()) << "the plaque is dark before";
        // The frames are shut while the wheels stand: the red block flies home.
        dragAlong(1050, 180, 555, 205);
        for (int i = 0; i < 30; ++i) frame();
        EXPECT_TRUE(nearColour(scenePixel(1050, 180), kPlacesRedBlock)) << "back home " << std::hex
                                                                        << scenePixel(1050, 180);
        clickAndWait(300, 180);
        clickAndWait(300, 350);
        clickAndWait(300, 350);
        // The wrong block on the opened red frame flies home too.
        dragAlong(1050, 350, 555, 205);
        for (int i = 0; i < 30; ++i) frame();
        EXPECT_EQ(puzzleFinishes("places"), 0);
        EXPECT_TRUE(nearColour(scenePixel(1050, 350), kPlacesBlueBlock)) << "back home " << std::hex
                                                                         << scenePixel(1050, 350);
        dragAlong(1050, 180, 555, 205);
        EXPECT_TRUE(nearColour(scenePixel(550, 200), kPlacesRedBlockLaid)) << "laid " << std::hex
                                                                           << scenePixel(550, 200);
        EXPECT_EQ(puzzleFinishes("places"), 0) << "one block of two";
        dragAlong(1050, 350, 755, 205);
        seePlacesGearsFinished("places");
    }

    // A run with the gears on wrong axles first; then the gears swapped pair by pair onto
    // their axles and run by the button.
    void playGears() {
        // The big gears' middles at y 230 (x 260 gold, 700 copper), the small ones' at y 230
        // (x 465 silver, 905 steel); the start button's at (1100, 250).
        enterGalleryPuzzle("gears");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(plaqueLit()) << "the plaque is dark before";
        EXPECT_TRUE(nearColour(scenePixel(275, 230), kGearsGold)) << std::hex << scenePixel(275, 230);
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
        EXPECT_TRUE(nearColour(scenePixel(275, 230), kGearsCopper)) << std::hex << scenePixel(275, 230);
        EXPECT_TRUE(nearColour(scenePixel(715, 230), kGearsGold)) << std::hex << scenePixel(715, 230);
        click(1100, 250);
        seePlacesGearsFinished("gears");
    }

    bool plaqueLit() { return nearColour(scenePixel(kPlacesGearsPlaqueX, kPlacesGearsPlaqueY), kPlacesGearsPlaque); }
    // Frames until the room's finished handler has run once and its plaque is lit.
    void seePlacesGearsFinished(const char* puzzle) {
        seePuzzleFinished(puzzle, kPlacesGearsPlaqueX, kPlacesGearsPlaqueY, [&] { return plaqueLit(); });
    }
};

}  // namespace testsupport
