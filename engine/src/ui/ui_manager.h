#pragma once

#include <string>
#include <vector>

#include "mutex.h"
#include "singleton.h"

namespace QN {

class ILexBinder;

// Reads the frame's pointer and keyboard input for the UI and turns it into at most one
// UI event. PENDING(UI widgets): nothing receives the event yet.
class UIControllerPC {
public:
    UIControllerPC() = default;
    virtual ~UIControllerPC() = default;
    virtual void update();
};

// Owns the UI windows and updates them once per frame.
class UIManager : public Singleton<UIManager> {
public:
    // Registers the script commands "hide", "hideForcibly", "show" and "showForcibly".
    UIManager();
    ~UIManager() override;

    // The controller's input first, then every top-level widget, then the windows
    // marked for destruction are deleted.
    void update();

    // Script commands over a widget path; a path that names no widget does nothing.
    void hide(const std::string& path);
    void hideForcibly(const std::string& path);
    void show(const std::string& path);
    void showForcibly(const std::string& path);

    UIControllerPC* getController() const { return mController; }

private:
    void registerCommand(const char* name, void (UIManager::*member)(const std::string&));

    UIControllerPC* mController;
    Mutex mMutex;
    // The binders this manager registered, so that it removes only its own.
    std::vector<std::pair<std::string, ILexBinder*>> mCommands;
};

}  // namespace QN
