// Feeds Lua chunks to the Lua data reader and walks what they define. A precompiled chunk
// only loads; a text chunk runs on the budget (lua_text_input.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_target.h"
#include "lua_text_input.h"
#include "shared_getters.h"

namespace {

void walk(QN::LuaScript& script) {
    int32_t i;
    uint8_t b;
    std::string s;
    QN::Vector2<int> vi;
    QN::Rect r;
    const char* keys[] = {"a", "b", "c", "r", "list", "t"};
    for (const char* key : keys) {
        fuzzreader::readEveryForm(script, key);
        script.getByte(key, &b);
        script.getVector2(key, &vi);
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

QN_FUZZ_TARGET(lua, data, size) {
    static auto* input = new fuzzlua::TextInput("fuzz_chunk");
    QN::LuaScript script;
    if (input->load(script, data, size)) walk(script);
    return 0;
}
