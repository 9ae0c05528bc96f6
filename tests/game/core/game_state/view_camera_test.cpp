/*
 * Checks the camera arithmetic of a view directly, without input: how far a zoomed view may be
 * panned, how points map to the screen and back, and which points lie inside. Zoom and pan are
 * plain settings that take effect in the transform only once updateTransform() has run, so the
 * tests call it after changing them. The last test holds the view's lock from a second thread to
 * show which parts of a frame are skipped and which still happen.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "foundation/config_manager.h"
#include "game_state/view.h"
#include "view_test_support.h"

namespace {

using viewtest::key;
using viewtest::vectorKey;
using viewtest::viewEntry;

// A 1024 x 768 workspace; "town" is a location at (0,0) covering it, "desk" a close-up.
class ViewCameraTest : public ::testing::Test {
protected:
    // The views are only created here, not loaded. The tests of pure geometry need no more, and
    // the lock test loads "town" itself.
    void SetUp() override {
        config = viewtest::workspaceConfig(world.files, 1024, 768);
        world.addViews({viewEntry("town", 1, vectorKey("size", 1024.0f, 768.0f)),
                        viewEntry("desk", 2, vectorKey("position", 200.0f, 100.0f) + vectorKey("size", 400.0f, 300.0f) +
                                                 key("type", "1"))});
        ASSERT_EQ(world.factory.loadViews(), 0);
        town = world.factory.findView("town");
        desk = world.factory.findView("desk");
        ASSERT_NE(town, nullptr);
        ASSERT_NE(desk, nullptr);
    }

    viewtest::ViewWorld world;
    std::unique_ptr<QN::ConfigManager> config;
    HOG::View* town = nullptr;
    HOG::View* desk = nullptr;
};

TEST_F(ViewCameraTest, PanStaysInsideTheZoomedPicture) {
    struct Case {
        float zoom;
        QN::Vector2<float> pan;
        QN::Vector2<float> expected;
    };
    // The limit is half of the part that does not fit, in view units: at 2x that is (2048 - 1024)
    // / 2 / 2 = 256 across and 192 down, in both directions. At 0.5 the same formula would give
    // -512, so it must be held at zero.
    const Case cases[] = {
        {2.0f, {-300.0f, 50.0f}, {-256.0f, 50.0f}},
        {2.0f, {1000.0f, -1000.0f}, {256.0f, -192.0f}},
        {2.0f, {0.0f, 500.0f}, {0.0f, 192.0f}},
        {1.0f, {40.0f, -30.0f}, {0.0f, 0.0f}},
        // Zoomed out, the picture does not fill the screen: no pan, and no sign flip.
        {0.5f, {40.0f, -30.0f}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.pan.x << "," << c.pan.y);
        town->setZoom(c.zoom);
        QN::Vector2<float> pan = c.pan;
        town->clampPan(pan);
        EXPECT_FLOAT_EQ(pan.x, c.expected.x);
        EXPECT_FLOAT_EQ(pan.y, c.expected.y);
    }
}

TEST_F(ViewCameraTest, TransformMapsThroughTheCentreAndBackThroughItsInverse) {
    town->setPanPosition(QN::Vector2<float>(1.0f, 2.0f));
    town->updateTransform();
    // Unzoomed: the pan is dropped and the transform is the identity.
    EXPECT_EQ(town->getTransform().transform(QN::Vector2<float>(10.0f, 20.0f)), QN::Vector2<float>(10.0f, 20.0f));

    town->setZoom(2.0f);
    town->setPanPosition(QN::Vector2<float>(-300.0f, 50.0f));
    town->updateTransform();
    // ((q + p - centre) x s) + centre with p clamped to (-256, 50).
    const QN::Vector2<float> q(600.0f, 300.0f);
    // Worked out, x is (600 - 256 - 512) * 2 + 512 = 176 and y is (300 + 50 - 384) * 2 + 384 =
    // 316. The pan of -300 was cut to -256 beforehand.
    const QN::Vector2<float> shown = town->getTransform().transform(q);
    EXPECT_FLOAT_EQ(shown.x, (600.0f - 256.0f - 512.0f) * 2.0f + 512.0f);
    EXPECT_FLOAT_EQ(shown.y, (300.0f + 50.0f - 384.0f) * 2.0f + 384.0f);
    const QN::Vector2<float> back = town->getInverseTransform().transform(shown);
    // Going there and back may round, so this comparison allows a small error.
    EXPECT_NEAR(back.x, q.x, 1e-3f);
    EXPECT_NEAR(back.y, q.y, 1e-3f);
    EXPECT_FLOAT_EQ(town->getTransform().getScale().x, 2.0f);
}

TEST_F(ViewCameraTest, ContainsPointIsHalfOpen) {
    desk->updateTransform();
    struct Case {
        QN::Vector2<float> point;
        bool inside;
    };
    // The desk spans 200 to 600 across and 100 to 400 down. Leaving out the right and bottom edges
    // means that views placed side by side never both claim a point on their shared border.
    const Case cases[] = {
        {{200.0f, 100.0f}, true},   // left and top edges
        {{599.9f, 399.9f}, true},
        {{600.0f, 250.0f}, false},  // right edge
        {{300.0f, 400.0f}, false},  // bottom edge
        {{199.9f, 250.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(desk->containsPoint(c.point), c.inside);
    }
    // Zoomed 2x about the centre, the view's right edge x = 1024 shows at 1536.
    town->setZoom(2.0f);
    town->updateTransform();
    // Points are taken on the screen and mapped back: (1023, 700) becomes (767.5, 542) and (0, 0)
    // becomes (256, 192), both well inside the town.
    EXPECT_TRUE(town->containsPoint(QN::Vector2<float>(1023.0f, 700.0f)));
    EXPECT_TRUE(town->containsPoint(QN::Vector2<float>(0.0f, 0.0f)));
}

TEST_F(ViewCameraTest, UnzoomedViewLeavesTheCameraAlone) {
    town->updateTransform();
    town->applyZoomViewport();
    EXPECT_EQ(town->getViewCamera().mScale, QN::Vector2<float>(1.0f, 1.0f));
    town->restoreViewport();
}

TEST_F(ViewCameraTest, UpdateSkipsTheFrameWhileTheStreamerHoldsTheLock) {
    town->load();
    town->setActivationPending(true);
    // The camera is easing home; a skipped frame does not move it.
    town->setZoom(2.0f);
    // Starts the easing from 2 towards 1, so any step taken by an update would show in the zoom.
    town->getTransformationController().reset();
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // The lock is taken by another thread, as a streamer would do, and the held flag tells this
    // one when it is safe to go on.
    std::thread streamer([&] {
        town->getMutex().lock();
        held = true;
        while (!release) std::this_thread::yield();
        town->getMutex().unlock();
    });
    while (!held) std::this_thread::yield();
    // Neither call may wait for the lock. It is released only further down, so a blocking update
    // or draw would hang the test here.
    town->update(0.1f);
    town->draw(HOG::View::kPassWhole);
    // The state is copied while the lock is still held and judged after the join, so it shows the
    // skipped frame and not a later one.
    const bool pendingWhileHeld = town->isActivationPending();
    const bool activeWhileHeld = town->isActive();
    const float zoomWhileHeld = town->getZoom();
    release = true;
    streamer.join();
    EXPECT_TRUE(pendingWhileHeld);
    EXPECT_FALSE(activeWhileHeld);
    // The view's clock runs on even in a skipped frame; only the activation and the camera have to
    // wait.
    EXPECT_FLOAT_EQ(town->getTime(), 0.1f);
    EXPECT_FLOAT_EQ(zoomWhileHeld, 2.0f);

    town->update(0.1f);
    EXPECT_FALSE(town->isActivationPending());
    EXPECT_TRUE(town->isActive());
    // The first real step moves 40 percent of the way from 2 to 1. The skipped frame is not made
    // up for, or the zoom would already be lower.
    EXPECT_FLOAT_EQ(town->getZoom(), 1.6f);
}

}  // namespace
