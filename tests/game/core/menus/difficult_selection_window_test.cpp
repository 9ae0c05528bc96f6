// The difficulty windows over their real UI scripts: what show takes from the profile,
// picking a row with the mouse (hard wins where the rows overlap), and OK with and
// without starting the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menu_window_fixture.h"
#include "menus/difficult_selection_window.h"
#include "scene/scene_node.h"
#include "ui/ui_check_box.h"
#include "ui/ui_scene_node.h"

namespace {

// Where a person clicks: the two boxes (each row is a box as wide as the row, its caption
// on it), and the centres of the buttons.
constexpr int kCasualX = 523, kCasualY = 334;
constexpr int kHardX = 523, kHardY = 404;
constexpr int kHardCaptionX = 640;
constexpr int kOkX = 583, kOkY = 498;
constexpr int kCancelX = 783, kCancelY = 498;

class DifficultyWindowTest : public menutest::MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        mWindow = std::make_unique<HOG::DifficultSelectionWindow>();
        mWindow->setTexts("selectdiff_ui", "selectdif_window");
        mWindow->setPrefix("MMDiff");
        mWindow->load();
        ASSERT_TRUE(mWindow->isLoaded());
        ASSERT_NE(mWindow->getCasualBox(), nullptr);
        ASSERT_NE(mWindow->getHardBox(), nullptr);
    }
    void destroyWindows() override { mWindow.reset(); }
    void updateWindow(float) override {
        if (mWindow != nullptr && mWindow->isShown()) mWindow->update();
    }
    void showAndSettle() {
        mWindow->show();
        idle(20);
    }
    bool casual() const { return mWindow->getCasualBox()->isChecked(); }
    bool hard() const { return mWindow->getHardBox()->isChecked(); }

    std::unique_ptr<HOG::DifficultSelectionWindow> mWindow;
};

TEST_F(DifficultyWindowTest, ShowTakesTheProfilesModeAndHidesUntilThen) {
    EXPECT_FALSE(mWindow->getWindow()->isVisible());
    for (uint8_t mode : {1, 0}) {
        profile().mOptions.hardMode = mode;
        mWindow->show();
        EXPECT_TRUE(mWindow->isShown());
        EXPECT_TRUE(mWindow->getWindow()->isVisible());
        EXPECT_EQ(mWindow->getChoice(), mode);
        EXPECT_EQ(hard(), mode == 1);
        EXPECT_EQ(casual(), mode == 0);
        mWindow->hide();
        EXPECT_FALSE(mWindow->isShown());
        EXPECT_FALSE(mWindow->getWindow()->isVisible());
    }
}

TEST_F(DifficultyWindowTest, ClickingARowPicksItAndClickingItAgainKeepsIt) {
    showAndSettle();
    click(kHardCaptionX, kHardY);
    EXPECT_TRUE(hard());
    EXPECT_FALSE(casual());
    EXPECT_EQ(mWindow->getChoice(), 1);
    // The box would toggle itself off; the window keeps the picked one checked.
    click(kHardX, kHardY);
    EXPECT_TRUE(hard());
    EXPECT_EQ(mWindow->getChoice(), 1);
    click(kCasualX, kCasualY);
    EXPECT_TRUE(casual());
    EXPECT_FALSE(hard());
    EXPECT_EQ(mWindow->getChoice(), 0);
    // A release away from both rows changes nothing.
    click(700, 260);
    EXPECT_TRUE(casual());
    EXPECT_EQ(mWindow->getChoice(), 0);
}

TEST_F(DifficultyWindowTest, WhereTheRowsOverlapHardWins) {
    showAndSettle();
    // The hard row moved onto the casual one: (60, 90) and (80, 100) share a corner area.
    SG::ISceneNode* hardRow = QN::findWindowScene(mWindow->getWindow())->findByPath("/root_group/hard");
    ASSERT_NE(hardRow, nullptr);
    hardRow->setPosition(QN::Vector2<float>(80.0f, 100.0f));
    idle(2);
    click(kCasualX + 10, kCasualY + 5);
    EXPECT_TRUE(hard());
    EXPECT_FALSE(casual());
    EXPECT_EQ(mWindow->getChoice(), 1);
}

TEST_F(DifficultyWindowTest, OkWithStartsTheGameStoresTheChoiceAndEntersTheGame) {
    LogCapture log;
    showAndSettle();
    click(kHardX, kHardY);
    click(kOkX, kOkY);
    EXPECT_EQ(profile().mOptions.hardMode, 1);
    EXPECT_STREQ(state(), "Game");
    bool logged = false;
    for (const std::string& line : log.lines()) logged = logged || line.find("profile gameBegin = 1") == 0;
    EXPECT_TRUE(logged);
    // The main menu hides it when it is left.
    EXPECT_TRUE(mWindow->isShown());
}

TEST_F(DifficultyWindowTest, OkWithoutStartingTheGameStoresTheChoiceAndHides) {
    mWindow->setStartsTheGame(false);
    showAndSettle();
    click(kHardX, kHardY);
    click(kOkX, kOkY);
    EXPECT_EQ(profile().mOptions.hardMode, 1);
    EXPECT_STREQ(state(), "MainMenu");
    EXPECT_FALSE(mWindow->isShown());
    EXPECT_FALSE(mWindow->getWindow()->isVisible());
}

TEST_F(DifficultyWindowTest, CancelHidesAndKeepsTheProfilesMode) {
    showAndSettle();
    click(kHardX, kHardY);
    click(kCancelX, kCancelY);
    EXPECT_FALSE(mWindow->isShown());
    EXPECT_EQ(profile().mOptions.hardMode, 0);
    EXPECT_STREQ(state(), "MainMenu");
}

TEST_F(DifficultyWindowTest, UnloadRemovesOnlyItsOwnCommands) {
    // Another window holding the same prefix keeps its commands when this one unloads.
    HOG::DifficultSelectionWindow second;
    second.setTexts("options_diff_ui", "selectdif_window");
    second.setPrefix("MMDiff");
    second.load();
    ASSERT_TRUE(second.isLoaded());
    QN::ILexBinder* ours = mBinders->findFunction("MMDiffOK");
    ASSERT_NE(ours, nullptr);
    second.unload();
    EXPECT_EQ(mBinders->findFunction("MMDiffOK"), ours);
    mWindow->unload();
    EXPECT_EQ(mBinders->findFunction("MMDiffOK"), nullptr);
    EXPECT_EQ(mBinders->findFunction("MMDiffHide"), nullptr);
    EXPECT_FALSE(mWindow->isLoaded());
}

}  // namespace
