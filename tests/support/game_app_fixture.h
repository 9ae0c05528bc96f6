#pragma once

// The real game application on the built media folder, on the offscreen GL device and a
// scripted input source: the set-up that end-to-end tests play the demo with.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/config_manager.h"
#include "content_io/file_system.h"
#include "game_application.h"
#include "gl_test_context.h"
#include "input/input_manager.h"
#include "drawing/render_system.h"
#include "scripted_input_source.h"
#include "drawing/texture.h"
#include "video/video_player.h"
#include "video/video_surface.h"

namespace testsupport {

class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!GLTestContext::createDevice(16, 16, why)) QN_SKIP_OR_FAIL_WITHOUT_GL(why);
        QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
        mApp = new GameApplication();
        QN::InputManager::getInstance()->setSource(&mSource);
        // A window of the workspace's size: the scene texture is the whole workspace.
        const QN::Vector2<int> resolution = QN::ConfigManager::getInstance()->getCurrentPlatform()->resolution;
        mApp->mWindowInfo->mWndWidth = resolution.x;
        mApp->mWindowInfo->mWndHeight = resolution.y;
        mApp->initDevices();
        mRender = QN::RenderSystem::getInstancePtr();
        ASSERT_NE(mRender, nullptr);
        ASSERT_NE(mRender->getDevice(), nullptr);
        // The tests look at frames after they are presented, without the cursor: in the
        // scene texture, which a frame drawn straight into the window leaves behind.
        mRender->setSceneTextureForced(true);
    }
    void TearDown() override {
        if (mApp != nullptr) {
            mApp->terminate();
            delete mApp;
            mApp = nullptr;
        }
    }
    // One pixel of the scene texture as 0xRRGGBB (0xDEADBEEF when it cannot be read).
    uint32_t scenePixel(int x, int y) {
        std::vector<uint32_t> out;
        QN::platform::Surface* surface = mRender->getSceneTexture()->getHandle()->getSurfaceLevel(0);
        EXPECT_TRUE(mRender->getDevice()->readPixels(surface, x, y, 1, 1, out));
        return out.empty() ? 0xDEADBEEFu : (out[0] & 0x00FFFFFFu);
    }

    // Whether each channel of 0xRRGGBB is within tolerance of the expected one.
    static bool rgbNear(uint32_t rgb, const int (&expected)[3], int tolerance) {
        const int got[3] = {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                            static_cast<int>(rgb & 0xFF)};
        for (int i = 0; i < 3; ++i) {
            if (std::abs(got[i] - expected[i]) > tolerance) return false;
        }
        return true;
    }
    // Whether any pixel of the scene texture's rectangle is within tolerance of the colour.
    bool sceneHas(int x, int y, int width, int height, const int (&colour)[3], int tolerance) {
        std::vector<uint32_t> out;
        QN::platform::Surface* surface = mRender->getSceneTexture()->getHandle()->getSurfaceLevel(0);
        if (!mRender->getDevice()->readPixels(surface, x, y, width, height, out)) return false;
        for (uint32_t pixel : out) {
            if (rgbNear(pixel & 0x00FFFFFFu, colour, tolerance)) return true;
        }
        return false;
    }

    // Where a player presses to skip the movie playing now: the middle of its skip label,
    // once the player has laid the label out. False while no movie shows one.
    bool movieSkipPoint(int* x, int* y) {
        QN::VideoPlayer* player = mApp->getVideoPlayer();
        const int current = player != nullptr ? player->getCurrentIndex() : -1;
        if (current < 0) return false;
        const QN::VideoPlayer::Movie& movie = player->getMovie(current);
        if (movie.labelSize.x <= 0.0f || movie.labelPosition.x <= 0.0f) return false;
        *x = static_cast<int>(movie.labelPosition.x + movie.labelSize.x / 2.0f);
        *y = static_cast<int>(movie.labelPosition.y + movie.labelSize.y / 2.0f);
        return true;
    }

    // The movie playing now holds still on its own clock, so only a press on its label
    // ends it however slowly the frames run. False while none has started.
    bool holdMovieClock() {
        QN::VideoPlayer* player = mApp->getVideoPlayer();
        const int current = player != nullptr ? player->getCurrentIndex() : -1;
        QN::VideoSurface* surface = current >= 0 ? player->getMovie(current).surface : nullptr;
        if (surface == nullptr) return false;
        surface->setClockSource([] { return 0.0; });
        return true;
    }

    GameApplication* mApp = nullptr;
    QN::RenderSystem* mRender = nullptr;
    ScriptedInputSource mSource;
};

}  // namespace testsupport
