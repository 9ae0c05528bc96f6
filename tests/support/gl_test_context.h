#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gl_context.h"
#include "platform/render_device.h"

// OpenGL for tests: SDL's offscreen video driver (EGL on Mesa's llvmpipe) unless the
// environment already names a driver. Tests skip with the reason when no context can be had.
class GLTestContext {
public:
    // A hidden window of width x height with a current 3.3 core context.
    bool create(int width, int height, std::string& why);
    QN::platform::GLContext& context() { return mContext; }

    // A render device with its own hidden window and a back buffer of width x height.
    static std::unique_ptr<QN::platform::RenderDevice> createDevice(
        int width, int height, std::string& why,
        QN::platform::VertexProcessing processing = QN::platform::VertexProcessing::Hardware);

private:
    QN::platform::GLContext mContext;
};

// Skips the current test (or fixture) when the context cannot be created.
#define QN_REQUIRE_GL_CONTEXT(testContext, width, height)                                  \
    do {                                                                                   \
        std::string qnWhy;                                                                 \
        if (!(testContext).create((width), (height), qnWhy)) {                             \
            GTEST_SKIP() << "No OpenGL 3.3 core context (offscreen EGL): " << qnWhy;       \
        }                                                                                  \
    } while (0)
