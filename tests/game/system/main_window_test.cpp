// Tests of the program's start and its main window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "application.h"
#include "content_io/file_system.h"
#include "game.h"
#include "game_application.h"
#include "input/input_manager.h"
#include "input/keyboard_device.h"
#include "log_capture.h"
#include "menus/logo_game_state.h"
#include "platform/input_source.h"
#include "platform/window_handle_sdl.h"
#include "drawing/render_system.h"
#include "scripted_input_source.h"
#include "system/main_window.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "user_data_folder.h"

namespace pf = QN::platform;
using QN::Vector2;

namespace {

// The size of the render device's back buffer.
Vector2<int> backBufferSize() {
    pf::DeviceResult result = pf::DeviceResult::Ok;
    std::unique_ptr<pf::Surface> surface(QN::RenderSystem::getInstance()->getDevice()->getBackBuffer(&result));
    if (!surface) return Vector2<int>();
    return Vector2<int>(surface->getWidth(), surface->getHeight());
}

pf::DisplayMetrics metrics(int desktopWidth, int desktopHeight, pf::IntRect workArea) {
    pf::DisplayMetrics m;
    m.desktopWidth = desktopWidth;
    m.desktopHeight = desktopHeight;
    m.workArea = workArea;
    m.frameThickness = 4;
    m.captionHeight = 23;
    return m;
}

struct SizeCase {
    const char* name;
    int fitType;
    pf::DisplayMetrics metrics;
    Vector2<int> position, client, window;
};

TEST(WindowSize, FramedWindowFitsTheWorkArea) {
    const SizeCase cases[] = {
        // 1366 x 768 fits into 1912 x 1009: kept as it is, centred, half the caption up.
        {"fits, fit 0", 0, metrics(1920, 1080, {0, 0, 1920, 1040}), {277, 125}, {1366, 768}, {1374, 799}},
        {"fits, fit 1", 1, metrics(1920, 1080, {0, 0, 1920, 1040}), {277, 125}, {1366, 768}, {1374, 799}},
        // Available 1272 x 739 (aspect 1.72, narrower than 16:9): the width stays.
        {"wider, fit 0", 0, metrics(1280, 800, {0, 0, 1280, 770}), {4, 17}, {1272, 715}, {1280, 746}},
        // Available 792 x 768 (aspect 1.03): fit 0 keeps 16:9, fit 1 stops at the minimal aspect.
        {"narrow, fit 0", 0, metrics(800, 1000, {0, 0, 800, 1000}), {4, 267}, {792, 445}, {800, 476}},
        {"narrow, fit 1", 1, metrics(800, 1000, {0, 0, 800, 1000}), {4, 192}, {792, 595}, {800, 626}},
        // A work area that does not start at the origin (a panel on the left and on top).
        {"offset work area", 0, metrics(1280, 800, {100, 30, 1380, 800}), {104, 47}, {1272, 715}, {1280, 746}},
    };
    for (const SizeCase& c : cases) {
        WindowSizeInput input;
        input.resolution = Vector2<int>(1366, 768);
        input.fitType = c.fitType;
        input.minimalAspect = 1.33f;
        input.metrics = c.metrics;
        Vector2<int> position, client, window, maxTrack;
        computeWindowSize(input, &position, &client, &window, &maxTrack);
        EXPECT_EQ(position.x, c.position.x) << c.name;
        EXPECT_EQ(position.y, c.position.y) << c.name;
        EXPECT_EQ(client.x, c.client.x) << c.name;
        EXPECT_EQ(client.y, c.client.y) << c.name;
        EXPECT_EQ(window.x, c.window.x) << c.name;
        EXPECT_EQ(window.y, c.window.y) << c.name;
        EXPECT_EQ(maxTrack.x, c.window.x) << c.name;
        EXPECT_EQ(maxTrack.y, c.window.y) << c.name;
    }
}

TEST(WindowSize, FullScreenIsTheDesktopAndOnlyAskedOutputsAreWritten) {
    WindowSizeInput input;
    input.fullscreen = true;
    input.resolution = Vector2<int>(1366, 768);
    input.metrics = metrics(1600, 900, {0, 0, 1600, 860});
    Vector2<int> position(9, 9), client, window, maxTrack;
    computeWindowSize(input, &position, &client, &window, &maxTrack);
    EXPECT_EQ(position.x, 0);
    EXPECT_EQ(client.x, 1600);
    EXPECT_EQ(client.y, 900);
    EXPECT_EQ(window.x, 1600);
    EXPECT_EQ(maxTrack.y, 900);

    // Without the output that feeds it, the largest tracking size is (0, 0).
    computeWindowSize(input, nullptr, nullptr, &window, &maxTrack);
    EXPECT_EQ(maxTrack.x, 0);
    input.fullscreen = false;
    Vector2<int> untouched(-1, -1);
    computeWindowSize(input, &untouched, &client, nullptr, &maxTrack);
    EXPECT_EQ(maxTrack.x, 0);
    EXPECT_EQ(maxTrack.y, 0);
    EXPECT_NE(untouched.x, -1);
}

// The entry point's window and procedure on SDL's offscreen driver, with a scripted
// desktop of 1920 x 1080.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        mMetrics = metrics(1920, 1080, {0, 0, 1920, 1040});
        setDisplayMetricsOverride(&mMetrics);
        gFullscreenRequested = gFullscreenApplied = 0;
        gFocusFlags = 14;
        gDesktopResolution = Vector2<int>();
        QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
        gApplication = new GameApplication();
        gApplication->mInitialized = 0;
        createMainWindow();
        QN::InputManager::getInstance()->setSource(&mSource);
        gApplication->initDevices();
        gApplication->onInit();
        // The placeholder profile's options ask for full screen at start; these tests
        // begin in a window.
        EXPECT_EQ(gFullscreenRequested, 1);
        gFullscreenRequested = 0;
        gApplication->mInitialized = 1;
        mLog = std::make_unique<LogCapture>();
    }
    void TearDown() override {
        mLog.reset();
        gApplication->terminate();
        pf::MainWindow* window = gApplication->mWindowInfo->mWindow;
        delete gApplication;
        gApplication = nullptr;
        delete window;
        setDisplayMetricsOverride(nullptr);
        gFullscreenRequested = gFullscreenApplied = 0;
        gFocusFlags = 14;
    }

    pf::MainWindow* window() { return gApplication->mWindowInfo->mWindow; }
    int64_t send(uint32_t message, uint64_t wParam, int64_t lParam) {
        return wndProc(window(), {message, wParam, lParam});
    }
    // Runs passes until the window's queue is empty and one idle pass ran.
    void settle() {
        for (int i = 0; i < 1000; ++i) {
            pf::WindowMessage next;
            if (!window()->peekMessage(next)) break;
            if (next.message == pf::WM_QUIT) {
                window()->postQuitMessage(0);
                break;
            }
            window()->dispatchMessage(next);
        }
        ASSERT_TRUE(runMessageLoopPass());
    }

    // A per-user folder of the test's own, made before the application reads it.
    testfiles::UserDataFolder mHome;
    pf::DisplayMetrics mMetrics;
    ScriptedInputSource mSource;
    std::unique_ptr<LogCapture> mLog;
};

TEST_F(MainWindowTest, StartsFramedAtThePlatformResolution) {
    WindowInfo* info = gApplication->mWindowInfo;
    EXPECT_EQ(info->mWndWidth, 1366);
    EXPECT_EQ(info->mWndHeight, 768);
    EXPECT_EQ(info->mStyle, 0x10CA0000u);
    EXPECT_NE(info->mDeviceContext, nullptr);
    EXPECT_TRUE(window()->isFramed());
    EXPECT_EQ(gDesktopResolution.x, 1920);
    EXPECT_EQ(gMaxTrackSize.x, 1374);
    EXPECT_EQ(gMaxTrackSize.y, 799);
    EXPECT_EQ(gApplication->mActive, 1);
    // The render device draws into the main window, at its client size; the window
    // leaves its painting to it.
    QN::RenderSystem* render = QN::RenderSystem::getInstance();
    ASSERT_NE(render->getDevice(), nullptr);
    EXPECT_EQ(render->getDevice()->getWindow(), window()->handle());
    EXPECT_TRUE(window()->isDrawnByDevice());
    EXPECT_EQ(backBufferSize().x, 1366);
    EXPECT_EQ(backBufferSize().y, 768);
}

TEST_F(MainWindowTest, IdlePassesAndPaintMessagesPresentAFrame) {
    QN::platform::RenderDevice* device = QN::RenderSystem::getInstance()->getDevice();
    const int presents = device->statistics().presents;
    settle();
    EXPECT_EQ(device->statistics().presents, presents + 1);
    send(pf::WM_PAINT, 0, 0);
    EXPECT_EQ(device->statistics().presents, presents + 2);
    // Inactive: no frame.
    send(pf::WM_ACTIVATEAPP, 0, 0);
    send(pf::WM_PAINT, 0, 0);
    EXPECT_EQ(device->statistics().presents, presents + 2);
}

TEST_F(MainWindowTest, ActivationNeedsAllThreeFocusBits) {
    struct Step {
        uint32_t message;
        uint64_t wParam;
        uint32_t flags;
        uint8_t active;
    };
    const Step steps[] = {
        {pf::WM_NCACTIVATE, 0, 6, 1},   // the frame drawn inactive changes nothing yet
        {pf::WM_ACTIVATE, 0, 4, 0},     // the window lost: deactivated
        {pf::WM_ACTIVATEAPP, 0, 0, 0},  // the foreground lost
        {pf::WM_ACTIVATEAPP, 1, 4, 0},
        {pf::WM_ACTIVATE, 1, 6, 0},     // not yet: the frame is still drawn inactive
        {pf::WM_NCACTIVATE, 1, 14, 1},  // all three: activated
        {pf::WM_ACTIVATEAPP, 0, 8, 0},  // the foreground lost clears two bits and deactivates
        {pf::WM_NCACTIVATE, 1, 8, 0},
        {pf::WM_ACTIVATE, 1, 10, 0},
        {pf::WM_ACTIVATEAPP, 1, 14, 1},
    };
    int index = 0;
    for (const Step& s : steps) {
        send(s.message, s.wParam, 0);
        EXPECT_EQ(gFocusFlags, s.flags) << "step " << index;
        EXPECT_EQ(gApplication->mActive, s.active) << "step " << index;
        ++index;
    }
    EXPECT_TRUE(mLog->contains("wParam = FALSE"));
}

TEST_F(MainWindowTest, InactiveFramesDoNothing) {
    send(pf::WM_ACTIVATEAPP, 0, 0);
    ASSERT_EQ(gApplication->mActive, 0);
    int reads = mSource.mouseReads;
    settle();
    EXPECT_EQ(mSource.mouseReads, reads);
    send(pf::WM_ACTIVATEAPP, 1, 0);
    send(pf::WM_ACTIVATE, 1, 0);
    ASSERT_EQ(gApplication->mActive, 1);
    settle();
    EXPECT_EQ(mSource.mouseReads, reads + 1);
}

TEST_F(MainWindowTest, AltEnterSwitchesOnTheNextIdlePass) {
    window()->postMessage({pf::WM_SYSCOMMAND, pf::SC_KEYMENU, 13});
    // The message flips the request; the window changes only on an idle pass.
    while (gFullscreenRequested == 0) {
        pf::WindowMessage next;
        ASSERT_TRUE(window()->peekMessage(next));
        window()->dispatchMessage(next);
    }
    EXPECT_EQ(gFullscreenApplied, 0);
    EXPECT_TRUE(window()->isFramed());
    settle();
    EXPECT_EQ(gFullscreenApplied, 1);
    EXPECT_FALSE(window()->isFramed());
    EXPECT_EQ(gApplication->mWindowInfo->mWndWidth, 1920);
    EXPECT_EQ(gApplication->mWindowInfo->mWndHeight, 1080);
    EXPECT_EQ(gMaxTrackSize.x, 1920);
    EXPECT_TRUE(mLog->contains("resetWindow, fullscreen"));
    EXPECT_TRUE(mLog->contains("set window size 1920 1080 "));
    // The device was reset at the new client size.
    EXPECT_TRUE(mLog->contains("RenderSystem::reset, mWndWidth 1920, mWndHeight 1080"));
    EXPECT_EQ(backBufferSize().x, 1920);
    EXPECT_EQ(backBufferSize().y, 1080);

    // And back: framed and centred again.
    mLog->clear();
    send(pf::WM_SYSCOMMAND, pf::SC_KEYMENU, 13);
    settle();
    EXPECT_EQ(gFullscreenApplied, 0);
    EXPECT_TRUE(window()->isFramed());
    EXPECT_EQ(gApplication->mWindowInfo->mWndWidth, 1366);
    EXPECT_TRUE(mLog->contains("resetWindow, window"));
    EXPECT_TRUE(mLog->contains("Render target size: (1366, 768)"));
    EXPECT_TRUE(mLog->contains("set window size 1374 799 "));
    EXPECT_TRUE(mLog->contains("RenderSystem::reset, mWndWidth 1366, mWndHeight 768"));
    EXPECT_EQ(backBufferSize().x, 1366);
}

TEST_F(MainWindowTest, MaximisingRestylesWithoutResettingTheDevice) {
    send(pf::WM_SIZE, pf::SIZE_MAXIMIZED, 1366 | (768 << 16));
    EXPECT_TRUE(mLog->contains("resetWindow, window"));
    EXPECT_FALSE(mLog->contains("Resetting DirectX device..."));
}

TEST_F(MainWindowTest, ZeroSizeResizeIsIgnored) {
    send(pf::WM_SIZE, pf::SIZE_MINIMIZED, 0);
    send(pf::WM_SIZE, pf::SIZE_RESTORED, 800);  // width 800, height 0
    EXPECT_EQ(gApplication->mWindowInfo->mWndWidth, 1366);
    EXPECT_EQ(gApplication->mWindowInfo->mWndHeight, 768);
    EXPECT_TRUE(mLog->lines().empty());
    send(pf::WM_SIZE, pf::SIZE_RESTORED, 800 | (600 << 16));
    EXPECT_EQ(gApplication->mWindowInfo->mWndWidth, 800);
    EXPECT_EQ(gApplication->mWindowInfo->mWndHeight, 600);
    EXPECT_TRUE(mLog->contains("windowSizeChanged 800; 600"));
}

TEST_F(MainWindowTest, TrackingLimitsAndPowerQueries) {
    pf::MinMaxInfo info;
    EXPECT_EQ(send(pf::WM_GETMINMAXINFO, 0, static_cast<int64_t>(reinterpret_cast<intptr_t>(&info))), 0);
    EXPECT_EQ(info.minWidth, 640);
    EXPECT_EQ(info.minHeight, 480);
    EXPECT_EQ(info.maxWidth, 1374);
    EXPECT_EQ(info.maxHeight, 799);

    EXPECT_EQ(send(pf::WM_POWERBROADCAST, pf::PBT_APMQUERYSUSPEND, 1), static_cast<int64_t>(pf::BROADCAST_QUERY_DENY));
    EXPECT_EQ(send(pf::WM_POWERBROADCAST, pf::PBT_APMQUERYSUSPEND, 0), 1);
    EXPECT_TRUE(mLog->contains("WM_POWERBROADCAST lParam"));
    mLog->clear();
    EXPECT_EQ(send(pf::WM_POWERBROADCAST, 7, 1), 0);
    EXPECT_TRUE(mLog->lines().empty());
}

TEST_F(MainWindowTest, SystemCursorHiddenOverTheClientWhileActive) {
    send(pf::WM_SETCURSOR, 0, pf::HTCLIENT);
    EXPECT_FALSE(window()->isCursorVisible());
    send(pf::WM_SETCURSOR, 0, pf::HTCAPTION);
    EXPECT_TRUE(window()->isCursorVisible());
    gApplication->mWindowInfo->mCustomCursor = 0;
    send(pf::WM_SETCURSOR, 0, pf::HTCLIENT);
    EXPECT_TRUE(window()->isCursorVisible());
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheLoop) {
    window()->postMessage({pf::WM_CLOSE, 0, 0});
    int passes = 0;
    while (runMessageLoopPass()) ASSERT_LT(++passes, 1000);
    EXPECT_EQ(gApplication->mInitialized, 0);
}

TEST_F(MainWindowTest, QuitFlagEndsTheLoop) {
    gApplication->mQuit = 1;
    EXPECT_FALSE(runMessageLoopPass());
    EXPECT_EQ(gApplication->mInitialized, 0);
}

// A player's tap: the press and the release reach the window's event pump before one
// frame. Read by the program's own input source, the press is seen in that frame and the
// release in the next, so the main menu's Toolkit button is clicked and opens the showcase.
TEST_F(MainWindowTest, ATapInsideOneFrameClicksAButton) {
    QN::InputManager* input = QN::InputManager::getInstance();
    input->setSource(pf::getSdlInputSource());
    input->initDevices();
    // A player already created: the menu opens without the first-run name window.
    ASSERT_TRUE(mHome.made());
    ASSERT_TRUE(HOG::Game::getInstance()->getProfiles().createProfile(u"Ann"));
    // Past the logos, whose end hands over to the menu (the play tests sit through them).
    HOG::LogoGameState::getInstance()->finish();
    settle();
    QN::UIManager* ui = QN::UIManager::getInstance();
    QN::UIWidget* menu = nullptr;
    QN::UIWidget* showcase = nullptr;
    for (QN::UIWidget* w : ui->getWindows()) {
        if (w->getName() == "main_menu") menu = w;
        if (w->getName() == "demo_window") showcase = w;
    }
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(showcase, nullptr);
    ASSERT_TRUE(menu->isVisible());
    ASSERT_FALSE(showcase->isVisible());
    // The window's client is the workspace's size, so its pixels are workspace units.
    QN::UIWidget* button = menu->findChild("Toolkit");
    ASSERT_NE(button, nullptr);
    const QN::Vector2<float> at = button->getAbsolutePosition() + button->getContentSize() * 0.5f;
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    SDL_Window* sdl = pf::sdlWindow(window()->handle());
    ASSERT_NE(sdl, nullptr);
    // The offscreen driver gives no window the mouse focus, so the source reads the
    // system's pointer less the window's place, as it does for a pointer outside the window.
    int left = 0, top = 0;
    SDL_GetWindowPosition(sdl, &left, &top);
    SDL_WarpMouseInWindow(sdl, left + x, top + y);
    settle();
    ASSERT_FALSE(QN::isLeftButtonDown());

    SDL_Event event{};
    event.button.windowID = SDL_GetWindowID(sdl);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    for (const bool down : {true, false}) {
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    settle();
    EXPECT_TRUE(QN::isLeftButtonPressed());
    EXPECT_EQ(QN::getCursorPosition().x, x);
    EXPECT_EQ(QN::getCursorPosition().y, y);
    EXPECT_FALSE(showcase->isVisible());
    settle();
    EXPECT_TRUE(QN::isLeftButtonReleased());
    EXPECT_TRUE(showcase->isVisible());
    EXPECT_EQ(ui->getTopShownWindow(), showcase);
    settle();
    EXPECT_FALSE(QN::isLeftButtonDown());
    EXPECT_FALSE(QN::isLeftButtonReleased());
}

// A key tapped inside one frame: its press and release reach the window's event pump
// before one pass. The game's keyboard sees the key pressed in that frame and released in
// the next.
TEST_F(MainWindowTest, AKeyTapInsideOneFrameIsSeen) {
    QN::InputManager* input = QN::InputManager::getInstance();
    input->setSource(pf::getSdlInputSource());
    input->initDevices();
    settle();
    const QN::KeyboardDevice* keyboard = input->getKeyboard();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_EQ(keyboard->getDownKey(), 0);
    SDL_Window* sdl = pf::sdlWindow(window()->handle());
    ASSERT_NE(sdl, nullptr);

    SDL_Event event{};
    event.key.windowID = SDL_GetWindowID(sdl);
    event.key.keysym.scancode = SDL_SCANCODE_SPACE;
    event.key.keysym.sym = SDLK_SPACE;
    for (const bool down : {true, false}) {
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    settle();
    EXPECT_EQ(keyboard->getPressedKey(), 0x20);
    EXPECT_EQ(keyboard->getDownKey(), 0x20);
    EXPECT_EQ(keyboard->getReleasedKey(), 0);
    settle();
    EXPECT_EQ(keyboard->getPressedKey(), 0);
    EXPECT_EQ(keyboard->getDownKey(), 0);
    EXPECT_EQ(keyboard->getReleasedKey(), 0x20);
    EXPECT_TRUE(keyboard->isKeyReleased(0x20));
    settle();
    EXPECT_EQ(keyboard->getReleasedKey(), 0);
    EXPECT_EQ(keyboard->getDownKey(), 0);
}

}  // namespace
