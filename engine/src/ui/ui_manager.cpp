/*
 * Builds widget trees from Lua tables and keeps the top-level windows of the program. loadUI,
 * tryLoadUI and buildUI meet in buildFromScript, which guards against loops and has createWidget
 * build a widget with its children, states and events. mWindows holds the windows, while
 * mShownWindows holds their drawing order, last on top. Destroyed widgets are detached at once but
 * deleted at the end of update, so pointers in use during a frame stay valid. Callback lists wait
 * in a queue that is handed out in passes. Methods call one another while holding mMutex, so its
 * owner must be able to lock it again.
 */
#include "ui/ui_manager.h"

#include <algorithm>
#include <memory>

#include "drawing/fast_sprite.h"
#include "drawing/sprite.h"
#include "foundation/fatal_error.h"
#include "foundation/lex_binder.h"
#include "foundation/log_system.h"
#include "data_readers/lua_data_file.h"
#include "foundation/singleton.h"
#include "drawing/sprite_manager.h"
#include "foundation/timer_manager.h"
#include "particles/particle_system.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "ui/callback_list.h"
#include "ui/ui_button.h"
#include "ui/ui_check_box.h"
#include "ui/ui_controller.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_particle_fx.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"
#include "ui/ui_state.h"
#include "ui/ui_text_edit.h"
#include "ui/ui_widget.h"

namespace QN {

namespace {

const char* const kSource = "ui_manager";

// Deeper nesting of "instance" and "related" scripts than this is taken for a loop.
constexpr size_t kMaxScriptNesting = 32;

[[noreturn]] void fail(const std::string& text) { reportAssert("QN", text, kSource, __LINE__); }

template <typename T>
void eraseFirst(std::vector<T*>& list, const T* item) {
    auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end()) list.erase(found);
}

// Runs body on each table of the list at key; non-table entries are passed over.
template <typename Body>
void forEachTable(LuaScript& script, const char* key, Body body) {
    // While body runs, the script stands inside the entry, so keys are read from that entry. body
    // must close whatever tables it opens, or the closes here would leave the wrong level. A
    // return inside body ends one entry, not the loop.
    if (!script.openTable(key)) return;
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        if (!script.openCurrentTable()) continue;
        body();
        script.closeTable();
    }
    script.closeTable();
}

// The getter's result is dropped, so callers test for an empty string, and a missing key counts
// the same as an empty one.
std::string readString(LuaScript& script, const char* key) {
    std::string value;
    script.getString(key, &value);
    return value;
}

// The "fontPreset" key ("file:table"); true with the preset holding one font reference.
bool readFontPreset(LuaScript& script, UIFontManager* fonts, FontPreset* preset) {
    std::string text;
    if (fonts == nullptr || !script.getString("fontPreset", &text)) return false;
    // Split at the first colon: "menu:title" gives file "menu" and table "title", while "a:b:c"
    // gives table "b:c". Without a colon the key is ignored. The caller owns the reference in the
    // preset and must pass it on or release it.
    const size_t colon = text.find(':');
    return colon != std::string::npos &&
           fonts->loadFontPreset(text.substr(0, colon).c_str(), text.substr(colon + 1).c_str(), preset) == 0;
}

// The widget itself or one of its descendants.
bool inSubtree(const UIWidget* root, const UIWidget* widget) {
    return widget != nullptr && (widget == root || root->isDescendant(widget));
}

// State changes keep pointers into their target widget, so those aimed at a widget about to go are
// removed from the whole tree below this one; otherwise a state running later would write to freed
// memory.
void dropChangesTargeting(UIWidget* widget, const UIWidget* gone) {
    for (auto& entry : widget->getStates()) {
        entry.second->removeChangesTargeting([gone](UIWidget* target) { return inSubtree(gone, target); });
    }
    for (UIWidget* child : widget->getChildren()) dropChangesTargeting(child, gone);
}

// Every list a queued click may sit in.
void collectCallbackLists(UIWidget* widget, std::vector<const CallbackList*>& lists) {
    if (widget->getType() == UIWidget::kTypeButton) lists.push_back(static_cast<UIButton*>(widget)->getListeners());
    if (widget->getType() == UIWidget::kTypeTextEdit) lists.push_back(static_cast<UITextEdit*>(widget)->getListeners());
    for (UIWidget* child : widget->getChildren()) collectCallbackLists(child, lists);
}

}  // namespace

UIManager::UIManager() : mController(new UIPCController()) {
    mMutex.init(1);
    // Makes the four methods callable by name from bound commands. The binders point to this
    // manager, so the destructor unregisters them.
    registerCommand("hide", &UIManager::hide);
    registerCommand("hideForcibly", &UIManager::hideForcibly);
    registerCommand("show", &UIManager::show);
    registerCommand("showForcibly", &UIManager::showForcibly);
}

UIManager::~UIManager() {
    {
        ScopedLock lock(&mMutex);
        deleteDestroyed();
        // The member list is emptied before its windows are deleted, so a widget destructor that
        // calls back into the manager finds no window that is already gone.
        std::vector<UIWidget*> windows;
        windows.swap(mWindows);
        mShownWindows.clear();
        mCapturedWidget = nullptr;
        for (UIWidget* window : windows) delete window;
        mCommandQueue.clear();
        mCommandPass.clear();
    }
    LexBindedFunctionManager* binders = LexBindedFunctionManager::getInstancePtr();
    if (binders != nullptr) {
        for (const auto& command : mCommands) binders->unregisterFunction(command.first, command.second);
    }
    delete mController;
}

void UIManager::registerCommand(const char* name, void (UIManager::*member)(const std::string&)) {
    ILexBinder* binder = new LexBinder1<const std::string&, UIManager>(this, member);
    if (LexBindedFunctionManager::getInstance()->registerFunction(name, binder)) mCommands.emplace_back(name, binder);
}

// ---------------------------------------------------------------------------------------
// Frame

void UIManager::update() {
    mController->update();
    ScopedLock lock(&mMutex);
    const float delta = TimerManager::getInstance()->getDelta();
    // A copy, because a widget's update may open, move or destroy windows. One destroyed during
    // the loop may still be updated from the copy; it stays allocated until deleteDestroyed runs
    // after the loop.
    const std::vector<UIWidget*> windows = mWindows;
    for (UIWidget* window : windows) window->update(delta);
    deleteDestroyed();
}

void UIManager::render() {
    ScopedLock lock(&mMutex);
    // Back to front, so the last window covers the others. The list is walked directly, unlike in
    // update: drawing must not show, destroy or reparent a window.
    for (UIWidget* window : mShownWindows) window->render(false);
    clearRenderedFlags();
}

void UIManager::clearRenderedFlags() {
    ScopedLock lock(&mMutex);
    for (UIWidget* window : mWindows) window->clearDrawnMark(true);
}

// ---------------------------------------------------------------------------------------
// Windows and their lists

void UIManager::addWindow(UIWidget* widget) {
    if (widget == nullptr) return;
    ScopedLock lock(&mMutex);
    // An instance built without a parent is a window already.
    if (std::find(mWindows.begin(), mWindows.end(), widget) == mWindows.end()) mWindows.push_back(widget);
    // Must follow the insertion above, since onWidgetShown gives no place in the z-order to a
    // widget missing from mWindows.
    if (widget->isVisible()) onWidgetShown(widget);
}

int UIManager::destroyWidget(UIWidget* widget) {
    if (widget == nullptr) return 1;
    ScopedLock lock(&mMutex);
    mCapturedWidget = nullptr;
    // A widget already waiting, or lying under one that waits, will be deleted with it; listing it
    // again would delete it twice. The reverse order works too: a child destroyed before its
    // parent has left the parent's children, so the two are deleted separately.
    for (UIWidget* pending : mDestroyed) {
        if (inSubtree(pending, widget)) return 0;
    }
    if (UIWidget* parent = widget->getParent()) {
        parent->removeChild(widget);
    } else {
        eraseFirst(mWindows, widget);
    }
    mShownWindows.erase(std::remove_if(mShownWindows.begin(), mShownWindows.end(),
                                       [widget](UIWidget* shown) { return inSubtree(widget, shown); }),
                        mShownWindows.end());
    std::vector<const CallbackList*> lists;
    collectCallbackLists(widget, lists);
    // The command queues hold bare pointers to these lists, which go away with their widgets, so
    // clicks still waiting are dropped.
    for (const CallbackList* list : lists) forgetCommand(list);
    for (UIWidget* window : mWindows) dropChangesTargeting(window, widget);
    mDestroyed.push_back(widget);
    return 0;
}

// Deleting a widget may call destroyWidget for others, which appends to mDestroyed. Swapping the
// list out keeps the inner loop's iterators valid, and the outer loop repeats until nothing new
// arrives. Callers hold the lock.
void UIManager::deleteDestroyed() {
    while (!mDestroyed.empty()) {
        std::vector<UIWidget*> destroyed;
        destroyed.swap(mDestroyed);
        for (UIWidget* widget : destroyed) delete widget;
    }
}

void UIManager::setWidgetParent(UIWidget* parent, UIWidget* widget) {
    if (widget == nullptr) return;
    ScopedLock lock(&mMutex);
    // Detached first, so that a widget moved under its own parent stays a child of it.
    if (UIWidget* old = widget->getParent()) {
        old->removeChild(widget);
    } else {
        eraseFirst(mWindows, widget);
        eraseFirst(mShownWindows, widget);
    }
    if (parent != nullptr) {
        parent->addChild(widget);
    } else {
        // Without a parent the widget becomes a window; a visible one goes through onWidgetShown
        // and lands on top.
        addWindow(widget);
    }
}

void UIManager::onWidgetShown(UIWidget* widget) {
    ScopedLock lock(&mMutex);
    // Only windows take part in the z-order; a child is drawn by its parent.
    if (widget != nullptr && widget->getParent() == nullptr &&
        std::find(mWindows.begin(), mWindows.end(), widget) != mWindows.end()) {
        // Moved to the end even when already listed: with A, B, C shown, showing A gives B, C, A.
        eraseFirst(mShownWindows, widget);
        mShownWindows.push_back(widget);
    }
    mController->onWindowChanged(widget);
}

// The hidden window keeps its place in mShownWindows, and the searches through that list skip it
// by isVisible. The controller gets the topmost window still visible, or null.
void UIManager::onWidgetHidden(UIWidget* /*widget*/) {
    ScopedLock lock(&mMutex);
    mController->onWindowChanged(getTopShownWindow());
}

// Searches from the top down. A window is compared before its modality is checked, so a modal one
// does not block itself: with A, modal B and C from bottom to top, widgets of C and B are
// reachable, those of A are not. Visibility is checked for the windows, not for the widget.
bool UIManager::isWidgetReachable(const UIWidget* widget) {
    if (widget == nullptr) return false;
    // The shown windows are top-level, so the widget's root names its window.
    const UIWidget* root = widget;
    while (root->getParent() != nullptr) root = root->getParent();
    ScopedLock lock(&mMutex);
    for (auto it = mShownWindows.rbegin(); it != mShownWindows.rend(); ++it) {
        UIWidget* window = *it;
        if (!window->isVisible()) continue;
        if (window == root) return true;
        if (window->isModal()) return false;
    }
    return false;
}

UIWidget* UIManager::getTopShownWindow() {
    ScopedLock lock(&mMutex);
    for (auto it = mShownWindows.rbegin(); it != mShownWindows.rend(); ++it) {
        if ((*it)->isVisible()) return *it;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Commands and capture

void UIManager::queueCommand(CallbackList* commands) {
    if (commands == nullptr) return;
    ScopedLock lock(&mMutex);
    mCommandQueue.push_back(commands);
}

void UIManager::forgetCommand(const CallbackList* commands) {
    ScopedLock lock(&mMutex);
    mCommandQueue.erase(std::remove(mCommandQueue.begin(), mCommandQueue.end(), commands), mCommandQueue.end());
    mCommandPass.erase(std::remove(mCommandPass.begin(), mCommandPass.end(), commands), mCommandPass.end());
}

// Moves the waiting lists behind any left over from the last pass. What gets queued while a pass
// runs stays in mCommandQueue until the next call, so a command that queues itself again cannot
// keep one pass going for ever.
void UIManager::beginCommandPass() {
    ScopedLock lock(&mMutex);
    mCommandPass.insert(mCommandPass.end(), mCommandQueue.begin(), mCommandQueue.end());
    mCommandQueue.clear();
}

CallbackList* UIManager::nextCommand() {
    ScopedLock lock(&mMutex);
    if (mCommandPass.empty()) return nullptr;
    // Once taken, the list is out of forgetCommand's reach. destroyWidget puts off the deletion,
    // so a command that destroys its own widget does not free the list on the spot.
    CallbackList* commands = mCommandPass.front();
    mCommandPass.pop_front();
    return commands;
}

size_t UIManager::getQueuedCommandCount() {
    ScopedLock lock(&mMutex);
    return mCommandQueue.size() + mCommandPass.size();
}

// The first holder wins: a second call is refused until the capture is released, even for the same
// widget. takeCapture replaces the holder without asking.
bool UIManager::setCapture(UIWidget* widget) {
    ScopedLock lock(&mMutex);
    if (mCapturedWidget != nullptr) return false;
    mCapturedWidget = widget;
    mCaptureExclusive = 0;
    return true;
}

void UIManager::takeCapture(UIWidget* widget, bool exclusive) {
    ScopedLock lock(&mMutex);
    mCapturedWidget = widget;
    mCaptureExclusive = exclusive ? 1 : 0;
}

bool UIManager::releaseCapture(UIWidget* widget) {
    ScopedLock lock(&mMutex);
    // Lets a widget call this without knowing whether it holds the capture; another holder is not
    // disturbed. mCaptureExclusive stays as it was and is written anew by the next capture.
    if (mCapturedWidget == nullptr || mCapturedWidget != widget) return false;
    mCapturedWidget = nullptr;
    return true;
}

// Goes by the order of mWindows, not by what lies on top, and takes the first match. Hidden
// windows are searched too, which is what lets show find them. Callers hold the lock; a name found
// nowhere makes the four commands do nothing.
UIWidget* UIManager::findInWindows(const std::string& name) {
    for (UIWidget* window : mWindows) {
        if (UIWidget* found = window->findChild(name)) return found;
    }
    return nullptr;
}

void UIManager::hide(const std::string& name) {
    ScopedLock lock(&mMutex);
    if (UIWidget* widget = findInWindows(name)) widget->hide();
}

void UIManager::hideForcibly(const std::string& name) {
    ScopedLock lock(&mMutex);
    if (UIWidget* widget = findInWindows(name)) widget->hideForcibly();
}

void UIManager::show(const std::string& name) {
    ScopedLock lock(&mMutex);
    if (UIWidget* widget = findInWindows(name)) widget->show();
}

void UIManager::showForcibly(const std::string& name) {
    ScopedLock lock(&mMutex);
    if (UIWidget* widget = findInWindows(name)) widget->showForcibly();
}

// ---------------------------------------------------------------------------------------
// Loading

UIWidget* UIManager::loadUI(const std::string& scriptName, const std::string& table, UIWidget* parent,
                            const std::string& package) {
    LuaScript script;
    if (!script.load(scriptName.c_str(), package.c_str())) {
        fail(formatString("Failed to load ui script %s: %s", scriptName.c_str(), script.getError().c_str()));
    }
    return buildFromScript(script, scriptName, table, parent, true);
}

// Forgives a script that does not load and a missing top table. Errors further in, such as a
// missing "id" or a nested script that does not load, still end in fail.
UIWidget* UIManager::tryLoadUI(const std::string& scriptName, const std::string& table, UIWidget* parent,
                               const std::string& package) {
    LuaScript script;
    if (!script.load(scriptName.c_str(), package.c_str())) {
        log("Failed to load ui script %s: %s", scriptName.c_str(), script.getError().c_str());
        return nullptr;
    }
    return buildFromScript(script, scriptName, table, parent, false);
}

// The caller has loaded the script already; scriptName serves for messages and for the loop check,
// so it must name that script for the check to work.
UIWidget* UIManager::buildUI(LuaScript& script, const std::string& scriptName, const std::string& table,
                             UIWidget* parent) {
    return buildFromScript(script, scriptName, table, parent, true);
}

UIWidget* UIManager::buildFromScript(LuaScript& script, const std::string& scriptName, const std::string& table,
                                     UIWidget* parent, bool fatal) {
    // Windows are built on the streaming thread too; the chain of scripts being built is
    // kept under the lock with everything else.
    ScopedLock lock(&mMutex);
    // A script whose "instance" or "related" leads back to itself would never end.
    for (const auto& loading : mLoading) {
        if (loading.first == scriptName && loading.second == table) {
            fail(formatString("UI table %s of %s includes itself", table.c_str(), scriptName.c_str()));
        }
    }
    if (mLoading.size() >= kMaxScriptNesting) {
        fail(formatString("UI scripts nest deeper than %d levels at table %s of %s", static_cast<int>(kMaxScriptNesting),
                          table.c_str(), scriptName.c_str()));
    }
    if (!script.openTable(table.c_str())) {
        std::string text = formatString("Failed to load UI table %s from %s", table.c_str(), scriptName.c_str());
        if (fatal) fail(text);
        log("%s", text.c_str());
        return nullptr;
    }
    mLoading.emplace_back(scriptName, table);
    UIWidget* widget = createWidget(script, parent);
    mLoading.pop_back();
    script.closeTable();
    if (widget != nullptr && parent == nullptr) addWindow(widget);
    return widget;
}

UIWidget* UIManager::createWidget(LuaScript& script, UIWidget* parent) {
    // Related tables become windows of their own and come first, so a visible one starts below the
    // window being built.
    loadRelated(script);
    std::string name;
    if (!script.getString("id", &name)) fail("Failed to read UI identity");
    std::string className;
    if (!script.getString("class", &className)) fail("Failed to read UI class name");
    const std::string instance = readString(script, "instance");

    UIWidget* widget = nullptr;
    // An instance is written "#file:table": in "#dialogs:ok" the colon is at 8, which gives file
    // "dialogs" and table "ok". That table is built in full first, then the widget is renamed and
    // loaded again from the current one, so keys given here override the shared ones. "class" must
    // be present but is not used on this path.
    if (!instance.empty() && instance[0] == '#') {
        const size_t colon = instance.find(':');
        const std::string file = colon == std::string::npos ? std::string() : instance.substr(1, colon - 1);
        const std::string table = colon == std::string::npos ? std::string() : instance.substr(colon + 1);
        if (file.empty() || table.empty()) fail("Bad url specified in UI");
        widget = loadUI(file, table, parent, "default");
        if (widget == nullptr) return nullptr;
        widget->setName(name);
        widget->load(script);
    } else {
        widget = buildClass(className, name, script, parent);
        if (widget == nullptr) return nullptr;
        widget->load(script);
        if (parent != nullptr) parent->addChild(widget);
    }

    // The order matters from here on. The caption takes its default place from the number of
    // children, states and events look up their targets by name, and the default hide state comes
    // after the scripted states. A child of an unknown class yields null and is left out.
    forEachTable(script, "childs", [&] { createWidget(script, widget); });
    createDefaultChildren(script, widget);
    loadStates(script, widget);
    loadEvents(script, widget);
    widget->createDefaultHideState();

    std::string initial;
    // A widget that is not interactive starts disabled, whatever "initialState" says.
    if (!widget->isInteractive()) {
        widget->setStateImmediately("onDisable");
    } else if (script.getString("initialState", &initial)) {
        widget->setStateImmediately(initial);
    }
    return widget;
}

// Takes mainly the keys a constructor needs; the rest is read by load, which createWidget calls on
// the result. A null return makes createWidget drop the entry with its children.
UIWidget* UIManager::buildClass(const std::string& className, const std::string& name, LuaScript& script,
                                UIWidget* parent) {
    if (className == "UIWidget") return new UIWidget(name, parent);
    if (className == "UILabel") return new UILabel(name, parent);
    if (className == "UIButton") return new UIButton(name, parent);
    if (className == "UIProgressBar") return new UIProgressBar(name, parent);
    if (className == "UIScrollArea") return new UIScrollArea(name, parent);
    if (className == "UICheckBox") return new UICheckBox(name, parent);
    if (className == "UIListView") return new UIListView(name, parent);
    if (className == "UISceneList") {
        // A scene that does not load leaves no "#list" to find: the list's own fatal error.
        const std::string scene = readString(script, "scene");
        SG::ISceneNode* root = scene.empty() ? nullptr : SG::loadScene(scene.c_str());
        const int kind = readString(script, "type") == "book" ? UISceneList::kBook : UISceneList::kStrip;
        return new UISceneList(name, root, kind, true, parent);
    }
    if (className == "UITextEdit") return new UITextEdit(name, parent);
    if (className == "UISprite") {
        const std::string image = readString(script, "imagename");
        const std::string table = readString(script, "tablename");
        std::string package = readString(script, "package");
        if (package.empty()) package = "default";
        FastSprite* sprite = nullptr;
        if (!image.empty() && !table.empty()) {
            sprite = SpriteManager<FastSprite>::getInstance()->loadSprite(image.c_str(), table.c_str(), package.c_str());
        }
        return new UISprite(name, sprite, parent, true);
    }
    if (className == "UISceneNode") {
        bool owns = false;
        SG::ISceneNode* node = loadSceneNode(script, parent, &owns);
        auto* widget = new UISceneNode(name, node, parent, owns);
        Vector2<float> scale;
        if (!script.getVector2("scale", &scale)) scale = Vector2<float>(1.0f, 1.0f);
        widget->setScale(scale.x, scale.y);
        return widget;
    }
    if (className == "UIParticleFX") {
        std::string file;
        if (!script.getString("filename", &file)) fail("Failed to read filename for UIParticleFX");
        // A missing effect file is logged by the reader; the widget then shows nothing.
        ParticleSystem* particles = ParticleSystem::getInstancePtr();
        return new UIParticleFX(name, particles != nullptr ? particles->createEffect(file, false) : nullptr, parent);
    }
    log("ERROR: UIManager: unknown class '%s' of widget '%s'; the widget and its children are skipped",
        className.c_str(), name.c_str());
    return nullptr;
}

SG::ISceneNode* UIManager::loadSceneNode(LuaScript& script, UIWidget* parent, bool* owns) {
    const std::string scene = readString(script, "scene");
    SG::ISceneNode* node = nullptr;
    *owns = false;
    if (scene.find("@parent") != std::string::npos) {
        // A node of an enclosing scene: the nearest scene-node ancestor that has the path.
        const std::string path = scene.size() > 7 ? scene.substr(7) : std::string();
        // The seven characters of "@parent" are cut off: "@parent/door" searches for "/door".
        // Ancestors of other types, and scene nodes without the path, are passed over. The node
        // found belongs to the enclosing scene, so owns stays false; a scene loaded below is
        // reported as owned.
        for (UIWidget* up = parent; up != nullptr && node == nullptr; up = up->getParent()) {
            if (up->getType() != UIWidget::kTypeSceneNode) continue;
            if (SG::ISceneNode* root = static_cast<UISceneNode*>(up)->getNode()) node = root->findByPath(path.c_str());
        }
    } else {
        node = SG::loadScene(scene.c_str());
        *owns = node != nullptr;
    }
    if (node == nullptr) log("ERROR: Can't load scene node from %s!", scene.c_str());
    return node;
}

// The returned widget is not needed: with a null parent, buildFromScript has put it among the
// windows. An entry without "filename" or "id" is skipped, but one that fails to load is fatal.
void UIManager::loadRelated(LuaScript& script) {
    forEachTable(script, "related", [&] {
        const std::string file = readString(script, "filename");
        const std::string table = readString(script, "id");
        if (!file.empty() && !table.empty()) loadUI(file, table, nullptr, "default");
    });
}

void UIManager::createDefaultChildren(LuaScript& script, UIWidget* widget) {
    if (widget->getType() == UIWidget::kTypeListView) {
        createInnerScrollArea(script, static_cast<UIListView*>(widget));
        return;
    }
    if (widget->getType() != UIWidget::kTypeButton && widget->getType() != UIWidget::kTypeCheckBox &&
        widget->getType() != UIWidget::kTypeTextEdit) {
        return;
    }
    int32_t order = 0;
    if (!script.getInt("captionOrder", &order)) order = static_cast<int32_t>(widget->getChildren().size());
    UIWidget* found = widget->findChild("caption");
    // A "caption" of another type is left alone, and no second one is made.
    UILabel* caption = found != nullptr && found->getType() == UIWidget::kTypeLabel ? static_cast<UILabel*>(found) : nullptr;
    const bool created = found == nullptr;
    if (created) caption = new UILabel("caption", widget);
    if (caption == nullptr) return;
    // Also done for a caption the script declared, so its own size and alignment give way. The
    // label keys are then read from the outer widget's table, whose "text", "font" or "halign"
    // thus reach the caption.
    caption->setSize(widget->getContentSize());
    caption->setHAlign(1);
    caption->setVAlign(1);
    caption->setWordWrap(false);
    applyLabelProperties(script, caption);
    if (!created) return;
    caption->createDefaultIdleState();
    // It hides with its button: a button with a hide state of its own never passes the
    // default one down to its children.
    caption->setHideStateDuration(widget->getHideStateDuration());
    caption->createDefaultHideState();
    // A negative order would be refused; such a caption goes last.
    if (caption->getParent() == widget && widget->insertChild(caption, order < 0 ? INT32_MAX : order) != 0) {
        widget->addChild(caption);
    }
}

void UIManager::createInnerScrollArea(LuaScript& script, UIListView* list) {
    UIWidget* found = list->findChild("childScrollArea");
    UIScrollArea* area = nullptr;
    if (found == nullptr) {
        area = new UIScrollArea("childScrollArea", list);
    } else if (found->getParent() == list) {
        // One the script declared itself is the row container too, so such a list
        // still takes rows.
        area = dynamic_cast<UIScrollArea*>(found);
    }
    // Null when the name belongs to a widget deeper down or of another class; the list then gets
    // no scroll area here, and without one addItem returns null.
    if (area == nullptr) return;
    applyScrollAreaProperties(script, area);
    if (found == nullptr) area->createDefaultIdleState();
    list->setScrollArea(area);
}

void UIManager::loadStates(LuaScript& script, UIWidget* widget) {
    forEachTable(script, "states", [&] {
        std::string name;
        if (!script.getString("id", &name)) return;
        if (!script.openTable("propertyChanges")) return;
        UIState* state = new UIState(name);
        for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
            if (!script.openCurrentTable()) continue;
            createState(script, widget, state);
            script.closeTable();
        }
        script.closeTable();
        // A state without a single usable change is deleted; any other passes to the widget.
        if (state->hasChanges()) {
            widget->addState(name, state);
        } else {
            delete state;
        }
    });
    if (UIState* current = widget->getCurrentState()) current->finish();
}

void UIManager::createState(LuaScript& script, UIWidget* widget, UIState* state) {
    const std::string targetName = readString(script, "target");
    const std::string property = readString(script, "property");
    // Targets are found by name now and kept as pointers, so they must exist already; an unknown
    // name costs one change, not the state.
    UIWidget* target = widget->findChild(targetName);
    if (target == nullptr) {
        log("ERROR: UIManager::createState bad target widget specified '%s', widget '%s'", targetName.c_str(),
            widget->getName().c_str());
        return;
    }
    float duration = 0.0f;
    script.getFloat("duration", &duration);
    if (property == "transparency") {
        float value = 0.0f;
        script.getFloat("value", &value);
        // The change works on the target's own field through a pointer; the target passed last
        // lets removeChangesTargeting find it when that widget goes.
        state->addChange(new UIState::PropertyChange<float>(widget, target->alphaTarget(), value, duration, target));
    } else if (property == "offset") {
        Vector2<float> value;
        script.getVector2("value", &value);
        state->addChange(
            new UIState::PropertyChange<Vector2<float>>(widget, target->offsetTarget(), value, duration, target));
    } else if (property == "color") {
        Color value;
        script.getColor("value", &value);
        state->addChange(new UIState::PropertyChange<Color>(widget, target->colorTarget(), value, duration, target));
    } else if (property == "scale" && target->getType() == UIWidget::kTypeSprite) {
        // The type check in the condition is what makes the cast to UISprite valid; "scale" on
        // other widgets ends in the log below.
        Vector2<float> value;
        script.getVector2("value", &value);
        state->addChange(new UIState::PropertyChange<Vector2<float>>(
            widget, static_cast<UISprite*>(target)->scaleTarget(), value, duration, target));
    } else {
        log("ERROR: UIManager::createState bad property change specified '%s', widget '%s'", property.c_str(),
            widget->getName().c_str());
    }
}

void UIManager::loadEvents(LuaScript& script, UIWidget* widget) {
    forEachTable(script, "events", [&] {
        // Looked up after the caption exists, so an event can name it too; an element not found is
        // skipped without a log.
        UIWidget* element = widget->findChild(readString(script, "element"));
        if (element != nullptr) connectEvent(element, readString(script, "slot"), readString(script, "command"));
    });
}

void UIManager::connectEvent(UIWidget* element, const std::string& slot, const std::string& command) {
    std::string name;
    std::vector<std::string> arguments;
    // The split serves just the length check: a name shorter than two characters connects nothing.
    // The whole text with its arguments goes to createLexBindedFunction.
    splitCommand(command, name, arguments);
    if (name.size() < 2) return;
    if (LexBindedFunction* function = createLexBindedFunction(command)) element->connect(slot, function);
}

// ---------------------------------------------------------------------------------------
// Property readers

void UIManager::applyWidgetProperties(LuaScript& script, UIWidget* widget) {
    // Keys present are applied and missing ones mostly leave the widget as it is, so a second load
    // over an instance changes what it names. The custom content rect is the exception, see below.
    Vector2<float> position;
    if (script.getVector2("position", &position)) widget->setPosition(position);
    bool flag = false;
    if (script.getBool("modal", &flag)) widget->setModal(flag);
    float duration = 0.0f;
    if (script.getFloat("hideStateDuration", &duration)) {
        widget->setHideStateDuration(duration);
        // Reaches the children that exist now: those of an instance do, while the "childs" of a
        // plain widget are built after load.
        for (UIWidget* child : widget->getChildren()) child->setHideStateDuration(duration);
    }
    Rect rect;
    const bool custom = script.getRect("customClientRect", &rect);
    if (custom) widget->setCustomContentRect(rect);
    // Switched off when "customClientRect" is missing, also on an instance that had it.
    // "enableCustomContentRect" and "customContentRect" are read further down and so have the last
    // word.
    widget->enableCustomContentRect(custom);
    if (script.getBool("enabled", &flag)) widget->setEnabled(flag);
    if (script.getBool("notSelecting", &flag)) widget->setSelectable(!flag);
    int32_t number = 0;
    if (script.getInt("tabOrder", &number)) widget->setTabOrder(number);
    uint8_t key = 0;
    if (script.getByte("hotkey", &key)) widget->setHotkey(key);
    if (script.getInt("defaultChildTabOrder", &number)) widget->setDefaultChildTabOrder(number);
    if (script.getInt("tabNavigation", &number)) widget->setTabNavigation(number);
    if (script.getInt("processMessageReturnValue", &number)) widget->setProcessMessageReturnValue(number);
    if (script.getBool("enableCustomContentRect", &flag)) widget->enableCustomContentRect(flag);
    if (script.getRect("customContentRect", &rect)) widget->setCustomContentRect(rect);
}

void UIManager::applySpriteProperties(LuaScript& script, UISprite* widget) {
    FastSprite* sprite = widget->getSprite();
    Vector2<float> size;
    // Falls back to the sprite's own size, or without a sprite to the size kept by the base class,
    // past any override in UISprite.
    if (!script.getVector2("size", &size)) size = sprite != nullptr ? sprite->getSize() : widget->UIWidget::getSize();
    if (sprite != nullptr) sprite->setSize(size);
    widget->setSize(size);
    Color color;
    if (sprite != nullptr && script.getColor("color", &color)) widget->setBaseColor(color);
    Vector2<float> scale;
    if (!script.getVector2("scale", &scale)) scale = Vector2<float>(1.0f, 1.0f);
    if (sprite != nullptr) sprite->setScale(scale);
    widget->setScale(scale);
}

void UIManager::applyLabelProperties(LuaScript& script, UILabel* label) {
    UIFontManager* fonts = UIFontManager::getInstancePtr();
    std::string text;
    FontPreset preset;
    // The preset goes first so that the single keys below can override its parts. applyFontPreset
    // adds a reference for the label, so the one from loading is given back here; fonts is not
    // null once readFontPreset has returned true.
    if (readFontPreset(script, fonts, &preset)) {
        label->applyFontPreset(preset);
        fonts->releaseFont(preset.font);
    }
    if (script.getString("text", &text)) label->setText(text);
    Vector2<float> size;
    if (script.getVector2("size", &size)) label->setSize(size);
    int32_t number = 0;
    if (script.getInt("halign", &number)) label->setHAlign(number);
    if (script.getInt("valign", &number)) label->setVAlign(number);
    // Comes after "size" and overrides it with the content size of the widget found by that name
    // under the label's parent.
    if (script.getString("sizeof", &text) && label->getParent() != nullptr) {
        if (UIWidget* other = label->getParent()->findChild(text)) label->setSize(other->getContentSize());
    }
    bool flag = false;
    if (script.getBool("wordWrap", &flag)) label->setWordWrap(flag);
    if (fonts != nullptr) {
        // getFont's reference passes to the label. An empty name gives null and clears the font;
        // the system font steps in when the key is missing and the label has none yet.
        if (script.getString("font", &text)) {
            label->setFont(fonts->getFont(text));
        } else if (label->getFont() == nullptr) {
            label->setFont(fonts->getFont("system_font_fnt"));
        }
    }
    float value = 0.0f;
    if (script.getFloat("xcoeff", &value)) label->setXCoeff(value);
    if (script.getFloat("ycoeff", &value)) label->setYCoeff(value);
    if (script.getBool("pixelPrecision", &flag)) label->setPixelPrecision(flag);
    Color color;
    if (script.getColor("color", &color)) label->setTextColor(color);
}

// The bar and thumb are handed over by name, since createWidget builds the "childs" after load has
// run.
void UIManager::applyProgressBarProperties(LuaScript& script, UIProgressBar* bar) {
    std::string text;
    if (script.getString("bar", &text)) bar->setBarName(text);
    Vector2<float> offsets;
    if (script.getVector2("lrOffsets", &offsets)) bar->setLrOffsets(offsets);
    if (script.getString("thumb", &text)) bar->setThumbName(text);
    int32_t number = 0;
    if (script.getInt("orientation", &number)) bar->setOrientation(number);
    bool flag = false;
    if (script.getBool("kinetic", &flag)) bar->setKinetic(flag);
    float value = 0.0f;
    if (script.getFloat("kineticSpeed", &value)) bar->setKineticSpeed(value);
    if (script.getFloat("step", &value)) bar->setStep(value);
    if (script.getBool("locked", &flag)) bar->setLocked(flag);
}

void UIManager::applyScrollAreaProperties(LuaScript& script, UIScrollArea* area) {
    std::string text;
    if (script.getString("progressBar", &text)) area->setBarName(text);
    Vector2<float> size;
    if (script.getVector2("size", &size)) area->setViewportSize(size);
    // Vertical unless the table says "hor".
    area->setHorizontal(script.getString("orientation", &text) && text == "hor");
    bool flag = false;
    if (script.getBool("kinetic", &flag)) area->setKinetic(flag);
    float value = 0.0f;
    if (script.getFloat("kineticSpeed", &value)) area->setKineticSpeed(value);
}

void UIManager::applyCheckBoxProperties(LuaScript& script, UICheckBox* box) {
    std::string text;
    if (script.getString("thumb", &text)) box->setThumbName(text);
}

void UIManager::applyListViewProperties(LuaScript& script, UIListView* list) {
    FontPreset preset;
    // Unlike a label, the list takes over the loaded reference, so nothing is released here.
    if (readFontPreset(script, UIFontManager::getInstancePtr(), &preset)) list->setRowPreset(preset);
    const std::string image = readString(script, "selectionImagename");
    const std::string table = readString(script, "selectionTablename");
    if (!image.empty() && !table.empty()) {
        list->setSelectionSprite(
            SpriteManager<Sprite>::getInstance()->loadSprite(image.c_str(), table.c_str(), "default"));
    }
    float value = 0.0f;
    // Counts for rows added later; rows already placed move when layoutRows is called.
    if (script.getFloat("lineHeight", &value)) list->setLineHeight(value);
}

void UIManager::applySceneListProperties(LuaScript& script, UISceneList* list) {
    // "scene", "package" and "type" are taken when the list is built.
    int32_t number = 0;
    if (script.getInt("scrolling", &number)) list->setScrollingBits(number);
    std::string text;
    if (script.getString("orient", &text)) {
        list->setOrientation(text == "hor" ? UISceneList::kHorizontal : UISceneList::kVertical);
    }
    forEachTable(script, "items", [&] {
        const std::string scene = readString(script, "scene");
        const std::string id = readString(script, "id");
        // Held by the unique_ptr until addItem takes it, so an item without a scene is deleted on
        // the early return.
        auto item = std::make_unique<UISceneListItem>(scene, id);
        if (item->getNode() == nullptr) {
            log("ERROR: UIManager: item '%s' of scene list '%s' has no scene '%s'; it is skipped", id.c_str(),
                list->getName().c_str(), scene.c_str());
            return;
        }
        list->addItem(item.release());
    });
}

void UIManager::applyTextEditProperties(LuaScript& script, UITextEdit* edit) {
    int32_t number = 0;
    if (script.getInt("maxLength", &number)) edit->setMaxLength(number);
    bool flag = false;
    if (script.getBool("filterSpecialCharacters", &flag)) edit->setFilterSpecialCharacters(flag);
}

}  // namespace QN
