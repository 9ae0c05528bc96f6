#pragma once

// Waiting out a gallery puzzle's finish, for the rooms' solving sequences that end on a lit
// finish piece.

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>

#include "demo_play.h"

namespace testsupport {

class GalleryFinishWait : public virtual DemoPlayTest {
protected:
    // Frames until the puzzle's finished handler has run once and its finish piece shows
    // colour at (x, y), each channel within tolerance.
    void waitForFinish(const char* puzzle, uint32_t colour, int x, int y, int tolerance = 0) {
        ASSERT_TRUE(playUntil(
            [&] { return puzzleFinishes(puzzle) == 1 && nearColour(scenePixel(x, y), colour, tolerance); }, 900))
            << puzzle << " finished " << puzzleFinishes(puzzle) << " times, showing " << std::hex
            << scenePixel(x, y);
    }
};

}  // namespace testsupport
