#include "game_lua_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "log_capture.h"
#include "log_system.h"
#include "qnp_writer.h"

namespace {

const char kViewsScript[] =
    "door_state = 3\n"
    "function __Generated_L1_onActivate() door_state = door_state + 1 end\n"
    "function __Generated_L1AT2_canInteractHandlerScript() return door_state end\n";

// The chunk keeps the name it was compiled under for its messages, as the build's
// compiled scripts keep their logical names.
std::string compileWithLuac(const std::string& source, const TempDir& dir, const std::string& name = "chunk") {
    const std::string out = dir.path() + "/chunk.luac";
    std::ofstream(dir.path() + "/" + name) << source;
    const std::string command = "cd '" + dir.path() + "' && luac5.1 -o chunk.luac '" + name + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return std::string();
    std::ifstream file(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool haveLuac() { return std::system("command -v luac5.1 >/dev/null 2>&1") == 0; }

// A content folder with a package archive, a zip archive and loose files, each file
// listed under its own logical name.
class GameLuaStateTest : public ::testing::Test {
protected:
    void build(const std::vector<qnpack::Entry>& packed, const std::vector<qnpack::Entry>& zipped,
               const std::vector<qnpack::Entry>& loose) {
        const std::string media = mDir.path() + "/media/";
        QN::FileSystem::setContentDirectory(media);
        mDir.write("media/.keep", "");
        std::string error;
        if (!packed.empty()) {
            ASSERT_TRUE(qnpack::writeQnp(media + "data.qnp", packed, error)) << error;
        }
        if (!zipped.empty()) {
            ASSERT_TRUE(qnpack::writeZip(media + "data.zip", zipped, error)) << error;
        }
        for (const qnpack::Entry& entry : loose) mDir.write("media/" + entry.name, entry.data);
        mFileSystem = std::make_unique<QN::FileSystem>();
        for (const auto* list : {&packed, &zipped, &loose}) {
            for (const qnpack::Entry& entry : *list) {
                std::string path = entry.name[0] == '/' ? entry.name : "/" + entry.name;
                std::string name = entry.name.substr(entry.name[0] == '/' ? 1 : 0);
                for (char& c : name) c = (c == '.' || c == '/') ? '_' : c;
                mFileSystem->setPath(name.c_str(), path.c_str(), "default");
            }
        }
    }
    int global(GameLuaState& lua, const char* name) {
        lua_getglobal(lua.getState(), name);
        const int value = lua_isnumber(lua.getState(), -1) ? static_cast<int>(lua_tonumber(lua.getState(), -1)) : -1;
        lua_pop(lua.getState(), 1);
        return value;
    }

    QN::LogSystem mLogSystem;
    TempDir mDir;
    std::unique_ptr<QN::FileSystem> mFileSystem;
};

TEST_F(GameLuaStateTest, AnUndefinedHandlerIsLoggedAndTheStackStaysBalanced) {
    LogCapture log;
    GameLuaState lua;
    EXPECT_EQ(log.lines(), std::vector<std::string>{"GameLuaState initialized"});
    log.clear();
    lua.callFunction("__Generated_L7_onActivate");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[***LUA ERROR***]: attempt to call a nil value",
                                                     "[*** LUA CALLSTACK BEGIN***]", "[*** LUA CALLSTACK END***]\n"}));
    for (int i = 0; i < 1000; ++i) {
        lua.callFunction("__Generated_L7_onDeactivate");
        EXPECT_EQ(lua.callIntFunction("__Generated_L7AT1_onInventoryItemApplied", "key"), 0);
        EXPECT_EQ(lua.callStringFunction("__Generated_L7AT1_getApplicableItemNameScript"), "");
    }
    EXPECT_EQ(lua_gettop(lua.getState()), 0);
}

TEST_F(GameLuaStateTest, AHandlerLookupThatFailsInTheScriptIsLoggedAndTheGameGoesOn) {
    build({}, {},
          {{"views.lua",
            "function __Generated_L1_onActivate() return 5 end\n"
            "setmetatable(_G, { __index = function(t, k) if k == 'deep' then return t.deep end "
            "error('no global ' .. k) end })\n"}});
    GameLuaState lua;
    ASSERT_EQ(lua.runScript("views_lua"), 0);
    LogCapture log;
    lua.callFunction("__Generated_L1_onDeactivate");
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: views_lua:2: no global __Generated_L1_onDeactivate"));
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: attempt to call a nil value"));
    // A lookup that recurses without end stops at Lua's own limit.
    log.clear();
    EXPECT_EQ(lua.callIntFunction("deep", 1u), 0);
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: attempt to call a nil value"));
    EXPECT_EQ(lua.callIntFunction("__Generated_L1_onActivate"), 5);
    EXPECT_EQ(lua_gettop(lua.getState()), 0);
}

TEST_F(GameLuaStateTest, ErrorsLogTheScriptsCallStack) {
    build({}, {},
          {{"views.lua",
            "local function inner() error('boom') end\n"
            "function outer() inner() end\n"
            "function __Generated_L1AT2_onClick() outer() end\n"
            "function __Generated_L1AT3_onClick() error({}) end\n"
            "function __Generated_L1AT4_onClick() error(42, 0) end\n"}});
    GameLuaState lua;
    ASSERT_EQ(lua.runScript("views_lua"), 0);
    LogCapture log;
    lua.callFunction("__Generated_L1AT2_onClick");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"[***LUA ERROR***]: views_lua:1: boom", "[*** LUA CALLSTACK BEGIN***]",
                                        "0: global | error", "1: upvalue | inner", "2: global | outer",
                                        "3: <unknown> | <unknown>", "[*** LUA CALLSTACK END***]\n"}));
    // A table as the error reads as empty text, a number as its text.
    log.clear();
    lua.callFunction("__Generated_L1AT3_onClick");
    lua.callFunction("__Generated_L1AT4_onClick");
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines()[0], "[***LUA ERROR***]: ");
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: 42"));
    EXPECT_EQ(lua_gettop(lua.getState()), 0);
}

TEST_F(GameLuaStateTest, PrecompiledChunksLoadOnlyFromTheArchives) {
    if (!haveLuac()) GTEST_SKIP() << "luac5.1 is not installed";
    TempDir work;
    const std::string chunk = compileWithLuac(kViewsScript, work);
    ASSERT_FALSE(chunk.empty());
    ASSERT_EQ(static_cast<unsigned char>(chunk[0]), 0x1B);
    build({{"/packed.luac", chunk}}, {{"zipped.luac", chunk}}, {{"views.lua", kViewsScript}, {"loose.luac", chunk}});
    // The same globals from the text and from both archives.
    for (const char* name : {"views_lua", "packed_luac", "zipped_luac"}) {
        GameLuaState lua;
        ASSERT_EQ(lua.runScript(name), 0) << name;
        lua.callFunction("__Generated_L1_onActivate");
        EXPECT_EQ(global(lua, "door_state"), 4) << name;
        EXPECT_EQ(lua.callIntFunction("__Generated_L1AT2_canInteractHandlerScript"), 4) << name;
    }
    GameLuaState lua;
    LogCapture log;
    EXPECT_NE(lua.runScript("loose_luac"), 0);
    EXPECT_EQ(global(lua, "door_state"), -1);
    EXPECT_TRUE(log.contains("[*** LUA ERROR***]: Failed to compile script loose_luac"));
    EXPECT_EQ(lua_gettop(lua.getState()), 0);
}

TEST_F(GameLuaStateTest, FailuresAreReportedAndNameTheScript) {
    const bool luac = haveLuac();
    TempDir work;
    const std::string failing = "early = 1\nerror('late')\nnever = 1\n";
    const std::string compiled = luac ? compileWithLuac(failing, work, "failing_luac") : std::string();
    std::vector<qnpack::Entry> packed;
    if (luac) packed.push_back({"/failing.luac", compiled});
    packed.push_back({"/cut.luac", compiled.substr(0, compiled.size() / 2) + "x"});
    build(packed, {}, {{"syntax.lua", "x = = 1\n"}, {"failing.lua", failing}});
    struct Case {
        const char* name;
        const char* errorLine;  // nullptr: only the failure line
        int early;
    };
    std::vector<Case> cases = {
        {"syntax_lua", "[***LUA ERROR***]: syntax_lua:1: unexpected symbol near '='", -1},
        {"failing_lua", "[***LUA ERROR***]: failing_lua:2: late", 1},
        {"absent_lua", nullptr, -1},
        {"cut_luac", nullptr, -1},
    };
    if (luac) cases.push_back({"failing_luac", "[***LUA ERROR***]: failing_luac:2: late", 1});
    for (const Case& c : cases) {
        GameLuaState lua;
        LogCapture log;
        EXPECT_NE(lua.runScript(c.name), 0) << c.name;
        EXPECT_EQ(log.lines().back(), std::string("[*** LUA ERROR***]: Failed to compile script ") + c.name);
        if (c.errorLine != nullptr) {
            EXPECT_TRUE(log.contains(c.errorLine)) << c.name << ": " << log.lines()[0];
        }
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find("x = = 1"), std::string::npos) << line;
        // What ran before the failure stays defined.
        EXPECT_EQ(global(lua, "early"), c.early) << c.name;
        EXPECT_EQ(global(lua, "never"), -1) << c.name;
        EXPECT_EQ(lua_gettop(lua.getState()), 0) << c.name;
    }
}

TEST_F(GameLuaStateTest, TextChunksWithZeroBytesLoadWhole) {
    static const char kText[] = "s = 'a\0b'\n-- note \0 inside\nafter = #s\n";
    build({}, {}, {{"nul.lua", std::string(kText, sizeof(kText) - 1)}});
    GameLuaState lua;
    ASSERT_EQ(lua.runScript("nul_lua"), 0);
    EXPECT_EQ(global(lua, "after"), 3);
}

TEST_F(GameLuaStateTest, CallShapesPassArgumentsAndReadResults) {
    build({}, {},
          {{"calls.lua",
            "function number_of(v) return v + 1 end\n"
            "function length_of(s) return #s end\n"
            "function text() return 'ring' end\n"
            "function numeric_text() return '12' end\n"
            "function word() return 'abc' end\n"
            "function nothing() end\n"
            "function big() return 4294967295 end\n"
            "function number() return 7.9 end\n"}});
    GameLuaState lua;
    ASSERT_EQ(lua.runScript("calls_lua"), 0);
    LogCapture log;
    EXPECT_EQ(lua.callIntFunction("number_of", 41u), 42);
    EXPECT_EQ(lua.callIntFunction("length_of", "four"), 4);
    EXPECT_EQ(lua.callIntFunction("numeric_text"), 12);
    EXPECT_EQ(lua.callIntFunction("number"), 7) << "truncated toward zero";
    EXPECT_EQ(lua.callIntFunction("big"), 2147483647);
    EXPECT_EQ(lua.callStringFunction("text"), "ring");
    EXPECT_EQ(lua.callStringFunction("number"), "7.9");
    EXPECT_TRUE(log.lines().empty());
    const std::pair<const char*, const char*> refused[] = {
        {"word", "[***LUA ERROR***]: Failed to pop number value from stack."},
        {"nothing", "[***LUA ERROR***]: Failed to pop number value from stack."}};
    for (const auto& c : refused) {
        log.clear();
        EXPECT_EQ(lua.callIntFunction(c.first), 0) << c.first;
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.second}) << c.first;
    }
    log.clear();
    EXPECT_EQ(lua.callStringFunction("nothing"), "");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[***LUA ERROR***]: Failed to pop string value from stack."});
    EXPECT_EQ(lua_gettop(lua.getState()), 0);
}

TEST_F(GameLuaStateTest, ADestroyedStateIgnoresCallsAndCreateStartsAfresh) {
    build({}, {}, {{"views.lua", kViewsScript}});
    GameLuaState lua;
    ASSERT_EQ(lua.runScript("views_lua"), 0);
    lua.destroy();
    EXPECT_EQ(lua.getState(), nullptr);
    LogCapture log;
    lua.callFunction("__Generated_L1_onActivate");
    EXPECT_EQ(lua.callIntFunction("__Generated_L1AT2_canInteractHandlerScript"), 0);
    EXPECT_EQ(lua.callStringFunction("x"), "");
    EXPECT_TRUE(log.lines().empty());
    lua.create();
    ASSERT_NE(lua.getState(), nullptr);
    EXPECT_EQ(global(lua, "door_state"), -1) << "globals last only until the state is replaced";
}

TEST_F(GameLuaStateTest, ScriptsCannotStartProgramsOrLoadNativeOrPrecompiledCode) {
    if (!haveLuac()) GTEST_SKIP() << "luac5.1 is not installed";
    TempDir work;
    const std::string chunk = compileWithLuac("pwned = 1\n", work);
    const std::string loosePath = work.write("loose.luac", chunk);
    const std::string textPath = work.write("text.lua", "#!/bin/lua\nfrom_file = 5\nreturn 2, 3\n");
    work.write("mods/text_module.lua", "return 'text module'\n");
    work.write("mods/binary_module.lua", chunk);
    GameLuaState lua;
    lua_pushlstring(lua.getState(), chunk.data(), chunk.size());
    lua_setglobal(lua.getState(), "chunk");
    const std::string probe =
        "results = {}\n"
        "results.execute = os.execute == nil\n"
        "results.popen = io.popen == nil\n"
        "results.loadlib = package.loadlib == nil\n"
        "results.loaders = #package.loaders == 2\n"
        "results.loadstring = loadstring(chunk) == nil\n"
        "results.load = load(function() local c = chunk; chunk = nil; return c end) == nil\n"
        "results.loadfile = loadfile('" +
        loosePath +
        "') == nil\n"
        "results.dofile = not pcall(dofile, '" +
        loosePath +
        "')\n"
        "results.text = loadstring('return 6')() == 6\n"
        "local a, b = dofile('" +
        textPath +
        "')\n"
        "results.textfile = from_file == 5 and a == 2 and b == 3\n"
        "package.path = '" +
        work.path() +
        "/mods/?.lua'\n"
        "results.require = require('text_module') == 'text module'\n"
        "results.require_binary = not pcall(require, 'binary_module')\n"
        "results.require_missing = not pcall(require, 'absent_module')\n"
        "results.untouched = pwned == nil\n";
    ASSERT_EQ(luaL_dostring(lua.getState(), probe.c_str()), 0) << lua_tostring(lua.getState(), -1);
    for (const char* key : {"execute", "popen", "loadlib", "loaders", "loadstring", "load", "loadfile", "dofile",
                            "text", "textfile", "require", "require_binary", "require_missing", "untouched"}) {
        lua_getglobal(lua.getState(), "results");
        lua_getfield(lua.getState(), -1, key);
        EXPECT_TRUE(lua_toboolean(lua.getState(), -1)) << key;
        lua_pop(lua.getState(), 2);
    }
}

TEST(GameLuaHandlerNames, FollowTheGeneratedScriptsFormats) {
    const std::pair<std::string, const char*> cases[] = {
        {GameLuaState::viewHandlerName(12, "onActivate"), "__Generated_L12_onActivate"},
        {GameLuaState::viewHandlerName(-3, "onDeactivate"), "__Generated_L-3_onDeactivate"},
        {GameLuaState::triggerHandlerName(12, 4, "onClick"), "__Generated_L12AT4_onClick"},
        {GameLuaState::triggerObjectHandlerName(12, 5, "onMouseOver"), "__Generated_L12TO5_onMouseOver"},
        {GameLuaState::viewExtensionFinishedName(4294967295u), "__GeneratedL4294967295_onViewExtensionFinished"}};
    for (const auto& c : cases) EXPECT_EQ(c.first, c.second);
}

}  // namespace
