// The hint panel played through the real application: in the first location the hint
// button stands in the top-right corner, lights up once it has charged, and the pointer over
// it is the interface's, not the view's.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "ingame_ui/hint_panel.h"

namespace {

// Inside the hint button's face (x 1246..1356, y 10..90) above its caption, and on its gauge.
constexpr int kFaceX = 1256, kFaceY = 16;
constexpr int kGaugeX = 1350, kGaugeY = 96;
constexpr uint32_t kLocation01Background = 0x404040;
// 5 s at 60 frames a second, and the button's quarter second of lighting up.
constexpr int kChargeFrames = 300;
constexpr int kOpenFrames = 20;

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
    // Charging: the face is dim over the location, the gauge's far end still empty.
    ASSERT_FALSE(panel().isCharged());
    const uint32_t dim = scenePixel(kFaceX, kFaceY);
    EXPECT_NE(dim, kLocation01Background);
    const uint32_t emptyGauge = scenePixel(kGaugeX, kGaugeY);
    int frames = 0;
    while (!panel().isCharged() && frames < 2 * kChargeFrames) {
        frame(kFaceX, kFaceY + 40, false);
        ++frames;
    }
    ASSERT_TRUE(panel().isCharged());
    EXPECT_NEAR(frames, kChargeFrames, 2);
    for (int i = 0; i < kOpenFrames; ++i) frame(kFaceX, kFaceY + 40, false);
    // Lit: the face is brighter, the gauge full to its end.
    EXPECT_GT(red(scenePixel(kFaceX, kFaceY)), red(dim) + 40) << std::hex << dim;
    EXPECT_NE(scenePixel(kGaugeX, kGaugeY), emptyGauge);
    // The pointer over the panel is the interface's: the view's cursor is the plain one.
    EXPECT_EQ(mGame->getInGameUI().getCursorWish(), 0);
}

}  // namespace
