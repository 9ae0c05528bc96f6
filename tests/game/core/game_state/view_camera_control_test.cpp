// The view's camera controller as the view's input, update, deactivation and extension
// drive it: drags pan a location, a double-click zooms it back, close-ups never move, and
// the camera eases home when the view is left or its extension finishes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/config_manager.h"
#include "game.h"
#include "game_state/view_extension.h"
#include "trigger_world_recorder.h"

namespace {

using viewtest::events;
using viewtest::key;
using viewtest::list;
using viewtest::triggerEntry;
using viewtest::vectorKey;
using viewtest::viewEntry;
using Vec = QN::Vector2<float>;

using viewtest::pointerSnapshot;
// The frame in which the button goes down: current point and press point are the same, and both
// the pressed and the down flag are set.
HOG::InputSnapshot pressAt(int32_t x, int32_t y) {
    HOG::InputSnapshot input = pointerSnapshot(x, y, x, y);
    input.leftPressed = 1;
    input.leftDown = 1;
    return input;
}
// A later frame with the button still down. The press point is passed along because the length of
// a drag is measured from it, not from the previous frame.
HOG::InputSnapshot holdAt(int32_t x, int32_t y, int32_t pressX, int32_t pressY) {
    HOG::InputSnapshot input = pointerSnapshot(x, y, pressX, pressY);
    input.leftDown = 1;
    return input;
}
// On release neither the pressed nor the down flag is set, only the released one.
HOG::InputSnapshot releaseAt(int32_t x, int32_t y, int32_t pressX, int32_t pressY) {
    HOG::InputSnapshot input = pointerSnapshot(x, y, pressX, pressY);
    input.leftReleased = 1;
    return input;
}

// A 1024 x 768 workspace; "hall" is a location covering it with a large area trigger in
// the middle, "desk" a close-up at (200, 100) with a trigger around (300, 200).
class ViewCameraControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = viewtest::workspaceConfig(fixture.views.files, 1024, 768);
        // Centred at (512, 384) and 600 units wide and high, this trigger lies under all the
        // points the hall tests press, so a click missing from the log was held back and did not
        // simply miss.
        const std::string middle = triggerEntry(0, 1, key("enabled", "1") + vectorKey("center", 512, 384) +
                                                          vectorKey("size", 600, 600));
        // Trigger centres are relative to their view: (100, 100) here plus the desk's position
        // (200, 100) gives the point (300, 200).
        const std::string onDesk = triggerEntry(0, 2, key("enabled", "1") + vectorKey("center", 100, 100) +
                                                          vectorKey("size", 100, 100));
        fixture.load({viewEntry("hall", 3, vectorKey("size", 1024, 768) + list("areaTriggers", {middle})),
                      viewEntry("desk", 4,
                                vectorKey("position", 200, 100) + vectorKey("size", 400, 300) + key("type", "1") +
                                    list("areaTriggers", {onDesk}))});
        hall = fixture.views.factory.findView("hall");
        desk = fixture.views.factory.findView("desk");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // views without checking them.
        ASSERT_NE(hall, nullptr);
        ASSERT_NE(desk, nullptr);
        hall->load();
        desk->load();
        // Loading may leave events of its own, and the tests should see only what they cause.
        events().clear();
    }
    // Zoomed 2x about the centre, unpanned: a screen step of 2 is a view step of 1.
    void zoomHall() {
        // Resets whatever an earlier loop round left behind. The transform is built from zoom and
        // pan, so it is refreshed last.
        hall->setZoom(2.0f);
        hall->setPanPosition(Vec(0.0f, 0.0f));
        hall->setPanOffset(Vec(0.0f, 0.0f));
        hall->updateTransform();
    }
    std::vector<std::string> clicks() const {
        std::vector<std::string> out;
        for (const std::string& e : events()) {
            // Keeps only click handlers, so that hover events caused by the moving pointer do not
            // upset the counts.
            if (e.find("onClick") != std::string::npos) out.push_back(e);
        }
        return out;
    }
    viewtest::FakeStopwatch& stopwatch() { return fixture.views.host.stopwatch; }

    viewtest::TriggerWorldFixture fixture;
    std::unique_ptr<QN::ConfigManager> config;
    HOG::View* hall = nullptr;
    HOG::View* desk = nullptr;
};

TEST_F(ViewCameraControlTest, LoadBindsTheControllerToTheCamera) {
    // The desk's close-up scale is its base: a committed drag is clamped by base x zoom.
    fixture.views.host.closeupScale = 3.0f;
    // SetUp has already loaded the desk, and the close-up scale is worked out on loading, so it
    // has to be loaded again after the host's value changes.
    desk->unload();
    desk->load();
    // This is 2.06, which follows from the desk's height of 300 and stays below the 3.0 set on the
    // host.
    const float z = 618.0f / 300.0f;
    EXPECT_FLOAT_EQ(desk->getCloseupScale(), z);
    HOG::TransformationController& controller = desk->getTransformationController();
    Vec far(1000.0f, -1000.0f);
    controller.clampPosition(far);
    // With z = 2.06 the limits are about 263.5 and 197.6. At a base of 1 they would be 0, so a
    // result other than zero proves that the base scale reached the controller.
    EXPECT_FLOAT_EQ(far.x, (1024.0f * z - 1024.0f) / z * 0.5f);
    EXPECT_FLOAT_EQ(far.y, -(768.0f * z - 768.0f) / z * 0.5f);
    // Unzoomed, a double-click "zooms" to no user zoom: nothing moves.
    controller.toggleZoom();
    EXPECT_TRUE(controller.getScaleTween().active);
    EXPECT_FLOAT_EQ(controller.getScaleTween().end, 1.0f);
}

TEST_F(ViewCameraControlTest, ADragPansALocationAndIsNoClick) {
    zoomHall();
    // A press alone is not claimed, since it may still turn out to be a click or a drag.
    EXPECT_EQ(hall->processInput(pressAt(500, 400)), 0);
    // 60 x 30 on the screen is 30 x 15 in the view: past the threshold, the offset follows.
    EXPECT_EQ(hall->processInput(holdAt(560, 430, 500, 400)), 1);
    // While the button is held, only the offset moves and the position keeps its old value. The
    // release adds the offset to the position and clears it, so the picture does not jump.
    EXPECT_EQ(hall->getPanOffset(), Vec(30.0f, 15.0f));
    EXPECT_EQ(hall->getPanPosition(), Vec(0.0f, 0.0f));
    EXPECT_EQ(hall->processInput(releaseAt(560, 430, 500, 400)), 1);
    EXPECT_EQ(hall->getPanPosition(), Vec(30.0f, 15.0f));
    EXPECT_EQ(hall->getPanOffset(), Vec(0.0f, 0.0f));
    // The trigger under both ends of the drag heard nothing.
    EXPECT_TRUE(clicks().empty());
    EXPECT_EQ(hall->getLastInputResult(), 0);
}

TEST_F(ViewCameraControlTest, APressThatMovesTwentyUnitsOrLessIsAClick) {
    struct Case {
        int32_t screenStep;  // twice the step in the view
        bool click;
        float pan;
    };
    // The limit is measured in view units: at 2x zoom, 40 on the screen is 20 in the view and
    // still a click, while 42 is 21 and pans by that amount.
    const Case cases[] = {{0, true, 0.0f}, {40, true, 0.0f}, {42, false, 21.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenStep);
        zoomHall();
        events().clear();
        hall->processInput(pressAt(500, 400));
        // No hold frame is sent, so the release on its own must detect the drag and apply it.
        EXPECT_EQ(hall->processInput(releaseAt(500 + c.screenStep, 400, 500, 400)), 1);
        EXPECT_EQ(clicks().size(), c.click ? 1u : 0u);
        EXPECT_FLOAT_EQ(hall->getPanPosition().x, c.pan);
    }
}

TEST_F(ViewCameraControlTest, ADoubleClickTakesTheSecondClickAndZoomsBack) {
    struct Case {
        float secondsBetween;
        size_t clicks;
        float zoomAfter;
    };
    // Two clicks 0.1 apart make a double-click: the trigger hears only the first, and the zoom
    // returns to 1. At 0.3 apart they are two ordinary clicks and the zoom stays at 2.
    const Case cases[] = {{0.1f, 1u, 1.0f}, {0.3f, 2u, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsBetween);
        zoomHall();
        events().clear();
        // A long time before the first click keeps it from pairing with the last click of the
        // previous round.
        stopwatch().seconds = 10.0f;
        EXPECT_EQ(hall->processInput(releaseAt(500, 400, 500, 400)), 1);
        stopwatch().seconds = c.secondsBetween;
        // The second click lands slightly off the first, so a double-click does not need the very
        // same point.
        EXPECT_EQ(hall->processInput(releaseAt(504, 402, 504, 402)), 1);
        EXPECT_EQ(clicks().size(), c.clicks);
        // Three steps of 0.1 are enough for the easing to finish, so an exact final zoom can be
        // expected.
        for (int i = 0; i < 3; ++i) hall->update(0.1f);
        EXPECT_FLOAT_EQ(hall->getZoom(), c.zoomAfter);
    }
}

TEST_F(ViewCameraControlTest, ACloseUpIgnoresDragsAndDoubleClicks) {
    // This time is short enough to count as a double-click in a location, so only the view's type
    // can prevent one here.
    stopwatch().seconds = 0.1f;
    desk->updateTransform();
    desk->processInput(pressAt(260, 200));
    EXPECT_EQ(desk->processInput(holdAt(340, 200, 260, 200)), 0);
    EXPECT_EQ(desk->processInput(releaseAt(340, 200, 260, 200)), 1);
    EXPECT_EQ(desk->processInput(releaseAt(340, 200, 340, 200)), 1);
    EXPECT_EQ(clicks(), std::vector<std::string>({"lua __Generated_L4AT2_onClick", "lua __Generated_L4AT2_onClick"}));
    EXPECT_EQ(desk->getPanPosition(), Vec(0.0f, 0.0f));
    EXPECT_EQ(desk->getPanOffset(), Vec(0.0f, 0.0f));
    // No lap was taken, so a close-up leaves the double-click timing alone altogether.
    EXPECT_EQ(stopwatch().laps, 0);
}

using viewtest::ClaimingExtension;

TEST_F(ViewCameraControlTest, APressTheExtensionTakesStartsNoDrag) {
    ClaimingExtension extension;
    hall->setExtension(&extension);
    zoomHall();
    // The extension claims the press, so the controller never gets a starting point for a drag.
    EXPECT_EQ(hall->processInput(pressAt(500, 400)), 1);
    EXPECT_FALSE(hall->getTransformationController().isDragging());
    // From here on the extension lets input through, but a hold without a press of its own must
    // not begin a drag halfway.
    extension.answer = 0;
    EXPECT_EQ(hall->processInput(holdAt(560, 430, 500, 400)), 0);
    EXPECT_EQ(hall->processInput(releaseAt(560, 430, 500, 400)), 1);
    EXPECT_EQ(hall->getPanPosition(), Vec(0.0f, 0.0f));
    EXPECT_EQ(hall->getPanOffset(), Vec(0.0f, 0.0f));
    // The extension is a local and is destroyed before the fixture's views, so the view must let
    // go of the pointer first.
    hall->setExtension(nullptr);
}

TEST_F(ViewCameraControlTest, LeavingTheViewOrFinishingItsExtensionEasesTheCameraHome) {
    ClaimingExtension extension;
    // finish() gets no view as an argument and reaches the hall through this pointer.
    extension.mView = hall;
    struct Case {
        const char* what;
        void (*leave)(HOG::View*, HOG::IViewExtension*);
    };
    const Case cases[] = {
        {"deactivation", [](HOG::View* view, HOG::IViewExtension*) { view->deactivate(); }},
        {"extension finished", [](HOG::View*, HOG::IViewExtension* e) { e->finish(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both ways of leaving are tried on the same view, so each round activates it again and
        // sets a fresh zoom and pan.
        hall->activate();
        hall->setZoom(2.0f);
        hall->setPanPosition(Vec(100.0f, 50.0f));
        hall->setPanOffset(Vec(10.0f, 0.0f));
        c.leave(hall, &extension);
        hall->update(0.1f);
        // One step of 0.1 covers 40 percent of the way: zoom goes from 2 to 1.6, pan from (100,
        // 50) to (60, 30) and the offset from 10 to 6. All three move together.
        EXPECT_FLOAT_EQ(hall->getZoom(), 1.6f);
        EXPECT_FLOAT_EQ(hall->getPanPosition().x, 60.0f);
        EXPECT_FLOAT_EQ(hall->getPanPosition().y, 30.0f);
        EXPECT_FLOAT_EQ(hall->getPanOffset().x, 6.0f);
        hall->update(0.1f);
        hall->update(0.1f);
        // The third step goes past the end of the easing, which must land exactly on the home
        // values and then stop.
        EXPECT_FLOAT_EQ(hall->getZoom(), 1.0f);
        EXPECT_EQ(hall->getPanPosition(), Vec(0.0f, 0.0f));
        EXPECT_EQ(hall->getPanOffset(), Vec(0.0f, 0.0f));
        EXPECT_FALSE(hall->getTransformationController().getScaleTween().active);
    }
}

}  // namespace
