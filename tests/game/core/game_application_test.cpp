#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_state_manager.h"
#include "menus/authors_movie.h"
#include "plain_app_state.h"
#include "foundation/config_manager.h"
#include "demo_play.h"
#include "event_sound_player.h"
#include "game.h"
#include "game_app_fixture.h"
#include "game_cursor_manager.h"
#include "menus/logo_game_state.h"
#include "menus/main_menu.h"
#include "scene/scene_node.h"
#include "sound_fixture.h"
#include "temp_directory.h"
#include "user_data_folder.h"
#include "content_io/file_system.h"
#include "game_application.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_widget.h"
#include "child_process.h"
#include "system/main_window.h"
#include "drawing/sprite.h"
#include "foundation/timer_manager.h"
#include <lua.hpp>
#include <iterator>
#include "input/input_manager.h"
#include "foundation/job_manager.h"
#include "drawing/render_system.h"
#include "drawing/texture.h"
#include "drawing/texture_manager.h"
#include "scripted_input_source.h"
#include "scene/scene_globals.h"

#include "platform/system_time.h"

namespace {

TEST(GameApplication, SetsTitleVertexFormatCursorAndRuntimeMode) {
    QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
    SG::runtimeMode = 0;
    GameApplication* application = new GameApplication();
    EXPECT_EQ(GameApplication::getInstancePtr(), application);
    EXPECT_EQ(application->getName(), "Quorvale: The Ember Vault \xE2\x9C\xA6");
    EXPECT_EQ(QN::ConfigManager::getInstance()->getVertexFormat(), 23);
    EXPECT_EQ(application->mWindowInfo->mCustomCursor, 1);
    EXPECT_EQ(SG::runtimeMode, 1);
    application->terminate();
    delete application;
    EXPECT_EQ(GameApplication::getInstancePtr(), nullptr);
    // Nothing resets the scene module's switch.
    EXPECT_EQ(SG::runtimeMode, 1);
}

// The built content with the English strings replaced by a file of the test's own.
TEST(GameApplication, TitleIsTheTranslatedKeyInUtf8OrTheMissingKeyMark) {
    struct Case {
        const char* strings;  // the entries of the replacing strings file
        const char* title;
    };
    const Case cases[] = {
        {"<string><text>OTHER</text><translate>Other</translate></string>", "!ERROR!"},
        {"<string><text>QUORVALE_TITLE</text><translate>\xD0\x9A\xD0\xB2\xD0\xBE\xD1\x80 \xE5\xA4\xA2 \xF0\x9F\x97\x9D"
         "</translate></string>",
         "\xD0\x9A\xD0\xB2\xD0\xBE\xD1\x80 \xE5\xA4\xA2 \xF0\x9F\x97\x9D"},
    };
    for (const Case& c : cases) {
        testfiles::TempDirectory media;
        ASSERT_TRUE(media.made());
        std::filesystem::copy(QN_TEST_MEDIA_DIR, media.path(), std::filesystem::copy_options::recursive);
        media.write("test/strings.xml", std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><root>") + c.strings +
                                            "</root>");
        media.write("filelists/pc_test.lua",
                    "name = \"en\"\nfilelist = { { name = \"strings_xml\", filename = \"/test/strings.xml\" } }\n");
        media.write("filelist.lua",
                    "directories = { pc = { { \"/filelists/pc_default.lua\" }, { \"/filelists/pc_en.lua\" },"
                    " { \"/filelists/pc_test.lua\" } } }\n");
        QN::FileSystem::setContentDirectory(media.path() + "/");
        GameApplication* application = new GameApplication();
        EXPECT_EQ(application->getName(), c.title);
        application->terminate();
        delete application;
    }
}

TEST(GameApplication, BenchmarkWritesItsAveragesOnceItsDurationHasPassed) {
    QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
    GameApplication* application = new GameApplication();
    testfiles::TempDirectory folder;
    ASSERT_TRUE(folder.made());
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());

    // Off: nothing counts.
    application->updateBenchmark(1.0f);
    EXPECT_EQ(application->mBenchmark.frameCount, 0u);
    application->mBenchmark.on = 1;
    application->mBenchmark.duration = 0.1f;
    for (int i = 0; i < 4; ++i) application->updateBenchmark(0.025f);
    EXPECT_EQ(application->mBenchmark.on, 1) << "elapsed has not passed the duration yet";
    application->updateBenchmark(0.025f);
    EXPECT_EQ(application->mBenchmark.on, 0);

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        files.push_back(entry.path().filename().string());
    }
    std::filesystem::current_path(saved);
    ASSERT_EQ(files.size(), 1u);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail[8] = {};
    ASSERT_EQ(std::sscanf(files[0].c_str(), "benchmark_result_(%d-%d-%dT%d-%d-%d)%7s", &year, &month, &day, &hour,
                          &minute, &second, tail),
              7)
        << files[0];
    EXPECT_STREQ(tail, ".txt");
    EXPECT_GE(year, 2000);
    EXPECT_TRUE(month >= 1 && month <= 12) << files[0];
    std::ifstream file(folder.path() + "/" + files[0]);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    const char* keys[] = {"mBenchmarkAvgFps ", "mBenchmarkAvgFrameTime ", "mBenchmarkElapsedTime ", "mBenchmarkFrameNum "};
    const double values[] = {40.0, 25.0, 0.125, 5.0};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(lines[i].rfind(keys[i], 0), 0u) << lines[i];
        EXPECT_NEAR(std::stod(lines[i].substr(std::strlen(keys[i]))), values[i], 1e-3) << lines[i];
    }
    EXPECT_NE(lines[1].find(" msec"), std::string::npos);
    application->terminate();
    delete application;
}

TEST(GameApplication, EachFrameBeginsUploadsTheQueuedTexturesAndPresents) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
    GameApplication* application = new GameApplication();
    ScriptedInputSource source;
    QN::InputManager::getInstance()->setSource(&source);
    // Without devices a frame has nothing to draw into and does nothing.
    application->render();

    application->initDevices();
    QN::RenderSystem* render = QN::RenderSystem::getInstance();
    ASSERT_NE(render->getDevice(), nullptr);
    QN::Texture* texture = QN::TextureManager::getInstance()->getTexture("checker_rgba_png", "default");
    ASSERT_FALSE(texture->isReady());
    const int presents = render->getDevice()->statistics().presents;
    application->render();
    EXPECT_TRUE(texture->isReady());
    EXPECT_FALSE(render->isFrameBegun());
    application->render();
    EXPECT_EQ(render->getDevice()->statistics().presents, presents + 2);

    application->terminate();
    EXPECT_EQ(QN::RenderSystem::getInstancePtr(), nullptr);
    EXPECT_EQ(QN::TextureManager::getInstancePtr(), nullptr);
    delete application;
}

}  // namespace

namespace {

// Records the frame times it is updated with.
class TimedState : public HOG::IAppState {
public:
    explicit TimedState(std::vector<float>* times) : mTimes(times) {}
    const char* getName() const override { return "Timed"; }
    void update(float dt) override { mTimes->push_back(dt); }
    void render() override {}
    void load() override {}
    void unload() override {}
    void onActivate() override {}
    void onDeactivate() override {}

private:
    std::vector<float>* mTimes;
};

// Loads on a job until the test lets it finish.
class BackgroundState : public HOG::IAppState {
public:
    BackgroundState() { mLoadInBackground = 1; }
    const char* getName() const override { return "Background"; }
    void update(float) override { ++updates; }
    void render() override {}
    void load() override {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void unload() override {}
    void onActivate() override {
        activatedOn = std::this_thread::get_id();
        activated = true;
    }
    void onDeactivate() override {}

    std::atomic<bool> release{false};
    std::atomic<bool> activated{false};
    std::thread::id activatedOn;
    int updates = 0;
};

// Notes what of the game still exists when shutdown leaves it and when it is deleted.
class ShutdownProbe : public HOG::IAppState {
public:
    explicit ShutdownProbe(std::vector<std::string>* seen) : mSeen(seen) {}
    ~ShutdownProbe() override { note("deleted"); }
    const char* getName() const override { return "Probe"; }
    void update(float) override {}
    void render() override {}
    void load() override {}
    void unload() override { mSeen->push_back("unload"); }
    void onActivate() override {}
    void onDeactivate() override { note("onDeactivate"); }

private:
    void note(const std::string& when) {
        std::string present;
        if (GameApplication::getInstance()->getLoadingScene() != nullptr) present += " loading scene";
        if (HOG::LogoGameState::getInstancePtr() != nullptr) present += " logos";
        if (HOG::EventSoundPlayer::getInstancePtr() != nullptr) present += " sounds";
        if (HOG::GameCursorManager::getInstancePtr() != nullptr) present += " cursors";
        if (HOG::AppStateManager::getInstancePtr() != nullptr) present += " states";
        mSeen->push_back(when + ":" + present);
    }
    std::vector<std::string>* mSeen;
};

class GameApplicationFrame : public testsupport::GameAppTest {
protected:
    // A per-user folder of the test's own, made before the application reads it.
    testfiles::UserDataFolder mHome;
    // The event sounds load on OpenAL's loopback device.
    soundtest::LoopbackDevice mLoopback;
    // The application started with a player already created, so the main menu opens
    // without the first-run name window; the logos' end (the play tests sit through them)
    // hands over to it at once.
    void startWithAPlayer() {
        ASSERT_TRUE(mHome.made());
        mApp->onInit();
        ASSERT_TRUE(HOG::Game::getInstance()->getProfiles().createProfile(u"Ann"));
        HOG::LogoGameState::getInstance()->finish();
    }
    // One pixel of the window as 0xRRGGBB after the last frame.
    uint32_t windowPixel(int x, int y) {
        QN::platform::DeviceResult result = QN::platform::DeviceResult::Ok;
        std::unique_ptr<QN::platform::Surface> backBuffer(mRender->getDevice()->getBackBuffer(&result));
        std::vector<uint32_t> out;
        if (backBuffer == nullptr || !mRender->getDevice()->readPixels(backBuffer.get(), x, y, 1, 1, out)) return 0xDEADBEEFu;
        return out.empty() ? 0xDEADBEEFu : (out[0] & 0x00FFFFFFu);
    }
    void frameWithPointer(int x, int y) {
        mSource.frame.x = x;
        mSource.frame.y = y;
        mApp->update();
        mApp->render();
    }
};

// Channels within a few steps: texture sampling rounds.
::testing::AssertionResult closeColour(uint32_t actual, uint32_t expected) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFFu);
        const int e = static_cast<int>((expected >> shift) & 0xFFu);
        if (a - e > 4 || e - a > 4) {
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

constexpr uint32_t kLoadingBackground = 0x1A1030u;
constexpr uint32_t kDefaultCursor = 0xFFFFFFu;
constexpr uint32_t kTakeCursor = 0x40E060u;

TEST_F(GameApplicationFrame, StartsIntoTheLogosWhichPassToTheMainMenuShowingTheLoadingScene) {
    mApp->onInit();
    HOG::AppStateManager* states = HOG::AppStateManager::getInstance();
    ASSERT_NE(states->getCurrentState(), nullptr);
    EXPECT_STREQ(states->getCurrentState()->getName(), "LogoGameState");
    std::vector<std::string> names;
    for (HOG::IAppState* state : states->getStates()) names.push_back(state->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"LogoGameState", "MainMenu", "Game", "AuthorsMovie"}));
    ASSERT_NE(mApp->getLoadingScene(), nullptr);
    EXPECT_TRUE(mApp->getLoadingScene()->isPlaying());
    ASSERT_NE(HOG::EventSoundPlayer::getInstancePtr(), nullptr);
    EXPECT_NE(HOG::EventSoundPlayer::getInstance()->getSoundId(HOG::SoundEventType::ITEM_ADDED), 0);

    // The first frame already updates the logos; their end hands over to the main menu.
    frameWithPointer(400, 300);
    EXPECT_STREQ(states->getCurrentState()->getName(), "LogoGameState");
    const HOG::LogoGameState* logos = HOG::LogoGameState::getInstance();
    ASSERT_FALSE(logos->getLogos().empty());
    EXPECT_EQ(logos->getCurrent(), 0);
    EXPECT_GT(logos->getLogos()[0].elapsed, 0.0f);
    HOG::LogoGameState::getInstance()->finish();
    EXPECT_STREQ(states->getCurrentState()->getName(), "MainMenu");
    frameWithPointer(400, 300);
    EXPECT_EQ(scenePixel(5, 5), kLoadingBackground);
    EXPECT_EQ(scenePixel(1300, 700), kLoadingBackground);
}

// A state that does nothing, for leaving the main menu while the sounds keep playing.
class QuietState : public HOG::PlainAppState<QuietState> {
public:
    const char* getName() const override { return "QuietState"; }
};

// The demo window's Start button, pressed and released through the input source, switches
// the application state by its UI command and plays the click sound (leaving a state that
// keeps the sounds playing).
TEST_F(GameApplicationFrame, ClickingTheDemoWindowsStartButtonSwitchesStateAndClicks) {
    startWithAPlayer();
    HOG::AppStateManager* states = HOG::AppStateManager::getInstance();
    QN::UIManager* ui = QN::UIManager::getInstance();
    frameWithPointer(0, 0);
    ASSERT_STREQ(states->getCurrentState()->getName(), "MainMenu");
    states->addState(new QuietState());
    states->setState("QuietState");
    ASSERT_STREQ(states->getCurrentState()->getName(), "QuietState");
    // The showcase, which the menu's Toolkit button shows, up by its command.
    ui->show("demo_window");
    QN::UIWidget* window = nullptr;
    for (QN::UIWidget* w : ui->getWindows())
        if (w->getName() == "demo_window") window = w;
    ASSERT_NE(window, nullptr);
    QN::UIWidget* start = window->findChild("btn_start");
    ASSERT_NE(start, nullptr);
    // Let the window's show transition finish before clicking.
    for (int i = 0; i < 40; ++i) frameWithPointer(0, 0);
    const QN::Vector2<float> at = start->getAbsolutePosition() + start->getContentSize() * 0.5f;
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    QN::SoundManager* sounds = QN::SoundManager::getInstance();
    ASSERT_TRUE(sounds->isInitialized());
    EXPECT_LT(soundtest::level(soundtest::render(*sounds, 2205)), 0.001);
    frameWithPointer(x, y);
    mSource.frame.button0 = true;
    frameWithPointer(x, y);
    frameWithPointer(x, y);
    EXPECT_STREQ(states->getCurrentState()->getName(), "QuietState");
    mSource.frame.button0 = false;
    frameWithPointer(x, y);
    frameWithPointer(x, y);
    EXPECT_STREQ(states->getCurrentState()->getName(), "MainMenu");
    // The menu's arrival silences every group for a second; heard without that fade, the
    // click train is quiet on average, far above the silence before.
    EXPECT_TRUE(sounds->getVolumeFilter(0).active);
    sounds->stopVolumeFilters();
    EXPECT_GT(soundtest::level(soundtest::render(*sounds, 2205)), 0.01);
}

// The demo's windows in the main menu, clicked by the player on the fixed game clock.
class DemoWindowsOnScreen : public testsupport::DemoPlayTest {
protected:
    static constexpr int kTransitionFrames = 60;  // every show and hide fades in 0.25 s

    QN::UIWidget* window(const char* name) {
        for (QN::UIWidget* w : QN::UIManager::getInstance()->getWindows()) {
            if (w->getName() == name) return w;
        }
        return nullptr;
    }
    void clickOn(QN::UIWidget* widget) {
        const QN::Vector2<float> at = widget->getAbsolutePosition() + widget->getContentSize() * 0.5f;
        click(static_cast<int>(at.x), static_cast<int>(at.y));
        for (int i = 0; i < kTransitionFrames; ++i) frame(10, 10, false);
    }
    // The whole scene texture as 0xRRGGBB, row by row.
    std::vector<uint32_t> screen() {
        std::vector<uint32_t> out;
        QN::platform::Surface* surface = mRender->getSceneTexture()->getHandle()->getSurfaceLevel(0);
        EXPECT_TRUE(mRender->getDevice()->readPixels(surface, 0, 0, kWidth, kHeight, out));
        out.resize(static_cast<size_t>(kWidth) * kHeight);
        for (uint32_t& p : out) p &= 0x00FFFFFFu;
        return out;
    }
    // The pixels of the widget's box that differ from the expected ones, leaving out the
    // reach of the loading screen's spinner, which turns under every window.
    int differing(const QN::UIWidget* widget, const std::function<uint32_t(int, int)>& expected) {
        const std::vector<uint32_t> now = screen();
        const QN::Vector2<float> origin = widget->getAbsolutePosition();
        const QN::Rect& box = widget->getCustomContentRect();
        int count = 0;
        for (int y = static_cast<int>(origin.y + box.top); y < static_cast<int>(origin.y + box.bottom); ++y) {
            for (int x = static_cast<int>(origin.x + box.left); x < static_cast<int>(origin.x + box.right); ++x) {
                const int dx = x - kSpinnerX, dy = y - kSpinnerY;
                if (dx * dx + dy * dy <= kSpinnerReach * kSpinnerReach) continue;
                const uint32_t seen = now[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
                if (seen != expected(x, y)) {
                    if (count == 0) mFirstDifference = std::to_string(x) + "," + std::to_string(y);
                    ++count;
                }
            }
        }
        return count;
    }

    std::string mFirstDifference;  // where the last count met its first differing pixel
    static constexpr int kWidth = 1366, kHeight = 768;
    // The spinner's 64 x 64 picture turns about its centre at (683, 384).
    static constexpr int kSpinnerX = 683, kSpinnerY = 384, kSpinnerReach = 46;
};

// The main menu's Toolkit button opens the demo window; "OK" hides the help window and
// "Close" the demo window: once they have faded, nothing of them is left on the screen,
// their buttons' captions included.
TEST_F(DemoWindowsOnScreen, HiddenWindowsLeaveNoLabelBehind) {
    mApp->onInit();
    // A player already created: no first-run name window covers the menu.
    ASSERT_TRUE(HOG::Game::getInstance()->getProfiles().createProfile(u"Ann"));
    ASSERT_TRUE(reachMainMenu());
    for (int i = 0; i < kTransitionFrames; ++i) frame(10, 10, false);
    QN::UIWidget* menu = window("main_menu");
    QN::UIWidget* demo = window("demo_window");
    QN::UIWidget* help = window("demo_help");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(demo, nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(demo->isVisible());
    const std::vector<uint32_t> menuAlone = screen();
    const auto asInTheMenu = [&](int x, int y) {
        return menuAlone[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
    };
    clickOn(menu->findChild("Toolkit"));
    ASSERT_TRUE(demo->isVisible());
    const std::vector<uint32_t> demoAlone = screen();
    const auto asBefore = [&](int x, int y) {
        return demoAlone[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
    };
    EXPECT_GT(differing(demo, asInTheMenu), 100000);

    clickOn(demo->findChild("btn_help"));
    ASSERT_TRUE(help->isVisible());
    EXPECT_GT(differing(help, asBefore), 10000);
    clickOn(help->findChild("help_ok"));
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(differing(help, asBefore), 0) << "first at " << mFirstDifference;

    clickOn(demo->findChild("btn_close"));
    EXPECT_FALSE(demo->isVisible());
    EXPECT_EQ(differing(demo, asInTheMenu), 0) << "first at " << mFirstDifference;
}

// The processors in a "Cpus_allowed_list" value such as "0-3,6".
std::vector<int> parseProcessorList(const std::string& list) {
    std::vector<int> processors;
    std::stringstream ranges(list);
    std::string range;
    while (std::getline(ranges, range, ',')) {
        const size_t dash = range.find('-');
        const int first = std::stoi(range.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
        for (int cpu = first; cpu <= last; ++cpu) processors.push_back(cpu);
    }
    return processors;
}

// Each thread of this process by id, with the processors it may run on.
std::map<std::string, std::vector<int>> threadProcessors() {
    std::map<std::string, std::vector<int>> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        const std::string key = "Cpus_allowed_list:";
        for (std::string line; std::getline(status, line);) {
            if (line.compare(0, key.size(), key) != 0) continue;
            const size_t start = line.find_first_not_of(" \t", key.size());
            if (start != std::string::npos)
                threads[task.path().filename().string()] = parseProcessorList(line.substr(start));
        }
    }
    return threads;
}

// Mesa's rasteriser threads, the view streamer and the video decoder are started by the
// main thread: none may inherit a narrower mask than the process was given.
class GameThreadsProcessors : public testsupport::DemoPlayTest {
protected:
    void SetUp() override {
        mBefore = QN::platform::currentThreadProcessors();
        DemoPlayTest::SetUp();
    }
    std::vector<int> mBefore;
};

TEST_F(GameThreadsProcessors, EveryThreadMayRunOnEveryProcessorAfterStartUp) {
    ASSERT_FALSE(mBefore.empty());
    enterGame();
    EXPECT_EQ(QN::platform::currentThreadProcessors(), mBefore);
    const std::map<std::string, std::vector<int>> threads = threadProcessors();
    EXPECT_GE(threads.size(), 2u) << "the view streamer runs beside the main thread";
    for (const auto& [tid, processors] : threads) {
        for (int cpu : mBefore) {
            EXPECT_NE(std::find(processors.begin(), processors.end(), cpu), processors.end())
                << "thread " << tid << " may not run on processor " << cpu;
        }
    }
}

TEST_F(GameApplicationFrame, CustomCursorFollowsThePointer) {
    startWithAPlayer();
    HOG::GameCursorManager* cursors = HOG::GameCursorManager::getInstance();
    ASSERT_EQ(cursors->getCursorScenes().size(), 5u);
    // Each point, the cursor drawn there (a point of its body, from its hot spot: the arrow
    // below its tip, the open hand's palm) and the place it left.
    struct Step {
        int x, y;
        int cursor;
        uint32_t colour;
        int dx, dy;
    };
    const Step steps[] = {
        {400, 300, 0, kDefaultCursor, 5, 14}, {900, 600, 0, kDefaultCursor, 5, 14}, {120, 80, 2, kTakeCursor, 0, 2}};
    int lastX = -1, lastY = -1;
    for (const Step& s : steps) {
        cursors->setCursor(s.cursor);
        frameWithPointer(s.x, s.y);
        frameWithPointer(s.x, s.y);
        EXPECT_TRUE(closeColour(windowPixel(s.x + s.dx, s.y + s.dy), s.colour)) << s.x << "," << s.y;
        EXPECT_EQ(windowPixel(s.x + 40, s.y + 12), kLoadingBackground) << s.x << "," << s.y;
        if (lastX >= 0) {
            EXPECT_EQ(windowPixel(lastX + 5, lastY + 14), kLoadingBackground) << lastX << "," << lastY;
        }
        // The scene texture never holds the cursor: it is drawn over the composed frame.
        EXPECT_EQ(scenePixel(s.x + s.dx, s.y + s.dy), kLoadingBackground);
        lastX = s.x;
        lastY = s.y;
    }
    // An index without a scene draws no cursor.
    cursors->setCursor(7);
    frameWithPointer(lastX, lastY);
    EXPECT_EQ(windowPixel(lastX, lastY + 2), kLoadingBackground);
}

TEST_F(GameApplicationFrame, StateLoadingOnAJobShowsOnlyTheLoadingSceneUntilItIsDone) {
    mApp->onInit();
    frameWithPointer(10, 10);
    auto* state = new BackgroundState();
    HOG::AppStateManager* states = HOG::AppStateManager::getInstance();
    states->addState(state);
    states->setState("Background");
    EXPECT_EQ(states->getCurrentState(), state);
    // Drawn over by the loading hooks: a black frame without them.
    for (int i = 0; i < 2; ++i) frameWithPointer(10, 10);
    EXPECT_EQ(scenePixel(5, 5), kLoadingBackground);
    EXPECT_EQ(state->updates, 0);
    EXPECT_FALSE(state->activated.load());

    state->release = true;
    for (int i = 0; i < 5000 && !state->activated.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(state->activated.load());
    EXPECT_NE(state->activatedOn, std::this_thread::get_id());
    // Once the job is reaped the state runs in the frame.
    for (int i = 0; i < 5000 && QN::JobManager::getInstance()->update() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    frameWithPointer(10, 10);
    EXPECT_EQ(state->mLoaded, 1);
    EXPECT_EQ(state->updates, 1);
}

// The application's timer on a counter the test moves: 1000 ticks a second.
class GameApplicationFrameTime : public GameApplicationFrame {
protected:
    static inline std::atomic<int64_t> sTicks{0};
    static int64_t readTicks() { return sTicks.load(); }
    static int64_t ticksPerSecond() { return 1000; }

    void SetUp() override {
        sTicks = 0;
        Application::setTimerCounter(QN::CounterSource{&readTicks, &ticksPerSecond});
        GameApplicationFrame::SetUp();
    }
    void TearDown() override {
        GameApplicationFrame::TearDown();
        Application::resetTimerCounter();
    }
};

TEST_F(GameApplicationFrameTime, StatesGetTheFrameTimeCappedAtATenth) {
    // A state added before the game's own becomes the current one.
    std::vector<float> times;
    new HOG::AppStateManager();
    HOG::AppStateManager::getInstance()->addState(new TimedState(&times));
    mApp->onInit();
    // The first frame follows the start at once.
    mApp->update();
    ASSERT_EQ(times, std::vector<float>{0.0f});
    const struct {
        int64_t ticks;
        float frameTime;
    } frames[] = {{50, 0.05f}, {250, 0.1f}, {100, 0.1f}, {99, 0.099f}, {2000, 0.1f}};
    for (const auto& f : frames) {
        sTicks += f.ticks;
        mApp->update();
        ASSERT_FALSE(times.empty());
        EXPECT_FLOAT_EQ(times.back(), f.frameTime) << f.ticks << " ms";
    }
    EXPECT_EQ(times.size(), 1 + std::size(frames));
}

TEST_F(GameApplicationFrame, ShutdownDeletesEveryGameSingletonOnceInOrder) {
    // The probe is added first, so it is the current state when the game shuts down.
    std::vector<std::string> seen;
    new HOG::AppStateManager();
    HOG::AppStateManager::getInstance()->addState(new ShutdownProbe(&seen));
    mApp->onInit();
    frameWithPointer(10, 10);
    mApp->terminate();
    // The loading scene goes first; the current state is left without unloading, then
    // the states are deleted while the other singletons still exist.
    EXPECT_EQ(seen, (std::vector<std::string>{"onDeactivate: logos sounds cursors states",
                                              "deleted: logos sounds cursors states"}));
    EXPECT_EQ(HOG::AppStateManager::getInstancePtr(), nullptr);
    EXPECT_EQ(HOG::LogoGameState::getInstancePtr(), nullptr);
    EXPECT_EQ(HOG::MainMenu::getInstancePtr(), nullptr);
    EXPECT_EQ(HOG::Game::getInstancePtr(), nullptr);
    EXPECT_EQ(HOG::AuthorsMovie::getInstancePtr(), nullptr);
    EXPECT_EQ(HOG::EventSoundPlayer::getInstancePtr(), nullptr);
    EXPECT_EQ(HOG::GameCursorManager::getInstancePtr(), nullptr);
    EXPECT_EQ(mApp->getLoadingScene(), nullptr);
    delete mApp;
    mApp = nullptr;
}

// A clock that moves one thirtieth of a second per reading: every frame of the game is
// then 1/30 s long, however fast the test runs.
int64_t gFakeTicks = 0;
int64_t readFakeClock() { return gFakeTicks += 1; }
int64_t fakeClockFrequency() { return 30; }

// Reaches the application's timer to swap its clock; never instantiated.
struct ClockAccess : GameApplication {
    static QN::TimerManager* Application::*timerManager() { return &ClockAccess::mTimerManager; }
};

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void appendU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}
void appendFloat(std::string& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    appendU32(out, bits);
}
uint32_t signedByteSum(const std::string& bytes) {
    uint32_t sum = 0;
    for (char c : bytes) sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return sum;
}
// One profile record: length, UTF-16LE name padded to 4 bytes, id, game begun, marker.
std::string profileRecord(const char* name, uint32_t id, uint32_t gameBegin) {
    std::string out;
    const size_t units = std::strlen(name);
    appendU32(out, static_cast<uint32_t>(units));
    for (size_t i = 0; i < units; ++i) {
        out.push_back(name[i]);
        out.push_back('\0');
    }
    while (out.size() % 4 != 0) out.push_back('\0');
    appendU32(out, id);
    appendU32(out, gameBegin);
    appendU32(out, 57005);
    return out;
}

class GameStatePlay : public GameApplicationFrame {
protected:
    std::string mFolder = mHome.gameFolder();
};

TEST_F(GameStatePlay, GameStateRunsItsFramesAndKeepsTheProfilesFilesInTheirLayouts) {
    // The demo profile set, written by its tool into the per-user folder.
    testsupport::ChildSpec maker;
    maker.program = std::string(QN_TEST_BINARY_DIR) + "/test_helpers/make_demo_profiles";
    maker.args = {mFolder};
    std::filesystem::create_directories(mFolder);
    ASSERT_TRUE(testsupport::runChild(maker).exitedWith(0));

    gFullscreenRequested = 1;
    mApp->onInit();
    HOG::Game* game = HOG::Game::getInstance();
    // The current profile's options took effect at once: Bob plays in a window, with the
    // music group at (0.25 - 0.1) / 0.9 and the other two groups at their defaults' values.
    EXPECT_EQ(gFullscreenRequested, 0);
    QN::SoundManager* sounds = QN::SoundManager::getInstance();
    EXPECT_NEAR(sounds->getGroupVolume(1), 0.15f / 0.9f, 1e-5f);
    EXPECT_NEAR(sounds->getGroupVolume(0), 1.0f, 1e-5f);
    EXPECT_NEAR(sounds->getGroupVolume(2), 0.65f / 0.9f, 1e-5f);
    ASSERT_EQ(game->getProfiles().getProfileCount(), 2u);
    ASSERT_EQ(game->getProfiles().getCurrentIndex(), 1);
    EXPECT_FLOAT_EQ(game->getProfiles().getCurrentProfile()->mOptions.musicVolume, 0.25f);
    ASSERT_EQ(game->getProfiles().getCurrentProfile()->mGameBegin, 1);

    QN::TimerManager*& timers = mApp->*ClockAccess::timerManager();
    delete timers;
    gFakeTicks = 0;
    timers = new QN::TimerManager(QN::CounterSource{&readFakeClock, &fakeClockFrequency});
    frameWithPointer(400, 300);
    HOG::AppStateManager* states = HOG::AppStateManager::getInstance();
    states->setState("Game");
    ASSERT_EQ(states->getCurrentState(), game);
    EXPECT_EQ(game->mLoaded, 1);
    // Entering began the game: a new game's Lua state ran the views script.
    EXPECT_EQ(game->getProfiles().getCurrentProfile()->mGameBegin, 0);
    lua_State* lua = game->getLuaState()->getState();
    lua_getglobal(lua, "demo_world");
    EXPECT_TRUE(lua_istable(lua, -1));
    lua_pop(lua, 1);
    // The scripts' native tables are there in the new state.
    for (const char* table : {"gGame", "gView", "gScene", "gInventory", "gSound"}) {
        lua_getglobal(lua, table);
        EXPECT_TRUE(lua_istable(lua, -1)) << table;
        lua_pop(lua, 1);
    }

    // Bob's game had not begun: his intro movie holds the game until he skips it with a
    // press on its label.
    ASSERT_TRUE(mApp->isMoviePlaying());
    EXPECT_STREQ(mApp->getVideoPlayer()->getMovie(0).videoFile, "intro_ogv");
    frameWithPointer(400, 300);
    ASSERT_TRUE(holdMovieClock());
    int skipX = 0, skipY = 0;
    for (int frame = 0; frame < 100 && !movieSkipPoint(&skipX, &skipY); ++frame) frameWithPointer(400, 300);
    ASSERT_TRUE(movieSkipPoint(&skipX, &skipY));
    mSource.frame.button0 = true;
    frameWithPointer(skipX, skipY);
    mSource.frame.button0 = false;
    frameWithPointer(400, 300);
    ASSERT_FALSE(mApp->isMoviePlaying());
    const float angleBefore = game->getIndicatorAngle();
    const float autosaveBefore = game->mAutosaveElapsed;

    // The loading indicator: centred, a third of the height below the middle.
    ASSERT_NE(game->getLoadingIndicator(), nullptr);
    ASSERT_NE(game->getDarkeningSprite(), nullptr);
    const QN::Vector2<float> size = game->getLoadingIndicator()->getSize();
    EXPECT_FLOAT_EQ(game->getLoadingIndicator()->getPosition().x, 1366.0f / 2.0f - size.x / 2.0f);
    EXPECT_FLOAT_EQ(game->getLoadingIndicator()->getPosition().y, 768.0f / 2.0f - size.y / 2.0f + 768.0f / 3.0f);

    // Five seconds of frames.
    for (int frame = 0; frame < 150; ++frame) frameWithPointer(400 + frame, 300);
    EXPECT_NEAR(game->getIndicatorAngle() - angleBefore, 150 * 360.0f / 30.0f, 1.0f);
    EXPECT_NEAR(game->mAutosaveElapsed - autosaveBefore, 5.0f, 0.01f);

    // Input is taken only while the game is not busy.
    mSource.frame.button0 = true;
    game->mBusy = 1;
    frameWithPointer(500, 250);
    EXPECT_EQ(game->getInputSnapshot().valid, 0);
    EXPECT_EQ(game->getInputSnapshot().pointerX, 0);
    game->mBusy = 0;
    frameWithPointer(500, 250);
    EXPECT_EQ(game->getInputSnapshot().valid, 1);
    EXPECT_EQ(game->getInputSnapshot().anyInput, 1);
    EXPECT_EQ(game->getInputSnapshot().leftDown, 1);
    EXPECT_EQ(game->getInputSnapshot().pointerX, 500);
    EXPECT_EQ(game->getInputSnapshot().pointerY, 250);
    mSource.frame.button0 = false;

    // The end of the game: the credits, and leaving the game stores the completed game.
    game->mEndOfGame = 1;
    frameWithPointer(500, 250);
    EXPECT_STREQ(states->getCurrentState()->getName(), "AuthorsMovie");
    EXPECT_EQ(game->mLoaded, 0);
    EXPECT_EQ(game->getLoadingIndicator(), nullptr);
    // The window's destroy step saves the list.
    ASSERT_TRUE(game->getProfiles().saveProfileList());

    std::string records = profileRecord("Ann", 0, 1) + profileRecord("Bob", 1, 0);
    std::string list;
    appendU32(list, 94);
    appendU32(list, signedByteSum(records) + 1 + 2);
    appendU32(list, 2);
    appendU32(list, 1);
    list += records;
    EXPECT_EQ(readWholeFile(mFolder + "profilelist.dat"), list);

    // Both option files: full screen, music, sounds, ambient, hard mode, system cursor, the
    // three buttons and the reserved word, first hint pending, game completed.
    struct Options {
        const char* file;
        char fullScreen;
        float music;
        char hard;
        char completed;
    };
    for (const Options& o : {Options{"profile0.opt", 1, 0.5f, 0, 0}, Options{"profile1.opt", 0, 0.25f, 1, 1}}) {
        std::string block(1, o.fullScreen);
        block.append(3, '\0');
        appendFloat(block, o.music);
        appendFloat(block, 1.0f);
        appendFloat(block, 0.75f);
        block += o.hard;
        block.append(3, '\0');
        block.append(16, '\0');
        block += '\1';
        block += o.completed;
        block.append(2, '\0');
        ASSERT_EQ(block.size(), 40u);
        std::string file;
        appendU32(file, signedByteSum(block));
        file += block;
        EXPECT_EQ(readWholeFile(mFolder + o.file), file) << o.file;
    }
    // The credits stay until they are left, and then go on to the main menu, not back into
    // the finished game.
    frameWithPointer(500, 250);
    EXPECT_STREQ(states->getCurrentState()->getName(), "AuthorsMovie");
    HOG::AuthorsMovie::getInstance()->changeState();
    EXPECT_STREQ(states->getCurrentState()->getName(), "MainMenu");
}

}  // namespace
