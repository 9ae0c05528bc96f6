// The demo's story played through the real application by scripted clicks. The first puzzle
// chain: on the town's desk the key is taken and carried to the box, the box opens and
// gives the gallery key, the town's door opens after its animation and leads into the
// gallery. Every click lands on the place the world description gives, on what is drawn
// there. The game is entered through the main menu, and items are picked from the
// inventory panel with the mouse. The storeroom's hidden-object scene is played in
// game_demo_hos_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "demo_play.h"
#include "inventory.h"
#include "music_player.h"
#include "scene/scene_node.h"
#include "sound_fixture.h"
#include "sound_system/sound_manager.h"

namespace {

// The colours the world description paints (0xRRGGBB).
constexpr uint32_t kDoor = 0x8A5A2A;
constexpr uint32_t kDoorway = 0x181410;
constexpr uint32_t kTownBackground = 0x507090;
constexpr uint32_t kDesk = 0x806040;
constexpr uint32_t kKey = 0xE0C040;
constexpr uint32_t kBox = 0x6A3A18;
constexpr uint32_t kStoreroomDoor = 0x2A2018;
constexpr uint32_t kCabinet = 0x503020;
constexpr uint32_t kCabinetDoor = 0xA08060;
constexpr uint32_t kUnlitLamp = 0x404040;
constexpr uint32_t kGoal = 0xFFF0A0;
constexpr uint32_t kCaveLit = 0x5A3A1A;
constexpr uint32_t kMoth = 0xD8C8A0;
// The cut scenes' "SKIP" caption over the black bar; while the pointer is over it its colour
// and its alpha are both at 216/255.
constexpr int kCaption[3] = {255, 200, 120};
constexpr int kCaptionHovered[3] = {183, 143, 85};

class DemoPuzzleTest : public testsupport::DemoPlayTest {
protected:
    // Set before the application opens its device, so the music can be heard.
    soundtest::LoopbackDevice mLoopback;
    // What the music group sounds like now, the other groups muted.
    double musicHeard() {
        QN::SoundManager* sounds = QN::SoundManager::getInstance();
        sounds->setGroupVolume(QN::kSoundGroupSounds, 0.0f);
        sounds->setGroupVolume(QN::kSoundGroupAmbient, 0.0f);
        // The device fades a changed gain in over its first few milliseconds.
        soundtest::render(*sounds, 441);
        return soundtest::level(soundtest::render(*sounds, 4410));
    }
    // A view's state slot 0 as the scripts read it.
    std::string viewState(const char* name) { return luaValue(std::string("gGame.getViewStateS('") + name + "', 0)"); }

    // From a fresh start through the first puzzle chain into the gallery, with its checks.
    void playTheFirstChain() {
        enterGame();
        ASSERT_TRUE(settleFully("location01"));
        clickTrigger(1);
        ASSERT_TRUE(settleFully("town"));
        // The door is shut and locked; the gallery behind it cannot be reached yet.
        EXPECT_EQ(pixelUnder(5), kDoor);
        EXPECT_EQ(scenePixel(120, 200), kTownBackground);
        EXPECT_FALSE(trigger("town", 5)->isEnabled());
        EXPECT_FALSE(trigger("town", 3)->isEnabled());
        clickTrigger(5);
        ASSERT_TRUE(settleFully("town"));
        EXPECT_FALSE(story("door_opened"));

        clickTrigger(2);
        ASSERT_TRUE(settleFully("town-desk"));
        EXPECT_EQ(pixelUnder(2), kKey);
        EXPECT_EQ(pixelUnder(3), kBox);
        // Take the key: it follows the pointer and leaves the desk bare.
        clickTrigger(2);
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
        EXPECT_EQ(pixelUnder(2), kDesk);

        // Apply it to the box: the lid rises with the game busy and the ambience dipped.
        click(boxX, boxY);
        EXPECT_TRUE(mGame->isBusy());
        SG::ISceneNode* lid = node("box_lid");
        ASSERT_NE(lid, nullptr);
        EXPECT_TRUE(lid->isPlaying());
        const float shut = lid->getPosition().y;
        ASSERT_NE(QN::SoundManager::getInstancePtr(), nullptr);
        EXPECT_TRUE(QN::SoundManager::getInstancePtr()->getVolumeFilter(2).active);
        EXPECT_FALSE(key->isEnabled());
        EXPECT_FALSE(mGame->getInventory().isItemPresent("key"));
        // While it rises the way back leads nowhere.
        const std::vector<std::string> stackWhileOpening = stack();
        clickTrigger(0);
        // The box gives the key, shown in the item window until the player closes it.
        closeItemWindow();
        ASSERT_TRUE(settleFully("town-desk"));
        EXPECT_EQ(stack(), stackWhileOpening);
        EXPECT_LT(lid->getPosition().y, shut - 50.0f);
        // The key went into the box: neither the desk nor the box shows it.
        EXPECT_EQ(pixelUnder(2), kDesk);
        EXPECT_EQ(pixelUnder(3), kBox);
        EXPECT_TRUE(mGame->getInventory().isItemPresent("key"));
        EXPECT_TRUE(story("box_opened"));
        EXPECT_TRUE(trigger("town-desk", 2)->isDead());
        EXPECT_FALSE(trigger("town-desk", 2)->isEnabled());
        EXPECT_TRUE(trigger("town-desk", 3)->isDead());
        EXPECT_FALSE(trigger("town-desk", 3)->isEnabled());
        EXPECT_EQ(viewState("town-desk"), "1");
        EXPECT_TRUE(trigger("town", 5)->isEnabled());

        // Once the lid is up the same click on the way back leads to the town, where the door
        // opens after its animation and the passage is enabled.
        clickTrigger(0);
        ASSERT_TRUE(settleFully("town"));
        EXPECT_EQ(pixelUnder(5), kDoor);
        clickTrigger(5);
        EXPECT_TRUE(mGame->isBusy());
        ASSERT_TRUE(settleFully("town"));
        EXPECT_TRUE(story("door_opened"));
        EXPECT_TRUE(trigger("town", 5)->isDead());
        EXPECT_TRUE(trigger("town", 3)->isEnabled());
        EXPECT_EQ(viewState("town"), "1");
        EXPECT_EQ(pixelUnder(3), kDoorway);
        EXPECT_EQ(scenePixel(120, 200), kTownBackground);

        clickTrigger(3);
        ASSERT_TRUE(settleFully("gallery"));
        std::vector<std::string> names;
        for (HOG::View* view : mGame->getViewStack()) names.push_back(view->getName());
        EXPECT_EQ(names.back(), "gallery");
        EXPECT_TRUE(mGame->getInventory().isItemPresent("key"));
    }
    // The cut scene the lit lamp starts: it runs alone with the music dipped, between black
    // bars under its "SKIP" caption; a click on the caption moves it on by a stage, and it
    // ends by itself, the music coming back with its fade-in.
    void playTheLampsCutScene() {
        const HOG::CutScene& cut = mGame->getCutScene();
        ASSERT_TRUE(cut.isActive());
        EXPECT_EQ(mGame->mMode, HOG::Game::kModeCutScene);
        EXPECT_EQ(std::string(cut.getName()), "cave_lamp_cut_scene_xml");
        EXPECT_EQ(cut.getViewId(), view("cave")->getId());
        EXPECT_EQ(cut.getStageCount(), 3);
        EXPECT_EQ(cut.getTargetCount(), 2);
        QN::SoundManager* sounds = QN::SoundManager::getInstancePtr();
        const QN::SoundManager::VolumeFilter& music = sounds->getVolumeFilter(QN::kSoundGroupMusic);
        // A second into its first stage the light is coming up between the bars.
        for (int i = 0; i < 60; ++i) frame(10, 10, false);
        EXPECT_LT(cut.getElapsed(), 2.0f);
        EXPECT_TRUE(music.active);
        EXPECT_FLOAT_EQ(sounds->getGroupVolume(QN::kSoundGroupMusic), 0.0f);
        ASSERT_TRUE(sounds->isInitialized());
        EXPECT_GE(mGame->getMusicPlayer().getCurrentTrack(), 0);
        EXPECT_LT(musicHeard(), 0.001);
        EXPECT_EQ(scenePixel(20, 40), 0x000000u);
        EXPECT_EQ(scenePixel(20, 740), 0x000000u);
        EXPECT_NE(scenePixel(20, 400), 0x000000u);
        int x = 0, y = 0;
        ASSERT_TRUE(cutSceneSkipPoint(&x, &y));
        const QN::Vector2<float>& at = cut.getCaptionPosition();
        const QN::Vector2<float>& size = cut.getCaptionSize();
        auto captionHas = [&](const int(&colour)[3]) {
            return sceneHas(static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(size.x),
                            static_cast<int>(size.y), colour, 8);
        };
        EXPECT_TRUE(captionHas(kCaption));
        // Pointed at, it darkens; pressed, it skips to the next stage.
        frame(x, y, false);
        EXPECT_TRUE(cut.isCaptionHovered());
        EXPECT_TRUE(captionHas(kCaptionHovered));
        EXPECT_FALSE(captionHas(kCaption));
        frame(x, y, true);
        EXPECT_EQ(cut.getCurrentStage(), 1);
        EXPECT_GE(cut.getElapsed(), 2.0f);
        EXPECT_LT(cut.getElapsed(), 2.1f);
        frame(x, y, false);
        frame(10, 10, false);
        const float heard = music.savedVolume;
        ASSERT_TRUE(playUntil([&] { return mGame->mMode == HOG::Game::kModeViews; }, 400));
        EXPECT_FALSE(cut.isActive());
        EXPECT_TRUE(music.active);
        EXPECT_TRUE(playUntil([&] { return !music.active; }, 240));
        EXPECT_FLOAT_EQ(sounds->getGroupVolume(QN::kSoundGroupMusic), heard);
        EXPECT_GT(musicHeard(), 0.01);
    }
};

// The first puzzle chain, then the rest of the story: the gallery's cabinet, the cave the
// cabinet opens, and its lamp lit with the oil can, the goal.
TEST_F(DemoPuzzleTest, FromAFreshStartThroughTheFirstChainTheGalleryAndTheCaveToTheGoal) {
    playTheFirstChain();
    ASSERT_FALSE(HasFatalFailure());
    // The way into the storeroom is drawn where it is clicked.
    EXPECT_EQ(pixelUnder(1), kStoreroomDoor);

    // The cabinet wants the gallery key: a plain click does nothing, the key opens it.
    EXPECT_EQ(pixelUnder(2), kCabinetDoor);
    clickTrigger(2);
    ASSERT_TRUE(settleFully("gallery"));
    EXPECT_FALSE(trigger("gallery", 2)->isDead());
    EXPECT_FALSE(trigger("forest", 1)->isEnabled());
    select("key");
    clickTrigger(2);
    // The cabinet gives the oil can.
    closeItemWindow();
    ASSERT_TRUE(settleFully("gallery"));
    EXPECT_TRUE(trigger("gallery", 2)->isDead());
    EXPECT_FALSE(mGame->getInventory().isItemPresent("key"));
    EXPECT_TRUE(mGame->getInventory().isItemPresent("oil_can"));
    EXPECT_EQ(viewState("gallery"), "1");
    EXPECT_TRUE(trigger("forest", 1)->isEnabled());
    EXPECT_LT(node("cabinet_door")->getScaleX(), 0.5f);
    EXPECT_EQ(pixelUnder(2), kCabinet);

    // Through the town into the forest, whose cave is open now and whose mine stays shut.
    clickTrigger(0);
    ASSERT_TRUE(settleFully("town"));
    clickTrigger(1);
    ASSERT_TRUE(settleFully("forest"));
    EXPECT_TRUE(trigger("forest", 2)->isDead());
    clickTrigger(1);
    ASSERT_TRUE(settleFully("cave"));
    EXPECT_EQ(pixelUnder(1), kUnlitLamp);
    EXPECT_FALSE(story("done"));
    select("oil_can");
    clickTrigger(1);
    // The story lights the goal and plays its swelling.
    SG::ISceneNode* goal = node("goal");
    ASSERT_NE(goal, nullptr);
    EXPECT_TRUE(playUntil([&] { return goal->isPlaying() && goal->getScaleY() < 1.0f; }, 600));
    playTheLampsCutScene();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settleFully("cave"));
    EXPECT_TRUE(playUntil([&] { return goal->getScaleY() >= 1.0f; }, 600));
    EXPECT_TRUE(story("done"));
    EXPECT_EQ(viewState("cave"), "1");
    EXPECT_TRUE(trigger("cave", 1)->isDead());
    // The can has uses left.
    EXPECT_TRUE(mGame->getInventory().isItemPresent("oil_can"));
    EXPECT_EQ(pixelUnder(1), kGoal);
    // The swelling played to its end.
    EXPECT_TRUE(goal->isEnabled());
    EXPECT_FLOAT_EQ(goal->getScaleY(), 1.0f);
    // The cut scene left the light and the moth as it ended them.
    EXPECT_EQ(scenePixel(20, 400), kCaveLit);
    EXPECT_EQ(scenePixel(718, 212), kMoth);
    // The game goes on taking the player's clicks: the way back out of the cave.
    clickTrigger(0);
    ASSERT_TRUE(settleFully("forest"));
}

}  // namespace
