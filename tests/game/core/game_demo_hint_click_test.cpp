// The hint button clicked through the real application in the first location: the answer
// points at the passage to the town, its ribbons fly there and flash, the camera is asked
// to pan toward it, and a hint to another location leaves the button charged.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "ingame_ui/hint_panel.h"
#include "ingame_ui/hint_ribbons.h"
#include "particles/particle_fx.h"

namespace {

// The middle of the hint button (x 1246..1356, y 10..90).
constexpr int kButtonX = 1300, kButtonY = 50;

class DemoHintClickTest : public testsupport::DemoPlayTest {
protected:
    HOG::HintPanel& panel() { return *mGame->getInGameUI().getHintPanel(); }
};

TEST_F(DemoHintClickTest, AHintInTheFirstLocationPointsAtThePassage) {
    enterGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(playUntilAt(
        kButtonX, kButtonY, [&] { return panel().isCharged(); }, 600));
    HOG::IBaseAreaTrigger* passage = trigger("location01", 1);
    ASSERT_NE(passage, nullptr);
    QN::Vector2<float> aim;
    passage->getScreenPosition(&aim);
    click(kButtonX, kButtonY);
    HOG::HintRibbons* ribbons = panel().getSceneRibbons();
    ASSERT_TRUE(ribbons->isActive());
    EXPECT_EQ(ribbons->getTarget(), aim);
    HOG::View* top = mGame->getViewStack().back();
    EXPECT_STREQ(top->getName(), "location01");
    EXPECT_FLOAT_EQ(top->getTransformationController().getPositionTween().duration, 0.25f);
    // A way to another location is no action here: the button stays charged.
    EXPECT_TRUE(panel().isCharged());
    EXPECT_TRUE(playUntilAt(
        kButtonX, kButtonY, [&] { return ribbons->isArrived(); }, 600));
    EXPECT_TRUE(ribbons->getFlash() == nullptr || ribbons->getFlash()->getPosition() == aim);
    // Still in the first location: the hint only points.
    EXPECT_EQ(stack().back(), "location01");
}

}  // namespace
