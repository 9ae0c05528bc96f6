// gMarketingTools and gDialog: the interstitials and the dialog's next stage.
#include <lua.hpp>

#include "lua_api/lua_api_shared.h"

namespace LuaIntegration {

namespace {

// ---- tasks

void taskNextStage() {
    if (HOG::LuaGameTarget* target = game("nextStage")) target->advanceDialog();
}

// ---- gMarketingTools, gDialog

int showInterstitial(lua_State* L) {
    std::string name;
    if (popText(L, &name, "showInterstitial")) {
        if (HOG::LuaMediaTarget* target = media("showInterstitial")) target->showInterstitial(name.c_str());
    }
    return 0;
}
// Takes no argument: a call with any (gDialog:nextStage() among them) is refused, so a
// slip in the story is said rather than moving the dialog on by accident.
int nextStage(lua_State* L) {
    if (lua_gettop(L) != 0) {
        QN::log("LuaIntegration::nextStage(..), skipped: it takes no arguments, %i given", lua_gettop(L));
        return 0;
    }
    queue("nextStage", taskNextStage);
    return 0;
}

}  // namespace

const luaL_Reg kMarketingTools[] = {
    {"showInterstitial", showInterstitial},
    {nullptr, nullptr},
};

const luaL_Reg kDialog[] = {
    {"nextStage", nextStage},
    {nullptr, nullptr},
};

}  // namespace LuaIntegration
