// The strip scrolling helper: drags and flicks at several frame rates, the clamp, the
// wheel, and the scene-made scroll bar with its zones and its thumb.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fatal_test.h"
#include "scene/scene_node_animation.h"
#include "scrolling_list_fixture.h"
#include "ui/strip_scrolling_helper.h"

namespace {

using QN::StripScrollingHelper;
using QN::Vector2;
using scrolltest::addNode;
using scrolltest::BoxNode;
using scrolltest::keyPosition;

class StripScrollingTest : public scrolltest::ScrollingSceneTest {
protected:
    // The helper looks up its bars in the scene while it is being built: hasScrollBar() already
    // answers before any update. A scroll bar or page bar must therefore be in the scene before
    // this call.
    std::unique_ptr<StripScrollingHelper> make() {
        return std::unique_ptr<StripScrollingHelper>(new StripScrollingHelper(&mList, mRoot.get()));
    }
    // Press inside the mask and drag up by step per frame for two frames, then release one
    // more step up: a pointer speed of step / dt.
    void flick(StripScrollingHelper& helper, float step, float dt) {
        mList.moved = true;
        point(50, 300, true);
        helper.update(dt);
        ASSERT_TRUE(helper.isScrolling());
        point(50, 300 - step, true);
        helper.update(dt);
        // The list does not follow this last step: with step 10 and no glide it ends at -10, not
        // -20.
        point(50, 300 - 2 * step, false);
        helper.update(dt);
    }
    // A "#scroll_bar" with key frames at the frames given (24 per second) whose "#thumbs"
    // marker names one thumb node; "#thumb" runs from y 0 to y travel.
    SG::ISceneNode* addScrollBar(std::initializer_list<int> frames, float travel) {
        SG::ISceneNode* bar = addNode(mRoot.get(), new BoxNode(100, 0, 120, 400), "#scroll_bar");
        for (int frame : frames) keyPosition(bar, frame, 100, 0);
        // The time of this node's animation is how the tests read the bar. It runs 24 frames at 24
        // per second, so shownTime() goes from 0 to 1 second.
        mShown = addNode(bar, new SG::ISceneNode(), "shown");
        keyPosition(mShown, 0, 0, 0);
        keyPosition(mShown, 24, 0, 0);
        auto* thumbs = new SG::Marker("#thumbs");
        thumbs->addEntry(mShown, -1, -1, false, false);
        bar->addMarker(thumbs);
        mThumb = addNode(bar, new BoxNode(100, 0, 120, 50), "#thumb");
        keyPosition(mThumb, 0, 0, 0);
        keyPosition(mThumb, 24, 0, travel);
        return bar;
    }
    float shownTime() const { return mShown->getAnimation()->getTime(); }

    SG::ISceneNode* mShown = nullptr;
    SG::ISceneNode* mThumb = nullptr;
};

TEST_F(StripScrollingTest, AFlickKeepsItsShareOfThePointerSpeedAndDecaysUntilTheCutOff) {
    for (float fps : {30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(fps);
        setAlong(0);
        const float dt = 1.0f / fps;
        auto helper = make();
        // Scaling the step by dt keeps the pointer at 1000 units per second at each rate: about
        // 33.3 units a frame at 30 fps, 16.7 at 60 and 6.9 at 144.
        flick(*helper, 1000.0f * dt, dt);
        EXPECT_FALSE(helper->isScrolling());
        ASSERT_TRUE(helper->isMoving());
        // The release frame already glides once.
        float expected = 780.0f * (1.0f - 4.33f * dt);
        EXPECT_NEAR(helper->getVelocity().y, expected, 0.05f);
        EXPECT_EQ(helper->getVelocity().x, 0.0f);
        int frames = 0;
        // The cap turns a glide that never stops into a failed check below instead of an endless
        // test.
        while (helper->isMoving() && frames < 1000) {
            const float before = along();
            const float speed = helper->getVelocity().y;
            helper->update(dt);
            ++frames;
            EXPECT_NEAR(before - along(), speed * dt, 1e-3f) << "the list glides at the speed it had";
            expected *= 1.0f - 4.33f * dt;
            // The cut-off applies after the decay, so a speed just above 60 still glides for one
            // more frame and then drops straight to 0.
            if (expected < 60.0f) expected = 0.0f;
            EXPECT_NEAR(helper->getVelocity().y, expected, 0.05f);
        }
        EXPECT_EQ(helper->getVelocity().y, 0.0f);
        EXPECT_GT(frames, 10);
        EXPECT_LT(frames, 1000);
        // A glide from 780 down to 60 at rate 4.33 covers about (780 - 60) / 4.33 units.
        EXPECT_NEAR(-along() - 1000.0f * dt, (780.0f - 60.0f) / 4.33f, 25.0f);
    }
}

// With dt 0 the speed step / dt has no value, so the result must be exactly zero and not infinity
// or NaN.
TEST_F(StripScrollingTest, AReleaseInAFrameOfNoLengthGivesNoFlick) {
    auto helper = make();
    flick(*helper, 10.0f, 0.0f);
    EXPECT_FALSE(helper->isScrolling());
    EXPECT_FALSE(helper->isMoving());
    EXPECT_EQ(helper->getVelocity(), Vector2<float>(0, 0));
    EXPECT_EQ(along(), -10.0f);
}

// The range here ends at -1600, so outside 50 allows positions from 50 down to -1650. Orientation
// 1 moves along y and 0 along x; the other part of the drag is dropped, as {300, 40} gives {20,
// 0}.
TEST_F(StripScrollingTest, DraggingIsClampedToTheOutsideLimitsOnTheAxisOnly) {
    struct Case {
        int orientation;
        float outside;
        Vector2<float> drag;
        Vector2<float> position;
    };
    const Case cases[] = {
        {1, 50, {30, 200}, {0, 50}},   {1, 50, {0, -3000}, {0, -1650}}, {1, 0, {0, 80}, {0, 0}},
        {1, 50, {0, -100}, {0, -100}}, {0, 20, {300, 40}, {20, 0}},     {0, 20, {-90, 5}, {-90, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orientation << " " << c.drag.x << "," << c.drag.y);
        mList.orientation = c.orientation;
        mList.outside = c.outside;
        mList.moved = true;
        mList.list->setPosition(Vector2<float>(0, 0));
        auto helper = make();
        point(50, 50, true);
        helper->update(1.0f / 60);
        // Taken after the press frame, so only the drag frame is counted. That frame adds one stop
        // even where the clamp leaves the list at 0.
        const int stops = mList.correctionStops;
        point(50 + c.drag.x, 50 + c.drag.y, true);
        helper->update(1.0f / 60);
        EXPECT_EQ(mList.list->getPosition(), c.position);
        EXPECT_EQ(mList.correctionStops, stops + 1);
    }
}

// The first row starts a drag. The others each break one condition: the moved flag, the pointer
// inside the mask, the bit of value 2, and the needs flag.
TEST_F(StripScrollingTest, ADragStartsOnlyInsideTheMaskOnceTheListSaysThePointerMoved) {
    struct Case {
        bool moved;
        Vector2<float> pointer;
        int bits;
        bool needs;
        bool scrolling;
    };
    const Case cases[] = {
        {true, {50, 50}, 2, true, true},  {false, {50, 50}, 3, true, false}, {true, {150, 50}, 3, true, false},
        {true, {50, 50}, 1, true, false}, {true, {50, 50}, 3, false, false},
    };
    for (const Case& c : cases) {
        mList.moved = c.moved;
        mList.bits = c.bits;
        mList.needs = c.needs;
        auto helper = make();
        point(c.pointer.x, c.pointer.y, true);
        helper->update(1.0f / 60);
        EXPECT_EQ(helper->isScrolling(), c.scrolling) << c.moved << " " << c.pointer.x << " " << c.bits;
    }
}

// The clamp comes after the step: 10 + 24 = 34 is held at 20, and -1615 - 24 = -1639 at -1620. The
// bit of value 1 lets the wheel through. Without a bar the pointer may be outside the mask; with
// one, x 500 is refused and x 110, over the bar, is accepted.
TEST_F(StripScrollingTest, TheWheelStepsTwentyFourUnitsWhereThePointerAllows) {
    struct Case {
        bool withBar;
        Vector2<float> pointer;
        int bits;
        bool forward;
        float start;
        float position;
    };
    const Case cases[] = {
        {false, {50, 50}, 1, true, -100, -76},    {false, {50, 50}, 1, false, -100, -124},
        {false, {500, 50}, 1, false, -100, -124}, {false, {50, 50}, 2, true, -100, -100},
        {false, {50, 50}, 1, true, 10, 20},       {false, {50, 50}, 1, false, -1615, -1620},
        {true, {500, 50}, 1, true, -100, -100},   {true, {110, 50}, 1, true, -100, -76},
    };
    mList.outside = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withBar << " " << c.pointer.x << " " << c.forward << " " << c.start);
        if (c.withBar) addScrollBar({0, 24}, 100);
        auto helper = make();
        EXPECT_EQ(helper->hasScrollBar(), c.withBar);
        setAlong(c.start);
        mList.bits = c.bits;
        point(c.pointer.x, c.pointer.y, false);
        const int stops = mList.correctionStops;
        helper->scrollByWheel(c.forward);
        EXPECT_EQ(along(), c.position);
        EXPECT_EQ(mList.correctionStops, stops + (c.position != c.start ? 1 : 0));
        // Two rows add a bar, so each row removes its own before the next helper searches the
        // scene.
        if (c.withBar) delete mRoot->findChild("#scroll_bar");
    }
}

// A pull of 20 out of 40 past the start gives 0.25 * (1 - 20 / 40) = 0.125 s. Position -200 of
// -400 is halfway between 0.25 and 0.75, so 0.5 s. A pull of 20 past the far end gives 0.75 +
// 0.125 = 0.875 s.
TEST_F(StripScrollingTest, TheScrollBarShowsThePullPastEitherEndInItsOuterSpans) {
    struct Case {
        float minimum;
        float position;
        float time;
    };
    // Key frames 0, 6, 18, 24 at 24 per second: start span 0.25 s, total 1 s; outside 40.
    const Case cases[] = {
        {-400, 20, 0.125f},  {-400, 40, 0.0f},     {-400, 0, 0.25f},   {-400, -200, 0.5f},
        {-400, -400, 0.75f}, {-400, -420, 0.875f}, {-400, -440, 1.0f}, {0, 0, 0.25f},
    };
    mList.outside = 40;
    addScrollBar({0, 6, 18, 24}, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << " " << c.position);
        mList.minimum = c.minimum;
        auto helper = make();
        setAlong(c.position);
        // The pointer is up and away from the bar, so the time comes from the list's position and
        // not from a thumb drag.
        point(500, 500, false);
        helper->update(1.0f / 60);
        EXPECT_NEAR(shownTime(), c.time, 1e-4f);
        // With minimum 0 the inner range has no length and a plain division would be 0 / 0; the
        // bar must rest at 0.25 s.
        EXPECT_FALSE(std::isnan(shownTime()));
    }
}

// The pointer's own y counts, not the point where the thumb was grabbed: y 25 of travel 100 gives
// 40 - 0.25 * 480 = -80. Past the travel, y 300 is held at -440, and a thumb with no travel leaves
// the list at 40.
TEST_F(StripScrollingTest, DraggingTheThumbPlacesTheListAndLeavingItGivesNoFlick) {
    struct Case {
        float travel;
        float pointerY;
        float position;
    };
    // Outside 40, minimum -400: the thumb's range maps to [40, -440].
    const Case cases[] = {{100, 25, -80}, {100, 0, 40}, {100, 300, -440}, {0, 25, 40}};
    mList.outside = 40;
    mList.minimum = -400;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.travel << " " << c.pointerY);
        addScrollBar({0, 24}, c.travel);
        auto helper = make();
        setAlong(0);
        point(110, 10, false);
        helper->update(1.0f / 60);
        EXPECT_EQ(helper->getThumbState(), StripScrollingHelper::kThumbSelect);
        point(110, 10, true);
        helper->update(1.0f / 60);
        EXPECT_EQ(helper->getThumbState(), StripScrollingHelper::kThumbPressed);
        EXPECT_TRUE(helper->isScrolling());
        point(110, c.pointerY, true);
        helper->update(1.0f / 60);
        EXPECT_NEAR(along(), c.position, 1e-3f);
        // The jump away from the thumb in the release frame must neither move the list nor turn
        // into a glide.
        point(300, 300, false);
        helper->update(1.0f / 60);
        EXPECT_EQ(helper->getThumbState(), StripScrollingHelper::kThumbRegular);
        EXPECT_FALSE(helper->isScrolling());
        EXPECT_FALSE(helper->isMoving());
        EXPECT_NEAR(along(), c.position, 1e-3f);
        delete mRoot->findChild("#scroll_bar");
    }
}

TEST_F(StripScrollingTest, AStripDisablesThePageBar) {
    SG::ISceneNode* pages = addNode(mRoot.get(), new SG::ISceneNode(), "#page_bar");
    auto helper = make();
    EXPECT_FALSE(pages->isEnabled());
    EXPECT_FALSE(helper->hasScrollBar());
}

using StripScrollingDeathTest = StripScrollingTest;

// Each bar trips one check: the first has three key frames, the second has two, which is valid,
// but an empty "#thumbs" marker.
TEST_F(StripScrollingDeathTest, AScrollBarNeedsTwoOrFourKeyFramesAndAThumb) {
    addScrollBar({0, 6, 24}, 100);
    QN_EXPECT_FATAL(make(), "Progress bar must be contains 2 or 4 key frames!");
    // The old bar goes first, so that the second make() finds the new one under the same name.
    delete mRoot->findChild("#scroll_bar");
    SG::ISceneNode* bar = addNode(mRoot.get(), new SG::ISceneNode(), "#scroll_bar");
    keyPosition(bar, 0, 0, 0);
    keyPosition(bar, 24, 0, 0);
    bar->addMarker(new SG::Marker("#thumbs"));
    QN_EXPECT_FATAL(make(), "Progress bar does not contain any thumbs!");
}

}  // namespace
