// What the script tables' functions share: the targets they reach, queued calls, text
// arguments, the call shape of a queued call with one text, and the nine tables.
#pragma once

#include <lua.hpp>
#include <string>
#include <utility>

#include "game_task_manager.h"
#include "foundation/log_system.h"
#include "lua_api/lua_integration.h"

namespace LuaIntegration {

using HOG::LuaTrigger;
using HOG::LuaView;

// A target that is not there yet is logged for the function that wanted it.
template <typename T>
T* need(T* target, const char* function, const char* what) {
    if (target == nullptr) QN::log("LuaIntegration::%s(..), %s is missing", function, what);
    return target;
}

HOG::LuaGameTarget* game(const char* function);
HOG::LuaInventoryTarget* inventory(const char* function);
HOG::LuaPanelsTarget* panels(const char* function);
HOG::LuaMessagesTarget* uiMessages(const char* function);
HOG::LuaMediaTarget* media(const char* function);
// The game's sound target, or the engine's sound manager when the game names none.
HOG::LuaSoundTarget* sound();

template <typename... P, typename... A>
void queue(const char* function, void (*task)(P...), A&&... arguments) {
    if (HOG::GameTaskManager* tasks = need(getTargets().tasks, function, "the task manager")) {
        tasks->queueCall(task, std::forward<A>(arguments)...);
    }
}

// A string argument that could not be read skips the whole call.
bool popText(lua_State* state, std::string* text, const char* function);

// (text): the text popped, then the task queued with it.
template <void (*kTask)(const char*)>
int queueWithText(lua_State* state, const char* function) {
    std::string text;
    if (popText(state, &text, function)) queue(function, kTask, text.c_str());
    return 0;
}

// Each Lua function is its shape with its own name, for the logs.
#define QN_LUA_FN(name, body) \
    int name##L(lua_State* L) { return body(L, #name); }

// Each table's functions, defined in the table's own file; the registration keeps the tables' order.
extern const luaL_Reg kGame[];
extern const luaL_Reg kView[];
extern const luaL_Reg kScene[];
extern const luaL_Reg kInventory[];
extern const luaL_Reg kMessages[];
extern const luaL_Reg kProfile[];
extern const luaL_Reg kSound[];
extern const luaL_Reg kMarketingTools[];
extern const luaL_Reg kDialog[];

}  // namespace LuaIntegration
