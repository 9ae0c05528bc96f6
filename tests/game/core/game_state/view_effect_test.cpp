/*
 * Checks the two timed effects that cover a view change, a fade to black with a zoom and a fade
 * back in. The fixture loads one view through the factory, then hands the fade-out a message
 * carrying a trigger, from which the effect takes its zoom target and zoom flag. After that,
 * start() begins the clock, update() adds seconds to it, and the getters give the overlay alpha
 * and camera for the time reached. The fade-in is driven here by its clock alone.
 */
#include "game_state/view_effect.h"

#include <gtest/gtest.h>

#include "foundation/config_manager.h"
#include "game_message.h"
#include "game_state/view.h"
#include "view_test_support.h"

namespace {

using viewtest::vectorKey;
using viewtest::viewEntry;

// A 1024 x 768 workspace with the view "town" (id 5) at (100, 40).
class ViewEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = viewtest::workspaceConfig(world.files, 1024, 768);
        world.addViews({viewEntry("town", 5, vectorKey("position", 100.0f, 40.0f) + vectorKey("size", 1024.0f, 768.0f))});
        ASSERT_EQ(world.factory.loadViews(), 0);
    }

    // The transition trigger with that id at centre on "town" has finished.
    void transitionDone(int32_t triggerId, QN::Vector2<float> centre, int32_t viewId = 5) {
        // The centre is relative to the view, and the effect adds the view's position: (700, 500)
        // on a view at (100, 40) becomes the screen point (800, 540).
        trigger.setCenter(centre);
        trigger.setIds(viewId, triggerId);
        HOG::GameMessage message;
        message.type = HOG::GMT_TRANSITION_TRIGGER_DONE;
        message.object = &trigger;
        fadeOut.onMessage(message);
    }

    // Writes the inherited id fields directly, so a test can pose as any trigger of any view
    // without loading one.
    struct IdTrigger : viewtest::TestTrigger {
        void setIds(int32_t viewId, int32_t triggerId) {
            mViewId = viewId;
            mTriggerId = triggerId;
        }
    };

    viewtest::ViewWorld world;
    std::unique_ptr<QN::ConfigManager> config;
    IdTrigger trigger;
    HOG::ViewFadeOutEffect fadeOut;
    HOG::ViewFadeInEffect fadeIn;
};

TEST_F(ViewEffectTest, FadeOutQuarterSecondIsHalfBlackAndZoomedTowardTheTarget) {
    // Right of the centre and below it, in screen terms (view position included).
    transitionDone(3, QN::Vector2<float>(700.0f, 500.0f));
    EXPECT_EQ(fadeOut.getZoomTarget(), QN::Vector2<float>(800.0f, 540.0f));
    EXPECT_TRUE(fadeOut.getZoomFlag());
    fadeOut.start();
    fadeOut.update(0.25f);
    EXPECT_FLOAT_EQ(fadeOut.getOverlayAlpha(), 0.5f);
    const QN::ViewTransform camera = fadeOut.getZoomCamera();
    // The scale is 1 + e, where e is 0.075 a quarter of a second in.
    EXPECT_FLOAT_EQ(camera.mScale.x, 1.075f);
    EXPECT_FLOAT_EQ(camera.mScale.y, 1.075f);
    EXPECT_LT(camera.mPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(camera.mPosition.y, 0.0f);
    EXPECT_FLOAT_EQ(camera.mAngle, 0.0f);
}

TEST_F(ViewEffectTest, FadeOutOffsetsFollowTheTarget) {
    struct Case {
        const char* what;
        QN::Vector2<float> target;  // screen point
        float expectedX;
        float expectedY;
    };
    // Half way through the fade e = 0.075; a unit direction moves by W e / 8 and H e / 8.
    const float dx = 1024.0f * 0.075f / 8.0f;
    // This gives dx = 9.6 and dy = 7.2. The picture shifts away from the target, so a target on
    // the left gives a positive x.
    const float dy = 768.0f * 0.075f / 8.0f;
    const Case cases[] = {
        {"left", {112.0f, 384.0f}, dx, 0.0f},
        {"right", {912.0f, 384.0f}, -dx, 0.0f},
        {"above", {512.0f, 84.0f}, 0.0f, dy},
        {"below: no vertical shift", {512.0f, 700.0f}, 0.0f, 0.0f},
        {"at the centre: no shift", {512.0f, 384.0f}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The view position is taken off here because the effect adds it back when it handles the
        // message.
        transitionDone(2, c.target - QN::Vector2<float>(100.0f, 40.0f));
        // The effect is still active from the previous case, so start() has to rewind the clock;
        // otherwise the second case would be measured at 0.5 s and shift by 19.2 instead of 9.6.
        fadeOut.start();
        fadeOut.update(0.25f);
        const QN::ViewTransform camera = fadeOut.getZoomCamera();
        EXPECT_NEAR(camera.mPosition.x, c.expectedX, 1e-4f);
        EXPECT_NEAR(camera.mPosition.y, c.expectedY, 1e-4f);
    }
}

TEST_F(ViewEffectTest, WayBackFadesUnscaledWithTheOffsetStillFollowingTheTarget) {
    transitionDone(0, QN::Vector2<float>(812.0f, 344.0f));
    EXPECT_FALSE(fadeOut.getZoomFlag());
    fadeOut.start();
    fadeOut.update(0.5f);
    const QN::ViewTransform camera = fadeOut.getZoomCamera();
    EXPECT_EQ(camera.mScale, QN::Vector2<float>(1.0f, 1.0f));
    // At 0.5 s e has doubled to 0.15, so the shift is 19.2 to the left, although the scale stays
    // at 1.
    EXPECT_NEAR(camera.mPosition.x, -1024.0f * 0.15f / 8.0f, 1e-4f);

    // A trigger of a view the database does not know leaves the target alone.
    transitionDone(4, QN::Vector2<float>(1.0f, 1.0f), 99);
    EXPECT_EQ(fadeOut.getZoomTarget(), QN::Vector2<float>(912.0f, 384.0f));
    EXPECT_FALSE(fadeOut.getZoomFlag());
}

TEST_F(ViewEffectTest, FadeOutStaysBlackThenStopsItselfPastOneSecond) {
    fadeOut.start();
    fadeOut.update(0.75f);
    EXPECT_TRUE(fadeOut.isActive());
    // Alpha grows as twice the elapsed time and is capped: 0.75 s would give 1.5.
    EXPECT_FLOAT_EQ(fadeOut.getOverlayAlpha(), 1.0f);
    fadeOut.update(0.25f);  // exactly 1 s: not past it
    EXPECT_TRUE(fadeOut.isActive());
    fadeOut.update(0.01f);
    EXPECT_FALSE(fadeOut.isActive());
    EXPECT_FLOAT_EQ(fadeOut.getElapsed(), 0.0f);
    // A stopped effect ignores further time, so the clock stays at zero.
    fadeOut.update(0.5f);
    EXPECT_FLOAT_EQ(fadeOut.getElapsed(), 0.0f);
}

TEST_F(ViewEffectTest, FadeInClearsAlongAQuadraticAndNeverStopsItself) {
    struct Case {
        float elapsed;
        float alpha;
    };
    // Alpha is (1 - t) squared, with t capped at 1: 0.5 s gives 0.25, and 3 s gives 0 rather than
    // 4.
    const Case cases[] = {{0.0f, 1.0f}, {0.5f, 0.25f}, {1.0f, 0.0f}, {3.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        fadeIn.start();
        fadeIn.update(c.elapsed);
        EXPECT_FLOAT_EQ(fadeIn.getOverlayAlpha(), c.alpha);
        EXPECT_TRUE(fadeIn.isActive());
    }
    fadeIn.stop();
    fadeIn.update(1.0f);
    EXPECT_FALSE(fadeIn.isActive());
    // Unlike the fade-out's own stop, stop() here keeps the time reached, and the update after it
    // adds nothing to the 3 s.
    EXPECT_FLOAT_EQ(fadeIn.getElapsed(), 3.0f);
}

}  // namespace
