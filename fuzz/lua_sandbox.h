#pragma once

// What fuzzed Lua text may use: a memory and an instruction budget, and no files,
// processes or further chunk loading.

#include <cstddef>
#include <lua.hpp>

namespace fuzzlua {

// Chunks may loop or allocate without end; both are cut short.
constexpr size_t kMemoryLimit = 64u << 20;
constexpr int kInstructionBudget = 1 << 16;

struct Budget {
    lua_Alloc original;
    void* originalData;
    size_t used;
};

inline void* limitedAlloc(void* ud, void* ptr, size_t oldSize, size_t newSize) {
    auto* budget = static_cast<Budget*>(ud);
    if (newSize > oldSize && (newSize - oldSize > kMemoryLimit || budget->used + (newSize - oldSize) > kMemoryLimit)) {
        return nullptr;
    }
    void* result = budget->original(budget->originalData, ptr, oldSize, newSize);
    if (result != nullptr || newSize == 0) {
        budget->used = (budget->used > oldSize ? budget->used - oldSize : 0) + newSize;
    }
    return result;
}

inline void stopRunaway(lua_State* state, lua_Debug*) { luaL_error(state, "instruction budget spent"); }

inline void sandbox(lua_State* state) {
    const char* removed[] = {"os", "io", "package", "require", "module", "debug", "dofile",
                             "loadfile", "load", "loadstring", "newproxy", "print"};
    for (const char* name : removed) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
    lua_getglobal(state, "string");
    lua_pushnil(state);
    lua_setfield(state, -2, "dump");
    lua_pop(state, 1);
}

// Puts the state on the budget: its allocator is limited from now on, and every chunk it
// runs stops after `instructions`. Restore gives the state its own allocator back.
class BudgetScope {
public:
    BudgetScope(lua_State* state, int instructions) : mState(state) {
        mBudget.original = lua_getallocf(state, &mBudget.originalData);
        mBudget.used = static_cast<size_t>(lua_gc(state, LUA_GCCOUNT, 0) + 1) * 1024u;
        lua_setallocf(state, limitedAlloc, &mBudget);
        lua_sethook(state, stopRunaway, LUA_MASKCOUNT, instructions);
    }
    ~BudgetScope() { restore(); }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;
    // From here on the state may grow by the whole budget again (what it holds stays), so
    // that code outside a protected call, which must not fail to allocate, has room.
    void renew() { mBudget.used = 0; }
    void restore() {
        if (mBudget.original != nullptr) lua_setallocf(mState, mBudget.original, mBudget.originalData);
        mBudget.original = nullptr;
    }

private:
    lua_State* mState;
    Budget mBudget{nullptr, nullptr, 0};
};

}  // namespace fuzzlua
