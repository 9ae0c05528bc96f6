// The locations map over small worlds of real views and triggers built from "views_xml"
// text, a map scene and a close-button window from memory: the current place from each
// kind of top view, which places are reachable and which have something to do, hover and
// clicks, the close button, a game without a map scene and places added later.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../engine/src/ui/ui_fixture.h"
#include "../game_state/trigger_world_recorder.h"
#include "../ingame_ui/hud_fixture.h"
#include "foundation/engine_allocators.h"
#include "game.h"
#include "game_state/triggers.h"
#include "game_state/view_factory.h"
#include "ingame_ui/hint_panel.h"
#include "notebook_and_map/locations_map.h"
#include "scene/scene_node.h"
#include "ui/ui_widget.h"

namespace {

using viewtest::key;
using viewtest::list;
using viewtest::triggerEntry;
using viewtest::viewEntry;
using V2 = QN::Vector2<float>;

class FakeWorld : public HOG::HintWorld {
public:
    std::vector<HOG::View*> copyViewStack() override { return stack; }
    HOG::ViewFactory* getViewFactory() override { return factory; }
    std::vector<HOG::View*> stack;
    HOG::ViewFactory* factory = nullptr;
};

// A clickable area of the given size at its node's world position, scaled with the node.
class HitArea : public SG::ISceneNode {
public:
    explicit HitArea(V2 size) : mSize(size) {}
    bool hitTest(float x, float y, bool) override {
        const V2 p = getWorldPosition();
        const QN::Matrix3& m = getWorldMatrix();
        return x >= p.x && x < p.x + mSize.x * m.m[0][0] && y >= p.y && y < p.y + mSize.y * m.m[1][1];
    }

private:
    V2 mSize;
};

// The map's places are 100 x 60, side by side in a row from x 0, 150 apart, at y 100.
constexpr float kPlaceWidth = 100.0f;
constexpr float kPlaceHeight = 60.0f;
constexpr float kPlaceStep = 150.0f;
constexpr float kPlaceY = 100.0f;
const char* const kMarks[] = {"place", "active", "inactive", "actions", "current", "selected"};

std::string group(const std::string& name, float x, float y, const std::string& children = "") {
    return "<Object type=\"Group\" name=\"" + name + "\"><Parameters X=\"" + std::to_string(x) + "\" Y=\"" +
           std::to_string(y) + "\" Z=\"0\" scaleX=\"1\" scaleY=\"1\" R=\"1\" G=\"1\" B=\"1\" A=\"1\" Enable=\"1\"/>" +
           (children.empty() ? "" : "<Childs>" + children + "</Childs>") + "</Object>";
}

// A node per name with the six marks, in a row.
std::string mapScene(const std::vector<std::string>& places) {
    std::string nodes;
    for (size_t i = 0; i < places.size(); ++i) {
        std::string marks;
        for (const char* mark : kMarks) marks += group(mark, 0, 0);
        nodes += group(places[i], kPlaceStep * static_cast<float>(i), kPlaceY, marks);
    }
    return "<Scene>" + group("root_group", 0, 0, nodes) + "</Scene>";
}

std::string enabled(bool on = true) { return key("enabled", on ? "1" : "0"); }
std::string noHints() { return key("useByHints", "0"); }
std::string way(int32_t id, const std::string& target, const std::string& more = std::string()) {
    return triggerEntry(2, id, more + enabled() + key("targetLocation", target));
}
std::string area(int32_t id, const std::string& more = std::string()) { return triggerEntry(0, id, more + enabled()); }
std::string view(const std::string& name, int32_t id, int32_t type, const std::vector<std::string>& triggers = {}) {
    return viewEntry(name, id, key("type", std::to_string(type)) + list("areaTriggers", triggers));
}

class LocationsMapTest : public uitest::UITest {
protected:
    void SetUp() override {
        uitest::UITest::SetUp();
        mAllocators.createAllocators();
        // Shown and hidden through states, as the game's windows are.
        addScript(HOG::LocationsMap::kCloseButtonScript,
                  "local looks = {"
                  " { id = 'onIdle', propertyChanges = { { target = 'map_close', property = 'transparency', value = 1,"
                  " duration = 0 } } },"
                  " { id = 'onHide', propertyChanges = { { target = 'map_close', property = 'transparency', value = 0,"
                  " duration = 0 } } } }\n"
                  "MapCloseBtn = { id = 'map_close', class = 'UIButton', position = { 700, 10 },"
                  " customClientRect = { 0, 0, 60, 60 }, states = looks,"
                  " events = { { element = 'map_close', slot = 'clicked', command = 'mapCloseBtnPressed' } } }");
        mFiles.add("/world/views.lua", "", "views_lua");
    }
    void TearDown() override {
        map.reset();
        factory.reset();
        uitest::UITest::TearDown();
    }

    // A database of these views, the scene with nodes for these places, and the map over them.
    void build(const std::vector<std::string>& views, const std::vector<std::string>& places, bool withScene = true) {
        map.reset();
        loadViews(views);
        if (withScene) mFiles.add("/scenes/map_scene.xml", mapScene(places), HOG::LocationsMap::kSceneFile);
        map = std::make_unique<HOG::LocationsMap>(&host, &world);
        // Each place's area: the test stands in for the pictures' hit tests.
        for (const auto& place : map->getPlaces()) {
            if (place->placeNode != nullptr)
                place->placeNode->addChild(new HitArea(V2(kPlaceWidth, kPlaceHeight)), true);
        }
        viewHost.messages.clear();
    }
    void loadViews(const std::vector<std::string>& views) {
        factory = std::make_unique<HOG::ViewFactory>();
        HOG::registerTriggerClasses(*factory);
        viewHost.factory = factory.get();
        world.factory = factory.get();
        world.stack.clear();
        mFiles.add("/world/views.xml", viewtest::document(list("views", views)), "views_xml");
        ASSERT_EQ(factory->loadViews(), 0);
    }
    // The view stack, bottom first.
    void stack(const std::vector<const char*>& names) {
        world.stack.clear();
        for (const char* name : names) world.stack.push_back(factory->findView(name));
    }
    const HOG::LocationsMap::Place* place(const std::string& name) const {
        for (const auto& p : map->getPlaces()) {
            if (p->viewName == name) return p.get();
        }
        return nullptr;
    }
    bool markShown(const std::string& name, const char* mark) const {
        const SG::ISceneNode* node = place(name)->node;
        return node->findChild(mark)->isEnabled();
    }
    // The names of the places with the byte set, in list order.
    std::vector<std::string> placesWith(uint8_t HOG::LocationsMap::Place::*field) const {
        std::vector<std::string> names;
        for (const auto& p : map->getPlaces()) {
            if ((*p).*field != 0) names.push_back(p->viewName);
        }
        return names;
    }
    // The pointer at the middle of the n-th place of the row, or anywhere else.
    int pointAt(float x, float y, bool released) {
        HOG::InputSnapshot input = viewtest::pointerSnapshot(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                                             static_cast<int32_t>(x), static_cast<int32_t>(y));
        input.leftReleased = released ? 1 : 0;
        return map->processInput(input);
    }
    int clickPlace(size_t index, bool released = true) {
        return pointAt(kPlaceStep * static_cast<float>(index) + kPlaceWidth / 2, kPlaceY + kPlaceHeight / 2, released);
    }
    std::vector<int> messageTypes() const {
        std::vector<int> types;
        for (const HOG::GameMessage& message : viewHost.messages) types.push_back(message.type);
        return types;
    }

    QN::EngineAllocators mAllocators;
    viewtest::TestHost viewHost;
    viewtest::RecordingWorld triggerWorld;
    hudtest::FakeHost host;
    FakeWorld world;
    std::unique_ptr<HOG::ViewFactory> factory;
    std::unique_ptr<HOG::LocationsMap> map;
};

using Place = HOG::LocationsMap::Place;

TEST_F(LocationsMapTest, CurrentPlaceComesFromTheTopViewByItsType) {
    build({view("town", 1, 0), view("forest", 2, 0), view("town-desk", 3, 1), view("signs", 4, 2, {way(0, "forest")}),
           view("lookout", 5, 2), view("odd", 6, 3), view("forest-path-end", 7, 1)},
          {"town", "forest", "signs", "lookout"});
    // The places are the views of type 0 and 2, in the database's order.
    std::vector<std::string> names;
    for (const auto& p : map->getPlaces()) names.push_back(p->viewName);
    EXPECT_EQ(names, (std::vector<std::string>{"town", "forest", "signs", "lookout"}));

    struct Case {
        std::vector<const char*> stack;
        const char* current;  // null: none
    };
    const Case cases[] = {
        {{"town"}, "town"},
        {{"forest", "town-desk"}, "town"},        // a close-up belongs to the name before its "-"
        {{"town", "forest-path-end"}, "forest"},  // up to the first "-" only
        {{"signs"}, "forest"},                    // type 2: its trigger 0's target
        {{"lookout"}, "lookout"},                 // type 2 without a trigger 0: its own name
        {{"town", "odd"}, nullptr},               // any other type: no place
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        stack(c.stack);
        map->open();
        const std::vector<std::string> expected =
            c.current != nullptr ? std::vector<std::string>{c.current} : std::vector<std::string>{};
        EXPECT_EQ(placesWith(&Place::current), expected) << (c.current != nullptr ? c.current : "none");
        for (const auto& p : map->getPlaces()) {
            EXPECT_EQ(markShown(p->viewName, "current"), p->current != 0) << p->viewName;
        }
        map->close();
    }
}

TEST_F(LocationsMapTest, ReachableAlongOpenWaysAndThroughCloseUps) {
    build({view("town", 1, 0,
                {way(1, "forest", noHints()), way(2, "town-desk", noHints()),
                 way(3, "mine", noHints() + enabled(false)), way(4, "cave", noHints() + key("dead", "1")),
                 way(5, "attic", noHints() + key("debug", "1")), way(6, "nowhere", noHints())}),
           view("town-desk", 2, 1, {way(0, "town", noHints()), way(1, "garden", noHints())}),
           view("forest", 3, 0, {way(0, "town", noHints()), way(1, "lake", noHints())}), view("garden", 4, 0),
           view("mine", 5, 0), view("cave", 6, 0), view("attic", 7, 0), view("lake", 8, 0)},
          {"town", "forest", "garden", "mine", "cave", "attic", "lake"});
    stack({"town"});
    map->open();
    // The garden only through the desk's way, the lake through the forest; not behind the
    // disabled, dead or debug ways, nor to a view that is not there.
    EXPECT_EQ(placesWith(&Place::reachable), (std::vector<std::string>{"town", "forest", "garden", "lake"}));
    EXPECT_TRUE(placesWith(&Place::hasActions).empty());
    for (const auto& p : map->getPlaces()) {
        EXPECT_EQ(markShown(p->viewName, "active"), p->reachable != 0) << p->viewName;
        EXPECT_EQ(markShown(p->viewName, "inactive"), p->reachable == 0) << p->viewName;
        EXPECT_FALSE(markShown(p->viewName, "actions")) << p->viewName;
        EXPECT_FALSE(markShown(p->viewName, "selected")) << p->viewName;
    }
    // Opened again from the forest: the marks are computed anew.
    map->close();
    stack({"town", "forest"});
    map->open();
    EXPECT_EQ(placesWith(&Place::current), (std::vector<std::string>{"forest"}));
    EXPECT_EQ(placesWith(&Place::reachable), (std::vector<std::string>{"town", "forest", "garden", "lake"}));
}

TEST_F(LocationsMapTest, SomethingLeftToDoLightsTheActionsMark) {
    struct Case {
        const char* what;
        std::vector<std::string> townTriggers;
        std::vector<std::string> deskTriggers;
        bool actions;
    };
    const Case cases[] = {
        {"an area for hints", {area(1)}, {}, true},
        {"an area kept from hints", {area(1, noHints())}, {}, false},
        {"a disabled area", {area(1, enabled(false))}, {}, false},
        {"a dead area", {area(1, key("dead", "1"))}, {}, false},
        {"a way for hints is no action", {way(1, "forest")}, {}, false},
        {"a way into a view of type 2", {way(1, "lookout", noHints())}, {}, true},
        {"a close-up's area for hints", {way(1, "town-desk", noHints())}, {area(1)}, true},
        {"a close-up's way into a further close-up",
         {way(1, "town-desk", noHints())},
         {way(0, "town", noHints()), way(1, "desk-drawer", noHints())},
         true},
        {"a close-up's way for hints", {way(1, "town-desk", noHints())}, {way(0, "town")}, true},
        {"a close-up with nothing to do",
         {way(1, "town-desk", noHints())},
         {way(0, "town", noHints()), area(1, noHints())},
         false},
        {"a close-up's disabled way into a close-up",
         {way(1, "town-desk", noHints())},
         {way(1, "desk-drawer", noHints() + enabled(false))},
         false},
        {"a close-up's debug way into a close-up",
         {way(1, "town-desk", noHints())},
         {way(1, "desk-drawer", noHints() + key("debug", "1"))},
         false},
    };
    for (const Case& c : cases) {
        build({view("town", 1, 0, c.townTriggers), view("town-desk", 2, 1, c.deskTriggers), view("desk-drawer", 3, 1),
               view("forest", 4, 0), view("lookout", 5, 2)},
              {"town", "forest", "lookout"});
        stack({"town"});
        map->open();
        const Place* town = place("town");
        EXPECT_EQ(town->hasActions != 0 || town->leadsToType2View != 0, c.actions) << c.what;
        EXPECT_EQ(markShown("town", "actions"), c.actions) << c.what;
        EXPECT_FALSE(markShown("forest", "actions")) << c.what;
    }
}

TEST_F(LocationsMapTest, ACloseUpsWaysAreTakenWhileEnabledThoughDead) {
    build({view("town", 1, 0, {way(1, "town-desk", noHints())}),
           view("town-desk", 2, 1, {way(1, "garden", noHints() + key("dead", "1"))}), view("garden", 3, 0)},
          {"town", "garden"});
    stack({"town"});
    map->open();
    EXPECT_EQ(placesWith(&Place::reachable), (std::vector<std::string>{"town", "garden"}));
}

TEST_F(LocationsMapTest, HoverAndClicks) {
    build({view("town", 1, 0, {way(1, "forest"), way(2, "gallery")}), view("forest", 2, 0, {way(0, "town")}),
           view("gallery", 3, 0), view("mine", 4, 0), view("cave", 5, 0)},
          {"town", "forest", "gallery", "mine"});
    stack({"town"});
    map->open();
    EXPECT_TRUE(map->isShown());
    EXPECT_EQ(messageTypes(), (std::vector<int>{HOG::GMT_MAP_OPENED}));

    // Over the forest: only its highlight; then over nothing: none.
    EXPECT_EQ(clickPlace(1, false), 1);
    for (const char* name : {"town", "forest", "gallery", "mine"}) {
        EXPECT_EQ(markShown(name, "selected"), std::string(name) == "forest") << name;
    }
    EXPECT_EQ(pointAt(700, 500, false), 1);
    EXPECT_FALSE(markShown("forest", "selected"));

    // Released outside every place, on the current place and on one out of reach: the
    // click is the map's, which stays open.
    EXPECT_EQ(pointAt(700, 500, true), 1);
    EXPECT_EQ(clickPlace(0), 1);
    EXPECT_FALSE(markShown("town", "selected"));
    EXPECT_EQ(clickPlace(3), 1);
    EXPECT_FALSE(markShown("mine", "selected"));
    EXPECT_TRUE(map->isShown());
    EXPECT_TRUE(host.calls.empty());

    // Released on the gallery: the map closes and the game is asked for the gallery.
    EXPECT_EQ(clickPlace(2), 1);
    EXPECT_FALSE(map->isShown());
    EXPECT_FALSE(map->getScene()->isEnabled());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"open gallery"}));
    EXPECT_EQ(messageTypes(), (std::vector<int>{HOG::GMT_MAP_OPENED, HOG::GMT_MAP_CLOSED}));
    // Hidden, it takes nothing.
    EXPECT_EQ(clickPlace(1), 0);
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST_F(LocationsMapTest, ThePlaceUnderTheZoomIsTheOneClicked) {
    build({view("town", 1, 0, {way(1, "forest"), way(2, "gallery")}), view("forest", 2, 0), view("gallery", 3, 0)},
          {"town", "forest", "gallery"});
    stack({"town"});
    map->open();
    // Zoomed to 2 about the workspace's middle (800 x 600): the gallery's place (300..400,
    // 100..160) lies at (200..400, -100..20); the forest's middle (200, 130) at (0, -40).
    map->getTransformationController().zoomTo(2.0f, 0.0f);
    map->update(0.0f);
    map->update(0.05f);
    EXPECT_FLOAT_EQ(map->getZoomScale(), 2.0f);
    EXPECT_FLOAT_EQ(map->getScene()->getScaleX(), 2.0f);
    EXPECT_EQ(pointAt(350, 10, true), 1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"open gallery"}));
}

TEST_F(LocationsMapTest, TheCloseButtonClosesTheMapAndItsNameIsFreeAgain) {
    build({view("town", 1, 0)}, {"town"});
    ASSERT_NE(map->getCloseButtonWindow(), nullptr);
    EXPECT_FALSE(map->getCloseButtonWindow()->isVisible());
    EXPECT_EQ(mBinders->findFunction("mapCloseBtnPressed"), nullptr);
    stack({"town"});
    map->open();
    frame();
    EXPECT_TRUE(map->getCloseButtonWindow()->isVisible());
    deliver(QN::kUIEventLeftPressed, 730, 40, true);
    deliver(QN::kUIEventLeftReleased, 730, 40);
    EXPECT_FALSE(map->isShown());
    EXPECT_FALSE(map->getCloseButtonWindow()->isVisible());
    EXPECT_EQ(messageTypes(), (std::vector<int>{HOG::GMT_MAP_OPENED, HOG::GMT_MAP_CLOSED}));
}

TEST_F(LocationsMapTest, WithoutAMapSceneTheButtonAndMessagesStillWork) {
    build({view("town", 1, 0, {way(1, "forest")}), view("forest", 2, 0)}, {}, false);
    EXPECT_EQ(map->getScene(), nullptr);
    EXPECT_TRUE(map->getPlaces().empty());
    stack({"town"});
    map->open();
    frame();
    EXPECT_TRUE(map->isShown());
    EXPECT_TRUE(map->getCloseButtonWindow()->isVisible());
    map->update(0.1f);
    EXPECT_EQ(clickPlace(1), 1);
    EXPECT_TRUE(map->isShown());
    map->close();
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(messageTypes(), (std::vector<int>{HOG::GMT_MAP_OPENED, HOG::GMT_MAP_CLOSED}));
}

TEST_F(LocationsMapTest, CreatePlacesAddsOnlyNewNames) {
    build({view("town", 1, 0), view("town-desk", 2, 1)}, {"town", "forest"});
    ASSERT_EQ(map->getPlaces().size(), 1u);
    const Place* town = map->getPlaces()[0].get();
    // More views: the town keeps its place, the forest and the lookout (no node) are added.
    loadViews({view("town", 1, 0), view("forest", 2, 0), view("town-desk", 3, 1), view("lookout", 4, 2)});
    map->createPlaces();
    map->createPlaces();
    ASSERT_EQ(map->getPlaces().size(), 3u);
    EXPECT_EQ(map->getPlaces()[0].get(), town);
    EXPECT_EQ(map->getPlaces()[1]->viewName, "forest");
    EXPECT_NE(map->getPlaces()[1]->placeNode, nullptr);
    EXPECT_EQ(map->getPlaces()[2]->viewName, "lookout");
    EXPECT_EQ(map->getPlaces()[2]->node, nullptr);
    EXPECT_EQ(map->getPlaces()[2]->placeNode, nullptr);
    // A place without a node is reached but never offered.
    loadViews({view("town", 1, 0, {way(1, "lookout")}), view("forest", 2, 0), view("town-desk", 3, 1),
               view("lookout", 4, 2)});
    stack({"town"});
    map->open();
    EXPECT_EQ(placesWith(&Place::reachable), (std::vector<std::string>{"town", "lookout"}));
    EXPECT_EQ(pointAt(2 * kPlaceStep + 50, kPlaceY + 30, true), 1);
    EXPECT_TRUE(map->isShown());
    EXPECT_TRUE(host.calls.empty());
}

}  // namespace
