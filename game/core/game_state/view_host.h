// What views, triggers and the view database ask of the game. The game fills it in;
// tests fill it with their own. Without one, script calls yield 0 and the settings keep
// their defaults.
#pragma once

#include <string>

#include "transformation_controller.h"
#include "foundation/vector2.h"

class GameLuaState;

namespace QN {
class UIWidget;
}

namespace HOG {

struct GameMessage;
class GameMessageDispatcher;
class SceneStateJournal;
class View;
class ViewFactory;

class ViewHost {
public:
    virtual ~ViewHost() = default;

    // The one in use, or null.
    static ViewHost* get();
    static void set(ViewHost* host);

    virtual GameLuaState* getLuaState() = 0;
    virtual SceneStateJournal* getSceneStateJournal() = 0;
    virtual ViewFactory* getViewFactory() = 0;
    // "globalTriggersScale", "closeupSystemScale" and "inventoryPanelHeight" of the game's
    // configuration.
    virtual float getGlobalTriggersScale() const { return 1.0f; }
    virtual float getCloseupSystemScale() const { return 1.0f; }
    virtual float getInventoryPanelHeight() const { return 150.0f; }
    // The current player profile plays in hard mode (no trigger glows).
    virtual bool isHardMode() const { return false; }
    // To every listener of the game's dispatcher.
    virtual void sendMessage(const GameMessage& message) = 0;
    // The game's dispatcher, for extensions that listen to its messages; null without one.
    virtual GameMessageDispatcher* getMessageDispatcher() { return nullptr; }

    // A view's own window (script, table, no parent, package "default"), marked owner-drawn;
    // null when it cannot be built. Called on the streaming thread too.
    virtual QN::UIWidget* loadViewWindow(const char* /*script*/, const char* /*table*/) { return nullptr; }
    // False when the UI manager refuses.
    virtual bool destroyViewWindow(QN::UIWidget* /*window*/) { return true; }
    virtual std::string getViewWindowName(QN::UIWidget* /*window*/) { return std::string(); }
    virtual void setViewWindowEnabled(QN::UIWidget* /*window*/, bool /*enabled*/) {}
    // The view closed if it is still the top view: the game does it later in the same
    // frame, outside every view's lock (the caller may hold its own view's), and refuses
    // while it is busy or view changes are locked, so a caller that needs it asks again.
    virtual void requestCloseActiveView(View* /*view*/) {}
    // The in-game interface (HUD, inventory panel and the screens it owns) shown or hidden.
    virtual void setInterfaceVisible(bool /*visible*/) {}
    // The clock of the views' double-clicks, handed to each view's camera controller when
    // the view loads; null keeps the controller's own wall clock.
    virtual TransformationController::Stopwatch* getViewStopwatch() { return nullptr; }
};

// Null-safe reads of the host.
GameLuaState* hostLuaState();
float hostGlobalTriggersScale();
float hostCloseupSystemScale();
float hostInventoryPanelHeight();
// The platform resolution of the configuration; (0,0) without one.
QN::Vector2<float> workspaceSize();

}  // namespace HOG
