/*
 * Gives shader tests a table of GL entry points and a fixture to draw with. One macro lists the
 * functions, and GLFunctions expands it into pointer members, so GL calls go through the table
 * instead of linked symbols. A test calls start() first, since the rest needs a context, then
 * links a program, binds textures, clears, draws a quad and reads single pixels back. The context,
 * framebuffer and buffers are state shared by those calls, and stop() ends the session.
 */
#pragma once

// A small GL 3.3 core rig for drawing tests of assembled shaders: a hidden SDL window
// (offscreen driver, EGL), an 8x8 RGBA8 framebuffer, a full-screen quad and pixel
// read-back.

#include <GL/glcorearb.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace shader_test {

// Each row pairs a pointer type from glcorearb.h with the function's name without its gl prefix. A
// further GL call needs a row here; every row but the last ends in a backslash, or the list would
// be cut short there.
#define SHADER_TEST_GL_FUNCTIONS(X)                                   \
    X(PFNGLCREATESHADERPROC, CreateShader)                            \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                            \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                          \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                              \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                    \
    X(PFNGLDELETESHADERPROC, DeleteShader)                            \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                          \
    X(PFNGLATTACHSHADERPROC, AttachShader)                            \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                              \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                            \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                  \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                          \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                  \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                  \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                      \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                      \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                \
    X(PFNGLBUFFERDATAPROC, BufferData)                                \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                          \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)              \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)      \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                        \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                      \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                      \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)            \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)        \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                \
    X(PFNGLGENTEXTURESPROC, GenTextures)                              \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                              \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                          \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                        \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                          \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                              \
    X(PFNGLVIEWPORTPROC, Viewport)                                    \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                \
    X(PFNGLCLEARPROC, Clear)                                          \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                \
    X(PFNGLGETERRORPROC, GetError)

// The pointers start null and must be filled from a current context before use; calling through an
// unfilled one is undefined.
struct GLFunctions {
// The first row, for example, becomes "PFNGLCREATESHADERPROC CreateShader = nullptr;".
#define SHADER_TEST_DECLARE(type, name) type name = nullptr;
    SHADER_TEST_GL_FUNCTIONS(SHADER_TEST_DECLARE)
#undef SHADER_TEST_DECLARE
};

using Pixel = std::array<int, 4>;

// No destructor is declared, so leaving scope deletes no GL object or window; pair start() with
// stop().
class GLShaderRig {
public:
    // Side of the square target in pixels. With the viewport over the whole target a pixel spans 2
    // / 8 = 0.25 clip units, so a quad from x -1 to 0 covers columns 0 to 3.
    static constexpr int kSize = 8;
    // GL 3.3 guarantees a fragment shader at least 16 texture units, counted from 0, so unit 15
    // exists on any conforming context.
    static constexpr int kUploadUnit = 15;

    // Makes the window, context and framebuffer; false with the reason when no GL 3.3
    // core context can be had.
    bool start(std::string* whyNot);
    void stop();
    // The context pointer is the only record of being started, so it must be null whenever no
    // context exists.
    bool started() const { return mContext != nullptr; }
    // The reference points into the rig and must not outlive it.
    const GLFunctions& gl() const { return mGl; }

    // Compiles and links; 0 with the compiler's log when that fails.
    unsigned link(const std::string& vertex, const std::string& fragment, std::string* log);
    // An RGBA8 texture (rows from the top, 4 bytes a texel), nearest, clamped.
    unsigned texture(int width, int height, const std::vector<std::uint8_t>& rgba);
    void bindTexture(int stage, unsigned texture);
    void clear(float r, float g, float b, float a);
    // A quad from (x0, y0) to (x1, y1) in clip units on attribute 0, z = 0.5, w = 1.
    void drawQuad(float x0, float y0, float x1, float y1);
    Pixel readPixel(int x, int y);

private:
    GLFunctions mGl;
    // Kept as void* so that users of this header need no SDL headers.
    void* mWindow = nullptr;
    void* mContext = nullptr;
    // GL reserves the name 0 and never generates it for an object, so 0 here and in the names
    // below means not created.
    unsigned mFramebuffer = 0;
    unsigned mTarget = 0;
    // A core profile cannot draw with vertex array 0, so even a single quad needs an object of its
    // own.
    unsigned mVertexArray = 0;
    unsigned mBuffer = 0;
    std::vector<unsigned> mTextures;
};

}  // namespace shader_test
