#include <gtest/gtest.h>

#include "config_manager.h"
#include "file_system.h"
#include "game_application.h"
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

}  // namespace
