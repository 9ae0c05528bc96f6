/*
 * Follows one window as painting passes from it to a GL context and back once that context is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "gl_test_context.h"
#include "platform/gl_context.h"
#include "platform/window_system.h"

namespace pf = QN::platform;

namespace {

// Forwards each message unchanged, so the replies tested are the window's default ones.
int64_t defaultOnly(pf::MainWindow* window, const pf::WindowMessage& message) {
    return window->defaultProcedure(message);
}

// The main window paints its black background until a device's context draws into it.
TEST(MainWindowPaint, LeftToTheDeviceOnceItsContextIsCurrent) {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    ASSERT_TRUE(pf::initVideo(error)) << error;
    pf::MainWindow window;
    ASSERT_TRUE(window.create("paint", 64, 48, &defaultOnly, error)) << error;
    EXPECT_FALSE(window.isDrawnByDevice());
    EXPECT_EQ(window.sendMessage({pf::WM_PAINT, 0, 0}), 0);

    pf::GLContext context;
    if (!context.create(window.handle(), 64, 48, pf::GLContextTier::Any, error)) {
        QN_SKIP_OR_FAIL_WITHOUT_GL("on the window: " + error);
    }
    EXPECT_TRUE(window.isDrawnByDevice());
    // The paint message must still be answered with 0 while the device draws.
    EXPECT_EQ(window.sendMessage({pf::WM_PAINT, 0, 0}), 0);
    context.destroy();
    EXPECT_FALSE(window.isDrawnByDevice());
}

}  // namespace
