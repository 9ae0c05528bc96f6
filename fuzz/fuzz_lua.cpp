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
#include "lua_sandbox.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QN::FileSystem* fs = fileSystem();
    gChunk.assign(reinterpret_cast<const char*>(data), size);
    bool precompiled = size > 0 && data[0] == 0x1B;

    QN::LuaScript script;
    lua_State* state = script.getLuaState();
    // A precompiled chunk is stopped before its first instruction.
    fuzzlua::BudgetScope budget(state, precompiled ? 1 : fuzzlua::kInstructionBudget);
    fuzzlua::sandbox(state);

    // The chunk is listed only while it loads, so a rectangle reference cannot lead
    // back to it (that loop is a fatal error by design).
    fs->setPath("fuzz_chunk", "/fuzz_chunk", "default");
    bool loaded = script.load("fuzz_chunk", "default");
    fs->reloadLocations();
    // The walk's own allocations happen outside protected calls, so they get all memory.
    budget.restore();
    if (loaded) walk(script);
    return 0;
}
