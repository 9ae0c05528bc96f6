// The main menu's message box from its UI script: hidden at load, a text key shown in its
// language, closed by a click on its OK, and its command gone with it.
#include "menus/info_message_box.h"

#include <gtest/gtest.h>

#include "foundation/lex_binder.h"
#include "menu_dialogs_fixture.h"

namespace {

using menutest::MenuDialogsTest;

TEST_F(MenuDialogsTest, TheInfoBoxShowsATextKeyAndItsOkClosesIt) {
    ASSERT_NE(mInfoBox->getWindow(), nullptr);
    ASSERT_NE(mInfoBox->getTextNode(), nullptr);
    EXPECT_FALSE(mInfoBox->getWindow()->isVisible());
    EXPECT_EQ(QN::TextManager::getInstance()->getText("empty_name"), u"Please enter a name.");

    for (const char* key : {"empty_name", "name_exist"}) {
        mInfoBox->setClosed(true);
        mInfoBox->showMessage(key);
        EXPECT_EQ(message(), key);
        EXPECT_FALSE(mInfoBox->isClosed()) << key;
        click(menutest::kInfoOk);
        EXPECT_TRUE(mInfoBox->isClosed()) << key;
        EXPECT_FALSE(mInfoBox->getWindow()->isVisible()) << key;
    }
    // A click where the box has no button leaves it up.
    mInfoBox->showMessage("too_many_profiles");
    click(menutest::Point{500, 300});
    EXPECT_EQ(message(), "too_many_profiles");
    EXPECT_FALSE(mInfoBox->isClosed());
}

TEST_F(MenuDialogsTest, TheInfoBoxsCommandGoesWithTheBoxThatHoldsIt) {
    QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstance();
    {
        // The name is taken: this box holds no command and removes none.
        HOG::InfoMessageBox second;
    }
    ASSERT_NE(binders->findFunction("infoMessageBox_btnOkClicked"), nullptr);
    mInfoBox.reset();
    EXPECT_EQ(binders->findFunction("infoMessageBox_btnOkClicked"), nullptr);
    HOG::InfoMessageBox next;
    EXPECT_NE(binders->findFunction("infoMessageBox_btnOkClicked"), nullptr);
}

}  // namespace
