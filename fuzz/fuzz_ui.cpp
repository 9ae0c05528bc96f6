// Feeds Lua text to the UI builder as a UI script whose table "window" describes a widget
// tree, then shows the window, sends it pointer and key events and runs its commands.
//
// The text runs in the data reader's sandbox with a memory and an instruction budget
// (precompiled chunks are the game's own content only, as for fuzz_lua). A tidying chunk
// then copies "window" into plain tables, so that what reaches the builder is a tree of
// data: the keys whose absence or bad form is fatal by design ("id", "class", the
// "instance" and "related" scripts, sprite images, a list's selection sprite, a particle
// widget's effect file) are given safe values or dropped, and the depth and width of the
// tree are bounded. Everything else passes through as written.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <lua.hpp>
#include <string>

#include "content_io/file_system.h"
#include "fuzz_target.h"
#include "foundation/lex_binder.h"
#include "foundation/log_system.h"
#include "lua_sandbox.h"
#include "data_readers/lua_data_file.h"
#include "memory_files.h"
#include "foundation/timer_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// The widgets' clock: every reading is one frame of 1/60 s later, so that a run does not
// depend on the machine's speed or load (a slow frame would hand the animations and
// effects a time step no frame of the game has).
int64_t gTicks = 0;
int64_t readFrameClock() { return gTicks += 1000; }
int64_t frameClockFrequency() { return 60000; }

// Made before the text runs, so that it keeps the library functions the text may replace.
const char* const kTidy = R"(
local rawget, rawset, type, next = rawget, rawset, type, next
local dropped = { instance = true, related = true, imagename = true, tablename = true,
                  selectionImagename = true, selectionTablename = true }
local budget
local function copy(value, depth)
    if type(value) ~= "table" then
        if type(value) == "string" or type(value) == "number" or type(value) == "boolean" then return value end
        return nil
    end
    if depth > 24 or budget <= 0 then return nil end
    budget = budget - 1
    local out, count = {}, 0
    local key, item = next(value)
    while key ~= nil and count < 64 do
        if (type(key) == "string" or type(key) == "number") and not dropped[key] then
            rawset(out, key, copy(item, depth + 1))
            count = count + 1
        end
        key, item = next(value, key)
    end
    return out
end
local function widget(value, depth)
    local out = type(value) == "table" and copy(value, depth) or {}
    if type(rawget(out, "id")) ~= "string" then rawset(out, "id", "w" .. depth) end
    if type(rawget(out, "class")) ~= "string" then rawset(out, "class", "UIWidget") end
    if rawget(out, "class") == "UIParticleFX" and type(rawget(out, "filename")) ~= "string" then
        rawset(out, "filename", "fx_xml")
    end
    -- A scene list without its scene is fatal by design: it gets the harness's own.
    if rawget(out, "class") == "UISceneList" then rawset(out, "scene", "fuzz_ui_list") end
    local childs = rawget(out, "childs")
    if type(childs) == "table" then
        local tidy = {}
        for i = 1, 16 do
            local child = rawget(childs, i)
            if type(child) == "table" and depth < 12 then tidy[#tidy + 1] = widget(child, depth + 1) end
        end
        rawset(out, "childs", tidy)
    end
    return out
end
return function(value)
    budget = 4096
    return widget(value, 0)
end
)";

std::string gChunk;

const std::string kListScene = R"(<Scene><Object name="#list"><markers><marker><name>#indent:4</name></marker>)"
                               R"(<marker><name>#outside:10</name></marker></markers></Object>)"
                               R"(<Object name="#mask"><Parameters scaleX="2" scaleY="1" Enable="1"/></Object>)"
                               R"(<Object name="#item"><Parameters X="3" Y="2" Enable="1"/></Object></Scene>)";
const std::string kRowScene =
    R"(<Scene><Object name="#btn:go"><Parameters Enable="1"/><markers><marker><name>regular>select</name>)"
    R"(</marker></markers></Object><markers><marker><name>#size:40/20</name></marker></markers></Scene>)";

struct Environment {
    Environment() {
        setenv("QN_MESSAGEBOX_ANSWER", "cancel", 0);
        QN::FileSystem::setContentDirectory("/nonexistent-qn-fuzz-content/");
        fileSystem.addReader(new testfiles::StringFileReader("/fuzz_ui_chunk", &gChunk));
        fileSystem.setPath("fuzz_ui", "/fuzz_ui_chunk", "default");
        // The scene of every scene list, and one item scene its "items" may name.
        fileSystem.addReader(new testfiles::StringFileReader("/fuzz_ui_list", &kListScene));
        fileSystem.setPath("fuzz_ui_list", "/fuzz_ui_list", "default");
        fileSystem.addReader(new testfiles::StringFileReader("/fuzz_ui_row", &kRowScene));
        fileSystem.setPath("fuzz_ui_row", "/fuzz_ui_row", "default");
    }
    QN::LogSystem log;
    QN::FileSystem fileSystem;
    QN::LexBindedFunctionManager binders;
    QN::TimerManager timer{QN::CounterSource{&readFrameClock, &frameClockFrequency}};
    QN::UIManager ui;
};

}  // namespace

QN_FUZZ_TARGET(ui, data, size) {
    static Environment* environment = new Environment;
    if (size > 64 * 1024 || (size > 0 && data[0] == 0x1B)) return 0;
    gChunk.assign(reinterpret_cast<const char*>(data), size);

    QN::LuaScript script;
    lua_State* state = script.getLuaState();
    fuzzlua::BudgetScope budget(state, fuzzlua::kInstructionBudget);
    fuzzlua::sandbox(state);
    if (luaL_loadstring(state, kTidy) != 0 || lua_pcall(state, 0, 1, 0) != 0) return 0;
    const int tidyFunction = luaL_ref(state, LUA_REGISTRYINDEX);
    script.load("fuzz_ui", "default");
    // Runs whether or not the text did, on a fresh budget; the text may have changed the
    // globals table's behaviour, so "window" is read and written raw.
    lua_sethook(state, fuzzlua::stopRunaway, LUA_MASKCOUNT, fuzzlua::kInstructionBudget);
    lua_settop(state, 0);
    lua_rawgeti(state, LUA_REGISTRYINDEX, tidyFunction);
    lua_pushstring(state, "window");
    lua_rawget(state, LUA_GLOBALSINDEX);
    const bool tidy = lua_pcall(state, 1, 1, 0) == 0 && lua_istable(state, -1);
    if (tidy) {
        lua_pushstring(state, "window");
        lua_insert(state, -2);
        lua_rawset(state, LUA_GLOBALSINDEX);
    }
    lua_settop(state, 0);
    budget.restore();
    if (!tidy) return 0;

    QN::UIManager& ui = environment->ui;
    QN::UIWidget* window = ui.buildUI(script, "fuzz_ui", "window", nullptr);
    if (window == nullptr) return 0;
    window->showForcibly();
    auto* controller = static_cast<QN::UIPCController*>(ui.getController());
    const float points[][2] = {{0, 0}, {5, 5}, {20, 20}, {100, 50}};
    for (const auto& point : points) {
        for (uint32_t code : {0u, 1u, 2u, 3u, 7u, QN::makeKeyEvent(QN::kUIEventKeyPressed, 65)}) {
            controller->setPointer(QN::Vector2<float>(point[0], point[1]), code == 1 || code == 2);
            if (code == 1) controller->setPressPosition(QN::Vector2<float>(point[0], point[1]));
            controller->dispatchEvent(code);
        }
    }
    ui.update();
    ui.render();
    for (QN::UIWidget* w : std::vector<QN::UIWidget*>(ui.getWindows())) ui.destroyWidget(w);
    ui.update();
    return 0;
}
