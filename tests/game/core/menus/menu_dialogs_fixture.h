#pragma once

// The main menu's profile dialog, its two name windows and its message box over the built
// media's UI scripts and scenes, in the engine's application on a fixed clock with a
// scripted mouse and keyboard and a profile system in a folder of the test's own. The
// dialogs are wired to each other as the main menu wires them, and loaded in its order.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "application.h"
#include "content_io/file_system.h"
#include "demo_play.h"
#include "input/input_manager.h"
#include "menus/enter_profile_name_window.h"
#include "menus/info_message_box.h"
#include "menus/user_dialog.h"
#include "profile_system.h"
#include "scene/scene_node.h"
#include "scene/text_scene_node.h"
#include "scripted_input_source.h"
#include "sound_fixture.h"
#include "system/main_window.h"
#include "temp_directory.h"
#include "ui/text_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_text_edit.h"
#include "ui/ui_widget.h"

namespace menutest {

// Where a player clicks (workspace units): the middle of each button.
struct Point {
    int x, y;
};
constexpr Point kInfoOk{683, 454};
constexpr Point kConfirmOk{578, 454};
constexpr Point kConfirmCancel{788, 454};
constexpr Point kNameOk{578, 464};
constexpr Point kNameClose{788, 464};
constexpr Point kCreate{438, 514};
constexpr Point kDelete{598, 514};
constexpr Point kDialogOk{758, 514};
constexpr Point kDialogExit{918, 514};
// The middle of a row of the list's first seven (0 the first), 32 units high from y 240.
constexpr Point row(int index) { return Point{623, 256 + 32 * index}; }

constexpr uint8_t kKeyBackspace = 8;

// The engine's application alone: every manager, and no game state.
class EngineOnly : public Application {
public:
    EngineOnly() = default;
};

class MenuDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FixedGameClock::reset();
        Application::setTimerCounter(testsupport::FixedGameClock::counter());
        QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
        mApp = std::make_unique<EngineOnly>();
        gApplication = mApp.get();
        mApp->mWindowInfo->mWndWidth = 1366;
        mApp->mWindowInfo->mWndHeight = 768;
        QN::InputManager::getInstance()->setSource(&mSource);
        QN::InputManager::getInstance()->initDevices();
        QN::TextManager::getInstance()->load("en");
        ASSERT_TRUE(mDir.made());
        mProfiles = std::make_unique<HOG::ProfileSystem>(mDir.path() + "/");

        mInfoBox = std::make_unique<HOG::InfoMessageBox>();
        mUserDialog = std::make_unique<HOG::UserDialog>();
        mNameWindow = std::make_unique<HOG::EnterProfileNameWindow>();
        mFirstRunWindow = std::make_unique<HOG::EnterProfileNameWindow>();
        mNameWindow->setTexts("enter_profile_name_ui", "EnterProfileName", "enterProfileName_btnOkClicked");
        mFirstRunWindow->setTexts("first_enter_profile_name_ui", "FirstEnterProfileName",
                                  "firstEnterProfileName_btnOkClicked");
        for (HOG::EnterProfileNameWindow* window : {mNameWindow.get(), mFirstRunWindow.get()}) {
            window->setDialogs(mUserDialog.get(), mInfoBox.get());
            window->load();
        }
        mUserDialog->setDialogs(mNameWindow.get(), mInfoBox.get());
        mUserDialog->load();
        mInfoBox->load();
    }
    void TearDown() override {
        mNameWindow.reset();
        mFirstRunWindow.reset();
        mUserDialog.reset();
        mInfoBox.reset();
        mProfiles.reset();
        gApplication = nullptr;
        if (mApp != nullptr) mApp->terminate();
        mApp.reset();
        Application::resetTimerCounter();
    }

    // One frame of 1/60 s with the pointer at (x, y), the left button and the keys given.
    void frame(int x, int y, bool down, std::vector<int> keys = {}) {
        mSource.frame.x = x;
        mSource.frame.y = y;
        mSource.frame.button0 = down;
        mSource.frame.keys = std::move(keys);
        testsupport::FixedGameClock::advanceFrame();
        mApp->update();
        mUserDialog->update(testsupport::FixedGameClock::frameSeconds());
    }
    // A press and release, then the frames a player rests before the next click.
    void click(Point at) {
        frame(at.x, at.y, true);
        frame(at.x, at.y, false);
        for (int i = 0; i < 20; ++i) frame(at.x, at.y, false);
    }
    // A key pressed and let go; character is what it types.
    void pressKey(uint8_t key, char16_t character = 0) {
        mSource.character = character;
        frame(10, 10, false, {key});
        frame(10, 10, false);
        mSource.character = 0;
    }
    // The text typed as a player types it, a frame for each key change.
    void typeText(const std::u16string& text) {
        for (const ScriptedInputSource::TypingFrame& typing : ScriptedInputSource::typingFrames(text)) {
            mSource.hold(typing);
            frame(10, 10, false, typing.keys);
        }
    }

    // Created profiles of the names, the last one current, their lists and options on disk.
    void makeProfiles(std::initializer_list<const char16_t*> names) {
        for (const char16_t* name : names) {
            ASSERT_TRUE(mProfiles->createProfile(name));
            ASSERT_TRUE(mProfiles->saveProfileOptions(static_cast<unsigned>(mProfiles->getCurrentIndex())));
        }
        ASSERT_TRUE(mProfiles->saveProfileList());
        mUserDialog->refreshList();
    }
    std::vector<std::u16string> names() const {
        std::vector<std::u16string> out;
        for (size_t i = 0; i < mProfiles->getProfileCount(); ++i) out.push_back(mProfiles->getProfile(i)->mName);
        return out;
    }
    std::vector<std::u16string> rows() const {
        std::vector<std::u16string> out;
        QN::UIListView* list = mUserDialog->getProfileList();
        for (int i = 0; i < list->getRowCount(); ++i) out.push_back(list->getRow(i)->getText());
        return out;
    }
    // The profiles and current index that profilelist.dat holds.
    std::pair<std::vector<std::u16string>, int32_t> storedList() const {
        std::ifstream file(mDir.path() + "/" + HOG::ProfileSystem::kListFileName, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<HOG::StoredProfile> stored;
        int32_t current = -2;
        EXPECT_TRUE(HOG::ProfileSystem::decodeProfileList(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                          &stored, &current));
        std::vector<std::u16string> out;
        for (const HOG::StoredProfile& profile : stored) out.push_back(profile.name);
        return {out, current};
    }
    // The message the box shows: its text key, or empty while it is hidden.
    std::string message() const {
        if (!mInfoBox->getWindow()->isVisible()) return std::string();
        const std::u16string& text = mInfoBox->getTextNode()->getText();
        return std::string(text.begin(), text.end());
    }
    void openUserDialog() {
        mUserDialog->show();
        for (int i = 0; i < 20; ++i) frame(10, 10, false);
    }

    soundtest::LoopbackDevice mLoopback;
    testfiles::TempDirectory mDir;
    ScriptedInputSource mSource;
    std::unique_ptr<EngineOnly> mApp;
    std::unique_ptr<HOG::ProfileSystem> mProfiles;
    std::unique_ptr<HOG::InfoMessageBox> mInfoBox;
    std::unique_ptr<HOG::UserDialog> mUserDialog;
    std::unique_ptr<HOG::EnterProfileNameWindow> mNameWindow;
    std::unique_ptr<HOG::EnterProfileNameWindow> mFirstRunWindow;
};

}  // namespace menutest
