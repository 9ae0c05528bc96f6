#include "game_lua_state.h"

#include <algorithm>
#include <cstdio>
#include <lua.hpp>
#include <memory>

#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "data_readers/lua_data_file.h"
#include "foundation/number_parse.h"
#include "content_io/qnp_reader.h"
#include "content_io/zip_reader.h"

namespace {

constexpr unsigned char kPrecompiledSignature = 0x1B;
constexpr char kUnknown[] = "<unknown>";
// Far above any honest handler; a runaway loop meets it within a second or so, and the
// game goes on (and still answers a request to end).
constexpr int kHandlerInstructionLimit = 100000000;

bool isPrecompiled(const char* data, size_t size) {
    return size > 0 && static_cast<unsigned char>(data[0]) == kPrecompiledSignature;
}

// Only the archives the game ships hold trusted bytecode; Lua 5.1 cannot check it.
bool comesFromArchive(QN::File* file) {
    return dynamic_cast<QN::QNPFile*>(file) != nullptr || dynamic_cast<QN::ZippedFile*>(file) != nullptr;
}

int refuseBinary(lua_State* state) {
    lua_pushnil(state);
    lua_pushliteral(state, "precompiled chunks load only from the game's archives");
    return 2;
}

// loadstring and load as the base library has them, for text chunks only.
int textLoadString(lua_State* state) {
    size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    const char* chunkName = luaL_optstring(state, 2, text);
    if (isPrecompiled(text, size)) return refuseBinary(state);
    if (luaL_loadbuffer(state, text, size, chunkName) == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int textLoad(lua_State* state) {
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (;;) {
        lua_pushvalue(state, 1);
        lua_call(state, 0, 1);
        if (lua_isnil(state, -1)) {
            lua_pop(state, 1);
            break;
        }
        if (!lua_isstring(state, -1)) return luaL_error(state, "reader function must return a string");
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    size_t size = 0;
    const char* text = lua_tolstring(state, -1, &size);
    if (isPrecompiled(text, size)) return refuseBinary(state);
    if (luaL_loadbuffer(state, text, size, chunkName) == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

// Loads a loose file for loadfile and dofile; a first line starting with '#' is
// dropped as the stock loader drops it. Leaves the chunk, or the message, on top; 0 when
// the chunk loaded.
int loadTextFile(lua_State* state, const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        lua_pushfstring(state, "cannot open %s", path);
        return 1;
    }
    std::string text;
    char block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0) text.append(block, got);
    std::fclose(file);
    size_t skip = 0;
    if (!text.empty() && text[0] == '#') {
        while (skip < text.size() && text[skip] != '\n') ++skip;
    }
    if (isPrecompiled(text.data() + skip, text.size() - skip)) {
        lua_pushliteral(state, "precompiled chunks load only from the game's archives");
        return 1;
    }
    const std::string chunkName = std::string("@") + path;
    return luaL_loadbuffer(state, text.data() + skip, text.size() - skip, chunkName.c_str());
}

int textLoadFile(lua_State* state) {
    if (loadTextFile(state, luaL_checkstring(state, 1)) == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int textDoFile(lua_State* state) {
    const char* path = luaL_checkstring(state, 1);
    lua_settop(state, 1);
    if (loadTextFile(state, path) != 0) return lua_error(state);
    lua_call(state, 0, LUA_MULTRET);
    return lua_gettop(state) - 1;
}

// Looks for the module along package.path. Pushes the loaded chunk (0), the list of
// files tried (1) or the loading error (2). Raises no Lua error itself, so that every
// C++ object here is gone before the caller may raise one.
int findTextModule(lua_State* state, const char* name) {
    std::string module = name;
    std::replace(module.begin(), module.end(), '.', '/');
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "path");
    const char* path = lua_tostring(state, -1);
    const std::string templates = path != nullptr ? path : "";
    lua_pop(state, 2);
    std::string tried;
    size_t start = 0;
    while (start <= templates.size()) {
        size_t end = templates.find(';', start);
        if (end == std::string::npos) end = templates.size();
        std::string candidate = templates.substr(start, end - start);
        start = end + 1;
        if (candidate.empty()) continue;
        for (size_t at = candidate.find('?'); at != std::string::npos; at = candidate.find('?', at + module.size())) {
            candidate.replace(at, 1, module);
        }
        FILE* file = std::fopen(candidate.c_str(), "rb");
        if (file == nullptr) {
            tried += "\n\tno file '" + candidate + "'";
            continue;
        }
        std::fclose(file);
        if (loadTextFile(state, candidate.c_str()) == 0) return 0;
        lua_pushfstring(state, "error loading module '%s' from file '%s':\n\t%s", name, candidate.c_str(),
                        lua_tostring(state, -1));
        lua_remove(state, -2);
        return 2;
    }
    lua_pushstring(state, tried.c_str());
    return 1;
}

// require's searcher of Lua files, for text files only.
int textFileSearcher(lua_State* state) {
    if (findTextModule(state, luaL_checkstring(state, 1)) == 2) return lua_error(state);
    return 1;
}

void setField(lua_State* state, const char* table, const char* key, lua_CFunction function) {
    lua_getglobal(state, table);
    if (lua_istable(state, -1)) {
        if (function != nullptr) {
            lua_pushcfunction(state, function);
        } else {
            lua_pushnil(state);
        }
        lua_setfield(state, -2, key);
    }
    lua_pop(state, 1);
}

// Scripts may not start programs or load native code.
void restrictLibraries(lua_State* state) {
    setField(state, "os", "execute", nullptr);
    setField(state, "io", "popen", nullptr);
    setField(state, "package", "loadlib", nullptr);
    // Only the preload table and Lua text files stay among the loaders.
    lua_getglobal(state, "package");
    if (lua_istable(state, -1)) {
        lua_pushliteral(state, "");
        lua_setfield(state, -2, "cpath");
        lua_getfield(state, -1, "loaders");
        if (lua_istable(state, -1)) {
            for (int i = static_cast<int>(lua_objlen(state, -1)); i > 2; --i) {
                lua_pushnil(state);
                lua_rawseti(state, -2, i);
            }
            lua_pushcfunction(state, textFileSearcher);
            lua_rawseti(state, -2, 2);
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    lua_register(state, "loadstring", textLoadString);
    lua_register(state, "load", textLoad);
    lua_register(state, "loadfile", textLoadFile);
    lua_register(state, "dofile", textDoFile);
}

// The global named by the one argument, as lua_getglobal finds it.
int lookUpGlobal(lua_State* state) {
    lua_gettable(state, LUA_GLOBALSINDEX);
    return 1;
}

// The error message at the top as text, left in place.
std::string errorText(lua_State* state) {
    const int type = lua_type(state, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return std::string();
    lua_pushvalue(state, -1);
    size_t size = 0;
    const char* text = lua_tolstring(state, -1, &size);
    std::string result(text, size);
    lua_pop(state, 1);
    return result;
}

}  // namespace

GameLuaState::GameLuaState() { create(); }

GameLuaState::~GameLuaState() { destroy(); }

void GameLuaState::create() {
    destroy();
    mState = luaL_newstate();
    luaL_openlibs(mState);
    restrictLibraries(mState);
    QN::installEngineRandom(mState);
    QN::limitInstructions(mState, kHandlerInstructionLimit);
    mLuaIntegrationState = mState;
    QN::log("GameLuaState initialized");
}

void GameLuaState::destroy() {
    if (mState != nullptr) lua_close(mState);
    mState = nullptr;
    mLuaIntegrationState = nullptr;
}

int GameLuaState::runScript(const char* name, lua_State* state) {
    int result = 1;
    std::unique_ptr<QN::File> file(state != nullptr ? QN::FileSystem::getInstance()->open(name, "default") : nullptr);
    if (file) {
        QN::WholeFile whole;
        if (QN::FileSystem::readWhole(*file, name, whole) == QN::WholeFileStatus::Read) {
            const size_t size = static_cast<size_t>(whole.size);
            // Messages name the script, never its text.
            const std::string chunkName = std::string("@") + name;
            const bool precompiled = isPrecompiled(whole.data.get(), size);
            int loaded = 0;
            if (precompiled && !comesFromArchive(file.get())) {
                QN::log("[***LUA ERROR***]: %s: precompiled chunks load only from the game's archives", name);
                loaded = 1;
            } else {
                // The size, not the first zero byte, ends a text chunk.
                loaded = luaL_loadbuffer(state, whole.data.get(), size, chunkName.c_str());
                if (loaded != 0) {
                    QN::log("[***LUA ERROR***]: %s", errorText(state).c_str());
                    lua_pop(state, 1);
                }
            }
            if (loaded == 0) {
                lua_pushcfunction(state, onError);
                lua_insert(state, -2);
                const int handler = lua_gettop(state) - 1;
                result = QN::callWithinLimit(state, 0, LUA_MULTRET, handler) != 0 ? 1 : 0;
                // The chunk's results and the handler, or the handler and the error.
                lua_settop(state, handler - 1);
            }
        }
    }
    if (result != 0) QN::log("[*** LUA ERROR***]: Failed to compile script %s", name);
    return result;
}

int GameLuaState::onError(lua_State* state) {
    QN::log("[***LUA ERROR***]: %s", errorText(state).c_str());
    QN::log("[*** LUA CALLSTACK BEGIN***]");
    // Level 0 of the script's stack is the function that failed; this handler sits below it.
    lua_Debug frame;
    for (int level = 0; lua_getstack(state, level + 1, &frame) != 0; ++level) {
        lua_getinfo(state, "Sln", &frame);
        const char* kind = frame.namewhat != nullptr && frame.namewhat[0] != '\0' ? frame.namewhat : kUnknown;
        const char* function = frame.name != nullptr ? frame.name : kUnknown;
        QN::log("%i: %s | %s", level, kind, function);
    }
    QN::log("[*** LUA CALLSTACK END***]\n");
    lua_pop(state, 1);
    return 0;
}

int GameLuaState::pushCall(const char* name) {
    lua_pushcfunction(mLuaIntegrationState, onError);
    const int handler = lua_gettop(mLuaIntegrationState);
    // The lookup runs in protected mode too: a script's own __index on the globals may
    // fail (or recurse without end), and no Lua error may end the game. A failed lookup
    // is logged and leaves nil, whose call then fails as an undefined handler's does.
    lua_pushcfunction(mLuaIntegrationState, lookUpGlobal);
    lua_pushstring(mLuaIntegrationState, name);
    if (QN::callWithinLimit(mLuaIntegrationState, 1, 1, handler) != 0) {
        lua_settop(mLuaIntegrationState, handler);
        lua_pushnil(mLuaIntegrationState);
    }
    return handler;
}

bool GameLuaState::finishCall(int handler, int arguments, int results) {
    const bool ok = QN::callWithinLimit(mLuaIntegrationState, arguments, results, handler) == 0;
    if (!ok)
        lua_settop(mLuaIntegrationState, handler - 1);
    else
        lua_remove(mLuaIntegrationState, handler);
    return ok;
}

void GameLuaState::callFunction(const char* name) {
    if (mLuaIntegrationState == nullptr) return;
    finishCall(pushCall(name), 0, 0);
}

int32_t GameLuaState::callIntFunction(const char* name) {
    if (mLuaIntegrationState == nullptr) return 0;
    return finishCall(pushCall(name), 0, 1) ? popInt(mLuaIntegrationState) : 0;
}

int32_t GameLuaState::callIntFunction(const char* name, uint32_t argument) {
    if (mLuaIntegrationState == nullptr) return 0;
    const int handler = pushCall(name);
    lua_pushnumber(mLuaIntegrationState, static_cast<lua_Number>(argument));
    return finishCall(handler, 1, 1) ? popInt(mLuaIntegrationState) : 0;
}

int32_t GameLuaState::callIntFunction(const char* name, const char* argument) {
    if (mLuaIntegrationState == nullptr) return 0;
    const int handler = pushCall(name);
    lua_pushstring(mLuaIntegrationState, argument != nullptr ? argument : "");
    return finishCall(handler, 1, 1) ? popInt(mLuaIntegrationState) : 0;
}

std::string GameLuaState::callStringFunction(const char* name) {
    std::string result;
    if (mLuaIntegrationState == nullptr) return result;
    if (finishCall(pushCall(name), 0, 1)) popString(mLuaIntegrationState, &result);
    return result;
}

namespace {
// Protected: a metatable on the globals may run code, and even raise an error, on a lookup.
int isGlobalFunction(lua_State* state) {
    lua_getglobal(state, lua_tostring(state, 1));
    lua_pushboolean(state, lua_isfunction(state, -1));
    return 1;
}
}  // namespace

bool GameLuaState::hasFunction(const char* name) const {
    lua_State* state = mLuaIntegrationState;
    if (state == nullptr || name == nullptr) return false;
    const int top = lua_gettop(state);
    lua_pushcfunction(state, isGlobalFunction);
    lua_pushstring(state, name);
    const bool found = lua_pcall(state, 1, 1, 0) == 0 && lua_toboolean(state, -1) != 0;
    lua_settop(state, top);
    return found;
}

int32_t GameLuaState::popInt(lua_State* state) {
    int32_t value = 0;
    if (lua_isnumber(state, -1) != 0) {
        value = QN::doubleToInt32(lua_tonumber(state, -1));
    } else {
        QN::log("[***LUA ERROR***]: Failed to pop number value from stack.");
    }
    lua_pop(state, 1);
    return value;
}

bool GameLuaState::popString(lua_State* state, std::string* result) {
    result->clear();
    const bool ok = lua_isstring(state, -1) != 0;
    if (ok) {
        size_t size = 0;
        const char* text = lua_tolstring(state, -1, &size);
        result->assign(text, size);
    } else {
        QN::log("[***LUA ERROR***]: Failed to pop string value from stack.");
    }
    lua_pop(state, 1);
    return ok;
}

std::string GameLuaState::viewHandlerName(int32_t viewId, const char* event) {
    return QN::formatString("__Generated_L%i_%s", viewId, event);
}

std::string GameLuaState::triggerHandlerName(int32_t viewId, int32_t triggerId, const char* event) {
    return QN::formatString("__Generated_L%iAT%i_%s", viewId, triggerId, event);
}

std::string GameLuaState::triggerObjectHandlerName(int32_t viewId, int32_t triggerId, const char* event) {
    return QN::formatString("__Generated_L%iTO%i_%s", viewId, triggerId, event);
}

std::string GameLuaState::viewExtensionFinishedName(uint32_t viewId) {
    return QN::formatString("__GeneratedL%u_onViewExtensionFinished", viewId);
}
