// gGame: views, their states and extensions, movies, cut scenes, the notebook and the
// amulets, the lock timer and the game's switches.
#include <cmath>
#include <lua.hpp>

#include "foundation/log_system.h"
#include "lua_api/lua_api_shared.h"

namespace LuaIntegration {

// ---- view-level helpers

uint32_t getViewVisitsCount(uint32_t viewId) {
    // An unknown view gives 0, the same answer as a view whose count is 0; only the log line tells
    // them apart. The id is printed as signed, so 4294967295 shows as -1.
    if (LuaView* view = findView(viewId)) return view->getVisitsCount();
    QN::log("LuaIntegration::getViewVisitsCount(..), Failed to locate view: %i", static_cast<int32_t>(viewId));
    return 0;
}

uint32_t getViewVisitsCount(const char* viewName) {
    if (LuaView* view = findView(viewName)) return view->getVisitsCount();
    QN::log("LuaIntegration::getViewVisitsCount(..), Failed to locate view: %s", viewName);
    return 0;
}

namespace {

// Logs the miss and hands back null, so the callers only choose a fallback: reads give 0 and
// writes do nothing.
LuaView* stateViewById(uint32_t viewId) {
    LuaView* view = findView(viewId);
    if (view == nullptr) {
        QN::log("LuaIntegration::getViewState(..), Failed to locate view: %i", static_cast<int32_t>(viewId));
    }
    return view;
}

LuaView* stateViewByName(const char* viewName) {
    LuaView* view = findView(viewName);
    if (view == nullptr) QN::log("LuaIntegration::getViewStateS(..), Failed to locate view: %s", viewName);
    return view;
}

// The extension of a view found by id or name, each failure logged under function.
HOG::LuaViewExtension* extensionOf(LuaView* view, const char* function, const std::string& key) {
    // Takes the result of findView untested, so a missing view and a view without an extension are
    // both handled here. key serves only the log text.
    if (view == nullptr) {
        QN::log("LuaIntegration::%s(..), Failed to locate view: %s", function, key.c_str());
        return nullptr;
    }
    HOG::LuaViewExtension* extension = view->getExtension();
    if (extension == nullptr) {
        QN::log("LuaIntegration::%s(..), Failed to locate view extension for view: %s", function, key.c_str());
    }
    return extension;
}

// Signed like the %i in the other log lines, so an id reads the same in all of them.
std::string idText(uint32_t viewId) { return std::to_string(static_cast<int32_t>(viewId)); }

}  // namespace

int32_t getViewState(uint32_t viewId, uint32_t index) {
    // The index goes through clampStateIndex on reads and writes alike, so the same index reaches
    // the same state from either side.
    LuaView* view = stateViewById(viewId);
    return view != nullptr ? view->getState(clampStateIndex(index)) : 0;
}

int32_t getViewStateS(const char* viewName, uint32_t index) {
    LuaView* view = stateViewByName(viewName);
    return view != nullptr ? view->getState(clampStateIndex(index)) : 0;
}

void setViewState(uint32_t viewId, uint32_t index, int32_t value) {
    if (LuaView* view = stateViewById(viewId)) view->setState(clampStateIndex(index), value);
}

void setViewStateS(const char* viewName, uint32_t index, int32_t value) {
    if (LuaView* view = stateViewByName(viewName)) view->setState(clampStateIndex(index), value);
}

// False also covers a view that is missing or has no extension, so it does not prove that an
// extension is running.
bool isViewExtensionSuspended(uint32_t viewId) {
    HOG::LuaViewExtension* extension = extensionOf(findView(viewId), "isViewExtensionSuspended", idText(viewId));
    return extension != nullptr && extension->isSuspended();
}

// viewName must not be null: a std::string is built from it for the log key, even when the view is
// found.
bool isViewExtensionSuspended(const char* viewName) {
    HOG::LuaViewExtension* extension = extensionOf(findView(viewName), "setViewExtensionSuspended", viewName);
    return extension != nullptr && extension->isSuspended();
}

void setViewExtensionSuspended(uint32_t viewId, bool suspended) {
    HOG::LuaViewExtension* extension = extensionOf(findView(viewId), "setViewExtensionSuspended", idText(viewId));
    if (extension != nullptr) extension->setSuspended(suspended);
}

// As with the query by name, viewName becomes a std::string and must not be null. A missing view
// or extension leaves nothing changed.
void setViewExtensionSuspended(const char* viewName, bool suspended) {
    HOG::LuaViewExtension* extension = extensionOf(findView(viewName), "setViewExtensionSuspended", viewName);
    if (extension != nullptr) extension->setSuspended(suspended);
}

void disableAllTriggers() {
    if (getTargets().views == nullptr) return;
    // The target is needed only for the notifications. Without one the triggers are still disabled
    // and marked dead.
    HOG::LuaGameTarget* target = game("disableAllTriggers");
    for (size_t v = 0, views = getTargets().views->getViewCount(); v < views; ++v) {
        LuaView* view = getTargets().views->getView(v);
        if (view == nullptr) continue;
        for (size_t t = 0, triggers = view->getTriggerCount(); t < triggers; ++t) {
            LuaTrigger* trigger = view->getTrigger(t);
            // Transition triggers are left exactly as they are, neither disabled nor marked dead.
            if (trigger == nullptr || trigger->getType() == LuaTrigger::kTypeTransition) continue;
            // The two story triggers that must stay usable to the end.
            const uint32_t id = trigger->getTriggerId();
            if ((view->getId() == 107 && id == 1) || (view->getId() == 111 && id == 2)) continue;
            trigger->setEnabled(false);
            // The target is told after the trigger is disabled but before this loop marks it dead,
            // so a handler that looks at the trigger sees the state in between.
            if (target != nullptr) target->notifyTriggerChanged(trigger);
            trigger->setDead(true);
        }
    }
}

namespace {

// ---- tasks

void taskRequestOpenView(const char* name) {
    // The target is fetched inside the task, when it runs, and not when the script makes the call.
    // If there is none at that moment the request is dropped. The other tasks below work the same
    // way.
    if (HOG::LuaGameTarget* target = game("openView")) target->requestOpenView(name);
}
void taskOpenViewImmediately(const char* name) {
    // Calls openView on the target, where the task above calls requestOpenView.
    if (HOG::LuaGameTarget* target = game("openViewImmediatly")) target->openView(name);
}
void taskCloseActiveView() {
    if (HOG::LuaGameTarget* target = game("closeActiveView")) target->closeActiveView();
}
void taskPlayMovie(const char* name) {
    if (HOG::LuaMediaTarget* target = media("playMovie")) target->playMovie(name);
}
// The parameters keep the script's order, view first and name second, and must match what
// playCutScene queues.
void taskPlayCutScene(unsigned int viewId, const char* name) {
    if (HOG::LuaGameTarget* target = game("playCutScene")) target->startCutScene(viewId, name, false);
}
void taskEndGame() {
    if (HOG::LuaGameTarget* target = game("endGame")) target->endGame();
}
// The three notebook tasks take the same (section, record) pair and differ only in the target
// method they call, so all of them fit queueWithTwoTexts.
void taskPushNotebookRecord(const char* section, const char* record) {
    if (HOG::LuaPanelsTarget* target = panels("pushNotebookRecord")) target->pushNotebookRecord(section, record);
}
void taskShowNotebookRecord(const char* section, const char* record) {
    if (HOG::LuaPanelsTarget* target = panels("showNotebookRecord")) target->showNotebookRecord(section, record);
}
void taskPushNotebookRecordImmediately(const char* section, const char* record) {
    if (HOG::LuaPanelsTarget* target = panels("pushNotebookRecordImmediately")) {
        target->pushNotebookRecordImmediately(section, record);
    }
}
void taskOpenAmulets() {
    if (HOG::LuaPanelsTarget* target = panels("openAmulets")) target->openAmulets();
}
void taskSetAmuletScenePlay(const char* scene, bool play) {
    if (HOG::LuaPanelsTarget* target = panels("setAmuletScenePlay")) target->setAmuletScenePlay(scene, play);
}

// (text, text).
template <void (*kTask)(const char*, const char*)>
int queueWithTwoTexts(lua_State* state, const char* function) {
    // The last Lua argument is on top of the stack, so the second text comes off first: a call
    // with ("a", "b") pops "b", then "a", and queues them as ("a", "b").
    std::string second;
    const bool haveSecond = popText(state, &second, function);
    std::string first;
    // Popped even when the second text failed, so both arguments are off the stack before the test
    // below.
    const bool haveFirst = popText(state, &first, function);
    // The strings end with this function, so queue must not hold on to the bare pointers. With
    // either text missing nothing is queued.
    if (haveFirst && haveSecond) queue(function, kTask, first.c_str(), second.c_str());
    return 0;
}

// ---- gGame

int openView(lua_State* L) { return queueWithText<taskRequestOpenView>(L, "openView"); }
int openViewImmediatly(lua_State* L) { return queueWithText<taskOpenViewImmediately>(L, "openViewImmediatly"); }
// Reads no arguments. The 0 returned tells Lua that the function leaves no results on the stack.
int closeActiveView(lua_State*) {
    queue("closeActiveView", taskCloseActiveView);
    return 0;
}
// Acts during the script's call instead of through the queue. The test is written as !(seconds >
// 0) because every comparison with NaN is false, so NaN is turned away along with 0 and -1;
// infinity passes that half and is stopped by isfinite. A value such as 2.5 is handed to
// addLockTime.
int lock(lua_State* L) {
    const float seconds = popFloat(L);
    // Zero, negative or not finite would stall or rewind the lock timer.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return 0;
    if (HOG::LuaGameTarget* target = game("lock")) target->addLockTime(seconds);
    return 0;
}
int getViewVisitsCountFn(lua_State* L) {
    // The id is popped before the count is pushed, since the inner call must finish first. The 1
    // returned below is the number of results.
    pushUnsigned(L, getViewVisitsCount(popUnsigned(L)));
    return 1;
}
int getViewVisitsCountSFn(lua_State* L) {
    std::string name;
    // A name that cannot be read still pushes 0, so the one result promised to Lua is there.
    pushUnsigned(L, popText(L, &name, "getViewVisitsCountS") ? getViewVisitsCount(name.c_str()) : 0);
    return 1;
}
int setViewStateFn(lua_State* L) {
    // Arguments come off in reverse: setViewState(107, 2, 5) pops 5, then 2, then 107. The first
    // two go into locals because C++ does not fix the order in which a call's arguments are
    // evaluated; pops side by side in one call could swap them.
    const int32_t value = popInt(L);
    const uint32_t index = popUnsigned(L);
    setViewState(popUnsigned(L), index, value);
    return 0;
}
int setViewStateSFn(lua_State* L) {
    const int32_t value = popInt(L);
    const uint32_t index = popUnsigned(L);
    std::string name;
    // The name is the first script argument and so the last one popped; the numbers above it must
    // be taken off before it can be reached.
    if (popText(L, &name, "setViewStateS")) setViewStateS(name.c_str(), index, value);
    return 0;
}
int getViewStateFn(lua_State* L) {
    // The index is taken in its own statement so that it surely comes off before the view id under
    // it.
    const uint32_t index = popUnsigned(L);
    pushInt(L, getViewState(popUnsigned(L), index));
    return 1;
}
int getViewStateSFn(lua_State* L) {
    const uint32_t index = popUnsigned(L);
    std::string name;
    // 0 stands for an unreadable name, an unknown view and a state that really is 0.
    pushInt(L, popText(L, &name, "getViewStateS") ? getViewStateS(name.c_str(), index) : 0);
    return 1;
}
int setViewExtensionSuspendedFn(lua_State* L) {
    // The flag is the last argument, so it is popped ahead of the view id.
    const bool suspended = popBool(L);
    setViewExtensionSuspended(popUnsigned(L), suspended);
    return 0;
}
int setViewExtensionSuspendedSFn(lua_State* L) {
    const bool suspended = popBool(L);
    std::string name;
    // The flag has already been popped by now; an unreadable name just leaves the extension as it
    // was.
    if (popText(L, &name, "setViewExtensionSuspendedS")) setViewExtensionSuspended(name.c_str(), suspended);
    return 0;
}
int isViewExtensionSuspendedFn(lua_State* L) {
    lua_pushboolean(L, isViewExtensionSuspended(popUnsigned(L)) ? 1 : 0);
    return 1;
}
int isViewExtensionSuspendedSFn(lua_State* L) {
    std::string name;
    // The && skips the lookup when the name cannot be read, and the script gets false.
    const bool suspended = popText(L, &name, "isViewExtensionSuspendedS") && isViewExtensionSuspended(name.c_str());
    lua_pushboolean(L, suspended ? 1 : 0);
    return 1;
}
int playMovie(lua_State* L) { return queueWithText<taskPlayMovie>(L, "playMovie"); }
int playCutScene(lua_State* L) {
    std::string name;
    const bool haveName = popText(L, &name, "playCutScene");
    // Popped whether or not the name was read, so both arguments leave the stack. The script
    // passes (view, name), hence the name first and the id second.
    const uint32_t viewId = popUnsigned(L);
    if (haveName) queue("playCutScene", taskPlayCutScene, viewId, name.c_str());
    return 0;
}
// Only queues the request: endGame on the target is called from the task, not from here.
int endGame(lua_State*) {
    queue("endGame", taskEndGame);
    return 0;
}
int pushNotebookRecord(lua_State* L) { return queueWithTwoTexts<taskPushNotebookRecord>(L, "pushNotebookRecord"); }
int showNotebookRecord(lua_State* L) { return queueWithTwoTexts<taskShowNotebookRecord>(L, "showNotebookRecord"); }
int pushNotebookRecordImmediately(lua_State* L) {
    return queueWithTwoTexts<taskPushNotebookRecordImmediately>(L, "pushNotebookRecordImmediately");
}
int openAmulets(lua_State*) {
    queue("openAmulets", taskOpenAmulets);
    return 0;
}
int setAmuletScenePlay(lua_State* L) {
    // Taken off first as the last argument. The scene name lies under it, and without that name
    // nothing is queued.
    const bool play = popBool(L);
    std::string scene;
    if (popText(L, &scene, "setAmuletScenePlay"))
        queue("setAmuletScenePlay", taskSetAmuletScenePlay, scene.c_str(), play);
    return 0;
}
int setDebugTriggersEnabled(lua_State* L) {
    const bool enabled = popBool(L);
    // Applied at once, like lock and setAutosaveEnabled and unlike the calls that go through
    // queue. Without a game target the switch is dropped.
    if (HOG::LuaGameTarget* target = game("setDebugTriggersEnabled")) target->setDebugTriggersEnabled(enabled);
    return 0;
}
int setAutosaveEnabled(lua_State* L) {
    const bool enabled = popBool(L);
    if (HOG::LuaGameTarget* target = game("setAutosaveEnabled")) target->setAutosaveEnabled(enabled);
    return 0;
}
int doFuck(lua_State*) {
    // Walks the views directly within the script's call, so the triggers are already disabled when
    // the script's next statement runs.
    disableAllTriggers();
    return 0;
}

}  // namespace

// The names here are what scripts call, so changing a spelling, "openViewImmediatly" included,
// breaks the scripts that use it. A Lua name holds one function, so the C++ overloads by id and by
// text need two entries, the text one ending in S. The null pair marks the end of the table for
// Lua's registration functions; new entries go before it.
const luaL_Reg kGame[] = {
    {"openView", openView},
    {"openViewImmediatly", openViewImmediatly},
    {"closeActiveView", closeActiveView},
    {"lock", lock},
    {"getViewVisitsCount", getViewVisitsCountFn},
    {"getViewVisitsCountS", getViewVisitsCountSFn},
    {"setViewState", setViewStateFn},
    {"setViewStateS", setViewStateSFn},
    {"getViewState", getViewStateFn},
    {"getViewStateS", getViewStateSFn},
    {"setViewExtensionSuspended", setViewExtensionSuspendedFn},
    {"setViewExtensionSuspendedS", setViewExtensionSuspendedSFn},
    {"isViewExtensionSuspended", isViewExtensionSuspendedFn},
    {"isViewExtensionSuspendedS", isViewExtensionSuspendedSFn},
    {"playMovie", playMovie},
    {"playCutScene", playCutScene},
    {"endGame", endGame},
    {"pushNotebookRecord", pushNotebookRecord},
    {"showNotebookRecord", showNotebookRecord},
    {"pushNotebookRecordImmediately", pushNotebookRecordImmediately},
    {"openAmulets", openAmulets},
    {"setAmuletScenePlay", setAmuletScenePlay},
    {"setDebugTriggersEnabled", setDebugTriggersEnabled},
    {"setAutosaveEnabled", setAutosaveEnabled},
    {"doFuck", doFuck},
    {nullptr, nullptr},
};

}  // namespace LuaIntegration
