/*
 * Resolves the GL entry points and manages the life of a core context together with the window it
 * draws to. create() starts the video subsystem, sets the attributes, picks or makes the window,
 * then creates the context and makes it current, so GLApi::load can follow it. A failed step
 * returns false with SDL's text and leaves the object empty. destroy() undoes all this except the
 * subsystem and library reference, which stay for the process.
 */
#include "platform/gl_context.h"

#include <SDL2/SDL.h>

#include "platform/gl_api.h"

namespace QN::platform {

bool GLApi::load(const char*& missing) {
// Stops at the first name that does not resolve, leaving the later pointers untouched. missing
// points to a string literal, so it stays valid after the return.
#define QN_GL_LOAD(type, name)                                             \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));      \
    if (name == nullptr) {                                                 \
        missing = "gl" #name;                                              \
        return false;                                                      \
    }
    QN_GL_FUNCTIONS(QN_GL_LOAD)
#undef QN_GL_LOAD
    return true;
}

GLContext::~GLContext() { destroy(); }

bool GLContext::initVideo(std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    // SDL unloads the GL library with the last GL window; one reference of our own keeps
    // the driver (and what it keeps for the process) loaded until exit.
    static bool libraryLoaded = false;
    // A failure here is not reported; the flag stays false, so the next call tries again.
    if (!libraryLoaded && SDL_GL_LoadLibrary(nullptr) == 0) libraryLoaded = true;
    return true;
}

bool GLContext::create(WindowHandle window, int width, int height, GLContextTier tier, std::string& error,
                       const GLSurfaceRequest& surface) {
    // Lets one object be created repeatedly, for example once per tier until one succeeds.
    destroy();
    if (!initVideo(error)) return false;
    // SDL's attributes are global to the process: without the reset, a looser tier would inherit
    // the accelerated or forward-compatible request of an earlier try. They must be set before the
    // window is created, which fixes its pixel format.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window's own framebuffer is the device's back buffer: it carries the depth,
    // stencil and alpha that the back buffer is asked for.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, surface.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, surface.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, surface.alphaBits);
    if (tier != GLContextTier::Any) SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
    if (tier == GLContextTier::AcceleratedForwardCompatible) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    }

    if (window == nullptr) {
        // A zero or negative size becomes 1, so 0 x 600 gives a 1 x 600 window.
        mWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width > 0 ? width : 1,
                                   height > 0 ? height : 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (mWindow == nullptr) {
            error = SDL_GetError();
            return false;
        }
        mOwnsWindow = true;
    } else {
        mWindow = sdlWindow(window);
        mOwnsWindow = false;
    }
    mContext = SDL_GL_CreateContext(mWindow);
    if (mContext == nullptr) {
        error = SDL_GetError();
        destroy();
        return false;
    }
    if (SDL_GL_MakeCurrent(mWindow, mContext) != 0) {
        error = SDL_GetError();
        destroy();
        return false;
    }
    return true;
}

void GLContext::destroy() {
    if (mContext != nullptr) {
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_GL_DeleteContext(mContext);
        mContext = nullptr;
    }
    // A window passed in by the caller is only forgotten, never destroyed.
    if (mOwnsWindow && mWindow != nullptr) SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
    mOwnsWindow = false;
}

bool GLContext::makeCurrent() { return mContext != nullptr && SDL_GL_MakeCurrent(mWindow, mContext) == 0; }

GLSurfaceRequest GLContext::windowSurface() const {
    GLSurfaceRequest out;
    if (mContext == nullptr) return out;
    int value = 0;
    // SDL answers from the current context, so this one must be current. A failed query leaves its
    // field at 0.
    if (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &value) == 0) out.depthBits = value;
    if (SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &value) == 0) out.stencilBits = value;
    if (SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &value) == 0) out.alphaBits = value;
    return out;
}

void GLContext::swap() {
    if (mContext != nullptr) SDL_GL_SwapWindow(mWindow);
}

void* GLContext::procAddress(const char* name) const { return SDL_GL_GetProcAddress(name); }

}  // namespace QN::platform
