// The save game's notebook section on a section of its own: the bytes of its pages, the
// pages put back as they were, stored ids that name nothing or no longer fit, and sections
// that do not fit the bytes left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "log_capture.h"
#include "notebook_and_map/notebook_section_fixture.h"
#include "save_game_records.h"
#include "save_load_game_progress_system.h"

namespace {

namespace Saves = HOG::SaveLoadGameProgressSystem;
using notebooktest::pagesOf;
using notebooktest::PageState;

using Bytes = std::vector<unsigned char>;

// Each placed record takes 20 more than its height: a alone uses 220, a and b 440, D 320. A third
// 200-high record would bring a page to 660, which is more than it takes, so c goes to the next
// page. D, the one flagged true, also leaves the page after its own empty and marked full.
const std::vector<notebooktest::RecordSpec> kRecords = {
    {"a", 200.0f, false}, {"b", 200.0f, false}, {"c", 200.0f, false}, {"D", 300.0f, true}, {"ghost", 0.0f, false},
};

// Height and flag are given apart from the ids, so a case can store values that disagree with its
// records, such as 660 for a page that ends up holding only 440.
struct StoredPage {
    std::vector<std::string> ids;
    int32_t full;
    float usedHeight;
};

// A section's bytes as the format lays them out.
Bytes storedPages(const std::vector<StoredPage>& pages) {
    // The section opens with a 4-byte page count, so no pages at all still gives four bytes.
    Bytes bytes(4, 0);
    HOG::putSaveI32(bytes.data(), static_cast<int32_t>(pages.size()));
    for (const StoredPage& page : pages) {
        // Kept as an offset, not a pointer, because the resize below may move the buffer. A page
        // with two ids adds 12 + 2 * 128 = 268 bytes.
        const size_t at = bytes.size();
        bytes.resize(at + 12 + 128 * page.ids.size(), 0);
        HOG::SaveRecordWriter header(bytes.data() + at);
        header.i32(0, static_cast<int32_t>(page.ids.size()));
        header.i32(4, page.full);
        header.f32(8, page.usedHeight);
        for (size_t i = 0; i < page.ids.size(); ++i) {
            // Only the characters are copied; the zeros from the resize pad the rest of the
            // 128-byte slot. An id must fit that slot, since nothing here cuts it.
            std::memcpy(bytes.data() + at + 12 + 128 * i, page.ids[i].data(), page.ids[i].size());
        }
    }
    return bytes;
}

class NotebookSaveTest : public notebooktest::NotebookSectionTest {
protected:
    void SetUp() override {
        NotebookSectionTest::SetUp();
        // ghost is configured like the others, so its stored id is found and only the loading of
        // its scene fails.
        configure(kRecords);
        // A record whose scene is gone.
        mFiles.remove("/scenes/record_ghost.xml");
    }
    // Written over bytes that are not zero, so every byte the writer leaves shows.
    Bytes write() {
        // A negative size would turn into a huge size_t, so it becomes an empty buffer. The writer
        // must return exactly the size announced here.
        const int32_t size = Saves::getNotebookPagesSize(&section);
        Bytes bytes(static_cast<size_t>(size > 0 ? size : 0), 0xAB);
        EXPECT_EQ(Saves::saveNotebookPages(&section, bytes.data()), size);
        return bytes;
    }
    // Gives the number of bytes read, or one of the LE_ codes when the section is refused.
    int32_t read(const Bytes& bytes) { return Saves::loadNotebookPages(&section, bytes.data(), bytes.size()); }
};

TEST_F(NotebookSaveTest, PagesComeBackWithTheirRecordsHeightsAndFullFlags) {
    push({"a", "b", "c", "D"});
    const std::vector<PageState> placed = pagesOf(section);
    ASSERT_EQ(placed.size(), 4u);
    // Taken before the reset, so the restored position is compared with the one the first placing
    // gave.
    const QN::Vector2<float> cAt = record("c")->getPlacedPosition();

    const Bytes bytes = write();
    // D was pushed last yet its pair of pages comes first. The whole section is 4 + 4 * 12 + 4 *
    // 128 = 564 bytes, and comparing all of them also proves the id padding is zeroed over the
    // 0xAB fill.
    EXPECT_EQ(bytes, storedPages({{{"D"}, 1, 320.0f}, {{}, 1, 0.0f}, {{"a", "b"}, 1, 440.0f}, {{"c"}, 0, 220.0f}}));

    // Empties the section first, so the pages checked below can only come from the bytes.
    section.reset();
    ASSERT_EQ(read(bytes), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(pagesOf(section), placed);
    for (const HOG::NotebookPage* page : section.getPages()) EXPECT_NE(page->getWidget(), nullptr);
    EXPECT_EQ(record("D")->getPage(), section.getPages()[0]);
    EXPECT_EQ(record("c")->getPlacedPosition(), cAt);
    EXPECT_NE(record("c")->getScene(), nullptr);
    EXPECT_FALSE(record("ghost")->isPlaced());

    // Written again, the same bytes.
    EXPECT_EQ(write(), bytes);
}

TEST_F(NotebookSaveTest, StoredPagesTakeWhatTheSectionStillHas) {
    // NaN is unequal even to itself, so a page that kept it could never match its expected state;
    // the loader has to turn it into 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<StoredPage> stored;
        std::vector<PageState> pages;
        // Lines the load must log. An empty list means that no line may contain ERROR.
        std::vector<std::string> logged;
    };
    // A refused record is placed anew only after all stored pages are read: c, refused by the
    // first page, is logged when no later page holds it, but not when the second page takes it.
    // The cap of 10 pages equals two for each of the five configured records, ghost included.
    const std::vector<Case> cases = {
        {"an id the section lacks is skipped; the page keeps its stored height and flag",
         {{{"a", "gone"}, 1, 440.0f}, {{}, 0, 0.0f}},
         {{{"a"}, 440.0f, true}, {{}, 0.0f, false}},
         {"ERROR: Can't find notebook record 'gone' for loading!"}},
        {"a record whose scene cannot be loaded stays unplaced",
         {{{"ghost", "a"}, 0, 220.0f}, {{}, 0, 0.0f}},
         {{{"a"}, 220.0f, false}, {{}, 0.0f, false}},
         {"ERROR: Can't load xml file (record_ghost_xml) for notebook record! (ghost)"}},
        {"a record its page no longer takes goes after the restored ones",
         {{{"a", "b", "c"}, 1, 660.0f}, {{}, 0, 0.0f}},
         {{{"a", "b"}, 660.0f, true}, {{"c"}, 220.0f, false}},
         {"ERROR: Notebook record 'c' does not fit its saved page; it is placed anew"}},
        {"an id stored twice is placed once",
         {{{"a", "a"}, 0, 220.0f}, {{}, 0, 0.0f}},
         {{{"a"}, 220.0f, false}, {{}, 0.0f, false}},
         {}},
        {"a record refused by one page and taken by a later one is not placed again",
         {{{"a", "b", "c"}, 1, 660.0f}, {{"c"}, 0, 220.0f}},
         {{{"a", "b"}, 660.0f, true}, {{"c"}, 220.0f, false}},
         {}},
        {"an odd page count still makes whole pairs; a used height that is no number is 0",
         {{{"a"}, 0, nan}},
         {{{"a"}, 0.0f, false}, {{}, 0.0f, false}},
         {}},
        {"no more pages than the records can fill",
         {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {{"b"}, 0, 220.0f}},
         // The record past the last restored page is placed anew, on the first page.
         {{{"b"}, 220.0f, false},
          {{}, 0.0f, false},
          {{}, 0.0f, false},
          {{}, 0.0f, false},
          {{}, 0.0f, false},
          {{}, 0.0f, false},
          {{}, 0.0f, false},
          {{}, 0.0f, false},
          {{}, 0.0f, false},
          {{}, 0.0f, false}},
         {"ERROR: The notebook's 12 saved pages are more than its records fill; 10 are restored"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        section.reset();
        LogCapture log;
        const Bytes bytes = storedPages(c.stored);
        // The whole section counts as read even when ids or pages are dropped. With 12 stored
        // pages and one id that is 4 + 12 * 12 + 128 = 276 bytes, though only 10 pages are
        // restored.
        ASSERT_EQ(read(bytes), static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(pagesOf(section), c.pages);
        for (const std::string& line : c.logged) EXPECT_TRUE(log.contains(line)) << line;
        if (c.logged.empty()) {
            for (const std::string& line : log.lines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        }
    }
}

TEST_F(NotebookSaveTest, ASectionThatDoesNotFitIsRefusedBeforeAnythingChanges) {
    push({"a", "b", "c"});
    const std::vector<PageState> placed = pagesOf(section);
    // Two pages with three ids, 4 + 2 * 12 + 3 * 128 = 412 bytes, from which the broken sections
    // below are made.
    const Bytes good = write();
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t result;
    };
    Bytes negativePages = good;
    HOG::putSaveI32(negativePages.data(), -1);
    Bytes negativeRecords = good;
    // Offset 4 is the record count of the first page, right after the page count.
    HOG::putSaveI32(negativeRecords.data() + 4, -2);
    Bytes tooManyPages = good;
    // Headers alone for 1 << 28 pages would take about 3.2 billion bytes, past what an int32_t
    // holds, so this also tries the size check with a count that could overflow it.
    HOG::putSaveI32(tooManyPages.data(), 1 << 28);
    const std::vector<Case> cases = {
        {"no page count", Bytes(good.begin(), good.begin() + 3), Saves::LE_CUT_SHORT},
        {"the last id cut short", Bytes(good.begin(), good.end() - 1), Saves::LE_CUT_SHORT},
        {"a page header cut short", Bytes(good.begin(), good.begin() + 10), Saves::LE_CUT_SHORT},
        {"more pages than bytes", tooManyPages, Saves::LE_CUT_SHORT},
        {"a page count below 0", negativePages, Saves::LE_BAD_COUNT},
        {"a record count below 0", negativeRecords, Saves::LE_BAD_COUNT},
    };
    // The section is not reset between cases, so a, b and c must stay placed through every
    // refusal. With the last id one byte short, all earlier records are readable, so the loader
    // must check the full length before it touches any page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.bytes), c.result);
        EXPECT_EQ(pagesOf(section), placed);
        EXPECT_TRUE(record("a")->isPlaced());
    }
}

TEST_F(NotebookSaveTest, WithoutASectionNoPagesAreWrittenAndStoredIdsAreLogged) {
    EXPECT_EQ(Saves::getNotebookPagesSize(nullptr), 4);
    // Filled with nonzero values so that the zero page count read back must have been written.
    unsigned char bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(Saves::saveNotebookPages(nullptr, bytes), 4);
    EXPECT_EQ(HOG::getSaveI32(bytes), 0);
    const Bytes stored = storedPages({{{"letter"}, 1, 220.0f}, {{}, 0, 0.0f}});
    LogCapture log;
    // Without a section the ids can only be logged, yet all 4 + 2 * 12 + 128 = 156 bytes are still
    // counted as read, not reported as an error.
    EXPECT_EQ(Saves::loadNotebookPages(nullptr, stored.data(), stored.size()), static_cast<int32_t>(stored.size()));
    EXPECT_TRUE(log.contains("ERROR: Can't find notebook record 'letter' for loading!"));
}

}  // namespace
