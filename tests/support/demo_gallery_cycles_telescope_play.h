#pragma once

// The gallery's cycling buttons and telescope as a player solves them by mouse: where they
// are clicked and dragged, their finish plates, and a play of each from the gallery to its
// plate lit, for the gallery tests and a whole game played in one run.

#include <gtest/gtest.h>

#include "demo_play.h"
#include "minigames/telescope_minigame.h"

namespace testsupport {

class GalleryCyclesTelescopePlay : public virtual DemoPlayTest {
protected:
    // The finish plates' colour, f0e060, and a point inside each.
    static constexpr int kCyclesTelescopePlate[3] = {0xf0, 0xe0, 0x60};
    static constexpr int kCyclesPlateX = 683, kCyclesPlateY = 450;
    static constexpr int kTelescopePlateX = 683, kTelescopePlateY = 470;
    // The buttons' middles (x 433 + 200 i, y 200, 100 x 100).
    static constexpr int kCyclesButtonX[3] = {483, 683, 883};
    static constexpr int kCyclesButtonY = 250;
    // The sight's middle, and the first star's middle where the sky starts.
    static constexpr int kSightX = 683, kSightY = 320;
    static constexpr int kStar1X = 470, kStar1Y = 220;

    bool cyclesTelescopePlateLit(int x, int y) { return rgbNear(scenePixel(x, y), kCyclesTelescopePlate, 24); }

    // The buttons clicked to their two combinations.
    void playCycles() {
        enterGalleryPuzzle("cycles");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(cyclesTelescopePlateLit(kCyclesPlateX, kCyclesPlateY));
        ASSERT_NE(node("cycles_cover_1"), nullptr);
        EXPECT_TRUE(node("cycles_cover_1")->isEnabled());
        // Yellow, green, red: the first lamp's cover goes.
        clickAndWait(kCyclesButtonX[0], kCyclesButtonY);
        clickAndWait(kCyclesButtonX[1], kCyclesButtonY);
        clickAndWait(kCyclesButtonX[1], kCyclesButtonY);
        EXPECT_FALSE(node("cycles_cover_1")->isEnabled());
        EXPECT_EQ(puzzleFinishes("cycles"), 0);
        // Green, green, yellow.
        clickAndWait(kCyclesButtonX[0], kCyclesButtonY);
        clickAndWait(kCyclesButtonX[2], kCyclesButtonY);
        seeFinished("cycles", kCyclesPlateX, kCyclesPlateY);
    }

    // The sky dragged to bring its two stars into the sight.
    void playTelescope() {
        enterGalleryPuzzle("telescope");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(cyclesTelescopePlateLit(kTelescopePlateX, kTelescopePlateY));
        // The pale star into the sight; the blue one then lies 350, 180 on from the sight.
        dragAlong(kStar1X, kStar1Y, kSightX, kSightY);
        const auto* telescope = dynamic_cast<HOG::TelescopeMinigameViewExtension*>(view("telescope")->getExtension());
        ASSERT_NE(telescope, nullptr);
        EXPECT_EQ(telescope->getCurrent(), 1) << "the first star was not reached";
        EXPECT_EQ(puzzleFinishes("telescope"), 0);
        dragAlong(kSightX + 350, kSightY + 180, kSightX, kSightY);
        seeFinished("telescope", kTelescopePlateX, kTelescopePlateY);
    }

private:
    // Its finished handler run once and a second on, its plate lit.
    void seeFinished(const char* puzzle, int plateX, int plateY) {
        seePuzzleFinished(
            puzzle, plateX, plateY, [&] { return cyclesTelescopePlateLit(plateX, plateY); }, 600);
    }
};

}  // namespace testsupport
