#pragma once

// The gallery's chains and dials solved by mouse, for their own play test and for a run
// through the whole game: the rooms' places and plate colours and one solving sequence for
// each puzzle.

#include <gtest/gtest.h>

#include <cstdint>

#include "demo_play.h"
#include "minigames/linked_circles_minigame.h"
#include "minigames/swap_chains_minigame.h"

namespace testsupport {

class GalleryChainsDialsPlay : public virtual DemoPlayTest {
protected:
    // Places read off content/world/demo_world.txt. The links lie in the middle of their
    // slots (x 410, 628, 846, y 200, 110 wide), the dials are 120 wide at x 403, 623, 843,
    // y 180, and both finish plates cover x 523..843, y 420..480.
    static constexpr int kSlotX[3] = {465, 683, 901};
    static constexpr int kSlotY = 255;
    static constexpr int kDialX[3] = {463, 683, 903};
    static constexpr int kDialY = 240;
    static constexpr int kPlateX = 683, kPlateY = 450;
    static constexpr uint32_t kChainsPlate = 0x60c060, kDialsPlate = 0x60a0e0;

    // The links at rest on their slots and the lamps lit.
    bool chainsStill() {
        auto* chains = dynamic_cast<HOG::ChainsMinigameViewExtension*>(view("chains")->getExtension());
        if (chains == nullptr) return false;
        for (const auto& link : chains->getElements()) {
            if (link.moving != 0) return false;
        }
        for (const char* mark : {"chains_mark_0", "chains_mark_1", "chains_mark_2"}) {
            SG::ISceneNode* lamp = node(mark);
            if (lamp == nullptr || lamp->isPlaying()) return false;
        }
        return true;
    }
    // Two links clicked, and the frames until they have changed places and the lamps are lit.
    void swapSlots(int a, int b) {
        clickAndRest(kSlotX[a], kSlotY);
        clickAndRest(kSlotX[b], kSlotY);
        ASSERT_TRUE(playUntil([&] { return chainsStill(); }, 240));
    }

    // Into the chains, the first link swapped with the second, then the first (now in the
    // middle) with the third.
    void playChains() {
        enterGalleryPuzzle("chains");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(scenePixel(kPlateX, kPlateY), kChainsPlate);
        swapSlots(0, 1);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(puzzleFinishes("chains"), 0);
        swapSlots(1, 2);
        ASSERT_FALSE(HasFatalFailure());
        seePuzzleFinished("chains", kChainsPlate, kPlateX, kPlateY);
    }

    // Into the dials, which start anywhere; set from the left, each turn of a dial turning the
    // next one twice, every pointer up (state 2 of 3).
    void playDials() {
        enterGalleryPuzzle("dials");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(scenePixel(kPlateX, kPlateY), kDialsPlate);
        auto* dials = dynamic_cast<HOG::CircleMinigameViewExtension*>(view("dials")->getExtension());
        ASSERT_NE(dials, nullptr);
        ASSERT_EQ(dials->getControls().size(), 3u);
        int starts[3];
        for (int i = 0; i < 3; ++i) starts[i] = dials->getControls()[i].current;
        int carried = 0;
        for (int i = 0; i < 3; ++i) {
            const int turns = ((2 - starts[i] - carried) % 3 + 6) % 3;
            for (int t = 0; t < turns; ++t) clickAndRest(kDialX[i], kDialY);
            carried = 2 * turns;
        }
        seePuzzleFinished("dials", kDialsPlate, kPlateX, kPlateY);
    }
};

}  // namespace testsupport
