#pragma once

#include <string>

#include "platform/window_handle_sdl.h"

namespace QN::platform {

// Context requests from the strictest to the loosest: an accelerated forward-compatible
// 3.3 core context, an accelerated 3.3 core context, any 3.3 core context.
enum class GLContextTier { AcceleratedForwardCompatible, Accelerated, Any };

// The depth, stencil and alpha bits of the window's own framebuffer.
struct GLSurfaceRequest {
    int depthBits = 0;
    int stencilBits = 0;
    int alphaBits = 0;
};

// One OpenGL 3.3 core context on an SDL window, optionally on a hidden window of its own.
class GLContext {
public:
    GLContext() = default;
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Starts SDL's video subsystem (once per process); false with the reason.
    static bool initVideo(std::string& error);

    // On the given window, or on a hidden window of width x height when it is null.
    bool create(WindowHandle window, int width, int height, GLContextTier tier, std::string& error,
                const GLSurfaceRequest& surface = GLSurfaceRequest());
    void destroy();
    bool makeCurrent();
    void swap();
    // What the window's framebuffer really has (what was asked may not be available).
    GLSurfaceRequest windowSurface() const;

    SDL_Window* window() const { return mWindow; }
    void* procAddress(const char* name) const;

private:
    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    bool mOwnsWindow = false;
};

}  // namespace QN::platform
