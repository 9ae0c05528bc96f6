// Feeds arbitrary bytes to the game's Lua state as a story script, loaded and run as the
// game runs its scripts, then calls handlers of every call shape the game uses. A loose
// file's precompiled chunk is refused, and so are the ones the script builds itself
// (string.dump into loadstring or load).
//
// The script runs on the fuzz budget (lua_sandbox.h), without the libraries that reach
// files or the process (io, os, dofile, loadfile, require): a fuzzed script must not
// write files or read the machine's.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <lua.hpp>
#include <string>

#include "fuzz_target.h"
#include "game_lua_state.h"
#include "lua_sandbox.h"
#include "xml_test_files.h"

namespace {

void removeGlobals(lua_State* state) {
    for (const char* name : {"io", "os", "package", "require", "module", "debug", "dofile", "loadfile", "print"}) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
}

}  // namespace

QN_FUZZ_TARGET(game_lua, data, size) {
    static auto* files = new xmltest::XmlEnvironment;
    if (size > 64 * 1024) return 0;
    files->addFile("fuzz_story_lua", std::string(reinterpret_cast<const char*>(data), size));

    GameLuaState lua;
    {
        lua_State* state = lua.getState();
        fuzzlua::BudgetScope budget(state, fuzzlua::kInstructionBudget);
        removeGlobals(state);
        GameLuaState::runScript("fuzz_story_lua", state);
        const std::function<void()> calls[] = {
            [&] { lua.callFunction("onStart"); },
            [&] { lua.callIntFunction("count"); },
            [&] { lua.callIntFunction(GameLuaState::viewHandlerName(1, "onActivate").c_str()); },
            [&] { lua.callIntFunction(GameLuaState::triggerHandlerName(1, 1, "beforeActionDone").c_str(), 7u); },
            [&] {
                lua.callIntFunction(GameLuaState::triggerObjectHandlerName(1, 2, "OnObjectApplied").c_str(), "key");
            },
            [&] { lua.callStringFunction("name"); },
            [&] { lua.callStringFunction(GameLuaState::viewExtensionFinishedName(3).c_str()); },
        };
        for (const std::function<void()>& call : calls) {
            // Each call looks its handler up outside a protected call, which must not fail
            // to allocate.
            budget.renew();
            call();
        }
    }
    // A new game builds the state again.
    lua.create();
    return 0;
}
