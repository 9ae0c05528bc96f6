// The game's side of cut scenes over a real view database: which top view starts one, the
// cut-scene mode in which only the cut scene runs and the UI takes no input, the way back
// when it finishes, a script's start, and a saved cut scene started again.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>

#include "foundation/config_manager.h"
#include "foundation/lex_binder.h"
#include "game.h"
#include "game_state/view.h"
#include "game_state/view_test_support.h"
#include "log_capture.h"
#include "scene/scene_node.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "user_data_folder.h"

namespace {

using HOG::Game;
using viewtest::key;
using viewtest::vectorKey;
using viewtest::viewEntry;

int gTasksRun = 0;
void countTask() { ++gTasksRun; }

// A 1024 x 768 workspace; "cave" (id 5) has a scene with the node "ember", "bare" (id 6)
// has none. The cut scene "ember_cut_xml" plays "ember" for 2 s.
class GameCutSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = viewtest::workspaceConfig(world.files, 1024, 768);
        const std::string size = vectorKey("size", 1024.0f, 768.0f);
        world.files.addFile("cave_scene_xml", "<Scene><Object name=\"ember\"/></Scene>");
        world.files.addFile("ember_cut_xml",
                            "<root><CutScene><duration v=\"2\"/><animationNodes><v0 v=\"ember\"/></animationNodes>"
                            "</CutScene></root>");
        world.addViews({viewEntry("cave", 5, size + key("sceneFile", "cave_scene_xml")), viewEntry("bare", 6, size)});
        ASSERT_EQ(world.factory.loadViews(), 0);
        for (HOG::View* v : world.factory.getViews()) v->load();
        game = std::make_unique<Game>();
        game->setViewFactory(&world.factory);
        gTasksRun = 0;
    }
    void TearDown() override { game.reset(); }

    // Entered and active, so that tasks run.
    void enter(const char* name) {
        game->openView(name);
        game->getTopView()->update(0.0f);
    }
    bool uiBlocked() const { return ui.getController()->isPaused(); }

    testfiles::UserDataFolder home;
    viewtest::ViewWorld world;
    LogCapture log;
    std::unique_ptr<QN::ConfigManager> config;
    QN::LexBindedFunctionManager binders;
    QN::UIManager ui;
    std::unique_ptr<Game> game;
};

TEST_F(GameCutSceneTest, OnlyATopViewWithASceneStartsOne) {
    HOG::CutScene& cut = game->getCutScene();
    game->startCutScene(5, "ember_cut_xml", false);
    EXPECT_FALSE(cut.isActive());
    enter("bare");
    game->startCutScene(6, "ember_cut_xml", true);
    EXPECT_FALSE(cut.isActive());
    EXPECT_EQ(game->mMode, Game::kModeViews);
    EXPECT_FALSE(uiBlocked());

    enter("cave");
    game->startCutScene(5, "ember_cut_xml", false);
    ASSERT_TRUE(cut.isActive());
    EXPECT_EQ(game->mMode, Game::kModeCutScene);
    EXPECT_TRUE(uiBlocked());
    HOG::View* cave = game->getTopView();
    EXPECT_EQ(cut.getScene(), cave->getScene());
    ASSERT_EQ(cut.getTargetCount(), 1);
    EXPECT_EQ(cut.getTarget(0), SG::findNode("ember", cave->getScene()));
    // Its node changes are the game's journal's, under the view id given.
    ASSERT_EQ(game->getSceneStateJournal()->getCount(), 2);
    EXPECT_EQ(game->getSceneStateJournal()->getRecord(0).viewId, 5);
}

TEST_F(GameCutSceneTest, WhileItPlaysOnlyTheCutSceneRunsAndItsFinishGivesTheGameBack) {
    enter("cave");
    game->startCutScene(5, "ember_cut_xml", false);
    game->getFadeOutEffect().start();
    game->getTaskManager().queueCall(&countTask);
    for (int i = 0; i < 7; ++i) game->update(0.25f);
    // 1.75 s: still playing, and the task waits.
    EXPECT_TRUE(game->getCutScene().isActive());
    EXPECT_FLOAT_EQ(game->getCutScene().getElapsed(), 1.75f);
    EXPECT_EQ(gTasksRun, 0);
    EXPECT_TRUE(game->getFadeOutEffect().isActive());
    game->update(0.5f);
    EXPECT_FALSE(game->getCutScene().isActive());
    EXPECT_EQ(game->mMode, Game::kModeViews);
    EXPECT_FALSE(uiBlocked());
    // The view effects stop with it.
    EXPECT_FALSE(game->getFadeOutEffect().isActive());
    EXPECT_FALSE(game->getFadeInEffect().isActive());
    EXPECT_EQ(gTasksRun, 0);
    game->update(0.0f);
    EXPECT_EQ(gTasksRun, 1);
}

TEST_F(GameCutSceneTest, AScriptQueuesItsCutSceneOnTheTopViewsScene) {
    enter("cave");
    lua_State* lua = game->getLuaState()->getState();
    ASSERT_EQ(luaL_dostring(lua, "gGame.playCutScene(9, \"ember_cut_xml\")"), 0);
    // Queued: it starts with the frame's tasks.
    EXPECT_FALSE(game->getCutScene().isActive());
    game->update(0.0f);
    ASSERT_TRUE(game->getCutScene().isActive());
    EXPECT_EQ(game->getCutScene().getViewId(), 9);
    EXPECT_EQ(game->mMode, Game::kModeCutScene);
}

TEST_F(GameCutSceneTest, ASavedCutSceneStartsAgainOnceTheTopViewIsActive) {
    game->getCutScene().setSaved(5, "ember_cut_xml");
    game->mRestoreCutScene = 1;
    game->update(0.0f);
    EXPECT_EQ(game->mRestoreCutScene, 1);
    // The top view activates with its first update; until then the restore waits.
    game->openView("cave");
    EXPECT_FALSE(game->getTopView()->isActive());
    game->update(0.0f);
    EXPECT_EQ(game->mRestoreCutScene, 0);
    ASSERT_TRUE(game->getCutScene().isActive());
    EXPECT_EQ(game->getCutScene().getViewId(), 5);
    EXPECT_EQ(std::string(game->getCutScene().getName()), "ember_cut_xml");
    EXPECT_EQ(game->mMode, Game::kModeCutScene);

    // Leaving the game gives the UI its input back; a new game ends the cut scene, whose
    // scene goes with the old views.
    game->onDeactivate();
    EXPECT_FALSE(uiBlocked());
    game->startNewGame();
    EXPECT_FALSE(game->getCutScene().isActive());
    EXPECT_EQ(game->mMode, Game::kModeViews);
}

}  // namespace
