// The program's start and its main window on the platform layer: one instance, size and modes, window procedure.
#include "system/main_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app_state_manager.h"
#include "application.h"
#include "foundation/config_manager.h"
#include "foundation/fatal_error.h"
#include "content_io/file_system.h"
#include "game_application.h"
#include "foundation/log_system.h"
#include "foundation/memory_manager.h"
#include "platform/program_path.h"
#include "platform/single_instance.h"
#include "profile_system.h"
#include "drawing/render_system.h"
#include "foundation/thread.h"

using QN::Vector2;
using QN::platform::DisplayMetrics;
using QN::platform::MainWindow;
using QN::platform::WindowMessage;
namespace pf = QN::platform;

// The mode asked for and the mode in force. WM_SYSCOMMAND flips the request, and the message loop
// resets the window when the two differ.
uint8_t gFullscreenRequested = 0;
uint8_t gFullscreenApplied = 0;
// 14 is 2 + 4 + 8, the value of kFocusAll, so the window counts as fully focused until a message
// clears a bit.
uint32_t gFocusFlags = 14;
// Written by computeWindowSize and handed out as the largest window size in WM_GETMINMAXINFO.
Vector2<int> gMaxTrackSize;
// The desktop size last seen; checkDesktopResolution resets the window when the current one
// differs.
Vector2<int> gDesktopResolution;
std::string gContentDirectory;
Application* gApplication = nullptr;
// The state WinMain enters once the application is initialised; null skips that step.
const char* gFirstState = nullptr;

namespace {

// Every log line on standard error.
class StderrLogListener : public QN::ILogListener {
public:
    void onLogMessage(const std::string& message, int) override { std::fprintf(stderr, "%s\n", message.c_str()); }
};

// Instances find each other by this name; two copies with different names would run side by side.
constexpr const char* kInstanceMutexName = "QuenorEngineApplicationInterprocessMutex";
constexpr uint32_t kFramedStyle = pf::WS_VISIBLE | pf::WS_CAPTION | pf::WS_SYSMENU | pf::WS_MINIMIZEBOX;
constexpr size_t kMaxProgramPath = 4095;
constexpr uint32_t kFocusActive = 2;
constexpr uint32_t kFocusForeground = 4;
constexpr uint32_t kFocusNonClient = 8;
constexpr uint32_t kFocusAll = kFocusActive | kFocusForeground | kFocusNonClient;

// Held from the start to the end of the process; the kernel releases it.
pf::SingleInstanceLock* gInstanceLock = nullptr;
bool gHasMetricsOverride = false;
DisplayMetrics gMetricsOverride;

// Gives null while there is no application or window information, so callers test the result.
MainWindow* mainWindow() {
    if (gApplication == nullptr || gApplication->mWindowInfo == nullptr) return nullptr;
    return gApplication->mWindowInfo->mWindow;
}

// Some message parameters pack two 16-bit values: a WM_SIZE lParam of 0x02D00500 splits into the
// width 0x0500 = 1280 and the height 0x02D0 = 720.
uint32_t low16(uint64_t value) { return static_cast<uint32_t>(value & 0xFFFF); }
uint32_t high16(uint64_t value) { return static_cast<uint32_t>((value >> 16) & 0xFFFF); }

// The three focus bits arrive in separate messages, so a handler sets its own bit and then calls
// this. Activation waits for the message that completes the set, and an application already active
// is left alone.
void activateWhenFocused() {
    if (gApplication != nullptr && gApplication->mActive == 0 && gFocusFlags == kFocusAll) gApplication->activate();
}

// Losing the focus in full screen also minimises the window.
void deactivateAndMinimise(MainWindow* window, bool fullscreen) {
    // The application is used without a test, so callers must have checked that it exists.
    gApplication->deactivate();
    if (fullscreen && window != nullptr) window->sendMessage({pf::WM_SYSCOMMAND, pf::SC_MINIMIZE, 0});
}

}  // namespace

// The metrics are copied, so the caller's object need not outlive the call. Null goes back to the
// real display.
void setDisplayMetricsOverride(const DisplayMetrics* metrics) {
    gHasMetricsOverride = metrics != nullptr;
    if (metrics != nullptr) gMetricsOverride = *metrics;
}

DisplayMetrics currentDisplayMetrics() {
    if (gHasMetricsOverride) return gMetricsOverride;
    MainWindow* window = mainWindow();
    return pf::readDisplayMetrics(window != nullptr ? window->handle() : nullptr);
}

// The lock is created on the first call and kept, so a later call asks the same lock rather than
// competing with it.
bool isAnotherInstanceRunning() {
    if (gInstanceLock == nullptr) gInstanceLock = new pf::SingleInstanceLock(kInstanceMutexName);
    // A lock held elsewhere has been asked to restore and raise its window.
    return !gInstanceLock->isOwner();
}

void initDataPaths() {
    std::string folder = pf::getProgramDirectory();
    if (folder.size() > kMaxProgramPath) {
        QN::reportAssert("QN",
                         QN::formatString("The program folder's path has %zu characters, more than %zu", folder.size(),
                                          kMaxProgramPath),
                         "main_win", 691);
    }
    // Without a known program folder the working folder stands in, never the root.
    if (folder.empty()) folder = ".";
    gContentDirectory = folder + "/media/";
    QN::FileSystem::setContentDirectory(gContentDirectory);
}

void createMemoryManager() { QN::MemoryManager::createMemoryManager(); }

// Works from its input alone and leaves the window and the globals untouched; each output may be
// null. The resolution needs a positive width and height, because the aspect ratio is their
// quotient.
void computeWindowSize(const WindowSizeInput& input, Vector2<int>* outPosition, Vector2<int>* outClientSize,
                       Vector2<int>* outWindowSize, Vector2<int>* outMaxTrackSize) {
    const DisplayMetrics& m = input.metrics;
    if (input.fullscreen) {
        Vector2<int> client(m.desktopWidth, m.desktopHeight);
        if (outClientSize != nullptr) *outClientSize = client;
        if (outWindowSize != nullptr) *outWindowSize = client;
        if (outPosition != nullptr) *outPosition = Vector2<int>(0, 0);
        // The limit follows the size the caller asks for, the client size here and the window size
        // in the framed case. Without that output it becomes (0, 0).
        if (outMaxTrackSize != nullptr) *outMaxTrackSize = outClientSize != nullptr ? client : Vector2<int>(0, 0);
        return;
    }
    int w = input.resolution.x;
    int h = input.resolution.y;
    float aspect = static_cast<float>(w) / static_cast<float>(h);
    int f = m.frameThickness;
    int c = m.captionHeight;
    int workWidth = m.workArea.width();
    int workHeight = m.workArea.height();
    // The frame takes its thickness on both sides, the caption only at the top.
    int availableWidth = workWidth - 2 * f;
    int availableHeight = workHeight - 2 * f - c;

    int width = w;
    int height = h;
    // Shrinks the client area when either side does not fit, keeping the shape. For 1024 x 768
    // with 1358 x 696 available, the sides are first cut to 1024 x 696, a ratio of about 1.47. The
    // target 1.33 is narrower, so the height stays and the width becomes 928.
    if (availableWidth < w || availableHeight < h) {
        width = std::min(availableWidth, w);
        height = std::min(availableHeight, h);
        float available = static_cast<float>(width) / static_cast<float>(height);
        float target = aspect;
        // Fit type 1 lets the shape follow the space, but no narrower than minimalAspect and no
        // wider than the configured ratio. With 1200 x 1000 left for 1920 x 1080 and a minimum of
        // 1.25, the ratio 1.2 is raised to 1.25 and the height becomes 960; the fixed shape would
        // give 675.
        if (input.fitType == 1) target = std::min(std::max(available, input.minimalAspect), aspect);
        if (target > available) {
            height = static_cast<int>(static_cast<float>(width) / target);
        } else {
            width = static_cast<int>(target * static_cast<float>(height));
        }
    }
    // Centres the client area together with the caption in the work area. For a 928 x 696 client
    // in a 1366 x 728 work area at the origin with a caption of 24, x is 683 - 464 = 219 and y is
    // 364 - 12 - 348 = 4.
    Vector2<int> position(m.workArea.left + workWidth / 2 - width / 2,
                          m.workArea.top + workHeight / 2 - c / 2 - height / 2);
    pf::IntRect frame = pf::adjustWindowRect({0, 0, width, height}, m);
    Vector2<int> windowSize(frame.width(), frame.height());
    if (outPosition != nullptr) *outPosition = position;
    if (outClientSize != nullptr) *outClientSize = Vector2<int>(width, height);
    if (outWindowSize != nullptr) *outWindowSize = windowSize;
    if (outMaxTrackSize != nullptr) *outMaxTrackSize = outWindowSize != nullptr ? windowSize : Vector2<int>(0, 0);
}

// Uses the requested mode, not the applied one, so a reset measures for the mode it is about to
// enter. It also overwrites gMaxTrackSize: ask for the client size in full screen and the window
// size otherwise, or the limit drops to (0, 0).
void computeWindowSize(Vector2<int>* outPosition, Vector2<int>* outClientSize, Vector2<int>* outWindowSize) {
    WindowSizeInput input;
    input.fullscreen = gFullscreenRequested != 0;
    const QN::ConfigManager::Platform* platform = QN::ConfigManager::getInstance()->getCurrentPlatform();
    input.resolution = platform->resolution;
    input.fitType = platform->fitType;
    input.minimalAspect = platform->minimalAspect;
    input.metrics = currentDisplayMetrics();
    computeWindowSize(input, outPosition, outClientSize, outWindowSize, &gMaxTrackSize);
}

// Needs gApplication with its window information and a configuration whose current platform is
// known. The window starts at the configured resolution, and resetWindow then fits it to the
// display.
void createMainWindow() {
    WindowInfo* info = gApplication->mWindowInfo;
    info->mInstance = nullptr;
    info->mStyle = kFramedStyle;

    std::string error;
    if (!pf::initVideo(error)) {
        QN::reportAssert("QN", QN::formatString("Unable to create the main window: %s", error.c_str()), "main_win",
                         __LINE__);
    }

    const QN::ConfigManager::Platform* platform = QN::ConfigManager::getInstance()->getCurrentPlatform();
    int width = platform->resolution.x;
    int height = platform->resolution.y;
    info->mWndWidth = width;
    info->mWndHeight = height;

    MainWindow* window = new MainWindow();
    if (!window->create(gApplication->mName, width, height, &wndProc, error)) {
        delete window;
        QN::reportAssert("QN", QN::formatString("Unable to create the main window: %s", error.c_str()), "main_win",
                         __LINE__);
    }
    window->setDefaultIcon();
    // Must be stored before resetWindow, which finds the window through mainWindow() and does
    // nothing without one.
    info->mWindow = window;
    info->mDeviceContext = window->handle();

    resetWindow(true, true);

    DisplayMetrics metrics = currentDisplayMetrics();
    gDesktopResolution = Vector2<int>(metrics.desktopWidth, metrics.desktopHeight);
}

// Brings the window into the requested mode and stores its client size. With resetDevice the
// render system is reset too, once the application is initialised; without recentre a framed
// window keeps its present corner.
void resetWindow(bool resetDevice, bool recentre) {
    MainWindow* window = mainWindow();
    if (window == nullptr) return;
    WindowInfo* info = gApplication->mWindowInfo;
    bool fullscreen = gFullscreenRequested != 0;

    // A minimised or maximised window is restored first, so that the new size and position apply
    // to its normal state.
    window->sendMessage({pf::WM_SYSCOMMAND, pf::SC_RESTORE, 0});
    if (fullscreen) {
        QN::log("resetWindow, fullscreen");
        Vector2<int> client;
        computeWindowSize(nullptr, &client, nullptr);
        info->mWndWidth = client.x;
        info->mWndHeight = client.y;
        QN::log("set window size %i %i ", client.x, client.y);
        window->applyStyle(false);
        // In full screen the client and window sizes are equal, so the client size serves for
        // both.
        window->setWindowPos(0, 0, client.x, client.y);
    } else {
        QN::log("resetWindow, window");
        Vector2<int> position;
        Vector2<int> client;
        Vector2<int> size;
        computeWindowSize(&position, &client, &size);
        info->mWndWidth = client.x;
        info->mWndHeight = client.y;
        QN::log("Render target size: (%i, %i)", client.x, client.y);
        QN::log("set window size %i %i ", size.x, size.y);
        if (!recentre) {
            pf::IntRect current = window->getWindowRect();
            position = Vector2<int>(current.left, current.top);
        }
        window->applyStyle(true);
        window->setWindowPos(position.x, position.y, size.x, size.y);
    }
    // The back buffer follows the new client size.
    if (resetDevice && gApplication->mInitialized != 0) QN::RenderSystem::getInstance()->reset();
    // Full screen keeps the display awake.
    window->setScreenSaverAllowed(!fullscreen);
    // Goes through the same handler as a real activation: it sets the foreground bit and activates
    // the application if the other two bits are set.
    window->sendMessage({pf::WM_ACTIVATEAPP, 1, 0});
}

void windowSizeChanged(int width, int height) {
    // A minimised window reports a size of zero; the last real size is kept for when it returns.
    if (width == 0 || height == 0) return;
    QN::log("windowSizeChanged %i; %i", width, height);
    gApplication->mWindowInfo->mWndWidth = width;
    gApplication->mWindowInfo->mWndHeight = height;
}

void checkDesktopResolution() {
    DisplayMetrics metrics = currentDisplayMetrics();
    Vector2<int> desktop(metrics.desktopWidth, metrics.desktopHeight);
    if (desktop.x != gDesktopResolution.x || desktop.y != gDesktopResolution.y) {
        QN::log("resolution changed!!!! ");
        // Stored before the reset, which sends WM_ACTIVATEAPP, and that message's handler runs
        // this check again. With the old size still stored, the check would find the same
        // difference and start another reset.
        gDesktopResolution = desktop;
        resetWindow(true, true);
    }
}

// Handles one waiting message or, when none waits, runs one update and one drawing. Messages thus
// go before frames. False ends the loop, with mInitialized cleared so that later messages no
// longer reset the render system.
bool runMessageLoopPass() {
    if (gApplication->mQuit == 1) {
        gApplication->mInitialized = 0;
        return false;
    }
    MainWindow* window = mainWindow();
    WindowMessage message;
    if (window != nullptr && window->peekMessage(message)) {
        if (message.message == pf::WM_QUIT) {
            gApplication->mInitialized = 0;
            return false;
        }
        window->dispatchMessage(message);
        return true;
    }
    // A second instance asked this one to come to the front.
    if (gInstanceLock != nullptr && gInstanceLock->takeRaiseRequest() && window != nullptr) window->raise();
    // A mode change asked for inside the window procedure is carried out here, between messages.
    // The applied mode is updated after the reset, so the change is made once.
    if (gFullscreenApplied != gFullscreenRequested) {
        resetWindow(true, true);
        gFullscreenApplied = gFullscreenRequested;
    }
    gApplication->update();
    gApplication->render();
    // An inactive application still updates and draws; the sleep only slows its turns.
    if (gApplication->mActive == 0) QN::sleep(100);
    return true;
}

void runMessageLoop() {
    while (runMessageLoopPass()) {
    }
}

// Keeps the focus bits up to date, activates or deactivates the application from them, and answers
// the messages about size, cursor and power. Messages not settled here go to the window's default
// procedure. The mode is read once at the top, so a flip further down does not affect the current
// message.
int64_t wndProc(MainWindow* window, const WindowMessage& message) {
    bool fullscreen = gFullscreenRequested != 0;
    switch (message.message) {
    case pf::WM_ACTIVATE:
        if (low16(message.wParam) != 0) {
            gFocusFlags |= kFocusActive;
            checkDesktopResolution();
            activateWhenFocused();
        } else {
            gFocusFlags &= ~kFocusActive;
            if (gApplication != nullptr && gApplication->mActive != 0) deactivateAndMinimise(window, fullscreen);
        }
        return 0;
    case pf::WM_ACTIVATEAPP:
        if (low16(message.wParam) != 0) {
            gFocusFlags |= kFocusForeground;
        } else {
            // Losing the foreground clears the active bit as well, so coming back takes two
            // messages: from 14 the flags fall to 8, WM_ACTIVATEAPP raises them to 12, and
            // WM_ACTIVATE completes 14.
            gFocusFlags &= ~(kFocusForeground | kFocusActive);
        }
        if (message.wParam == 1) {
            checkDesktopResolution();
            activateWhenFocused();
        } else if (message.wParam == 0 && gApplication != nullptr && gApplication->mActive != 0) {
            QN::log("wParam = FALSE");
            deactivateAndMinimise(window, fullscreen);
        }
        return 0;
    case pf::WM_NCACTIVATE:
        if (low16(message.wParam) != 0) {
            gFocusFlags |= kFocusNonClient;
        } else {
            gFocusFlags &= ~kFocusNonClient;
        }
        if (gFocusFlags == kFocusAll && gApplication != nullptr) gApplication->activate();
        return window->defaultProcedure(message);
    case pf::WM_SIZE:
        windowSizeChanged(static_cast<int>(low16(static_cast<uint64_t>(message.lParam))),
                          static_cast<int>(high16(static_cast<uint64_t>(message.lParam))));
        // A maximised window is restored and given the computed size at its present corner. The
        // first argument is false, so the render system is not reset.
        if (message.wParam == pf::SIZE_MAXIMIZED && gApplication != nullptr && gApplication->mInitialized != 0) {
            resetWindow(false, false);
        }
        return 0;
    case pf::WM_PAINT:
        if (gApplication != nullptr) gApplication->render();
        return window->defaultProcedure(message);
    case pf::WM_SETCURSOR:
        // With a custom cursor the system's own is shown only outside the client area; the low
        // half of lParam says which part of the window the pointer is over.
        if (gApplication != nullptr && gApplication->mActive != 0 && gApplication->mWindowInfo->mCustomCursor != 0) {
            window->setCursorVisible(low16(static_cast<uint64_t>(message.lParam)) != pf::HTCLIENT);
        }
        return 0;
    case pf::WM_GETMINMAXINFO: {
        // lParam carries the address of a structure that the sender reads back after the handler
        // has filled it in.
        auto* info = reinterpret_cast<pf::MinMaxInfo*>(static_cast<intptr_t>(message.lParam));
        if (info != nullptr) {
            info->minWidth = 640;
            info->minHeight = 480;
            info->maxWidth = gMaxTrackSize.x;
            info->maxHeight = gMaxTrackSize.y;
        }
        return 0;
    }
    case pf::WM_SYSCOMMAND:
        // The system uses the low four bits of wParam for itself, so they are masked off before
        // comparing. Returning 0 without the default procedure keeps the screen saver from
        // starting in full screen.
        if ((message.wParam & 0xFFF0) == pf::SC_SCREENSAVE && fullscreen) return 0;
        // Only the request flips here; the window changes on a later turn of the message loop, and
        // the message still goes on to the default procedure.
        if (message.lParam == 13) gFullscreenRequested = gFullscreenRequested != 0 ? 0 : 1;
        return window->defaultProcedure(message);
    case pf::WM_POWERBROADCAST:
        if (message.wParam == pf::PBT_APMQUERYSUSPEND) {
            QN::log("WM_POWERBROADCAST lParam");
            // When the lowest bit of lParam is set the suspend query is denied; otherwise 1 grants
            // it.
            return (message.lParam & 1) != 0 ? static_cast<int64_t>(pf::BROADCAST_QUERY_DENY) : 1;
        }
        return window->defaultProcedure(message);
    case pf::WM_DESTROY:
        // The game object owns the profiles and exists from start-up to shutdown, so a
        // missing profile system is a fault and is reported as one.
        HOG::ProfileSystem::getInstance()->saveProfileList();
        // Posted after the profiles are saved; the loop ends when it takes this message, and
        // WinMain then shuts the application down.
        window->postQuitMessage(0);
        return window->defaultProcedure(message);
    default:
        return window->defaultProcedure(message);
    }
}

// Runs the program from start to end. Gives 1 at once when another instance holds the lock, before
// anything else is set up, and 0 after a normal run.
int WinMain(void* /*instance*/, void* /*previousInstance*/, char* /*commandLine*/, int /*showCommand*/) {
    if (isAnotherInstanceRunning()) return 1;
    // The system timer and the thread library need no set-up here.
    createMemoryManager();
    // The content folder is set before the application is constructed, so its managers can already
    // find their files.
    initDataPaths();

    // The log has no sink of its own; a test that runs the program reads it this way. The
    // listener is in place before the application builds its managers, whose lines count too.
    if (const char* toStderr = std::getenv("QN_LOG_STDERR"); toStderr != nullptr && toStderr[0] == '1') {
        QN::LogSystem::addStartListener(new StderrLogListener());
    }
    gApplication = new GameApplication();
    // Stays 0 until the devices are ready, so the reset inside createMainWindow places the window
    // without touching the render system.
    gApplication->mInitialized = 0;

    createMainWindow();
    gApplication->initDevices();
    gApplication->onInit();
    gApplication->mInitialized = 1;
    if (gFirstState != nullptr) HOG::AppStateManager::getInstance()->setState(gFirstState);

    runMessageLoop();

    gApplication->terminate();
    // The pointer is fetched while the application still exists, and the window is deleted after
    // it, so the window handle stays valid during the application's destruction.
    MainWindow* window = gApplication->mWindowInfo->mWindow;
    delete gApplication;
    // Cleared at once, since mainWindow() and several message handlers test this pointer for null.
    gApplication = nullptr;
    delete window;
    pf::quitVideo();

    QN::MemoryManager::getInstance();
    // Destroyed after the application and the window, the reverse of the order in which they were
    // created.
    QN::MemoryManager::destroyMemoryManager();
    return 0;
}
