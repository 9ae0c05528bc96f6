// The progress bar: its value and kinetic glide at several frame rates, dragging with the
// capture, the locked bar, the bar sprite's cropping and the thumb's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "drawing/fast_sprite.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_sprite.h"
#include "ui_fixture.h"

namespace {

using QN::FastSprite;
using QN::Rect;
using QN::UIProgressBar;
using QN::UISprite;
using QN::UIWidget;
using QN::Vector2;

// A plain child that gives the bar its extent, so its track is measured from it.
UIWidget* addTrack(UIWidget* bar, const Vector2<float>& size) {
    auto* track = new UIWidget("track", bar);
    track->setSize(size);
    bar->addChild(track);
    return track;
}

// A sprite widget over a sprite the test keeps.
UISprite* addSprite(UIWidget* parent, const std::string& name, FastSprite& sprite, const Vector2<float>& size,
                    const Rect& frame) {
    sprite.setSize(size);
    sprite.setFrameRect(frame, 0);
    auto* widget = new UISprite(name, &sprite, parent, false);
    parent->addChild(widget);
    return widget;
}

using UIProgressBarTest = uitest::UITest;

TEST(UIProgressBarValues, SetValueClampsAndOnlyAKineticBarWaits) {
    struct Case {
        bool kinetic;
        bool immediately;
        float asked;
        float shown;
        float target;
    };
    const Case cases[] = {
        {false, false, 0.3f, 0.3f, 0.0f}, {false, false, -0.5f, 0.0f, 0.0f}, {false, false, 1.7f, 1.0f, 0.0f},
        {true, false, 0.3f, 0.0f, 0.3f},  {true, false, 1.7f, 0.0f, 1.0f},   {true, true, 0.3f, 0.3f, 0.3f},
        {true, true, -2.0f, 0.0f, 0.0f},  {false, true, 1.5f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        UIProgressBar bar("bar", nullptr);
        bar.setKinetic(c.kinetic);
        if (c.immediately) {
            bar.setValueImmediately(c.asked);
        } else {
            bar.setValue(c.asked);
        }
        const std::string where = "kinetic " + std::to_string(c.kinetic) + ", asked " + std::to_string(c.asked);
        EXPECT_FLOAT_EQ(bar.getValue(), c.shown) << where;
        EXPECT_FLOAT_EQ(bar.getTargetValue(), c.target) << where;
        EXPECT_EQ(bar.isMoving(), c.kinetic && c.shown != c.target) << where;
        bar.reset();
        EXPECT_EQ(bar.getValue(), 0.0f);
        EXPECT_EQ(bar.getTargetValue(), 0.0f);
    }
}

// The step toward the target is min(speed x dt, 1) of the distance: at 30 and 60 frames a
// second the default speed (100 per second on a long track) lands at once, at 144 it
// glides; a short track speeds it up, and an empty one (zero length) takes the slowest
// speed without dividing by its length. The shown value never leaves [0, 1] nor passes
// the target.
TEST(UIProgressBarValues, TheKineticGlideStaysBetweenItsStartAndItsTargetAtAnyFrameRate) {
    struct Case {
        float fps;
        float trackLength;  // 0: no children at all
        float from;
        float to;
        float firstStep;  // of the distance
    };
    const Case cases[] = {
        {30.0f, 200.0f, 0.0f, 1.0f, 1.0f},          {60.0f, 200.0f, 0.0f, 1.0f, 1.0f},
        {144.0f, 200.0f, 0.0f, 1.0f, 100.0f / 144}, {144.0f, 200.0f, 1.0f, 0.25f, 100.0f / 144},
        {144.0f, 0.0f, 0.0f, 1.0f, 100.0f / 144},   {144.0f, 10.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        UIProgressBar bar("bar", nullptr);
        if (c.trackLength > 0.0f) addTrack(&bar, Vector2<float>(c.trackLength, 8.0f));
        bar.setKinetic(true);
        bar.setValueImmediately(c.from);
        const float dt = 1.0f / c.fps;
        // The first update measures the track.
        bar.update(0.0f);
        EXPECT_FLOAT_EQ(bar.getTrackLength(), c.trackLength);
        bar.setValue(c.to);
        bar.update(dt);
        const std::string where = std::to_string(c.fps) + " fps, track " + std::to_string(c.trackLength);
        EXPECT_NEAR(bar.getValue(), c.from + (c.to - c.from) * c.firstStep, 1e-5f) << where;
        const float low = std::min(c.from, c.to);
        const float high = std::max(c.from, c.to);
        float previous = bar.getValue();
        for (int frame = 0; frame < 3 * static_cast<int>(c.fps); ++frame) {
            bar.update(dt);
            const float shown = bar.getValue();
            ASSERT_GE(shown, low) << where;
            ASSERT_LE(shown, high) << where;
            // Monotonic toward the target.
            ASSERT_LE(std::abs(c.to - shown), std::abs(c.to - previous)) << where;
            previous = shown;
        }
        EXPECT_NEAR(bar.getValue(), c.to, 1e-4f) << where;
        EXPECT_FALSE(bar.isMoving()) << where;
    }
}

// A bar at (100, 50) with a 200-unit track along its axis, dragged by the pointer.
TEST_F(UIProgressBarTest, DraggingFollowsThePointerPinnedAtBothEndsAndHoldsTheCapture) {
    struct Case {
        int orientation;
        float pointer;  // along the axis
        float value;
    };
    const Case cases[] = {
        {0, 150.0f, 0.25f}, {0, 300.0f, 1.0f}, {0, 20.0f, 0.0f},  {0, 900.0f, 1.0f},
        {1, 100.0f, 0.25f}, {1, -40.0f, 0.0f}, {1, 600.0f, 1.0f},
    };
    addScript("bar_ui", R"(window = { id = "win", class = "UIWidget", initialState = "onIdle", modal = 0,
        states = { { id = "onIdle", propertyChanges = { { target = "win", property = "transparency", value = 1 } } } },
        childs = { { id = "bar", class = "UIProgressBar", position = { 100, 50 } } } })");
    for (const Case& c : cases) {
        const bool horizontal = c.orientation == 0;
        UIWidget* window = load("bar_ui", "window");
        auto* bar = static_cast<UIProgressBar*>(window->findChild("bar"));
        bar->setOrientation(c.orientation);
        addTrack(bar, horizontal ? Vector2<float>(200, 10) : Vector2<float>(10, 200));
        bar->update(0.0f);
        const std::string where = "orientation " + std::to_string(c.orientation) + " at " + std::to_string(c.pointer);
        // Held over the bar: it takes the capture and follows the pointer from then on,
        // wherever it goes.
        deliver(QN::kUIEventLeftHeld, 105, 55, true);
        EXPECT_TRUE(bar->isDragging()) << where;
        EXPECT_EQ(mUI->getCapturedWidget(), bar) << where;
        const Vector2<float> pointer = horizontal ? Vector2<float>(c.pointer, 400) : Vector2<float>(400, c.pointer);
        deliver(QN::kUIEventLeftHeld, pointer.x, pointer.y, true);
        EXPECT_EQ(bar->getDragPosition(), pointer) << where;
        bar->update(1.0f / 60);
        EXPECT_FLOAT_EQ(bar->getValue(), c.value) << where;
        // The release ends the drag and frees the pointer; the value stays.
        EXPECT_EQ(deliver(QN::kUIEventLeftReleased, pointer.x, pointer.y), 0) << where;
        EXPECT_FALSE(bar->isDragging()) << where;
        EXPECT_EQ(mUI->getCapturedWidget(), nullptr) << where;
        deliver(QN::kUIEventNone, 105, 55);
        bar->update(1.0f / 60);
        EXPECT_FLOAT_EQ(bar->getValue(), c.value) << where;
        mUI->destroyWidget(window);
    }
}

TEST_F(UIProgressBarTest, ALockedBarIgnoresTheDragButNotTheCode) {
    UIWidget* window = loadWindow(R"({ id = "win", class = "UIWidget", initialState = "onIdle", modal = 0,
        states = { { id = "onIdle", propertyChanges = { { target = "win", property = "transparency", value = 1 } } } },
        childs = { { id = "bar", class = "UIProgressBar", locked = 1 } } })");
    auto* bar = static_cast<UIProgressBar*>(window->findChild("bar"));
    addTrack(bar, Vector2<float>(200, 10));
    bar->update(0.0f);
    deliver(QN::kUIEventLeftHeld, 5, 5, true);
    deliver(QN::kUIEventLeftHeld, 150, 5, true);
    bar->update(1.0f / 60);
    EXPECT_FALSE(bar->isDragging());
    EXPECT_EQ(mUI->getCapturedWidget(), nullptr);
    EXPECT_EQ(bar->getValue(), 0.0f);
    bar->setValue(0.6f);
    EXPECT_FLOAT_EQ(bar->getValue(), 0.6f);
}

// A dragged bar whose track has no length keeps its value instead of dividing by it.
TEST_F(UIProgressBarTest, DraggingABarWithoutATrackKeepsItsValue) {
    UIProgressBar bar("bar", nullptr);
    bar.setValue(0.4f);
    bar.setLrOffsets(Vector2<float>(5, 5));
    controller()->setPointer(Vector2<float>(50, 0), true);
    bar.processMessage(QN::kUIEventLeftHeld);
    ASSERT_TRUE(bar.isDragging());
    bar.update(1.0f / 60);
    EXPECT_LE(bar.getTrackLength(), 0.0f);
    EXPECT_FLOAT_EQ(bar.getValue(), 0.4f);
    bar.processMessage(QN::kUIEventLeftReleased);
    EXPECT_EQ(mUI->getCapturedWidget(), nullptr);
}

// Bar sprite 200 x 10 over the texture rectangle (0, 0)-(64, 8) with margins 10 and 20;
// thumb 20 units long, so on a track of 200 - 30 it rests in [10, 160].
TEST(UIProgressBarLook, TheBarIsCroppedAndTheThumbPlacedAlongTheTrack) {
    struct Case {
        int orientation;
        float value;
        Vector2<float> barSize;
        float frameEnd;  // right (horizontal) or bottom (vertical) of the texture rectangle
        float thumb;
    };
    const Case cases[] = {
        {0, 0.0f, {10, 10}, 10.0f, 10.0f}, {0, 0.5f, {95, 10}, 27.0f, 85.0f},   {0, 1.0f, {180, 10}, 44.0f, 160.0f},
        {1, 0.5f, {10, 95}, 27.0f, 85.0f}, {1, 1.0f, {10, 180}, 44.0f, 160.0f},
    };
    for (const Case& c : cases) {
        const bool horizontal = c.orientation == 0;
        FastSprite fillSprite;
        FastSprite thumbSprite;
        UIProgressBar bar("bar", nullptr);
        bar.setOrientation(c.orientation);
        bar.setLrOffsets(Vector2<float>(10, 20));
        const Vector2<float> length = horizontal ? Vector2<float>(200, 10) : Vector2<float>(10, 200);
        addSprite(&bar, "fill", fillSprite, length, Rect(0, 0, horizontal ? 64 : 8, horizontal ? 8 : 64));
        UISprite* thumb = addSprite(&bar, "knob", thumbSprite, Vector2<float>(20, 20), Rect(0, 0, 4, 4));
        thumb->setPosition(horizontal ? Vector2<float>(0, -5) : Vector2<float>(-5, 0));
        bar.setBarName("fill");
        bar.setThumbName("knob");
        bar.setValue(c.value);
        bar.update(1.0f / 60);
        const std::string where = "orientation " + std::to_string(c.orientation) + ", value " + std::to_string(c.value);
        EXPECT_FLOAT_EQ(bar.getTrackLength(), 170.0f) << where;
        EXPECT_EQ(fillSprite.getSize(), c.barSize) << where;
        const Rect frame = fillSprite.getFrameRect(0);
        EXPECT_FLOAT_EQ(horizontal ? frame.right : frame.bottom, c.frameEnd) << where;
        EXPECT_FLOAT_EQ(horizontal ? frame.bottom : frame.right, 8.0f) << where;
        // Along the axis only; the other coordinate is kept.
        const Vector2<float> expected = horizontal ? Vector2<float>(c.thumb, -5) : Vector2<float>(-5, c.thumb);
        EXPECT_EQ(thumb->getPosition(), expected) << where;
    }
}

// Without its sprite element (missing, or of another class) the bar holds and glides its
// value as before and crops nothing; a thumb name that finds nothing moves nothing.
TEST(UIProgressBarLook, AMissingOrForeignBarElementLeavesAValueHolder) {
    for (const std::string name : {"nothing", "track"}) {
        UIProgressBar bar("bar", nullptr);
        addTrack(&bar, Vector2<float>(100, 10));
        bar.setBarName(name);
        bar.setThumbName("nothing");
        bar.setKinetic(true);
        bar.setValue(0.5f);
        for (int frame = 0; frame < 60; ++frame) bar.update(1.0f / 60);
        EXPECT_FLOAT_EQ(bar.getValue(), 0.5f) << name;
        EXPECT_EQ(bar.getThumb(), nullptr) << name;
        EXPECT_EQ(bar.findChild("track")->getPosition(), Vector2<float>()) << name;
    }
}

}  // namespace
