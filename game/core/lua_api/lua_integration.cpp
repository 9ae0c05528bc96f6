/*
 * Holds the one gTargets record through which native Lua functions reach the game, and fills the
 * global Lua tables from their function lists. The game hands the record in through setTargets or
 * edits it through getTargets; the accessors read it anew on each call and give the target to need
 * with the calling function's name. Sound is the exception: without a sound target it falls back
 * to an adapter over the engine's sound manager. registerFunctions reads no target, so the tables
 * may be filled before the targets are set.
 */
#include "lua_api/lua_integration.h"

#include <lua.hpp>

#include "foundation/log_system.h"
#include "lua_api/lua_api_shared.h"
#include "sound_system/sound_manager.h"

namespace LuaIntegration {

namespace {

HOG::LuaApiTargets gTargets;

// The engine's sound manager, for when the game names no other sound target.
class EngineSound final : public HOG::LuaSoundTarget {
public:
    void startVolumeFilter(int group, float fadeOut, float hold, float fadeIn) override {
        if (QN::SoundManager* sound = manager()) sound->startVolumeFilter(group, fadeOut, hold, fadeIn);
    }
    void startVolumeFilterAllGroups(float fadeOut, float hold, float fadeIn) override {
        if (QN::SoundManager* sound = manager()) sound->startVolumeFilterAllGroups(fadeOut, hold, fadeIn);
    }
    void playSound(const char* name) override {
        if (QN::SoundManager* sound = manager()) sound->playSound(name);
    }
    void stopAll() override {
        if (QN::SoundManager* sound = manager()) sound->stopAll();
    }
    void stopGroup(int group) override {
        if (QN::SoundManager* sound = manager()) sound->stopGroup(group);
    }

private:
    static QN::SoundManager* manager() {
        QN::SoundManager* sound = QN::SoundManager::getInstancePtr();
        if (sound == nullptr) QN::log("LuaIntegration: the sound manager is missing");
        return sound;
    }
};

EngineSound gEngineSound;

}  // namespace

HOG::LuaGameTarget* game(const char* function) { return need(gTargets.game, function, "the game"); }
HOG::LuaInventoryTarget* inventory(const char* function) { return need(gTargets.inventory, function, "the inventory"); }
HOG::LuaPanelsTarget* panels(const char* function) { return need(gTargets.panels, function, "the in-game interface"); }
HOG::LuaMessagesTarget* uiMessages(const char* function) {
    return need(gTargets.uiMessages, function, "the message manager");
}
HOG::LuaMediaTarget* media(const char* function) { return need(gTargets.media, function, "the media player"); }
// Does not return null, so callers may use the result untested; a target set later replaces the
// fallback from the next call on.
HOG::LuaSoundTarget* sound() { return gTargets.sound != nullptr ? gTargets.sound : &gEngineSound; }

void setTargets(const HOG::LuaApiTargets& targets) { gTargets = targets; }
HOG::LuaApiTargets& getTargets() { return gTargets; }

namespace {

struct ApiTable {
    const char* name;
    const luaL_Reg* functions;
};

const ApiTable kTables[] = {
    {"gGame", kGame},
    {"gInventory", kInventory},
    {"gUIMessageManager", kMessages},
    {"gView", kView},
    {"gScene", kScene},
    {"gProfile", kProfile},
    {"gSound", kSound},
    {"gMarketingTools", kMarketingTools},
    {"gDialog", kDialog},
};

// Runs inside a protected call: a global that is no table raises "name conflict".
int registerAll(lua_State* state) {
    // Each luaL_register call leaves its table on the stack, hence the pop. An error at gView
    // leaves the three tables before it filled.
    for (const ApiTable& table : kTables) {
        luaL_register(state, table.name, table.functions);
        lua_pop(state, 1);
    }
    return 0;
}

}  // namespace

bool registerFunctions(lua_State* state) {
    if (state == nullptr) return false;
    const int top = lua_gettop(state);
    const int status = lua_cpcall(state, registerAll, nullptr);
    if (status != 0) {
        // The message is read and logged before lua_settop, because the text belongs to the stack
        // slot that lua_settop drops.
        const char* message = lua_tostring(state, -1);
        QN::log("LuaIntegration::registerFunctions(..), %s", message != nullptr ? message : "unknown error");
    }
    lua_settop(state, top);
    return status == 0;
}

}  // namespace LuaIntegration
