#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/window_handle.h"

namespace QN::platform {

// Window messages as the window procedure sees them. The layer turns SDL's events into
// these, so the procedure's own logic stays what it is on every platform.
enum : uint32_t {
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_GETMINMAXINFO = 0x0024,
    WM_NCACTIVATE = 0x0086,
    WM_KEYDOWN = 0x0100,
    WM_SYSCOMMAND = 0x0112,
    WM_POWERBROADCAST = 0x0218,
    WM_DISPLAYCHANGE = 0x007E,
};

// WM_SIZE kinds, WM_SYSCOMMAND commands, WM_SETCURSOR hit codes, power events.
enum : uint32_t {
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    SIZE_MAXIMIZED = 2,
    SC_MINIMIZE = 0xF020,
    SC_KEYMENU = 0xF100,
    SC_RESTORE = 0xF120,
    SC_SCREENSAVE = 0xF140,
    HTCLIENT = 1,
    HTCAPTION = 2,
    PBT_APMQUERYSUSPEND = 0,
    BROADCAST_QUERY_DENY = 0x424D5144,
};

struct WindowMessage {
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// Minimum and maximum tracking sizes, as WM_GETMINMAXINFO reports them.
struct MinMaxInfo {
    int minWidth = 0, minHeight = 0;
    int maxWidth = 0, maxHeight = 0;
};

struct IntRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// Window styles the procedure keeps in the window record.
enum : uint32_t {
    WS_MINIMIZEBOX = 0x00020000,
    WS_SYSMENU = 0x00080000,
    WS_CAPTION = 0x00C00000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_VISIBLE = 0x10000000,
};

// What the sizing rules need to know of the desktop.
struct DisplayMetrics {
    int desktopWidth = 0;
    int desktopHeight = 0;
    IntRect workArea;
    int frameThickness = 0;  // one side of the frame
    int captionHeight = 0;
};

// Reads the metrics of the display the window is on (the primary one before it exists).
DisplayMetrics readDisplayMetrics(WindowHandle window);
// The rectangle grown by the frame and caption of a framed window.
IntRect adjustWindowRect(const IntRect& client, const DisplayMetrics& metrics);

class MainWindow;
// The window procedure: every message the window receives goes through it.
using WindowProcedure = int64_t (*)(MainWindow* window, const WindowMessage& message);

// The one main window of the program.
class MainWindow {
public:
    MainWindow() = default;
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates a hidden framed window with a client area of width x height. False (with
    // the reason in error) when it cannot be created.
    bool create(const std::string& title, int width, int height, WindowProcedure procedure, std::string& error);
    void setIconFromRgba(const uint8_t* pixels, int width, int height);
    // The program's own icon, drawn here.
    void setDefaultIcon();

    // Framed: caption and border, normal z-order. Otherwise borderless and top-most.
    void applyStyle(bool framed);
    bool isFramed() const { return mFramed; }
    // Places the whole window (frame included) and shows it. The procedure is asked for
    // the tracking limits first, which bound the client area.
    void setWindowPos(int x, int y, int width, int height);
    // The whole window's rectangle, frame included.
    IntRect getWindowRect() const;
    void getClientSize(int& width, int& height) const;
    void show();
    void hide();
    void restore();
    void minimize();
    // Restores a minimised window and brings it to the front.
    void raise();
    bool isMinimized() const;
    void setCursorVisible(bool visible);
    bool isCursorVisible() const;
    void setScreenSaverAllowed(bool allowed);

    // Takes the next message, translated from SDL's events; false when none waits.
    bool peekMessage(WindowMessage& message);
    // Runs the procedure for a taken message.
    int64_t dispatchMessage(const WindowMessage& message);
    // Runs the procedure at once.
    int64_t sendMessage(const WindowMessage& message) { return dispatchMessage(message); }
    // Queues a message for the procedure.
    void postMessage(const WindowMessage& message) { mQueue.push_back(message); }
    void postQuitMessage(int code);
    // What the system does when the procedure leaves a message to it.
    int64_t defaultProcedure(const WindowMessage& message);

    WindowHandle handle() const { return mWindow; }
    // Whether a render device's GL context is current on the window.
    bool isDrawnByDevice() const;
    bool isMouseInside() const { return mMouseInside; }

private:
    void translateEvents();
    void applyTrackSizes();
    void paintBackground();
    void borderSizes(int& left, int& top, int& right, int& bottom) const;

    WindowHandle mWindow = nullptr;
    WindowProcedure mProcedure = nullptr;
    std::deque<WindowMessage> mQueue;
    bool mMouseInside = false;
    bool mDestroyed = false;
    bool mFramed = true;
};

// Initialises SDL's video and events once; false with the reason when impossible.
bool initVideo(std::string& error);
// Leaves video running while a GL library stays loaded for the process.
void quitVideo();

}  // namespace QN::platform
