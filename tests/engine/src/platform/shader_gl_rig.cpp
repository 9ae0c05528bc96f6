/*
 * Gives shader tests a hidden window with a GL 3.3 core context and a small offscreen RGBA8 target
 * to draw into and read back. After a successful start(), a test builds a program with link(),
 * fills textures and binds them to stages, then clears, draws a quad and reads single pixels. The
 * calls share the context's current state: start() leaves the framebuffer, vertex array and
 * viewport set, and the drawing and reading calls rely on that. stop() releases the rig's GL
 * objects, then the context and window.
 */
#include "shader_gl_rig.h"

#include <SDL.h>

#include <cstdlib>

namespace shader_test {

bool GLShaderRig::start(std::string* whyNot) {
    // Headless by default when run outside CTest.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // SDL video and the GL driver are started once and kept for the process: unloading
    // the driver would leave its one-time allocations unreachable, reading as leaks.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *whyNot = std::string("no SDL video: ") + SDL_GetError();
            return false;
        }
        // SDL counts loads of the GL library, and each GL window holds one. This extra load keeps
        // the count above zero when stop() destroys the window.
        SDL_GL_LoadLibrary(nullptr);
    }
    // SDL reads these attributes while creating the window and context, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window = SDL_CreateWindow("shader test", 0, 0, kSize, kSize,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        *whyNot = std::string("no GL window: ") + SDL_GetError();
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        *whyNot = std::string("no GL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        return false;
    }
    // Stored before anything below can fail, because stop() does its cleanup through these
    // members.
    mWindow = window;
    mContext = context;
    SDL_GL_MakeCurrent(window, context);

    // The macro expands once per listed function. A null result only sets the flag, so the whole
    // table is filled before the check.
    bool missing = false;
#define SHADER_TEST_LOAD(type, name)                                               \
    mGl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));          \
    if (mGl.name == nullptr) missing = true;
    SHADER_TEST_GL_FUNCTIONS(SHADER_TEST_LOAD)
#undef SHADER_TEST_LOAD
    if (missing) {
        *whyNot = "GL functions missing";
        stop();
        return false;
    }

    mGl.GenTextures(1, &mTarget);
    mGl.BindTexture(GL_TEXTURE_2D, mTarget);
    mGl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    mGl.GenFramebuffers(1, &mFramebuffer);
    mGl.BindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    mGl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTarget, 0);
    // Completeness depends on the attached texture having storage, which is why TexImage2D ran
    // first with a null pointer: it allocates the pixels without filling them.
    if (mGl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *whyNot = "framebuffer incomplete";
        stop();
        return false;
    }
    mGl.Viewport(0, 0, kSize, kSize);
    mGl.GenVertexArrays(1, &mVertexArray);
    mGl.BindVertexArray(mVertexArray);
    mGl.GenBuffers(1, &mBuffer);
    mGl.BindBuffer(GL_ARRAY_BUFFER, mBuffer);
    // Records the buffer bound at this moment in the vertex array, so mBuffer must already be
    // bound. Each vertex is four tightly packed floats, 16 bytes, starting at offset 0.
    mGl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    mGl.EnableVertexAttribArray(0);
    mGl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    mGl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

// Does nothing without a context, so it can be called twice or after a failed start(). GL names
// can only be deleted while their context is current, hence the order here.
void GLShaderRig::stop() {
    if (mContext == nullptr) return;
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(mWindow), static_cast<SDL_GLContext>(mContext));
    if (mGl.DeleteTextures != nullptr) {
        for (unsigned t : mTextures) mGl.DeleteTextures(1, &t);
        if (mTarget != 0) mGl.DeleteTextures(1, &mTarget);
        if (mFramebuffer != 0) mGl.DeleteFramebuffers(1, &mFramebuffer);
        if (mBuffer != 0) mGl.DeleteBuffers(1, &mBuffer);
        if (mVertexArray != 0) mGl.DeleteVertexArrays(1, &mVertexArray);
    }
    mTextures.clear();
    mTarget = mFramebuffer = mBuffer = mVertexArray = 0;
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
    SDL_DestroyWindow(static_cast<SDL_Window*>(mWindow));
    mContext = nullptr;
    mWindow = nullptr;
}

static std::string shaderLog(const GLFunctions& gl, GLuint shader) {
    char text[4096] = {};
    gl.GetShaderInfoLog(shader, sizeof text, nullptr, text);
    return text;
}

// Returns 0 on failure and appends the reason to log, keeping what was there. Both shaders are
// compiled even if the first fails, so one call reports errors from both. The rig keeps no record
// of the program, and the caller still has to make it current before drawing.
unsigned GLShaderRig::link(const std::string& vertex, const std::string& fragment, std::string* log) {
    const std::string* sources[2] = {&vertex, &fragment};
    const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    GLuint program = mGl.CreateProgram();
    GLuint shaders[2] = {0, 0};
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        shaders[i] = mGl.CreateShader(kinds[i]);
        const char* text = sources[i]->c_str();
        mGl.ShaderSource(shaders[i], 1, &text, nullptr);
        mGl.CompileShader(shaders[i]);
        GLint compiled = 0;
        mGl.GetShaderiv(shaders[i], GL_COMPILE_STATUS, &compiled);
        if (!compiled) {
            *log += (i == 0 ? "vertex: " : "fragment: ") + shaderLog(mGl, shaders[i]) + "\n" +
                    *sources[i];
            ok = false;
        }
        mGl.AttachShader(program, shaders[i]);
    }
    if (ok) {
        mGl.LinkProgram(program);
        GLint linked = 0;
        mGl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char text[4096] = {};
            mGl.GetProgramInfoLog(program, sizeof text, nullptr, text);
            *log += std::string("link: ") + text;
            ok = false;
        }
    }
    // A shader that is still attached is only marked for deletion; it goes away with the program.
    for (GLuint s : shaders) mGl.DeleteShader(s);
    if (!ok) {
        mGl.DeleteProgram(program);
        return 0;
    }
    return program;
}

// Expects rgba to hold width * height * 4 bytes, so a 2 by 2 texture needs 16. The rig owns the
// result and deletes it in stop().
unsigned GLShaderRig::texture(int width, int height, const std::vector<std::uint8_t>& rgba) {
    GLuint t = 0;
    mGl.GenTextures(1, &t);
    // A unit no test samples, so creating a texture leaves the stages as they are.
    mGl.ActiveTexture(GL_TEXTURE0 + kUploadUnit);
    mGl.BindTexture(GL_TEXTURE_2D, t);
    mGl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   rgba.data());
    // The default minifying filter needs mipmaps, and with only level 0 uploaded the texture would
    // be incomplete. Nearest filtering also returns exact texels, without blending neighbours.
    mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    mGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    mGl.ActiveTexture(GL_TEXTURE0);
    mTextures.push_back(t);
    return t;
}

void GLShaderRig::bindTexture(int stage, unsigned texture) {
    mGl.ActiveTexture(GL_TEXTURE0 + stage);
    mGl.BindTexture(GL_TEXTURE_2D, texture);
    mGl.ActiveTexture(GL_TEXTURE0);
}

void GLShaderRig::clear(float r, float g, float b, float a) {
    mGl.ClearColor(r, g, b, a);
    mGl.Clear(GL_COLOR_BUFFER_BIT);
}

// The corners go to attribute 0 unchanged as (x, y, 0.5, 1), so with a vertex shader that passes
// them through, -1, -1, 1, 1 covers the whole target. The two triangles share the diagonal from
// (x1, y0) to (x0, y1) and wind the same way.
void GLShaderRig::drawQuad(float x0, float y0, float x1, float y1) {
    const float v[] = {x0, y0, 0.5f, 1.0f, x1, y0, 0.5f, 1.0f, x0, y1, 0.5f, 1.0f,
                       x1, y0, 0.5f, 1.0f, x1, y1, 0.5f, 1.0f, x0, y1, 0.5f, 1.0f};
    mGl.BindBuffer(GL_ARRAY_BUFFER, mBuffer);
    mGl.BufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
    mGl.DrawArrays(GL_TRIANGLES, 0, 6);
}

// GL counts rows from the bottom, so (0, 0) is the lower left pixel. The read waits for earlier
// drawing to finish.
Pixel GLShaderRig::readPixel(int x, int y) {
    std::uint8_t p[4] = {};
    mGl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace shader_test
