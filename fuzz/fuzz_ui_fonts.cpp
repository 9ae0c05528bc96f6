// Feeds Lua text to the UI font reader as a font file, then lays texts out in the font:
// widths, lines with word wrap, text rectangles in every alignment, pixel snap and
// character limits.
//
// The text runs in the data reader's sandbox on the budget; the font reader runs a file
// itself, without them, so what the text defined ("Image", "MIP<i>", "MIP<i>Scale",
// "CharList", "CharList<i>") is written out again as literals, and that file is what the
// font reads. Files that leave out a glyph list, hold a glyph that is not a table or use
// the reserved code 65535 end the program by design and are left out.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <lua.hpp>
#include <string>

#include "fuzz_target.h"
#include "lua_text_input.h"
#include "memory_files.h"
#include "ui/ui_font.h"

namespace {

// Made before the text runs, so that it keeps the library functions the text may replace.
const char* const kLiterals = R"(
local type, format, concat, rawget, min = type, string.format, table.concat, rawget, math.min
local function literal(v)
    if type(v) == "string" then return format("%q", v) end
    if type(v) ~= "number" then return "nil" end
    if v ~= v then return "0/0" end
    if v == 1/0 then return "1/0" end
    if v == -1/0 then return "-1/0" end
    return format("%.17g", v)
end
return function(G)
    local out = {}
    for i = 0, 3 do
        local image = i == 0 and "Image" or ("MIP" .. i)
        out[#out + 1] = image .. " = " .. literal(rawget(G, image))
        out[#out + 1] = "MIP" .. i .. "Scale = " .. literal(rawget(G, "MIP" .. i .. "Scale"))
        local name = i == 0 and "CharList" or ("CharList" .. i)
        local list = rawget(G, name)
        if type(list) == "table" then
            local entries = {}
            for k = 1, min(#list, 4096) do
                local e = rawget(list, k)
                if type(e) == "table" then
                    local fields = {}
                    for f = 1, 5 do fields[f] = literal(rawget(e, f)) end
                    entries[k] = "{ " .. concat(fields, ", ") .. " }"
                else
                    entries[k] = literal(e)
                end
            end
            out[#out + 1] = name .. " = { " .. concat(entries, ", ") .. " }"
        end
    end
    return concat(out, "\n")
end
)";

std::string gFontFile;

struct Environment {
    Environment() { lua.fileSystem().addReader(new testfiles::StringFileReader("/__fuzz_font__.fnt", &gFontFile)); }
    fuzzlua::TextInput lua{"fuzz_font_text"};
};

// The literals of what the text defined, or false when it did not run.
bool writeLiterals(Environment& environment, const uint8_t* data, size_t size) {
    QN::LuaScript script;
    lua_State* state = script.getLuaState();
    if (luaL_loadstring(state, kLiterals) != 0 || lua_pcall(state, 0, 1, 0) != 0) return false;
    const int literals = luaL_ref(state, LUA_REGISTRYINDEX);
    if (!environment.lua.load(script, data, size)) return false;
    lua_settop(state, 0);
    lua_rawgeti(state, LUA_REGISTRYINDEX, literals);
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    if (lua_pcall(state, 1, 1, 0) != 0 || !lua_isstring(state, -1)) return false;
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    gFontFile.assign(text, length);
    lua_settop(state, 0);
    // Loading the text rebuilt the locations.
    environment.lua.fileSystem().setPath("fuzz_font_fnt", "/__fuzz_font__.fnt", "default");
    return true;
}

// Whether the font reader takes the file without a fatal error, checked as it reads.
bool fontTakes() {
    QN::LuaScript script;
    if (!script.load("fuzz_font_fnt", "default")) return false;
    lua_State* L = script.getLuaState();
    int levels = 0;
    for (int i = 0; i < QN::UIFont::kMaxLevels; ++i) {
        std::string image;
        script.getString(i == 0 ? "Image" : ("MIP" + std::to_string(i)).c_str(), &image);
        if (!image.empty()) ++levels;
    }
    if (!script.openTable("CharList")) return false;
    const size_t glyphs = lua_objlen(L, -1);
    script.closeTable();
    for (int n = 0; n < levels; ++n) {
        if (!script.openTable(n == 0 ? "CharList" : ("CharList" + std::to_string(n)).c_str())) return false;
        const size_t entries = lua_objlen(L, -1);
        bool takes = true;
        for (size_t k = 0; k < entries && k < glyphs && takes; ++k) {
            lua_rawgeti(L, -1, static_cast<int>(k + 1));
            if (lua_istable(L, -1)) {
                lua_rawgeti(L, -1, 1);
                // The code is the low 16 bits of the number truncated.
                const double code = std::fmod(std::trunc(lua_tonumber(L, -1)), 65536.0);
                lua_pop(L, 1);
                takes = code != 65535.0 && code != -1.0;
            } else {
                takes = false;
            }
            lua_pop(L, 1);
        }
        script.closeTable();
        if (!takes) return false;
    }
    return true;
}

void layOut(const QN::UIFont& font) {
    const std::u16string texts[] = {
        u"",
        u"a",
        u"Hello, world",
        u"two words\nand a line\n\nmore",
        u"\u00e9\u4e2d\u6587\u3002\U0001F600 " + std::u16string(1, char16_t(0xD800)) + u" \xffff",
        std::u16string(300, u'a') + u" " + std::u16string(40, u' ')};
    QN::UIFont::Line lines[QN::UIFont::kMaxLines];
    const QN::Vector2<float> at(10.0f, 20.0f);
    for (const std::u16string& text : texts) {
        font.getTextWidth(text, 0.5f);
        for (float box : {0.0f, 5.0f, 100.0f, 1e9f}) {
            const int count = font.layout(text.data(), text.size(), true, box, 0.25f, lines);
            fuzztarget::check(count >= 0 && count <= QN::UIFont::kMaxLines);
            font.getTextHeight(count, 0.5f);
        }
        for (int align = 0; align < 3; ++align) {
            font.getTextRect(at, text, align == 1, 50.0f, 30.0f, align, 2 - align, 0.0f, 1.0f, align == 2, -1);
            font.getTextRect(at, text, true, 200.0f, 10.0f, align, align, -1.0f, -0.5f, true, 3);
        }
    }
    font.getTextWidth(std::string("narrow \xc3\xa9 \xff text"), 0.0f);
    font.getLineHeight(2.0f);
}

}  // namespace

QN_FUZZ_TARGET(ui_fonts, data, size) {
    static Environment* environment = new Environment;
    if (size > 64 * 1024) return 0;
    if (!writeLiterals(*environment, data, size) || !fontTakes()) return 0;
    QN::UIFont font("fuzz_font_fnt", "default");
    for (uint32_t code : {0u, 32u, 97u, 0xFFFEu, 0xFFFFu, 0x10000u}) {
        font.getGlyph(code);
        font.getCharHeight(code, font.getLevelCount() - 1);
        font.getCharAdvance(code);
    }
    layOut(font);
    font.selectLevel();
    return 0;
}
