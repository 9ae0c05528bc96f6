#pragma once

// How a player solves the gallery's path rotation rooms (plain and with keys) and its
// rotating dials by mouse: the rooms' places and plate colours, and one play function a
// room, shared by the rooms' own tests and the whole-game play.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "demo_play.h"
#include "minigames/path_rotation_minigame.h"
#include "minigames/rotating_pieces_minigame.h"

namespace testsupport {

class GalleryPathsDiscsPlay : public virtual DemoPlayTest {
protected:
    // Places read off content/world/demo_world.txt. The paths rooms' buttons are 100 x 60 at
    // y 340 (paths: x 555 and 780; keypaths: x 485 and 785); the dials are 160 wide about
    // (523, 240) and (843, 240); every finish plate covers x 523..843, y 440..500.
    static constexpr int kPathsDiscsButtonY = 370;
    static constexpr int kPathsButtonX[2] = {605, 830};
    static constexpr int kKeypathsButtonX[2] = {535, 835};
    static constexpr int kDiscsDialX[2] = {523, 843};
    static constexpr int kDiscsDialY = 240;
    static constexpr int kPathsDiscsPlateX = 683, kPathsDiscsPlateY = 470;
    static constexpr uint32_t kPathsPlate = 0x60c060, kKeypathsPlate = 0x60a0e0, kDiscsPlate = 0xc0a060;

    // The left button turns the three left tiles, then the right button the two right ones.
    void playPaths() {
        enterGalleryPuzzle("paths");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(scenePixel(kPathsDiscsPlateX, kPathsDiscsPlateY), kPathsPlate);
        pressPathsButton("paths", kPathsButtonX[0]);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(puzzleFinishes("paths"), 0);
        pressPathsButton("paths", kPathsButtonX[1]);
        ASSERT_FALSE(HasFatalFailure());
        seePathsDiscsFinished("paths", kPathsPlate);
    }

    // The left button brings the gold key to the first place; the right one the silver key
    // beside it.
    void playKeypaths() {
        enterGalleryPuzzle("keypaths");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(scenePixel(kPathsDiscsPlateX, kPathsDiscsPlateY), kKeypathsPlate);
        pressPathsButton("keypaths", kKeypathsButtonX[1]);
        ASSERT_FALSE(HasFatalFailure());
        // The right button first puts the silver key beside the first place but the gold one
        // away; three turns of the right path undo it.
        pressPathsButton("keypaths", kKeypathsButtonX[1]);
        ASSERT_FALSE(HasFatalFailure());
        pressPathsButton("keypaths", kKeypathsButtonX[1]);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(puzzleFinishes("keypaths"), 0);
        pressPathsButton("keypaths", kKeypathsButtonX[0]);
        ASSERT_FALSE(HasFatalFailure());
        pressPathsButton("keypaths", kKeypathsButtonX[1]);
        ASSERT_FALSE(HasFatalFailure());
        seePathsDiscsFinished("keypaths", kKeypathsPlate);
    }

    // The left dial a quarter turn back, the right one half a turn; each snaps upright.
    void playDiscs() {
        enterGalleryPuzzle("discs");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(scenePixel(kPathsDiscsPlateX, kPathsDiscsPlateY), kDiscsPlate);
        auto* discs = dynamic_cast<HOG::RPuzzleMinigameViewExtension*>(view("discs")->getExtension());
        ASSERT_NE(discs, nullptr);
        turnDiscsDial(0, 0, -80);
        EXPECT_FLOAT_EQ(discs->getPieces()[0].currentAngle, 0.0f) << "ten degrees off snaps upright";
        EXPECT_EQ(puzzleFinishes("discs"), 0);
        // Ten degrees off is close: solved while still held.
        turnDiscsDial(1, 0, -170);
        seePathsDiscsFinished("discs", kDiscsPlate);
    }

    // Every tile of the room's path rotation at rest on its place.
    bool pathsTilesStill(const char* puzzle) {
        auto* paths = dynamic_cast<HOG::RotationMiniGameViewExtension*>(view(puzzle)->getExtension());
        if (paths == nullptr) return false;
        for (const auto& place : paths->getPositions()) {
            if (place.moving != 0) return false;
        }
        return true;
    }
    void pressPathsButton(const char* puzzle, int x) {
        clickAndRest(x, kPathsDiscsButtonY);
        ASSERT_TRUE(playUntil([&] { return pathsTilesStill(puzzle); }, 240));
    }
    // A dial dragged round its middle at 50 from it, from one angle to another (degrees,
    // clockwise on the screen) in steps of 10, and let go.
    void turnDiscsDial(int dial, int from, int to) {
        const int step = to > from ? 10 : -10;
        for (int a = from;; a += step) {
            frameOnDiscsDial(dial, a, true);
            if (a == to) break;
        }
        frameOnDiscsDial(dial, to, false);
        rest();
    }
    void frameOnDiscsDial(int dial, int degrees, bool down) {
        const float r = static_cast<float>(degrees) * 3.14159265f / 180.0f;
        frame(kDiscsDialX[dial] + static_cast<int>(std::lround(50.0f * std::cos(r))),
              kDiscsDialY + static_cast<int>(std::lround(50.0f * std::sin(r))), down);
    }
    // Frames until the room's finished handler has run once and its plate shows.
    void seePathsDiscsFinished(const char* puzzle, uint32_t plate) {
        seePuzzleFinished(puzzle, plate, kPathsDiscsPlateX, kPathsDiscsPlateY);
    }
};

}  // namespace testsupport
