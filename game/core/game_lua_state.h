// The game's Lua state: the story's scripts run in it and game code calls their
// handlers by name.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;

class GameLuaState {
public:
    // A new state with the standard libraries, less the ways to run programs, load
    // native code or load precompiled chunks from anywhere but the packaged archives.
    GameLuaState();
    ~GameLuaState();
    GameLuaState(const GameLuaState&) = delete;
    GameLuaState& operator=(const GameLuaState&) = delete;

    // Closes the state; calls then do nothing until create.
    void destroy();
    // A fresh state, built as the constructor builds it (a new game closes the old one first).
    void create();

    // Loads (name, "default") and runs it in state. 0 on success; non-zero when the script
    // is missing, does not load or fails while running. Precompiled chunks load only
    // from the packaged archives.
    static int runScript(const char* name, lua_State* state);
    int runScript(const char* name) { return runScript(name, mLuaIntegrationState); }

    // The call shapes of the script handlers. A handler the script does not define fails
    // as a nil call and is logged like any other failure; a failed call gives 0 or no text.
    // A call (or a script's run) that passes the state's instruction limit fails so too,
    // its message naming the script, the handler and the line.
    void callFunction(const char* name);
    int32_t callIntFunction(const char* name);
    int32_t callIntFunction(const char* name, uint32_t argument);
    int32_t callIntFunction(const char* name, const char* argument);
    std::string callStringFunction(const char* name);
    // The named global is a function: a handler that may be left undefined is called only then.
    bool hasFunction(const char* name) const;

    // The error handler of every protected call: logs the message and the script's call
    // stack, and leaves nil as the error.
    static int onError(lua_State* state);

    // The result readers of script calls: a number (or a numeric string) truncated to 32
    // bits, a string (or a number as text); anything else is logged and reads as 0 or
    // no text. The value is popped.
    static int32_t popInt(lua_State* state);
    static bool popString(lua_State* state, std::string* result);

    // The names of the handlers that the generated "views_lua" script defines.
    static std::string viewHandlerName(int32_t viewId, const char* event);
    static std::string triggerHandlerName(int32_t viewId, int32_t triggerId, const char* event);
    static std::string triggerObjectHandlerName(int32_t viewId, int32_t triggerId, const char* event);
    static std::string viewExtensionFinishedName(uint32_t viewId);

    lua_State* getState() const { return mLuaIntegrationState; }

private:
    // Pushes the handler under the named global; returns the handler's index.
    int pushCall(const char* name);
    // Runs the call prepared above with arguments on top; true when it succeeded (one
    // result is then on top when results is 1). The handler is gone either way.
    bool finishCall(int handler, int arguments, int results);

    lua_State* mState = nullptr;
    // The same state: the one the Lua API and the script calls use.
    lua_State* mLuaIntegrationState = nullptr;
};
