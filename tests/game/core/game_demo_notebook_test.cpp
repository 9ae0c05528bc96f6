// The demo's notebook through the real application, by mouse: the town's journal gives the
// HUD its book, which appears and opens by itself; the story's records fill two spreads on
// the way into the gallery and its code lock; the book opens from the HUD's button on the
// newest spread, its arrows turn to the first and back (the records' own colours on the
// pages), and the button closes it over the views again. The game saved on the way to the
// main menu and continued from there opens the book on the same pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_gallery_lock_groups_play.h"
#include "demo_play.h"
#include "demo_story_play.h"
#include "notebook_and_map/notebook_section.h"
#include "notebook_and_map/notebook_ui.h"
#include "ui/ui_widget.h"

namespace {

// The records' flat colours (0xRRGGBB) and the pages' parchment.
constexpr uint32_t kArrival = 0xcc3333;
constexpr uint32_t kBox = 0x339933;
constexpr uint32_t kGallery = 0x3366cc;
constexpr uint32_t kFirstPuzzle = 0xcccc33;
constexpr uint32_t kParchment = 0xfaf0d2;
// The gallery's own colour, where none of its doors stands.
constexpr uint32_t kGalleryWall = 0x605070;

// Where the records stand: cards 30 units in from each page's left edge (pages at x 203 and
// 703, y 120), the second record of a page 220 below the first.
constexpr int kLeftX = 203 + 230, kRightX = 703 + 230;
constexpr int kFirstY = 120 + 100, kSecondY = 120 + 220 + 100;

using Pages = std::vector<std::vector<std::string>>;

class DemoNotebookTest : public testsupport::StoryPlay, public testsupport::GalleryLockGroupsPlay {
protected:
    // The record ids of every page, page by page.
    Pages pages() {
        Pages all;
        for (const HOG::NotebookPage* page : notebook()->getSection()->getPages()) {
            std::vector<std::string> ids;
            for (const HOG::NotebookRecord* record : page->getRecords()) ids.emplace_back(record->getId());
            all.push_back(ids);
        }
        return all;
    }
    bool shows(int x, int y, uint32_t colour) { return nearColour(scenePixel(x, y), colour); }
    // The spread's pixels at the records' places: left page first and second, right page.
    void expectSpread(uint32_t leftFirst, uint32_t leftSecond, uint32_t rightFirst, const char* what) {
        EXPECT_TRUE(shows(kLeftX, kFirstY, leftFirst)) << what << std::hex << " " << scenePixel(kLeftX, kFirstY);
        EXPECT_TRUE(shows(kLeftX, kSecondY, leftSecond)) << what << std::hex << " " << scenePixel(kLeftX, kSecondY);
        EXPECT_TRUE(shows(kRightX, kFirstY, rightFirst)) << what << std::hex << " " << scenePixel(kRightX, kFirstY);
    }
};

TEST_F(DemoNotebookTest, TheJournalGivesTheBookWhosePagesTheStoryFillsAndTheSaveKeeps) {
    enterGame();
    ASSERT_TRUE(settleFully("location01"));
    ASSERT_NE(notebook(), nullptr);
    clickTrigger(1);
    ASSERT_TRUE(settleFully("town"));
    EXPECT_EQ(pages(), (Pages{{"arrival"}, {}}));

    // The journal on the ground: the book comes in and opens by itself on its first page.
    takeTheJournal();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(shows(kLeftX, kFirstY, kArrival)) << std::hex << scenePixel(kLeftX, kFirstY);
    EXPECT_TRUE(shows(kRightX, kFirstY, kParchment)) << std::hex << scenePixel(kRightX, kFirstY);
    closeTheBook();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(trigger("town", 6)->isDead());

    // On through the desk and the door into the gallery, and one of its rooms solved.
    clickTrigger(2);
    ASSERT_TRUE(settleFully("town-desk"));
    carryTheDeskKeyToTheBox();
    ASSERT_FALSE(HasFatalFailure());
    walkFromTheDeskToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playLock();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settleFully("lock"));
    leaveForTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    // The tall record did not fit under the gallery's: a spread of its own.
    const Pages written{{"arrival", "box"}, {"gallery"}, {"first_puzzle"}, {}};
    ASSERT_EQ(pages(), written);

    openTheBook();
    ASSERT_FALSE(HasFatalFailure());
    expectSpread(kFirstPuzzle, kFirstPuzzle, kParchment, "the newest spread");
    EXPECT_FALSE(notebook()->getListRightButton()->isVisibleFlag());
    turnTheBook(kListLeftX);
    expectSpread(kArrival, kBox, kGallery, "the first spread");
    EXPECT_FALSE(notebook()->getListLeftButton()->isVisibleFlag());
    turnTheBook(kListRightX);
    expectSpread(kFirstPuzzle, kFirstPuzzle, kParchment, "back to the newest");
    closeTheBook();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(playUntil([&] { return shows(kLeftX, kFirstY, kGalleryWall); }, 60))
        << "the gallery is not drawn again: " << std::hex << scenePixel(kLeftX, kFirstY);

    // Saved on the way to the main menu, and Play continues it.
    leaveForTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    continueTheSavedGame("gallery");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(pages(), written);
    openTheBook();
    ASSERT_FALSE(HasFatalFailure());
    expectSpread(kFirstPuzzle, kFirstPuzzle, kParchment, "the newest spread after the load");
    turnTheBook(kListLeftX);
    expectSpread(kArrival, kBox, kGallery, "the first spread after the load");
    closeTheBook();
}

}  // namespace
