// gView: the triggers' states, flags and cursors, by view id or by view name, their
// forced processing and the view-change lock.
#include <lua.hpp>

#include "lua_api/lua_api_shared.h"

namespace LuaIntegration {

namespace {

// ---- tasks

void taskForceTriggerProcessing(unsigned int viewId, unsigned int triggerId) {
    // The trigger is looked up again when the task runs, so only ids cross the queue; if the view
    // or trigger is gone by then, getTriggerState logs it and nothing is forced.
    if (LuaTrigger* trigger = getTriggerState(viewId, triggerId)) trigger->forceTriggerProcessing();
}
void taskLockViewChanging(bool locked) {
    HOG::LuaGameTarget* target = game("lockViewChanging");
    if (target == nullptr) return;
    // The lock is a count, so nested locks need as many unlocks: lock, lock, unlock goes 1, 2, 1.
    // An unlock at 0 leaves 0, because a negative count would swallow the next lock.
    const int32_t count = target->getViewChangeLockCount();
    target->setViewChangeLockCount(locked ? count + 1 : (count > 0 ? count - 1 : 0));
}

// The trigger of (view id | view name, trigger id), the view argument popped last.
LuaTrigger* popTriggerById(lua_State* state) {
    // Lua arguments are pushed left to right, so the last one, the trigger id, is on top and must
    // be popped first.
    const uint32_t triggerId = popUnsigned(state);
    const uint32_t viewId = popUnsigned(state);
    return getTriggerState(viewId, triggerId);
}
LuaTrigger* popTriggerByName(lua_State* state, const char* function) {
    const uint32_t triggerId = popUnsigned(state);
    std::string viewName;
    // Without a readable view name no lookup is tried, and the null result reaches the caller just
    // as it does for an unknown trigger.
    if (!popText(state, &viewName, function)) return nullptr;
    return getTriggerState(viewName.c_str(), triggerId);
}

// The trigger getters and setters share one body for the id and the name forms.
using TriggerPop = LuaTrigger* (*)(lua_State*, const char*);
LuaTrigger* byId(lua_State* state, const char*) { return popTriggerById(state); }
LuaTrigger* byName(lua_State* state, const char* function) { return popTriggerByName(state, function); }

template <TriggerPop kPop>
int getTriggerStateFn(lua_State* state, const char* function) {
    // The state index is the last script argument, so it has to leave the stack before kPop reads
    // the trigger's own arguments below it.
    const uint32_t index = popUnsigned(state);
    LuaTrigger* trigger = kPop(state, function);
    // A missing trigger yields -1, which a script cannot tell from a stored state of -1. An index
    // of 7 reads slot 2.
    pushInt(state, trigger != nullptr ? trigger->getState(clampStateIndex(index)) : -1);
    return 1;
}
template <TriggerPop kPop>
int setTriggerStateFn(lua_State* state, const char* function) {
    // The pops run against the script's order (view, trigger, index, value); swapping two of them
    // would still compile but hand each number to the wrong role.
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
    // The game is told after the flag has changed, so it sees the new value; with no game target
    // the flag stays changed and only the notice is lost, with a log line.
    if (HOG::LuaGameTarget* target = game(function)) target->notifyTriggerChanged(trigger);
    return 0;
}
template <TriggerPop kPop, bool (LuaTrigger::*kGet)() const>
int triggerPredicateFn(lua_State* state, const char* function) {
    LuaTrigger* trigger = kPop(state, function);
    // A missing trigger answers false, the same as a flag that is off.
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
    queue("forceTriggerProcessing", taskForceTriggerProcessing, viewId, triggerId);
    return 0;
}
int forceTriggerProcessingS(lua_State* L) {
    const uint32_t triggerId = popUnsigned(L);
    std::string viewName;
    if (!popText(L, &viewName, "forceTriggerProcessingS")) return 0;
    // This check logs a bad name or id at call time, and a trigger found here proves that the view
    // exists, so the findView result below can be used without a null test. Removing it would
    // leave that dereference unguarded.
    if (getTriggerState(viewName.c_str(), triggerId) == nullptr) return 0;
    const uint32_t viewId = findView(viewName.c_str())->getId();
    queue("forceTriggerProcessingS", taskForceTriggerProcessing, viewId, triggerId);
    return 0;
}
int lockViewChanging(lua_State* L) {
    // An argument that is no boolean reads as false and therefore queues an unlock.
    queue("lockViewChanging", taskLockViewChanging, popBool(L));
    return 0;
}

}  // namespace

// Keys are the names scripts use; a trailing S marks the form that takes a view name instead of an
// id. The pair of nulls ends the list, since luaL_register walks the array until it meets a null
// name.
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

}  // namespace LuaIntegration
