/*
 * Lets Lua scripts drive the game: each native function pops its arguments from last to first,
 * then acts at once or queues a task. Queries run at once, since the script needs the answer;
 * calls such as opening a view, adding an item or playing a sound go through queue, and the task
 * fetches its target when it runs. The targets sit in the shared gTargets record, which the game
 * sets through setTargets. Scene actions change a node under its view's lock and then write to the
 * journal. registerFunctions publishes all of it as global tables.
 */
#include "lua_integration.h"

#include <cfloat>
#include <cmath>
#include <lua.hpp>
#include <utility>

#include "game_message.h"
#include "game_message_dispatcher.h"
#include "game_task_manager.h"
#include "foundation/log_system.h"
#include "profile_system.h"
#include "scene/scene_node.h"
#include "scene_state_journal.h"
#include "sound_system/sound_manager.h"

namespace LuaIntegration {

using HOG::LuaTrigger;
using HOG::LuaView;

namespace {

// The accessors read this record on each call and keep no pointer of their own, so a target set or
// cleared by the game takes effect from the next call.
HOG::LuaApiTargets gTargets;

constexpr char kPopNumberFailed[] = "[***LUA ERROR***]: Failed to pop number value from stack.";

// The engine's sound manager, for when the game names no other sound target.
class EngineSound final : public HOG::LuaSoundTarget {
public:
    void startVolumeFilter(int group, float fadeOut, float hold, float fadeIn) override {
        if (QN::SoundManager* sound = manager()) sound->startVolumeFilter(group, fadeOut, hold, fadeIn);
    }
    void startVolumeFilterAllGroups(float fadeOut, float hold, float fadeIn) override {
        if (QN::SoundManager* sound = manager()) sound->startVolumeFilterAllGroups(fadeOut, hold, fadeIn);
    }
    void playSound(const char* name) override {
        if (QN::SoundManager* sound = manager()) sound->playSound(name);
    }
    void stopAll() override {
        if (QN::SoundManager* sound = manager()) sound->stopAll();
    }
    void stopGroup(int group) override {
        if (QN::SoundManager* sound = manager()) sound->stopGroup(group);
    }

private:
    // Asked for on each call and not stored, so gEngineSound can exist before the sound manager
    // does; a call made without one is logged and dropped.
    static QN::SoundManager* manager() {
        QN::SoundManager* sound = QN::SoundManager::getInstancePtr();
        if (sound == nullptr) QN::log("LuaIntegration: the sound manager is missing");
        return sound;
    }
};

EngineSound gEngineSound;

// A target that is not there yet is logged for the function that wanted it.
template <typename T>
T* need(T* target, const char* function, const char* what) {
    // Null is passed on after the log line, so each caller still has to test what it gets. The
    // function text is used for the log alone.
    if (target == nullptr) QN::log("LuaIntegration::%s(..), %s is missing", function, what);
    return target;
}

HOG::LuaGameTarget* game(const char* function) { return need(gTargets.game, function, "the game"); }
HOG::LuaInventoryTarget* inventory(const char* function) { return need(gTargets.inventory, function, "the inventory"); }
HOG::LuaPanelsTarget* panels(const char* function) { return need(gTargets.panels, function, "the in-game interface"); }
HOG::LuaMessagesTarget* uiMessages(const char* function) {
    return need(gTargets.uiMessages, function, "the message manager");
}
HOG::LuaMediaTarget* media(const char* function) { return need(gTargets.media, function, "the media player"); }
// Does not return null, unlike the accessors above, which is why the sound tasks call through it
// without a test.
HOG::LuaSoundTarget* sound() { return gTargets.sound != nullptr ? gTargets.sound : &gEngineSound; }

template <typename... P, typename... A>
void queue(const char* function, void (*task)(P...), A&&... arguments) {
    // With no task manager the call is logged and dropped, not run in place. Texts come in as
    // c_str() of strings local to the Lua function, gone once it returns, so a task depends on
    // queueCall holding the text itself.
    if (HOG::GameTaskManager* tasks = need(gTargets.tasks, function, "the task manager")) {
        tasks->queueCall(task, std::forward<A>(arguments)...);
    }
}

// A string argument that could not be read skips the whole call.
bool popText(lua_State* state, std::string* text, const char* function) {
    // Two lines are logged on failure: popString gives the error, this function names the Lua
    // call. The unread slot stays on the stack, and Lua drops it with the rest of the frame when
    // the C function returns.
    if (popString(state, text)) return true;
    QN::log("LuaIntegration::%s(..), skipped: no text", function);
    return false;
}

// The number on top, or false (logged) when the slot holds no number; a number outside
// [low, high] or not finite is removed and refused.
bool popNumber(lua_State* state, double low, double high, double* value) {
    // lua_isnumber also accepts a string that converts, so "12" reads as 12. On failure nothing is
    // popped, and the next pop of the same call looks at this same slot again.
    if (lua_isnumber(state, -1) == 0) {
        QN::log("%s", kPopNumberFailed);
        return false;
    }
    const double number = lua_tonumber(state, -1);
    lua_pop(state, 1);
    // The value is already off the stack here, so a refused number does not shift the arguments
    // below it. NaN fails both range comparisons, hence the separate isfinite test; value is
    // written only on success.
    if (!std::isfinite(number) || number < low || number > high) {
        QN::log("%s", kPopNumberFailed);
        return false;
    }
    *value = number;
    return true;
}

// Takes a pointer to a member so that the three button flags share one body. It writes 1 and has
// no way to clear a flag.
void setProfileFlag(int32_t HOG::ProfileOptions::*flag) {
    HOG::ProfileSystem* profiles = HOG::ProfileSystem::getInstancePtr();
    HOG::PlayerProfile* profile = profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
    if (profile == nullptr) {
        QN::log("LuaIntegration: no current profile for the button flag");
        return;
    }
    profile->mOptions.*flag = 1;
}

}  // namespace

// Copies the whole record, so a field left unset in targets overwrites one set earlier; to change
// a single field, write through getTargets.
void setTargets(const HOG::LuaApiTargets& targets) { gTargets = targets; }
HOG::LuaApiTargets& getTargets() { return gTargets; }

// ---- pops and pushes

bool popBool(lua_State* state) {
    // Strict on the kind: 0, 1 and nil are refused and not read by Lua's truth rules. The false
    // returned then looks like a real false to the caller.
    if (!lua_isboolean(state, -1)) {
        QN::log("[***LUA ERROR***]: Failed to pop bool value from stack.");
        return false;
    }
    const bool value = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    return value;
}

bool popString(lua_State* state, std::string* result) {
    result->clear();
    // Numbers pass this test as well, and lua_tolstring then converts the slot in place, so 12
    // becomes the text "12".
    if (lua_isstring(state, -1) == 0) {
        QN::log("[***LUA ERROR***]: Failed to pop string value from stack.");
        return false;
    }
    size_t size = 0;
    const char* text = lua_tolstring(state, -1, &size);
    // Copied before the pop, since Lua owns the text and may collect it once it is off the stack.
    // The size keeps embedded zero bytes, though callers that pass c_str() on cut the text at the
    // first one.
    result->assign(text, size);
    lua_pop(state, 1);
    return true;
}

float popFloat(lua_State* state) {
    double value = 0.0;
    // The limits at FLT_MAX keep the narrowing cast defined; 1e39 is refused and reads as 0.
    return popNumber(state, -FLT_MAX, FLT_MAX, &value) ? static_cast<float>(value) : 0.0f;
}

// The .999 margins let fractions at the edges through: 2147483647.5 truncates to 2147483647 and is
// accepted, while 2147483648 is refused and reads as 0.
int32_t popInt(lua_State* state) {
    double value = 0.0;
    // Anything that truncates into the 32-bit range.
    return popNumber(state, -2147483648.999, 2147483647.999, &value) ? static_cast<int32_t>(value) : 0;
}

uint32_t popUnsigned(lua_State* state) {
    double value = 0.0;
    // The largest doubles below 2^63 in magnitude truncate into a 64-bit integer.
    if (!popNumber(state, -9223372036854774784.0, 9223372036854774784.0, &value)) return 0;
    // The signed step comes first because casting a negative double straight to an unsigned type
    // is undefined. -2.7 truncates to -2 and wraps to 4294967294; 4294967301 keeps its low 32 bits
    // and reads as 5.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value)));
}

// A Lua number is a double in the standard build and holds any 32-bit value exactly.
void pushInt(lua_State* state, int32_t value) { lua_pushnumber(state, static_cast<lua_Number>(value)); }
void pushUnsigned(lua_State* state, uint32_t value) { lua_pushnumber(state, static_cast<lua_Number>(value)); }

// ---- lookups

LuaView* findView(uint32_t viewId) {
    // Having no view list counts as not found, without a log line; whether that is reported is up
    // to the caller.
    if (gTargets.views == nullptr) return nullptr;
    for (size_t i = 0, count = gTargets.views->getViewCount(); i < count; ++i) {
        LuaView* view = gTargets.views->getView(i);
        if (view != nullptr && view->getId() == viewId) return view;
    }
    return nullptr;
}

LuaView* findView(const char* name) {
    if (gTargets.views == nullptr || name == nullptr) return nullptr;
    const std::string wanted(name);
    for (size_t i = 0, count = gTargets.views->getViewCount(); i < count; ++i) {
        LuaView* view = gTargets.views->getView(i);
        // A view without a name is passed over before the comparison, since a std::string may not
        // be compared with a null pointer.
        if (view != nullptr && view->getName() != nullptr && wanted == view->getName()) return view;
    }
    return nullptr;
}

LuaTrigger* findTrigger(LuaView* view, uint32_t triggerId) {
    // view must not be null: there is no test here, and both callers of triggerOf make it first.
    for (size_t i = 0, count = view->getTriggerCount(); i < count; ++i) {
        LuaTrigger* trigger = view->getTrigger(i);
        if (trigger != nullptr && trigger->getTriggerId() == triggerId) return trigger;
    }
    return nullptr;
}

namespace {

LuaTrigger* triggerOf(LuaView* view, uint32_t triggerId) {
    LuaTrigger* trigger = findTrigger(view, triggerId);
    if (trigger == nullptr) {
        // Ids are logged as signed, so a script that passed -1 shows up as -1 in the log and not
        // as 4294967295.
        QN::log("LuaIntegration::getTriggerState(..), Failed to locate trigger: %i", static_cast<int32_t>(triggerId));
    }
    return trigger;
}

}  // namespace

LuaTrigger* getTriggerState(uint32_t viewId, uint32_t triggerId) {
    LuaView* view = findView(viewId);
    if (view == nullptr) {
        QN::log("LuaIntegration::getTriggerState(..), Failed to locate view: %i", static_cast<int32_t>(viewId));
        return nullptr;
    }
    return triggerOf(view, triggerId);
}

LuaTrigger* getTriggerState(const char* viewName, uint32_t triggerId) {
    LuaView* view = findView(viewName);
    if (view == nullptr) {
        QN::log("LuaIntegration::getTriggerState(..), Failed to locate view: %s", viewName);
        return nullptr;
    }
    return triggerOf(view, triggerId);
}

SceneNodeLookup::SceneNodeLookup(uint32_t viewId, const char* name) {
    LuaView* view = findView(viewId);
    const int32_t id = static_cast<int32_t>(viewId);
    if (view == nullptr) {
        QN::log("LuaIntegration::getSceneNode(..), Failed to locate view: %i", id);
        return;
    }
    SG::ISceneNode* scene = nullptr;
    // Only kLocked goes on past the switch. The other two results return with mLocked still null,
    // so the destructor will not unlock a view this object never locked.
    switch (view->tryLockScene(&scene)) {
    case LuaView::SceneAccess::kBusy:
        QN::log("LuaIntegration::getSceneNode(..), view [%i] is being streamed, node [%s] skipped", id, name);
        return;
    case LuaView::SceneAccess::kNoScene:
        QN::log("LuaIntegration::getSceneNode(..), Failed to get scene");
        return;
    case LuaView::SceneAccess::kLocked:
        break;
    }
    // Noted before the search, so that the lock is given back even when the scene is null or the
    // node is not found.
    mLocked = view;
    if (scene != nullptr) mNode = SG::findNode(name, scene);
    if (mNode == nullptr) {
        QN::log("LuaIntegration::getSceneNode(..), Failed to find node [%s] in view [%i] scene", name, id);
    }
}

SceneNodeLookup::~SceneNodeLookup() {
    // Runs at the end of the enclosing block, so a caller decides with its braces how long the
    // view stays locked; the node pointer must not be used after that.
    if (mLocked != nullptr) mLocked->unlockScene();
}

// ---- view-level helpers

uint32_t getViewVisitsCount(uint32_t viewId) {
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
    if (view == nullptr) {
        QN::log("LuaIntegration::%s(..), Failed to locate view: %s", function, key.c_str());
        return nullptr;
    }
    // A view without an extension is logged apart from a missing view. key serves the log text
    // alone, which lets the id and name forms share this function.
    HOG::LuaViewExtension* extension = view->getExtension();
    if (extension == nullptr) {
        QN::log("LuaIntegration::%s(..), Failed to locate view extension for view: %s", function, key.c_str());
    }
    return extension;
}

std::string idText(uint32_t viewId) { return std::to_string(static_cast<int32_t>(viewId)); }

}  // namespace

int32_t getViewState(uint32_t viewId, uint32_t index) {
    LuaView* view = stateViewById(viewId);
    // 0 stands for a missing view as well as for a stored 0; the trigger getters answer -1
    // instead.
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

bool isViewExtensionSuspended(uint32_t viewId) {
    HOG::LuaViewExtension* extension = extensionOf(findView(viewId), "isViewExtensionSuspended", idText(viewId));
    return extension != nullptr && extension->isSuspended();
}

bool isViewExtensionSuspended(const char* viewName) {
    HOG::LuaViewExtension* extension = extensionOf(findView(viewName), "setViewExtensionSuspended", viewName);
    return extension != nullptr && extension->isSuspended();
}

void setViewExtensionSuspended(uint32_t viewId, bool suspended) {
    HOG::LuaViewExtension* extension = extensionOf(findView(viewId), "setViewExtensionSuspended", idText(viewId));
    if (extension != nullptr) extension->setSuspended(suspended);
}

void setViewExtensionSuspended(const char* viewName, bool suspended) {
    HOG::LuaViewExtension* extension = extensionOf(findView(viewName), "setViewExtensionSuspended", viewName);
    if (extension != nullptr) extension->setSuspended(suspended);
}

void disableAllTriggers() {
    if (gTargets.views == nullptr) return;
    // Fetched once, so a missing game is logged a single time; the triggers are still disabled
    // without it.
    HOG::LuaGameTarget* target = game("disableAllTriggers");
    for (size_t v = 0, views = gTargets.views->getViewCount(); v < views; ++v) {
        LuaView* view = gTargets.views->getView(v);
        if (view == nullptr) continue;
        for (size_t t = 0, triggers = view->getTriggerCount(); t < triggers; ++t) {
            LuaTrigger* trigger = view->getTrigger(t);
            // Transitions are passed over before anything is changed, so they keep their enabled
            // and dead flags.
            if (trigger == nullptr || trigger->getType() == LuaTrigger::kTypeTransition) continue;
            // The two story triggers that must stay usable to the end.
            const uint32_t id = trigger->getTriggerId();
            // The pairs go by view and trigger together: trigger 1 of view 107 is spared, trigger
            // 2 of view 107 is not.
            if ((view->getId() == 107 && id == 1) || (view->getId() == 111 && id == 2)) continue;
            // The game is notified between the two changes, so during the notice the trigger is
            // disabled but not yet marked dead by this loop.
            trigger->setEnabled(false);
            if (target != nullptr) target->notifyTriggerChanged(trigger);
            trigger->setDead(true);
        }
    }
}

// ---- scene actions

namespace {

void record(uint32_t viewId, int32_t kind, const char* name, bool value) {
    // The callers change the node first, so a missing journal loses the record but not the change.
    if (gTargets.journal == nullptr) {
        QN::log("LuaIntegration: the scene-state journal is missing; [%s] not recorded", name);
        return;
    }
    gTargets.journal->add(HOG::SceneStateRecord::make(static_cast<int32_t>(viewId), kind, name, value));
}

}  // namespace

void setNodeEnable(uint32_t viewId, const char* name, bool enable) {
    {
        // The inner block ends the lookup, and with it the view's lock, before record runs, so the
        // journal is not entered with the scene locked.
        SceneNodeLookup lookup(viewId, name);
        if (lookup.node() != nullptr) lookup.node()->setEnabled(enable);
    }
    // Recorded even when the node was not reached, for instance because the view was busy or had
    // no scene, so the request is kept in the journal. The two rewinds and the reversed play do
    // the same.
    record(viewId, HOG::SceneStateRecord::kEnable, name, enable);
}

void setNodePlay(uint32_t viewId, const char* name, bool play) {
    // A play is recorded only when the node was there to take it, unlike the other scene actions;
    // the flag carries that fact out of the block, where the lookup is already gone.
    bool found = false;
    {
        SceneNodeLookup lookup(viewId, name);
        if (SG::ISceneNode* node = lookup.node()) {
            found = true;
            if (play) {
                node->play(true);
            } else {
                node->stop(true);
            }
        }
    }
    if (found) record(viewId, HOG::SceneStateRecord::kPlay, name, play);
}

void setNodePlayReversed(uint32_t viewId, const char* name, bool play) {
    {
        SceneNodeLookup lookup(viewId, name);
        if (SG::ISceneNode* node = lookup.node()) {
            if (play) {
                node->playInDirection(true, true);
            } else {
                node->stop(true);
            }
        }
    }
    // A stop is recorded here too, as kPlayReversed with false, which keeps it apart from a stop
    // made through setNodePlay.
    record(viewId, HOG::SceneStateRecord::kPlayReversed, name, play);
}

void rewindNodeAnimationToBegin(uint32_t viewId, const char* name) {
    {
        SceneNodeLookup lookup(viewId, name);
        if (SG::ISceneNode* node = lookup.node()) {
            node->rewindToBegin();
            // A zero-length update follows the rewind while the lock is still held;
            // rewindNodeAnimationToEnd makes no such call.
            node->update(0.0f);
        }
    }
    record(viewId, HOG::SceneStateRecord::kRewindToBegin, name, false);
}

void rewindNodeAnimationToEnd(uint32_t viewId, const char* name) {
    {
        SceneNodeLookup lookup(viewId, name);
        if (SG::ISceneNode* node = lookup.node()) node->rewindToEnd();
    }
    record(viewId, HOG::SceneStateRecord::kRewindToEnd, name, false);
}

namespace {

// ---- tasks: what the queued functions run later

void taskRequestOpenView(const char* name) {
    // The tasks fetch their target when they run, so a game set or cleared after the script's call
    // is the one that counts. The name given to game is the Lua function's, for the log.
    if (HOG::LuaGameTarget* target = game("openView")) target->requestOpenView(name);
}
void taskOpenViewImmediately(const char* name) {
    if (HOG::LuaGameTarget* target = game("openViewImmediatly")) target->openView(name);
}
void taskCloseActiveView() {
    if (HOG::LuaGameTarget* target = game("closeActiveView")) target->closeActiveView();
}
void taskPlayMovie(const char* name) {
    if (HOG::LuaMediaTarget* target = media("playMovie")) target->playMovie(name);
}
void taskPlayCutScene(unsigned int viewId, const char* name) {
    if (HOG::LuaGameTarget* target = game("playCutScene")) target->startCutScene(viewId, name, false);
}
void taskEndGame() {
    if (HOG::LuaGameTarget* target = game("endGame")) target->endGame();
}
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
void taskForceTriggerProcessing(unsigned int viewId, unsigned int triggerId) {
    // Looked up when the task runs and not at the call: a trigger missing by then is logged and
    // nothing is forced.
    if (LuaTrigger* trigger = getTriggerState(viewId, triggerId)) trigger->forceTriggerProcessing();
}
void taskLockViewChanging(bool locked) {
    HOG::LuaGameTarget* target = game("lockViewChanging");
    if (target == nullptr) return;
    // Locks are counted. Lock, lock, unlock goes 1, 2, 1, so the outer lock still counts; an
    // unlock at 0 leaves 0, because a negative count would swallow the next lock.
    const int32_t count = target->getViewChangeLockCount();
    target->setViewChangeLockCount(locked ? count + 1 : (count > 0 ? count - 1 : 0));
}
void taskAddItem(const char* name) {
    if (HOG::LuaInventoryTarget* target = inventory("addItem")) target->addItem(name, true);
}
void taskAddItemForcibly(const char* name) {
    if (HOG::LuaInventoryTarget* target = inventory("addItemForcibly")) target->addItem(name, false);
}
void taskAddItemNonModal(const char* name, float x, float y) {
    HOG::LuaInventoryTarget* target = inventory("addItemNonModal");
    if (target == nullptr || name == nullptr) return;
    // The definition is needed for the message further down, so an unknown item stops here, before
    // anything is added.
    void* item = target->findItemDefinition(name);
    if (item == nullptr || !target->addItem(name, false)) return;
    // The item has already been added at this point; with no message dispatcher only the
    // GMT_ITEM_TO_PANEL message is lost.
    if (gTargets.messages == nullptr) {
        QN::log("LuaIntegration::addItemNonModal(..), the game messages are missing");
        return;
    }
    HOG::GameMessage message = HOG::GameMessage::withObject(HOG::GameMessageType::GMT_ITEM_TO_PANEL, item);
    message.x = x;
    message.y = y;
    gTargets.messages->dispatchMessage(message);
}
void taskUpdateInventoryItemsUI() {
    if (HOG::LuaPanelsTarget* target = panels("updateInventoryItemsUI")) target->updateInventoryItemsUI();
}
void taskShowMessage(const char* key, float seconds) {
    if (HOG::LuaMessagesTarget* target = uiMessages("showMessage")) target->showMessage(key, seconds);
}
void taskShowNonLocalizedMessage(const char* text, float seconds) {
    if (HOG::LuaMessagesTarget* target = uiMessages("showNonLocalizedMessage")) {
        target->showNonLocalizedMessage(text, seconds);
    }
}
void taskEnableNotebookBtn() {
    // The profile flag does not depend on the panels, so it is set even when the interface is
    // missing; the button is then left alone.
    setProfileFlag(&HOG::ProfileOptions::notebookButtonEnabled);
    if (HOG::LuaPanelsTarget* target = panels("enableNotebookBtn")) target->enableNotebookButton();
}
void taskEnableAmuletsBtn(bool enabled) {
    HOG::LuaPanelsTarget* target = panels("enableAmuletsBtn");
    if (!enabled) {
        if (target != nullptr) target->hideAmuletsButton();
        return;
    }
    // The appearing animation sets the flag at its end; without one it is set now.
    if (target == nullptr || !target->playAmuletsButtonAppearing()) {
        // Reached when the interface is missing or no animation started. Hiding the button, in the
        // branch above, leaves the profile flag as it is.
        setProfileFlag(&HOG::ProfileOptions::amuletsButtonEnabled);
    }
}
void taskEnableLocationsMapBtn() {
    setProfileFlag(&HOG::ProfileOptions::locationsMapButtonEnabled);
    if (HOG::LuaPanelsTarget* target = panels("enableLocationsMapBtn")) target->showLocationsMapButton();
}
void taskStartVolumeFilter(int group, float fadeOut, float hold, float fadeIn) {
    sound()->startVolumeFilter(group, fadeOut, hold, fadeIn);
}
void taskStartVolumeFilterAllGroups(float fadeOut, float hold, float fadeIn) {
    sound()->startVolumeFilterAllGroups(fadeOut, hold, fadeIn);
}
void taskPlaySound(const char* name) { sound()->playSound(name); }
void taskStopAllSounds() { sound()->stopAll(); }
void taskStopSoundsInGroup(int group) { sound()->stopGroup(group); }
void taskNextStage() {
    if (HOG::LuaGameTarget* target = game("nextStage")) target->advanceDialog();
}

// ---- shared call shapes

// (text): the text popped, then the task queued with it.
template <void (*kTask)(const char*)>
int queueWithText(lua_State* state, const char* function) {
    // The templates in this block take the task as a parameter, so one body serves several Lua
    // functions and each call names its own for the logs. Text that cannot be read queues nothing.
    std::string text;
    if (popText(state, &text, function)) queue(function, kTask, text.c_str());
    return 0;
}

// (text, text).
template <void (*kTask)(const char*, const char*)>
int queueWithTwoTexts(lua_State* state, const char* function) {
    // Arguments sit in call order with the last on top: for f("a", "b") the first pop gives "b".
    // Both pops run before either result is tested, so each failed one is logged.
    std::string second;
    const bool haveSecond = popText(state, &second, function);
    std::string first;
    const bool haveFirst = popText(state, &first, function);
    if (haveFirst && haveSecond) queue(function, kTask, first.c_str(), second.c_str());
    return 0;
}

// (text, seconds).
template <void (*kTask)(const char*, float)>
int queueWithTextAndTime(lua_State* state, const char* function) {
    // Seconds out of range are removed and read as 0, and the text is still queued. Seconds of a
    // wrong kind stay on top, so the text pop meets that slot: with true there, the call is
    // skipped.
    const float seconds = popFloat(state);
    std::string text;
    if (popText(state, &text, function)) queue(function, kTask, text.c_str(), seconds);
    return 0;
}

// A sound group as the scripts pass it: anything but 0..2 (negative too) is refused.
bool soundGroupOk(int32_t group) { return static_cast<uint32_t>(group) <= 2; }

// (view, node[, flag]) of the scene functions, by id or by name; unknown names do nothing.
template <void (*kAction)(uint32_t, const char*, bool)>
int sceneFlagById(lua_State* state, const char* function) {
    const bool flag = popBool(state);
    std::string node;
    const bool haveNode = popText(state, &node, function);
    const uint32_t viewId = popUnsigned(state);
    // An id is queued unchecked; whether such a view exists comes out when the action runs and
    // SceneNodeLookup logs it.
    if (haveNode) queue(function, kAction, viewId, node.c_str(), flag);
    return 0;
}
template <void (*kAction)(uint32_t, const char*, bool)>
int sceneFlagByName(lua_State* state, const char* function) {
    const bool flag = popBool(state);
    std::string node;
    const bool haveNode = popText(state, &node, function);
    std::string viewName;
    const bool haveView = popText(state, &viewName, function);
    // The name is turned into an id now, so no view pointer has to outlive the call in the queue.
    // findView does not log, so a readable but unknown name passes in silence.
    LuaView* view = haveView ? findView(viewName.c_str()) : nullptr;
    if (haveNode && view != nullptr) queue(function, kAction, view->getId(), node.c_str(), flag);
    return 0;
}
template <void (*kAction)(uint32_t, const char*)>
int sceneRewindById(lua_State* state, const char* function) {
    std::string node;
    const bool haveNode = popText(state, &node, function);
    const uint32_t viewId = popUnsigned(state);
    if (haveNode) queue(function, kAction, viewId, node.c_str());
    return 0;
}
template <void (*kAction)(uint32_t, const char*)>
int sceneRewindByName(lua_State* state, const char* function) {
    std::string node;
    const bool haveNode = popText(state, &node, function);
    std::string viewName;
    const bool haveView = popText(state, &viewName, function);
    LuaView* view = haveView ? findView(viewName.c_str()) : nullptr;
    if (haveNode && view != nullptr) queue(function, kAction, view->getId(), node.c_str());
    return 0;
}

// The trigger of (view id | view name, trigger id), the view argument popped last.
LuaTrigger* popTriggerById(lua_State* state) {
    // The trigger id was passed after the view id, so it lies on top and comes off first; swapped
    // pops would look up view and trigger the wrong way round.
    const uint32_t triggerId = popUnsigned(state);
    const uint32_t viewId = popUnsigned(state);
    return getTriggerState(viewId, triggerId);
}
LuaTrigger* popTriggerByName(lua_State* state, const char* function) {
    const uint32_t triggerId = popUnsigned(state);
    std::string viewName;
    if (!popText(state, &viewName, function)) return nullptr;
    return getTriggerState(viewName.c_str(), triggerId);
}

// The trigger getters and setters share one body for the id and the name forms.
using TriggerPop = LuaTrigger* (*)(lua_State*, const char*);
LuaTrigger* byId(lua_State* state, const char*) { return popTriggerById(state); }
LuaTrigger* byName(lua_State* state, const char* function) { return popTriggerByName(state, function); }

template <TriggerPop kPop>
int getTriggerStateFn(lua_State* state, const char* function) {
    const uint32_t index = popUnsigned(state);
    LuaTrigger* trigger = kPop(state, function);
    // -1 marks a missing trigger, and a stored state of -1 looks the same. For getTriggerState(3,
    // 1, -1) the index reads as 4294967295 and is clamped to 2.
    pushInt(state, trigger != nullptr ? trigger->getState(clampStateIndex(index)) : -1);
    return 1;
}
template <TriggerPop kPop>
int setTriggerStateFn(lua_State* state, const char* function) {
    // The script passes view, trigger, index, value, so the pops take value, index and then, in
    // kPop, the trigger's own arguments.
    const int32_t value = popInt(state);
    const uint32_t index = popUnsigned(state);
    if (LuaTrigger* trigger = kPop(state, function)) trigger->setState(clampStateIndex(index), value);
    return 0;
}
template <TriggerPop kPop>
int setTriggerEnabledFn(lua_State* state, const char* function) {
    const bool enabled = popBool(state);
    LuaTrigger* trigger = kPop(state, function);
    if (trigger == nullptr) return 0;
    trigger->setEnabled(enabled);
    // Sent after the change so that the game sees the new flag. setDead and setUseByHints, reached
    // through triggerFlagSetterFn, send no such notice.
    if (HOG::LuaGameTarget* target = game(function)) target->notifyTriggerChanged(trigger);
    return 0;
}
template <TriggerPop kPop, bool (LuaTrigger::*kGet)() const>
int triggerPredicateFn(lua_State* state, const char* function) {
    LuaTrigger* trigger = kPop(state, function);
    // kGet is the getter chosen when the template is instantiated; the null test comes before it,
    // so a missing trigger answers false.
    lua_pushboolean(state, trigger != nullptr && (trigger->*kGet)() ? 1 : 0);
    return 1;
}
template <TriggerPop kPop, void (LuaTrigger::*kSet)(bool)>
int triggerFlagSetterFn(lua_State* state, const char* function) {
    const bool value = popBool(state);
    if (LuaTrigger* trigger = kPop(state, function)) (trigger->*kSet)(value);
    return 0;
}
template <TriggerPop kPop>
int getTriggerCursorTypeFn(lua_State* state, const char* function) {
    LuaTrigger* trigger = kPop(state, function);
    pushInt(state, trigger != nullptr ? trigger->getCursorType() : -1);
    return 1;
}
template <TriggerPop kPop>
int setTriggerCursorTypeFn(lua_State* state, const char* function) {
    const int32_t cursor = popInt(state);
    if (LuaTrigger* trigger = kPop(state, function)) trigger->setCursorType(cursor);
    return 0;
}

// Each Lua function is its shape with its own name, for the logs.
#define QN_LUA_FN(name, body) \
    int name##L(lua_State* L) { return body(L, #name); }

// ---- gGame

int openView(lua_State* L) { return queueWithText<taskRequestOpenView>(L, "openView"); }
// The spelling is part of the script interface: it is also the key in kGame, so scripts must use
// it as written.
int openViewImmediatly(lua_State* L) { return queueWithText<taskOpenViewImmediately>(L, "openViewImmediatly"); }
int closeActiveView(lua_State*) {
    queue("closeActiveView", taskCloseActiveView);
    return 0;
}
int lock(lua_State* L) {
    // Acts at once and does not go through the queue. A value that cannot be read comes back as 0
    // and is turned away by the test below.
    const float seconds = popFloat(L);
    // Zero, negative or not finite would stall or rewind the lock timer.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return 0;
    if (HOG::LuaGameTarget* target = game("lock")) target->addLockTime(seconds);
    return 0;
}
// Ends in Fn because the plain name already belongs to the helper it calls, declared in the
// header.
int getViewVisitsCountFn(lua_State* L) {
    pushUnsigned(L, getViewVisitsCount(popUnsigned(L)));
    return 1;
}
int getViewVisitsCountSFn(lua_State* L) {
    std::string name;
    pushUnsigned(L, popText(L, &name, "getViewVisitsCountS") ? getViewVisitsCount(name.c_str()) : 0);
    return 1;
}
int setViewStateFn(lua_State* L) {
    const int32_t value = popInt(L);
    const uint32_t index = popUnsigned(L);
    // value and index are already in locals, so the one pop left in the argument list takes the
    // view id. Three pops written there would run in an order C++ does not fix.
    setViewState(popUnsigned(L), index, value);
    return 0;
}
int setViewStateSFn(lua_State* L) {
    const int32_t value = popInt(L);
    const uint32_t index = popUnsigned(L);
    std::string name;
    if (popText(L, &name, "setViewStateS")) setViewStateS(name.c_str(), index, value);
    return 0;
}
int getViewStateFn(lua_State* L) {
    const uint32_t index = popUnsigned(L);
    pushInt(L, getViewState(popUnsigned(L), index));
    return 1;
}
int getViewStateSFn(lua_State* L) {
    const uint32_t index = popUnsigned(L);
    std::string name;
    pushInt(L, popText(L, &name, "getViewStateS") ? getViewStateS(name.c_str(), index) : 0);
    return 1;
}
int setViewExtensionSuspendedFn(lua_State* L) {
    const bool suspended = popBool(L);
    setViewExtensionSuspended(popUnsigned(L), suspended);
    return 0;
}
int setViewExtensionSuspendedSFn(lua_State* L) {
    const bool suspended = popBool(L);
    std::string name;
    if (popText(L, &name, "setViewExtensionSuspendedS")) setViewExtensionSuspended(name.c_str(), suspended);
    return 0;
}
int isViewExtensionSuspendedFn(lua_State* L) {
    lua_pushboolean(L, isViewExtensionSuspended(popUnsigned(L)) ? 1 : 0);
    return 1;
}
int isViewExtensionSuspendedSFn(lua_State* L) {
    std::string name;
    const bool suspended = popText(L, &name, "isViewExtensionSuspendedS") && isViewExtensionSuspended(name.c_str());
    lua_pushboolean(L, suspended ? 1 : 0);
    return 1;
}
int playMovie(lua_State* L) { return queueWithText<taskPlayMovie>(L, "playMovie"); }
int playCutScene(lua_State* L) {
    std::string name;
    const bool haveName = popText(L, &name, "playCutScene");
    const uint32_t viewId = popUnsigned(L);
    if (haveName) queue("playCutScene", taskPlayCutScene, viewId, name.c_str());
    return 0;
}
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
    const bool play = popBool(L);
    std::string scene;
    if (popText(L, &scene, "setAmuletScenePlay"))
        queue("setAmuletScenePlay", taskSetAmuletScenePlay, scene.c_str(), play);
    return 0;
}
int setDebugTriggersEnabled(lua_State* L) {
    const bool enabled = popBool(L);
    if (HOG::LuaGameTarget* target = game("setDebugTriggersEnabled")) target->setDebugTriggersEnabled(enabled);
    return 0;
}
int setAutosaveEnabled(lua_State* L) {
    const bool enabled = popBool(L);
    if (HOG::LuaGameTarget* target = game("setAutosaveEnabled")) target->setAutosaveEnabled(enabled);
    return 0;
}
int doFuck(lua_State*) {
    // Runs in place and not through the queue, so by the script's next line the triggers, the
    // spared ones aside, are already disabled.
    disableAllTriggers();
    return 0;
}

// ---- gView

QN_LUA_FN(getTriggerState, getTriggerStateFn<byId>)
QN_LUA_FN(setTriggerState, setTriggerStateFn<byId>)
QN_LUA_FN(setTriggerEnabled, setTriggerEnabledFn<byId>)
QN_LUA_FN(isTriggerEnabled, (triggerPredicateFn<byId, &LuaTrigger::isEnabled>))
QN_LUA_FN(setTriggerDead, (triggerFlagSetterFn<byId, &LuaTrigger::setDead>))
QN_LUA_FN(isTriggerDead, (triggerPredicateFn<byId, &LuaTrigger::isDead>))
QN_LUA_FN(getTriggerUseByHintsFlag, (triggerPredicateFn<byId, &LuaTrigger::getUseByHints>))
QN_LUA_FN(setTriggerUseByHintsFlag, (triggerFlagSetterFn<byId, &LuaTrigger::setUseByHints>))
QN_LUA_FN(getTriggerStateS, getTriggerStateFn<byName>)
QN_LUA_FN(setTriggerStateS, setTriggerStateFn<byName>)
QN_LUA_FN(setTriggerEnabledS, setTriggerEnabledFn<byName>)
QN_LUA_FN(isTriggerEnabledS, (triggerPredicateFn<byName, &LuaTrigger::isEnabled>))
QN_LUA_FN(setTriggerDeadS, (triggerFlagSetterFn<byName, &LuaTrigger::setDead>))
QN_LUA_FN(isTriggerDeadS, (triggerPredicateFn<byName, &LuaTrigger::isDead>))
QN_LUA_FN(getTriggerUseByHintsFlagS, (triggerPredicateFn<byName, &LuaTrigger::getUseByHints>))
QN_LUA_FN(setTriggerUseByHintsFlagS, (triggerFlagSetterFn<byName, &LuaTrigger::setUseByHints>))
QN_LUA_FN(getTriggerCursorType, getTriggerCursorTypeFn<byId>)
QN_LUA_FN(setTriggerCursorType, setTriggerCursorTypeFn<byId>)
QN_LUA_FN(getTriggerCursorTypeS, getTriggerCursorTypeFn<byName>)
QN_LUA_FN(setTriggerCursorTypeS, setTriggerCursorTypeFn<byName>)

int forceTriggerProcessing(lua_State* L) {
    const uint32_t triggerId = popUnsigned(L);
    const uint32_t viewId = popUnsigned(L);
    // Only the two ids go into the queue; the task looks the trigger up afresh, as it may be gone
    // by then.
    queue("forceTriggerProcessing", taskForceTriggerProcessing, viewId, triggerId);
    return 0;
}
int forceTriggerProcessingS(lua_State* L) {
    const uint32_t triggerId = popUnsigned(L);
    std::string viewName;
    if (!popText(L, &viewName, "forceTriggerProcessingS")) return 0;
    // Logs a bad name or id at the call itself. A hit also proves that the view exists, so the
    // dereference on the next line needs no test of its own.
    if (getTriggerState(viewName.c_str(), triggerId) == nullptr) return 0;
    const uint32_t viewId = findView(viewName.c_str())->getId();
    queue("forceTriggerProcessingS", taskForceTriggerProcessing, viewId, triggerId);
    return 0;
}
int lockViewChanging(lua_State* L) {
    queue("lockViewChanging", taskLockViewChanging, popBool(L));
    return 0;
}

// ---- gScene

QN_LUA_FN(setNodePlay, sceneFlagById<setNodePlay>)
QN_LUA_FN(setNodeEnable, sceneFlagById<setNodeEnable>)
QN_LUA_FN(rewindNodeAnimationToBegin, sceneRewindById<rewindNodeAnimationToBegin>)
QN_LUA_FN(rewindNodeAnimationToEnd, sceneRewindById<rewindNodeAnimationToEnd>)
QN_LUA_FN(setNodePlayS, sceneFlagByName<setNodePlay>)
QN_LUA_FN(setNodeEnableS, sceneFlagByName<setNodeEnable>)
QN_LUA_FN(rewindNodeAnimationToBeginS, sceneRewindByName<rewindNodeAnimationToBegin>)
QN_LUA_FN(rewindNodeAnimationToEndS, sceneRewindByName<rewindNodeAnimationToEnd>)

// ---- gInventory

int isItemPresent(lua_State* L) {
    std::string name;
    bool present = false;
    if (popText(L, &name, "isItemPresent")) {
        // Asked at once, as the script needs the result; an addItem still waiting in the queue has
        // not reached the inventory yet.
        if (HOG::LuaInventoryTarget* target = inventory("isItemPresent")) present = target->isItemPresent(name.c_str());
    }
    lua_pushboolean(L, present ? 1 : 0);
    return 1;
}
int addItem(lua_State* L) {
    queueWithText<taskAddItem>(L, "addItem");
    // The 0 is pushed whatever becomes of the item: the task's outcome is not known here, and a
    // skipped call pushes the same. queueWithText's own return value is ignored, because this
    // function has one result.
    pushInt(L, 0);
    return 1;
}
int addItemForcibly(lua_State* L) {
    queueWithText<taskAddItemForcibly>(L, "addItemForcibly");
    pushInt(L, 0);
    return 1;
}
int removeItem(lua_State* L) {
    std::string name;
    // 1 is the answer when the inventory could not be asked, either because the name was
    // unreadable or because the target is missing; otherwise the inventory's own result replaces
    // it.
    int32_t result = 1;
    if (popText(L, &name, "removeItem")) {
        if (HOG::LuaInventoryTarget* target = inventory("removeItem")) result = target->removeItem(name.c_str());
    }
    pushInt(L, result);
    return 1;
}
int addItemNonModal(lua_State* L) {
    const float y = popFloat(L);
    const float x = popFloat(L);
    std::string name;
    if (popText(L, &name, "addItemNonModal")) queue("addItemNonModal", taskAddItemNonModal, name.c_str(), x, y);
    return 0;
}
int updateInventoryItemsUI(lua_State*) {
    queue("updateInventoryItemsUI", taskUpdateInventoryItemsUI);
    return 0;
}
int setInventoryPanelLocking(lua_State* L) {
    const bool locked = popBool(L);
    if (HOG::LuaPanelsTarget* target = panels("setInventoryPanelLocking")) target->setInventoryPanelLocking(locked);
    return 0;
}

// ---- gUIMessageManager

int showMessage(lua_State* L) { return queueWithTextAndTime<taskShowMessage>(L, "showMessage"); }
int showNonLocalizedMessage(lua_State* L) {
    return queueWithTextAndTime<taskShowNonLocalizedMessage>(L, "showNonLocalizedMessage");
}
int hideAllMessages(lua_State*) {
    // Runs at once while the two show functions queue, so a show still waiting in the queue is not
    // reached by this call.
    if (HOG::LuaMessagesTarget* target = uiMessages("hideAllMessages")) target->hideAllMessages();
    return 0;
}

// ---- gProfile

int enableNotebookBtn(lua_State*) {
    queue("enableNotebookBtn", taskEnableNotebookBtn);
    return 0;
}
int enableAmuletsBtn(lua_State* L) {
    queue("enableAmuletsBtn", taskEnableAmuletsBtn, popBool(L));
    return 0;
}
int enableLocationsMapBtn(lua_State*) {
    queue("enableLocationsMapBtn", taskEnableLocationsMapBtn);
    return 0;
}

// ---- gSound

int startVolumeFilterSingleGroup(lua_State* L) {
    // The script order is group, fadeOut, hold, fadeIn, so the pops run from fadeIn back to group.
    const float fadeIn = popFloat(L);
    const float hold = popFloat(L);
    const float fadeOut = popFloat(L);
    const int32_t group = popInt(L);
    // Group 3 is dropped without a log line; -1 turns into 4294967295 in the check and is dropped
    // likewise.
    if (soundGroupOk(group)) queue("startVolumeFilterSingleGroup", taskStartVolumeFilter, group, fadeOut, hold, fadeIn);
    return 0;
}
int startVolumeFilterAllGroups(lua_State* L) {
    const float fadeIn = popFloat(L);
    const float hold = popFloat(L);
    const float fadeOut = popFloat(L);
    queue("startVolumeFilterAllGroups", taskStartVolumeFilterAllGroups, fadeOut, hold, fadeIn);
    return 0;
}
int playSound(lua_State* L) { return queueWithText<taskPlaySound>(L, "playSound"); }
int stopAllSounds(lua_State*) {
    queue("stopAllSounds", taskStopAllSounds);
    return 0;
}
int stopSoundsInGroup(lua_State* L) {
    const int32_t group = popInt(L);
    if (soundGroupOk(group)) queue("stopSoundsInGroup", taskStopSoundsInGroup, group);
    return 0;
}

// ---- gMarketingTools, gDialog

int showInterstitial(lua_State* L) {
    std::string name;
    if (popText(L, &name, "showInterstitial")) {
        if (HOG::LuaMediaTarget* target = media("showInterstitial")) target->showInterstitial(name.c_str());
    }
    return 0;
}
int nextStage(lua_State*) {
    queue("nextStage", taskNextStage);
    return 0;
}

#undef QN_LUA_FN

// The keys are what scripts call on gGame. The closing pair of nulls is needed, as luaL_register
// stops at the first null name; a new entry must go above it.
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

// Names ending in L come from QN_LUA_FN, which adds the letter so that they do not clash with
// helpers such as getTriggerState. Keys ending in S take a view name where the plain key takes an
// id.
const luaL_Reg kView[] = {
    {"getTriggerState", getTriggerStateL},
    {"setTriggerState", setTriggerStateL},
    {"setTriggerEnabled", setTriggerEnabledL},
    {"isTriggerEnabled", isTriggerEnabledL},
    {"setTriggerDead", setTriggerDeadL},
    {"isTriggerDead", isTriggerDeadL},
    {"getTriggerUseByHintsFlag", getTriggerUseByHintsFlagL},
    {"setTriggerUseByHintsFlag", setTriggerUseByHintsFlagL},
    {"getTriggerStateS", getTriggerStateSL},
    {"setTriggerStateS", setTriggerStateSL},
    {"setTriggerEnabledS", setTriggerEnabledSL},
    {"isTriggerEnabledS", isTriggerEnabledSL},
    {"setTriggerDeadS", setTriggerDeadSL},
    {"isTriggerDeadS", isTriggerDeadSL},
    {"getTriggerUseByHintsFlagS", getTriggerUseByHintsFlagSL},
    {"setTriggerUseByHintsFlagS", setTriggerUseByHintsFlagSL},
    {"getTriggerCursorType", getTriggerCursorTypeL},
    {"setTriggerCursorType", setTriggerCursorTypeL},
    {"getTriggerCursorTypeS", getTriggerCursorTypeSL},
    {"setTriggerCursorTypeS", setTriggerCursorTypeSL},
    {"forceTriggerProcessing", forceTriggerProcessing},
    {"forceTriggerProcessingS", forceTriggerProcessingS},
    {"lockViewChanging", lockViewChanging},
    {nullptr, nullptr},
};

const luaL_Reg kScene[] = {
    {"setNodePlay", setNodePlayL},
    {"setNodeEnable", setNodeEnableL},
    {"rewindNodeAnimationToBegin", rewindNodeAnimationToBeginL},
    {"rewindNodeAnimationToEnd", rewindNodeAnimationToEndL},
    {"setNodePlayS", setNodePlaySL},
    {"setNodeEnableS", setNodeEnableSL},
    {"rewindNodeAnimationToBeginS", rewindNodeAnimationToBeginSL},
    {"rewindNodeAnimationToEndS", rewindNodeAnimationToEndSL},
    {nullptr, nullptr},
};

const luaL_Reg kInventory[] = {
    {"isItemPresent", isItemPresent},
    {"addItem", addItem},
    {"addItemForcibly", addItemForcibly},
    {"removeItem", removeItem},
    {"addItemNonModal", addItemNonModal},
    {"updateInventoryItemsUI", updateInventoryItemsUI},
    {"setInventoryPanelLocking", setInventoryPanelLocking},
    {nullptr, nullptr},
};

const luaL_Reg kMessages[] = {
    {"showMessage", showMessage},
    {"showNonLocalizedMessage", showNonLocalizedMessage},
    {"hideAllMessages", hideAllMessages},
    {nullptr, nullptr},
};

const luaL_Reg kProfile[] = {
    {"enableNotebookBtn", enableNotebookBtn},
    {"enableAmuletsBtn", enableAmuletsBtn},
    {"enableLocationsMapBtn", enableLocationsMapBtn},
    {nullptr, nullptr},
};

const luaL_Reg kSound[] = {
    {"startVolumeFilterSingleGroup", startVolumeFilterSingleGroup},
    {"startVolumeFilterAllGroups", startVolumeFilterAllGroups},
    {"playSound", playSound},
    {"stopAllSounds", stopAllSounds},
    {"stopSoundsInGroup", stopSoundsInGroup},
    {nullptr, nullptr},
};

const luaL_Reg kMarketingTools[] = {
    {"showInterstitial", showInterstitial},
    {nullptr, nullptr},
};

const luaL_Reg kDialog[] = {
    {"nextStage", nextStage},
    {nullptr, nullptr},
};

struct ApiTable {
    const char* name;
    const luaL_Reg* functions;
};

// registerAll goes through these in order, so the order decides which tables are already filled if
// one name fails.
const ApiTable kTables[] = {
    {"gGame", kGame},
    {"gInventory", kInventory},
    {"gUIMessageManager", kMessages},
    {"gView", kView},
    {"gScene", kScene},
    {"gProfile", kProfile},
    {"gSound", kSound},
    {"gMarketingTools", kMarketingTools},
    {"gDialog", kDialog},
};

// Runs inside a protected call: a global that is no table raises "name conflict".
int registerAll(lua_State* state) {
    for (const ApiTable& table : kTables) {
        // An existing table of that name is extended, not replaced: other keys stay and equal keys
        // are overwritten. The table is left on the stack, hence the pop.
        luaL_register(state, table.name, table.functions);
        lua_pop(state, 1);
    }
    return 0;
}

}  // namespace

bool registerFunctions(lua_State* state) {
    if (state == nullptr) return false;
    const int top = lua_gettop(state);
    // Without the protected call, an error raised in luaL_register would reach Lua's panic handler
    // when no other protected call is active, and the program would normally end.
    const int status = lua_cpcall(state, registerAll, nullptr);
    if (status != 0) {
        // On failure the error value is on top. It need not be a string, and lua_tostring then
        // gives null.
        const char* message = lua_tostring(state, -1);
        QN::log("LuaIntegration::registerFunctions(..), %s", message != nullptr ? message : "unknown error");
    }
    // Must come after the log line, because the text belongs to the slot dropped here. Tables
    // filled before the failing one stay: a conflict at gView leaves gGame, gInventory and
    // gUIMessageManager registered.
    lua_settop(state, top);
    return status == 0;
}

}  // namespace LuaIntegration
