// The book scrolling helper: snapping a drag to a page, the linear glide of fixed time per
// page at several frame rates, the page buttons, the page bar, the wheel and the settings.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "log_capture.h"
#include "scrolling_list_fixture.h"
#include "ui/book_scrolling_helper.h"

namespace {

using QN::BookScrollingHelper;
using QN::Vector2;
using scrolltest::addNode;
using scrolltest::addTimedMarker;
using scrolltest::BoxNode;

// The mask is 400 high, so one page is 400 and the minimum scroll of -1600 gives pages 0 to 4.
class BookScrollingTest : public scrolltest::ScrollingSceneTest {
protected:
    // Nodes and markers must be in place before this call, as the tests check enabled nodes and
    // settings straight after it. Position and pointer can still change later.
    std::unique_ptr<BookScrollingHelper> make() {
        return std::unique_ptr<BookScrollingHelper>(new BookScrollingHelper(&mList, mRoot.get()));
    }
    // Frames with the pointer up far from every control until the glide ends.
    int glideToEnd(BookScrollingHelper& helper, float dt) {
        // No box in these scenes reaches (500, 500), so no control or drag can disturb the glide.
        point(500, 500, false);
        int frames = 0;
        // The limit ends the loop if the timer never runs out, so such an error fails a later
        // check instead of hanging the test.
        while (helper.getGlideTimer() > 0.0f && frames < 10000) {
            helper.update(dt);
            ++frames;
        }
        return frames;
    }
};

TEST_F(BookScrollingTest, AReleasedDragSnapsOnceAPageIsPassedByItsThreshold) {
    struct Case {
        float released;
        int page;
    };
    // The threshold is 0.45 of a page, or 180. A release at -560 is 1.4 pages along and stays on
    // 1, while -600 is 1.5 and goes on to 2. Likewise -170 returns to 0 and -200 reaches 1.
    const Case cases[] = {{-560, 1}, {-600, 2}, {-100, 0}, {-170, 0}, {-200, 1}, {-1000, 3}, {-1590, 4}, {30, 0}};
    // The release at 30 lies before the first page, so the list is given 50 of room outside its
    // range.
    mList.outside = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.released);
        setAlong(0);
        auto helper = make();
        mList.moved = true;
        // The press lies inside the mask, which covers x 0 to 100 and y 0 to 400.
        press(50, 300);
        // This update only starts the drag. The list moves in the next one, by the distance from
        // the press position.
        helper->update(1.0f / 60);
        ASSERT_TRUE(helper->isScrolling());
        point(50, 300 + c.released, true);
        helper->update(1.0f / 60);
        EXPECT_NEAR(along(), c.released, 1e-3f);
        point(50, 300 + c.released, false);
        // The update that ends the drag also runs the first glide frame. The list moves towards
        // its target, so the snapped page must still be the same.
        helper->update(1.0f / 60);
        EXPECT_FALSE(helper->isScrolling());
        EXPECT_EQ(helper->getSnappedPage(), c.page) << "after one glide frame";
        glideToEnd(*helper, 1.0f / 60);
        EXPECT_NEAR(along(), -400.0f * c.page, 1e-3f);
    }
}

TEST_F(BookScrollingTest, PageChangesGlideLinearlyForAFixedTimePerPageAtAnyFrameRate) {
    struct Case {
        float fps;
        float from;  // page
        int to;
        float duration;
    };
    // The duration is 0.18 for each page of distance, whatever the frame rate: three pages take
    // 0.54 and four take 0.72.
    const Case cases[] = {{60, 1, 2, 0.18f}, {30, 1, 2, 0.18f}, {144, 1, 2, 0.18f},
                          {60, 0, 3, 0.54f}, {30, 0, 3, 0.54f}, {144, 4, 0, 0.72f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " " << c.from << ">" << c.to);
        setAlong(-400.0f * c.from);
        auto helper = make();
        // A step of one page goes through nextPage and the others through goToPage, so both ways
        // in are held to the same timing.
        if (c.to == static_cast<int>(c.from) + 1) {
            helper->nextPage();
        } else {
            helper->goToPage(c.to);
        }
        EXPECT_NEAR(helper->getGlideTimer(), c.duration, 1e-5f);
        const float dt = 1.0f / c.fps;
        point(500, 500, false);
        float elapsed = 0;
        while (helper->getGlideTimer() > 0.0f) {
            helper->update(dt);
            // The last frame usually overshoots. At 60 frames per second a page takes 11 frames,
            // or 0.183, and the clamp keeps the expected page from passing its target.
            elapsed = std::fmin(elapsed + dt, c.duration);
            // From page 1 to 2, after three frames at 60 per second, 0.05 of 0.18 has passed and
            // the page is about 1.28.
            const float page = c.from + (c.to - c.from) * elapsed / c.duration;
            ASSERT_NEAR(helper->getCurrentPage(), page, 1e-3f) << elapsed;
        }
        EXPECT_NEAR(along(), -400.0f * c.to, 1e-3f);
    }
}

TEST_F(BookScrollingTest, PageOperationsStopAtTheFirstAndLastPage) {
    struct Case {
        float from;
        void (BookScrollingHelper::*operation)();
        int page;
    };
    // Between pages, nextPage counts from the page the list would snap to. From 1.4 that is 1, so
    // it goes to 2; from 1.6 it is already 2, so it goes to 3.
    const Case cases[] = {
        {4, &BookScrollingHelper::nextPage, 4},     {0, &BookScrollingHelper::previousPage, 0},
        {2, &BookScrollingHelper::lastPage, 4},     {2, &BookScrollingHelper::firstPage, 0},
        {2, &BookScrollingHelper::previousPage, 1}, {1.4f, &BookScrollingHelper::nextPage, 2},
        {1.6f, &BookScrollingHelper::nextPage, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        setAlong(-400.0f * c.from);
        auto helper = make();
        // A minimum scroll of -1600 over pages of 400 makes 4 the last page.
        EXPECT_EQ(helper->getLastPage(), 4);
        (helper.get()->*c.operation)();
        glideToEnd(*helper, 1.0f / 60);
        EXPECT_NEAR(along(), -400.0f * c.page, 1e-3f);
    }
}

TEST_F(BookScrollingTest, GoToPageClampsAndAShortDistanceGlidesOverItsShareOfAPageTime) {
    struct Case {
        float from;
        int asked;
        int target;
        float timer;
    };
    // The timer is the distance to the clamped page times 0.18: half a page takes 0.09, and page 9
    // becomes 4, four pages away at 0.72. Asking for the current page starts no glide.
    const Case cases[] = {
        {1.5f, 1, 1, 0.09f}, {1.75f, 2, 2, 0.045f}, {0, 9, 4, 0.72f}, {2, -3, 0, 0.36f}, {2, 2, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.asked);
        setAlong(-400.0f * c.from);
        auto helper = make();
        helper->goToPage(c.asked);
        EXPECT_NEAR(helper->getGlideTimer(), c.timer, 1e-5f);
        const float dt = 0.01f;
        point(500, 500, false);
        helper->update(dt);
        // Less than a page away the glide runs on a one-page scale, so it starts part way.
        const float distance = c.target - c.from;
        // This is the part of the glide still to go. From 1.5 to 1 the timer falls from 0.09 to
        // 0.08, which over 0.18 is 0.444, so the expected page is 1 + 0.5 * 0.444, about 1.222.
        const float a = std::fmax(c.timer - dt, 0.0f) / (std::fmax(std::fabs(distance), 1.0f) * 0.18f);
        const float expected = c.timer > 0.0f ? c.target - distance * a : c.from;
        EXPECT_NEAR(helper->getCurrentPage(), expected, 1e-4f);
        glideToEnd(*helper, dt);
        EXPECT_NEAR(along(), -400.0f * c.target, 1e-3f);
    }
}

TEST_F(BookScrollingTest, PageButtonsTurnPagesWhenPressedAndPlayTheirStateChanges) {
    struct Case {
        const char* button;
        float from;
        int page;
    };
    const Case cases[] = {{"#btn_next", 1, 2}, {"#btn_prev", 1, 0}, {"#btn_begin", 3, 0}, {"#btn_end", 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The button lies to the right of the mask, so pressing it cannot start a drag of the
        // list.
        SG::ISceneNode* node = addNode(mRoot.get(), new BoxNode(200, 0, 240, 40), c.button);
        // Disabled first, to show that building the helper enables it.
        node->setEnabled(false);
        SG::Marker* toSelect = addTimedMarker(node, "regular>select");
        SG::Marker* toPressed = addTimedMarker(node, "select>pressed");
        setAlong(-400.0f * c.from);
        auto helper = make();
        EXPECT_TRUE(node->isEnabled());
        point(220, 20, false);
        helper->update(1.0f / 60);
        EXPECT_TRUE(toSelect->isPlaying());
        EXPECT_EQ(helper->getGlideTimer(), 0.0f) << "hovering turns no page";
        point(220, 20, true);
        // The page turns on the press itself, unlike an entry of the page bar, which waits for the
        // release.
        helper->update(1.0f / 60);
        EXPECT_TRUE(toPressed->isPlaying());
        EXPECT_FALSE(toSelect->isPlaying());
        // Holding the button down does not turn again.
        helper->update(1.0f / 60);
        glideToEnd(*helper, 1.0f / 60);
        // A repeated turn while the button was held would leave next one page too far, at 3
        // instead of 2.
        EXPECT_NEAR(along(), -400.0f * c.page, 1e-3f);
        delete node;
    }
}

TEST_F(BookScrollingTest, ThePageBarPlaysAPageMarkerOnlyWhenThePageChanges) {
    SG::ISceneNode* bar = addNode(mRoot.get(), new SG::ISceneNode(), "#page_bar");
    bar->setEnabled(false);
    // Marker names count from 1 and pages from 0, so page 0 plays "#page1". These are markers on
    // the bar itself, not child nodes, and therefore make no entries.
    SG::Marker* first = addTimedMarker(bar, "#page1");
    SG::Marker* second = addTimedMarker(bar, "#page2");
    auto helper = make();
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(helper->getShownPage(), 0);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_EQ(helper->getPageEntryCount(), 0u) << "no \"#page1\" node, no entries";
    // Moves the marker on by hand, so that a restart would show as an elapsed time back near zero.
    first->update(0.25f);
    point(500, 500, false);
    helper->update(1.0f / 60);
    EXPECT_NEAR(first->getElapsed(), 0.25f, 1e-5f) << "the same page does not restart its marker";
    helper->nextPage();
    glideToEnd(*helper, 1.0f / 60);
    EXPECT_EQ(helper->getShownPage(), 1);
    EXPECT_TRUE(second->isPlaying());
    second->update(0.25f);
    helper->update(1.0f / 60);
    EXPECT_NEAR(second->getElapsed(), 0.25f, 1e-5f);
}

TEST_F(BookScrollingTest, APageBarEntryGoesToItsPageOnReleaseOverIt) {
    SG::ISceneNode* bar = addNode(mRoot.get(), new SG::ISceneNode(), "#page_bar");
    addNode(bar, new BoxNode(200, 0, 220, 20), "#page1");
    SG::ISceneNode* second = addNode(bar, new BoxNode(220, 0, 240, 20), "#page2");
    addNode(bar, new BoxNode(260, 0, 280, 20), "#page4");  // after a gap: not an entry
    SG::Marker* pressed = addTimedMarker(second, "select>pressed");
    SG::Marker* released = addTimedMarker(second, "pressed>select");
    auto helper = make();
    // Entries are collected by consecutive number and the search stops at the first missing one,
    // so "#page4" is not counted.
    EXPECT_EQ(helper->getPageEntryCount(), 2u);
    point(230, 10, false);
    helper->update(1.0f / 60);
    point(230, 10, true);
    helper->update(1.0f / 60);
    EXPECT_TRUE(pressed->isPlaying());
    // Pressing an entry only changes its look; the glide starts at the release over it.
    EXPECT_EQ(helper->getGlideTimer(), 0.0f);
    point(230, 10, false);
    helper->update(1.0f / 60);
    EXPECT_TRUE(released->isPlaying());
    glideToEnd(*helper, 1.0f / 60);
    EXPECT_NEAR(along(), -400.0f, 1e-3f);
    // An entry of a page beyond the gap does nothing.
    point(270, 10, false);
    helper->update(1.0f / 60);
    point(270, 10, true);
    helper->update(1.0f / 60);
    point(270, 10, false);
    helper->update(1.0f / 60);
    // The list rests on page 1, so an active fourth entry would have started a glide of two pages
    // here.
    EXPECT_EQ(helper->getGlideTimer(), 0.0f);
}

TEST_F(BookScrollingTest, TheWheelTurnsPagesOverTheMaskWhenWheelScrollingIsOn) {
    struct Case {
        Vector2<float> pointer;
        int bits;
        bool forward;
        int page;
    };
    // The start is page 2, and forward leads to page 3. The wheel needs the lowest bit, which 1
    // and 3 have and 2 has not, and a pointer over the mask, which x 150 misses.
    const Case cases[] = {
        {{50, 50}, 1, true, 3}, {{50, 50}, 3, false, 1}, {{150, 50}, 3, true, 2}, {{50, 50}, 2, true, 2}};
    for (const Case& c : cases) {
        setAlong(-800);
        mList.bits = c.bits;
        auto helper = make();
        point(c.pointer.x, c.pointer.y, false);
        helper->scrollByWheel(c.forward);
        // This moves the pointer off the mask, so its position counts only at the moment of the
        // wheel call.
        glideToEnd(*helper, 1.0f / 60);
        EXPECT_NEAR(along(), -400.0f * c.page, 1e-3f) << c.pointer.x << " " << c.bits << " " << c.forward;
    }
}

TEST_F(BookScrollingTest, SettingsComeFromTheListMarkersAndTheScrollBarIsDisabled) {
    SG::ISceneNode* scrollBar = addNode(mRoot.get(), new SG::ISceneNode(), "#scroll_bar");
    {
        auto helper = make();
        EXPECT_FLOAT_EQ(helper->getListTime(), 0.18f);
        EXPECT_FLOAT_EQ(helper->getToScrolling(), 0.45f);
        EXPECT_FLOAT_EQ(helper->getPageLength(), 400.0f);
        EXPECT_FALSE(helper->hasPageBar());
        // Without a page bar no page is ever shown, which is reported as -1.
        EXPECT_EQ(helper->getShownPage(), -1);
    }
    EXPECT_FALSE(scrollBar->isEnabled());
    mList.list->addMarker(new SG::Marker("#listTime:0.3"));
    // Reading stops at the first character that is no part of the number, so the trailing letter
    // is ignored.
    mList.list->addMarker(new SG::Marker("#toScrolling:0.25x"));
    mList.orientation = 0;
    // With orientation 0 the page length is the width of the mask, not its height.
    mList.maskSize = Vector2<float>(250, 400);
    auto helper = make();
    EXPECT_FLOAT_EQ(helper->getListTime(), 0.3f);
    EXPECT_FLOAT_EQ(helper->getToScrolling(), 0.25f);
    EXPECT_FLOAT_EQ(helper->getPageLength(), 250.0f);
    setAlong(-200);  // 0.8 of a page: past 0.25
    EXPECT_EQ(helper->getSnappedPage(), 1);

    // The book's settings are read as the list's own: a plain decimal number, the last
    // marker winning; an exponent, a blank or infinity is no part of it.
    struct Case {
        const char* marker;
        float listTime;
    };
    // Reading "1e-1" stops at the letter and gives 1, and a value with no leading number gives 0.
    // That 0 still counts as the setting; neither the default nor an earlier marker takes its
    // place.
    const Case cases[] = {{"#listTime:1e-1", 1.0f},
                          {"#listTime: 0.5", 0.0f},
                          {"#listTime:inf", 0.0f},
                          {"#listTime:-.5s", -0.5f},
                          {"#listTime:0.27", 0.27f}};
    for (const Case& c : cases) {
        // The markers pile up on the list node, so each case also shows that the newest one wins.
        // A new helper is built each time to read it.
        mList.list->addMarker(new SG::Marker(c.marker));
        EXPECT_FLOAT_EQ(make()->getListTime(), c.listTime) << c.marker;
    }
}

TEST_F(BookScrollingTest, APageOfNoLengthIsRefusedAndTheListStaysPut) {
    mList.maskSize = Vector2<float>(100, 0);
    // Has to exist before the helper is built, or the error could be missed.
    LogCapture log;
    setAlong(-300);
    auto helper = make();
    EXPECT_EQ(helper->getPageLength(), 0.0f);
    EXPECT_TRUE(log.contains("ERROR: Book scrolling needs a mask of positive length, got 0"));
    // With a page length of 0 a position cannot be turned into a page number, so both calls must
    // leave the list at -300 and start no glide.
    helper->nextPage();
    helper->goToPage(3);
    glideToEnd(*helper, 1.0f / 60);
    EXPECT_EQ(helper->getLastPage(), 0);
    EXPECT_EQ(along(), -300.0f);
}

}  // namespace
