// A script's call of a queued API function end to end: the Lua call, the argument pops,
// the task built with its copied text, and the task run that reaches the game.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "game_lua_state.h"
#include "game_task_manager.h"
#include "foundation/log_system.h"
#include "lua_api/lua_integration.h"

namespace {

class CountingGame final : public HOG::LuaGameTarget {
public:
    void requestOpenView(const char* name) override { opened += name[0] != 0 ? 1 : 0; }
    void openView(const char*) override {}
    void closeActiveView() override {}
    void addLockTime(float) override {}
    void startCutScene(uint32_t, const char*, bool) override {}
    void endGame() override {}
    void advanceDialog() override {}
    int32_t getViewChangeLockCount() const override { return 0; }
    void setViewChangeLockCount(int32_t) override {}
    void setDebugTriggersEnabled(bool) override {}
    void setAutosaveEnabled(bool) override {}
    void notifyTriggerChanged(HOG::LuaTrigger*) override {}
    long opened = 0;
};

void BM_LuaQueuedCallEndToEnd(benchmark::State& state) {
    QN::LogSystem log;
    HOG::GameTaskManager tasks;
    CountingGame game;
    HOG::LuaApiTargets targets;
    targets.tasks = &tasks;
    targets.game = &game;
    LuaIntegration::setTargets(targets);
    GameLuaState lua;
    LuaIntegration::registerFunctions(lua.getState());
    lua_State* L = lua.getState();
    // The script side of one click: a handler that opens a view.
    luaL_dostring(L, "function onClick() gGame.openView('view_cellar') end");
    for (auto _ : state) {
        lua_getglobal(L, "onClick");
        lua_call(L, 0, 0);
        tasks.update();
    }
    benchmark::DoNotOptimize(game.opened);
    state.SetItemsProcessed(state.iterations());
    LuaIntegration::setTargets(HOG::LuaApiTargets());
}
BENCHMARK(BM_LuaQueuedCallEndToEnd);

}  // namespace
