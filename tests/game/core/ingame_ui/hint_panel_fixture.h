// The hint panel as the in-game interface builds it, over small files of its own: its
// configuration, a window with the hint and map buttons over a scene with the panel's nodes
// and markers, and a view stack of hand-made views the panel reads instead of the game's.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game_state/trigger_description.h"
#include "game_state/triggers.h"
#include "game_state/view.h"
#include "game_state/view_extension.h"
#include "hud_fixture.h"
#include "ingame_ui/hint_panel.h"
#include "ingame_ui/hint_ribbons.h"
#include "log_capture.h"
#include "scene/scene_node.h"
#include "scene/scene_node_animation.h"

namespace hinttest {

using V2 = QN::Vector2<float>;

class StackWorld : public HOG::HintWorld {
public:
    std::vector<HOG::View*> copyViewStack() override { return stack; }
    HOG::ViewFactory* getViewFactory() override { return nullptr; }
    std::vector<HOG::View*> stack;
};

// An extension of a chosen kind that does nothing.
class KindExtension : public HOG::TestViewExtension {
public:
    explicit KindExtension(int32_t kind) : mKind(kind) {}
    int32_t getKind() override { return mKind; }

private:
    int32_t mKind;
};

// A node with one 60-frame track (so every marker on it has frames to play) and markers.
inline std::string markedGroup(const std::string& name, float x, const std::vector<std::string>& markers,
                               const std::string& children = "") {
    std::string xml = "<Object type=\"Group\" name=\"" + name + "\"><Parameters X=\"" + std::to_string(x) +
                      "\" Y=\"10\" Z=\"0\" scaleX=\"1\" scaleY=\"1\" R=\"1\" G=\"1\" B=\"1\" A=\"1\" Enable=\"1\"/>"
                      "<frames loop=\"0\"><frame StartFrame=\"0\"><Attributes X=\"0\" Y=\"0\" Z=\"0\" scaleX=\"1\" "
                      "scaleY=\"1\" R=\"1\" G=\"1\" B=\"1\" A=\"0\"/></frame><frame StartFrame=\"60\"><Attributes "
                      "X=\"0\" Y=\"0\" Z=\"0\" scaleX=\"1\" scaleY=\"1\" R=\"1\" G=\"1\" B=\"1\" A=\"1\"/></frame>"
                      "</frames>";
    if (!children.empty()) xml += "<Childs>" + children + "</Childs>";
    xml += "<markers>";
    for (const std::string& marker : markers) {
        xml += "<marker><name>" + marker + "</name><playList><entry name=\"" + name +
               "\" from=\"0\" to=\"30\" looped=\"0\" recursive=\"0\"/></playList></marker>";
    }
    return xml + "</markers></Object>";
}

inline std::string panelScene() {
    const std::string caption =
        "<Object type=\"Group\" name=\"hint_btn\"><Parameters X=\"0\" Y=\"0\" Z=\"0\" scaleX=\"1\" scaleY=\"1\" "
        "R=\"1\" G=\"1\" B=\"1\" A=\"1\" Enable=\"1\"/><Childs><Object type=\"Text\" name=\"caption\" "
        "filename=\"no_font_fnt\"><Parameters X=\"0\" Y=\"0\" Z=\"0\" scaleX=\"1\" scaleY=\"1\" R=\"1\" G=\"1\" "
        "B=\"1\" A=\"1\" Enable=\"1\" Text=\"HINT\" LocaleEnable=\"0\" PixelPrec=\"1\" TextAreaX=\"110\" "
        "TextAreaY=\"30\" MaxChar=\"-1\" HAlign=\"1\" VAlign=\"0\" WordWrap=\"0\"/></Object></Childs></Object>";
    return "<Scene>" +
           hudtest::sceneGroup(
               "root_group", markedGroup("hint_progress", 600, {"progress"}) +
                                 markedGroup("hint_btn_controller", 600, {"open", "close"}, caption) +
                                 markedGroup("map_button_controller", 480, {"appear", "open", "close", "force_hide"})) +
           "</Scene>";
}

// Charge times 1, 2 (hard), 3 (SKIP) and 4 (SKIP, hard).
inline const char* panelConfig() {
    return "<root><disableTime v=\"1\"/><disableTimeHard v=\"2\"/><minigameDisableTime v=\"3\"/>"
           "<minigameDisableTimeHard v=\"4\"/><FlashEffect><randomStartingDelay v=\"0.2\"/></FlashEffect></root>";
}

// The window over (480, 6)..(720, 102): the map button at (480, 10) and the hint button at
// (600, 10), 100 and 110 wide, 80 high.
class HintPanelTest : public hudtest::InGameUITest {
protected:
    HintPanelTest() {
        hintPanelScript =
            "local function button(id, x, w, command) return { id = id, class = 'UIButton', position = { x, 10 },"
            " customClientRect = { 0, 0, w, 80 }, states = looks(id),"
            " events = { { element = id, slot = 'clicked', command = command } } } end\n"
            "HintPanel = { id = 'hint_panel_ui', class = 'UIWidget', modal = false,"
            " customClientRect = { 480, 6, 720, 102 }, states = looks('hint_panel_ui'), childs = {"
            " { id = 'hint_scene', class = 'UISceneNode', scene = 'hint_panel_scene_xml', notSelecting = 1 },"
            " button('hint_button', 600, 110, 'hintBtnClicked'), button('map_button', 480, 100, 'mapBtnClicked') } }";
    }
    void SetUp() override {
        mFiles.add("/scenes/hint_panel_scene.xml", scene, "hint_panel_scene_xml");
        if (config != nullptr) mFiles.add("/config/hint_config.xml", config, "hint_config_xml");
        hudtest::InGameUITest::SetUp();
        panel = hud->getHintPanel();
        panel->setWorld(&world);
    }

    // A view of the given type at (x, y), w x h, on top of the stack.
    HOG::View& pushView(int32_t type, V2 position = V2(0.0f, 0.0f), V2 size = V2(800.0f, 600.0f)) {
        auto view = std::make_unique<HOG::View>();
        HOG::ViewDescription description;
        description.name = "view" + std::to_string(mViews.size());
        description.type = type;
        description.position = position;
        description.size = size;
        view->initFromDescription(description);
        mViews.push_back(std::move(view));
        world.stack.push_back(mViews.back().get());
        return *mViews.back();
    }
    template <typename T>
    T& addTrigger(HOG::View& view, int32_t id, V2 center, V2 size, const HOG::TriggerDescription& extra = {}) {
        auto trigger = std::make_unique<T>();
        HOG::TriggerDescription description = extra;
        description.triggerID = id;
        description.center = center;
        description.size = size;
        trigger->initCommon(description);
        trigger->initFromDescription(description);
        T& made = *trigger;
        view.addTrigger(trigger.get());
        mTriggers.push_back(std::move(trigger));
        return made;
    }
    // Updates of 0.125 s until the button is charged; false when it never is.
    bool charge(int maxSteps = 100) {
        for (int i = 0; i < maxSteps && !panel->isCharged(); ++i) panel->update(0.125f);
        return panel->isCharged();
    }
    void send(HOG::GameMessageType type) { panel->onMessage(HOG::GameMessage(type)); }
    float progressTime() const {
        return hud->getHintPanel()->getProgressMarker()->getEntry(0).node->getAnimation()->getTime();
    }

    // Set before SetUp; null: no configuration file.
    const char* config = panelConfig();
    std::string scene = panelScene();
    // Alive from before the panel is built.
    LogCapture logged;
    StackWorld world;
    HOG::HintPanel* panel = nullptr;
    std::vector<std::unique_ptr<HOG::View>> mViews;
    std::vector<std::unique_ptr<HOG::IBaseAreaTrigger>> mTriggers;
};

}  // namespace hinttest
