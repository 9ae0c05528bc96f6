// The credits over the built media: their window and scrolling scene, the way back by the
// Back button or Escape to where they were entered from, the menu's music they start only
// when entered from the game, and what each entry and exit leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content_io/file_system.h"
#include "memory_files.h"
#include "menu_window_fixture.h"
#include "menus/authors_movie.h"
#include "scene/scene_node.h"
#include "sound_fixture.h"
#include "sound_system/sound_manager.h"

namespace {

// The Back button's middle (content/zip/ui/authors.lua).
constexpr int kBackX = 1261, kBackY = 714;
constexpr int kEscape = 27;
constexpr double kMusicFrequency = 294.0;

class AuthorsMovieTest : public menutest::MenuWindowTest {
protected:
    void updateWindow(float dt) override {
        HOG::IAppState* current = mStates->getCurrentState();
        if (current != nullptr && current->mLoaded != 0) current->update(dt);
    }
    HOG::AuthorsMovie& credits() { return *static_cast<HOG::AuthorsMovie*>(mStates->getAuthorsMovieState()); }
    // Into the credits from the named state, as the options window or the game's end does.
    void enterFrom(const char* from, bool toMainMenu) {
        mStates->setState(from);
        credits().setReturnToMainMenu(toMainMenu);
        mStates->setState("AuthorsMovie");
    }
    void tapEscape() {
        mMouse.frame.keys = {kEscape};
        idle(1);
        mMouse.frame.keys.clear();
        idle(1);
    }
    size_t windowsNamed(const char* name) const {
        const std::vector<QN::UIWidget*>& windows = mUI->getWindows();
        return static_cast<size_t>(std::count_if(windows.begin(), windows.end(),
                                                 [name](const QN::UIWidget* w) { return w->getName() == name; }));
    }
    const QN::UIWidget* button() { return credits().getWindow()->findChild("btn_back"); }
    // How loud the menu's tune (content/sounds.cmake) is on the device now.
    double musicLevel() {
        return soundtest::toneLevel(soundtest::render(*QN::SoundManager::getInstance(), 4410), kMusicFrequency);
    }
};

// Entered from the main menu's options they go back to the menu, from the game's to the
// game, by the Back button and by Escape alike; each entry shows a window of its own.
TEST_F(AuthorsMovieTest, TheBackButtonAndEscapeReturnWhereTheCreditsWereEntered) {
    struct Case {
        const char* from;
        bool toMainMenu;
        bool byButton;
    };
    const Case cases[] = {{"MainMenu", true, true},
                          {"MainMenu", true, false},
                          {"Game", false, true},
                          {"Game", false, false},
                          // The end of the game sets the menu whatever it came from.
                          {"Game", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.toMainMenu ? " back to the menu" : " back to the game") +
                     (c.byButton ? " by Back" : " by Escape"));
        enterFrom(c.from, c.toMainMenu);
        ASSERT_TRUE(credits().isWindowLoaded());
        ASSERT_NE(credits().getSceneRoot(), nullptr);
        EXPECT_EQ(windowsNamed("authors_wnd"), 1u);
        ASSERT_NE(button(), nullptr);
        ASSERT_NE(mBinders->findFunction("changeState"), nullptr);
        idle(30);
        EXPECT_STREQ(state(), "AuthorsMovie");
        if (c.byButton) {
            click(kBackX, kBackY);
        } else {
            tapEscape();
        }
        EXPECT_STREQ(state(), c.toMainMenu ? "MainMenu" : "Game");
        // Leaving unloads them: no window and no command are left.
        EXPECT_FALSE(credits().isWindowLoaded());
        EXPECT_EQ(credits().getWindow(), nullptr);
        EXPECT_EQ(windowsNamed("authors_wnd"), 0u);
        EXPECT_EQ(mBinders->findFunction("changeState"), nullptr);
    }
}

// The column of names rises while the credits are shown, and starts from the top of its
// track at each entry.
TEST_F(AuthorsMovieTest, TheNamesRiseAcrossTheScreen) {
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        enterFrom("MainMenu", true);
        SG::ISceneNode* column = credits().getSceneRoot()->findByPath("/root_group/credits");
        ASSERT_NE(column, nullptr);
        idle(1);
        const float start = column->getPosition().y;
        EXPECT_NEAR(start, 768.0f, 10.0f);
        idle(120);
        // 1648 units in 20 s: two seconds take about 165.
        EXPECT_NEAR(start - column->getPosition().y, 165.0f, 10.0f);
        tapEscape();
        ASSERT_STREQ(state(), "MainMenu");
    }
}

// Escape let go while the window is still fading in leaves at once.
TEST_F(AuthorsMovieTest, EscapeDuringTheFadeInLeavesAtOnce) {
    enterFrom("MainMenu", true);
    idle(1);
    EXPECT_LT(credits().getWindow()->getAlpha(), 0.5f);
    tapEscape();
    EXPECT_STREQ(state(), "MainMenu");
}

// From the game the menu's music starts at once under a fade of every group, and leaving
// for the game stops it; from the main menu nothing is started or faded.
TEST_F(AuthorsMovieTest, TheMenuMusicStartsOnlyWhenEnteredFromTheGame) {
    LogCapture log;
    QN::SoundManager* sounds = QN::SoundManager::getInstance();
    auto started = [&] {
        const std::vector<std::string> lines = log.lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.rfind("MAIN MENU SOUND HANDLE = ", 0) == 0; });
    };
    enterFrom("MainMenu", true);
    EXPECT_EQ(started(), 0);
    EXPECT_FALSE(sounds->getVolumeFilter(0).active);
    tapEscape();

    enterFrom("Game", false);
    EXPECT_EQ(started(), 1);
    EXPECT_NE(sounds->findSound(HOG::AuthorsMovie::kMusicName), 0);
    for (int group = 0; group < QN::SoundManager::kGroupCount; ++group) {
        EXPECT_TRUE(sounds->getVolumeFilter(group).active) << group;
    }
    // Heard once the fade is taken off.
    idle(1);
    sounds->stopVolumeFilters();
    const double playing = musicLevel();
    EXPECT_GT(playing, 0.01);
    sounds->startVolumeFilterAllGroups(0.0f, 1.0f, 3.0f);
    tapEscape();
    ASSERT_STREQ(state(), "Game");
    for (int group = 0; group < QN::SoundManager::kGroupCount; ++group) {
        EXPECT_FALSE(sounds->getVolumeFilter(group).active) << group;
    }
    // What the device still held when it stopped is played out first.
    idle(1);
    musicLevel();
    EXPECT_LT(musicLevel(), playing * 0.01);
}

// A "changeState" another part holds first stays theirs; the credits then have no Back
// command but Escape still leaves.
TEST_F(AuthorsMovieTest, ACommandHeldElsewhereStaysTheirs) {
    int calls = 0;
    struct Holder {
        int* calls;
        void call() { ++*calls; }
    } holder{&calls};
    auto* theirs = new QN::LexBinder<Holder>(&holder, &Holder::call);
    ASSERT_TRUE(mBinders->registerFunction("changeState", theirs));
    enterFrom("MainMenu", true);
    EXPECT_EQ(mBinders->findFunction("changeState"), theirs);
    tapEscape();
    EXPECT_STREQ(state(), "MainMenu");
    EXPECT_EQ(mBinders->findFunction("changeState"), theirs);
    mBinders->unregisterFunction("changeState");
}

// A credits window without a scene shows nothing and takes no Escape, and leaving still
// destroys it, so the next entry has one window, not two.
TEST_F(AuthorsMovieTest, AWindowWithoutASceneIsDestroyedOnLeaving) {
    auto files = std::make_shared<testfiles::MemoryFiles>();
    files->files["/test/authors_plain.lua"] =
        "authors_wnd = { id = \"authors_wnd\", class = \"UIWidget\", customClientRect = { 0, 0, 1366, 768 } }";
    mFileSystem->addReader(new testfiles::MemoryReader(files));
    mFileSystem->setPath("authors_ui", "/test/authors_plain.lua", "default");
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        enterFrom("MainMenu", true);
        EXPECT_FALSE(credits().isWindowLoaded());
        EXPECT_EQ(windowsNamed("authors_wnd"), 1u);
        tapEscape();
        EXPECT_STREQ(state(), "AuthorsMovie");
        mStates->setState("MainMenu");
        EXPECT_EQ(windowsNamed("authors_wnd"), 0u);
        EXPECT_EQ(mBinders->findFunction("changeState"), nullptr);
    }
}

}  // namespace
