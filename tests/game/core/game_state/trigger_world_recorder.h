// A trigger world that writes every action into the view tests' event list, with a few
// item definitions, and a views script whose generated handlers record their calls and
// answer what a test sets.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include <lua.hpp>

#include "game.h"
#include "game_state/trigger_world.h"
#include "game_state/triggers.h"
#include "game_state/view_extension.h"
#include "inventory_item_factory.h"
#include "view_test_support.h"

namespace viewtest {

class RecordingWorld : public HOG::TriggerWorld {
public:
    RecordingWorld() { set(this); }
    ~RecordingWorld() override { set(nullptr); }

    void nodeAction(HOG::NodeAction action, int32_t viewId, const char* node, bool value, bool queued) override {
        static const char* const kNames[] = {"enable", "play", "playReversed", "rewindBegin", "rewindEnd"};
        std::string line = std::string(queued ? "queue " : "now ") + kNames[static_cast<int>(action)] + " " +
                           std::to_string(viewId) + ":" + node;
        if (action == HOG::NodeAction::Enable || action == HOG::NodeAction::Play ||
            action == HOG::NodeAction::PlayReversed) {
            line += value ? "=1" : "=0";
        }
        events().push_back(line);
    }
    void showMessage(const char* key, float seconds) override {
        char text[96];
        std::snprintf(text, sizeof(text), "show %s %.1f", key, static_cast<double>(seconds));
        events().push_back(text);
    }
    int32_t getTakenObjectId() const override { return takenObject; }
    void takeTriggerObject(int32_t triggerId) override {
        takenObject = triggerId;
        events().push_back("take " + std::to_string(triggerId));
    }
    void dropTakedObject(bool atOnce) override {
        takenObject = -1;
        events().push_back(atOnce ? "drop at once" : "drop");
    }
    void disableActiveViewTrigger(int32_t triggerId) override {
        events().push_back("disable " + std::to_string(triggerId));
    }
    void notifyTriggerChanged(HOG::IBaseAreaTrigger* trigger) override {
        events().push_back("changed " + std::to_string(trigger->getTriggerId()) + (trigger->isEnabled() ? " on" : " off"));
    }
    void openView(const char* name, bool immediate) override {
        events().push_back(std::string("open ") + name + (immediate ? " at once" : " with fade"));
    }
    void playEventSound(int32_t type) override { events().push_back("sound " + std::to_string(type)); }
    void raiseLockTimer(float seconds) override {
        lockTime += seconds;
        if (seconds != 0.0f) events().push_back("lock " + std::to_string(static_cast<int>(seconds * 10)));
    }
    bool isBusy() const override { return busy; }
    uint8_t getDebugTriggers() const override { return debugTriggers; }
    bool isInterfaceHovered() const override { return hovered; }
    void setCursorWish(int32_t type) override { cursorWish = type; }
    HOG::InventoryItem* getSelectedItem() const override { return selected; }
    void setSelectedItem(HOG::InventoryItem* item) override {
        selected = item;
        events().push_back(item != nullptr ? std::string("select ") + item->name : "select none");
    }
    HOG::InventoryItem* findItemDefinition(const char* name) const override {
        for (const HOG::InventoryItem& item : items) {
            if (std::string(item.name) == name) return const_cast<HOG::InventoryItem*>(&item);
        }
        return nullptr;
    }
    bool isItemPresent(const char* name) const override {
        const HOG::InventoryItem* item = findItemDefinition(name);
        return item != nullptr && item->present != 0;
    }
    void removeItem(const char* name) override { events().push_back(std::string("remove ") + name); }
    void addItem(const char* name) override { events().push_back(std::string("add ") + name); }

    // A definition with that id; the records never move once the test starts.
    HOG::InventoryItem& define(const char* name, int32_t id) {
        HOG::InventoryItem item;
        item.reset();
        item.id = id;
        HOG::copyFixedText(item.name, sizeof(item.name), name);
        items.push_back(item);
        return items.back();
    }

    int32_t takenObject = -1;
    float lockTime = 0.0f;
    bool busy = false;
    uint8_t debugTriggers = 0;
    bool hovered = false;
    int32_t cursorWish = -1;
    HOG::InventoryItem* selected = nullptr;
    // A deque, so earlier records keep their addresses.
    std::deque<HOG::InventoryItem> items;
};

// A captured snapshot with the pointer and the press position and no button or key.
inline HOG::InputSnapshot pointerSnapshot(int32_t x, int32_t y, int32_t pressX, int32_t pressY) {
    HOG::InputSnapshot input;
    input.pointerX = x;
    input.pointerY = y;
    input.pressX = pressX;
    input.pressY = pressY;
    input.valid = 1;
    return input;
}

// An extension in effect that answers every input with `answer`.
class ClaimingExtension : public HOG::TestViewExtension {
public:
    int32_t onMouseClick(const HOG::InputSnapshot&) override { return answer; }
    int32_t answer = 1;
};

// Every "__Generated..." global is a handler that records "lua NAME [ARGUMENT]" and answers
// answers[NAME].
inline const char* recordingViewsScript() {
    return "answers = {}\n"
           "setmetatable(_G, {__index = function(t, k)\n"
           "  if type(k) == 'string' and string.sub(k, 1, 11) == '__Generated' then\n"
           "    return function(a) record(k, a) return answers[k] end\n"
           "  end\n"
           "end})\n";
}

inline int recordCall(lua_State* state) {
    std::string line = std::string("lua ") + lua_tostring(state, 1);
    if (lua_gettop(state) >= 2 && !lua_isnil(state, 2)) line += std::string(" ") + lua_tostring(state, 2);
    events().push_back(line);
    return 0;
}

// A database with the real trigger classes, the recording world and the recording script.
class TriggerWorldFixture {
public:
    TriggerWorldFixture() {
        HOG::registerTriggerClasses(views.factory);
        lua_register(views.host.lua->getState(), "record", recordCall);
    }

    // Builds the views and forgets what building recorded.
    void load(const std::vector<std::string>& entries) {
        views.addViews(entries, recordingViewsScript());
        views.factory.loadViews();
        events().clear();
        views.host.messages.clear();
    }
    // Sets the answer of a handler (a Lua expression).
    void answer(const std::string& handler, const std::string& value) {
        const std::string code = "answers['" + handler + "'] = " + value;
        luaL_dostring(views.host.lua->getState(), code.c_str());
    }
    HOG::IBaseAreaTrigger* trigger(int32_t viewId, int32_t triggerId) {
        for (HOG::View* view : views.factory.getViews()) {
            if (view->getId() == viewId) return view->findTrigger(triggerId);
        }
        return nullptr;
    }

    ViewWorld views;
    RecordingWorld world;
};

}  // namespace viewtest
