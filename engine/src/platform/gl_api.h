/*
 * Builds a table of OpenGL function pointers from one macro list, so that a function's pointer
 * type and its name are written down in a single place. The list is expanded inside a struct to
 * declare one pointer per entry, and each pointer starts out null. A caller creates the struct,
 * makes a context current, calls load and checks its result, and only then calls OpenGL through
 * the members. The pointer types come from the Khronos core header, which declares the function
 * types but does not supply the addresses, so those have to be obtained at run time.
 */
#pragma once

#include <GL/glcorearb.h>

// The OpenGL 3.3 core entry points the render device calls, loaded from the current
// context (gl.Clear stands for glClear).
namespace QN::platform {

// The parameter X is itself a macro, taking a pointer type and a function name without its gl
// prefix. The list expands X once per entry and puts nothing between the results, so the macro
// passed in must supply its own semicolon or comma. To add a function, give it a row here and the
// struct gains the member by itself. Every row except the last must end in a backslash with
// nothing after it, since a row without one ends the macro early. A line comment inside the list
// would swallow the rows below it, because lines are joined before comments are removed.
#define QN_GL_FUNCTIONS(X)                                                      \
    X(PFNGLGETSTRINGPROC, GetString)                                            \
    X(PFNGLGETSTRINGIPROC, GetStringi)                                          \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                        \
    X(PFNGLGETERRORPROC, GetError)                                              \
    X(PFNGLENABLEPROC, Enable)                                                  \
    X(PFNGLDISABLEPROC, Disable)                                                \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                            \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                            \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                            \
    X(PFNGLDEPTHRANGEPROC, DepthRange)                                          \
    X(PFNGLCOLORMASKPROC, ColorMask)                                            \
    X(PFNGLSTENCILFUNCPROC, StencilFunc)                                        \
    X(PFNGLSTENCILOPPROC, StencilOp)                                            \
    X(PFNGLSTENCILMASKPROC, StencilMask)                                        \
    X(PFNGLCULLFACEPROC, CullFace)                                              \
    X(PFNGLFRONTFACEPROC, FrontFace)                                            \
    X(PFNGLPOLYGONMODEPROC, PolygonMode)                                        \
    X(PFNGLVIEWPORTPROC, Viewport)                                              \
    X(PFNGLSCISSORPROC, Scissor)                                                \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                          \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                                          \
    X(PFNGLCLEARSTENCILPROC, ClearStencil)                                      \
    X(PFNGLCLEARPROC, Clear)                                                    \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                        \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                  \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                        \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                    \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                          \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                    \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D)                      \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage)                                        \
    X(PFNGLGETCOMPRESSEDTEXIMAGEPROC, GetCompressedTexImage)                    \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                    \
    X(PFNGLTEXPARAMETERIVPROC, TexParameteriv)                                  \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                        \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                        \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                  \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                        \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                            \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                          \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                    \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                          \
    X(PFNGLBUFFERDATAPROC, BufferData)                                          \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                    \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                          \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)              \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                        \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                                  \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                          \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)                  \
    X(PFNGLCREATESHADERPROC, CreateShader)                                      \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                      \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                      \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                    \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                        \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                              \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                    \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                    \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                      \
    X(PFNGLDETACHSHADERPROC, DetachShader)                                      \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                        \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                      \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                            \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                          \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                          \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                            \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                            \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                            \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                          \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                              \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                          \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                      \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                  \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                              \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                        \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                              \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                        \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                          \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                          \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer)                                          \
    X(PFNGLFINISHPROC, Finish)                                              \
    X(PFNGLFLUSHPROC, Flush)

// Every pointer is null until load has filled it, and calling through a null one is undefined
// behaviour, so the result of load has to be checked before the first OpenGL call. A false result
// means that at least one entry has no address, and the table should then not be used for drawing.
// The members are plain pointers that own nothing, so copying the struct copies addresses and
// destroying it releases no OpenGL object. On some platforms, Windows among them, an address may
// be valid only for the context it was obtained from.
struct GLApi {
// Turns one row into a data member with a null default; the semicolon belongs here because the
// list has no separators. For example, the row with PFNGLCLEARPROC and Clear becomes
// "PFNGLCLEARPROC Clear = nullptr;", which is then called as gl.Clear(mask). The helper is
// undefined right after use, so its name does not leak into files that include this header.
#define QN_GL_MEMBER(type, name) type name = nullptr;
    // Members are laid out in list order, so reordering or inserting rows changes the struct's
    // layout, and all code sharing a GLApi must be rebuilt together.
    QN_GL_FUNCTIONS(QN_GL_MEMBER)
#undef QN_GL_MEMBER

    // Loads every entry point from the current context; false with the first missing
    // name in missing.
    bool load(const char*& missing);
};

}  // namespace QN::platform
