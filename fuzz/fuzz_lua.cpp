// Feeds Lua chunks to the Lua data reader and walks what they define.
//
// Input starting with 0x1B takes the reader's precompiled path: the header, the undump
// and Lua's code check run on it, but none of its instructions do. Lua 5.1 cannot run
// untrusted bytecode safely (its code check has known gaps, and fuzzed chunks crash the
// interpreter within seconds), so precompiled data files must be the game's own content.
// Any other input is a text chunk, which Lua compiles into valid code; it runs in a
// sandbox with an instruction and a memory budget, and the reader then walks its globals.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>
#include <string>

#include "file_system.h"
#include "lua_script_2.h"
#include "memory_files.h"

namespace {

std::string gChunk;

QN::FileSystem* fileSystem() {
    static QN::FileSystem* instance = [] {
        setenv("QN_MESSAGEBOX_ANSWER", "cancel", 0);
        QN::FileSystem::setContentDirectory("/nonexistent-qn-fuzz-content/");
        auto* fs = new QN::FileSystem();
        fs->addReader(new testfiles::StringFileReader("/fuzz_chunk", &gChunk));
        return fs;
    }();
    return instance;
}

// Chunks may loop or allocate without end; both are cut short.
constexpr size_t kMemoryLimit = 64u << 20;
constexpr int kInstructionBudget = 1 << 16;

struct Budget {
    lua_Alloc original;
    void* originalData;
    size_t used;
};

void* limitedAlloc(void* ud, void* ptr, size_t oldSize, size_t newSize) {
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

void stopRunaway(lua_State* state, lua_Debug*) { luaL_error(state, "instruction budget spent"); }

void walk(QN::LuaScript& script) {
    int32_t i;
    uint32_t u;
    uint8_t b;
    bool flag;
    float f;
    std::string s;
    QN::Vector2<float> v;
    QN::Vector2<int> vi;
    QN::Rect r;
    QN::Color c;
    const char* keys[] = {"a", "b", "c", "r", "list", "t"};
    for (const char* key : keys) {
        script.getInt(key, &i);
        script.getUnsigned(key, &u);
        script.getByte(key, &b);
        script.getBool(key, &flag);
        script.getFloat(key, &f);
        script.getString(key, &s);
        script.getVector2(key, &v);
        script.getVector2(key, &vi);
        script.getRect(key, &r);
        script.getColor(key, &c);
    }
    for (const char* key : keys) {
        if (!script.openTable(key)) continue;
        for (QN::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
            script.getTopInt(&i);
            script.getTopString(&s);
            if (script.openCurrentTable()) {
                script.getRect("r", &r);
                script.getStringAt(1, &s);
                script.getIntAt(2, &i);
                script.closeTable();
            }
        }
        script.closeTable();
    }
}

// No files, processes or further chunk loading for fuzzed scripts.
void sandbox(lua_State* state) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QN::FileSystem* fs = fileSystem();
    gChunk.assign(reinterpret_cast<const char*>(data), size);
    bool precompiled = size > 0 && data[0] == 0x1B;

    QN::LuaScript script;
    lua_State* state = script.getLuaState();
    Budget budget{nullptr, nullptr, 0};
    budget.original = lua_getallocf(state, &budget.originalData);
    budget.used = static_cast<size_t>(lua_gc(state, LUA_GCCOUNT, 0) + 1) * 1024u;
    lua_setallocf(state, limitedAlloc, &budget);
    // A precompiled chunk is stopped before its first instruction.
    lua_sethook(state, stopRunaway, LUA_MASKCOUNT, precompiled ? 1 : kInstructionBudget);
    sandbox(state);

    // The chunk is listed only while it loads, so a rectangle reference cannot lead
    // back to it (that loop is a fatal error by design).
    fs->setPath("fuzz_chunk", "/fuzz_chunk", "default");
    bool loaded = script.load("fuzz_chunk", "default");
    fs->reloadLocations();
    // The walk's own allocations happen outside protected calls, so they get all memory.
    lua_setallocf(state, budget.original, budget.originalData);
    if (loaded) walk(script);
    return 0;
}
