// The hint panel played through the real application: in the first location the hint
// button stands in the top-right corner, lights up once it has charged, and the pointer over
// it is the interface's, not the view's; the story's call brings the map button in beside it.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "ingame_ui/hint_panel.h"
#include "profile_system.h"
#include "scene/marker.h"

namespace {

// Inside the hint button's face (x 1246..1356, y 10..90) above its caption, and on its gauge.
constexpr int kFaceX = 1256, kFaceY = 16;
constexpr int kGaugeX = 1350, kGaugeY = 96;
// Inside the map button (x 1136..1236, y 10..90).
constexpr int kMapX = 1186, kMapY = 50;
constexpr uint32_t kLocation01Background = 0x404040;
// 5 s at 60 frames a second, and a second for the button to light up.
constexpr int kChargeFrames = 300;
constexpr int kOpenFrames = 60;

class DemoHintPanelTest : public testsupport::DemoPlayTest {
protected:
    HOG::HintPanel& panel() { return *mGame->getInGameUI().getHintPanel(); }
    static int red(uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
};

TEST_F(DemoHintPanelTest, TheButtonChargesInTheCornerAndTakesThePointer) {
    enterGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(panel().getWindow(), nullptr);
    EXPECT_FALSE(panel().getSkipModeFlag());
    ASSERT_TRUE(settleOnFadedIn("location01"));
    // Charging: the face is dim over the location, the gauge's far end still its dark track.
    ASSERT_FALSE(panel().isCharged());
    const uint32_t dim = scenePixel(kFaceX, kFaceY);
    EXPECT_NE(dim, kLocation01Background);
    EXPECT_GT(red(dim), red(kLocation01Background) + 20) << std::hex << dim;
    const uint32_t track = scenePixel(kGaugeX, kGaugeY);
    EXPECT_NE(track, kLocation01Background);
    int frames = mFrames;
    // The pointer rests on the button's caption meanwhile.
    ASSERT_TRUE(playUntilAt(
        kFaceX + 44, kFaceY + 40, [&] { return panel().isCharged(); }, 2 * kChargeFrames));
    // The game's own charge began with the game, before the view had faded in.
    EXPECT_LE(mFrames - frames, kChargeFrames);
    for (int i = 0; i < kOpenFrames; ++i) frame(kFaceX + 44, kFaceY + 40, false);
    // Lit: the face is brighter, the gauge full to its far end.
    EXPECT_GT(red(scenePixel(kFaceX, kFaceY)), red(dim) + 40) << std::hex << dim;
    const uint32_t filled = scenePixel(kGaugeX, kGaugeY);
    EXPECT_GT((filled >> 8) & 0xFF, ((track >> 8) & 0xFF) + 40) << std::hex << track << " " << filled;
    // The pointer over the panel is the interface's: the view's cursor is the plain one.
    EXPECT_EQ(mGame->getInGameUI().getCursorWish(), 0);
}

TEST_F(DemoHintPanelTest, TheStoryEnablesTheMapButtonWhichAppearsBesideTheHintButton) {
    enterGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settleOnFadedIn("location01"));
    // Hidden for a new player.
    EXPECT_EQ(scenePixel(kMapX, kMapY), kLocation01Background);
    ASSERT_EQ(runLua("gProfile.enableLocationsMapBtn()"), "");
    ASSERT_TRUE(playUntil([&] { return panel().getMapOpenMarker()->isPlaying(); }, 120))
        << "its appearing never ended in the map's opening";
    EXPECT_EQ(HOG::ProfileSystem::getInstance()->getCurrentProfile()->mOptions.locationsMapButtonEnabled, 1);
    for (int i = 0; i < kOpenFrames; ++i) frame(10, 10, false);
    EXPECT_NE(scenePixel(kMapX, kMapY), kLocation01Background);
}

}  // namespace
