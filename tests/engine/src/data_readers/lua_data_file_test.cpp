// Tests of the Lua data-file readers.
#include "data_readers/lua_data_file.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "allocation_watch.h"
#include "fatal_test.h"
#include "memory_files.h"
#include "foundation/random.h"
#include "required_tools.h"

namespace {

// Globals read by name in the tests below, so a changed value here needs the matching expectation
// changed too. Some places matter: "mixed" has a table in third position and "entries" ends in a
// plain number, both there to be passed over by iteration.
const char* const kData = R"(
flag_one = 1
flag_zero = 0
flag_half = 0.5
flag_true = true
positive = 2.9
negative = -2.9
huge = 1e20
byte_wrap = 300
byte_negative = -1
word = "text"
five = 5
numeric_text = "12"
big_unsigned = 4000000000
minus_one = -1
vec = { 1.5, -2.5 }
vec_short = { 1 }
rect = { 1, 2, 3, 4 }
red = { 255, 0, 0, 255 }
red3 = { 255, 0, 0 }
wrapped_color = { 256 + 16, 32, 48, 64 + 512 }
list = { 10, 20, 30 }
mixed = { "a", 7, {}, "b" }
outer = { inner = { deep = { value = 42 } }, number = 3 }
entries = { { name = "first", size = 1 }, { name = "second", size = 2 }, 5 }
)";

// Files live in memory under a path and a resource name, and load takes the resource name. SetUp
// registers the data but does not run it, so each test calls loadData itself. The script is
// declared after the files and is therefore destroyed before them.
class LuaScriptTest : public ::testing::Test {
protected:
    void SetUp() override { files.add("/data.lua", kData, "data_lua"); }
    bool loadData() { return script.load("data_lua", "default"); }

    testfiles::MemoryFileSystem files;
    QN::LuaScript script;
};

TEST_F(LuaScriptTest, LoadsTextAndReportsMissingOrBrokenFiles) {
    EXPECT_TRUE(loadData());
    EXPECT_FALSE(script.load("absent_lua", "default"));
    files.add("/syntax.lua", "x = = 1", "syntax_lua");
    EXPECT_FALSE(script.load("syntax_lua", "default"));
    files.add("/raises.lua", "x = 1 error('boom')", "raises_lua");
    EXPECT_FALSE(script.load("raises_lua", "default"));
    // Text ends at the first zero byte.
    files.add("/zero.lua", std::string("a = 1\0b = 2", 11), "zero_lua");
    // The explicit length 11 keeps the zero byte and the five characters after it in the file;
    // built from the bare literal, the string would end at the zero and the check on b would prove
    // nothing.
    QN::LuaScript cut;
    EXPECT_TRUE(cut.load("zero_lua", "default"));
    int32_t a = 0, b = 0;
    EXPECT_TRUE(cut.getInt("a", &a));
    EXPECT_FALSE(cut.getInt("b", &b));
}

// Why a load failed, named by the file's path and Lua's line; a chunk that never ends
// is stopped by the data readers' instruction limit.
TEST_F(LuaScriptTest, LoadErrorsNameTheFileAndLine) {
    files.add("/scripts/syntax.lua", "x = 1\nx = = 1", "syntax_lua");
    files.add("/scripts/raises.lua", "x = 1\n\nerror('boom')", "raises_lua");
    files.add("/scripts/loop.lua", "x = 1\nwhile true do end", "loop_lua");
    files.add("/scripts/nested_loop.lua", "function spin() local i = 0 repeat i = i + 1 until false end\nspin()",
              "nested_loop_lua");
    const std::pair<const char*, const char*> cases[] = {
        {"syntax_lua", "scripts/syntax.lua:2: unexpected symbol near '='"},
        {"raises_lua", "scripts/raises.lua:3: boom"},
        {"loop_lua", "scripts/loop.lua:2: stopped after 20000000 instructions (an endless loop?)"},
        {"nested_loop_lua", "scripts/nested_loop.lua:1: stopped after 20000000 instructions (an endless loop?)"},
        {"absent_lua", "absent_lua: the file cannot be read"},
    };
    for (const auto& c : cases) {
        QN::LuaScript reader;
        EXPECT_FALSE(reader.load(c.first, "default")) << c.first;
        EXPECT_EQ(reader.getError(), c.second);
        // The lighter LuaState has to refuse the same files, including the endless ones, so the
        // instruction limit applies there too.
        QN::LuaState state;
        EXPECT_FALSE(state.load(c.first)) << c.first;
    }
    EXPECT_TRUE(loadData());
    EXPECT_EQ(script.getError(), "");
}

// Each run of the reader's state gets the whole budget again: a getter whose
// metamethod never ends reads as missing, and the state still works afterwards.
TEST_F(LuaScriptTest, EndlessMetamethodReadsAsMissing) {
    // The handler runs just for globals that are absent; "value" is present and is read without
    // it.
    files.add("/spin.lua", "value = 7\nsetmetatable(_G, { __index = function() while true do end end })", "spin_lua");
    ASSERT_TRUE(script.load("spin_lua", "default"));
    int32_t result = 1;
    EXPECT_FALSE(script.getInt("absent", &result));
    EXPECT_EQ(result, 0);
    // A second endless lookup on the same state shows that the limit works again after it has once
    // cut a run short.
    EXPECT_FALSE(script.getInt("absent_too", &result));
    EXPECT_TRUE(script.getInt("value", &result));
    EXPECT_EQ(result, 7);
}

// What one key gives through each getter. When found is false, the remaining columns are zero,
// because the getters clear their output on failure.
struct NumberCase {
    const char* key;
    bool found;
    float asFloat;
    int32_t asInt;
    uint32_t asUnsigned;
    uint8_t asByte;
    bool asBool;
};

TEST_F(LuaScriptTest, NumberGetters) {
    ASSERT_TRUE(loadData());
    // Conversions cut toward zero and clamp at the int range, so -2.9 gives -2 and 1e20 gives
    // INT32_MAX. The byte is the low byte of the int result: 300 gives 300 - 256 = 44, and
    // 4000000000 gives 0xFF from the clamped 0x7FFFFFFF, where its own low byte would be 0. The
    // bool asks whether the int is nonzero, and text that reads as a number counts as one.
    const NumberCase cases[] = {
        {"flag_one", true, 1.0f, 1, 1u, 1, true},
        {"flag_zero", true, 0.0f, 0, 0u, 0, false},
        {"flag_half", true, 0.5f, 0, 0u, 0, false},  // truncated to 0: false
        {"flag_true", false, 0.0f, 0, 0u, 0, false},  // a Lua bool is not a number
        {"positive", true, 2.9f, 2, 2u, 2, true},
        {"negative", true, -2.9f, -2, 0xFFFFFFFEu, 0xFE, true},
        {"huge", true, 1e20f, INT32_MAX, UINT32_MAX, 0xFF, true},
        {"byte_wrap", true, 300.0f, 300, 300u, 44, true},
        {"byte_negative", true, -1.0f, -1, 0xFFFFFFFFu, 255, true},
        {"numeric_text", true, 12.0f, 12, 12u, 12, true},
        {"big_unsigned", true, 4e9f, INT32_MAX, 4000000000u, 0xFF, true},
        {"word", false, 0.0f, 0, 0u, 0, false},
        {"vec", false, 0.0f, 0, 0u, 0, false},
        {"missing", false, 0.0f, 0, 0u, 0, false},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.key);
        // The outputs start with values no failing case expects, so a getter that left them
        // untouched on failure would be noticed.
        float f = 99.0f;
        int32_t i = 99;
        uint32_t u = 99;
        uint8_t b = 99;
        bool flag = true;
        EXPECT_EQ(script.getFloat(c.key, &f), c.found);
        EXPECT_FLOAT_EQ(f, c.asFloat);
        EXPECT_EQ(script.getInt(c.key, &i), c.found);
        EXPECT_EQ(i, c.asInt);
        EXPECT_EQ(script.getUnsigned(c.key, &u), c.found);
        EXPECT_EQ(u, c.asUnsigned);
        EXPECT_EQ(script.getByte(c.key, &b), c.found);
        EXPECT_EQ(b, c.asByte);
        EXPECT_EQ(script.getBool(c.key, &flag), c.found);
        EXPECT_EQ(flag, c.asBool);
    }
    // The key exists, so the null output alone makes this false.
    EXPECT_FALSE(script.getInt("flag_one", nullptr));
}

TEST_F(LuaScriptTest, StringsVectorsRectsAndColors) {
    ASSERT_TRUE(loadData());
    std::string text = "old";
    EXPECT_TRUE(script.getString("word", &text));
    EXPECT_EQ(text, "text");
    // A number converts to text, but a Lua boolean does not, and a failed read empties the string.
    EXPECT_TRUE(script.getString("five", &text));
    EXPECT_EQ(text, "5");
    EXPECT_TRUE(script.getString("positive", &text));
    EXPECT_EQ(text, "2.9");
    EXPECT_FALSE(script.getString("flag_true", &text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(script.getString("list", &text));

    QN::Vector2<float> v(9.0f, 9.0f);
    EXPECT_TRUE(script.getVector2("vec", &v));
    EXPECT_FLOAT_EQ(v.x, 1.5f);
    EXPECT_FLOAT_EQ(v.y, -2.5f);
    // One number is present, yet the result is all or nothing: both parts are cleared instead of
    // keeping the 1.
    EXPECT_FALSE(script.getVector2("vec_short", &v));
    EXPECT_FLOAT_EQ(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    QN::Vector2<int> vi(9, 9);
    // The integer form cuts toward zero, so -2.5 becomes -2 and not -3.
    EXPECT_TRUE(script.getVector2("vec", &vi));
    EXPECT_EQ(vi.x, 1);
    EXPECT_EQ(vi.y, -2);
    EXPECT_FALSE(script.getVector2("word", &vi));
    EXPECT_EQ(vi.x, 0);

    QN::Rect r(9, 9, 9, 9);
    EXPECT_TRUE(script.getRect("rect", &r));
    EXPECT_FLOAT_EQ(r.left, 1.0f);
    EXPECT_FLOAT_EQ(r.top, 2.0f);
    EXPECT_FLOAT_EQ(r.right, 3.0f);
    EXPECT_FLOAT_EQ(r.bottom, 4.0f);
    // Two numbers are too few for a rectangle, and the values read just before must not survive.
    EXPECT_FALSE(script.getRect("vec", &r));
    EXPECT_FLOAT_EQ(r.left + r.top + r.right + r.bottom, 0.0f);

    QN::Color c(1, 2, 3, 4);
    EXPECT_TRUE(script.getColor("red", &c));
    EXPECT_EQ(c.getAlpha(), 255);
    EXPECT_EQ(c.getRed(), 255);
    EXPECT_EQ(c.getGreen(), 0);
    EXPECT_EQ(c.getBlue(), 0);
    // The fourth component is required; a color without alpha is not completed but fails and is
    // cleared.
    EXPECT_FALSE(script.getColor("red3", &c));
    EXPECT_EQ(c.getAlpha() + c.getRed() + c.getGreen() + c.getBlue(), 0);
    // Components run red, green, blue, alpha and keep their low byte: 256 + 16 gives 16 and 64 +
    // 512 gives 64.
    EXPECT_TRUE(script.getColor("wrapped_color", &c));
    EXPECT_EQ(c.getRed(), 16);
    EXPECT_EQ(c.getAlpha(), 64);
}

TEST_F(LuaScriptTest, NestedTablesAndBalancedDepth) {
    ASSERT_TRUE(loadData());
    // A successful openTable makes the named getters read from that table and needs one
    // closeTable; a failed one changes nothing and must not be closed. Here three opens succeed
    // and three closes follow.
    ASSERT_TRUE(script.openTable("outer"));
    EXPECT_FALSE(script.openTable("number"));  // not a table: the open table stays
    int32_t number = 0;
    EXPECT_TRUE(script.getInt("number", &number));
    EXPECT_EQ(number, 3);
    ASSERT_TRUE(script.openTable("inner"));
    ASSERT_TRUE(script.openTable("deep"));
    EXPECT_EQ(script.getDepth(), 3);
    int32_t value = 0;
    EXPECT_TRUE(script.getInt("value", &value));
    EXPECT_EQ(value, 42);
    // Getters look in the innermost open table and do not search the tables around it.
    EXPECT_FALSE(script.getInt("number", &value));  // not visible from below
    script.closeTable();
    script.closeTable();
    script.closeTable();
    EXPECT_EQ(script.getDepth(), 0);
    // The depth is the reader's own count, while this is Lua's stack; both have to return to zero,
    // or values would pile up on a state that lives on.
    EXPECT_EQ(lua_gettop(script.getLuaState()), 0);
    EXPECT_FALSE(script.openTable("missing"));
    EXPECT_FALSE(script.openTable("word"));
    EXPECT_EQ(lua_gettop(script.getLuaState()), 0);
}

TEST_F(LuaScriptTest, IterationVisitsListsInOrder) {
    ASSERT_TRUE(loadData());
    ASSERT_TRUE(script.openTable("list"));
    std::vector<int32_t> values;
    // At each step the key and the value are on the Lua stack, with the value on top, which is
    // what getTopInt reads. The body has to leave the stack as it found it, because the next step
    // continues from that key.
    for (QN::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        int32_t v = 0;
        EXPECT_TRUE(script.getTopInt(&v));
        values.push_back(v);
    }
    script.closeTable();
    EXPECT_EQ(values, (std::vector<int32_t>{10, 20, 30}));

    ASSERT_TRUE(script.openTable("mixed"));
    std::vector<std::string> texts;
    for (QN::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        std::string t;
        // The empty table in third place gives no text and is passed over, while 7 arrives as "7".
        if (script.getTopString(&t)) texts.push_back(t);
    }
    // Positional readers on the open list.
    std::string first = "keep";
    int32_t seven = 0;
    // Positions count from 1, as in Lua.
    EXPECT_TRUE(script.getStringAt(1, &first));
    EXPECT_EQ(first, "a");
    EXPECT_TRUE(script.getIntAt(2, &seven));
    EXPECT_EQ(seven, 7);
    // Unlike the getters by name, the positional ones leave the output alone on failure, so a
    // caller can put a default in it first.
    std::string untouched = "keep";
    EXPECT_FALSE(script.getStringAt(3, &untouched));
    EXPECT_EQ(untouched, "keep");
    float f = 8.0f;
    EXPECT_FALSE(script.getFloatAt(9, &f));
    EXPECT_FLOAT_EQ(f, 8.0f);
    script.closeTable();
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "7", "b"}));

    ASSERT_TRUE(script.openTable("entries"));
    std::vector<std::string> names;
    int32_t sizes = 0;
    int tables = 0;
    for (QN::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        // Opens the value the iterator stands on. For the final 5 it returns false and opens
        // nothing, so skipping closeTable there keeps the count right.
        if (!script.openCurrentTable()) continue;
        ++tables;
        std::string name;
        int32_t size = 0;
        EXPECT_TRUE(script.getString("name", &name));
        EXPECT_TRUE(script.getInt("size", &size));
        names.push_back(name);
        sizes += size;
        // Has to come before the iterator moves on, so that the key and value are again on top of
        // the stack.
        script.closeTable();
    }
    script.closeTable();
    EXPECT_EQ(tables, 2);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(sizes, 3);
    EXPECT_EQ(lua_gettop(script.getLuaState()), 0);
}

TEST_F(LuaScriptTest, MissingKeysLeaveTheStackAlone) {
    ASSERT_TRUE(loadData());
    lua_State* state = script.getLuaState();
    int before = lua_gettop(state);
    // A single slot left behind per call would show as thousands here; a few calls might go
    // unnoticed.
    for (int i = 0; i < 1000; ++i) {
        int32_t v;
        std::string s;
        QN::Rect r;
        script.getInt("missing", &v);
        script.getString("missing", &s);
        script.getRect("missing", &r);
    }
    EXPECT_EQ(lua_gettop(state), before);

    // A loop left early keeps key and value on the stack; the guard restores the top.
    ASSERT_TRUE(script.openTable("list"));
    int opened = lua_gettop(state);
    {
        // Declared before the iterator, so it is destroyed after it and has the last word on the
        // stack top.
        QN::LuaStackGuard guard(state);
        QN::LuaScript::Iterator it = script.begin();
        ASSERT_NE(it, script.end());
        // The two extra slots are the key and value of the first element.
        EXPECT_EQ(lua_gettop(state), opened + 2);
    }
    EXPECT_EQ(lua_gettop(state), opened);
    script.closeTable();
}

TEST_F(LuaScriptTest, RectangleByReference) {
    // Three strings in place of four numbers name another rectangle: resource name, key and
    // package. "chain" goes from a to c and from there to b, where the numbers are.
    files.add("/a.lua", "r = { 'b_lua', 'box', 'default' }  chain = { 'c_lua', 'hop', 'default' }", "a_lua");
    files.add("/b.lua", "box = { 5, 6, 7, 8 }", "b_lua");
    files.add("/c.lua", "hop = { 'b_lua', 'box', 'default' }", "c_lua");
    files.add("/d.lua", "missing_file = { 'nowhere_lua', 'box', 'default' }  "
                        "missing_key = { 'b_lua', 'nothing', 'default' }  two = { 'b_lua', 'box' }",
              "d_lua");
    QN::LuaScript a;
    ASSERT_TRUE(a.load("a_lua", "default"));
    QN::Rect r;
    EXPECT_TRUE(a.getRect("r", &r));
    EXPECT_FLOAT_EQ(r.left, 5.0f);
    EXPECT_FLOAT_EQ(r.bottom, 8.0f);
    // Cleared so that the rectangle from the first reference cannot satisfy the checks on the
    // second.
    r = QN::Rect();
    EXPECT_TRUE(a.getRect("chain", &r));  // a reference to a reference
    EXPECT_FLOAT_EQ(r.top, 6.0f);
    EXPECT_FLOAT_EQ(r.right, 7.0f);

    QN::LuaScript d;
    ASSERT_TRUE(d.load("d_lua", "default"));
    // Starts from ones so that the zeros below must have been written by the call. The return
    // value says that a reference was there, not that it led anywhere, so a caller sees an empty
    // rectangle for a bad target.
    r = QN::Rect(1, 1, 1, 1);
    EXPECT_TRUE(d.getRect("missing_file", &r));  // true whatever the other file gave
    EXPECT_FLOAT_EQ(r.left + r.top + r.right + r.bottom, 0.0f);
    r = QN::Rect(1, 1, 1, 1);
    EXPECT_TRUE(d.getRect("missing_key", &r));
    EXPECT_FLOAT_EQ(r.left + r.top + r.right + r.bottom, 0.0f);
    r = QN::Rect(1, 1, 1, 1);
    // Without the package this is neither a reference nor four numbers, so here the call itself
    // reports failure.
    EXPECT_FALSE(d.getRect("two", &r));
    EXPECT_FLOAT_EQ(r.left + r.top + r.right + r.bottom, 0.0f);
}

TEST_F(LuaScriptTest, MetamethodsAreHonouredAndTheirErrorsReadAsMissing) {
    // Two uses of __index: for "derived" it passes missing keys on to "base", and for the globals
    // it raises an error that names the key.
    files.add("/meta.lua",
              "base = { size = 3 }  derived = setmetatable({ own = 1 }, { __index = base })\n"
              "setmetatable(_G, { __index = function(_, key) error('undefined global ' .. key) end })",
              "meta_lua");
    QN::LuaScript s;
    ASSERT_TRUE(s.load("meta_lua", "default"));
    int32_t v = 9;
    EXPECT_FALSE(s.getInt("missing", &v));  // the strict-globals error does not escape
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(s.openTable("derived"));
    // "size" is not in "derived" itself; the 3 comes from "base" through the metatable, so the
    // getter does not use a raw lookup.
    EXPECT_TRUE(s.getInt("size", &v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(s.getInt("own", &v));
    EXPECT_EQ(v, 1);
    s.closeTable();
    // Covers the failed lookup as well: the error raised inside it must leave no message on the
    // stack.
    EXPECT_EQ(lua_gettop(s.getLuaState()), 0);
}

using LuaScriptDeathTest = LuaScriptTest;

TEST_F(LuaScriptDeathTest, RectangleReferenceLoopsEndWithAnError) {
    files.add("/self.lua", "r = { 'self_lua', 'r', 'default' }", "self_lua");
    files.add("/ping.lua", "r = { 'pong_lua', 'r', 'default' }", "ping_lua");
    files.add("/pong.lua", "r = { 'ping_lua', 'r', 'default' }", "pong_lua");
    // One loop has a single file and the other two, so comparing a reference with its own file
    // would not be enough to catch both. The expected text accepts either name, because the loop
    // may be noticed in a different file from the one it began in.
    for (const char* name : {"self_lua", "ping_lua"}) {
        SCOPED_TRACE(name);
        QN_EXPECT_FATAL(
            {
                QN::LuaScript s;
                s.load(name, "default");
                QN::Rect r;
                s.getRect("r", &r);
            },
            "Rectangle reference loop: 'r' in '[a-z]+_lua' from package 'default'");
    }
}

TEST_F(LuaScriptDeathTest, UnbalancedTablesAreFatal) {
    ASSERT_TRUE(loadData());
    // No table is open yet, so this close has no partner and ends the program instead of popping
    // something else off the stack.
    QN_EXPECT_FATAL({ script.closeTable(); },
                    "LuaScript::closeTable\\(\\) вызван излишнее кол-во раз\n\nFile:\n  lua_script_2");
    // Outside an open table there is no current element, so there is nothing this call could open.
    QN_EXPECT_FATAL({ script.openCurrentTable(); }, "Невозможно читать текущую таблицу из глобального пространства\\.");
}

// ---------------------------------------------------------------------------------------
// Precompiled chunks, made by the stock compiler.

TEST_F(LuaScriptTest, PrecompiledChunks) {
    QN_FIND_TOOL(luac, "luac5.1", "lua5.1");
    testfiles::TempDirectory dir;
    std::string good = testsupport::compileWithLuac(luac, "answer = 42  name = 'chunk'  list = { 3, 4 }", dir.path());
    ASSERT_FALSE(good.empty());
    // The escape byte begins a compiled Lua chunk and tells it from source text.
    ASSERT_EQ(static_cast<unsigned char>(good[0]), 0x1B);
    files.add("/good.luac", good, "good_luac");
    QN::LuaScript s;
    ASSERT_TRUE(s.load("good_luac", "default"));
    int32_t answer = 0;
    std::string name;
    EXPECT_TRUE(s.getInt("answer", &answer));
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(s.getString("name", &name));
    EXPECT_EQ(name, "chunk");

    // Running errors of a precompiled chunk are not reported; the text form fails.
    const char* raising = "before = 1  error('boom')  after = 2";
    std::string bad = testsupport::compileWithLuac(luac, raising, dir.path());
    ASSERT_FALSE(bad.empty());
    files.add("/bad.luac", bad, "bad_luac");
    files.add("/bad.lua", raising, "bad_lua");
    QN::LuaScript compiled;
    // The load counts as successful although the chunk stops at the error: "before" was set ahead
    // of it and can be read, while "after" was not reached.
    EXPECT_TRUE(compiled.load("bad_luac", "default"));
    int32_t before = 0;
    EXPECT_TRUE(compiled.getInt("before", &before));
    EXPECT_FALSE(compiled.getInt("after", &before));
    QN::LuaScript text;
    EXPECT_FALSE(text.load("bad_lua", "default"));

    // A damaged chunk does not load.
    files.add("/cut.luac", good.substr(0, good.size() / 2), "cut_luac");
    QN::LuaScript cut;
    EXPECT_FALSE(cut.load("cut_luac", "default"));
}

TEST_F(LuaScriptTest, PrecompiledCountsDoNotDecideAllocations) {
    QN_FIND_TOOL(luac, "luac5.1", "lua5.1");
    testfiles::TempDirectory dir;
    const std::string good = testsupport::compileWithLuac(luac, "answer = 42", dir.path());
    ASSERT_GT(good.size(), 40u);
    // After the 12-byte header: the source name (a size_t and its bytes), two line
    // numbers and four bytes, then the instruction count, then the first instruction.
    size_t nameLength = 0;
    // Copied out because offset 12 is not aligned for an eight-byte size_t. The chunk's length
    // field has the word size of the compiler that made it, so luac and the test have to agree on
    // that.
    std::memcpy(&nameLength, good.data() + 12, sizeof(nameLength));
    // For a source name of 10 bytes, with a size_t of 8, the count would be at 12 + 8 + 10 + 12 =
    // 42.
    const size_t codeCount = 12 + sizeof(size_t) + nameLength + 4 + 4 + 4;
    // Makes sure that the four patched bytes lie inside the chunk, and that the layout above is at
    // least plausible for it.
    ASSERT_LT(codeCount + 4, good.size());
    auto withCount = [&](size_t at, uint32_t count) {
        std::string bytes = good;
        std::memcpy(&bytes[at], &count, sizeof(count));
        return bytes;
    };
    std::string hugeName = good;
    // Just the length field changes and the chunk stays as short as it was, so the claim can be
    // refused by comparing it with the bytes that remain.
    const size_t nameSize = 0x7FFFFFF0u;
    std::memcpy(&hugeName[12], &nameSize, sizeof(nameSize));
    const std::pair<const char*, std::string> cases[] = {
        {"an instruction count of 2^31 - 1", withCount(codeCount, 0x7FFFFFFFu)},
        {"a source name of 2 GiB", hugeName},
    };
    for (const auto& c : cases) {
        // The index of the case gives each chunk a path of its own, while the resource name is
        // registered again and leads to the newest one.
        files.add(std::string("/claims_") + std::to_string(&c - cases) + ".luac", c.second, "claims_luac");
        QN::LuaScript script;
        // Starts as true, so the check below passes only if load ran and returned false.
        bool loaded = true;
        std::string detail;
        // At four bytes an instruction, the first claim would ask for about 8 GiB; 16 MiB is ample
        // for a chunk this small.
        EXPECT_TRUE(testfiles::runsWithinMemory(16u << 20, [&] { loaded = script.load("claims_luac", "default"); },
                                                detail))
            << c.first << ": " << detail;
        EXPECT_FALSE(loaded) << c.first;
    }
    // Bounded loading still takes the sound chunk, and its state runs on unbounded.
    files.add("/good_bounded.luac", good, "good_bounded_luac");
    QN::LuaScript script;
    ASSERT_TRUE(script.load("good_bounded_luac", "default"));
    int32_t answer = 0;
    EXPECT_TRUE(script.getInt("answer", &answer));
    EXPECT_EQ(answer, 42);
}

// ---------------------------------------------------------------------------------------
// math.random shares the engine sequence.

TEST_F(LuaScriptTest, MathRandomUsesTheEngineGenerator) {
    files.add("/rand.lua",
              "math.randomseed(77)  a = math.random()  b = math.random(6)  c = math.random(-3, 3)\n"
              "d = math.random(1, 1e12)",
              "rand_lua");
    QN::LuaScript s;
    ASSERT_TRUE(s.load("rand_lua", "default"));
    // Taken directly after the script, before the reseeding below, so it is the fifth number of
    // the sequence from seed 77: the script drew the first four.
    int32_t after = QN::rand();

    QN::srand(77);
    // One draw for each math.random call, in the script's order. The remainder is at most 32766,
    // so the fraction stays below 1 and the upper bound of a range is not exceeded.
    double ra = (QN::rand() % 32767) / 32767.0;
    double rb = (QN::rand() % 32767) / 32767.0;
    double rc = (QN::rand() % 32767) / 32767.0;
    double rd = (QN::rand() % 32767) / 32767.0;
    float a = 0;
    int32_t b = 0, c = 0, d = 0;
    ASSERT_TRUE(s.getFloat("a", &a));
    ASSERT_TRUE(s.getInt("b", &b));
    ASSERT_TRUE(s.getInt("c", &c));
    ASSERT_TRUE(s.getInt("d", &d));
    EXPECT_FLOAT_EQ(a, static_cast<float>(ra));
    // With one argument the range starts at 1: floor(r * 6) is 0 to 5, which gives 1 to 6.
    EXPECT_EQ(b, static_cast<int32_t>(std::floor(rb * 6)) + 1);
    // From -3 to 3 there are 7 values, so floor(r * 7) is 0 to 6 and subtracting 3 gives both
    // ends.
    EXPECT_EQ(c, static_cast<int32_t>(std::floor(rc * 7)) - 3);
    // An upper bound beyond the int range is clamped, not undefined.
    EXPECT_EQ(d, static_cast<int32_t>(std::floor(rd * 2147483647.0)) + 1);
    EXPECT_EQ(after, QN::rand());  // the engine goes on where the script stopped

    // An upper bound below the lower one raises a Lua error, which makes the load of a text chunk
    // fail.
    files.add("/empty_interval.lua", "v = math.random(5, 1)", "empty_interval_lua");
    QN::LuaScript e;
    EXPECT_FALSE(e.load("empty_interval_lua", "default"));

    // Two readers draw from the same sequence.
    QN::srand(3);
    // The first number after seed 3. The script then sets the same seed, so the engine's next draw
    // has to repeat it; a generator private to the script would leave the engine at its second
    // number.
    int32_t first = QN::rand();
    files.add("/reseed.lua", "math.randomseed(3)", "reseed_lua");
    QN::LuaScript reseed;
    ASSERT_TRUE(reseed.load("reseed_lua", "default"));
    EXPECT_EQ(QN::rand(), first);
}

// ---------------------------------------------------------------------------------------
// The light wrapper.

TEST_F(LuaScriptTest, LuaStateAndValues) {
    files.add("/font.lua", "Image = 'font'  CharList = { { 65, 1, 2, 3, 4 }, { 66, 1, 2 }, 'x' }", "font_lua");
    QN::LuaState state;
    EXPECT_FALSE(state.load("absent_lua"));
    ASSERT_TRUE(state.load("font_lua"));
    // The calls below leave their values on the Lua stack, and the guard drops them at the end. It
    // is declared after the state, so it runs while the state still exists.
    QN::LuaStackGuard guard(state);
    EXPECT_TRUE(state.getGlobal("Image").isString());
    QN::LuaValue list = state.getGlobal("CharList");
    ASSERT_TRUE(list.isTable());
    int code = 0;
    float x = 0, y = 0, w = 0, h = 0;
    // Noted here because getItem is meant to leave one value, the item itself; the five numbers
    // read from it must not stay behind.
    int top = state.getTop();
    QN::LuaValue first = list.getItem(1);
    EXPECT_TRUE(first.getCodeAndRect(&code, &x, &y, &w, &h));
    EXPECT_EQ(code, 65);
    EXPECT_FLOAT_EQ(h, 4.0f);
    EXPECT_EQ(state.getTop(), top + 1);
    state.pop();
    code = 7;
    // The item has a code but just two of the four rectangle numbers. The call fails as a whole
    // and leaves the code at 7 instead of storing 66.
    EXPECT_FALSE(list.getItem(2).getCodeAndRect(&code, &x, &y, &w, &h));
    EXPECT_EQ(code, 7);
    state.pop();

    int entries = 0;
    // A nil key asks Lua for the first pair.
    state.pushNil();
    // Each step replaces the key with the next key and its value. The key is then at -2, and
    // popping just the value keeps it for the following step; popping both would lose the place in
    // the table.
    while (state.next(list.getIndex()) != 0) {
        ++entries;
        EXPECT_TRUE(state.getValue(-2).isNumber());
        state.pop();
    }
    EXPECT_EQ(entries, 3);
    // Lua counts from 1, so this is the second number of { 65, 1, 2, 3, 4 }. Both items stay on
    // the stack until the guard removes them.
    EXPECT_FLOAT_EQ(list.getItem(1).getItem(2).toFloat(), 1.0f);
}

}  // namespace
