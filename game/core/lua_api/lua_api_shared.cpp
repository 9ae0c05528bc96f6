// The argument pops and pushes and the view, trigger and scene-node lookups that every
// script table uses.
#include <cfloat>
#include <cmath>
#include <lua.hpp>

#include "foundation/log_system.h"
#include "lua_api/lua_api_shared.h"
#include "scene/scene_node.h"

namespace LuaIntegration {

namespace {

// One text serves both refusals, so the log does not tell a wrong type from a number out of range.
constexpr char kPopNumberFailed[] = "[***LUA ERROR***]: Failed to pop number value from stack.";

// The number on top, or false (logged) when the slot holds no number; a number outside
// [low, high] or not finite is removed and refused.
bool popNumber(lua_State* state, double low, double high, double* value) {
    // Lua also accepts a string that converts to a number, so "12" reads as 12. A slot that fails
    // this test is left on the stack.
    if (lua_isnumber(state, -1) == 0) {
        QN::log("%s", kPopNumberFailed);
        return false;
    }
    const double number = lua_tonumber(state, -1);
    // Removed before the range test, so that a refused number does not stay in the way of the next
    // pop.
    lua_pop(state, 1);
    // The finite test is needed for NaN, which compares false with both bounds and would otherwise
    // pass.
    if (!std::isfinite(number) || number < low || number > high) {
        QN::log("%s", kPopNumberFailed);
        return false;
    }
    *value = number;
    return true;
}

}  // namespace

// Adds the calling function's name to the log, which popString cannot know. On false the text is
// empty and callers drop the whole call.
bool popText(lua_State* state, std::string* text, const char* function) {
    if (popString(state, text)) return true;
    QN::log("LuaIntegration::%s(..), skipped: no text", function);
    return false;
}

// ---- pops and pushes

bool popBool(lua_State* state) {
    // Only a real boolean is taken. lua_toboolean alone would turn any number, 0 included, into
    // true.
    if (!lua_isboolean(state, -1)) {
        QN::log("[***LUA ERROR***]: Failed to pop bool value from stack.");
        return false;
    }
    const bool value = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    return value;
}

// Clears the result first, so a failed pop leaves it empty and not with earlier text. Numbers pass
// as well: Lua converts them to text in their stack slot.
bool popString(lua_State* state, std::string* result) {
    result->clear();
    if (lua_isstring(state, -1) == 0) {
        QN::log("[***LUA ERROR***]: Failed to pop string value from stack.");
        return false;
    }
    size_t size = 0;
    const char* text = lua_tolstring(state, -1, &size);
    // The characters belong to Lua and are sure to last only while the value is on the stack, so
    // they are copied before the pop. Copying by size keeps embedded zero bytes.
    result->assign(text, size);
    lua_pop(state, 1);
    return true;
}

float popFloat(lua_State* state) {
    double value = 0.0;
    // Limiting the double to the float range first keeps the cast defined, since a larger value
    // has no float to become. A refused value gives 0, which callers cannot tell from a real 0.
    return popNumber(state, -FLT_MAX, FLT_MAX, &value) ? static_cast<float>(value) : 0.0f;
}

int32_t popInt(lua_State* state) {
    double value = 0.0;
    // Anything that truncates into the 32-bit range.
    return popNumber(state, -2147483648.999, 2147483647.999, &value) ? static_cast<int32_t>(value) : 0;
}

// Keeps the low 32 bits, so negative and oversized numbers wrap: -1 becomes 4294967295 and
// 4294967296 becomes 0. Casting a negative double straight to unsigned would be undefined, hence
// the step through a signed 64-bit integer.
uint32_t popUnsigned(lua_State* state) {
    double value = 0.0;
    // The largest doubles below 2^63 in magnitude truncate into a 64-bit integer.
    if (!popNumber(state, -9223372036854774784.0, 9223372036854774784.0, &value)) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value)));
}

void pushInt(lua_State* state, int32_t value) { lua_pushnumber(state, static_cast<lua_Number>(value)); }
// Kept apart from pushInt so that ids above 2147483647 reach the script as positive numbers.
void pushUnsigned(lua_State* state, uint32_t value) { lua_pushnumber(state, static_cast<lua_Number>(value)); }

// ---- lookups

LuaView* findView(uint32_t viewId) {
    if (getTargets().views == nullptr) return nullptr;
    for (size_t i = 0, count = getTargets().views->getViewCount(); i < count; ++i) {
        LuaView* view = getTargets().views->getView(i);
        if (view != nullptr && view->getId() == viewId) return view;
    }
    return nullptr;
}

LuaView* findView(const char* name) {
    // The null name must be refused before the next line, as a std::string cannot be built from
    // null.
    if (getTargets().views == nullptr || name == nullptr) return nullptr;
    const std::string wanted(name);
    for (size_t i = 0, count = getTargets().views->getViewCount(); i < count; ++i) {
        LuaView* view = getTargets().views->getView(i);
        // The match is exact and case-sensitive, and a view without a name never matches.
        if (view != nullptr && view->getName() != nullptr && wanted == view->getName()) return view;
    }
    return nullptr;
}

// The view must not be null: unlike the view lookups, this one does not check. The first trigger
// with the id wins.
LuaTrigger* findTrigger(LuaView* view, uint32_t triggerId) {
    for (size_t i = 0, count = view->getTriggerCount(); i < count; ++i) {
        LuaTrigger* trigger = view->getTrigger(i);
        if (trigger != nullptr && trigger->getTriggerId() == triggerId) return trigger;
    }
    return nullptr;
}

namespace {

// Shared by both getTriggerState forms, which differ only in how they find the view. It adds the
// log line that findTrigger leaves out.
LuaTrigger* triggerOf(LuaView* view, uint32_t triggerId) {
    LuaTrigger* trigger = findTrigger(view, triggerId);
    if (trigger == nullptr) {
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
    // Only kLocked goes on to the search. The other two answers return early with no lock held, so
    // there is nothing to release for them.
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
    // Set as soon as the lock is held, ahead of the search, so the destructor releases the scene
    // even when the node is not found.
    mLocked = view;
    if (scene != nullptr) mNode = SG::findNode(name, scene);
    if (mNode == nullptr) {
        QN::log("LuaIntegration::getSceneNode(..), Failed to find node [%s] in view [%i] scene", name, id);
    }
}

// Releases the scene taken by the constructor. The node must not be used after this, since it is
// reached only under that lock.
SceneNodeLookup::~SceneNodeLookup() {
    if (mLocked != nullptr) mLocked->unlockScene();
}

}  // namespace LuaIntegration
