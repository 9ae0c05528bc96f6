// The journal's pages: where revealed records land (the running height, full pages, tall
// records, double-page records that clear a spread for themselves), the spreads shown and
// turned, the section's button, the reset, and records or pages that name nothing.
#include "notebook_and_map/notebook_section.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "log_capture.h"
#include "notebook_section_fixture.h"
#include "ui/ui_button.h"

namespace {

using notebooktest::NotebookSectionTest;
using notebooktest::pagesOf;
using notebooktest::PageState;
using V2 = QN::Vector2<float>;

// 200-high a to d, 150-high s1 and s2, a 600-high record taller than a page, and a
// 300-high double-page record.
const std::vector<notebooktest::RecordSpec> kRecords = {
    {"a", 200.0f, false},  {"b", 200.0f, false},  {"c", 200.0f, false},    {"d", 200.0f, false},
    {"s1", 150.0f, false}, {"s2", 150.0f, false}, {"tall", 600.0f, false}, {"D", 300.0f, true},
};

// The left page windows stand at (203, 120) + (5, 7), the right ones at (703, 120) + (5, 7).
const V2 kLeftPage(208.0f, 127.0f);
const V2 kRightPage(708.0f, 127.0f);

// Each case starts from an emptied section, places its records in the order given and compares
// every page with the expected list. The records are configured once, before the loop, because a
// reset takes them off their pages but keeps them in the section.
TEST_F(NotebookSectionTest, RecordsLandTopToBottomPageAfterPage) {
    struct Placed {
        const char* id;
        int page;
        V2 position;
    };
    struct Case {
        const char* what;
        std::vector<const char*> pushed;
        std::vector<PageState> pages;
        std::vector<Placed> placed;
    };
    // A used height counts the distance of 20 after each record, so two 200-high records use 200 +
    // 20 + 200 + 20 = 440. The expected flags tell a page that could not take another record like
    // its last one from one that could: 340 + 150 = 490 still fits in 500, so s1 and s2 leave
    // their page open. Pages come in pairs, which is why an untouched partner page is listed as
    // well.
    const std::vector<Case> cases = {
        {"two 200-high records at 0 and 220, the page then full (440 + 200 > 500)",
         {"a", "b"},
         {{{"a", "b"}, 440.0f, true}, {{}, 0.0f, false}},
         {{"a", 1, kLeftPage}, {"b", 1, kLeftPage + V2(0.0f, 220.0f)}}},
        {"the third goes onto the right page",
         {"a", "b", "c"},
         {{{"a", "b"}, 440.0f, true}, {{"c"}, 220.0f, false}},
         {{"c", 2, kRightPage}}},
        {"a 600-high record fills an empty page, the next goes on",
         {"tall", "a"},
         {{{"tall"}, 620.0f, true}, {{"a"}, 220.0f, false}},
         {{"tall", 1, kLeftPage}, {"a", 2, kRightPage}}},
        {"a 600-high record after another does not fit and goes on",
         {"a", "tall"},
         {{{"a"}, 220.0f, true}, {{"tall"}, 620.0f, true}},
         {{"tall", 2, kRightPage}}},
        {"a record revealed twice stays where it is",
         {"a", "a"},
         {{{"a"}, 220.0f, false}, {{}, 0.0f, false}},
         {{"a", 1, kLeftPage}}},
        {"a double-page record on a left page with two records moves both to page 3",
         {"s1", "s2", "D"},
         {{{"D"}, 320.0f, true}, {{}, 0.0f, true}, {{"s1", "s2"}, 340.0f, false}, {{}, 0.0f, false}},
         {{"D", 1, kLeftPage}, {"s1", 3, kLeftPage}, {"s2", 3, kLeftPage + V2(0.0f, 170.0f)}}},
        {"a double-page record on an empty left page moves nothing",
         {"D", "a"},
         {{{"D"}, 320.0f, true}, {{}, 0.0f, true}, {{"a"}, 220.0f, false}, {{}, 0.0f, false}},
         {{"D", 1, kLeftPage}, {"a", 3, kLeftPage}}},
        {"a double-page record reaching an empty right page takes its spread's left page",
         {"a", "b", "D"},
         {{{"D"}, 320.0f, true}, {{}, 0.0f, true}, {{"a", "b"}, 440.0f, true}, {{}, 0.0f, false}},
         {{"D", 1, kLeftPage}, {"a", 3, kLeftPage}, {"b", 3, kLeftPage + V2(0.0f, 220.0f)}}},
        {"a double-page record reaching a right page with a record moves both pages' records in order",
         {"a", "b", "c", "D"},
         {{{"D"}, 320.0f, true}, {{}, 0.0f, true}, {{"a", "b"}, 440.0f, true}, {{"c"}, 220.0f, false}},
         {{"D", 1, kLeftPage}, {"c", 4, kRightPage}}},
    };
    configure(kRecords);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, a record placed by an earlier case would stay where it is, and the
        // new order would have no effect on it.
        section.reset();
        push(c.pushed);
        // The whole list is compared, so a page too many or a missing empty partner fails as
        // surely as a wrong height or flag.
        EXPECT_EQ(pagesOf(section), c.pages);
        for (const Placed& p : c.placed) {
            SCOPED_TRACE(p.id);
            HOG::NotebookRecord* r = record(p.id);
            // This has to stop the test, because the lines below go through the record's scene,
            // and a record that is not placed may have none.
            ASSERT_TRUE(r->isPlaced());
            EXPECT_EQ(r->getPage(), page(p.page));
            EXPECT_EQ(r->getPlacedPosition(), p.position);
            EXPECT_EQ(r->getScene()->getPosition(), p.position);
        }
        // The spread the book opens on is the one of the record revealed last.
        EXPECT_EQ(notebook.recordToShow, record(c.pushed.back()));
        // Each page window under its own side's widget, hidden until shown.
        for (const HOG::NotebookPage* each : section.getPages()) {
            ASSERT_NE(each->getWidget(), nullptr);
            // Odd page numbers are left pages and even ones are right pages, so the parity of the
            // number decides which parent widget to expect.
            EXPECT_EQ(each->getWidget()->getParent(), each->getNumber() % 2 == 1 ? leftPages : rightPages);
            EXPECT_FALSE(each->getWidget()->isVisibleFlag());
        }
    }
}

// Shows three spreads out of order and checks after each one that exactly its two pages are on
// screen, then tries two pages that the section must refuse.
TEST_F(NotebookSectionTest, AShownPageShowsItsSpreadWithItsRecordsAndNumbers) {
    configure(kRecords);
    push({"a", "b", "c"});
    // The three records need only pages 1 and 2 (a and b use 440, c goes to the right page), so
    // two more pairs bring the book to six pages.
    section.addPagePair();
    section.addPagePair();
    ASSERT_EQ(section.getPages().size(), 6u);
    // Loaded records are not drawn before their page is shown.
    EXPECT_FALSE(record("a")->getScene()->isEnabled());
    EXPECT_FALSE(page(1)->isShown());

    struct Case {
        int shown;
        std::pair<int, int> spread;
        std::u16string left, right;
    };
    // A spread can be asked for by either of its pages: page 4 brings up 3 and 4, page 1 brings up
    // 1 and 2. The jumps back and forth mean that each later case also has to hide a spread shown
    // before it.
    const std::vector<Case> cases = {{4, {3, 4}, u"3", u"4"}, {1, {1, 2}, u"1", u"2"}, {6, {5, 6}, u"5", u"6"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        section.showPage(page(c.shown));
        EXPECT_EQ(shownSpread(), c.spread);
        // All six windows are checked, not just the new pair, so a spread left visible from the
        // case before is caught.
        for (int number = 1; number <= 6; ++number) {
            const bool onScreen = number == c.spread.first || number == c.spread.second;
            EXPECT_EQ(page(number)->getWidget()->isVisibleFlag(), onScreen) << number;
        }
        EXPECT_EQ(notebooktest::labelText(notebook.leftLabel), c.left);
        EXPECT_EQ(notebooktest::labelText(notebook.rightLabel), c.right);
    }
    // The shown mark is not the same as being on screen: at this point only pages 5 and 6 are
    // visible, yet pages 1 to 4 keep the mark from their earlier turn. The scenes of their records
    // stay enabled in the same way.
    for (int number = 1; number <= 6; ++number) EXPECT_TRUE(page(number)->isShown()) << number;
    for (const char* id : {"a", "b", "c"}) EXPECT_TRUE(record(id)->getScene()->isEnabled()) << id;

    // A null page or one of another section changes nothing.
    HOG::NotebookSection other(&notebook);
    // The other section's first page also has number 1, so the refusal below must depend on which
    // page object it is and not on its number.
    other.addPagePair();
    LogCapture log;
    section.showPage(nullptr);
    section.showPage(other.getPages()[0]);
    EXPECT_TRUE(log.contains("ERROR: Cant show NULL page!"));
    EXPECT_TRUE(log.contains("ERROR: Notebook page 1 is not in section 'journal'!"));
    // The last accepted page was 6, so both refused calls must leave its spread of 5 and 6 in
    // place.
    EXPECT_EQ(shownSpread(), std::make_pair(5, 6));
    EXPECT_TRUE(page(5)->getWidget()->isVisibleFlag());
}

// The page number may only be written to a widget that really is a label. Here the left slot
// points to a plain widget and the right one to nothing, and turning to the spread must still
// work.
TEST_F(NotebookSectionTest, PageNumbersGoOnlyToLabels) {
    configure(kRecords);
    section.addPagePair();
    // A label slot holding another widget, and none at all: the page is shown all the same.
    notebook.leftLabel = element;
    notebook.rightLabel = nullptr;
    section.showPage(page(1));
    EXPECT_EQ(shownSpread(), std::make_pair(1, 2));
    EXPECT_TRUE(page(2)->getWidget()->isVisibleFlag());
    // The real label is looked up through the window because the notebook's slot no longer points
    // to it. It never received a number, so its text is still empty.
    EXPECT_EQ(notebooktest::labelText(window->findChild("left_page_label")), u"");
}

// Walks through a book of three empty spreads, pages 1 to 6, with next, previous and open, and
// checks that the turns stop at both ends.
TEST_F(NotebookSectionTest, SpreadsTurnWithinTheBook) {
    configure(kRecords);
    for (int i = 0; i < 3; ++i) section.addPagePair();
    enum Step { kNext, kPrevious, kOpen };
    struct Case {
        const char* what;
        Step step;
        std::pair<int, int> spread;
    };
    // The rows are one continuous walk and cannot be reordered: each starts from the spread the
    // row above ended on. For example, the open step expects 3 and 4 only because the step before
    // it turned back from 5 and 6.
    const std::vector<Case> cases = {
        {"back with nothing shown shows the first spread", kPrevious, {1, 2}},
        {"back from the first spread does nothing", kPrevious, {1, 2}},
        {"on", kNext, {3, 4}},
        {"on to the last", kNext, {5, 6}},
        {"on from the last spread does nothing", kNext, {5, 6}},
        {"back", kPrevious, {3, 4}},
        {"opening keeps the spread last shown", kOpen, {3, 4}},
        {"back to the first", kPrevious, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.step == kNext) section.showNextSpread();
        if (c.step == kPrevious) section.showPreviousSpread();
        if (c.step == kOpen) section.showPages();
        EXPECT_EQ(shownSpread(), c.spread);
    }
    // On with nothing shown shows the first spread too.
    section.reset();
    // Two pairs are needed here so that the first spread (1, 2) differs from the newest one (3,
    // 4); with a single pair the check below could not tell them apart.
    for (int i = 0; i < 2; ++i) section.addPagePair();
    section.showNextSpread();
    EXPECT_EQ(shownSpread(), std::make_pair(1, 2));
}

// Follows the choice of spread on opening: a first pair is made for an empty book, the newest
// spread is used when nothing was shown yet, and otherwise the spread shown last is kept.
TEST_F(NotebookSectionTest, OpeningShowsTheNewestSpreadAndTheButtonSelectsTheSection) {
    configure(kRecords);
    // Closed: the cover over hidden pages.
    EXPECT_TRUE(cover->isVisible());
    EXPECT_FALSE(leftPages->isVisible());
    EXPECT_FALSE(rightPages->isVisible());

    // An empty book gets its first spread.
    section.showPages();
    EXPECT_EQ(pagesOf(section), (std::vector<PageState>{{{}, 0.0f, false}, {{}, 0.0f, false}}));
    EXPECT_EQ(shownSpread(), std::make_pair(1, 2));
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(leftPages->isVisible() && rightPages->isVisible());

    // Nothing shown: the newest spread.
    section.reset();
    // Records a and b fill page 1 at 440, c and d fill page 2, and s1 therefore needs a second
    // pair. The newest spread is then 3 and 4, which differs from the first.
    push({"a", "b", "c", "d", "s1"});
    ASSERT_EQ(section.getPages().size(), 4u);
    section.showPages();
    EXPECT_EQ(shownSpread(), std::make_pair(3, 4));

    // Another section on screen gives way to this one when its button is clicked.
    QN::UIWidget* otherWindow = load("notebook_ui", "Notebook");
    // Both sections share one notebook, so selecting either of them replaces the notebook's
    // current section, and the one replaced has to close itself.
    HOG::NotebookSection other(&notebook);
    other.setWidgets(otherWindow->findChild("journal_element"), otherWindow->findChild("journal_left_pages"),
                     otherWindow->findChild("journal_right_pages"), otherWindow->findChild("journal_cover"),
                     otherWindow->findChild("journal_tab"));
    other.select();
    EXPECT_EQ(notebook.current, &other);
    EXPECT_FALSE(otherWindow->findChild("journal_cover")->isVisible());
    // Turning back to page 1 separates two outcomes of the click: keeping the last shown spread
    // gives 1 and 2, while choosing the newest again would give 3 and 4.
    section.showPage(page(1));
    // The type is checked first because the static cast below is only valid if the widget really
    // is a button.
    ASSERT_EQ(button->getType(), QN::UIWidget::kTypeButton);
    static_cast<QN::UIButton*>(button)->click();
    frame();
    EXPECT_EQ(notebook.current, &section);
    // The section that gave way must look closed again, with its cover back and both page widgets
    // hidden, although nobody called it directly.
    EXPECT_TRUE(otherWindow->findChild("journal_cover")->isVisible());
    EXPECT_FALSE(otherWindow->findChild("journal_left_pages")->isVisible());
    EXPECT_FALSE(otherWindow->findChild("journal_right_pages")->isVisible());
    EXPECT_FALSE(cover->isVisible());
    EXPECT_EQ(shownSpread(), std::make_pair(1, 2));
}

// Fills a book, empties it and fills it again with the same records, so that anything the reset
// leaves behind shows up as a different layout.
TEST_F(NotebookSectionTest, AResetEmptiesTheBookAndItFillsAgainTheSameWay) {
    configure(kRecords);
    // D takes pages 1 and 2 and moves s1 and s2 to page 3, which then uses 340. Record a does not
    // fit there, since 340 + 200 = 540 is over 500, and lands at the top of page 4.
    push({"s1", "s2", "D", "a"});
    const std::vector<PageState> filled = pagesOf(section);
    section.showPage(page(3));
    // Four pages mean two left windows, those of pages 1 and 3. The same count is expected after
    // the refill, so no window of the first book may survive.
    ASSERT_EQ(leftPages->getChildren().size(), 2u);

    section.reset();
    EXPECT_TRUE(section.getPages().empty());
    EXPECT_EQ(shownSpread(), std::make_pair(0, 0));
    EXPECT_EQ(notebook.recordToShow, nullptr);
    // The records themselves stay configured. They lose their scene, their load state and their
    // page, which is what lets them be placed anew below.
    for (const HOG::NotebookRecord* each : section.getRecords()) {
        SCOPED_TRACE(each->getId());
        EXPECT_EQ(each->getScene(), nullptr);
        EXPECT_EQ(each->getLoadState(), HOG::NotebookRecord::kNotLoaded);
        EXPECT_FALSE(each->isPlaced());
        EXPECT_EQ(each->getPage(), nullptr);
    }
    // The page windows go with their pages.
    frame();
    EXPECT_TRUE(leftPages->getChildren().empty());
    EXPECT_TRUE(rightPages->getChildren().empty());

    push({"s1", "s2", "D", "a"});
    EXPECT_EQ(pagesOf(section), filled);
    EXPECT_EQ(record("a")->getPlacedPosition(), kRightPage);
    EXPECT_EQ(leftPages->getChildren().size(), 2u);
}

// Unloading takes away a record's scene but not its place on the page, so the page still meets it
// when drawing. Page 1 holds two such records and brings two requests, while the empty page 2 adds
// none.
TEST_F(NotebookSectionTest, ARecordOnAPageWithoutItsSceneAsksForTheLoadingAnimation) {
    configure(kRecords);
    push({"a", "b"});
    record("a")->unload();
    record("b")->unload();
    page(1)->updateRecords(0.5f);
    page(1)->renderRecords();
    EXPECT_EQ(notebook.loadingRequests, 2);
    page(2)->renderRecords();
    EXPECT_EQ(notebook.loadingRequests, 2);
}

TEST_F(NotebookSectionTest, RecordsAndPagesThatCannotBeMadeAreLoggedAndSkipped) {
    configure({{"a", 200.0f, false}});
    section.addConfiguredRecord("ghost", "no_such_scene_xml", false);
    // The id is 200 characters long and is stored cut to 127, so the lookups further down find it
    // with exactly 127 characters and miss it with 128.
    section.addConfiguredRecord(std::string(200, 'x').c_str(), "", false);
    LogCapture log;
    section.placeRecord(record("ghost"));
    EXPECT_TRUE(log.contains("ERROR: Can't load xml file (no_such_scene_xml) for notebook record! (ghost)"));
    EXPECT_FALSE(record("ghost")->isPlaced());
    EXPECT_EQ(record("ghost")->getLoadState(), HOG::NotebookRecord::kNotLoaded);
    // A record whose scene fails to load must not even cause a pair of pages to be made.
    EXPECT_TRUE(section.getPages().empty());
    section.placeRecord(nullptr);

    // Texts are cut to 127 characters; ids compare exactly.
    const std::string cut(127, 'x');
    ASSERT_NE(record(cut.c_str()), nullptr);
    EXPECT_EQ(record(std::string(128, 'x').c_str()), nullptr);
    EXPECT_EQ(record("A"), nullptr);
    EXPECT_EQ(record(nullptr), nullptr);

    // A page table the script lacks: the pages exist without windows, logged once, and
    // their records stand at the page's place, (0, 0) here.
    section.setPageTables("NoSuchLeftPage", "NotebookPageRight");
    log.clear();
    // The first record makes pages 1 and 2 and the call after it pages 3 and 4, so the missing
    // left table is needed twice, for pages 1 and 3.
    push({"a"});
    section.addPagePair();
    ASSERT_EQ(section.getPages().size(), 4u);
    EXPECT_EQ(page(1)->getWidget(), nullptr);
    EXPECT_EQ(page(3)->getWidget(), nullptr);
    EXPECT_NE(page(4)->getWidget(), nullptr);
    // Two left pages go without a window, but only one line may name the missing table; the log
    // was cleared just before the pages were made.
    int failures = 0;
    for (const std::string& line : log.lines()) failures += line.find("NoSuchLeftPage") != std::string::npos ? 1 : 0;
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(record("a")->getPlacedPosition(), V2(0.0f, 0.0f));
    // A page without a window can still be turned to and counts as shown together with its right
    // partner.
    section.showPage(page(3));
    EXPECT_EQ(shownSpread(), std::make_pair(3, 4));
}

// With neither widgets nor page tables, placing and selecting must still work on the data alone:
// the record gets a page, the first spread counts as shown and the notebook learns the current
// section.
TEST_F(NotebookSectionTest, ASectionWithoutItsWidgetsStillLaysOutItsRecords) {
    HOG::NotebookSection bare(&notebook);
    bare.setRecordsDistance(20.0f);
    bare.setWidgets(nullptr, nullptr, nullptr, nullptr, nullptr);
    mFiles.add("/scenes/record_a.xml", notebooktest::recordScene(200.0f), "record_a_xml");
    HOG::NotebookRecord* a = bare.addConfiguredRecord("a", "record_a_xml", false);
    LogCapture log;
    bare.placeRecord(a);
    bare.select();
    ASSERT_EQ(bare.getPages().size(), 2u);
    EXPECT_EQ(bare.getPages()[0]->getRecords(), std::vector<HOG::NotebookRecord*>{a});
    EXPECT_EQ(bare.getShownLeftPage(), bare.getPages()[0]);
    EXPECT_EQ(notebook.current, &bare);
    EXPECT_TRUE(log.contains("ERROR: Notebook section '' has no left page window ()!"));
}

}  // namespace
