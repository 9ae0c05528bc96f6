#include <gtest/gtest.h>

#include <stdlib.h>

#include "config_manager.h"
#include "file_system.h"
#include "game_application.h"
#include "input_manager_win_mac.h"
#include "render_system.h"
#include "texture_dx8.h"
#include "texture_manager.h"
#include "scripted_input_source.h"
#include "scene/scene_globals.h"

namespace {

TEST(GameApplication, SetsTitleVertexFormatCursorAndRuntimeMode) {
    QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
    SG::runtimeMode = 0;
    GameApplication* application = new GameApplication();
    EXPECT_EQ(GameApplication::getInstancePtr(), application);
    EXPECT_EQ(application->getName(), "Quorvale: The Ember Vault \xE2\x9C\xA6");
    EXPECT_EQ(QN::ConfigManager::getInstance()->getVertexFormat(), 23);
    EXPECT_EQ(application->mWindowInfo->mCustomCursor, 1);
    EXPECT_EQ(SG::runtimeMode, 1);
    application->terminate();
    delete application;
    EXPECT_EQ(GameApplication::getInstancePtr(), nullptr);
    // Nothing resets the scene module's switch.
    EXPECT_EQ(SG::runtimeMode, 1);
}

TEST(GameApplication, EachFrameBeginsUploadsTheQueuedTexturesAndPresents) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
    GameApplication* application = new GameApplication();
    ScriptedInputSource source;
    QN::InputManager::getInstance()->setSource(&source);
    // Without devices a frame has nothing to draw into and does nothing.
    application->render();

    application->initDevices();
    QN::RenderSystem* render = QN::RenderSystem::getInstance();
    ASSERT_NE(render->getDevice(), nullptr);
    QN::Texture* texture = QN::TextureManager::getInstance()->getTexture("checker_rgba_png", "default");
    ASSERT_FALSE(texture->isReady());
    const int presents = render->getDevice()->statistics().presents;
    application->render();
    EXPECT_TRUE(texture->isReady());
    EXPECT_FALSE(render->isFrameBegun());
    application->render();
    EXPECT_EQ(render->getDevice()->statistics().presents, presents + 2);

    application->terminate();
    EXPECT_EQ(QN::RenderSystem::getInstancePtr(), nullptr);
    EXPECT_EQ(QN::TextureManager::getInstancePtr(), nullptr);
    delete application;
}

}  // namespace
