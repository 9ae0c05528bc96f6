// The list view: rows named by a counter that clear never resets, the selection with no,
// one and many rows, selecting with a release over a row and the click sound, the
// selection sprite placed on the selected row, and a list view built from a UI script.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_scroll_area.h"
#include "ui_click_sound.h"
#include "ui_fixture.h"

namespace {

using QN::UILabel;
using QN::UIListView;
using QN::UIScrollArea;
using QN::UIWidget;
using QN::Vector2;

class UIListViewTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        mFiles.add("/fonts/one_fnt", "Image = \"none\"\nCharList = { { 97, 0, 0, 5, 9 } }\n", "one_fnt");
        mFiles.add("/fonts/system_font_fnt", "Image = \"none\"\nCharList = { { 97, 0, 0, 3, 9 } }\n",
                   "system_font_fnt");
        mFiles.add("/fonts/presets_lua", "rows = { font = \"one_fnt\", halign = 2, valign = 0, wordWrap = 1 }\n",
                   "presets_lua");
        mFonts = std::make_unique<QN::UIFontManager>();
        mSprites = std::make_unique<QN::SpriteManager<QN::Sprite>>();
        mClick = std::make_unique<uitest::ClickSound>(mFiles);
    }
    void TearDown() override {
        mUI.reset();
        mClick.reset();
        mSprites.reset();
        mFonts.reset();
        UITest::TearDown();
    }
    // A window holding a list at (50, 40) over a vertical area with a 200 x 100
    // viewport, rows 20 apart.
    void build() {
        mWindow = new UIWidget("win", nullptr);
        mWindow->setSize(Vector2<float>(800, 600));
        mList = new UIListView("list", mWindow);
        mWindow->addChild(mList);
        mList->setPosition(Vector2<float>(50, 40));
        mList->setLineHeight(20.0f);
        mArea = new UIScrollArea("childScrollArea", mList);
        mArea->setHorizontal(false);
        mArea->setViewportSize(Vector2<float>(200, 100));
        mList->setScrollArea(mArea);
        mUI->addWindow(mWindow);
        mWindow->update(0.0f);
    }
    void addRows(int count) {
        for (int i = 0; i < count; ++i) ASSERT_NE(mList->addItem(), nullptr);
    }

    std::unique_ptr<QN::UIFontManager> mFonts;
    std::unique_ptr<QN::SpriteManager<QN::Sprite>> mSprites;
    std::unique_ptr<uitest::ClickSound> mClick;
    UIWidget* mWindow = nullptr;
    UIListView* mList = nullptr;
    UIScrollArea* mArea = nullptr;
};

// Rows are numbered on from the last one ever added, stacked a line apart across the
// viewport, shown, and each new one is the selection; clear leaves nothing selected.
TEST_F(UIListViewTest, RowsAreNamedStackedAndSelectedAsAdded) {
    build();
    EXPECT_EQ(mList->getSelectedIndex(), -1);
    addRows(3);
    ASSERT_EQ(mList->getRowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        UILabel* row = mList->getRow(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getName(), "label_0" + std::to_string(i + 1));
        EXPECT_EQ(row->getParent(), mArea);
        EXPECT_EQ(row->getPosition(), Vector2<float>(0, 20.0f * i));
        EXPECT_EQ(row->getSize(), Vector2<float>(200, 20));
        EXPECT_EQ(row->getCurrentStateName(), "onIdle");
        EXPECT_FLOAT_EQ(row->getAlpha(), 1.0f);
        EXPECT_TRUE(row->isVisible());
        // The default preset: centred, the system font.
        EXPECT_EQ(row->getHAlign(), 1);
        EXPECT_EQ(row->getVAlign(), 1);
        ASSERT_NE(row->getFont(), nullptr);
        EXPECT_EQ(row->getFont()->getName(), "system_font_fnt");
    }
    EXPECT_EQ(mList->getSelectedIndex(), 2);

    mList->clear();
    EXPECT_EQ(mList->getRowCount(), 0);
    EXPECT_EQ(mList->getSelectedIndex(), -1);
    UILabel* next = mList->addItem();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getName(), "label_04");
    EXPECT_EQ(next->getPosition(), Vector2<float>(0, 0));
    EXPECT_EQ(mList->getSelectedIndex(), 0);

    UIListView bare("bare", nullptr);
    EXPECT_EQ(bare.addItem(), nullptr);
    EXPECT_EQ(bare.getSelectedIndex(), -1);
}

// An index up to the count is kept (one past the end is the last row); beyond it the
// count is the limit; a negative one selects nothing; and a list without rows never
// reports a selection.
TEST_F(UIListViewTest, SelectionWithNoneOneAndManyRows) {
    struct Case {
        int rows;
        int asked;
        int selected;
    } cases[] = {
        {0, -1, -1}, {0, 0, -1}, {0, 4, -1}, {1, 0, 0}, {1, 1, 0},   {1, 7, 0},
        {1, -3, -1}, {4, 2, 2},  {4, 4, 3},  {4, 9, 3}, {4, -1, -1}, {4, 0, 0},
    };
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE("rows " + std::to_string(c.rows) + ", asked " + std::to_string(c.asked));
        mList->clear();
        addRows(c.rows);
        mList->setSelectedIndex(c.asked);
        EXPECT_EQ(mList->getSelectedIndex(), c.selected);
        mWindow->update(0.0f);
        EXPECT_EQ(mList->getSelectedIndex(), c.selected);
    }
}

// A press takes the capture; a release over a row selects the first row under the
// pointer with the click sound, anywhere else keeps the selection quietly. Every code
// that reaches the list stops there.
TEST_F(UIListViewTest, AReleaseOverARowSelectsIt) {
    ASSERT_TRUE(mClick->ready());
    build();
    addRows(3);
    mWindow->update(0.0f);
    EXPECT_EQ(mList->getSize(), Vector2<float>(200, 100));
    struct Case {
        const char* what;
        Vector2<float> release;
        int selected;
        bool sound;
    } cases[] = {
        {"first row", {60, 45}, 0, true},           {"second row's right end", {249, 79}, 1, true},
        {"the same row again", {100, 70}, 1, true}, {"below the rows, inside the list", {100, 120}, 1, false},
        {"beside the list", {300, 45}, 1, false},   {"third row", {100, 81}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(deliver(QN::kUIEventLeftHeld, 60, 45, true), 1);
        EXPECT_EQ(mUI->getCapturedWidget(), mList);
        EXPECT_EQ(deliver(QN::kUIEventLeftReleased, c.release.x, c.release.y), 1);
        EXPECT_EQ(mUI->getCapturedWidget(), nullptr);
        EXPECT_EQ(mList->getSelectedIndex(), c.selected);
        EXPECT_EQ(mClick->played(), c.sound);
    }
    for (uint32_t code :
         {QN::kUIEventKeyPressed, QN::kUIEventKeyReleased, QN::kUIEventWheelForward, QN::kUIEventClick}) {
        EXPECT_EQ(mList->processMessage(code), 1) << code;
    }
    EXPECT_EQ(mList->getSelectedIndex(), 2);
}

// The sprite sits centred on the selected row, clipped to the viewport, follows the
// selection and goes back to the sprite manager with the list.
TEST_F(UIListViewTest, TheSelectionSpriteMarksTheSelectedRow) {
    build();
    QN::Sprite* sprite = mSprites->createSprite(nullptr);  // 32 x 32
    mList->setSelectionSprite(sprite);
    addRows(3);
    mList->setSelectedIndex(3);
    mWindow->update(0.0f);
    EXPECT_EQ(mList->getSelectedIndex(), 2);
    // Row 2 at (50, 80); centred across 200 and down a 20 line.
    EXPECT_EQ(sprite->getPosition(), Vector2<float>(50 + 100 - 16, 80 + 10 - 16));
    EXPECT_TRUE(sprite->isClipEnabled());
    const QN::Rect clip = sprite->getClipRect();
    EXPECT_EQ(Vector2<float>(clip.left, clip.top), Vector2<float>(50, 40));
    EXPECT_EQ(Vector2<float>(clip.right, clip.bottom), Vector2<float>(250, 140));
    mList->setSelectedIndex(0);
    mWindow->update(0.0f);
    EXPECT_EQ(sprite->getPosition(), Vector2<float>(134, 34));

    QN::Sprite* other = mSprites->createSprite(nullptr);
    mList->setSelectionSprite(other);
    EXPECT_EQ(mSprites->getSpriteCount(), 1u);
    mUI->destroyWidget(mWindow);
    frame();
    EXPECT_EQ(mSprites->getSpriteCount(), 0u);
    EXPECT_EQ(mFonts->getFontCount(), 0u) << "the rows' and the preset's fonts are given back";
}

// From a script: the list's keys, the inner area made with the table's scroll-area keys
// and handed to the list, or the one the script declared; a preset replaces the default
// font of the rows.
TEST_F(UIListViewTest, BuiltFromAScript) {
    UIWidget* w = loadWindow(R"({ id = "dlg", class = "UIWidget", childs = {
        { id = "names", class = "UIListView", position = { 10, 20 }, lineHeight = 24, fontPreset = "presets_lua:rows",
          size = { 300, 96 }, kinetic = 1, kineticSpeed = 40 },
        { id = "own", class = "UIListView", childs = {
          { id = "childScrollArea", class = "UIScrollArea", size = { 120, 60 }, orientation = "hor" } } } } })");
    auto* names = static_cast<UIListView*>(w->findChild("names"));
    auto* own = static_cast<UIListView*>(w->findChild("own"));
    ASSERT_NE(names, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(names->getType(), UIWidget::kTypeListView);
    EXPECT_FLOAT_EQ(names->getLineHeight(), 24.0f);
    EXPECT_EQ(names->getPosition(), Vector2<float>(10, 20));
    UIScrollArea* area = names->getScrollArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getName(), "childScrollArea");
    EXPECT_EQ(area->getParent(), names);
    ASSERT_EQ(names->getChildren().size(), 1u);
    EXPECT_EQ(area->getViewportSize(), Vector2<float>(300, 96));
    EXPECT_FALSE(area->isHorizontal());
    EXPECT_TRUE(area->isKinetic());
    EXPECT_FLOAT_EQ(area->getKineticSpeed(), 40.0f);
    ASSERT_NE(area->getState("onIdle"), nullptr);
    UILabel* row = names->addItem();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getFont()->getName(), "one_fnt");
    EXPECT_EQ(row->getHAlign(), 2);
    EXPECT_EQ(row->getVAlign(), 0);
    EXPECT_TRUE(row->getWordWrap());
    EXPECT_EQ(row->getSize(), Vector2<float>(300, 24));

    ASSERT_NE(own->getScrollArea(), nullptr);
    EXPECT_EQ(own->getScrollArea(), own->findChild("childScrollArea"));
    EXPECT_EQ(own->getChildren().size(), 1u);
    // The list's own table has no scroll-area keys: vertical, the viewport kept.
    EXPECT_FALSE(own->getScrollArea()->isHorizontal());
    EXPECT_EQ(own->getScrollArea()->getViewportSize(), Vector2<float>(120, 60));
    EXPECT_FLOAT_EQ(own->getLineHeight(), 32.0f);
}

}  // namespace
