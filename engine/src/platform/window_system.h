#pragma once

#include <cstdint>
#include <deque>
#include <string>

struct SDL_Window;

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

// What the sizing rules need to know of the desktop.
struct DisplayMetrics {
    int desktopWidth = 0;
    int desktopHeight = 0;
    IntRect workArea;
    int frameThickness = 0;  // one side of the sizing frame
    int captionHeight = 0;
};

// Reads the metrics of the display the window is on (the primary one before it exists).
DisplayMetrics readDisplayMetrics(SDL_Window* window);
// The rectangle grown by the frame and caption of a framed window.
IntRect adjustWindowRect(const IntRect& client, const DisplayMetrics& metrics);

// The one main window of the program.
class MainWindow {
public:
    MainWindow() = default;
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates a hidden framed window with a client area of width x height. False (with
    // the reason in error) when it cannot be created.
    bool create(const std::string& title, int width, int height, std::string& error);
    void setIconFromRgba(const uint8_t* pixels, int width, int height);

    // Framed: caption and border, normal z-order. Otherwise borderless and top-most.
    void applyStyle(bool framed);
    void setClientRect(int x, int y, int width, int height);
    void getClientPosition(int& x, int& y) const;
    void show();
    void restore();
    void minimize();
    void raise();
    void setCursorVisible(bool visible);
    void setScreenSaverAllowed(bool allowed);
    void setTrackSizes(const MinMaxInfo& info);

    // Takes the next message, translated from SDL's events; false when none waits.
    bool peekMessage(WindowMessage& message);
    // Queues a message for the procedure (SendMessage runs it at once instead).
    void postMessage(const WindowMessage& message) { mQueue.push_back(message); }
    void postQuitMessage(int code);
    // What the system does when the procedure leaves a message to it.
    void defaultProcedure(const WindowMessage& message);

    SDL_Window* handle() const { return mWindow; }
    bool isMouseInside() const { return mMouseInside; }

private:
    void translateEvents();

    SDL_Window* mWindow = nullptr;
    std::deque<WindowMessage> mQueue;
    bool mMouseInside = false;
    bool mDestroyed = false;
};

// Initialises SDL's video and events once; false with the reason when impossible.
bool initVideo(std::string& error);
void quitVideo();

}  // namespace QN::platform
