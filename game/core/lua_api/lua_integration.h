// The native functions the story scripts call, in nine global tables, and the helpers
// they share: argument pops, result pushes, view, trigger and scene-node lookups, and
// the scene actions that the scene-state journal records.
#pragma once

#include <cstdint>
#include <string>

#include "lua_api/lua_api_targets.h"

struct lua_State;

namespace LuaIntegration {

// The targets the functions reach; set by the game as its parts come up.
void setTargets(const HOG::LuaApiTargets& targets);
HOG::LuaApiTargets& getTargets();

// Fills the nine tables in state (also kept in the registry's "_LOADED"); the stack is
// left as found. False, with the error logged, when a table's name holds something else.
bool registerFunctions(lua_State* state);

// Each reads the top slot. A value of the wrong kind is logged, left in place and read as
// the default; a number that does not fit the result (not finite, or out of range) is
// logged, removed and read as the default, so it never reaches a conversion.
bool popBool(lua_State* state);
// False, with no text, on failure.
bool popString(lua_State* state, std::string* result);
float popFloat(lua_State* state);
int32_t popInt(lua_State* state);
// Truncated to 64 bits, low 32 kept (-1 reads as 4294967295).
uint32_t popUnsigned(lua_State* state);

void pushInt(lua_State* state, int32_t value);
void pushUnsigned(lua_State* state, uint32_t value);

// State slots are 0..2; any larger index (so -1 too) selects slot 2.
inline uint32_t clampStateIndex(uint32_t index) { return index > 2 ? 2 : index; }

// First match in the database's order; null when not found (not logged here).
HOG::LuaView* findView(uint32_t viewId);
HOG::LuaView* findView(const char* name);
HOG::LuaTrigger* findTrigger(HOG::LuaView* view, uint32_t triggerId);

// Logged lookups of a trigger; null when the view or the trigger is missing.
HOG::LuaTrigger* getTriggerState(uint32_t viewId, uint32_t triggerId);
HOG::LuaTrigger* getTriggerState(const char* viewName, uint32_t triggerId);

// A scene node of a view, held under the view's lock while the lookup lives. A view
// whose lock is held (the streamer may be deleting its scene) is skipped and logged.
class SceneNodeLookup {
public:
    SceneNodeLookup(uint32_t viewId, const char* name);
    ~SceneNodeLookup();
    SceneNodeLookup(const SceneNodeLookup&) = delete;
    SceneNodeLookup& operator=(const SceneNodeLookup&) = delete;
    SG::ISceneNode* node() const { return mNode; }

private:
    HOG::LuaView* mLocked = nullptr;
    SG::ISceneNode* mNode = nullptr;
};

// View-level helpers of gGame; failures logged, defaults returned.
uint32_t getViewVisitsCount(uint32_t viewId);
uint32_t getViewVisitsCount(const char* viewName);
int32_t getViewState(uint32_t viewId, uint32_t index);
int32_t getViewStateS(const char* viewName, uint32_t index);
void setViewState(uint32_t viewId, uint32_t index, int32_t value);
void setViewStateS(const char* viewName, uint32_t index, int32_t value);
bool isViewExtensionSuspended(uint32_t viewId);
bool isViewExtensionSuspended(const char* viewName);
void setViewExtensionSuspended(uint32_t viewId, bool suspended);
void setViewExtensionSuspended(const char* viewName, bool suspended);
// Disables and kills every trigger but the transitions and two story triggers.
void disableAllTriggers();

// Scene actions: the change on the node's subtree and its journal record.
void setNodeEnable(uint32_t viewId, const char* name, bool enable);
void setNodePlay(uint32_t viewId, const char* name, bool play);
void setNodePlayReversed(uint32_t viewId, const char* name, bool play);
void rewindNodeAnimationToBegin(uint32_t viewId, const char* name);
void rewindNodeAnimationToEnd(uint32_t viewId, const char* name);

}  // namespace LuaIntegration
