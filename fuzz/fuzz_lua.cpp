// Feeds Lua chunks to the Lua data reader and walks what they define. A precompiled chunk
// only loads; a text chunk runs on the budget (lua_text_input.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_target.h"
#include "lua_text_input.h"

namespace {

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

QN_FUZZ_TARGET(lua, data, size) {
    static auto* input = new fuzzlua::TextInput("fuzz_chunk");
    QN::LuaScript script;
    if (input->load(script, data, size)) walk(script);
    return 0;
}
