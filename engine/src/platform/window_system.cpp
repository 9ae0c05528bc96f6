#include "platform/window_system.h"

#include <SDL.h>

#include "platform/input_source.h"

namespace QN::platform {

namespace {
// Used where the window manager does not tell the decoration sizes before a window exists.
constexpr int kDefaultFrameThickness = 4;
constexpr int kDefaultCaptionHeight = 23;
}  // namespace

bool initVideo(std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

void quitVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

DisplayMetrics readDisplayMetrics(SDL_Window* window) {
    DisplayMetrics metrics;
    int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    if (display < 0) display = 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
        metrics.desktopWidth = mode.w;
        metrics.desktopHeight = mode.h;
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        metrics.workArea = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    } else {
        metrics.workArea = {0, 0, metrics.desktopWidth, metrics.desktopHeight};
    }
    metrics.frameThickness = kDefaultFrameThickness;
    metrics.captionHeight = kDefaultCaptionHeight;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (window != nullptr && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
        (top | left | bottom | right) != 0) {
        metrics.frameThickness = left;
        metrics.captionHeight = top > left ? top - left : top;
    }
    return metrics;
}

IntRect adjustWindowRect(const IntRect& client, const DisplayMetrics& metrics) {
    // A framed window without a sizing border: a thin edge on every side, the caption on top.
    return {client.left - metrics.frameThickness, client.top - metrics.frameThickness - metrics.captionHeight,
            client.right + metrics.frameThickness, client.bottom + metrics.frameThickness};
}

MainWindow::~MainWindow() {
    if (mWindow != nullptr) SDL_DestroyWindow(mWindow);
}

bool MainWindow::create(const std::string& title, int width, int height, std::string& error) {
    mWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (mWindow == nullptr) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

void MainWindow::setIconFromRgba(const uint8_t* pixels, int width, int height) {
    if (mWindow == nullptr || pixels == nullptr) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(mWindow, surface);
    SDL_FreeSurface(surface);
}

void MainWindow::applyStyle(bool framed) {
    if (mWindow == nullptr) return;
    SDL_SetWindowBordered(mWindow, framed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(mWindow, SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(mWindow, framed ? SDL_FALSE : SDL_TRUE);
}

void MainWindow::setClientRect(int x, int y, int width, int height) {
    if (mWindow == nullptr) return;
    SDL_SetWindowSize(mWindow, width, height);
    SDL_SetWindowPosition(mWindow, x, y);
}

void MainWindow::getClientPosition(int& x, int& y) const {
    x = y = 0;
    if (mWindow != nullptr) SDL_GetWindowPosition(mWindow, &x, &y);
}

void MainWindow::show() {
    if (mWindow != nullptr) SDL_ShowWindow(mWindow);
}

void MainWindow::restore() {
    if (mWindow != nullptr) SDL_RestoreWindow(mWindow);
}

void MainWindow::minimize() {
    if (mWindow != nullptr) SDL_MinimizeWindow(mWindow);
}

void MainWindow::raise() {
    if (mWindow == nullptr) return;
    if ((SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(mWindow);
    SDL_RaiseWindow(mWindow);
}

void MainWindow::setCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void MainWindow::setScreenSaverAllowed(bool allowed) {
    if (allowed) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

void MainWindow::setTrackSizes(const MinMaxInfo& info) {
    if (mWindow == nullptr) return;
    SDL_SetWindowMinimumSize(mWindow, info.minWidth, info.minHeight);
    if (info.maxWidth > 0 && info.maxHeight > 0) SDL_SetWindowMaximumSize(mWindow, info.maxWidth, info.maxHeight);
}

void MainWindow::postQuitMessage(int code) {
    WindowMessage quit;
    quit.message = WM_QUIT;
    quit.wParam = static_cast<uint64_t>(code);
    mQueue.push_back(quit);
}

static int64_t packSize(int width, int height) {
    return static_cast<int64_t>((static_cast<uint32_t>(width) & 0xFFFF) | ((static_cast<uint32_t>(height) & 0xFFFF) << 16));
}

void MainWindow::translateEvents() {
    SDL_Event event;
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
            recordWheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
            break;
        case SDL_KEYDOWN:
            recordKeyDown(event.key.keysym.scancode);
            if (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0 && event.key.repeat == 0) {
                postMessage({WM_SYSCOMMAND, SC_KEYMENU, 13});
            }
            break;
        case SDL_MOUSEMOTION:
            if (!mMouseInside) mMouseInside = true;
            postMessage({WM_SETCURSOR, 0, HTCLIENT});
            break;
        case SDL_WINDOWEVENT:
            if (mWindow == nullptr || event.window.windowID != SDL_GetWindowID(mWindow)) break;
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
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
                postMessage({WM_SIZE, SIZE_RESTORED, packSize(event.window.data1, event.window.data2)});
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                postMessage({WM_SIZE, SIZE_MINIMIZED, 0});
                break;
            case SDL_WINDOWEVENT_MAXIMIZED: {
                int w = 0, h = 0;
                SDL_GetWindowSize(mWindow, &w, &h);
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
                postMessage({WM_SETCURSOR, 0, HTCAPTION});
                break;
            case SDL_WINDOWEVENT_CLOSE:
                postMessage({WM_CLOSE, 0, 0});
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
}

bool MainWindow::peekMessage(WindowMessage& message) {
    translateEvents();
    if (mQueue.empty()) return false;
    message = mQueue.front();
    mQueue.pop_front();
    return true;
}

void MainWindow::defaultProcedure(const WindowMessage& message) {
    switch (message.message) {
    case WM_CLOSE:
        if (!mDestroyed) {
            mDestroyed = true;
            postMessage({WM_DESTROY, 0, 0});
        }
        break;
    case WM_SYSCOMMAND:
        if (message.wParam == SC_RESTORE) restore();
        if (message.wParam == SC_MINIMIZE) minimize();
        break;
    default:
        break;
    }
}

}  // namespace QN::platform
