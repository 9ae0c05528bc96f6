// Camera moves from pointer input: the double-click toggle on a fake clock, the drag
// threshold and the pan limits, and the eased moves with their tweens.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/config_manager.h"
#include "memory_files.h"
#include "transformation_controller.h"

namespace {

using HOG::PointerInput;
using HOG::TransformationController;
using V2 = QN::Vector2<float>;

// Hands out the programmed times between releases, one per lap.
class FakeStopwatch : public TransformationController::Stopwatch {
public:
    // The value is not used up: lap() keeps returning the same time until a test assigns next
    // again. The starting 10 seconds are far beyond the double-click window, so a release that
    // follows an untouched clock does not pair with the one before it.
    float lap() override { return next; }
    float next = 10.0f;
};

// The game snapshot's shape, as the view hands it over.
struct Snapshot {
    // The helpers below fill this by position, so the order of the fields matters: pointer, press
    // point, then the pressed, released and down flags.
    int32_t pointerX = 0, pointerY = 0, pressX = 0, pressY = 0;
    uint8_t leftPressed = 0, leftReleased = 0, leftDown = 0;
};

Snapshot press(int x, int y) { return Snapshot{x, y, x, y, 1, 0, 1}; }
// The press point stays where the button went down while the pointer moves on; the difference
// between the two is the drag distance.
Snapshot hold(int x, int y, int fromX, int fromY) { return Snapshot{x, y, fromX, fromY, 0, 0, 1}; }
Snapshot release(int x, int y, int fromX, int fromY) { return Snapshot{x, y, fromX, fromY, 0, 1, 0}; }
// Released exactly on its press point, so the distance is 0 and the release cannot count as a
// drag.
Snapshot click(int x, int y) { return release(x, y, x, y); }

class TransformationControllerTest : public ::testing::Test {
protected:
    // The controller gets the addresses of the fixture's own members, so a test changes the bound
    // scale, position and offset by plain assignment and reads the controller's results from the
    // same variables.
    TransformationControllerTest() {
        controller.setStopwatch(&clock);
        controller.setWorkspaceSize(V2(1024, 768));
        controller.bindScale(&scale);
        controller.bindPosition(&position);
        controller.bindOffset(&offset);
    }
    bool zoomStarted() { return controller.getScaleTween().active != 0; }

    FakeStopwatch clock;
    TransformationController controller;
    float scale = 1.0f;
    V2 position;
    V2 offset;
};

TEST_F(TransformationControllerTest, DoubleClickNeedsTwoQuickNearReleases) {
    const struct {
        float seconds;
        int distance;
        bool toggles;
    } cases[] = {
        {0.2f, 100, true},
        {0.25f, 100, true},
        {0.3f, 100, false},
        {0.2f, 115, true},  // the reach is 0.15 x 768 = 115.2
        {0.2f, 116, false},
        {0.0f, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.seconds << " s, " << c.distance << " units");
        // A controller remembers its last release, so each case needs a new one; otherwise the
        // second click of one case could pair with the first click of the next.
        TransformationController fresh;
        fresh.setStopwatch(&clock);
        fresh.setWorkspaceSize(V2(1024, 768));
        float s = 1.0f;
        fresh.bindScale(&s);
        // The first release has to come late, whatever time the previous case left on the clock.
        clock.next = 10.0f;
        EXPECT_FALSE(fresh.handleInput(click(300, 300)));
        clock.next = c.seconds;
        // Both limits are tested from either side: 0.25 s still pairs and 0.3 s does not, 115
        // units lie inside the reach of 115.2 and 116 outside.
        EXPECT_EQ(fresh.handleInput(click(300 + c.distance, 300)), c.toggles);
        EXPECT_EQ(fresh.getScaleTween().active != 0, c.toggles);
        if (c.toggles) {
            EXPECT_EQ(fresh.getScaleTween().end, 2.0f);
        }
    }
}

TEST_F(TransformationControllerTest, ADoubleClickKeepsTheFirstReleaseAsTheLastOne) {
    clock.next = 10.0f;
    controller.handleInput(click(0, 300));
    clock.next = 0.1f;
    EXPECT_TRUE(controller.handleInput(click(100, 300)));
    // Measured from the first release, not from the double-click's: 100 away, not 200.
    controller.getScaleTween().active = 0;
    // Against the double-click's own release the distance would be 200, beyond the reach of 115.2,
    // and this would return false. The active flag was cleared by hand so that the next check sees
    // only the tween this click starts.
    EXPECT_TRUE(controller.handleInput(click(-100, 300)));
    EXPECT_TRUE(zoomStarted());
}

// Any current scale above 1 goes back to 1 and the others go to the zoomed scale. So 1.5 counts as
// zoomed in although it has not reached 2, and 0.5 zooms in.
TEST_F(TransformationControllerTest, TheZoomTogglesBetweenItsTwoScales) {
    const struct {
        float current;
        float zoomed;
        float target;
    } cases[] = {
        {1.0f, 2.0f, 2.0f},
        {2.0f, 2.0f, 1.0f},
        {1.0f, 1.0f, 1.0f},  // a view's zoomed scale of 1: a tween from 1 to 1
        {0.5f, 2.0f, 2.0f},
        {1.5f, 2.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        scale = c.current;
        controller.setZoomedScale(c.zoomed);
        controller.toggleZoom();
        HOG::FloatTween& tween = controller.getScaleTween();
        EXPECT_EQ(tween.active, 1);
        EXPECT_EQ(tween.start, c.current);
        EXPECT_EQ(tween.end, c.target);
        EXPECT_EQ(tween.duration, 0.25f);
        EXPECT_EQ(tween.target, &scale);
        // Three steps of 0.1 s pass the duration of 0.25 s, so the last one must land on the
        // target exactly instead of overshooting it.
        for (int i = 0; i < 3; ++i) tween.update(0.1f);
        EXPECT_EQ(scale, c.target);
    }
}

TEST_F(TransformationControllerTest, MovesOfTwentyUnitsOrLessAreNoDrag) {
    // At a scale of 1 the pan limit is 0 and every committed drag would be clamped back to the
    // origin; at 2 there is room for all the moves below.
    scale = 2.0f;
    const struct {
        int dx, dy;
        bool drags;
    } cases[] = {{20, 0, false}, {0, -20, false}, {12, 16, false}, {21, 0, true}, {15, 15, true}, {-30, 40, true}};
    // The distance is measured along the straight line and must exceed 20: (12, 16) is exactly 20
    // and stays a click, while (15, 15) is about 21.2 and drags although neither axis passes 20.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        position = V2(10, 10);
        offset = V2();
        EXPECT_FALSE(controller.handleInput(press(500, 400)));
        EXPECT_TRUE(controller.isDragging());
        EXPECT_EQ(controller.handleInput(hold(500 + c.dx, 400 + c.dy, 500, 400)), c.drags);
        EXPECT_EQ(offset, c.drags ? V2(float(c.dx), float(c.dy)) : V2());
        // The clock still gives 10 seconds, so the releases of neighbouring cases never form a
        // double-click, and a true result here can only come from the drag.
        EXPECT_EQ(controller.handleInput(release(500 + c.dx, 400 + c.dy, 500, 400)), c.drags);
        EXPECT_EQ(offset, V2());
        // The release moves the offset into the position and clears it, so the sum of both, and
        // with it the picture, does not jump.
        EXPECT_EQ(position, c.drags ? V2(10.0f + c.dx, 10.0f + c.dy) : V2(10, 10));
        // A click leaves the drag armed until the next press; a drag ends it.
        EXPECT_EQ(controller.isDragging(), !c.drags);
    }
    // Without a press nothing is a drag.
    TransformationController idle;
    idle.setStopwatch(&clock);
    // The pointer is 100 units from the press point, but this controller never saw the press
    // itself, so the drag was not armed.
    EXPECT_FALSE(idle.handleInput(hold(600, 400, 500, 400)));
}

TEST_F(TransformationControllerTest, ACommittedDragStopsAtThePanLimit) {
    scale = 2.0f;  // limits 256 and 192 on 1024 x 768
    position = V2(-100, 50);
    controller.handleInput(press(500, 400));
    controller.handleInput(hold(100, 700, 500, 400));
    // The offset follows the pointer without a limit while the button is held. Only the release
    // clamps: -100 - 400 = -500 becomes -256, and 50 + 300 = 350 becomes 192.
    EXPECT_EQ(offset, V2(-400, 300));
    EXPECT_TRUE(controller.handleInput(release(100, 700, 500, 400)));
    EXPECT_EQ(position, V2(-256, 192));
    EXPECT_EQ(offset, V2());
}

// The expected limits fit size x (1 - 1 / (base x scale)) / 2. For a base and a scale of 2 that is
// 1024 x 0.75 / 2 = 384 across and 768 x 0.75 / 2 = 288 down.
TEST_F(TransformationControllerTest, ClampKeepsSignsAndLimitsMagnitudes) {
    const struct {
        float base, scale;
        V2 in, out;
    } cases[] = {
        {1.0f, 2.0f, V2(300, -300), V2(256, -192)},
        {1.0f, 2.0f, V2(-0.0f, 0), V2(0, 0)},
        {1.0f, 2.0f, V2(100, -100), V2(100, -100)},
        {1.0f, 1.0f, V2(5, -5), V2(0, 0)},          // unzoomed: no room to pan
        {2.0f, 2.0f, V2(1000, 1000), V2(384, 288)},  // the base scale counts too
    };
    for (const auto& c : cases) {
        controller.setBaseScale(c.base);
        scale = c.scale;
        V2 p = c.in;
        controller.clampPosition(p);
        EXPECT_EQ(p, c.out) << c.in.x << "," << c.in.y;
        // EXPECT_EQ treats -0 and 0 as equal, so a negative zero has to be caught by its sign bit.
        EXPECT_FALSE(std::signbit(p.x) && p.x == 0.0f);
    }
}

TEST_F(TransformationControllerTest, TweensEaseLinearlyAndEndOnTheirEnd) {
    float value = 0.0f;
    HOG::FloatTween tween;
    tween.begin(&value, 10.0f, 0.25f);
    // 0.1 s of 0.25 s is 40 percent of the way, so 4 and then 8; the third step would reach 12 and
    // is held at 10.
    const float expected[] = {4.0f, 8.0f, 10.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tween.active, 1) << i;
        tween.update(0.1f);
        EXPECT_FLOAT_EQ(value, expected[i]) << i;
    }
    EXPECT_EQ(tween.active, 0);
    tween.update(0.1f);
    EXPECT_EQ(value, 10.0f);

    // No duration: straight to the end, never NaN.
    for (float dt : {0.0f, 0.016f}) {
        V2 point(1, 1);
        HOG::Vector2Tween jump;
        jump.begin(&point, V2(5, -5), 0.0f);
        // With dt 0 as well, elapsed time over duration would be 0 / 0.
        jump.update(dt);
        EXPECT_EQ(point, V2(5, -5)) << dt;
        EXPECT_EQ(jump.active, 0) << dt;
    }
}

TEST_F(TransformationControllerTest, EasedMovesStartFromTheCurrentValues) {
    scale = 2.0f;
    position = V2(10, 20);
    offset = V2(5, 5);
    controller.moveTo(V2(1000, -50), 0.5f);
    // The drag in progress is folded into the position first; the goal is clamped.
    EXPECT_EQ(position, V2(15, 25));
    EXPECT_EQ(offset, V2());
    HOG::Vector2Tween& move = controller.getPositionTween();
    EXPECT_EQ(move.start, V2(15, 25));
    // The x goal of 1000 is cut to the limit of 256 for a scale of 2, while -50 lies within 192
    // and stays.
    EXPECT_EQ(move.end, V2(256, -50));
    EXPECT_EQ(move.duration, 0.5f);

    controller.zoomTo(3.0f, 1.0f);
    EXPECT_EQ(controller.getScaleTween().end, 3.0f);
    EXPECT_EQ(controller.getScaleTween().duration, 1.0f);

    offset = V2(7, 8);
    controller.reset();
    for (HOG::Vector2Tween* t : {&controller.getPositionTween(), &controller.getOffsetTween()}) {
        EXPECT_EQ(t->end, V2());
        EXPECT_EQ(t->duration, 0.25f);
    }
    // Unlike moveTo, reset does not fold the offset into the position; the offset eases to zero in
    // its own tween.
    EXPECT_EQ(controller.getOffsetTween().start, V2(7, 8));
    EXPECT_EQ(controller.getScaleTween().start, 2.0f);
    EXPECT_EQ(controller.getScaleTween().end, 1.0f);
}

TEST_F(TransformationControllerTest, UnboundOrDisabledControllers) {
    TransformationController unbound;
    unbound.setStopwatch(&clock);
    unbound.setWorkspaceSize(V2(1024, 768));
    // Drags and double-clicks are taken, nothing moves and nothing breaks.
    EXPECT_FALSE(unbound.handleInput(press(100, 100)));
    EXPECT_TRUE(unbound.handleInput(hold(200, 100, 100, 100)));
    clock.next = 10.0f;
    EXPECT_TRUE(unbound.handleInput(release(200, 100, 100, 100)));
    clock.next = 0.1f;
    // The drag's release above counts as the first of the two: this click comes 0.1 s later at the
    // same point and is taken as a double-click.
    EXPECT_TRUE(unbound.handleInput(click(200, 100)));
    EXPECT_EQ(unbound.getScaleTween().active, 0);
    unbound.moveTo(V2(1, 1), 1.0f);
    unbound.reset();
    EXPECT_EQ(unbound.getPositionTween().active, 0);

    controller.setEnabled(false);
    clock.next = 0.1f;
    EXPECT_FALSE(controller.handleInput(click(10, 10)));
    // Two clicks on one point 0.1 s apart would toggle the zoom if the controller were enabled.
    EXPECT_FALSE(controller.handleInput(click(10, 10)));
    EXPECT_FALSE(controller.handleInput(press(10, 10)));
    EXPECT_FALSE(controller.isDragging());
}

TEST(TransformationControllerWorkspaceTest, TheConfiguredWorkspaceSetsTheLimitsAndTheReach) {
    testfiles::MemoryFileSystem files;
    files.add("/config.lua",
              "config = { platforms = { { name = \"pc\", directories = {}, resolution = { 800, 600 } } },"
              " currentPlatform = \"pc\", currentLanguage = \"en\" }");
    QN::ConfigManager config;
    FakeStopwatch clock;
    TransformationController controller;
    controller.setStopwatch(&clock);
    float scale = 2.0f;
    controller.bindScale(&scale);
    V2 p(1000, -1000);
    controller.clampPosition(p);
    // setWorkspaceSize is not called here, so the size can only come from the configuration: 800 /
    // 4 = 200 and 600 / 4 = 150 at a scale of 2.
    EXPECT_EQ(p, V2(200, -150));

    // The reach is 0.15 x 600 = 90.
    controller.handleInput(click(100, 100));
    clock.next = 0.1f;
    EXPECT_FALSE(controller.handleInput(click(191, 100)));
    // The click at 191 missed by one unit and became the last release itself, so this one is 90
    // away from it and not 181 from the first. Only a completed double-click leaves the stored
    // release alone.
    EXPECT_TRUE(controller.handleInput(click(281, 100)));
}

}  // namespace
