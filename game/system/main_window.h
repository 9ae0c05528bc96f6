// The program's start and its main window on the platform layer: one instance, size and modes, window procedure.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_system.h"
#include "foundation/vector2.h"

class Application;

// The mode the user wants, and the mode the window has now; the idle pass makes the
// second follow the first.
extern uint8_t gFullscreenRequested;
extern uint8_t gFullscreenApplied;
// Bit 2: the window is active; bit 4: the application owns the foreground; bit 8: the
// non-client area is drawn active. The application is re-activated only at 14.
extern uint32_t gFocusFlags;
extern QN::Vector2<int> gMaxTrackSize;
extern QN::Vector2<int> gDesktopResolution;
// The program folder followed by "/media/".
extern std::string gContentDirectory;
extern Application* gApplication;

// A state WinMain enters once the application has started, when set (for test programs:
// no menu leads into "Game" yet).
extern const char* gFirstState;

int WinMain(void* instance, void* previousInstance, char* commandLine, int showCommand);

bool isAnotherInstanceRunning();
void initDataPaths();
void createMemoryManager();
void createMainWindow();
void computeWindowSize(QN::Vector2<int>* outPosition, QN::Vector2<int>* outClientSize,
                       QN::Vector2<int>* outWindowSize);
void resetWindow(bool resetDevice, bool recentre);
void windowSizeChanged(int width, int height);
void checkDesktopResolution();
void runMessageLoop();
int64_t wndProc(QN::platform::MainWindow* window, const QN::platform::WindowMessage& message);

// What the window sizing rules work from.
struct WindowSizeInput {
    bool fullscreen = false;
    QN::Vector2<int> resolution;  // the current platform's
    int fitType = 0;
    float minimalAspect = 1.33f;
    QN::platform::DisplayMetrics metrics;
};

// The sizing rules themselves; every output is optional. maxTrackSize is the window size
// (the client size in full screen), or (0, 0) when that output was not asked for.
void computeWindowSize(const WindowSizeInput& input, QN::Vector2<int>* outPosition, QN::Vector2<int>* outClientSize,
                       QN::Vector2<int>* outWindowSize, QN::Vector2<int>* outMaxTrackSize);

// One pass of the message loop: one message, or an idle pass. False once the loop ends.
bool runMessageLoopPass();

// The display the sizing rules see; null reads the real one. For running without a display.
void setDisplayMetricsOverride(const QN::platform::DisplayMetrics* metrics);
QN::platform::DisplayMetrics currentDisplayMetrics();
