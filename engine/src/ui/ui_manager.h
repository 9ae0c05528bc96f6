#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "foundation/mutex.h"
#include "foundation/singleton.h"

namespace SG {
class ISceneNode;
}

namespace QN {

class CallbackList;
class ILexBinder;
class LuaScript;
class UICheckBox;
class UIController;
class UILabel;
class UIListView;
class UIProgressBar;
class UIScrollArea;
class UISceneList;
class UISprite;
class UITextEdit;
class UIWidget;

// Owns every top-level UI window, builds widget trees from Lua UI scripts, keeps the
// z-order of the shown windows, the input controller, the queue of deferred widget
// actions and the pointer capture.
class UIManager : public Singleton<UIManager> {
public:
    // Registers the script commands "hide", "hideForcibly", "show" and "showForcibly".
    UIManager();
    ~UIManager() override;
    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    // The controller's input first, then every window, then the widgets destroyed since
    // the last update are deleted.
    void update();
    // The shown windows, bottom first; then every drawn mark is cleared.
    void render();
    void clearRenderedFlags();

    // Builds the table's tree from the script; with no parent it becomes a window. A
    // script or table that cannot be opened is fatal; tryLoadUI logs and gives null.
    // An unknown or unavailable class gives null too.
    UIWidget* loadUI(const std::string& script, const std::string& table, UIWidget* parent,
                     const std::string& package);
    UIWidget* tryLoadUI(const std::string& script, const std::string& table, UIWidget* parent,
                        const std::string& package);
    // The tree of a table of a script already loaded; scriptName names it in messages
    // and in the check for scripts that include themselves.
    UIWidget* buildUI(LuaScript& script, const std::string& scriptName, const std::string& table, UIWidget* parent);

    void addWindow(UIWidget* widget);
    // 1 for null; otherwise the capture is cleared, the widget leaves its parent or the
    // windows, its subtree leaves the shown windows and the command queue, changes of
    // other widgets' states that move its values are dropped, and it is deleted at the
    // next update (or with the manager): 0.
    int destroyWidget(UIWidget* widget);
    void setWidgetParent(UIWidget* parent, UIWidget* widget);

    void onWidgetShown(UIWidget* widget);
    void onWidgetHidden(UIWidget* widget);
    // No shown modal window above the widget's window.
    bool isWidgetReachable(const UIWidget* widget);
    UIWidget* getTopShownWindow();

    // Deferred actions, run by the controller after its delivery.
    void queueCommand(CallbackList* commands);
    // Drops every queued entry of the list (a button about to go).
    void forgetCommand(const CallbackList* commands);
    // A pass over the commands queued so far; commands queued while it runs wait for the
    // next pass. nextCommand gives null when the pass is over.
    void beginCommandPass();
    CallbackList* nextCommand();
    size_t getQueuedCommandCount();

    bool setCapture(UIWidget* widget);
    void takeCapture(UIWidget* widget, bool exclusive);
    bool releaseCapture(UIWidget* widget);
    UIWidget* getCapturedWidget() const { return mCapturedWidget; }
    bool isCaptureExclusive() const { return mCaptureExclusive != 0; }

    UIController* getController() const { return mController; }
    std::string& getClickSoundName() { return mClickSound; }
    Mutex& getMutex() { return mMutex; }
    const std::vector<UIWidget*>& getWindows() const { return mWindows; }
    const std::vector<UIWidget*>& getShownWindows() const { return mShownWindows; }
    size_t getPendingDestructionCount() const { return mDestroyed.size(); }

    // Script commands over a widget name; the first widget of that name in the windows.
    void hide(const std::string& name);
    void hideForcibly(const std::string& name);
    void show(const std::string& name);
    void showForcibly(const std::string& name);

    // Keys of the open table, read by the widgets' load slots: the common keys, then the
    // class keys (a button applies the label keys of its own table to its caption).
    static void applyWidgetProperties(LuaScript& script, UIWidget* widget);
    static void applySpriteProperties(LuaScript& script, UISprite* sprite);
    static void applyLabelProperties(LuaScript& script, UILabel* label);
    static void applyProgressBarProperties(LuaScript& script, UIProgressBar* bar);
    static void applyScrollAreaProperties(LuaScript& script, UIScrollArea* area);
    static void applyCheckBoxProperties(LuaScript& script, UICheckBox* box);
    // The scroll-area keys of the same table go to the inner scroll area when the
    // builder makes it.
    static void applyListViewProperties(LuaScript& script, UIListView* list);
    static void applySceneListProperties(LuaScript& script, UISceneList* list);
    static void applyTextEditProperties(LuaScript& script, UITextEdit* edit);

private:
    UIWidget* buildFromScript(LuaScript& script, const std::string& scriptName, const std::string& table,
                              UIWidget* parent, bool fatal);
    UIWidget* createWidget(LuaScript& script, UIWidget* parent);
    UIWidget* buildClass(const std::string& className, const std::string& name, LuaScript& script, UIWidget* parent);
    // The node of a "scene" key: a node of an enclosing scene widget for "@parent" paths
    // (not owned), else the loaded scene file's root (owned); null is logged.
    SG::ISceneNode* loadSceneNode(LuaScript& script, UIWidget* parent, bool* owns);
    void loadRelated(LuaScript& script);
    void createDefaultChildren(LuaScript& script, UIWidget* widget);
    void createInnerScrollArea(LuaScript& script, UIListView* list);
    void loadStates(LuaScript& script, UIWidget* widget);
    void createState(LuaScript& script, UIWidget* widget, class UIState* state);
    void loadEvents(LuaScript& script, UIWidget* widget);
    void connectEvent(UIWidget* element, const std::string& slot, const std::string& command);
    void deleteDestroyed();
    void registerCommand(const char* name, void (UIManager::*member)(const std::string&));
    UIWidget* findInWindows(const std::string& name);

    std::vector<UIWidget*> mWindows;
    std::vector<UIWidget*> mShownWindows;
    UIController* mController;
    std::deque<CallbackList*> mCommandQueue;
    UIWidget* mCapturedWidget = nullptr;
    unsigned char mCaptureExclusive = 1;
    std::string mClickSound = "button_clicked_sound";
    Mutex mMutex;
    // The commands of the pass the controller is running.
    std::deque<CallbackList*> mCommandPass;
    // Detached, waiting for the next update to be deleted.
    std::vector<UIWidget*> mDestroyed;
    // The (script, table) pairs being built, outermost first.
    std::vector<std::pair<std::string, std::string>> mLoading;
    // The binders this manager registered, so that it removes only its own.
    std::vector<std::pair<std::string, ILexBinder*>> mCommands;
};

}  // namespace QN
