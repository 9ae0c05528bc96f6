// The scroll area: following its bar through the content's overflow, the kinetic glide
// at several frame rates, the wheel, the bar found by name, and content that grows while
// scrolled.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui_fixture.h"

namespace {

using QN::UIProgressBar;
using QN::UIScrollArea;
using QN::UIWidget;
using QN::Vector2;

UIWidget* addBox(UIWidget* parent, const std::string& name, const Vector2<float>& position,
                 const Vector2<float>& size) {
    auto* box = new UIWidget(name, parent);
    box->setPosition(position);
    box->setSize(size);
    parent->addChild(box);
    return box;
}

class UIScrollAreaTest : public uitest::UITest {
protected:
    // A window at (10, 20) holding a vertical area with a 100 x 200 viewport over one
    // 100-wide row of the given height, and beside the area (found by name) its bar with
    // a 200-unit track.
    void buildWithBar(float contentHeight, bool kineticBar) {
        mWindow = new UIWidget("win", nullptr);
        mWindow->setPosition(Vector2<float>(10, 20));
        mArea = new UIScrollArea("area", mWindow);
        mWindow->addChild(mArea);
        mArea->setHorizontal(false);
        mArea->setViewportSize(Vector2<float>(100, 200));
        mArea->setBarName("sb");
        mRow = addBox(mArea, "row", Vector2<float>(0, 0), Vector2<float>(100, contentHeight));
        mBar = new UIProgressBar("sb", mWindow);
        mWindow->addChild(mBar);
        mBar->setPosition(Vector2<float>(120, 0));
        mBar->setOrientation(1);
        mBar->setKinetic(kineticBar);
        addBox(mBar, "track", Vector2<float>(0, 0), Vector2<float>(10, 200));
        mUI->addWindow(mWindow);
        // The first update finds the bar and measures the content.
        mWindow->update(0.0f);
        ASSERT_EQ(mArea->getBar(), mBar);
    }
    // A horizontal area without a bar over one 400-unit row, viewport 100 x 50.
    void buildWithoutBar(bool kinetic, float kineticSpeed) {
        mWindow = new UIWidget("win", nullptr);
        mArea = new UIScrollArea("area", mWindow);
        mWindow->addChild(mArea);
        mArea->setViewportSize(Vector2<float>(100, 50));
        mArea->setKinetic(kinetic);
        mArea->setKineticSpeed(kineticSpeed);
        mRow = addBox(mArea, "row", Vector2<float>(0, 0), Vector2<float>(400, 50));
        mUI->addWindow(mWindow);
        mWindow->update(0.0f);
    }

    UIWidget* mWindow = nullptr;
    UIScrollArea* mArea = nullptr;
    UIProgressBar* mBar = nullptr;
    UIWidget* mRow = nullptr;
};

// The bar's 0 to 1 spans the content's overflow (content - viewport): a bar at 0.5 over
// 500 units seen 200 at a time shows from 150 on. Content that fits forces the bar to 0,
// and asking such an area for an offset never divides by the empty overflow.
TEST_F(UIScrollAreaTest, TheBarMapsThroughTheOverflow) {
    struct Case {
        float content;
        bool byOffset;  // scrollTo the amount, else the bar set to it
        float amount;
        float bar;
        float rowY;
    };
    const Case cases[] = {
        {500, false, 0.5f, 0.5f, -150}, {500, false, 1.0f, 1.0f, -300}, {150, false, 0.5f, 0.0f, 0},
        {500, true, 150, 0.5f, -150},   {500, true, 1000, 1.0f, -300},  {500, true, -20, 0.0f, 0},
        {200, true, 100, 0.0f, 0},      {150, true, 100, 0.0f, 0},
    };
    for (const Case& c : cases) {
        buildWithBar(c.content, false);
        const std::string where = "content " + std::to_string(c.content) + ", amount " + std::to_string(c.amount);
        EXPECT_FLOAT_EQ(mArea->getContentLength(), c.content) << where;
        if (c.byOffset) {
            mArea->scrollTo(c.amount);
        } else {
            mBar->setValue(c.amount);
        }
        mWindow->update(1.0f / 60);
        EXPECT_FLOAT_EQ(mBar->getValue(), c.bar) << where;
        EXPECT_FLOAT_EQ(mRow->getPosition().y, c.rowY) << where;
        EXPECT_FLOAT_EQ(mArea->getPosition(), -c.rowY) << where;
        EXPECT_FALSE(mArea->isScrolling()) << where;
        mUI->destroyWidget(mWindow);
    }
}

// A kinetic bar glides and its area follows it a frame behind, never past the end.
TEST_F(UIScrollAreaTest, AKineticBarScrollsItsAreaToTheOffsetWithoutPassingIt) {
    for (float fps : {30.0f, 60.0f, 144.0f}) {
        buildWithBar(500, true);
        mArea->scrollTo(150);
        EXPECT_TRUE(mArea->isScrolling()) << fps;
        float previous = 0.0f;
        for (int frame = 0; frame < static_cast<int>(fps); ++frame) {
            mWindow->update(1.0f / fps);
            const float y = mRow->getPosition().y;
            ASSERT_LE(y, previous) << fps;
            ASSERT_GE(y, -150.0f - 1e-3f) << fps;
            previous = y;
        }
        // The area follows while the bar is more than 0.0001 of the overflow (300) away.
        EXPECT_NEAR(mRow->getPosition().y, -150.0f, 0.03f) << fps;
        EXPECT_FALSE(mArea->isScrolling()) << fps;
        mUI->destroyWidget(mWindow);
    }
}

// Without a bar a kinetic area heads for the offset (clamped to its content) ever slower:
// its speed is sqrt(distance x kineticSpeed), tripled when fast, and it lands on the
// target without passing it. Without a speed of its own it still glides there.
TEST_F(UIScrollAreaTest, TheKineticGlideLandsOnItsTargetAtAnyFrameRate) {
    struct Case {
        float fps;
        float kineticSpeed;  // 0: not given
        bool fast;
        float firstStep;  // 0: only that it moves
    };
    const Case cases[] = {
        {30, 100, false, 200.0f / 30},
        {60, 100, false, 200.0f / 60},
        {144, 100, false, 200.0f / 144},
        {60, 100, true, 600.0f / 60},
        {60, 0, false, 0},
        {144, 0, false, 0},
    };
    for (const Case& c : cases) {
        buildWithoutBar(true, c.kineticSpeed);
        mArea->setFast(c.fast);
        mArea->scrollTo(1000);
        const std::string where =
            std::to_string(c.fps) + " fps, speed " + std::to_string(c.kineticSpeed) + (c.fast ? ", fast" : "");
        EXPECT_FLOAT_EQ(mArea->getTargetOffset(), 400) << where;
        EXPECT_FLOAT_EQ(mArea->getPosition(), 0) << where;
        const float dt = 1.0f / c.fps;
        mWindow->update(dt);
        if (c.firstStep > 0.0f) {
            EXPECT_NEAR(mArea->getPosition(), c.firstStep, 1e-3f) << where;
        } else {
            EXPECT_GT(mArea->getPosition(), 0.0f) << where;
        }
        // Continuously it would take 2 sqrt(400 / speed) seconds, a third of that fast.
        const float speed = c.kineticSpeed > 0.0f ? c.kineticSpeed : 100.0f;
        const int frames = static_cast<int>(c.fps * (2.0f * std::sqrt(400.0f / speed) / (c.fast ? 3.0f : 1.0f) + 1.0f));
        float previous = mArea->getPosition();
        for (int frame = 0; frame < frames && mArea->getPosition() < 400.0f; ++frame) {
            EXPECT_EQ(mArea->isScrolling(), 400.0f - mArea->getPosition() > 0.1f) << where;
            mWindow->update(dt);
            const float position = mArea->getPosition();
            ASSERT_GT(position, previous) << where;
            ASSERT_LE(position, 400.0f) << where;
            ASSERT_NEAR(mRow->getPosition().x, -position, 1e-3f) << where;
            previous = position;
        }
        EXPECT_EQ(mArea->getPosition(), 400.0f) << where;
        EXPECT_FALSE(mArea->isScrolling()) << where;
        EXPECT_EQ(mRow->getPosition().y, 0.0f) << where;
        mUI->destroyWidget(mWindow);
    }
}

TEST_F(UIScrollAreaTest, AnAreaThatIsNotKineticIsAtItsOffsetAtOnce) {
    buildWithoutBar(false, 0);
    mArea->scrollTo(120);
    EXPECT_FALSE(mArea->isScrolling());
    EXPECT_FLOAT_EQ(mArea->getTargetOffset(), 120);
    mWindow->update(1.0f / 60);
    EXPECT_FLOAT_EQ(mRow->getPosition().x, -120);
}

// Each wheel event moves the bar by its step, clamped to [0, 1], consumes nothing, and
// leaves the bar alone when the area's wheel is off.
TEST_F(UIScrollAreaTest, TheWheelStepsTheBar) {
    using Codes = std::vector<uint32_t>;
    const uint32_t back = QN::kUIEventWheelBackward;
    const uint32_t forth = QN::kUIEventWheelForward;
    struct Case {
        float step;
        bool wheel;
        Codes codes;
        std::vector<float> values;
    };
    const Case cases[] = {
        {0.15f, true, Codes{back, back, forth}, {0.15f, 0.3f, 0.15f}},
        {0.15f, true, Codes{forth, back}, {0.0f, 0.15f}},
        {0.4f, true, Codes{back, back, back, forth}, {0.4f, 0.8f, 1.0f, 0.6f}},
        {0.15f, false, Codes{back, back}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        buildWithBar(500, false);
        mBar->setStep(c.step);
        mArea->setWheelEnabled(c.wheel);
        for (size_t i = 0; i < c.codes.size(); ++i) {
            // Over the row, inside the viewport.
            EXPECT_EQ(deliver(c.codes[i], 50, 100), 0);
            EXPECT_NEAR(mBar->getValue(), c.values[i], 1e-6f) << "step " << c.step << ", event " << i;
            mWindow->update(1.0f / 60);
            EXPECT_NEAR(mRow->getPosition().y, -300.0f * c.values[i], 1e-3f) << "step " << c.step << ", event " << i;
        }
        mUI->destroyWidget(mWindow);
    }
}

// The bar is searched for from the parent down, then from the grandparent down; an area
// that is a window itself searches every window. A widget of that name that is no
// progress bar is not taken.
TEST_F(UIScrollAreaTest, TheBarIsFoundByNameNearTheArea) {
    addScript("trees_ui", R"(
        local function area() return { id = "area", class = "UIScrollArea", progressBar = "sb" } end
        local bar = { id = "sb", class = "UIProgressBar" }
        sibling = { id = "w", class = "UIWidget", childs = { area(), bar } }
        nephew = { id = "w", class = "UIWidget", childs = { area(), { id = "box", class = "UIWidget", childs = { bar } } } }
        uncle = { id = "w", class = "UIWidget", childs = { { id = "box", class = "UIWidget", childs = { area() } }, bar } }
        greatUncle = { id = "w", class = "UIWidget", childs = {
            { id = "outer", class = "UIWidget", childs = { { id = "box", class = "UIWidget", childs = { area() } } } }, bar } }
        notABar = { id = "w", class = "UIWidget", childs = { area(), { id = "sb", class = "UIWidget" } } }
        lone = area()
        barWindow = { id = "bars", class = "UIWidget", childs = { bar } })");
    struct Case {
        const char* table;
        bool found;
    };
    for (const Case& c : {Case{"sibling", true}, Case{"nephew", true}, Case{"uncle", true}, Case{"greatUncle", false},
                          Case{"notABar", false}}) {
        UIWidget* window = load("trees_ui", c.table);
        window->update(0.0f);
        auto* area = static_cast<UIScrollArea*>(window->findChild("area"));
        ASSERT_NE(area, nullptr) << c.table;
        EXPECT_EQ(area->getBar() != nullptr, c.found) << c.table;
        if (c.found) {
            EXPECT_EQ(area->getBar(), window->findChild("sb")) << c.table;
        }
        mUI->destroyWidget(window);
    }
    UIWidget* bars = load("trees_ui", "barWindow");
    auto* lone = static_cast<UIScrollArea*>(load("trees_ui", "lone"));
    lone->update(0.0f);
    EXPECT_EQ(lone->getBar(), bars->findChild("sb"));
}

// Rows added while scrolled: the children go back to their unscrolled places before the
// content is measured, so the new row lines up with the others, the content counts all
// of them, and the next frames do not shift them a second time. A kinetic area then
// glides back to where it was heading.
TEST_F(UIScrollAreaTest, RowsAddedWhileScrolledKeepTheLayout) {
    enum Kind { kBar, kPlain, kKinetic };
    for (Kind kind : {kBar, kPlain, kKinetic}) {
        mWindow = new UIWidget("win", nullptr);
        mArea = new UIScrollArea("area", mWindow);
        mWindow->addChild(mArea);
        mArea->setHorizontal(false);
        mArea->setViewportSize(Vector2<float>(100, 100));
        mArea->setKinetic(kind == kKinetic);
        mArea->setKineticSpeed(1000);
        if (kind == kBar) {
            mArea->setBarName("sb");
            mBar = new UIProgressBar("sb", mWindow);
            mWindow->addChild(mBar);
        }
        std::vector<UIWidget*> rows;
        for (int i = 0; i < 5; ++i) {
            rows.push_back(addBox(mArea, "row", Vector2<float>(0, 50.0f * i), Vector2<float>(100, 50)));
        }
        mUI->addWindow(mWindow);
        mWindow->update(0.0f);
        // 120 of 250 units: the bar's 0.8 of the overflow of 150.
        if (kind == kBar) {
            mBar->setValue(0.8f);
        } else {
            mArea->scrollTo(120);
        }
        for (int frame = 0; frame < 120; ++frame) mWindow->update(1.0f / 60);
        const std::string where = "kind " + std::to_string(kind);
        ASSERT_NEAR(rows[0]->getPosition().y, -120.0f, 1e-3f) << where;
        // The caller lines the new row up after the last one where that stands now.
        const float next = rows.back()->getPosition().y + 50.0f;
        rows.push_back(addBox(mArea, "row", Vector2<float>(0, next), Vector2<float>(100, 50)));
        mArea->updateContentSize();
        EXPECT_FLOAT_EQ(mArea->getContentLength(), 300) << where;
        EXPECT_EQ(mArea->getPosition(), 0.0f) << where;
        for (int frame = 0; frame < 3; ++frame) mWindow->update(1.0f / 60);
        const float scrolled = -rows[0]->getPosition().y;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(rows[i]->getPosition().y, 50.0f * i - scrolled, 1e-3f) << where << ", row " << i;
        }
        if (kind == kKinetic) {
            EXPECT_GT(scrolled, 0.0f) << where;
            for (int frame = 0; frame < 120; ++frame) mWindow->update(1.0f / 60);
            EXPECT_NEAR(rows[0]->getPosition().y, -120.0f, 1e-3f) << where;
        } else {
            EXPECT_EQ(scrolled, 0.0f) << where;
        }
        if (kind == kBar) {
            EXPECT_EQ(mBar->getValue(), 0.0f);
        }
        mUI->destroyWidget(mWindow);
        mBar = nullptr;
    }
}

}  // namespace
