#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gl_context.h"
#include "platform/render_device.h"
#include "required_tools.h"

// OpenGL for tests: SDL's offscreen video driver (EGL on Mesa's llvmpipe) unless the
// environment already names a driver.
class GLTestContext {
public:
    // A hidden window of width x height with a current 3.3 core context.
    bool create(int width, int height, std::string& why);
    QN::platform::GLContext& context() { return mContext; }

    // A render device with its own hidden window and a back buffer of width x height.
    static std::unique_ptr<QN::platform::RenderDevice> createDevice(
        int width, int height, std::string& why,
        QN::platform::VertexProcessing processing = QN::platform::VertexProcessing::Hardware);

    // QN_REQUIRE_GL=1 (the test script sets it): a drawing test without GL fails, so a
    // broken driver cannot pass as skipped tests. Unset, such a test skips.
    static bool required();

private:
    QN::platform::GLContext mContext;
};

// Ends the current test (or fixture set-up) that has no GL context, with the reason: a
// failure when GL is required, a skip otherwise.
#define QN_SKIP_OR_FAIL_WITHOUT_GL(why) \
    QN_SKIP_OR_FAIL_WITHOUT("QN_REQUIRE_GL", "OpenGL 3.3 core context (offscreen EGL)", why)

// Creates the context, or ends the test as QN_SKIP_OR_FAIL_WITHOUT_GL does.
#define QN_SKIP_OR_FAIL_WITHOUT_GL_CONTEXT(testContext, width, height) \
    do {                                                               \
        std::string qnWhy;                                             \
        if (!(testContext).create((width), (height), qnWhy)) {         \
            QN_SKIP_OR_FAIL_WITHOUT_GL(qnWhy);                         \
        }                                                              \
    } while (0)
