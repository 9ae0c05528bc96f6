// The smallest game that views, triggers and the view database need: a trigger that does
// nothing and a host with a game Lua state. Tests and benchmarks build on them.
#pragma once

#include "game_lua_state.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view_factory.h"
#include "game_state/view_host.h"

namespace viewfixture {

class PlainTrigger : public HOG::IBaseAreaTrigger {
public:
    void onInit() override {}
    void invokeOnActivate() override {}
    void onClick() override {}
    void onMouseOver() override {}
    void onMouseLeave() override {}
    int32_t onObjectApplied(int32_t) override { return 0; }
    int32_t onInventoryItemApplied(const char*) override { return 0; }
    int32_t getType() const override { return 0; }
};

// Installed while it lives.
class LuaViewHost : public HOG::ViewHost {
public:
    LuaViewHost() { set(this); }
    ~LuaViewHost() override { set(nullptr); }
    GameLuaState* getLuaState() override { return &lua; }
    HOG::SceneStateJournal* getSceneStateJournal() override { return nullptr; }
    HOG::ViewFactory* getViewFactory() override { return factory; }
    void sendMessage(const HOG::GameMessage&) override {}

    GameLuaState lua;
    HOG::ViewFactory* factory = nullptr;
};

// Every trigger type builds T.
template <typename T>
void setAllTriggerClasses(HOG::ViewFactory& factory) {
    for (int type = 0; type < HOG::ViewFactory::kTriggerTypeCount; ++type) factory.setTriggerClass<T>(type);
}

}  // namespace viewfixture
