// The demo's first puzzle chain played through the real application by scripted clicks: on
// the town's desk the key is taken and carried to the box, the box opens and gives the
// gallery key, the town's door opens after its animation and leads into the gallery.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app_state_manager.h"
#include "game.h"
#include "game_app_fixture.h"
#include "game_lua_state.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view_effect.h"
#include "game_state/view.h"
#include "game_state/view_factory.h"
#include "inventory.h"
#include "scene/scene_node.h"
#include "sound_system/sound_manager.h"
#include "user_data_folder.h"

namespace {

// The colours the world description paints (0xRRGGBB).
constexpr uint32_t kDoor = 0x8A5A2A;
constexpr uint32_t kDoorway = 0x181410;
constexpr uint32_t kTownBackground = 0x507090;

class DemoPuzzleTest : public testsupport::GameAppTest {
protected:
    void frame(int x, int y, bool down) {
        mSource.frame.x = x;
        mSource.frame.y = y;
        mSource.frame.button0 = down;
        // The streamer's pass runs here too, so a view's loading never waits on its sleep.
        mGame->getViewStreamer().runPass();
        mApp->update();
        mApp->render();
        // Frames are spaced so that fades and animations advance; every wait is bounded in frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Frames until the top view is the named one, loaded, active, the game not busy and the
    // view's fade-in over, so its pixels are its own.
    bool settleOn(const char* name) {
        for (int i = 0; i < 600; ++i) {
            frame(10, 10, false);
            HOG::View* top = mGame->getTopView();
            if (top != nullptr && std::string(top->getName()) == name && top->isLoaded() && top->isActive() &&
                !mGame->isBusy() && mGame->getTaskManager().getTaskCount() == 0 && fadedIn()) {
                return true;
            }
        }
        return false;
    }
    bool fadedIn() {
        const HOG::ViewFadeInEffect& fade = mGame->getFadeInEffect();
        return !fade.isActive() || fade.getElapsed() >= fade.getDuration();
    }
    void click(int x, int y) {
        frame(x, y, true);
        frame(x, y, false);
    }
    // Where a trigger of the top view lies on the screen.
    void triggerPoint(int triggerId, int* x, int* y) {
        HOG::View* view = mGame->getTopView();
        ASSERT_NE(view, nullptr);
        HOG::IBaseAreaTrigger* trigger = view->findTrigger(triggerId);
        ASSERT_NE(trigger, nullptr) << triggerId;
        const QN::Vector2<float> p = view->getTransform().transform(HOG::View::getTriggerCenter(view, trigger));
        *x = static_cast<int>(p.x);
        *y = static_cast<int>(p.y);
    }
    void clickTrigger(int triggerId) {
        int x = 0, y = 0;
        triggerPoint(triggerId, &x, &y);
        click(x, y);
    }
    HOG::IBaseAreaTrigger* trigger(const char* view, int id) {
        HOG::View* found = mGame->getViewFactory()->findView(view);
        return found != nullptr ? found->findTrigger(id) : nullptr;
    }
    // What a Lua expression gives in the game's state: a story field, a view's state slot.
    double lua(const std::string& expression) {
        lua_State* state = mGame->getLuaState()->getState();
        EXPECT_EQ(luaL_dostring(state, ("return " + expression).c_str()), 0) << expression;
        const double value = lua_isboolean(state, -1) ? (lua_toboolean(state, -1) ? 1.0 : 0.0) : lua_tonumber(state, -1);
        lua_pop(state, 1);
        return value;
    }
    bool story(const char* field) { return lua(std::string("demo_world.story.") + field) != 0.0; }
    int viewState(const char* view) { return static_cast<int>(lua(std::string("gGame.getViewStateS('") + view + "', 0)")); }
    SG::ISceneNode* node(const char* name) {
        HOG::View* top = mGame->getTopView();
        return top != nullptr && top->getScene() != nullptr ? SG::findNode(name, top->getScene()) : nullptr;
    }

    testfiles::UserDataFolder mHome;
    HOG::Game* mGame = nullptr;
};

TEST_F(DemoPuzzleTest, TakeTheKeyCarryItToTheBoxOpenItThenTheDoorLeadsIntoTheGallery) {
    ASSERT_TRUE(mHome.made());
    mApp->onInit();
    HOG::AppStateManager::getInstance()->setState("Game");
    mGame = HOG::Game::getInstance();
    ASSERT_NE(mGame, nullptr);
    ASSERT_TRUE(settleOn("location01"));
    clickTrigger(1);
    ASSERT_TRUE(settleOn("town"));
    // The door is shut and locked; the gallery behind it cannot be reached yet.
    EXPECT_EQ(scenePixel(120, 380), kDoor);
    EXPECT_EQ(scenePixel(120, 200), kTownBackground);
    EXPECT_FALSE(trigger("town", 5)->isEnabled());
    EXPECT_FALSE(trigger("town", 3)->isEnabled());
    clickTrigger(5);
    ASSERT_TRUE(settleOn("town"));
    EXPECT_FALSE(story("door_opened"));

    clickTrigger(2);
    ASSERT_TRUE(settleOn("town-desk"));
    // Take the key: it follows the pointer.
    clickTrigger(2);
    EXPECT_EQ(mGame->mTakenObjectId, 2);
    EXPECT_TRUE(story("key_taken"));
    SG::ISceneNode* key = node("desk_key");
    ASSERT_NE(key, nullptr);
    int boxX = 0, boxY = 0;
    triggerPoint(3, &boxX, &boxY);
    const QN::Vector2<float> before = key->getWorldPosition();
    frame(boxX - 40, boxY - 40, false);
    frame(boxX, boxY, false);
    const QN::Vector2<float> carried = key->getWorldPosition();
    EXPECT_GT((carried - before).length(), 50.0f);

    // Apply it to the box: the lid rises with view changes locked and the ambience dipped.
    click(boxX, boxY);
    EXPECT_EQ(mGame->mTakenObjectId, -1);
    EXPECT_EQ(mGame->mViewChangeLock, 1);
    EXPECT_TRUE(mGame->isBusy());
    SG::ISceneNode* lid = node("box_lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_TRUE(lid->isPlaying());
    const float shut = lid->getPosition().y;
    ASSERT_NE(QN::SoundManager::getInstancePtr(), nullptr);
    EXPECT_TRUE(QN::SoundManager::getInstancePtr()->getVolumeFilter(2).active);
    EXPECT_FALSE(key->isEnabled());
    EXPECT_FALSE(mGame->getInventory().isItemPresent("key"));
    ASSERT_TRUE(settleOn("town-desk"));
    EXPECT_EQ(mGame->mViewChangeLock, 0);
    EXPECT_LT(lid->getPosition().y, shut - 50.0f);
    EXPECT_TRUE(mGame->getInventory().isItemPresent("key"));
    EXPECT_TRUE(story("box_opened"));
    EXPECT_TRUE(trigger("town-desk", 2)->isDead());
    EXPECT_FALSE(trigger("town-desk", 2)->isEnabled());
    EXPECT_TRUE(trigger("town-desk", 3)->isDead());
    EXPECT_FALSE(trigger("town-desk", 3)->isEnabled());
    EXPECT_EQ(viewState("town-desk"), 1);
    EXPECT_TRUE(trigger("town", 5)->isEnabled());

    // Back in the town the door opens after its animation and the passage is enabled.
    clickTrigger(0);
    ASSERT_TRUE(settleOn("town"));
    EXPECT_EQ(scenePixel(120, 380), kDoor);
    clickTrigger(5);
    EXPECT_TRUE(mGame->isBusy());
    ASSERT_TRUE(settleOn("town"));
    EXPECT_TRUE(story("door_opened"));
    EXPECT_TRUE(trigger("town", 5)->isDead());
    EXPECT_TRUE(trigger("town", 3)->isEnabled());
    EXPECT_EQ(viewState("town"), 1);
    EXPECT_EQ(scenePixel(120, 380), kDoorway);
    EXPECT_EQ(scenePixel(120, 200), kTownBackground);

    clickTrigger(3);
    ASSERT_TRUE(settleOn("gallery"));
    std::vector<std::string> names;
    for (HOG::View* view : mGame->getViewStack()) names.push_back(view->getName());
    EXPECT_EQ(names.back(), "gallery");
    EXPECT_TRUE(mGame->getInventory().isItemPresent("key"));
}

}  // namespace
