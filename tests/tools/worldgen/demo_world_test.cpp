// The demo world as the build lays it out: every name the file lists give opens, and the
// view database, its neighbours, handlers, backgrounds and scenes agree with each other.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "config_manager.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "game_lua_state.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view_factory.h"
#include "game_state/view_host.h"
#include "log_capture.h"
#include "log_system.h"
#include "view_world_fixture.h"

namespace {

std::string readName(QN::FileSystem& files, const char* name, const char* package = "default") {
    std::unique_ptr<QN::File> file(files.open(name, package));
    if (file == nullptr) return std::string();
    std::string text(static_cast<size_t>(file->getSize()), '\0');
    file->read(text.data(), file->getSize());
    return text;
}

class DemoWorldTest : public ::testing::Test {
protected:
    DemoWorldTest() {
        allocators.createAllocators();
        QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
        files = std::make_unique<QN::FileSystem>();
        config = std::make_unique<QN::ConfigManager>();
        files->reloadLocations();
    }
    QN::LogSystem log;
    QN::EngineAllocators allocators;
    std::unique_ptr<QN::FileSystem> files;
    std::unique_ptr<QN::ConfigManager> config;
};

// Each list's package is its global "name"; every entry's logical name must open.
TEST_F(DemoWorldTest, EveryNameInTheFileListsOpens) {
    for (const char* list : {"/filelists/pc_default.lua", "/filelists/pc_en.lua"}) {
        SCOPED_TRACE(list);
        lua_State* state = luaL_newstate();
        ASSERT_EQ(luaL_dofile(state, (std::string(QN_TEST_MEDIA_DIR) + list).c_str()), 0);
        lua_getglobal(state, "name");
        const std::string package = lua_tostring(state, -1);
        lua_getglobal(state, "filelist");
        ASSERT_TRUE(lua_istable(state, -1));
        int count = 0;
        for (int i = 1;; ++i) {
            lua_rawgeti(state, -1, i);
            if (lua_isnil(state, -1)) {
                lua_pop(state, 1);
                break;
            }
            lua_getfield(state, -1, "name");
            const std::string name = lua_tostring(state, -1);
            lua_pop(state, 2);
            ++count;
            std::unique_ptr<QN::File> file(files->open(name.c_str(), package.c_str()));
            EXPECT_NE(file, nullptr) << package << " " << name;
        }
        EXPECT_GT(count, 0);
        lua_close(state);
    }
}

TEST_F(DemoWorldTest, TheViewDatabaseLoadsWithItsNeighboursAndHandlers) {
    viewfixture::LuaViewHost host;
    HOG::ViewFactory factory;
    host.factory = &factory;
    viewfixture::setAllTriggerClasses<viewfixture::PlainTrigger>(factory);
    LogCapture capture;
    ASSERT_EQ(factory.loadViews(), 0);
    for (const std::string& line : capture.lines()) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
    }
    const char* names[] = {"location01", "town", "town-desk", "forest", "cave", "mine", "gallery"};
    ASSERT_EQ(factory.getViews().size(), std::size(names));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        HOG::View* view = factory.findView(name);
        ASSERT_NE(view, nullptr);
        EXPECT_GT(view->getNeighbourCount(), 0);
        // Background table, scene and handlers exist under the names the view gives.
        const std::string sprites = readName(*files, view->getBackgroundFile());
        EXPECT_NE(sprites.find(std::string(view->getBackgroundTable()) + " = {"), std::string::npos);
        pugi::xml_document scene;
        const std::string sceneText = readName(*files, view->getSceneFile());
        ASSERT_TRUE(scene.load_string(sceneText.c_str()));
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
        host.lua.callFunction(GameLuaState::viewHandlerName(view->getId(), "onActivate").c_str());
        lua_State* state = host.lua.getState();
        luaL_dostring(state, (std::string("return demo_world.visits['") + name + "']").c_str());
        EXPECT_EQ(lua_tonumber(state, -1), 1.0);
        lua_pop(state, 1);
    }
    EXPECT_TRUE(factory.findView("town-desk")->isCloseup());
    EXPECT_TRUE(factory.findView("town-desk")->getCloseViewOnOutsideAreaClick());
    // The cave lies behind a disabled transition, the mine behind a dead one.
    HOG::View* forest = factory.findView("forest");
    EXPECT_FALSE(forest->findTrigger(1)->isEnabled());
    EXPECT_TRUE(forest->findTrigger(2)->isDead());
    EXPECT_TRUE(forest->findTrigger(0)->isEnabled());
    EXPECT_STREQ(forest->findTrigger(0)->getGlowEffectName(), "room_glow_xml");
    // Every view but the fallback has its way back.
    for (const char* name : {"town-desk", "forest", "cave", "mine", "gallery"}) {
        EXPECT_NE(factory.findView(name)->findTrigger(0), nullptr) << name;
    }
    const HOG::View* town = factory.findView("town");
    std::vector<std::string> neighbours;
    for (int i = 0; i < town->getNeighbourCount(); ++i) neighbours.push_back(town->getNeighbour(i)->getName());
    EXPECT_EQ(neighbours, (std::vector<std::string>{"forest", "town-desk", "gallery"}));
}

}  // namespace
