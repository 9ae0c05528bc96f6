/*
 * Checks how the game's Lua state loads scripts, calls their handlers, reports their errors and
 * stops those that never end. The fixture's tests mostly build a temporary content folder first,
 * then run a script by its logical name, call its functions through the state and compare the
 * results with the captured log. Raw Lua calls on the same state read globals back and confirm
 * that nothing is left on its stack. One test without the fixture starts the game itself as a
 * child process and watches its error output, and the last compares the formats of handler names.
 */
#include "game_lua_state.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "file_fixture.h"
#include "log_capture.h"
#include "foundation/log_system.h"
#include "qnp_writer.h"
#include "required_tools.h"
#include "temp_directory.h"

namespace {

// Run as text and also compiled into the precompiled chunks. The activation handler raises
// door_state from 3 to 4, so a 4 from the second handler shows that the script ran, its handler
// was called and both share one set of globals.
const char kViewsScript[] =
    "door_state = 3\n"
    "function __Generated_L1_onActivate() door_state = door_state + 1 end\n"
    "function __Generated_L1AT2_canInteractHandlerScript() return door_state end\n";

// A content folder with a package archive, a zip archive and loose files, each file
// listed under its own logical name.
class GameLuaStateTest : public ::testing::Test {
protected:
    // Has to come before runScript, as it registers the names that scripts are run by. An empty
    // list for an archive leaves that archive out altogether.
    void build(const std::vector<qnpack::Entry>& packed, const std::vector<qnpack::Entry>& zipped,
               const std::vector<qnpack::Entry>& loose) {
        const std::string media = mDir.path() + "/media/";
        QN::FileSystem::setContentDirectory(media);
        // Brings the media folder into being before the archives are written to it by their full
        // paths, even when there are no loose files.
        mDir.write("media/.keep", "");
        std::string error;
        if (!packed.empty()) {
            ASSERT_TRUE(qnpack::writeQnp(media + "data.qnp", packed, error)) << error;
        }
        if (!zipped.empty()) {
            ASSERT_TRUE(qnpack::writeZip(media + "data.zip", zipped, error)) << error;
        }
        for (const qnpack::Entry& entry : loose) mDir.write("media/" + entry.name, entry.data);
        // Made only once the content directory is set and the archives are on disk.
        mFileSystem = std::make_unique<QN::FileSystem>();
        for (const auto* list : {&packed, &zipped, &loose}) {
            for (const qnpack::Entry& entry : *list) {
                // The path gets a leading slash if it lacks one, while the name loses it and has
                // its dots and slashes turned into underscores. Both "/packed.luac" and
                // "packed.luac" give the path "/packed.luac" and the name "packed_luac"; with the
                // slash kept, the name would begin with an underscore.
                std::string path = entry.name[0] == '/' ? entry.name : "/" + entry.name;
                std::string name = entry.name.substr(entry.name[0] == '/' ? 1 : 0);
                for (char& c : name) c = (c == '.' || c == '/') ? '_' : c;
                mFileSystem->setPath(name.c_str(), path.c_str(), "default");
            }
        }
    }
    struct Failure {
        const char* name;
        const char* errorLine;  // nullptr: only the failure line
        // The value of the global "early" after the failure: 1 if the script got past its first
        // line, -1 if it never ran, which is what global() returns for a missing number.
        int early;
    };
    // Each script fails to run, with its name in the log; what ran before the failure stays
    // defined.
    void expectFailures(const std::vector<Failure>& cases) {
        for (const Failure& c : cases) {
            // A fresh state for each case, so no global of an earlier script can pass for this
            // one's. It is made before the capture starts, which keeps its "initialized" line out
            // of the line counts below.
            GameLuaState lua;
            LogCapture log;
            EXPECT_NE(lua.runScript(c.name), 0) << c.name;
            // The failure line comes last, after the Lua error and any call stack.
            EXPECT_EQ(log.lines().back(), std::string("[*** LUA ERROR***]: Failed to compile script ") + c.name);
            if (c.errorLine != nullptr) {
                EXPECT_TRUE(log.contains(c.errorLine)) << c.name << ": " << log.lines()[0];
            } else {
                // A name that leads to no script raises no Lua error, so the failure line stands
                // alone.
                EXPECT_EQ(log.lines().size(), 1u) << c.name << ": " << log.lines()[0];
            }
            // This is the source text of the script with the syntax error: the log may name a
            // script and a line but must not quote the script itself.
            for (const std::string& line : log.lines()) EXPECT_EQ(line.find("x = = 1"), std::string::npos) << line;
            EXPECT_EQ(global(lua, "early"), c.early) << c.name;
            // The script would set "never" right after its error, so -1 shows that nothing ran
            // past that point.
            EXPECT_EQ(global(lua, "never"), -1) << c.name;
            EXPECT_EQ(lua_gettop(lua.getState()), 0) << c.name;
        }
    }
    // Returns -1 for a global that is missing or not a number, so scripts read through it should
    // not use -1 as a real value. Text that reads as a number counts as one, by Lua's own rule.
    // The pop keeps the stack checks of the callers valid.
    int global(GameLuaState& lua, const char* name) {
        lua_getglobal(lua.getState(), name);
        const int value = lua_isnumber(lua.getState(), -1) ? static_cast<int>(lua_tonumber(lua.getState(), -1)) : -1;
        lua_pop(lua.getState(), 1);
        return value;
    }

    // Members are destroyed in reverse order: the file system goes before the folder it was set up
    // on, and the log system outlives both.
    QN::LogSystem mLogSystem;
    TempDir mDir;
    std::unique_ptr<QN::FileSystem> mFileSystem;
};

TEST_F(GameLuaStateTest, AnUndefinedHandlerIsLoggedAndTheStackStaysBalanced) {
    // Capturing starts before the state is made, unlike in the other tests, to catch the line its
    // construction logs.
    LogCapture log;
    GameLuaState lua;
    EXPECT_EQ(log.lines(), std::vector<std::string>{"GameLuaState initialized"});
    log.clear();
    lua.callFunction("__Generated_L7_onActivate");
    // The call stack is empty because calling a nil value fails before any script function is
    // entered.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[***LUA ERROR***]: attempt to call a nil value",
                                                     "[*** LUA CALLSTACK BEGIN***]", "[*** LUA CALLSTACK END***]\n"}));
    // Repeated so that a single slot left behind by any of the three kinds of call would add up.
    // The second call also passes an argument, which has to be removed although there is no
    // function to take it.
    for (int i = 0; i < 1000; ++i) {
        lua.callFunction("__Generated_L7_onDeactivate");
        EXPECT_EQ(lua.callIntFunction("__Generated_L7AT1_onInventoryItemApplied", "key"), 0);
        EXPECT_EQ(lua.callStringFunction("__Generated_L7AT1_getApplicableItemNameScript"), "");
    }
    EXPECT_EQ(lua_gettop(lua.getState()), 0);
}

TEST_F(GameLuaStateTest, AHandlerLookupThatFailsInTheScriptIsLoggedAndTheGameGoesOn) {
    // With this metatable, looking up a missing global runs script code, so an error can arise
    // before there is any function to call. The pieces after the first line break form one long
    // script line, hence the 2 in the expected message.
    build({}, {},
          {{"views.lua",
            "function __Generated_L1_onActivate() return 5 end\n"
            "setmetatable(_G, { __index = function(t, k) if k == 'deep' then return t.deep end "
            "if k == 'endless' then while true do end end "
            "error('no global ' .. k) end })\n"}});
    GameLuaState lua;
    ASSERT_EQ(lua.runScript("views_lua"), 0);
    LogCapture log;
    lua.callFunction("__Generated_L1_onDeactivate");
    // One call gives two errors: the lookup's own, then the one for calling the nil that the
    // failed lookup leaves.
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: views_lua:2: no global __Generated_L1_onDeactivate"));
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: attempt to call a nil value"));
    // A lookup that recurses without end stops at Lua's own limit.
    log.clear();
    EXPECT_EQ(lua.callIntFunction("deep", 1u), 0);
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: attempt to call a nil value"));
    // A lookup that loops for ever meets the handlers' instruction limit.
    log.clear();
    lua.callFunction("endless");
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: attempt to call a nil value"));
    // This handler exists in the global table, so finding it does not go through the failing
    // lookup.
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
    // Level 0 is the error function itself and the levels count outwards to the handler. The names
    // come from how each function was called: inner is an upvalue of outer, outer is a global, and
    // the handler was called from C++, so Lua knows no name for it.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"[***LUA ERROR***]: views_lua:1: boom", "[*** LUA CALLSTACK BEGIN***]",
                                        "0: global | error", "1: upvalue | inner", "2: global | outer",
                                        "3: <unknown> | <unknown>", "[*** LUA CALLSTACK END***]\n"}));
    // A table as the error reads as empty text, a number as its text.
    log.clear();
    lua.callFunction("__Generated_L1AT3_onClick");
    // Level 0 in error(42, 0) stops Lua from putting the script and line before the value, so the
    // log shows the bare 42.
    lua.callFunction("__Generated_L1AT4_onClick");
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines()[0], "[***LUA ERROR***]: ");
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: 42"));
    EXPECT_EQ(lua_gettop(lua.getState()), 0);
}

TEST_F(GameLuaStateTest, PrecompiledChunksLoadOnlyFromTheArchives) {
    QN_FIND_TOOL(luac, "luac5.1", "lua5.1");
    TempDir work;
    const std::string chunk = testsupport::compileWithLuac(luac, kViewsScript, work.path());
    ASSERT_FALSE(chunk.empty());
    // Lua's precompiled chunks begin with this byte. Without the check, a tool that gave out plain
    // text would make the loading tests below prove nothing.
    ASSERT_EQ(static_cast<unsigned char>(chunk[0]), 0x1B);
    // The very same bytes go into both archives and into a loose file, so only where they are
    // stored can decide whether they load.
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
    // No door_state at all means that the refused chunk did not run even in part.
    EXPECT_EQ(global(lua, "door_state"), -1);
    EXPECT_TRUE(log.contains("[*** LUA ERROR***]: Failed to compile script loose_luac"));
    EXPECT_EQ(lua_gettop(lua.getState()), 0);
}

const char kFailingScript[] = "early = 1\nerror('late')\nnever = 1\n";

TEST_F(GameLuaStateTest, FailuresAreReportedAndNameTheScript) {
    build({}, {}, {{"syntax.lua", "x = = 1\n"}, {"failing.lua", kFailingScript}});
    // The script with the syntax error never compiles, so its "early" stays at -1, while the
    // failing one has run its first line.
    expectFailures({
        {"syntax_lua", "[***LUA ERROR***]: syntax_lua:1: unexpected symbol near '='", -1},
        {"failing_lua", "[***LUA ERROR***]: failing_lua:2: late", 1},
        {"absent_lua", nullptr, -1},
    });
}

TEST_F(GameLuaStateTest, PrecompiledFailuresAreReportedAndNameTheScript) {
    QN_FIND_TOOL(luac, "luac5.1", "lua5.1");
    TempDir work;
    // The chunk name is fixed at compile time and given here as the logical name, so that the
    // runtime error names the script just as its text form would.
    const std::string compiled = testsupport::compileWithLuac(luac, kFailingScript, work.path(), "failing_luac");
    ASSERT_GT(compiled.size(), 12u);
    // Cut inside its code, the chunk is still a precompiled one, not a text chunk.
    const std::string cut = compiled.substr(0, compiled.size() / 2);
    ASSERT_EQ(cut.compare(0, 4, "\x1BLua"), 0);
    build({{"/failing.luac", compiled}, {"/cut.luac", cut}}, {}, {});
    // The cut chunk fails while it is being loaded, so its message has no line number and nothing
    // of it has run.
    expectFailures({
        {"failing_luac", "[***LUA ERROR***]: failing_luac:2: late", 1},
        {"cut_luac", "[***LUA ERROR***]: cut_luac: unexpected end in precompiled chunk", -1},
    });
}

TEST_F(GameLuaStateTest, TextChunksWithZeroBytesLoadWhole) {
    // The size is passed on explicitly because a string made from the bare pointer would end at
    // the first zero byte. The quoted text is a, zero, b, so its length is 3, and the line that
    // stores it lies beyond both zero bytes.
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
    // A value too large for an int is held at the largest int; 4294967295 does not wrap round to
    // -1.
    EXPECT_EQ(lua.callIntFunction("big"), 2147483647);
    EXPECT_EQ(lua.callStringFunction("text"), "ring");
    EXPECT_EQ(lua.callStringFunction("number"), "7.9");
    // None of the conversions above counts as an error, not even text read as a number or a number
    // read as text.
    EXPECT_TRUE(log.lines().empty());
    // Text that is no number and a function without a result are refused alike. Since 0 can also
    // be a proper result, only the log line tells the two apart.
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
    // This handler was defined before destroy(), so the silence comes from the missing state; on a
    // live state an undefined handler would be logged.
    lua.callFunction("__Generated_L1_onActivate");
    EXPECT_EQ(lua.callIntFunction("__Generated_L1AT2_canInteractHandlerScript"), 0);
    EXPECT_EQ(lua.callStringFunction("x"), "");
    EXPECT_TRUE(log.lines().empty());
    // The new state starts without the old globals, so scripts have to be run again after it.
    lua.create();
    ASSERT_NE(lua.getState(), nullptr);
    EXPECT_EQ(global(lua, "door_state"), -1) << "globals last only until the state is replaced";
}

TEST_F(GameLuaStateTest, ScriptsCannotStartProgramsOrLoadNativeOrPrecompiledCode) {
    QN_FIND_TOOL(luac, "luac5.1", "lua5.1");
    TempDir work;
    // Any route that lets this chunk run leaves the global "pwned" behind, which the probe looks
    // for at its end.
    const std::string chunk = testsupport::compileWithLuac(luac, "pwned = 1\n", work.path());
    ASSERT_FALSE(chunk.empty());
    const std::string loosePath = work.write("loose.luac", chunk);
    // Lua's file loader skips a first line that begins with #. The two return values show that
    // dofile still hands on all the results of a text file.
    const std::string textPath = work.write("text.lua", "#!/bin/lua\nfrom_file = 5\nreturn 2, 3\n");
    work.write("mods/text_module.lua", "return 'text module'\n");
    // A precompiled chunk under a .lua name, so that it can be told from text only by its content.
    work.write("mods/binary_module.lua", chunk);
    GameLuaState lua;
    // Pushed with its length, as the chunk holds zero bytes, and handed over as a global because
    // it could not be written into the probe's source.
    lua_pushlstring(lua.getState(), chunk.data(), chunk.size());
    lua_setglobal(lua.getState(), "chunk");
    // The order matters: the reader given to load clears "chunk" after handing it out once, which
    // ends its input, so loadstring has to be tried first. The loaders are counted because stock
    // Lua 5.1 has four, two of them for C libraries. loadfile returns nil on failure, whereas
    // dofile and require raise an error and so need pcall.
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
    // A check that never stored its result reads as nil and fails here like a false one.
    for (const char* key : {"execute", "popen", "loadlib", "loaders", "loadstring", "load", "loadfile", "dofile",
                            "text", "textfile", "require", "require_binary", "require_missing", "untouched"}) {
        lua_getglobal(lua.getState(), "results");
        lua_getfield(lua.getState(), -1, key);
        EXPECT_TRUE(lua_toboolean(lua.getState(), -1)) << key;
        lua_pop(lua.getState(), 2);
    }
}

// A handler call that passes the instruction limit fails like any failing call, its error
// naming the script, the handler and the line; the state goes on, each call with the whole
// budget again.
TEST_F(GameLuaStateTest, RunawayHandlersAreStoppedAndTheStateGoesOn) {
    build({}, {},
          {{"views.lua",
            "local function spin() while true do end end\n"
            "function __Generated_L1_onActivate() while true do end end\n"
            "function __Generated_L1AT2_onClick() spin() end\n"
            "function __Generated_L1AT3_canInteractHandlerScript() repeat until false end\n"
            "function __Generated_L1AT4_getApplicableItemNameScript() local t = {} while t do t[1] = 1 end end\n"
            "-- About 60 percent of the limit: two calls in a row pass only on a fresh budget each.\n"
            "function long_but_honest() local n = 0 for i = 1, 30000000 do n = n + 1 end return 7 end\n"
            "function __Generated_L1_onDeactivate() door = 'shut' end\n"},
           {"looping.lua", "ready = 1\n\nwhile true do end\n"}});
    GameLuaState lua;
    ASSERT_EQ(lua.runScript("views_lua"), 0);
    const char* const kTail = " after 100000000 instructions (an endless loop?)";
    struct Case {
        const char* handler;
        // Selects which of the three ways of calling is used, so the limit is tried through each
        // of them.
        int shape;  // 0: no result, 1: a number, 2: a text
        const char* where;
    };
    const Case cases[] = {
        {"__Generated_L1_onActivate", 0, "views_lua:2: stopped in __Generated_L1_onActivate"},
        {"__Generated_L1AT2_onClick", 0, "views_lua:1: stopped in __Generated_L1AT2_onClick"},
        {"__Generated_L1AT3_canInteractHandlerScript", 1,
         "views_lua:4: stopped in __Generated_L1AT3_canInteractHandlerScript"},
        {"__Generated_L1AT4_getApplicableItemNameScript", 2,
         "views_lua:5: stopped in __Generated_L1AT4_getApplicableItemNameScript"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        if (c.shape == 0) lua.callFunction(c.handler);
        if (c.shape == 1) {
            EXPECT_EQ(lua.callIntFunction(c.handler), 0) << c.handler;
        }
        if (c.shape == 2) {
            EXPECT_EQ(lua.callStringFunction(c.handler), "") << c.handler;
        }
        ASSERT_FALSE(log.lines().empty()) << c.handler;
        EXPECT_EQ(log.lines()[0], std::string("[***LUA ERROR***]: ") + c.where + kTail);
        EXPECT_EQ(lua_gettop(lua.getState()), 0) << c.handler;
    }
    LogCapture log;
    lua.callFunction("__Generated_L1_onDeactivate");
    lua_getglobal(lua.getState(), "door");
    EXPECT_STREQ(lua_tostring(lua.getState(), -1), "shut");
    lua_pop(lua.getState(), 1);
    // The loop takes 30000000 rounds of two instructions, the addition and the loop step, so about
    // 60 million a call. If the count carried over, the second call would reach 120 million and be
    // stopped at 100 million.
    EXPECT_EQ(lua.callIntFunction("long_but_honest"), 7);
    EXPECT_EQ(lua.callIntFunction("long_but_honest"), 7);
    EXPECT_TRUE(log.lines().empty());

    // A script's own run has the same limit, and names no handler.
    EXPECT_NE(lua.runScript("looping_lua"), 0);
    EXPECT_TRUE(log.contains(std::string("[***LUA ERROR***]: looping_lua:3: stopped") + kTail));
    EXPECT_EQ(global(lua, "ready"), 1);
    EXPECT_EQ(lua_gettop(lua.getState()), 0);
}

// The running game, whose first view's activation handler never returns: the handler is
// stopped with its error in the log, the game goes on, and a termination request sent while
// the handler loops still ends it normally.
TEST(GameLuaStateProgram, ARunawayHandlerIsStoppedAndTheGameStillEndsOnTermination) {
    testfiles::TempDirectory folder;
    ASSERT_TRUE(folder.made());
    ASSERT_TRUE(
        testsupport::stageProgram(QN_TEST_BINARY_DIR "/test_helpers/game_child", QN_TEST_MEDIA_DIR, folder.path()));
    const std::string fileList = folder.path() + "/media/filelists/pc_default.lua";
    std::string list;
    {
        std::ifstream in(fileList);
        list.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Only the file behind the entry changes, not its logical name, so the error expected below
    // still says views_lua.
    const std::string entry = "filename = \"/world/views.lua\"";
    const size_t at = list.find(entry);
    // Without a match, replace() would throw on the position it is given.
    ASSERT_NE(at, std::string::npos);
    list.replace(at, entry.size(), "filename = \"/world/looping_views.lua\"");
    folder.write("media/filelists/pc_default.lua", list);
    folder.write("media/world/looping_views.lua",
                 "function __Generated_L1_onActivate()\n"
                 "    io.stderr:write('the handler loops\\n')\n"
                 "    while true do end\n"
                 "end\n");

    int errors = -1;
    const pid_t game = testsupport::startChildWithErrorPipe(
        testsupport::gameProgramSpec(folder.path() + "/game_child", folder.path()), &errors);
    ASSERT_GT(game, 0);
    std::string seen;
    const bool looping = testsupport::readUntil(errors, "the handler loops\n", &seen);
    // From here to the wait, failures are recorded without leaving the test, so the pipe is still
    // closed and the child still waited for. That is also why the result of the first read is
    // checked only at the end.
    EXPECT_EQ(kill(game, SIGTERM), 0);
    const std::string stopped =
        "[***LUA ERROR***]: views_lua:3: stopped in __Generated_L1_onActivate after 100000000 instructions (an "
        "endless loop?)\n";
    EXPECT_TRUE(testsupport::readUntil(errors, stopped, &seen)) << seen;
    // The rest, up to the program's end.
    testsupport::readUntil(errors, std::string(1, '\0'), &seen);
    // The read above looks for a zero byte, which the log is not expected to hold, so it goes on
    // until the output ends. Closing earlier would leave the child writing to a broken pipe.
    close(errors);
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    EXPECT_TRUE(looping) << seen;
    // A process killed by the signal would not count as exited, so this tells a normal end from
    // SIGTERM's default action.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << seen;
}

TEST(GameLuaHandlerNames, FollowTheGeneratedScriptsFormats) {
    // A negative id keeps its sign, and the largest unsigned id is printed in full, not as -1. The
    // last format differs from the others in having no underscore between "__Generated" and the L.
    const std::pair<std::string, const char*> cases[] = {
        {GameLuaState::viewHandlerName(12, "onActivate"), "__Generated_L12_onActivate"},
        {GameLuaState::viewHandlerName(-3, "onDeactivate"), "__Generated_L-3_onDeactivate"},
        {GameLuaState::triggerHandlerName(12, 4, "onClick"), "__Generated_L12AT4_onClick"},
        {GameLuaState::triggerObjectHandlerName(12, 5, "onMouseOver"), "__Generated_L12TO5_onMouseOver"},
        {GameLuaState::viewExtensionFinishedName(4294967295u), "__GeneratedL4294967295_onViewExtensionFinished"}};
    for (const auto& c : cases) EXPECT_EQ(c.first, c.second);
}

}  // namespace
