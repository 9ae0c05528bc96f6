// The demo world as the build lays it out: every name the file lists give opens, and the
// view database, its neighbours, handlers, backgrounds and scenes agree with each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <lua.hpp>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "foundation/config_manager.h"
#include "foundation/engine_allocators.h"
#include "content_io/file_system.h"
#include "game_lua_state.h"
#include "game_state/base_area_trigger.h"
#include "game_state/hos_view_extension.h"
#include "game_state/triggers.h"
#include "game_state/dialog_view_extension.h"
#include "game_state/hos_quest_view_extension.h"
#include "game_state/view_factory.h"
#include "game_state/view_host.h"
#include "log_capture.h"
#include "foundation/log_system.h"
#include "view_world_fixture.h"

namespace {

// Loads the built demo world through the engine's file system, Lua states and view factory and
// checks that its parts agree. The fixture readies the allocators, the content directory and the
// file locations; a test then either loads the views or parses a scene's XML, which readName
// fetches as text, empty if the name does not open. Tests that load views tie the factory to a
// host first, because handlers live in that host's Lua state. Handler names are built from view
// and trigger ids and looked up there as global functions.
std::string readName(QN::FileSystem& files, const char* name, const char* package = "default") {
    std::unique_ptr<QN::File> file(files.open(name, package));
    if (file == nullptr) return std::string();
    std::string text(static_cast<size_t>(file->getSize()), '\0');
    file->read(text.data(), file->getSize());
    return text;
}

class DemoWorldTest : public ::testing::Test {
protected:
    // The content directory is set before the file system is built and its locations are reloaded,
    // so that logical names resolve inside the test media.
    DemoWorldTest() {
        allocators.createAllocators();
        QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
        files = std::make_unique<QN::FileSystem>();
        config = std::make_unique<QN::ConfigManager>();
        files->reloadLocations();
    }
    // Members are destroyed in reverse order, so the log and the allocators outlive the file
    // system and the configuration declared after them.
    QN::LogSystem log;
    QN::EngineAllocators allocators;
    std::unique_ptr<QN::FileSystem> files;
    std::unique_ptr<QN::ConfigManager> config;
};

// Each list's package is its global "name"; every entry's logical name must open.
TEST_F(DemoWorldTest, EveryNameInTheFileListsOpens) {
    for (const char* list : {"/filelists/pc_default.lua", "/filelists/pc_en.lua"}) {
        SCOPED_TRACE(list);
        // Each list runs in a Lua state of its own, so the globals "name" and "filelist" of one
        // cannot stand in for those missing from the next.
        lua_State* state = luaL_newstate();
        ASSERT_EQ(luaL_dofile(state, (std::string(QN_TEST_MEDIA_DIR) + list).c_str()), 0);
        lua_getglobal(state, "name");
        const std::string package = lua_tostring(state, -1);
        lua_getglobal(state, "filelist");
        ASSERT_TRUE(lua_istable(state, -1));
        int count = 0;
        // Lua arrays start at 1, and the first nil entry marks the end of the list.
        for (int i = 1;; ++i) {
            lua_rawgeti(state, -1, i);
            if (lua_isnil(state, -1)) {
                lua_pop(state, 1);
                break;
            }
            lua_getfield(state, -1, "name");
            const std::string name = lua_tostring(state, -1);
            // Drops the name and its entry together, which leaves the file list on top for the
            // next lua_rawgeti. The name is copied into a std::string first, because Lua may free
            // the text once it is off the stack.
            lua_pop(state, 2);
            ++count;
            std::unique_ptr<QN::File> file(files->open(name.c_str(), package.c_str()));
            EXPECT_NE(file, nullptr) << package << " " << name;
        }
        // An empty list would otherwise pass without a single name being opened.
        EXPECT_GT(count, 0);
        lua_close(state);
    }
}

TEST_F(DemoWorldTest, TheViewDatabaseLoadsWithItsNeighboursAndHandlers) {
    viewfixture::LuaViewHost host;
    HOG::ViewFactory factory;
    host.factory = &factory;
    // With PlainTrigger set for the trigger classes, the checks here use the base trigger
    // interface alone; the test that casts to concrete classes leaves this call out.
    viewfixture::setAllTriggerClasses<viewfixture::PlainTrigger>(factory);
    // The capture has to exist before loadViews, as the messages of the load itself are what is
    // searched.
    LogCapture capture;
    ASSERT_EQ(factory.loadViews(), 0);
    for (const std::string& line : capture.lines()) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
    }
    const char* names[] = {"location01", "town",      "town-desk", "forest",   "cave",     "mine",     "gallery",
                           "storeroom",  "progressamulets", "hermit", "lock",  "groups",   "chains",   "dials",
                           "colours",    "pieces",    "sliders",   "controls", "switches", "cards",    "cycles",
                           "jigsaw",     "swaps",     "symbols",   "paths",    "keypaths", "places",   "gears",
                           "pairswap",   "groupswap", "rails",     "tiles",    "zones",    "discs",    "telescope"};
    // The count and the lookups below make the list exact: 35 different names found among 35 views
    // leave no room for an unlisted one.
    ASSERT_EQ(factory.getViews().size(), std::size(names));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        HOG::View* view = factory.findView(name);
        ASSERT_NE(view, nullptr);
        EXPECT_GT(view->getNeighbourCount(), 0);
        // Background table, scene and handlers exist under the names the view gives.
        const std::string sprites = readName(*files, view->getBackgroundFile());
        // The script is searched as text and not run, so the table must be written with exactly
        // this spacing.
        EXPECT_NE(sprites.find(std::string(view->getBackgroundTable()) + " = {"), std::string::npos);
        pugi::xml_document scene;
        const std::string sceneText = readName(*files, view->getSceneFile());
        ASSERT_TRUE(scene.load_string(sceneText.c_str()));
        // Both bounds start at 0, so the checks after the loop demand at least one object below 0
        // and one above it. An object without a Z reads as 0 and moves neither bound; objects
        // nested deeper in the scene are not looked at.
        float lowest = 0.0f, highest = 0.0f;
        for (pugi::xml_node object : scene.child("Scene").children("Object")) {
            const float z = object.child("Parameters").attribute("Z").as_float();
            lowest = std::min(lowest, z);
            highest = std::max(highest, z);
        }
        EXPECT_LT(lowest, 0.0f);
        EXPECT_GT(highest, 0.0f);
        // Every transition leads to a view.
        for (HOG::IBaseAreaTrigger* trigger : view->getTriggers()) EXPECT_EQ(trigger->getViewId(), view->getId());
        // The function is found by the view's id while the visit is recorded under its name. A
        // count of exactly 1 therefore shows that both mean the same view and that loading had not
        // already counted a visit.
        host.lua.callFunction(GameLuaState::viewHandlerName(view->getId(), "onActivate").c_str());
        lua_State* state = host.lua.getState();
        // The name goes in brackets and quotes because Lua would read visits.town-desk as a
        // subtraction.
        luaL_dostring(state, (std::string("return demo_world.visits['") + name + "']").c_str());
        EXPECT_EQ(lua_tonumber(state, -1), 1.0);
        lua_pop(state, 1);
    }
    EXPECT_TRUE(factory.findView("town-desk")->isCloseup());
    EXPECT_TRUE(factory.findView("town-desk")->getCloseViewOnOutsideAreaClick());
    // The cave lies behind a disabled transition, the mine behind a dead one until the
    // hermit's lantern is lit.
    HOG::View* forest = factory.findView("forest");
    EXPECT_FALSE(forest->findTrigger(1)->isEnabled());
    EXPECT_TRUE(forest->findTrigger(2)->isDead());
    EXPECT_TRUE(forest->findTrigger(3)->isEnabled());
    // The mine's quest: three stages on its three animation triggers, the middle one without
    // a briefing of its own; the hermit's dialog: four stages on the scene's four markers.
    EXPECT_TRUE(capture.contains("EXTENSION NAME HosQuestViewExtension"));
    EXPECT_TRUE(capture.contains("EXTENSION NAME DialogViewExtension"));
    // The cast gives null for an extension of another class, so the assertion checks the kind of
    // extension as well as its presence.
    auto* quest = dynamic_cast<HOG::HosQuestViewExtension*>(factory.findView("mine")->getExtension());
    ASSERT_NE(quest, nullptr);
    ASSERT_EQ(quest->getStages().size(), 3u);
    // Stages count from 0 and these triggers from 1: stage 0 uses trigger 1 and stage 2 uses
    // trigger 3.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(quest->getStages()[i].triggerId, static_cast<int32_t>(i + 1));
    EXPECT_EQ(quest->getStages()[1].briefing, "");
    auto* dialog = dynamic_cast<HOG::DialogViewExtension*>(factory.findView("hermit")->getExtension());
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->getStages().size(), 4u);
    EXPECT_EQ(dialog->getStages()[1].marker, "s2");
    EXPECT_EQ(dialog->getStages()[1].action, 1);
    EXPECT_EQ(dialog->getStages()[3].action, 0);
    EXPECT_TRUE(forest->findTrigger(0)->isEnabled());
    EXPECT_STREQ(forest->findTrigger(0)->getGlowEffectName(), "room_glow_xml");
    // Every view but the fallback has its way back.
    for (const char* name : {"town-desk", "forest", "cave", "mine", "gallery", "storeroom"}) {
        EXPECT_NE(factory.findView(name)->findTrigger(0), nullptr) << name;
    }
    const HOG::View* town = factory.findView("town");
    // Comparing the whole list fixes the order too, and fails on an extra or repeated neighbour.
    std::vector<std::string> neighbours;
    for (int i = 0; i < town->getNeighbourCount(); ++i) neighbours.push_back(town->getNeighbour(i)->getName());
    EXPECT_EQ(neighbours, (std::vector<std::string>{"forest", "town-desk", "gallery"}));
}

TEST_F(DemoWorldTest, EveryTriggerClassAppearsWithItsKeys) {
    viewfixture::LuaViewHost host;
    HOG::ViewFactory factory;
    host.factory = &factory;
    ASSERT_EQ(factory.loadViews(), 0);
    // One flag per trigger type, set by a trigger in any view. A type that no view uses stays
    // false and is reported by its number.
    bool seen[HOG::ViewFactory::kTriggerTypeCount] = {};
    for (HOG::IBaseAreaTrigger* trigger : factory.getTriggers()) seen[trigger->getType()] = true;
    for (int type = 0; type < HOG::ViewFactory::kTriggerTypeCount; ++type) EXPECT_TRUE(seen[type]) << type;
    // The close-up's key is carried to the item place next to it, which gives a key.
    HOG::View* desk = factory.findView("town-desk");
    auto* object = dynamic_cast<HOG::TriggerObject*>(desk->findTrigger(2));
    auto* place = dynamic_cast<HOG::ItemTrigger*>(desk->findTrigger(3));
    ASSERT_NE(object, nullptr);
    ASSERT_NE(place, nullptr);
    EXPECT_STREQ(object->getNodeName(), "desk_key");
    // This 2 is the trigger id under which the object was found above: the place knows its object
    // by id, but the item it gives by name.
    EXPECT_EQ(place->getApplicableObjectId(), 2);
    EXPECT_STREQ(place->getItemName(), "key");
    // The storeroom is a hidden-object scene with its own configuration; its ring names the
    // chest beside it, and its candles are one group.
    HOG::View* storeroom = factory.findView("storeroom");
    auto* scene = dynamic_cast<HOG::HOSViewExtension*>(storeroom->getExtension());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getMaxActiveItems(), 4);
    EXPECT_FLOAT_EQ(scene->getClickPenaltyTime(), 2.0f);
    EXPECT_EQ(scene->getMaxClickMissNumToPenalty(), 3);
    int items = 0;
    for (HOG::IBaseAreaTrigger* trigger : storeroom->getTriggers()) items += trigger->getType() == 5 ? 1 : 0;
    // With at most 4 items active, ten or more triggers of this type mean that the scene holds
    // more than it can have active at once.
    EXPECT_GE(items, 10);
    auto* ring = dynamic_cast<HOG::HOSItemTrigger*>(storeroom->findTrigger(8));
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->getRelatedCount(), 1);
    // The related entry is a trigger id in the same view, so an id that leads nowhere shows up as
    // null here.
    EXPECT_NE(storeroom->findTrigger(ring->getRelated(0)), nullptr);
    for (int32_t candle : {4, 5, 6}) {
        EXPECT_EQ(dynamic_cast<HOG::HOSItemTrigger*>(storeroom->findTrigger(candle))->getGroup(), 1) << candle;
    }
    auto* lock = dynamic_cast<HOG::ItemTrigger*>(factory.findView("gallery")->findTrigger(2));
    ASSERT_NE(lock, nullptr);
    // This is the item name that the desk's place gives, which links the close-up to the gallery
    // across two views.
    EXPECT_STREQ(lock->getApplicableItemName(), "key");
}

// The handlers each trigger class calls by name, with "AT" or "TO" before the trigger id.
struct ClassEvents {
    // Matched against a trigger's getType() to pick its row.
    int type;
    std::vector<std::pair<const char*, const char*>> events;
};
// Type 1 is the one row that mixes the prefixes: its token and drop events use "AT" and the rest
// "TO". That is why the prefix is stored with each event and not once per class.
const ClassEvents kClassEvents[] = {
    {0,
     {{"AT", "onInit"},
      {"AT", "onLocationShowed"},
      {"AT", "onClick"},
      {"AT", "onMouseOver"},
      {"AT", "onMouseLeave"},
      {"AT", "onObjectApplied"},
      {"AT", "onInventoryItemApplied"},
      {"AT", "getApplicableItemNameScript"},
      {"AT", "canInteractHandlerScript"}}},
    {1,
     {{"TO", "onInit"},
      {"TO", "onLocationShowed"},
      {"TO", "onMouseOver"},
      {"TO", "onMouseLeave"},
      {"AT", "onObjectToken"},
      {"AT", "onObjectDropped"}}},
    {2, {{"AT", "beforeActionDone"}}},
    {3, {{"AT", "beforeActionDone"}, {"AT", "onActionDone"}}},
    {4, {{"AT", "beforeAnimationPlayed"}, {"AT", "onAnimationPlayed"}}},
    {5, {{"AT", "onActionDone"}, {"AT", "onActivatedInHOS"}}},
};

bool isFunction(lua_State* state, const std::string& name) {
    // An undefined global is pushed as nil, so a missing handler simply answers false. The value
    // is popped again to leave the caller's stack as it was.
    lua_getglobal(state, name.c_str());
    const bool function = lua_isfunction(state, -1);
    lua_pop(state, 1);
    return function;
}

// The keys of demo_world.handlers ("VIEW/TRIGGER/EVENT") that a script registered, sorted.
std::vector<std::string> storyKeys(lua_State* state) {
    std::vector<std::string> keys;
    EXPECT_EQ(luaL_dostring(state, "return demo_world.handlers"), 0);
    if (!lua_istable(state, -1)) return keys;
    // A nil key asks lua_next for the first pair; each step then replaces the key with the next
    // key and its value.
    lua_pushnil(state);
    while (lua_next(state, -2) != 0) {
        // The keys have to be strings: lua_tostring converts a number in place, and lua_next would
        // then lose its position in the table.
        if (lua_isfunction(state, -1)) keys.push_back(lua_tostring(state, -2));
        // Only the value is popped, since the key must stay on the stack for lua_next to go on
        // from it.
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    // lua_next promises no order, so the keys are sorted to let the lists of two Lua states be
    // compared directly.
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST_F(DemoWorldTest, EveryHandlerATriggerCallsIsDefinedAndAnswersWithoutAStory) {
    viewfixture::LuaViewHost host;
    HOG::ViewFactory factory;
    host.factory = &factory;
    LogCapture capture;
    ASSERT_EQ(factory.loadViews(), 0);
    lua_State* state = host.lua.getState();
    int checked = 0;
    for (HOG::View* view : factory.getViews()) {
        EXPECT_TRUE(isFunction(state, GameLuaState::viewHandlerName(view->getId(), "onActivate"))) << view->getName();
        EXPECT_TRUE(isFunction(state, GameLuaState::viewHandlerName(view->getId(), "onDeactivate"))) << view->getName();
        // Only a view with an extension needs the finished handler, whose name is built from the
        // view id alone.
        if (view->getExtension() != nullptr) {
            const uint32_t id = static_cast<uint32_t>(view->getId());
            EXPECT_TRUE(isFunction(state, GameLuaState::viewExtensionFinishedName(id))) << view->getName();
        }
        for (HOG::IBaseAreaTrigger* trigger : view->getTriggers()) {
            const ClassEvents* events = nullptr;
            // The search leaves the pointer null when no row matches, so a trigger type missing
            // from the table stops the test instead of passing with no handlers checked.
            for (const ClassEvents& entry : kClassEvents) events = entry.type == trigger->getType() ? &entry : events;
            ASSERT_NE(events, nullptr) << trigger->getType();
            for (const auto& event : events->events) {
                // The prefix selects the naming function, so an object trigger's onInit is looked
                // up under its "TO" name and its onObjectDropped under its "AT" name.
                const std::string name =
                    std::string(event.first) == "AT"
                        ? GameLuaState::triggerHandlerName(view->getId(), trigger->getTriggerId(), event.second)
                        : GameLuaState::triggerObjectHandlerName(view->getId(), trigger->getTriggerId(), event.second);
                EXPECT_TRUE(isFunction(state, name)) << name;
                ++checked;
            }
        }
    }
    // Guards against a pass on almost no data. A trigger of type 0 adds 9 checks and one of type 1
    // adds 6, so a handful of triggers is enough to exceed 40.
    EXPECT_GT(checked, 40);
    // Handlers whose answer the game reads answer as a quiet story would: no object or item
    // taken, no item to hint at, nothing to interact with; nothing is logged.
    auto* sky = factory.findView("town")->findTrigger(4);
    ASSERT_NE(sky, nullptr);
    // Messages from loading are dropped, so the final check covers just the calls made from here
    // on.
    capture.clear();
    EXPECT_EQ(host.lua.callIntFunction(GameLuaState::triggerHandlerName(2, 4, "onObjectApplied").c_str(), 2u), 0);
    EXPECT_EQ(host.lua.callIntFunction(GameLuaState::triggerHandlerName(2, 4, "onInventoryItemApplied").c_str(), "key"),
              0);
    EXPECT_EQ(
        host.lua.callStringFunction(GameLuaState::triggerHandlerName(2, 4, "getApplicableItemNameScript").c_str()),
        "0");
    // This one goes through the trigger itself and not by handler name, so the path from the class
    // to its script is exercised too.
    EXPECT_FALSE(sky->canInteract());
    // The message after the check is evaluated only when it fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
}

TEST_F(DemoWorldTest, TheStoryHangsItsHandlersOnlyOnEventsThatAreCalledInBothBuiltCopies) {
    std::vector<std::string> keys[2];
    const char* scripts[] = {"views_lua", "views_luac"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(scripts[i]);
        // Each copy runs in a fresh state, so handlers registered by the first script cannot fill
        // gaps in the second.
        GameLuaState lua;
        LogCapture capture;
        ASSERT_EQ(lua.runScript(scripts[i]), 0);
        EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
        keys[i] = storyKeys(lua.getState());
        // An event that nothing calls is refused at once, so a mistyped view, id or event
        // cannot hide a handler that never runs.
        lua_State* state = lua.getState();
        // The three calls are wrong in one part each: the trigger id 9, the view name 'twon', and
        // an event that is not called for trigger 4.
        for (const char* wrong :
             {"demo_world.on('town', 9, 'onClick', print)", "demo_world.on('twon', 4, 'onClick', print)",
              "demo_world.on('town', 4, 'onActionDone', print)"}) {
            EXPECT_NE(luaL_dostring(state, wrong), 0) << wrong;
            // The failed chunk leaves its error message on the stack, and it is copied before
            // being popped.
            const std::string error = lua_tostring(state, -1);
            lua_pop(state, 1);
            EXPECT_NE(error.find("no handler is called for "), std::string::npos) << error;
        }
    }
    // Equal lists show that both copies register the same events, not that the functions behind
    // them are the same. They also let the checks below look at the first list alone.
    EXPECT_EQ(keys[1], keys[0]);
    // The first puzzle chain's handlers and the last one are there.
    for (const char* key : {"town-desk/3/beforeActionDone", "town-desk/3/onActionDone", "town/5/onAnimationPlayed",
                            "gallery/2/onActionDone", "storeroom/1/onActionDone",
                            "storeroom/nil/onViewExtensionFinished", "cave/1/onActionDone"}) {
        // A handler that belongs to a view and not to a trigger has "nil" in the trigger's place
        // in its key.
        EXPECT_NE(std::find(keys[0].begin(), keys[0].end(), key), keys[0].end()) << key;
    }
}

// A holder keyed with frames stands at its place at each of them, so a range played
// through it ends; the nodes it holds stay relative to it.
TEST_F(DemoWorldTest, AKeyedHolderStaysAtItsPlaceAtEveryKeyFrame) {
    const std::string text = readName(*files, "rails_scene_xml");
    pugi::xml_document scene;
    ASSERT_TRUE(scene.load_string(text.c_str()));
    // The search covers the whole tree, so the holder is found even when it is nested in another
    // object.
    const pugi::xml_node pair = scene.find_node([](const pugi::xml_node& n) {
        return std::string(n.name()) == "Object" && std::string(n.attribute("name").value()) == "rails_pair";
    });
    ASSERT_TRUE(pair);
    std::vector<int> frames;
    for (const pugi::xml_node& frame : pair.child("frames").children("frame")) {
        frames.push_back(frame.attribute("StartFrame").as_int());
        const pugi::xml_node at = frame.child("Attributes");
        // A missing attribute reads as 0, so a key frame that lacks X, Y or A fails these checks.
        EXPECT_FLOAT_EQ(at.attribute("X").as_float(), 380.0f);
        EXPECT_FLOAT_EQ(at.attribute("Y").as_float(), 420.0f);
        EXPECT_FLOAT_EQ(at.attribute("A").as_float(), 1.0f);
    }
    // The exact list also catches a key frame that is missing, added or out of order.
    EXPECT_EQ(frames, (std::vector<int>{0, 5, 10, 15}));
    const pugi::xml_node glow = pair.child("Childs").child("Object");
    EXPECT_STREQ(glow.attribute("name").value(), "rails_glow");
    // The offset is measured from the holder: with the holder at Y 420, -10 puts the glow at 410.
    // A 410 here would mean that the view's place had been written instead.
    EXPECT_FLOAT_EQ(glow.child("Parameters").attribute("Y").as_float(), -10.0f);
}

// A holder's key frames move it, and the sprites it holds keep their places in it: the
// pairwise swap's first block has its right place at frame 0 and its scattered one at 20.
TEST_F(DemoWorldTest, AHoldersKeyFramesMoveItWithWhatItHolds) {
    pugi::xml_document scene;
    ASSERT_TRUE(scene.load_string(readName(*files, "pairswap_scene_xml").c_str()));
    const pugi::xml_node block = scene.child("Scene").find_child_by_attribute("Object", "name", "pairswap_e0");
    ASSERT_TRUE(block);
    // The block's own X is that of its scattered place at frame 20, not the 230 of frame 0. Values
    // are compared as text, so "430.0" would not match.
    EXPECT_STREQ(block.child("Parameters").attribute("X").value(), "430");
    std::vector<std::pair<std::string, std::string>> keys;
    for (pugi::xml_node frame : block.child("frames").children("frame")) {
        keys.push_back({frame.attribute("StartFrame").value(), frame.child("Attributes").attribute("X").value()});
        EXPECT_STREQ(frame.child("Attributes").attribute("Y").value(), "180");
    }
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, std::string>>{{"0", "230"}, {"20", "430"}}));
    const pugi::xml_node mark = block.child("Childs").find_child_by_attribute("Object", "name", "pairswap_mark_0");
    ASSERT_TRUE(mark);
    // The mark's 40 counts from the block, so it stands at 270 when the block is at 230 and at 470
    // when the block is at 430.
    EXPECT_STREQ(mark.child("Parameters").attribute("X").value(), "40");
    // A holder without frames has none.
    const pugi::xml_node home = scene.child("Scene").find_child_by_attribute("Object", "name", "pairswap_home_0");
    ASSERT_TRUE(home);
    // A child that is not there comes back as a null node, which tests as false.
    EXPECT_FALSE(home.child("frames"));
}

// A holder's key frames are written as a node's, places the view's less its holder's, and
// what it holds stays where it is in it.
TEST_F(DemoWorldTest, AHolderCarriesItsKeyFrames) {
    pugi::xml_document scene;
    const std::string text = readName(*files, "swaps_scene_xml");
    ASSERT_TRUE(scene.load_string(text.c_str()));
    // The path matches at any depth; if nothing matches, the node is null and the assertion below
    // stops the test.
    const pugi::xml_node tile = scene.select_node("//Object[@name='swaps_tile_0']").node();
    ASSERT_TRUE(tile);
    std::vector<std::string> keys;
    for (pugi::xml_node frame : tile.child("frames").children("frame")) {
        // Frame, X and Y are joined into one string, so a single comparison covers the number of
        // key frames, their order and both coordinates.
        keys.push_back(std::string(frame.attribute("StartFrame").value()) + ":" +
                       frame.child("Attributes").attribute("X").value() + "," +
                       frame.child("Attributes").attribute("Y").value());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"0:400,220", "10:790,220"}));
    const pugi::xml_node face = tile.child("Childs").child("Object");
    EXPECT_STREQ(face.attribute("name").value(), "swaps_face_0");
    // Between the two key frames the tile moves 390 to the right, from 400 to 790, while its face
    // keeps X 0 inside it and so travels along.
    EXPECT_STREQ(face.child("Parameters").attribute("X").value(), "0");
}

}  // namespace
