#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app_state_manager.h"
#include "authors_movie.h"
#include "config_manager.h"
#include "event_sound_player.h"
#include "game.h"
#include "game_app_fixture.h"
#include "game_cursor_manager.h"
#include "logo_game_state.h"
#include "main_menu.h"
#include "scene/scene_node.h"
#include "sound_fixture.h"
#include "temp_directory.h"
#include "file_system.h"
#include "game_application.h"
#include "ui/ui_manager.h"
#include "input_manager_win_mac.h"
#include "job_manager.h"
#include "render_system.h"
#include "texture_dx8.h"
#include "texture_manager.h"
#include "scripted_input_source.h"
#include "scene/scene_globals.h"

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
    // The event sounds load on OpenAL's loopback device.
    soundtest::LoopbackDevice mLoopback;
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

    // The first frame already updates the logos, which hand over to the main menu.
    frameWithPointer(400, 300);
    EXPECT_STREQ(states->getCurrentState()->getName(), "MainMenu");
    frameWithPointer(400, 300);
    EXPECT_EQ(scenePixel(5, 5), kLoadingBackground);
    EXPECT_EQ(scenePixel(1300, 700), kLoadingBackground);
}

TEST_F(GameApplicationFrame, CustomCursorFollowsThePointer) {
    mApp->onInit();
    // Only the loading scene under the cursor: the demo window would cover the places read.
    QN::UIManager::getInstance()->hideForcibly("demo_window");
    HOG::GameCursorManager* cursors = HOG::GameCursorManager::getInstance();
    ASSERT_EQ(cursors->getCursorScenes().size(), 5u);
    // Each point, the cursor drawn there and the place it left.
    struct Step {
        int x, y;
        int cursor;
        uint32_t colour;
    };
    const Step steps[] = {{400, 300, 0, kDefaultCursor}, {900, 600, 0, kDefaultCursor}, {120, 80, 2, kTakeCursor}};
    int lastX = -1, lastY = -1;
    for (const Step& s : steps) {
        cursors->setCursor(s.cursor);
        frameWithPointer(s.x, s.y);
        frameWithPointer(s.x, s.y);
        EXPECT_TRUE(closeColour(windowPixel(s.x + 10, s.y + 12), s.colour)) << s.x << "," << s.y;
        EXPECT_EQ(windowPixel(s.x + 40, s.y + 12), kLoadingBackground) << s.x << "," << s.y;
        if (lastX >= 0) {
            EXPECT_EQ(windowPixel(lastX + 10, lastY + 12), kLoadingBackground) << lastX << "," << lastY;
        }
        // The scene texture never holds the cursor: it is drawn over the composed frame.
        EXPECT_EQ(scenePixel(s.x + 10, s.y + 12), kLoadingBackground);
        lastX = s.x;
        lastY = s.y;
    }
    // An index without a scene draws no cursor.
    cursors->setCursor(7);
    frameWithPointer(lastX, lastY);
    EXPECT_EQ(windowPixel(lastX + 10, lastY + 12), kLoadingBackground);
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

TEST_F(GameApplicationFrame, StatesGetTheFrameTimeCappedAtATenth) {
    // A state added before the game's own becomes the current one.
    std::vector<float> times;
    new HOG::AppStateManager();
    HOG::AppStateManager::getInstance()->addState(new TimedState(&times));
    mApp->onInit();
    mApp->update();
    // A frame far longer than the cap.
    usleep(250 * 1000);
    mApp->update();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_LE(times[0], GameApplication::kMaxFrameTime);
    EXPECT_FLOAT_EQ(times[1], GameApplication::kMaxFrameTime);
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

}  // namespace
