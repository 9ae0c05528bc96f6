#pragma once

#include <string>
#include <vector>

#include "ui_commands.h"

namespace QN {
class UIWidget;
}  // namespace QN

namespace HOG {

// The toolkit's showcase: the demo's first window with its related windows (help,
// settings, lists), loaded hidden and shown by the command "show:demo_window". It owns
// the commands their events call, so it lives as long as the windows.
class DemoWindows {
public:
    static constexpr const char* kScript = "demo_window_ui";
    static constexpr const char* kWindow = "demo_window";
    static constexpr const char* kSettingsWindow = "demo_settings";
    static constexpr int kListRows = 12;

    // Loads the windows; without their script there is nothing to show.
    DemoWindows();
    ~DemoWindows();
    DemoWindows(const DemoWindows&) = delete;
    DemoWindows& operator=(const DemoWindows&) = delete;

    QN::UIWidget* getWindow() const { return mWindow; }

    // "textEntered" of the name field: the greeting under it names the player.
    void greet();

private:
    void registerCommands();
    void unregisterCommands();
    void fillList();

    QN::UIWidget* mWindow = nullptr;
    std::vector<QN::UIWidget*> mRelated;
    UICommandSet mBinders;
};

}  // namespace HOG
