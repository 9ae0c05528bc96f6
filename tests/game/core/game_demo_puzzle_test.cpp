// The demo's first puzzle chain played through the real application by scripted clicks: on
// the town's desk the key is taken and carried to the box, the box opens and gives the
// gallery key, the town's door opens after its animation and leads into the gallery. Played
// on the fixed game clock with the view streamer's thread loading the views.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "demo_play.h"
#include "game.h"
#include "game_lua_state.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view_effect.h"
#include "game_state/view.h"
#include "game_state/view_factory.h"
#include "inventory.h"
#include "scene/scene_node.h"
#include "sound_system/sound_manager.h"

namespace {

// The colours the world description paints (0xRRGGBB).
constexpr uint32_t kDoor = 0x8A5A2A;
constexpr uint32_t kDoorway = 0x181410;
constexpr uint32_t kTownBackground = 0x507090;

class DemoPuzzleTest : public testsupport::DemoPlayTest {
protected:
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
};

TEST_F(DemoPuzzleTest, TakeTheKeyCarryItToTheBoxOpenItThenTheDoorLeadsIntoTheGallery) {
    enterGame();
    clickTrigger(1);
    ASSERT_TRUE(settleOnFadedIn("town"));
    // The door is shut and locked; the gallery behind it cannot be reached yet.
    EXPECT_EQ(scenePixel(120, 380), kDoor);
    EXPECT_EQ(scenePixel(120, 200), kTownBackground);
    EXPECT_FALSE(trigger("town", 5)->isEnabled());
    EXPECT_FALSE(trigger("town", 3)->isEnabled());
    clickTrigger(5);
    ASSERT_TRUE(settleOnFadedIn("town"));
    EXPECT_FALSE(story("door_opened"));

    clickTrigger(2);
    ASSERT_TRUE(settleOnFadedIn("town-desk"));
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
    ASSERT_TRUE(settleOnFadedIn("town-desk"));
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
    ASSERT_TRUE(settleOnFadedIn("town"));
    EXPECT_EQ(scenePixel(120, 380), kDoor);
    clickTrigger(5);
    EXPECT_TRUE(mGame->isBusy());
    ASSERT_TRUE(settleOnFadedIn("town"));
    EXPECT_TRUE(story("door_opened"));
    EXPECT_TRUE(trigger("town", 5)->isDead());
    EXPECT_TRUE(trigger("town", 3)->isEnabled());
    EXPECT_EQ(viewState("town"), 1);
    EXPECT_EQ(scenePixel(120, 380), kDoorway);
    EXPECT_EQ(scenePixel(120, 200), kTownBackground);

    clickTrigger(3);
    ASSERT_TRUE(settleOnFadedIn("gallery"));
    EXPECT_EQ(stack().back(), "gallery");
    EXPECT_TRUE(mGame->getInventory().isItemPresent("key"));
}

}  // namespace
