/*
 * Presents an SDL window through Win32-style messages and whole-window rectangles. translateEvents
 * turns SDL events into queued messages or recorded input, peekMessage hands the messages out one
 * at a time, and dispatchMessage passes each to the window procedure or, without one, to
 * defaultProcedure. Sizes cross between the outer window and SDL's client area through
 * borderSizes, which relies on mFramed and the display metrics. initVideo has to succeed before a
 * window is created, and most window methods do nothing while there is no window.
 */
#include "platform/window_system.h"

#include <SDL.h>

#include "platform/input_source.h"
#include "platform/window_handle_sdl.h"

namespace QN::platform {

namespace {
// Used where the window manager does not tell the decoration sizes before a window exists.
constexpr int kDefaultFrameThickness = 4;
constexpr int kDefaultCaptionHeight = 23;
}  // namespace

bool initVideo(std::string& error) {
    // SDL counts initialisations of a subsystem, so returning early avoids a second count that the
    // single call in quitVideo would not undo.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    // Must be set before the initialisation below. With SDL's signal handlers in place, an
    // interrupt or termination signal arrives as SDL_QUIT, which translateEvents turns into
    // WM_CLOSE.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

void quitVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // A GL library kept loaded for the process keeps the display connection and the GL
    // driver too: closing them would unload the driver under the library and drop SDL's
    // loader record, leaving what they hold unreachable. The process end takes them.
    if (SDL_GL_GetProcAddress("glGetString") != nullptr) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

DisplayMetrics readDisplayMetrics(WindowHandle window) {
    DisplayMetrics metrics;
    int display = window != nullptr ? SDL_GetWindowDisplayIndex(sdlWindow(window)) : 0;
    // A negative index means SDL could not tell the window's display; the first display stands in.
    if (display < 0) display = 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
        metrics.desktopWidth = mode.w;
        metrics.desktopHeight = mode.h;
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        // SDL gives a position and a size, the work area wants edges: x 0, y 30, 1920 by 1050
        // becomes {0, 30, 1920, 1080}.
        metrics.workArea = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    } else {
        metrics.workArea = {0, 0, metrics.desktopWidth, metrics.desktopHeight};
    }
    metrics.frameThickness = kDefaultFrameThickness;
    metrics.captionHeight = kDefaultCaptionHeight;
    int top = 0, left = 0, bottom = 0, right = 0;
    // SDL can succeed and still report four zeros, as for a window without decorations. The
    // defaults then stay in force.
    if (window != nullptr && SDL_GetWindowBordersSize(sdlWindow(window), &top, &left, &bottom, &right) == 0 &&
        (top | left | bottom | right) != 0) {
        metrics.frameThickness = left;
        // The top border includes the frame edge, which borderSizes adds back. A top of 27 with a
        // left of 4 gives a caption of 23, and 4 + 23 is 27 again.
        metrics.captionHeight = top > left ? top - left : top;
    }
    return metrics;
}

// With a frame of 4 and a caption of 23, a client area {0, 0, 640, 480} grows to {-4, -27, 644,
// 484}.
IntRect adjustWindowRect(const IntRect& client, const DisplayMetrics& metrics) {
    // A framed window without a sizing border: a thin edge on every side, the caption on top.
    return {client.left - metrics.frameThickness, client.top - metrics.frameThickness - metrics.captionHeight,
            client.right + metrics.frameThickness, client.bottom + metrics.frameThickness};
}

MainWindow::~MainWindow() {
    if (mWindow != nullptr) {
        // Comes before the destruction, so that input is not left following a window that is gone.
        setInputWindow(nullptr);
        SDL_DestroyWindow(sdlWindow(mWindow));
    }
}

bool MainWindow::create(const std::string& title, int width, int height, WindowProcedure procedure,
                        std::string& error) {
    // Stored before the window is made. The window starts hidden, and appears through
    // setWindowPos, show or raise. After a failure mWindow is null, which the other methods and
    // the destructor test for.
    mProcedure = procedure;
    // The render device draws into the window through OpenGL.
    mWindow = windowHandle(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                            height, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL));
    if (mWindow == nullptr) {
        error = SDL_GetError();
        if (error.empty()) error = "unknown reason";
        return false;
    }
    mFramed = true;
    setInputWindow(mWindow);
    return true;
}

void MainWindow::setIconFromRgba(const uint8_t* pixels, int width, int height) {
    if (mWindow == nullptr || pixels == nullptr) return;
    // The surface borrows the caller's pixels, four bytes each in R, G, B, A order on any machine,
    // with rows packed tightly. SDL_SetWindowIcon takes its own copy, so the surface can be freed
    // at once and the pixels may live on the caller's stack.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(sdlWindow(mWindow), surface);
    SDL_FreeSurface(surface);
}

void MainWindow::setDefaultIcon() {
    // A gold ring with a tail on a dark disc, 32 x 32.
    constexpr int kSize = 32;
    uint8_t pixels[kSize * kSize * 4];
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Measured from the pixel's centre to the middle of the icon, so x = 16 gives 0.5 and
            // the shape is symmetric. At (24, 16) the squared distance is 72.5, between 49 and
            // 121, which is on the ring.
            float dx = static_cast<float>(x) + 0.5f - kSize / 2.0f;
            float dy = static_cast<float>(y) + 0.5f - kSize / 2.0f;
            float r2 = dx * dx + dy * dy;
            uint8_t* p = pixels + (y * kSize + x) * 4;
            bool disc = r2 <= 15.5f * 15.5f;
            bool ring = r2 >= 7.0f * 7.0f && r2 <= 11.0f * 11.0f;
            bool tail = dx >= 3.0f && dy >= 3.0f && dx <= 13.0f && dy <= 13.0f && (dx - dy) * (dx - dy) <= 4.0f;
            // Gold is tested before the disc because the ring lies on it and the tail runs past
            // its edge: at dx = dy = 12.5 the squared distance is 312.5, beyond the disc's 240.25.
            if (ring || tail) {
                p[0] = 232; p[1] = 184; p[2] = 64; p[3] = 255;
            } else if (disc) {
                p[0] = 40; p[1] = 24; p[2] = 72; p[3] = 255;
            } else {
                p[0] = p[1] = p[2] = p[3] = 0;
            }
        }
    }
    setIconFromRgba(pixels, kSize, kSize);
}

void MainWindow::applyStyle(bool framed) {
    // Recorded even without a window, because borderSizes works from this flag. A frameless window
    // is also kept above the others.
    mFramed = framed;
    if (mWindow == nullptr) return;
    SDL_SetWindowBordered(sdlWindow(mWindow), framed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(sdlWindow(mWindow), SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(sdlWindow(mWindow), framed ? SDL_FALSE : SDL_TRUE);
}

void MainWindow::borderSizes(int& left, int& top, int& right, int& bottom) const {
    left = top = right = bottom = 0;
    if (!mFramed) return;
    DisplayMetrics metrics = readDisplayMetrics(mWindow);
    left = right = bottom = metrics.frameThickness;
    top = metrics.frameThickness + metrics.captionHeight;
}

void MainWindow::applyTrackSizes() {
    if (mWindow == nullptr || mProcedure == nullptr) return;
    MinMaxInfo info;
    WindowMessage message;
    message.message = WM_GETMINMAXINFO;
    // The procedure fills in info through this address. It is a local variable, so the pointer
    // must not be kept after the message has been handled.
    message.lParam = static_cast<int64_t>(reinterpret_cast<intptr_t>(&info));
    sendMessage(message);
    // The limits are given for the whole window; SDL bounds the client area.
    int left = 0, top = 0, right = 0, bottom = 0;
    borderSizes(left, top, right, bottom);
    int minWidth = info.minWidth - left - right, minHeight = info.minHeight - top - bottom;
    int maxWidth = info.maxWidth - left - right, maxHeight = info.maxHeight - top - bottom;
    // Limits that come out as zero or less once the borders are taken off are not passed on, and
    // SDL keeps what it had.
    if (minWidth > 0 && minHeight > 0) SDL_SetWindowMinimumSize(sdlWindow(mWindow), minWidth, minHeight);
    if (maxWidth > 0 && maxHeight > 0) {
        // Keeps the maximum from falling below the minimum: a minimum of 640 with a maximum of 600
        // gives 640 for both, a fixed width.
        if (maxWidth < minWidth) maxWidth = minWidth;
        if (maxHeight < minHeight) maxHeight = minHeight;
        SDL_SetWindowMaximumSize(sdlWindow(mWindow), maxWidth, maxHeight);
    }
}

void MainWindow::setWindowPos(int x, int y, int width, int height) {
    if (mWindow == nullptr) return;
    // Goes first because SDL clamps a requested size to the limits in force, and the old limits
    // could cut the new size.
    applyTrackSizes();
    int left = 0, top = 0, right = 0, bottom = 0;
    borderSizes(left, top, right, bottom);
    // Takes an outer size and leaves the client size: with a frame of 4 and a caption of 23, 648
    // by 511 becomes 640 by 480. SDL also places the client area, hence the left and top added to
    // the position below.
    int clientWidth = width - left - right, clientHeight = height - top - bottom;
    if (clientWidth < 1) clientWidth = 1;
    if (clientHeight < 1) clientHeight = 1;
    SDL_SetWindowSize(sdlWindow(mWindow), clientWidth, clientHeight);
    SDL_SetWindowPosition(sdlWindow(mWindow), x + left, y + top);
    SDL_ShowWindow(sdlWindow(mWindow));
}

IntRect MainWindow::getWindowRect() const {
    IntRect rect;
    if (mWindow == nullptr) return rect;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(sdlWindow(mWindow), &x, &y);
    SDL_GetWindowSize(sdlWindow(mWindow), &w, &h);
    int left = 0, top = 0, right = 0, bottom = 0;
    borderSizes(left, top, right, bottom);
    // The reverse of setWindowPos: the borders are added around SDL's client rectangle, so an
    // outer rectangle set there reads back the same if the window manager granted it and the
    // borders have not changed.
    return {x - left, y - top, x + w + right, y + h + bottom};
}

void MainWindow::getClientSize(int& width, int& height) const {
    width = height = 0;
    if (mWindow != nullptr) SDL_GetWindowSize(sdlWindow(mWindow), &width, &height);
}

void MainWindow::show() {
    if (mWindow != nullptr) SDL_ShowWindow(sdlWindow(mWindow));
}

void MainWindow::hide() {
    if (mWindow != nullptr) SDL_HideWindow(sdlWindow(mWindow));
}

void MainWindow::restore() {
    if (mWindow != nullptr) SDL_RestoreWindow(sdlWindow(mWindow));
}

void MainWindow::minimize() {
    if (mWindow != nullptr) SDL_MinimizeWindow(sdlWindow(mWindow));
}

bool MainWindow::isMinimized() const {
    return mWindow != nullptr && (SDL_GetWindowFlags(sdlWindow(mWindow)) & SDL_WINDOW_MINIMIZED) != 0;
}

void MainWindow::raise() {
    if (mWindow == nullptr) return;
    // Showing and raising do not undo minimizing, so that is done first.
    if (isMinimized()) SDL_RestoreWindow(sdlWindow(mWindow));
    SDL_ShowWindow(sdlWindow(mWindow));
    SDL_RaiseWindow(sdlWindow(mWindow));
}

void MainWindow::setCursorVisible(bool visible) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool MainWindow::isCursorVisible() const {
    // Without the video subsystem the cursor counts as visible, since nothing here could have
    // hidden it.
    return SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

void MainWindow::setScreenSaverAllowed(bool allowed) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (allowed) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

void MainWindow::postQuitMessage(int code) {
    WindowMessage quit;
    quit.message = WM_QUIT;
    quit.wParam = static_cast<uint64_t>(code);
    mQueue.push_back(quit);
}

static int64_t packSize(int width, int height) {
    // Width goes in the low 16 bits and height in the next 16: 640 by 480 gives 0x01E00280.
    // Unsigned arithmetic keeps a large height from spreading a sign into the upper half of the
    // result.
    return static_cast<int64_t>((static_cast<uint32_t>(width) & 0xFFFF) | ((static_cast<uint32_t>(height) & 0xFFFF) << 16));
}

void MainWindow::translateEvents() {
    SDL_Event event;
    // Stops at the first event that yields a message, leaving later events with SDL. Input
    // recorded so far therefore does not run ahead of the message the caller is about to handle.
    while (mQueue.empty() && SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT:
            // A termination request closes the window as the close box would.
            postMessage({WM_CLOSE, 0, 0});
            break;
        case SDL_TEXTINPUT:
            recordTextInput(event.text.text);
            break;
        case SDL_MOUSEWHEEL:
            // A flipped wheel reports its movement with the opposite sign; negating it gives one
            // direction for both settings.
            recordWheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            recordMouseButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_KEYDOWN:
            recordKey(event.key.keysym.scancode, true);
            recordKeyDown(event.key.keysym.scancode);
            // Key repeats are left out here, so holding Alt and Return sends one command, although
            // the repeats are still recorded as key presses above.
            if (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0 && event.key.repeat == 0) {
                postMessage({WM_SYSCOMMAND, SC_KEYMENU, 13});
            }
            break;
        case SDL_KEYUP:
            recordKey(event.key.keysym.scancode, false);
            break;
        case SDL_MOUSEMOTION:
            if (!mMouseInside) mMouseInside = true;
            postMessage({WM_SETCURSOR, 0, HTCLIENT});
            break;
        case SDL_WINDOWEVENT:
            // Events can belong to another SDL window, or arrive when this one does not exist.
            if (mWindow == nullptr || event.window.windowID != SDL_GetWindowID(sdlWindow(mWindow))) break;
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                // The application is activated before the window, and on focus loss the order is
                // reversed, so the window is deactivated first.
                postMessage({WM_ACTIVATEAPP, 1, 0});
                postMessage({WM_NCACTIVATE, 1, 0});
                postMessage({WM_ACTIVATE, 1, 0});
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                postMessage({WM_NCACTIVATE, 0, 0});
                postMessage({WM_ACTIVATE, 0, 0});
                postMessage({WM_ACTIVATEAPP, 0, 0});
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // SDL sends this for size changes made by the program as well as by the user, so
                // setWindowPos can lead to a WM_SIZE too.
                postMessage({WM_SIZE, SIZE_RESTORED, packSize(event.window.data1, event.window.data2)});
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                postMessage({WM_SIZE, SIZE_MINIMIZED, 0});
                break;
            case SDL_WINDOWEVENT_MAXIMIZED: {
                int w = 0, h = 0;
                // The maximize event carries no size, so it is asked for.
                SDL_GetWindowSize(sdlWindow(mWindow), &w, &h);
                postMessage({WM_SIZE, SIZE_MAXIMIZED, packSize(w, h)});
                break;
            }
            case SDL_WINDOWEVENT_EXPOSED:
                postMessage({WM_PAINT, 0, 0});
                break;
            case SDL_WINDOWEVENT_ENTER:
                mMouseInside = true;
                postMessage({WM_SETCURSOR, 0, HTCLIENT});
                break;
            case SDL_WINDOWEVENT_LEAVE:
                mMouseInside = false;
                // A hit code outside the client area lets the procedure tell leaving from the
                // HTCLIENT sent on entry and movement.
                postMessage({WM_SETCURSOR, 0, HTCAPTION});
                break;
            case SDL_WINDOWEVENT_CLOSE:
                postMessage({WM_CLOSE, 0, 0});
                break;
            default:
                break;
            }
            break;
        case SDL_DISPLAYEVENT:
            postMessage({WM_DISPLAYCHANGE, 0, 0});
            break;
        default:
            break;
        }
    }
}

bool MainWindow::peekMessage(WindowMessage& message) {
    // Does nothing while messages are waiting, so those go out before new events are read.
    translateEvents();
    if (mQueue.empty()) return false;
    message = mQueue.front();
    mQueue.pop_front();
    return true;
}

int64_t MainWindow::dispatchMessage(const WindowMessage& message) {
    // With a procedure set, the default handling does not run from here; the procedure has to call
    // it for what it leaves alone.
    if (mProcedure == nullptr) return defaultProcedure(message);
    return mProcedure(this, message);
}

bool MainWindow::isDrawnByDevice() const {
    // Both tests are needed, since a context may be current on a different window.
    return mWindow != nullptr && SDL_GL_GetCurrentContext() != nullptr &&
           windowHandle(SDL_GL_GetCurrentWindow()) == mWindow;
}

void MainWindow::paintBackground() {
    // The class background is black. Once a render device draws into the window (its
    // context is current on it) the window is left to the device.
    if (mWindow == nullptr || isDrawnByDevice()) return;
    // The plain framebuffer of the window system, not one drawn through a GL renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow(mWindow));
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(sdlWindow(mWindow));
}

int64_t MainWindow::defaultProcedure(const WindowMessage& message) {
    switch (message.message) {
    case WM_CLOSE:
        // The close box destroys the window once.
        if (!mDestroyed) {
            mDestroyed = true;
            hide();
            postMessage({WM_DESTROY, 0, 0});
        }
        break;
    case WM_PAINT:
        paintBackground();
        break;
    case WM_SYSCOMMAND:
        if (message.wParam == SC_RESTORE) restore();
        if (message.wParam == SC_MINIMIZE) minimize();
        break;
    default:
        break;
    }
    return 0;
}

}  // namespace QN::platform
