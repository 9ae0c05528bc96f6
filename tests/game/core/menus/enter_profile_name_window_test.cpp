// The two name windows from their UI scripts, typed into and clicked as a player does: the
// first run's default name, a new name at the end of the profile list, a name that is
// taken, an empty one, each window's own close and a script without the entry's place.
#include "menus/enter_profile_name_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "foundation/lex_binder.h"
#include "memory_files.h"
#include "menu_dialogs_fixture.h"
#include "scene/marker.h"
#include "ui/ui_button.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"

namespace {

using menutest::MenuDialogsTest;

// The list starts with one slot that is not yet created. OK fills that slot instead of adding
// another, so the list ends with one name, at index 0.
TEST_F(MenuDialogsTest, TheFirstRunOffersTheTranslatedPlayerNameAndKeepingItCreatesThatProfile) {
    ASSERT_TRUE(mFirstRunWindow->isLoaded());
    ASSERT_EQ(mProfiles->getProfileCount(), 1u);
    ASSERT_EQ(mProfiles->getProfile(0)->mCreated, 0);
    // English comes last, so its texts are still loaded when OK is clicked below and the profile
    // is named "Player".
    const std::pair<const char*, std::u16string> cases[] = {{"ru", u"Игрок"}, {"en", u"Player"}};
    for (const auto& c : cases) {
        QN::TextManager::getInstance()->load(c.first);
        // On the second pass the window is still shown from the first; show() must replace the old
        // language's name all the same.
        mFirstRunWindow->show();
        EXPECT_TRUE(mFirstRunWindow->isShown()) << c.first;
        EXPECT_TRUE(mFirstRunWindow->getWindow()->isVisible()) << c.first;
        EXPECT_EQ(mFirstRunWindow->getTextEdit()->getText(), c.second) << c.first;
        // The cursor stands after the last character: 5 for the Russian name, 6 for "Player".
        EXPECT_EQ(mFirstRunWindow->getTextEdit()->getCursor(), c.second.size()) << c.first;
    }
    // The entry is centred on its place in the window's scene.
    QN::UITextEdit* edit = mFirstRunWindow->getTextEdit();
    // The position is the entry's corner, so half its size is added to get the centre that is
    // compared with the place.
    EXPECT_EQ(edit->getPosition() + edit->getSize() / 2.0f, QN::Vector2<float>(683, 354));

    click(menutest::kNameOk);
    EXPECT_EQ(names(), std::vector<std::u16string>{u"Player"});
    EXPECT_EQ(mProfiles->getCurrentIndex(), 0);
    EXPECT_EQ(mProfiles->getProfile(0)->mCreated, 1);
    EXPECT_EQ(mFirstRunWindow->getEnteredName(), u"Player");
    EXPECT_FALSE(mFirstRunWindow->isShown());
    EXPECT_FALSE(mFirstRunWindow->getWindow()->isVisible());
    EXPECT_EQ(message(), "");
    EXPECT_TRUE(std::filesystem::exists(mProfiles->getProfileOptionsPath(0)));
    EXPECT_EQ(rows(), std::vector<std::u16string>{u"Player"});
    // With a created profile the window offers no name.
    mFirstRunWindow->show();
    EXPECT_EQ(mFirstRunWindow->getTextEdit()->getText(), u"");
}

TEST_F(MenuDialogsTest, ATypedNameBecomesTheCurrentProfileAtTheEndOfTheList) {
    // Seven rows fill the list; the eighth is below them.
    makeProfiles({u"Ann", u"Bob", u"Cid", u"Dee", u"Eve", u"Fay", u"Gus"});
    // The current profile is moved to the first row, so that index 7 at the end can only come from
    // creating the new one.
    mProfiles->setCurrentIndex(0);
    mUserDialog->refreshList();
    openUserDialog();
    click(menutest::kCreate);
    ASSERT_TRUE(mNameWindow->isShown());
    // Both windows work on one list widget, which is how a name accepted here shows up as a row in
    // the dialog.
    EXPECT_EQ(mNameWindow->getProfileList(), mUserDialog->getProfileList());
    EXPECT_EQ(mNameWindow->getTextEdit()->getText(), u"");
    // Four characters are typed and Backspace takes the last, so "Cy3x" becomes "Cy3"; digits are
    // accepted as well as letters.
    typeText(u"Cy3x");
    pressKey(menutest::kKeyBackspace);
    EXPECT_EQ(mNameWindow->getTextEdit()->getText(), u"Cy3");
    click(menutest::kNameOk);

    EXPECT_EQ(names().size(), 8u);
    EXPECT_EQ(names().back(), u"Cy3");
    // Indices count from zero, so the eighth profile is number 7.
    EXPECT_EQ(mProfiles->getCurrentIndex(), 7);
    EXPECT_EQ(rows(), names());
    EXPECT_EQ(mUserDialog->getProfileList()->getSelectedIndex(), 7);
    // The list has scrolled to its end, and the scene's thumb with it.
    EXPECT_EQ(mUserDialog->getScrollBar()->getValue(), 1.0f);
    // Eight rows in a list that seven fill leave one row to scroll, which gives the 32 units here
    // and the bar's full value of 1.
    EXPECT_EQ(mUserDialog->getProfileList()->getScrollArea()->getPosition(), 32.0f);
    EXPECT_FLOAT_EQ(mUserDialog->getScrollMarker()->getEntry(0).node->getPosition().y, 176.0f);
    // The stored list must hold both the names and the new current index, not just the copy in
    // memory.
    EXPECT_EQ(storedList(), std::make_pair(names(), 7));
    EXPECT_TRUE(std::filesystem::exists(mProfiles->getProfileOptionsPath(7)));
    EXPECT_FALSE(mNameWindow->isShown());
    // The profile dialog stays open under it.
    EXPECT_TRUE(mUserDialog->getWindow()->isVisible());
}

TEST_F(MenuDialogsTest, ATakenNameIsRefusedWithItsMessageAndTheCurrentProfileStays) {
    makeProfiles({u"Ann", u"Bob"});
    openUserDialog();
    click(menutest::kCreate);
    typeText(u"Ann");
    click(menutest::kNameOk);
    // message() gives the text key of the box, not its translation, and an empty string once the
    // box is closed.
    EXPECT_EQ(message(), "name_exist");
    // A taken name closes the name window along with the refusal, whereas an empty one leaves it
    // open.
    EXPECT_FALSE(mNameWindow->isShown());
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Ann", u"Bob"}));
    // Bob, made last, is current. Index 0 here would mean that the refused name had selected the
    // existing Ann.
    EXPECT_EQ(mProfiles->getCurrentIndex(), 1);
    EXPECT_EQ(mUserDialog->getProfileList()->getSelectedIndex(), 1);
    click(menutest::kInfoOk);
    EXPECT_EQ(message(), "");
}

TEST_F(MenuDialogsTest, AnEmptyNameIsRefusedWithItsMessageAndTheWindowStaysOpen) {
    makeProfiles({u"Ann"});
    openUserDialog();
    click(menutest::kCreate);
    click(menutest::kNameOk);
    EXPECT_EQ(message(), "empty_name");
    EXPECT_TRUE(mNameWindow->isShown());
    EXPECT_TRUE(mNameWindow->getWindow()->isVisible());
    EXPECT_EQ(names(), std::vector<std::u16string>{u"Ann"});
    // The box closes over the window, which still takes the name.
    click(menutest::kInfoOk);
    // Typed without opening the window again: the entry must still receive keys after the message
    // box has closed.
    typeText(u"Bo");
    click(menutest::kNameOk);
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Ann", u"Bo"}));
    EXPECT_FALSE(mNameWindow->isShown());
}

// The two windows have separate close commands; with a shared name, one button could close the
// other window.
TEST_F(MenuDialogsTest, EachNameWindowsCloseClosesThatWindowOnly) {
    EXPECT_EQ(mNameWindow->getCloseAction(), "enterProfileName_btnCloseClicked");
    EXPECT_EQ(mFirstRunWindow->getCloseAction(), "firstEnterProfileName_btnCloseClicked");
    struct Case {
        HOG::EnterProfileNameWindow* closed;
        HOG::EnterProfileNameWindow* open;
    };
    const Case cases[] = {{mFirstRunWindow.get(), mNameWindow.get()}, {mNameWindow.get(), mFirstRunWindow.get()}};
    for (const Case& c : cases) {
        c.open->show();
        c.closed->show();
        // The button is clicked through its own method, not with the mouse, so it doesn't matter
        // which of the two shown windows lies on top.
        static_cast<QN::UIButton*>(c.closed->getWindow()->findChild("btn_close"))->click();
        frame(10, 10, false);
        EXPECT_FALSE(c.closed->isShown()) << c.closed->getTable();
        EXPECT_FALSE(c.closed->getWindow()->isVisible()) << c.closed->getTable();
        EXPECT_TRUE(c.open->isShown()) << c.closed->getTable();
        EXPECT_TRUE(c.open->getWindow()->isVisible()) << c.closed->getTable();
        // Closed here because the next case swaps the roles and must start with neither window
        // shown.
        c.open->close();
    }
    // Closing is no confirmation: the first slot is still not created, although the first-run
    // window was shown with a default name.
    EXPECT_EQ(mProfiles->getProfile(0)->mCreated, 0);
}

TEST_F(MenuDialogsTest, ANameWindowWithoutItsEntryOrTheEntrysPlaceStaysUnloaded) {
    // The test keeps a share of the files it gives the reader, so each pass can replace the script
    // without adding another reader.
    auto files = std::make_shared<testfiles::MemoryFiles>();
    QN::FileSystem::getInstance()->addReader(new testfiles::MemoryReader(files));
    // Adjacent literals join into one string, so the array has two scripts: one lacks the entry,
    // the other has it but uses a scene without its place.
    const char* const scripts[] = {
        // No entry.
        "W = { id = 'w', class = 'UIWidget', childs = {"
        " { id = 'scene', class = 'UISceneNode', scene = 'profile_name_scene_xml' } } }",
        // An entry, and a scene without the place for it.
        "W = { id = 'w', class = 'UIWidget', childs = {"
        " { id = 'scene', class = 'UISceneNode', scene = 'message_dialog_scene_xml' },"
        " { id = 'textedit', class = 'UITextEdit' } } }",
    };
    for (const char* script : scripts) {
        {
            // The guard's scope ends before load(), which reads this same map through the reader;
            // holding the lock any longer could block that read.
            std::lock_guard<std::mutex> guard(files->lock);
            files->files["/menu_test/broken.lua"] = script;
        }
        QN::FileSystem::getInstance()->setPath("broken_ui", "/menu_test/broken.lua", "default");
        HOG::EnterProfileNameWindow window;
        window.setTexts("broken_ui", "W", "broken_btnOkClicked");
        window.load();
        // A failed load still leaves a window widget behind, so show() has to refuse on the loaded
        // flag and keep that widget hidden.
        EXPECT_FALSE(window.isLoaded()) << script;
        window.show();
        EXPECT_FALSE(window.isShown()) << script;
        EXPECT_FALSE(window.getWindow()->isVisible()) << script;
        // Unloading must work after a failed load too; a command left behind would still hold its
        // name when the next pass loads a window with the same one.
        window.unload();
        // Its commands went with it.
        EXPECT_EQ(QN::LexBindedFunctionManager::getInstance()->findFunction("broken_btnOkClicked"), nullptr);
    }
}

}  // namespace
