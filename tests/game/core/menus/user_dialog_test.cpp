// The profile dialog from its UI script and scene, clicked as a player does: where the
// list and its bar stand, Create at nine and ten players, Delete of the only player and of
// the last row, OK on another row with its settings applied at once, Exit, and the list
// rebuilt without a current player.
#include "menus/user_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "menu_dialogs_fixture.h"
#include "scene/marker.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"

namespace {

using menutest::MenuDialogsTest;

TEST_F(MenuDialogsTest, TheListAndItsBarStandOnTheirSceneNodesAndTheThumbFollowsTheBar) {
    QN::UIListView* list = mUserDialog->getProfileList();
    QN::UIProgressBar* bar = mUserDialog->getScrollBar();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(mUserDialog->getScrollMarker(), nullptr);
    ASSERT_NE(mUserDialog->getDeleteConfirmation(), nullptr);
    EXPECT_EQ(list->getPosition(), QN::Vector2<float>(403, 240));
    EXPECT_EQ(list->getScrollArea()->getViewportSize(), QN::Vector2<float>(440, 224));
    EXPECT_EQ(bar->getPosition(), QN::Vector2<float>(863, 240));
    EXPECT_FALSE(mUserDialog->getWindow()->isVisible());
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(mUserDialog->getDeleteConfirmation()->isVisible());
    const SG::ISceneNode* text =
        QN::findWindowScene(mUserDialog->getDeleteConfirmation())->findByPath("/root_group/text");
    EXPECT_EQ(static_cast<const SG::TextSceneNode*>(text)->getText(), u"conf_delete");
    // The placeholder stands alone in the list until a player is made.
    EXPECT_EQ(rows(), names());
    EXPECT_EQ(rows().size(), 1u);

    makeProfiles({u"Ann", u"Bob", u"Cid", u"Dee", u"Eve", u"Fay", u"Gus", u"Hal", u"Ivy", u"Jo"});
    openUserDialog();
    EXPECT_TRUE(list->isVisible());
    const SG::ISceneNode* thumb = mUserDialog->getScrollMarker()->getEntry(0).node;
    for (float value : {0.5f, 1.0f, 0.0f}) {
        bar->setValue(value);
        frame(10, 10, false);
        EXPECT_FLOAT_EQ(thumb->getPosition().y, 176.0f * value) << value;
        EXPECT_FLOAT_EQ(list->getScrollArea()->getPosition(), 96.0f * value) << value;
    }
}

TEST_F(MenuDialogsTest, CreateOpensTheNameWindowBelowTenPlayersAndSaysSoAtTen) {
    const std::pair<size_t, const char*> cases[] = {{9, ""}, {10, "too_many_profiles"}};
    char16_t next = u'a';
    for (const auto& c : cases) {
        while (mProfiles->getProfileCount() < c.first || mProfiles->getProfile(0)->mCreated == 0) {
            ASSERT_TRUE(mProfiles->createProfile(std::u16string(1, next++)));
        }
        mUserDialog->refreshList();
        openUserDialog();
        click(menutest::kCreate);
        EXPECT_EQ(message(), c.second) << c.first;
        EXPECT_EQ(mNameWindow->isShown(), c.first < 10) << c.first;
        mNameWindow->close();
        mInfoBox->okClicked();
        EXPECT_EQ(mProfiles->getProfileCount(), c.first);
    }
}

TEST_F(MenuDialogsTest, TheOnlyPlayerCannotBeDeleted) {
    makeProfiles({u"Ann"});
    openUserDialog();
    click(menutest::kDelete);
    EXPECT_EQ(message(), "profile_cant_be_removed");
    EXPECT_FALSE(mUserDialog->getDeleteConfirmation()->isVisible());
    EXPECT_EQ(names(), std::vector<std::u16string>{u"Ann"});
    EXPECT_TRUE(std::filesystem::exists(mProfiles->getProfileOptionsPath(0)));
}

TEST_F(MenuDialogsTest, DeletingTheLastRowAsksFirstThenMovesTheCurrentPlayerToTheNewLast) {
    // Cid, the last, is the current player; Ann's row is chosen, then Cid's again.
    makeProfiles({u"Ann", u"Bob", u"Cid"});
    const std::string lastOptions = mProfiles->getProfileOptionsPath(2);
    openUserDialog();
    click(menutest::row(0));
    click(menutest::row(2));
    EXPECT_EQ(mUserDialog->getProfileList()->getSelectedIndex(), 2);

    // Cancel keeps everyone.
    click(menutest::kDelete);
    EXPECT_TRUE(mUserDialog->getDeleteConfirmation()->isVisible());
    click(menutest::kConfirmCancel);
    EXPECT_FALSE(mUserDialog->getDeleteConfirmation()->isVisible());
    EXPECT_EQ(names().size(), 3u);

    click(menutest::kDelete);
    click(menutest::kConfirmOk);
    EXPECT_FALSE(mUserDialog->getDeleteConfirmation()->isVisible());
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Ann", u"Bob"}));
    EXPECT_EQ(rows(), names());
    EXPECT_EQ(mProfiles->getCurrentIndex(), 1);
    EXPECT_EQ(mUserDialog->getProfileList()->getSelectedIndex(), 1);
    EXPECT_FALSE(std::filesystem::exists(lastOptions));
    EXPECT_EQ(storedList(), std::make_pair(names(), 1));
    EXPECT_TRUE(mUserDialog->getWindow()->isVisible());
}

TEST_F(MenuDialogsTest, OkOnTheSecondRowMakesItCurrentSavesTheListAndAppliesItsSettingsAtOnce) {
    makeProfiles({u"Ann", u"Bob"});
    // Bob's option file asks for a window, the system cursor and quiet music; what is in
    // memory says otherwise until his file is read.
    HOG::PlayerProfile* bob = mProfiles->getProfile(1);
    bob->mOptions.fullScreen = 0;
    bob->mOptions.systemCursor = 1;
    bob->mOptions.musicVolume = 0.2f;
    bob->mOptions.soundsVolume = 0.55f;
    ASSERT_TRUE(mProfiles->saveProfileOptions(1));
    bob->mOptions = HOG::ProfileOptions();
    mProfiles->setCurrentIndex(0);
    ASSERT_TRUE(mProfiles->saveProfileList());
    mUserDialog->refreshList();
    const uint8_t savedRequest = gFullscreenRequested;
    gFullscreenRequested = 1;
    mApp->mWindowInfo->mCustomCursor = 1;

    openUserDialog();
    click(menutest::row(1));
    click(menutest::kDialogOk);
    EXPECT_FALSE(mUserDialog->getWindow()->isVisible());
    EXPECT_EQ(mProfiles->getCurrentIndex(), 1);
    EXPECT_EQ(storedList(), std::make_pair(names(), 1));
    EXPECT_EQ(bob->mOptions.musicVolume, 0.2f);
    EXPECT_EQ(gFullscreenRequested, 0);
    EXPECT_EQ(mApp->mWindowInfo->mCustomCursor, 0);
    QN::SoundManager* sound = QN::SoundManager::getInstance();
    EXPECT_NEAR(sound->getGroupVolume(1), (0.2f - 0.1f) / 0.9f, 1e-6);
    EXPECT_NEAR(sound->getGroupVolume(0), 0.5f, 1e-6);
    gFullscreenRequested = savedRequest;
}

TEST_F(MenuDialogsTest, ExitAfterSelectingAnotherRowChangesNothing) {
    makeProfiles({u"Ann", u"Bob"});
    mProfiles->getProfile(0)->mOptions.fullScreen = 0;
    const uint8_t savedRequest = gFullscreenRequested;
    gFullscreenRequested = 1;
    openUserDialog();
    click(menutest::row(0));
    click(menutest::kDialogExit);
    EXPECT_FALSE(mUserDialog->getWindow()->isVisible());
    EXPECT_EQ(mProfiles->getCurrentIndex(), 1);
    EXPECT_EQ(storedList(), std::make_pair(names(), 1));
    EXPECT_EQ(gFullscreenRequested, 1);
    gFullscreenRequested = savedRequest;
    // Opened again, the list shows the current player selected.
    openUserDialog();
    EXPECT_EQ(mUserDialog->getProfileList()->getSelectedIndex(), 1);
}

TEST_F(MenuDialogsTest, RefreshingWithoutACurrentPlayerMakesTheFirstOneCurrent) {
    makeProfiles({u"Ann", u"Bob"});
    mProfiles->setCurrentIndex(-1);
    mUserDialog->refreshList();
    EXPECT_EQ(mProfiles->getCurrentIndex(), 0);
    EXPECT_EQ(mUserDialog->getProfileList()->getSelectedIndex(), 0);
    EXPECT_EQ(rows(), names());
    // The dialog is not up, so neither is its list.
    EXPECT_FALSE(mUserDialog->getProfileList()->isVisible());
}

}  // namespace
