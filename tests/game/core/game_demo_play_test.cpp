// The demo played through the real application: from "town" to "forest" and back through
// their transitions, clicked through the scripted input source, with the fades.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app_state_manager.h"
#include "game.h"
#include "game_app_fixture.h"
#include "game_state/view.h"
#include "game_state/view_factory.h"
#include "user_data_folder.h"

namespace {

class Recorder : public HOG::GameMessageListener {
public:
    void onMessage(const HOG::GameMessage& message) override { types.push_back(message.type); }
    int count(int type) const {
        int n = 0;
        for (int seen : types) n += seen == type ? 1 : 0;
        return n;
    }
    std::vector<int> types;
};

class DemoPlayTest : public testsupport::GameAppTest {
protected:
    void frame(int x, int y, bool down) {
        mSource.frame.x = x;
        mSource.frame.y = y;
        mSource.frame.button0 = down;
        // The streamer's pass runs here too, so a view's loading never waits on its sleep.
        mGame->getViewStreamer().runPass();
        mApp->update();
        mApp->render();
        // Frames are spaced so that the fades advance; every wait below is bounded in frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Frames until the top view is the named one, loaded, active and the game not busy.
    bool settleOn(const char* name) {
        for (int i = 0; i < 600; ++i) {
            frame(10, 10, false);
            HOG::View* top = mGame->getTopView();
            if (top != nullptr && std::string(top->getName()) == name && top->isLoaded() && top->isActive() &&
                !mGame->isBusy() && mGame->getTaskManager().getTaskCount() == 0) {
                return true;
            }
        }
        return false;
    }
    void click(int x, int y) {
        frame(x, y, true);
        frame(x, y, false);
    }
    std::vector<std::string> stack() {
        std::vector<std::string> names;
        for (HOG::View* view : mGame->getViewStack()) names.push_back(view->getName());
        return names;
    }

    testfiles::UserDataFolder mHome;
    HOG::Game* mGame = nullptr;
};

TEST_F(DemoPlayTest, TownToForestAndBackThroughTheTransitionsWithTheFades) {
    ASSERT_TRUE(mHome.made());
    mApp->onInit();
    HOG::AppStateManager::getInstance()->setState("Game");
    mGame = HOG::Game::getInstance();
    ASSERT_NE(mGame, nullptr);
    ASSERT_TRUE(settleOn("location01"));
    mGame->openView("town");
    ASSERT_TRUE(settleOn("town"));
    Recorder recorder;
    mGame->getDispatcher().addListener(&recorder);

    // The transition on the right of the town leads to the forest, after the fade out.
    click(1250, 420);
    EXPECT_TRUE(mGame->isBusy());
    ASSERT_TRUE(settleOn("forest"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town", "forest"}));
    EXPECT_EQ(recorder.count(HOG::GMT_ACTIVE_VIEW_CHANGED), 1);
    EXPECT_EQ(recorder.count(HOG::GMT_VIEW_DEACTIVATED), 1);
    EXPECT_EQ(recorder.count(HOG::GMT_VIEW_ACTIVATED), 1);
    EXPECT_FALSE(mGame->getViewFactory()->findView("town")->isActive());

    // The way back on the left of the forest.
    recorder.types.clear();
    click(100, 420);
    ASSERT_TRUE(settleOn("town"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town", "forest", "town"}));
    EXPECT_EQ(recorder.count(HOG::GMT_ACTIVE_VIEW_CHANGED), 1);
    EXPECT_FALSE(mGame->getViewFactory()->findView("forest")->isActive());
    mGame->getDispatcher().removeListener(&recorder);
}

}  // namespace
