// The gallery's path rotation rooms (plain and with keys) and its rotating dials, played
// through the real application by mouse: each is solved as a player solves it, shows its
// finish plate, runs its finished handler once, and stays solved when the player comes back.
#include <gtest/gtest.h>

#include <cmath>

#include "demo_play.h"
#include "minigames/path_rotation_minigame.h"
#include "minigames/rotating_pieces_minigame.h"

namespace {

// Places read off content/world/demo_world.txt. The paths rooms' buttons are 100 x 60 at
// y 340 (paths: x 555 and 780; keypaths: x 485 and 785); the dials are 160 wide about
// (523, 240) and (843, 240); every finish plate covers x 523..843, y 440..500.
constexpr int kButtonY = 370;
constexpr int kPathsButtonX[2] = {605, 830};
constexpr int kKeypathsButtonX[2] = {535, 835};
constexpr int kDialX[2] = {523, 843};
constexpr int kDialY = 240;
constexpr int kPlateX = 683, kPlateY = 470;
constexpr uint32_t kPathsPlate = 0x60c060, kKeypathsPlate = 0x60a0e0, kDiscsPlate = 0xc0a060;

class DemoGalleryPathsDiscsTest : public testsupport::DemoPlayTest {
protected:
    // Every tile of the room's path rotation at rest on its place.
    bool tilesStill(const char* puzzle) {
        auto* paths = dynamic_cast<HOG::RotationMiniGameViewExtension*>(view(puzzle)->getExtension());
        if (paths == nullptr) return false;
        for (const auto& place : paths->getPositions()) {
            if (place.moving != 0) return false;
        }
        return true;
    }
    void pressButton(const char* puzzle, int x) {
        clickAndRest(x, kButtonY);
        ASSERT_TRUE(playUntil([&] { return tilesStill(puzzle); }, 240));
    }
    // A dial dragged round its middle at 50 from it, from one angle to another (degrees,
    // clockwise on the screen) in steps of 10, and let go.
    void turnDial(int dial, int from, int to) {
        const int step = to > from ? 10 : -10;
        for (int a = from;; a += step) {
            const float r = static_cast<float>(a) * 3.14159265f / 180.0f;
            frame(kDialX[dial] + static_cast<int>(std::lround(50.0f * std::cos(r))),
                  kDialY + static_cast<int>(std::lround(50.0f * std::sin(r))), true);
            if (a == to) break;
        }
        const float r = static_cast<float>(to) * 3.14159265f / 180.0f;
        frame(kDialX[dial] + static_cast<int>(std::lround(50.0f * std::cos(r))),
              kDialY + static_cast<int>(std::lround(50.0f * std::sin(r))), false);
        rest();
    }
    void seeItStaySolved(const char* puzzle, uint32_t plate, int pieceX, int pieceY) {
        seeGalleryPuzzleStaySolved(puzzle, plate, kPlateX, kPlateY, pieceX, pieceY);
    }
};

// The left button turns the three left tiles, then the right button the two right ones.
TEST_F(DemoGalleryPathsDiscsTest, ThePathsAreTurnedIntoOrderByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("paths");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(scenePixel(kPlateX, kPlateY), kPathsPlate);
    pressButton("paths", kPathsButtonX[0]);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(puzzleFinishes("paths"), 0);
    pressButton("paths", kPathsButtonX[1]);
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("paths", kPathsPlate, kPathsButtonX[0], kButtonY);
}

// The left button brings the gold key to the first place; the right one the silver key
// beside it.
TEST_F(DemoGalleryPathsDiscsTest, TheKeysAreTurnedHomeByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("keypaths");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(scenePixel(kPlateX, kPlateY), kKeypathsPlate);
    pressButton("keypaths", kKeypathsButtonX[1]);
    ASSERT_FALSE(HasFatalFailure());
    // The right button first puts the silver key beside the first place but the gold one
    // away; three turns of the right path undo it.
    pressButton("keypaths", kKeypathsButtonX[1]);
    ASSERT_FALSE(HasFatalFailure());
    pressButton("keypaths", kKeypathsButtonX[1]);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(puzzleFinishes("keypaths"), 0);
    pressButton("keypaths", kKeypathsButtonX[0]);
    ASSERT_FALSE(HasFatalFailure());
    pressButton("keypaths", kKeypathsButtonX[1]);
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("keypaths", kKeypathsPlate, kKeypathsButtonX[0], kButtonY);
}

// The left dial a quarter turn back, the right one half a turn; each snaps upright.
TEST_F(DemoGalleryPathsDiscsTest, TheDialsAreDraggedUprightByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("discs");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(scenePixel(kPlateX, kPlateY), kDiscsPlate);
    auto* discs = dynamic_cast<HOG::RPuzzleMinigameViewExtension*>(view("discs")->getExtension());
    ASSERT_NE(discs, nullptr);
    turnDial(0, 0, -80);
    EXPECT_FLOAT_EQ(discs->getPieces()[0].currentAngle, 0.0f) << "ten degrees off snaps upright";
    EXPECT_EQ(puzzleFinishes("discs"), 0);
    // Ten degrees off is close: solved while still held, and upright once it has finished.
    turnDial(1, 0, -170);
    seeItStaySolved("discs", kDiscsPlate, kDialX[0], kDialY);
    discs = dynamic_cast<HOG::RPuzzleMinigameViewExtension*>(view("discs")->getExtension());
    ASSERT_NE(discs, nullptr);
    EXPECT_FLOAT_EQ(discs->getPieces()[1].currentAngle, 0.0f);
}

}  // namespace
