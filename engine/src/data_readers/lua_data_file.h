// Readers of Lua data files (LuaScript, LuaState), each in a Lua 5.1 state of its own.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/color.h"
#include "foundation/rect.h"
#include "foundation/vector2.h"

struct lua_State;

namespace QN {

// Lets the state's math.random and math.randomseed draw from the engine generator,
// so scripts and engine share one sequence.
void installEngineRandom(lua_State* state);

// Every Lua state runs under an instruction limit: past it the running chunk or call fails
// with "script:line: stopped after N instructions (an endless loop?)", or "stopped in NAME
// after ..." when the call began in the global function NAME.
void limitInstructions(lua_State* state, int limit);
// lua_pcall under the state's limit: an outermost call starts with the whole budget, a call
// from inside a running one spends what is left of it.
int callWithinLimit(lua_State* state, int arguments, int results, int errorHandler);

// Reader of Lua data files: runs a file in a state of its own and walks the tables it
// defined. Getters return false and a zero value for a missing key or a wrong type.
class LuaScript {
public:
    class Iterator {
    public:
        Iterator(LuaScript* script, int result) : mScript(script), mResult(result) {}
        Iterator& operator++();
        bool operator==(const Iterator& other) const { return mResult == other.mResult; }
        bool operator!=(const Iterator& other) const { return mResult != other.mResult; }

    private:
        LuaScript* mScript;
        int mResult;
    };

    LuaScript();
    ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    // Text or precompiled chunk (first byte 0x1B). See the .cpp for the result rules.
    // A chunk that runs past the data readers' instruction limit fails with an error.
    bool load(const char* name, const char* package);
    // Why the last load failed: Lua's message with the file and line where it has
    // them ("config.lua:3: ..."); empty after a clean load.
    const std::string& getError() const { return mError; }

    bool openTable(const char* name);
    bool openCurrentTable();
    void closeTable();

    bool getFloat(const char* key, float* result);
    bool getInt(const char* key, int32_t* result);
    bool getUnsigned(const char* key, uint32_t* result);
    bool getByte(const char* key, uint8_t* result);
    bool getBool(const char* key, bool* result);
    bool getString(const char* key, std::string* result);
    bool getVector2(const char* key, Vector2<float>* result);
    bool getVector2(const char* key, Vector2<int>* result);
    bool getRect(const char* key, Rect* result);
    bool getColor(const char* key, Color* result);

    // The stack top, as met inside an iteration; nothing is popped.
    bool getTopFloat(float* result);
    bool getTopInt(int32_t* result);
    bool getTopUnsigned(uint32_t* result);
    bool getTopByte(uint8_t* result);
    bool getTopString(std::string* result);

    // Element [index] of the open table; the result is untouched when it does not qualify.
    bool getFloatAt(int index, float* result);
    bool getIntAt(int index, int32_t* result);
    bool getByteAt(int index, uint8_t* result);
    bool getStringAt(int index, std::string* result);

    Iterator begin();
    Iterator end() { return Iterator(this, 0); }

    int getDepth() const { return mDepth; }
    lua_State* getLuaState() { return mState; }

private:
    friend class Iterator;
    void pushValue(const char* key);
    // A numeric getter: the value at key converted, or a zero value and false.
    template <typename T, typename Convert>
    bool getNumber(const char* key, T* result, Convert convert);
    template <typename T, typename Convert>
    bool getTopNumber(T* result, Convert convert);
    int iterationTableIndex() const;
    bool readRect(Rect* result);
    bool readRectReference(Rect* result);

    lua_State* mState;
    int mDepth = 0;
    std::string mError;
};

class LuaState;

// Restores the stack top saved at construction.
class LuaStackGuard {
public:
    explicit LuaStackGuard(lua_State* state);
    explicit LuaStackGuard(LuaState& state);
    ~LuaStackGuard();
    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;

private:
    lua_State* mState;
    int mTop;
};

// One stack slot of a LuaState.
class LuaValue {
public:
    LuaValue(lua_State* state, int index);

    bool isString() const;
    bool isNumber() const;
    bool isTable() const;
    float toFloat() const;
    // Pushes element [index] of this table and returns the new top.
    LuaValue getItem(int index) const;
    // Elements [1]..[5] as numbers; false (results untouched) unless all five are numbers.
    bool getCodeAndRect(int* code, float* x, float* y, float* width, float* height) const;

    int getIndex() const { return mIndex; }

private:
    lua_State* mState;
    int mIndex;
};

// Light wrapper over a Lua state, for plain text data files.
class LuaState {
public:
    LuaState();
    // Wraps a state owned elsewhere.
    explicit LuaState(lua_State* state);
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    bool load(const char* name);
    // Why the last load failed, as LuaScript::getError says it.
    const std::string& getError() const { return mError; }

    LuaValue getGlobal(const char* name);
    LuaValue getValue(int index);
    int getTop();
    int next(int index);
    void pop();
    void pushNil();

    lua_State* getLuaState() { return mState; }

private:
    lua_State* mState;
    bool mOwner;
    std::string mError;
};

}  // namespace QN
