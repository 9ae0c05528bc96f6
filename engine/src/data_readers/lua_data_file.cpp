// Readers of Lua data files (LuaScript, LuaState), each in a Lua 5.1 state of its own.
#include "data_readers/lua_data_file.h"

#include <cmath>
#include <cstring>
#include <lua.hpp>
#include <vector>

#include "foundation/fatal_error.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "foundation/number_parse.h"
#include "foundation/random.h"

namespace QN {

namespace {

constexpr char kSource[] = "lua_script_2";
constexpr unsigned char kPrecompiledSignature = 0x1B;
// Rectangle references may chain through other files; a longer chain than this is
// taken for a loop that renames itself on the way.
constexpr size_t kMaxRectReferenceDepth = 32;

// Lua's undump sizes its vectors and strings by counts in the chunk before it reads
// them. No block it may rightly need is larger than 16 bytes per chunk byte (a constant
// of one byte becomes a 16-byte value), so while a chunk loads, larger blocks fail (Lua
// reports "not enough memory") instead of being taken on the chunk's word.
struct UndumpBound {
    lua_Alloc original;
    void* originalData;
    size_t largest;
};

void* boundedUndumpAlloc(void* ud, void* block, size_t oldSize, size_t newSize) {
    auto* bound = static_cast<UndumpBound*>(ud);
    if (newSize > oldSize && newSize > bound->largest) return nullptr;
    return bound->original(bound->originalData, block, oldSize, newSize);
}

int loadPrecompiled(lua_State* state, const char* data, size_t size, const char* name) {
    UndumpBound bound{nullptr, nullptr, 16 * size + (64u << 10)};
    bound.original = lua_getallocf(state, &bound.originalData);
    lua_setallocf(state, boundedUndumpAlloc, &bound);
    const int result = luaL_loadbuffer(state, data, size, name);
    lua_setallocf(state, bound.original, bound.originalData);
    return result;
}

// Unsigned from a Lua number: truncated toward zero; negative numbers wrap as a 32-bit
// int would, and values beyond the range saturate.
uint32_t doubleToUint32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 0.0) {
        if (value >= 4294967295.0) return UINT32_MAX;
        return static_cast<uint32_t>(value);
    }
    return static_cast<uint32_t>(doubleToInt32(value));
}

bool isNumberAt(lua_State* state, int index) { return lua_isnumber(state, index) != 0; }

// The string form of a string or number at index, converting a copy so that a key
// under iteration is never changed in place.
bool readString(lua_State* state, int index, std::string* result) {
    if (lua_isstring(state, index) == 0) return false;
    lua_pushvalue(state, index);
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    result->assign(text, length);
    lua_pop(state, 1);
    return true;
}

// Elements [1]..[count] of the table at the top, as numbers.
bool readNumbers(lua_State* state, int count, double* values) {
    if (!lua_istable(state, -1)) return false;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        lua_rawgeti(state, -1, i + 1);
        ok = isNumberAt(state, -1);
        if (ok) values[i] = lua_tonumber(state, -1);
        lua_pop(state, 1);
    }
    return ok;
}

// readNumbers, then the table is popped.
bool popNumbers(lua_State* state, int count, double* values) {
    const bool ok = readNumbers(state, count, values);
    lua_pop(state, 1);
    return ok;
}

int argumentInt(lua_State* state, int index) { return doubleToInt32(luaL_checknumber(state, index)); }

// math.random as Lua 5.1 defines it, over the engine generator (RAND_MAX 32767).
int engineRandom(lua_State* state) {
    double r = static_cast<double>(QN::rand() % kRandMax) / static_cast<double>(kRandMax);
    switch (lua_gettop(state)) {
        case 0:
            lua_pushnumber(state, r);
            break;
        case 1: {
            int upper = argumentInt(state, 1);
            luaL_argcheck(state, 1 <= upper, 1, "interval is empty");
            lua_pushnumber(state, std::floor(r * upper) + 1.0);
            break;
        }
        case 2: {
            int lower = argumentInt(state, 1);
            int upper = argumentInt(state, 2);
            luaL_argcheck(state, lower <= upper, 2, "interval is empty");
            double span = static_cast<double>(upper) - static_cast<double>(lower) + 1.0;
            lua_pushnumber(state, std::floor(r * span) + lower);
            break;
        }
        default:
            return luaL_error(state, "wrong number of arguments");
    }
    return 1;
}

int engineRandomSeed(lua_State* state) {
    QN::srand(static_cast<unsigned int>(argumentInt(state, 1)));
    return 0;
}

// Ends a data file that runs too long (an endless loop) with an error naming the file
// and line; real data files stay far below the limit.
constexpr int kInstructionLimit = 20000000;

// The global name of the function at the bottom of the running call (the one a caller
// called by name), pushed; nothing is pushed when that function is no global.
bool pushCalledGlobalName(lua_State* state) {
    lua_Debug frame;
    int outermost = -1;
    while (lua_getstack(state, outermost + 1, &frame) != 0) ++outermost;
    if (outermost < 0 || lua_getstack(state, outermost, &frame) == 0) return false;
    if (lua_getinfo(state, "Sf", &frame) == 0) return false;
    if (frame.what == nullptr || std::strcmp(frame.what, "Lua") != 0) {
        lua_pop(state, 1);
        return false;
    }
    const int function = lua_gettop(state);
    lua_pushnil(state);
    while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(state, -2) == LUA_TSTRING && lua_rawequal(state, -1, function) != 0) {
            lua_pop(state, 1);
            lua_remove(state, function);
            return true;
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    return false;
}

void stopRunawayChunk(lua_State* state, lua_Debug*) {
    lua_Debug where;
    if (lua_getstack(state, 0, &where) != 0 && lua_getinfo(state, "Sl", &where) != 0 && where.currentline > 0) {
        lua_pushfstring(state, "%s:%d: ", where.short_src, where.currentline);
    } else {
        lua_pushliteral(state, "");
    }
    const int limit = lua_gethookcount(state);
    if (pushCalledGlobalName(state)) {
        lua_pushfstring(state, "stopped in %s after %d instructions (an endless loop?)", lua_tostring(state, -1),
                        limit);
        lua_remove(state, -2);
    } else {
        lua_pushfstring(state, "stopped after %d instructions (an endless loop?)", limit);
    }
    lua_concat(state, 2);
    lua_error(state);
}

// lua_pcall without an error handler, under the state's limit.
int protectedCall(lua_State* state, int arguments, int results) {
    return callWithinLimit(state, arguments, results, 0);
}

// lua_gettable for a (table, key) pair below the top; pushes the value.
int protectedGet(lua_State* state) {
    lua_gettable(state, 1);
    return 1;
}

// Pushes table[key] for the table at index. A metamethod (a strict-globals __index, an
// inheritance chain) runs protected, so a failing one reads as missing instead of
// ending the process through Lua's panic handler.
void pushField(lua_State* state, int index, const char* key) {
    if (lua_getmetatable(state, index) == 0) {
        lua_pushstring(state, key);
        lua_rawget(state, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
        return;
    }
    lua_pop(state, 1);
    lua_pushvalue(state, index);
    lua_pushcfunction(state, protectedGet);
    lua_insert(state, -2);
    lua_pushstring(state, key);
    if (protectedCall(state, 2, 1) != 0) {
        lua_pop(state, 1);
        lua_pushnil(state);
    }
}

lua_State* newDataState() {
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    installEngineRandom(state);
    limitInstructions(state, kInstructionLimit);
    return state;
}

// The text of the error at the top, popped.
std::string popError(lua_State* state) {
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    std::string error = text != nullptr ? std::string(text, length) : std::string("error object is not a string");
    lua_pop(state, 1);
    return error;
}

// Loads and runs a data file; the error (Lua's message, with the file and line where
// it has them) goes to error. A precompiled chunk counts as loaded even when running
// it fails; a text chunk only when it also ran.
bool runDataFile(lua_State* state, const char* name, const char* package, bool acceptPrecompiled,
                 std::string* error) {
    // Messages name the file as "config.lua:3: ...".
    std::string chunkName = "@" + FileSystem::getInstance()->getDisplayName(name, package);
    WholeFile whole;
    if (FileSystem::getInstance()->readWhole(name, package, whole) != WholeFileStatus::Read) {
        *error = chunkName.substr(1) + ": the file cannot be read";
        return false;
    }
    error->clear();
    const bool precompiled =
        acceptPrecompiled && whole.size > 0 && static_cast<unsigned char>(whole.data[0]) == kPrecompiledSignature;
    // Text ends at the first zero byte; the whole-file reader ends every file with one.
    const int loaded = precompiled
                           ? loadPrecompiled(state, whole.data.get(), static_cast<size_t>(whole.size) + 1, chunkName.c_str())
                           : luaL_loadbuffer(state, whole.data.get(), std::char_traits<char>::length(whole.data.get()),
                                             chunkName.c_str());
    if (loaded != 0) {
        *error = popError(state);
        return false;
    }
    if (protectedCall(state, 0, 0) != 0) {
        *error = popError(state);
        return precompiled;
    }
    return true;
}

// The chain of rectangle references being resolved on this thread.
struct RectReference {
    std::string file;
    std::string key;
    std::string package;
};
thread_local std::vector<RectReference> tRectReferences;

}  // namespace

void limitInstructions(lua_State* state, int limit) { lua_sethook(state, stopRunawayChunk, LUA_MASKCOUNT, limit); }

int callWithinLimit(lua_State* state, int arguments, int results, int errorHandler) {
    lua_Debug running;
    // A call made from inside a running one spends what is left of the outer budget, so
    // a loop through native calls back into Lua still meets the limit.
    if (lua_gethook(state) == stopRunawayChunk && lua_getstack(state, 0, &running) == 0) {
        lua_sethook(state, stopRunawayChunk, LUA_MASKCOUNT, lua_gethookcount(state));
    }
    return lua_pcall(state, arguments, results, errorHandler);
}

void installEngineRandom(lua_State* state) {
    lua_getglobal(state, "math");
    if (lua_istable(state, -1)) {
        lua_pushcfunction(state, engineRandom);
        lua_setfield(state, -2, "random");
        lua_pushcfunction(state, engineRandomSeed);
        lua_setfield(state, -2, "randomseed");
    }
    lua_pop(state, 1);
}

// ---------------------------------------------------------------------------------------
// LuaScript

LuaScript::LuaScript() : mState(newDataState()) {}

LuaScript::~LuaScript() { lua_close(mState); }

bool LuaScript::load(const char* name, const char* package) {
    return runDataFile(mState, name, package, true, &mError);
}

void LuaScript::pushValue(const char* key) {
    if (mDepth == 0) {
        pushField(mState, LUA_GLOBALSINDEX, key);
    } else if (lua_istable(mState, -1)) {
        pushField(mState, -1, key);
    } else {
        lua_pushnil(mState);
    }
}

bool LuaScript::openTable(const char* name) {
    pushValue(name);
    if (!lua_istable(mState, -1)) {
        lua_pop(mState, 1);
        return false;
    }
    ++mDepth;
    return true;
}

bool LuaScript::openCurrentTable() {
    if (mDepth == 0) {
        reportAssert("QN", "Невозможно читать текущую таблицу из глобального пространства.", kSource, __LINE__);
    }
    if (!lua_istable(mState, -1)) return false;
    lua_pushvalue(mState, -1);
    ++mDepth;
    return true;
}

void LuaScript::closeTable() {
    --mDepth;
    if (mDepth < 0) {
        reportAssert("QN", "LuaScript::closeTable() вызван излишнее кол-во раз", kSource, __LINE__);
    }
    lua_pop(mState, 1);
}

template <typename T, typename Convert>
bool LuaScript::getTopNumber(T* result, Convert convert) {
    if (result == nullptr) return false;
    bool ok = isNumberAt(mState, -1);
    *result = ok ? static_cast<T>(convert(lua_tonumber(mState, -1))) : T();
    return ok;
}

template <typename T, typename Convert>
bool LuaScript::getNumber(const char* key, T* result, Convert convert) {
    if (result == nullptr) return false;
    pushValue(key);
    bool ok = getTopNumber(result, convert);
    lua_pop(mState, 1);
    return ok;
}

bool LuaScript::getFloat(const char* key, float* result) { return getNumber(key, result, [](double v) { return static_cast<float>(v); }); }

bool LuaScript::getInt(const char* key, int32_t* result) { return getNumber(key, result, doubleToInt32); }

bool LuaScript::getUnsigned(const char* key, uint32_t* result) { return getNumber(key, result, doubleToUint32); }

bool LuaScript::getByte(const char* key, uint8_t* result) { return getNumber(key, result, [](double v) { return static_cast<uint8_t>(doubleToInt32(v) & 0xFF); }); }

bool LuaScript::getBool(const char* key, bool* result) { return getNumber(key, result, [](double v) { return doubleToInt32(v) != 0; }); }

bool LuaScript::getString(const char* key, std::string* result) {
    if (result == nullptr) return false;
    result->clear();
    pushValue(key);
    bool ok = readString(mState, -1, result);
    lua_pop(mState, 1);
    return ok;
}

bool LuaScript::getVector2(const char* key, Vector2<float>* result) {
    if (result == nullptr) return false;
    pushValue(key);
    double values[2] = {0.0, 0.0};
    const bool ok = popNumbers(mState, 2, values);
    *result = ok ? Vector2<float>(static_cast<float>(values[0]), static_cast<float>(values[1])) : Vector2<float>();
    return ok;
}

bool LuaScript::getVector2(const char* key, Vector2<int>* result) {
    if (result == nullptr) return false;
    pushValue(key);
    double values[2] = {0.0, 0.0};
    const bool ok = popNumbers(mState, 2, values);
    *result = ok ? Vector2<int>(doubleToInt32(values[0]), doubleToInt32(values[1])) : Vector2<int>();
    return ok;
}

bool LuaScript::getRect(const char* key, Rect* result) {
    if (result == nullptr) return false;
    pushValue(key);
    bool ok = readRect(result);
    lua_pop(mState, 1);
    if (!ok) *result = Rect();
    return ok;
}

// The rectangle at the stack top: four numbers, or a reference to another file.
bool LuaScript::readRect(Rect* result) {
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    if (readNumbers(mState, 4, values)) {
        *result = Rect(static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2]),
                       static_cast<float>(values[3]));
        return true;
    }
    if (!lua_istable(mState, -1)) return false;
    return readRectReference(result);
}

// { file, key, package }: the rectangle of that key among the globals of that file.
bool LuaScript::readRectReference(Rect* result) {
    RectReference reference;
    std::string* parts[3] = {&reference.file, &reference.key, &reference.package};
    for (int i = 0; i < 3; ++i) {
        lua_rawgeti(mState, -1, i + 1);
        bool isString = lua_type(mState, -1) == LUA_TSTRING;
        if (isString) readString(mState, -1, parts[i]);
        lua_pop(mState, 1);
        if (!isString) return false;
    }

    // A reference that leads back to itself would otherwise recurse until the stack ends.
    for (const RectReference& active : tRectReferences) {
        if (active.file == reference.file && active.key == reference.key && active.package == reference.package) {
            reportAssert("QN",
                         formatString("Rectangle reference loop: '%s' in '%s' from package '%s' refers back to itself",
                                      reference.key.c_str(), reference.file.c_str(), reference.package.c_str()),
                         kSource, __LINE__);
        }
    }
    if (tRectReferences.size() >= kMaxRectReferenceDepth) {
        reportAssert("QN",
                     formatString("Rectangle reference chain too long at '%s' in '%s' from package '%s'",
                                  reference.key.c_str(), reference.file.c_str(), reference.package.c_str()),
                     kSource, __LINE__);
    }

    tRectReferences.push_back(reference);
    Rect referenced;
    {
        LuaScript other;
        if (other.load(reference.file.c_str(), reference.package.c_str())) {
            other.getRect(reference.key.c_str(), &referenced);
        }
    }
    tRectReferences.pop_back();
    *result = referenced;
    return true;
}

bool LuaScript::getColor(const char* key, Color* result) {
    if (result == nullptr) return false;
    pushValue(key);
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    bool ok = readNumbers(mState, 4, values);
    lua_pop(mState, 1);
    if (!ok) {
        *result = Color();
        return false;
    }
    auto low = [](double v) { return static_cast<uint8_t>(doubleToInt32(v) & 0xFF); };
    *result = Color(low(values[0]), low(values[1]), low(values[2]), low(values[3]));
    return true;
}

bool LuaScript::getTopFloat(float* result) { return getTopNumber(result, [](double v) { return static_cast<float>(v); }); }

bool LuaScript::getTopInt(int32_t* result) { return getTopNumber(result, doubleToInt32); }

bool LuaScript::getTopUnsigned(uint32_t* result) { return getTopNumber(result, doubleToUint32); }

bool LuaScript::getTopByte(uint8_t* result) { return getTopNumber(result, [](double v) { return static_cast<uint8_t>(doubleToInt32(v) & 0xFF); }); }

bool LuaScript::getTopString(std::string* result) {
    if (result == nullptr) return false;
    result->clear();
    return readString(mState, -1, result);
}

bool LuaScript::getFloatAt(int index, float* result) {
    if (result == nullptr || mDepth == 0 || !lua_istable(mState, -1)) return false;
    lua_rawgeti(mState, -1, index);
    bool ok = isNumberAt(mState, -1);
    if (ok) *result = static_cast<float>(lua_tonumber(mState, -1));
    lua_pop(mState, 1);
    return ok;
}

bool LuaScript::getIntAt(int index, int32_t* result) {
    if (result == nullptr || mDepth == 0 || !lua_istable(mState, -1)) return false;
    lua_rawgeti(mState, -1, index);
    bool ok = isNumberAt(mState, -1);
    if (ok) *result = doubleToInt32(lua_tonumber(mState, -1));
    lua_pop(mState, 1);
    return ok;
}

bool LuaScript::getByteAt(int index, uint8_t* result) {
    if (result == nullptr || mDepth == 0 || !lua_istable(mState, -1)) return false;
    lua_rawgeti(mState, -1, index);
    bool ok = isNumberAt(mState, -1);
    if (ok) *result = static_cast<uint8_t>(doubleToInt32(lua_tonumber(mState, -1)) & 0xFF);
    lua_pop(mState, 1);
    return ok;
}

bool LuaScript::getStringAt(int index, std::string* result) {
    if (result == nullptr || mDepth == 0 || !lua_istable(mState, -1)) return false;
    lua_rawgeti(mState, -1, index);
    std::string text;
    bool ok = readString(mState, -1, &text);
    if (ok) *result = text;
    lua_pop(mState, 1);
    return ok;
}

// The table being iterated, seen from a stack whose top is the current key.
int LuaScript::iterationTableIndex() const { return mDepth == 0 ? LUA_GLOBALSINDEX : -2; }

LuaScript::Iterator LuaScript::begin() {
    lua_pushnil(mState);
    if (mDepth > 0 && !lua_istable(mState, -2)) {
        lua_pop(mState, 1);
        return end();
    }
    return Iterator(this, lua_next(mState, iterationTableIndex()));
}

LuaScript::Iterator& LuaScript::Iterator::operator++() {
    if (mResult == 0) return *this;
    lua_pop(mScript->mState, 1);
    mResult = lua_next(mScript->mState, mScript->iterationTableIndex());
    return *this;
}

// ---------------------------------------------------------------------------------------
// LuaStackGuard

LuaStackGuard::LuaStackGuard(lua_State* state) : mState(state), mTop(lua_gettop(state)) {}

LuaStackGuard::LuaStackGuard(LuaState& state) : LuaStackGuard(state.getLuaState()) {}

LuaStackGuard::~LuaStackGuard() { lua_settop(mState, mTop); }

// ---------------------------------------------------------------------------------------
// LuaValue

LuaValue::LuaValue(lua_State* state, int index) : mState(state), mIndex(index) {
    // Relative indices would drift as values are pushed above this one.
    if (index < 0 && index > LUA_REGISTRYINDEX) mIndex = lua_gettop(state) + index + 1;
}

bool LuaValue::isString() const { return lua_isstring(mState, mIndex) != 0; }

bool LuaValue::isNumber() const { return lua_isnumber(mState, mIndex) != 0; }

bool LuaValue::isTable() const { return lua_istable(mState, mIndex); }

float LuaValue::toFloat() const { return static_cast<float>(lua_tonumber(mState, mIndex)); }

LuaValue LuaValue::getItem(int index) const {
    if (lua_istable(mState, mIndex)) {
        lua_rawgeti(mState, mIndex, index);
    } else {
        lua_pushnil(mState);
    }
    return LuaValue(mState, lua_gettop(mState));
}

bool LuaValue::getCodeAndRect(int* code, float* x, float* y, float* width, float* height) const {
    LuaStackGuard guard(mState);
    if (!lua_istable(mState, mIndex)) return false;
    double values[5];
    for (int i = 0; i < 5; ++i) {
        lua_rawgeti(mState, mIndex, i + 1);
        if (!isNumberAt(mState, -1)) return false;
        values[i] = lua_tonumber(mState, -1);
    }
    *code = doubleToInt32(values[0]);
    *x = static_cast<float>(values[1]);
    *y = static_cast<float>(values[2]);
    *width = static_cast<float>(values[3]);
    *height = static_cast<float>(values[4]);
    return true;
}

// ---------------------------------------------------------------------------------------
// LuaState

LuaState::LuaState() : mState(newDataState()), mOwner(true) {}

LuaState::LuaState(lua_State* state) : mState(state), mOwner(false) {}

LuaState::~LuaState() {
    if (mOwner) lua_close(mState);
}

bool LuaState::load(const char* name) { return runDataFile(mState, name, "default", false, &mError); }

LuaValue LuaState::getGlobal(const char* name) {
    pushField(mState, LUA_GLOBALSINDEX, name);
    return LuaValue(mState, lua_gettop(mState));
}

LuaValue LuaState::getValue(int index) { return LuaValue(mState, index); }

int LuaState::getTop() { return lua_gettop(mState); }

int LuaState::next(int index) { return lua_next(mState, index); }

void LuaState::pop() { lua_pop(mState, 1); }

void LuaState::pushNil() { lua_pushnil(mState); }

}  // namespace QN
