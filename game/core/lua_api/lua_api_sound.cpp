// gSound: sounds and the volume filters of the sound groups.
#include <lua.hpp>

#include "lua_api/lua_api_shared.h"

namespace LuaIntegration {

namespace {

// ---- tasks

void taskStartVolumeFilter(int group, float fadeOut, float hold, float fadeIn) {
    // The target is fetched when the task runs, not when the script calls, so a sound target set
    // in between is the one used.
    sound()->startVolumeFilter(group, fadeOut, hold, fadeIn);
}
void taskStartVolumeFilterAllGroups(float fadeOut, float hold, float fadeIn) {
    sound()->startVolumeFilterAllGroups(fadeOut, hold, fadeIn);
}
void taskPlaySound(const char* name) { sound()->playSound(name); }
void taskStopAllSounds() { sound()->stopAll(); }
void taskStopSoundsInGroup(int group) { sound()->stopGroup(group); }

// A sound group as the scripts pass it: anything but 0..2 (negative too) is refused.
bool soundGroupOk(int32_t group) { return static_cast<uint32_t>(group) <= 2; }

// ---- gSound

int startVolumeFilterSingleGroup(lua_State* L) {
    // Popped last to first. For a call with (1, 0.5, 2, 3), fadeIn is 3, hold 2, fadeOut 0.5 and
    // group 1, and the queue then gets them back in the script's order.
    const float fadeIn = popFloat(L);
    const float hold = popFloat(L);
    const float fadeOut = popFloat(L);
    const int32_t group = popInt(L);
    // The unsigned comparison covers both ends: -1 becomes 4294967295 and fails like 3 does. A
    // refused group is dropped with no log. popInt has truncated already, so 2.9 counts as group
    // 2.
    if (soundGroupOk(group)) queue("startVolumeFilterSingleGroup", taskStartVolumeFilter, group, fadeOut, hold, fadeIn);
    return 0;
}
int startVolumeFilterAllGroups(lua_State* L) {
    // The same three times without a group, so there is no range to check and the call is queued
    // even when a time could not be read and became 0.
    const float fadeIn = popFloat(L);
    const float hold = popFloat(L);
    const float fadeOut = popFloat(L);
    queue("startVolumeFilterAllGroups", taskStartVolumeFilterAllGroups, fadeOut, hold, fadeIn);
    return 0;
}
int playSound(lua_State* L) { return queueWithText<taskPlaySound>(L, "playSound"); }
int stopAllSounds(lua_State*) {
    queue("stopAllSounds", taskStopAllSounds);
    return 0;
}
int stopSoundsInGroup(lua_State* L) {
    const int32_t group = popInt(L);
    // The group is checked before queueing, so the task passes on its number without a test of its
    // own.
    if (soundGroupOk(group)) queue("stopSoundsInGroup", taskStopSoundsInGroup, group);
    return 0;
}

}  // namespace

const luaL_Reg kSound[] = {
    {"startVolumeFilterSingleGroup", startVolumeFilterSingleGroup},
    {"startVolumeFilterAllGroups", startVolumeFilterAllGroups},
    {"playSound", playSound},
    {"stopAllSounds", stopAllSounds},
    {"stopSoundsInGroup", stopSoundsInGroup},
    {nullptr, nullptr},
};

}  // namespace LuaIntegration
