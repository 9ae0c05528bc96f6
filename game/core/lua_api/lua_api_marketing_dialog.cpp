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
int nextStage(lua_State*) {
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
