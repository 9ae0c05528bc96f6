// The game pieces that views, triggers and the view database reach, for their tests: a host
// with a real game Lua state and journal, a trigger that records its calls, and builders
// of "views_xml" text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/config_manager.h"
#include "game_lua_state.h"
#include "game_message.h"
#include "game_message_dispatcher.h"
#include "game_state/base_area_trigger.h"
#include "game_state/trigger_description.h"
#include "game_state/view_factory.h"
#include "game_state/view_host.h"
#include "scene_state_journal.h"
#include "view_world_fixture.h"
#include "xml_test_files.h"

namespace viewtest {

// What happened, in order, across triggers, scripts and messages.
inline std::vector<std::string>& events() {
    static std::vector<std::string> list;
    return list;
}

class TestTrigger : public HOG::IBaseAreaTrigger {
public:
    void onInit() override {}
    void invokeOnActivate() override { events().push_back("trigger " + std::to_string(mTriggerId)); }
    void onClick() override { callHandler(handlerName("onClick")); }
    void onMouseOver() override {}
    void onMouseLeave() override {}
    int32_t onObjectApplied(int32_t objectTriggerId) override {
        return callIntHandler(handlerName("onObjectApplied"), static_cast<uint32_t>(objectTriggerId));
    }
    int32_t onInventoryItemApplied(const char* itemName) override {
        return callIntHandler(handlerName("onInventoryItemApplied"), itemName);
    }
    bool canInteract() override { return callBoolHandler(handlerName("canInteract")); }
    int32_t getType() const override { return 0; }
    void initFromDescription(const HOG::TriggerDescription& description) override {
        mDescription = std::make_shared<HOG::TriggerDescription>(description);
    }
    std::string text() { return callTextHandler(handlerName("getText")); }

    // Kept aside: the whole description would not fit a trigger slot.
    std::shared_ptr<HOG::TriggerDescription> mDescription;
};

// A double-click clock that reports what the test sets: by default every release comes long
// after the one before, so separate clicks never make a double-click.
class FakeStopwatch : public HOG::TransformationController::Stopwatch {
public:
    float lap() override {
        ++laps;
        return seconds;
    }
    float seconds = 10.0f;
    int laps = 0;
};

class TestHost : public HOG::ViewHost {
public:
    TestHost() { set(this); }
    ~TestHost() override { set(nullptr); }

    GameLuaState* getLuaState() override { return lua.get(); }
    HOG::SceneStateJournal* getSceneStateJournal() override { return &journal; }
    HOG::ViewFactory* getViewFactory() override { return factory; }
    float getGlobalTriggersScale() const override { return triggersScale; }
    float getCloseupSystemScale() const override { return closeupScale; }
    float getInventoryPanelHeight() const override { return panelHeight; }
    bool isHardMode() const override { return hardMode; }
    void sendMessage(const HOG::GameMessage& message) override {
        messages.push_back(message);
        events().push_back("message " + std::to_string(message.type));
        if (dispatcher != nullptr) dispatcher->dispatchMessage(message);
    }
    HOG::GameMessageDispatcher* getMessageDispatcher() override { return dispatcher; }
    // The view's window: a stand-in address, never used as a widget.
    QN::UIWidget* loadViewWindow(const char* script, const char* table) override {
        events().push_back(std::string("window ") + script + " " + table);
        return window;
    }
    bool destroyViewWindow(QN::UIWidget*) override {
        events().push_back("window destroyed");
        return windowDestroys;
    }
    std::string getViewWindowName(QN::UIWidget*) override { return windowName; }
    HOG::TransformationController::Stopwatch* getViewStopwatch() override { return &stopwatch; }
    void setViewWindowEnabled(QN::UIWidget*, bool enabled) override {
        events().push_back(enabled ? "window enabled" : "window disabled");
    }
    void requestCloseActiveView(HOG::View* view) override {
        events().push_back(std::string("close ") + (view != nullptr ? view->getName() : "(none)"));
    }
    void setInterfaceVisible(bool visible) override {
        events().push_back(visible ? "interface shown" : "interface hidden");
    }

    std::unique_ptr<GameLuaState> lua = std::make_unique<GameLuaState>();
    HOG::SceneStateJournal journal;
    HOG::ViewFactory* factory = nullptr;
    float triggersScale = 1.0f;
    float closeupScale = 1.0f;
    float panelHeight = 150.0f;
    std::vector<HOG::GameMessage> messages;
    QN::UIWidget* window = nullptr;
    bool windowDestroys = true;
    std::string windowName;
    FakeStopwatch stopwatch;
    bool hardMode = false;
    // Set, the messages also reach its listeners, as the game's do.
    HOG::GameMessageDispatcher* dispatcher = nullptr;
};

// A configuration whose platform resolution is the workspace that views measure with.
inline std::unique_ptr<QN::ConfigManager> workspaceConfig(xmltest::XmlEnvironment& files, int width, int height) {
    files.addFile("config", "config = { platforms = { { name = \"pc\", directories = {}, resolution = { " +
                                std::to_string(width) + ", " + std::to_string(height) + " } } }, currentPlatform = \"pc\" }");
    return std::make_unique<QN::ConfigManager>();
}

// <key v="value"/>
inline std::string key(const std::string& name, const std::string& value) {
    return "<" + name + " v=\"" + value + "\"/>";
}
inline std::string vectorKey(const std::string& name, float x, float y) {
    return "<" + name + " v0=\"" + std::to_string(x) + "\" v1=\"" + std::to_string(y) + "\"/>";
}
// A list element of entries v0, v1, ...
inline std::string list(const std::string& name, const std::vector<std::string>& entries) {
    std::string text = "<" + name + ">";
    for (size_t i = 0; i < entries.size(); ++i) {
        text += "<v" + std::to_string(i) + ">" + entries[i] + "</v" + std::to_string(i) + ">";
    }
    return text + "</" + name + ">";
}
inline std::string document(const std::string& body) { return "<?xml version=\"1.0\"?><root>" + body + "</root>"; }

inline std::string viewEntry(const std::string& name, int id, const std::string& more = std::string()) {
    return key("name", name) + key("id", std::to_string(id)) + more;
}
inline std::string triggerEntry(int type, int id, const std::string& more = std::string()) {
    return key("type", std::to_string(type)) + key("triggerID", std::to_string(id)) + more;
}

// The file system with memory files, a host and a database whose six trigger types all
// build test triggers.
class ViewWorld {
public:
    ViewWorld() {
        host.factory = &factory;
        viewfixture::setAllTriggerClasses<TestTrigger>(factory);
        events().clear();
    }

    void addViews(const std::vector<std::string>& views, const std::string& script = std::string()) {
        files.addFile("views_xml", document(list("views", views)));
        files.addFile("views_lua", script);
    }

    xmltest::XmlEnvironment files;
    TestHost host;
    HOG::ViewFactory factory;
};

}  // namespace viewtest
