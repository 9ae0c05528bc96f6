/*
 * Puts a Direct3D-style device on top of OpenGL 3.3 and offers it through a driver factory. The
 * setters shown here mostly record values and raise dirty flags. A draw goes through prepareDraw,
 * which checks the call, then runs bindTargets, any waiting depth clear, applyStates and
 * applySamplers in that order before it sets uniforms and vertex attributes. Clears, copies and
 * presents change the same GL bindings, so they mark what they disturbed for the next draw to
 * restore. Draws need an open scene, and present needs it closed.
 */
#include "platform/render_device_gl.h"

#include <SDL2/SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>

#include "platform/render_device_test_hooks.h"
#include "platform/shader_interface.h"

// The device and its states: creation, reset and present, the render and texture-stage
// states as OpenGL state, and the draws.
namespace QN::platform {

namespace {

// Turns the scoped enum into an array index without a range check. Public entry points compare a
// caller's state with Count before they index with it.
int rs(RenderState state) { return static_cast<int>(state); }
int ts(TextureStageState state) { return static_cast<int>(state); }

// Maps a stored blend value to GL when states are applied, not when they are set. A value outside
// the list is kept by setRenderState and ends up here as GL_ONE.
GLenum blendFactor(uint32_t value) {
    switch (value) {
        case BLEND_ZERO: return GL_ZERO;
        case BLEND_ONE: return GL_ONE;
        case BLEND_SRCCOLOR: return GL_SRC_COLOR;
        case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case BLEND_SRCALPHA: return GL_SRC_ALPHA;
        case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case BLEND_DESTALPHA: return GL_DST_ALPHA;
        case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case BLEND_DESTCOLOR: return GL_DST_COLOR;
        case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        default: return GL_ONE;
    }
}

// CMP_ALWAYS has no case of its own: it and any unknown value share the default, so a bad value
// lets everything pass rather than hiding geometry.
GLenum compareFunction(uint32_t value) {
    switch (value) {
        case CMP_NEVER: return GL_NEVER;
        case CMP_LESS: return GL_LESS;
        case CMP_EQUAL: return GL_EQUAL;
        case CMP_LESSEQUAL: return GL_LEQUAL;
        case CMP_GREATER: return GL_GREATER;
        case CMP_NOTEQUAL: return GL_NOTEQUAL;
        case CMP_GREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

// The names cross over between the two APIs. Direct3D's INCRSAT stops at the maximum, which GL
// calls GL_INCR, while Direct3D's plain INCR wraps from 255 to 0, which GL calls GL_INCR_WRAP. The
// decrements follow the same pattern.
GLenum stencilOperation(uint32_t value) {
    switch (value) {
        case STENCILOP_ZERO: return GL_ZERO;
        case STENCILOP_REPLACE: return GL_REPLACE;
        case STENCILOP_INCRSAT: return GL_INCR;
        case STENCILOP_DECRSAT: return GL_DECR;
        case STENCILOP_INVERT: return GL_INVERT;
        case STENCILOP_INCR: return GL_INCR_WRAP;
        case STENCILOP_DECR: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

// Only mirror and clamp are told apart; wrap and every other value repeat the texture.
GLenum addressMode(uint32_t value) {
    switch (value) {
        case TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
    }
}

GLenum primitiveMode(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
        case PrimitiveType::LineList: return GL_LINES;
        default: return GL_TRIANGLES;
    }
}

// A strip shares two vertices between neighbours, so 4 triangles take 6 vertices as a strip and 12
// as a list. A strip of 0 primitives would still give 2, which is why both draw calls refuse
// counts of 0 or less before they come here.
int verticesFor(PrimitiveType type, int primitives) {
    switch (type) {
        case PrimitiveType::TriangleStrip: return primitives + 2;
        case PrimitiveType::LineList: return primitives * 2;
        default: return primitives * 3;
    }
}

}  // namespace

// Returns string literals, so the caller never frees them. The switch has no default; a value
// outside the enum falls through to the last return.
const char* deviceResultName(DeviceResult result) {
    switch (result) {
        case DeviceResult::Ok: return "ok";
        case DeviceResult::DeviceLost: return "device lost";
        case DeviceResult::DeviceNotReset: return "device not reset";
        case DeviceResult::InvalidCall: return "invalid call";
        case DeviceResult::OutOfVideoMemory: return "out of video memory";
        case DeviceResult::OutOfMemory: return "out of memory";
        case DeviceResult::NotAvailable: return "not available";
    }
    return "unknown";
}

// Elements are listed in memory order with no gaps. Format 21 adds up to 12 + 4 + 8 = 24 bytes and
// format 23 to 12 + 12 + 4 + 8 = 36. Any other number gives an empty declaration, which
// prepareDraw refuses to draw with.
VertexDeclaration declarationForVertexFormat(int vertexFormat) {
    if (vertexFormat == 21) {
        return {{0, VertexElementType::Float3}, {1, VertexElementType::Color}, {2, VertexElementType::Float2}};
    }
    if (vertexFormat == 23) {
        return {{0, VertexElementType::Float3},
                {1, VertexElementType::Float3},
                {2, VertexElementType::Color},
                {3, VertexElementType::Float2}};
    }
    return {};
}

// Registers are handed out in sequence to the elements that are present, so an element's register
// depends on the flags before it. Position with texture coordinates puts the coordinates in
// register 1; adding normal and diffuse moves them to register 3. The order of the tests is also
// the order of the elements in memory.
VertexDeclaration declarationForFvf(uint32_t fvf) {
    VertexDeclaration out;
    int reg = 0;
    if ((fvf & FVF_XYZ) != 0) out.push_back({reg++, VertexElementType::Float3});
    if ((fvf & FVF_NORMAL) != 0) out.push_back({reg++, VertexElementType::Float3});
    if ((fvf & FVF_DIFFUSE) != 0) out.push_back({reg++, VertexElementType::Color});
    if ((fvf & FVF_TEX1) != 0) out.push_back({reg++, VertexElementType::Float2});
    return out;
}

// Adds up the packed size of one vertex. The sizes here must agree with the offsets prepareDraw
// steps through, because its check that a vertex fits the stream's stride rests on this sum.
int vertexStride(const VertexDeclaration& declaration) {
    int stride = 0;
    for (const VertexElement& e : declaration) {
        switch (e.type) {
            case VertexElementType::Float2: stride += 8; break;
            case VertexElementType::Float3: stride += 12; break;
            case VertexElementType::Float4: stride += 16; break;
            case VertexElementType::Color: stride += 4; break;
        }
    }
    return stride;
}

// One set of hooks for the whole process, built on first use. create and checkDepthStencilFormat
// read it at each call, so a change takes effect from the next call on.
RenderDeviceTestHooks& renderDeviceTestHooks() {
    static RenderDeviceTestHooks hooks;
    return hooks;
}

// Also runs for a device whose create failed part of the way. Each group of deletes first tests an
// entry point for null, because the GL functions are not loaded when the context could not be
// made.
RenderDeviceGL::~RenderDeviceGL() {
    if (gl.DeleteProgram != nullptr) {
        destroyPrograms();
        for (auto& entry : mFixedVertexStages) gl.DeleteShader(entry.second.name);
        for (auto& entry : mFixedFragmentStages) gl.DeleteShader(entry.second.name);
    }
    if (gl.DeleteRenderbuffers != nullptr) destroyBackBuffer();
    // Whatever the owners still hold loses its GL objects with the context.
    const std::set<ResourceGL*> left = mResources;
    // The loop walks a copy, so a resource that removes itself from mResources on the way does not
    // invalidate the iterator. Detaching leaves the resource object itself to its owner.
    for (ResourceGL* resource : left) {
        resource->releaseGL();
        resource->detach();
    }
    mResources.clear();
    if (gl.DeleteFramebuffers != nullptr) {
        gl.DeleteSamplers(kStages, mSamplers);
        gl.DeleteFramebuffers(1, &mDrawFramebuffer);
        gl.DeleteFramebuffers(1, &mReadFramebuffer);
        gl.DeleteVertexArrays(1, &mVertexArray);
    }
    // The context goes last, since the GL deletes above need it.
    mContext.destroy();
}

// Builds the context, loads GL, then makes the fixed objects, the back buffer and the default
// states. Each step needs the one before it. A failure returns at once and leaves what was already
// made to the destructor.
DeviceResult RenderDeviceGL::create(WindowHandle window, VertexProcessing processing, PresentParameters& parameters,
                                    std::string& error) {
    const RenderDeviceTestHooks& hooks = renderDeviceTestHooks();
    if ((processing == VertexProcessing::Hardware && hooks.failHardware) ||
        (processing == VertexProcessing::Mixed && hooks.failMixed) ||
        (processing == VertexProcessing::Software && hooks.failSoftware)) {
        error = "this vertex processing is not available";
        return DeviceResult::NotAvailable;
    }
    // The processing mode only chooses how strict the request for a context is: hardware asks for
    // an accelerated forward-compatible one, mixed for any accelerated one, software takes
    // whatever there is.
    const GLContextTier tier = processing == VertexProcessing::Hardware ? GLContextTier::AcceleratedForwardCompatible
                               : processing == VertexProcessing::Mixed  ? GLContextTier::Accelerated
                                                                        : GLContextTier::Any;
    GLSurfaceRequest surface;
    // Asks for 8 alpha bits only when the back buffer format stores alpha. Depth is requested at
    // 24 bits whenever an automatic depth buffer is wanted, even for a 16-bit format, and stencil
    // only for D24S8.
    surface.alphaBits = parameters.backBufferFormat == DeviceFormat::A8R8G8B8 ? 8 : 0;
    if (parameters.enableAutoDepthStencil) {
        surface.depthBits = 24;
        surface.stencilBits = parameters.autoDepthStencilFormat == DeviceFormat::D24S8 ? 8 : 0;
    }
    // A window that cannot have them still works: the back buffer is then a
    // renderbuffer of ours.
    if (!mContext.create(window, parameters.backBufferWidth, parameters.backBufferHeight, tier, error, surface) &&
        !mContext.create(window, parameters.backBufferWidth, parameters.backBufferHeight, tier, error)) {
        return DeviceResult::NotAvailable;
    }
    const char* missing = nullptr;
    // Entry points are looked up only once a context exists. On failure, missing names the first
    // function to report.
    if (!gl.load(missing)) {
        error = std::string("missing OpenGL entry point ") + missing;
        return DeviceResult::NotAvailable;
    }
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    // Compares major before minor, so 3.2 is refused while 4.0 passes although its minor number is
    // below 3.
    if (major < 3 || (major == 3 && minor < 3)) {
        error = "OpenGL 3.3 is not available";
        return DeviceResult::NotAvailable;
    }
    mHasS3tc = SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc") == SDL_TRUE;
    mProcessing = processing;

    GLint maxSize = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    mCaps.maxTextureWidth = mCaps.maxTextureHeight = maxSize;
    // The reported shader versions depend on the hooks alone, not on the driver. The texture limit
    // above does come from the driver, and one value serves both width and height.
    mCaps.pixelShaderVersion = hooks.hidePixelShader14 ? 0xFFFF0103u : 0xFFFF0104u;
    mCaps.vertexShaderVersion = hooks.hideVertexShader11 ? 0xFFFE0100u : 0xFFFE0101u;

    GLint windowBuffer = GL_BACK;
    // Must be asked while the window's framebuffer is still bound, since the answer belongs to the
    // bound framebuffer. It is kept so that attachColor and readPixels can select the same buffer
    // again later.
    gl.GetIntegerv(GL_DRAW_BUFFER, &windowBuffer);
    mWindowBuffer = static_cast<unsigned>(windowBuffer);
    gl.GenVertexArrays(1, &mVertexArray);
    // Bound once and left bound. It holds the attribute setup and the index buffer binding for all
    // draws, and a core context does not draw without one.
    gl.BindVertexArray(mVertexArray);
    // There are separate framebuffers for drawing and reading, so that a copy can have its source
    // and its destination attached at the same time.
    gl.GenFramebuffers(1, &mDrawFramebuffer);
    gl.GenFramebuffers(1, &mReadFramebuffer);
    gl.GenSamplers(kStages, mSamplers);
    // A bound sampler object overrides the filter and wrap settings stored in the texture, so
    // these follow the stage as in Direct3D, not the texture.
    for (int unit = 0; unit < kStages; ++unit) gl.BindSampler(static_cast<GLuint>(unit), mSamplers[unit]);

    // The back buffer is built from mParameters, so the caller's values are stored first.
    // Afterwards mParameters is copied back, and the caller sees the values the device ended up
    // with.
    mParameters = parameters;
    if (!createBackBuffer(error)) return DeviceResult::OutOfVideoMemory;
    parameters = mParameters;
    setDefaultStates();
    return DeviceResult::Ok;
}

// The size must match exactly, but the bit depths need only be large enough: a D16 request is
// content with 16 or more depth bits, while D24S8 needs 24 and at least 8 stencil bits. Depth is
// not looked at when no automatic depth buffer was requested.
bool RenderDeviceGL::windowFits(int width, int height) const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(mContext.window(), &w, &h);
    if (w != width || h != height) return false;
    const GLSurfaceRequest surface = mContext.windowSurface();
    if (mParameters.backBufferFormat == DeviceFormat::A8R8G8B8 && surface.alphaBits < 8) return false;
    if (mParameters.enableAutoDepthStencil) {
        const bool stencil = mParameters.autoDepthStencilFormat == DeviceFormat::D24S8;
        if (surface.depthBits < (stencil ? 24 : 16) || (stencil && surface.stencilBits < 8)) return false;
    }
    return true;
}

// Returns the depth surface that really takes part in drawing, or null. Window colour with the
// window's own depth gives it, and so does an off-screen colour target with a renderbuffer; either
// mixed pair gives null. Callers must treat null as having no depth buffer, even though
// mDepthTarget is set.
SurfaceGL* RenderDeviceGL::depthInUse() const {
    if (mDepthTarget == nullptr) return nullptr;
    // The window's depth goes only with the window's colour, a renderbuffer only with
    // our framebuffer.
    const bool windowDepth = mWindowBackBuffer && mDepthTarget == mAutoDepth.get();
    return windowDepth == drawsToWindow() ? mDepthTarget : nullptr;
}

// Converts a rectangle's top row to the lowest row GL expects. In a window 600 rows high, a
// rectangle at top 100 with height 200 starts at GL row 300. Off-screen targets keep row 0 at the
// top, so the value passes unchanged.
int RenderDeviceGL::glRow(int top, int height) const {
    return drawsToWindow() ? mBackBuffer->mHeight - top - height : top;
}

void RenderDeviceGL::setDefaultStates() {
    // Direct3D's defaults, as a new or reset device has them.
    mRenderStates[rs(RenderState::ZEnable)] = mParameters.enableAutoDepthStencil ? 1 : 0;
    mRenderStates[rs(RenderState::FillMode)] = FILL_SOLID;
    mRenderStates[rs(RenderState::ZWriteEnable)] = 1;
    mRenderStates[rs(RenderState::AlphaTestEnable)] = 0;
    mRenderStates[rs(RenderState::SrcBlend)] = BLEND_ONE;
    mRenderStates[rs(RenderState::DestBlend)] = BLEND_ZERO;
    mRenderStates[rs(RenderState::CullMode)] = CULL_CCW;
    mRenderStates[rs(RenderState::ZFunc)] = CMP_LESSEQUAL;
    mRenderStates[rs(RenderState::AlphaRef)] = 0;
    mRenderStates[rs(RenderState::AlphaFunc)] = CMP_ALWAYS;
    mRenderStates[rs(RenderState::AlphaBlendEnable)] = 0;
    mRenderStates[rs(RenderState::Lighting)] = 1;
    mRenderStates[rs(RenderState::StencilEnable)] = 0;
    mRenderStates[rs(RenderState::StencilFail)] = STENCILOP_KEEP;
    mRenderStates[rs(RenderState::StencilZFail)] = STENCILOP_KEEP;
    mRenderStates[rs(RenderState::StencilPass)] = STENCILOP_KEEP;
    mRenderStates[rs(RenderState::StencilFunc)] = CMP_ALWAYS;
    mRenderStates[rs(RenderState::StencilRef)] = 0;
    mRenderStates[rs(RenderState::StencilMask)] = 0xFFFFFFFFu;
    mRenderStates[rs(RenderState::StencilWriteMask)] = 0xFFFFFFFFu;
    mRenderStates[rs(RenderState::ColorWriteEnable)] = 0xF;
    // Stage 0 starts enabled and the later stages disabled, which is how a fixed-function device
    // draws with a single texture by default.
    for (int stage = 0; stage < kStages; ++stage) {
        uint32_t* s = mStageStates[stage];
        s[ts(TextureStageState::ColorOp)] = stage == 0 ? TOP_MODULATE : TOP_DISABLE;
        s[ts(TextureStageState::ColorArg1)] = TA_TEXTURE;
        s[ts(TextureStageState::ColorArg2)] = TA_CURRENT;
        s[ts(TextureStageState::AlphaOp)] = stage == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        s[ts(TextureStageState::AlphaArg1)] = TA_TEXTURE;
        s[ts(TextureStageState::AlphaArg2)] = TA_CURRENT;
        s[ts(TextureStageState::AddressU)] = TADDRESS_WRAP;
        s[ts(TextureStageState::AddressV)] = TADDRESS_WRAP;
        s[ts(TextureStageState::AddressW)] = TADDRESS_WRAP;
        s[ts(TextureStageState::MagFilter)] = TEXF_POINT;
        s[ts(TextureStageState::MinFilter)] = TEXF_POINT;
        s[ts(TextureStageState::MipFilter)] = TEXF_NONE;
        mSamplersDirty[stage] = true;
        mTextures[stage] = nullptr;
        // No texture has this name, so the next applySamplers binds every unit again, including
        // those whose texture is now null and need name 0.
        mBoundNames[stage] = ~0u;
    }
    mWorld = mView = mProjection = Matrix4();
    std::memset(mCombined, 0, sizeof(mCombined));
    // Steps of 5 walk the diagonal of a 4 by 4 matrix, entries 0, 5, 10 and 15. This makes
    // mCombined the identity, in line with the three matrices above.
    for (int i = 0; i < 4; ++i) mCombined[i * 5] = 1.0f;
    mStream = nullptr;
    mStride = 0;
    mIndices = nullptr;
    mBaseVertex = 0;
    mFvf = 0;
    mVertexShader = nullptr;
    mPixelShader = nullptr;
    std::memset(mConstants, 0, sizeof(mConstants));
    // Programs remember the version they last uploaded. Raising it makes each of them send the
    // zeroed constants at its next draw instead of keeping the old ones.
    ++mConstantsVersion;
    std::memset(mPixelConstants, 0, sizeof(mPixelConstants));
    ++mPixelConstantsVersion;
    mStatesDirty = true;
    mInScene = false;
}

// Rebuilds the back buffer and returns all states to their defaults. The early returns leave the
// existing back buffer and states untouched, so a caller may try again.
DeviceResult RenderDeviceGL::reset(PresentParameters& parameters) {
    // A failure planted in advance is reported once and then forgotten, so the next call goes
    // ahead normally.
    if (mResetFailure != DeviceResult::Ok) {
        const DeviceResult failure = mResetFailure;
        mResetFailure = DeviceResult::Ok;
        return failure;
    }
    if (mSimulatedState == DeviceResult::DeviceLost) return DeviceResult::DeviceLost;
    // Refuses while counted resources are still alive; their owners have to release them before
    // the back buffer may be replaced.
    if (mResetCounted > 0) return DeviceResult::InvalidCall;
    // Unbinds our framebuffer first, so that the surfaces about to be destroyed are not attached
    // to the bound one.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    destroyBackBuffer();
    mParameters = parameters;
    std::string error;
    if (!createBackBuffer(error)) return DeviceResult::OutOfVideoMemory;
    parameters = mParameters;
    setDefaultStates();
    mSimulatedState = DeviceResult::Ok;
    return DeviceResult::Ok;
}

DeviceResult RenderDeviceGL::present() {
    // Any state other than Ok is reported as lost, DeviceNotReset included. Only a successful
    // reset puts it back to Ok here.
    if (mSimulatedState != DeviceResult::Ok) return DeviceResult::DeviceLost;
    if (mInScene) return DeviceResult::InvalidCall;
    // When the window's own buffer is the back buffer, the picture is already in place and a swap
    // is enough. Otherwise it has to be copied over first, which windowCopies counts.
    if (mWindowBackBuffer) {
        mContext.swap();
        ++mStatistics.presents;
        return DeviceResult::Ok;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(mContext.window(), &w, &h);
    attachColor(GL_READ_FRAMEBUFFER, mBackBuffer.get());
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The copy stretches to the window's present size. Equal sizes use nearest filtering, which
    // keeps every pixel exact; a 640 by 480 picture in a larger window is smoothed with linear
    // filtering.
    const int bw = mBackBuffer->mWidth, bh = mBackBuffer->mHeight;
    // Rows run from the top in the back buffer; the window's start at the bottom.
    gl.BlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT, (bw == w && bh == h) ? GL_NEAREST : GL_LINEAR);
    detachColor(GL_READ_FRAMEBUFFER, mBackBuffer.get());
    mContext.swap();
    gl.BindFramebuffer(GL_FRAMEBUFFER, mDrawFramebuffer);
    mTargetsDirty = true;
    ++mStatistics.presents;
    ++mStatistics.windowCopies;
    return DeviceResult::Ok;
}

DeviceResult RenderDeviceGL::beginScene() {
    if (mInScene) return DeviceResult::InvalidCall;
    mInScene = true;
    return DeviceResult::Ok;
}

// The flush hands the queued commands to the driver without waiting for them to finish.
DeviceResult RenderDeviceGL::endScene() {
    if (!mInScene) return DeviceResult::InvalidCall;
    mInScene = false;
    gl.Flush();
    return DeviceResult::Ok;
}

// The binding is made on every call, because copies and reads leave other framebuffers bound, but
// the attachments are redone only when mTargetsDirty is set. Code that changes what
// mDrawFramebuffer holds must set that flag.
void RenderDeviceGL::bindTargets() {
    const bool window = drawsToWindow();
    gl.BindFramebuffer(GL_FRAMEBUFFER, window ? 0 : mDrawFramebuffer);
    if (!mTargetsDirty) return;
    mTargetsDirty = false;
    // The window's framebuffer has fixed buffers, so there is nothing to attach.
    if (window) return;
    attachColorBuffer(GL_FRAMEBUFFER, mColorTarget);
    // Both attachment points are emptied first. Without this, going from a D24S8 surface to a D16
    // one would leave the old surface attached as stencil.
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (SurfaceGL* depth = depthInUse()) {
        const GLenum attachment =
            depth->mFormat == DeviceFormat::D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth->mRenderbuffer);
    }
    gl.DrawBuffer(GL_COLOR_ATTACHMENT0);
}

// Fills the viewport, not the whole target, and may be called outside a scene. Requests for depth
// or stencil are dropped silently when no depth surface is in use, and stencil also when the
// surface is not D24S8.
DeviceResult RenderDeviceGL::clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    if (mColorTarget == nullptr) return DeviceResult::InvalidCall;
    bindTargets();
    // A viewport over the whole target needs no scissor, and a clear without one is the
    // driver's fast whole-buffer clear.
    const bool whole = mViewport.x == 0 && mViewport.y == 0 && mViewport.width == mColorTarget->mWidth &&
                       mViewport.height == mColorTarget->mHeight;
    GLbitfield mask = 0;
    if ((flags & CLEAR_TARGET) != 0) {
        mask |= GL_COLOR_BUFFER_BIT;
        // The colour is packed as 0xAARRGGBB. 0x80FF4000 gives red 1.0, green 64 / 255 or about
        // 0.25, blue 0 and alpha 128 / 255 or about 0.5.
        gl.ClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                      ((color >> 24) & 0xFF) / 255.0f);
    }
    SurfaceGL* depth = depthInUse();
    const bool clearsDepth = (flags & CLEAR_ZBUFFER) != 0 && depth != nullptr;
    const bool clearsStencil =
        (flags & CLEAR_STENCIL) != 0 && depth != nullptr && depth->mFormat == DeviceFormat::D24S8;
    const bool wholeDepth =
        whole && depth != nullptr && depth->mWidth == mColorTarget->mWidth && depth->mHeight == mColorTarget->mHeight;
    // A partial clear must land on top of an earlier whole one, so the waiting clear is carried
    // out first. Otherwise it would run later and wipe out this one.
    if (clearsDepth && !wholeDepth) clearPendingDepth(depth);
    // Depth and stencil share storage in D24S8, so a whole clear of depth alone is put off in the
    // hope of a stencil clear to join it. Clearing depth to 1.0 and then stencil to 0 ends in one
    // gl.Clear of both. A second depth clear before any draw just replaces the waiting value.
    if (clearsDepth && wholeDepth && depth->mFormat == DeviceFormat::D24S8 && !clearsStencil) {
        depth->mDepthClearPending = true;
        depth->mPendingDepth = z;
    } else if (clearsDepth || (clearsStencil && wholeDepth && depth->mDepthClearPending)) {
        // A waiting depth clear goes with a whole stencil clear: both together are a plain fill.
        mask |= GL_DEPTH_BUFFER_BIT;
        // With no depth in this request, the value comes from the waiting clear. The flag is
        // dropped only for a whole clear; for a partial one the call above has already dealt with
        // it.
        gl.ClearDepth(clearsDepth ? z : depth->mPendingDepth);
        if (wholeDepth) depth->mDepthClearPending = false;
    }
    if (clearsStencil) {
        mask |= GL_STENCIL_BUFFER_BIT;
        gl.ClearStencil(static_cast<GLint>(stencil & 0xFF));
    }
    // Also reached when the only work was a depth clear that is now waiting.
    if (mask == 0) return DeviceResult::Ok;
    // A clear fills the viewport whatever the write masks say.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.DepthMask(GL_TRUE);
    gl.StencilMask(0xFF);
    // gl.Clear ignores the viewport and obeys the scissor, so a partial clear needs one. It is
    // switched off again right after, because draws and later clears expect it to be off.
    if (!whole) {
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(mViewport.x, glRow(mViewport.y, mViewport.height), mViewport.width, mViewport.height);
    }
    gl.Clear(mask);
    if (!whole) gl.Disable(GL_SCISSOR_TEST);
    // The write masks were opened above, so applyStates has to put the recorded ones back before
    // the next draw.
    mStatesDirty = true;
    return DeviceResult::Ok;
}

// Carries out a depth clear that clear() put off; does nothing for null or when none is waiting.
// When the surface is in use, the caller must already have run bindTargets, as the clear then goes
// straight to the bound framebuffer. The flag is dropped first, so the clear happens once.
void RenderDeviceGL::clearPendingDepth(SurfaceGL* depth) {
    if (depth == nullptr || !depth->mDepthClearPending) return;
    depth->mDepthClearPending = false;
    // The bound framebuffer holds all of the surface when the colour target has its size;
    // otherwise the surface is cleared on its own.
    const bool bound =
        depth == depthInUse() && depth->mWidth == mColorTarget->mWidth && depth->mHeight == mColorTarget->mHeight;
    // Borrows mDrawFramebuffer with only the depth surface attached, so a colour target of another
    // size cannot limit the clear. With no colour attached, the draw buffer is set to none. The
    // targets are marked dirty and bound again at the end.
    if (!bound) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, mDrawFramebuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth->mRenderbuffer);
        gl.DrawBuffer(GL_NONE);
    }
    // gl.Clear respects the depth mask, so a recorded ZWriteEnable of 0 would turn the clear into
    // nothing.
    gl.DepthMask(GL_TRUE);
    gl.ClearDepth(depth->mPendingDepth);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    mStatesDirty = true;
    if (!bound) {
        mTargetsDirty = true;
        bindTargets();
    }
}

// Stores the value unchecked and leaves GL alone until the next draw, so many changes between
// draws cost one pass of applyStates. Values are interpreted only there.
DeviceResult RenderDeviceGL::setRenderState(RenderState state, uint32_t value) {
    if (state >= RenderState::Count) return DeviceResult::InvalidCall;
    mRenderStates[rs(state)] = value;
    mStatesDirty = true;
    return DeviceResult::Ok;
}

uint32_t RenderDeviceGL::getRenderState(RenderState state) const {
    return state < RenderState::Count ? mRenderStates[rs(state)] : 0;
}

DeviceResult RenderDeviceGL::setTextureStageState(int stage, TextureStageState state, uint32_t value) {
    if (stage < 0 || stage >= kStages || state >= TextureStageState::Count) return DeviceResult::InvalidCall;
    mStageStates[stage][ts(state)] = value;
    // Set for any stage state, even one that the sampler does not use; the cost is one extra round
    // of sampler parameters.
    mSamplersDirty[stage] = true;
    return DeviceResult::Ok;
}

uint32_t RenderDeviceGL::getTextureStageState(int stage, TextureStageState state) const {
    if (stage < 0 || stage >= kStages || state >= TextureStageState::Count) return 0;
    return mStageStates[stage][ts(state)];
}

DeviceResult RenderDeviceGL::setTransform(TransformType type, const Matrix4& matrix) {
    switch (type) {
        case TransformType::World: mWorld = matrix; break;
        case TransformType::View: mView = matrix; break;
        case TransformType::Projection: mProjection = matrix; break;
    }
    // The product is made anew at each change, so the three matrices can be set in any order.
    // Points meet the world matrix first, then view, then projection. prepareDraw uploads the
    // result at every draw, so no dirty flag is needed.
    const Matrix4 combined = multiply(multiply(mWorld, mView), mProjection);
    // Row-major rows read by GLSL as columns: the shader's M * p is Direct3D's p * M.
    std::memcpy(mCombined, combined.m, sizeof(mCombined));
    return DeviceResult::Ok;
}

// The viewport must be non-empty and lie inside the current colour target; a refused one leaves
// the previous viewport in force. prepareDraw divides by its width and height, which relies on
// both being above zero.
DeviceResult RenderDeviceGL::setViewport(const Viewport& viewport) {
    if (mColorTarget == nullptr || viewport.width <= 0 || viewport.height <= 0 || viewport.x < 0 || viewport.y < 0 ||
        viewport.x + viewport.width > mColorTarget->mWidth || viewport.y + viewport.height > mColorTarget->mHeight) {
        return DeviceResult::InvalidCall;
    }
    mViewport = viewport;
    mStatesDirty = true;
    return DeviceResult::Ok;
}

DeviceResult RenderDeviceGL::setVertexFormat(uint32_t fvf) {
    // A format without a position cannot be drawn, so it is refused and the previous format stays.
    if ((fvf & FVF_XYZ) == 0) return DeviceResult::InvalidCall;
    mFvf = fvf;
    // A format and a vertex shader exclude each other: prepareDraw takes the shader's declaration
    // whenever one is set, so it has to be cleared for the format to count.
    mVertexShader = nullptr;
    return DeviceResult::Ok;
}

// Sends all render states together when any has changed. It must run after bindTargets, since the
// viewport row, the winding and the use of depth and stencil all depend on the kind of target.
void RenderDeviceGL::applyStates() {
    if (!mStatesDirty) return;
    mStatesDirty = false;
    const uint32_t* r = mRenderStates;
    gl.Viewport(mViewport.x, glRow(mViewport.y, mViewport.height), mViewport.width, mViewport.height);
    gl.DepthRange(mViewport.minZ, mViewport.maxZ);

    if (r[rs(RenderState::AlphaBlendEnable)] != 0) {
        gl.Enable(GL_BLEND);
    } else {
        gl.Disable(GL_BLEND);
    }
    gl.BlendFunc(blendFactor(r[rs(RenderState::SrcBlend)]), blendFactor(r[rs(RenderState::DestBlend)]));

    const SurfaceGL* depthSurface = depthInUse();
    // Depth testing needs both the state and a depth surface that goes with the colour target.
    // With the test off GL writes no depth either, whatever the depth mask says.
    const bool depth = r[rs(RenderState::ZEnable)] != 0 && depthSurface != nullptr;
    if (depth) {
        gl.Enable(GL_DEPTH_TEST);
    } else {
        gl.Disable(GL_DEPTH_TEST);
    }
    gl.DepthFunc(compareFunction(r[rs(RenderState::ZFunc)]));
    gl.DepthMask(r[rs(RenderState::ZWriteEnable)] != 0 ? GL_TRUE : GL_FALSE);

    const bool stencil = r[rs(RenderState::StencilEnable)] != 0 && depthSurface != nullptr &&
                         depthSurface->mFormat == DeviceFormat::D24S8;
    if (stencil) {
        gl.Enable(GL_STENCIL_TEST);
    } else {
        gl.Disable(GL_STENCIL_TEST);
    }
    // The reference is cut to the 8 bits a D24S8 stencil holds, so 0x1FF compares as 0xFF.
    gl.StencilFunc(compareFunction(r[rs(RenderState::StencilFunc)]), static_cast<GLint>(r[rs(RenderState::StencilRef)] & 0xFF),
                   r[rs(RenderState::StencilMask)]);
    gl.StencilOp(stencilOperation(r[rs(RenderState::StencilFail)]), stencilOperation(r[rs(RenderState::StencilZFail)]),
                 stencilOperation(r[rs(RenderState::StencilPass)]));
    gl.StencilMask(r[rs(RenderState::StencilWriteMask)]);

    const uint32_t mask = r[rs(RenderState::ColorWriteEnable)];
    gl.ColorMask((mask & COLORWRITE_RED) != 0, (mask & COLORWRITE_GREEN) != 0, (mask & COLORWRITE_BLUE) != 0,
                 (mask & COLORWRITE_ALPHA) != 0);

    // Direct3D's front faces run clockwise on screen (rows down). The window's rows run
    // up, which turns the winding round; our framebuffers hold rows from the top, whose
    // flip turns it back.
    gl.FrontFace(drawsToWindow() ? GL_CW : GL_CCW);
    // The modes name the winding to remove. Front faces are the clockwise ones, so CULL_CW drops
    // the front and the default, CULL_CCW, drops the back.
    switch (r[rs(RenderState::CullMode)]) {
        case CULL_NONE: gl.Disable(GL_CULL_FACE); break;
        case CULL_CW: gl.Enable(GL_CULL_FACE); gl.CullFace(GL_FRONT); break;
        default: gl.Enable(GL_CULL_FACE); gl.CullFace(GL_BACK); break;
    }
    switch (r[rs(RenderState::FillMode)]) {
        case FILL_POINT: gl.PolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
        case FILL_WIREFRAME: gl.PolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
        default: gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
    }
}

// Texture bindings and sampler settings are tracked apart, so changing only the texture sends no
// sampler parameters. mBoundNames mirrors what GL has bound; code that binds a texture to one of
// these units elsewhere must update it too, or a needed bind is skipped here.
void RenderDeviceGL::applySamplers() {
    for (int unit = 0; unit < kStages; ++unit) {
        const unsigned name = mTextures[unit] != nullptr ? mTextures[unit]->mName : 0;
        if (mBoundNames[unit] != name) {
            gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            gl.BindTexture(GL_TEXTURE_2D, name);
            mBoundNames[unit] = name;
        }
        if (!mSamplersDirty[unit]) continue;
        mSamplersDirty[unit] = false;
        const uint32_t* s = mStageStates[unit];
        const GLuint sampler = mSamplers[unit];
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(addressMode(s[ts(TextureStageState::AddressU)])));
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(addressMode(s[ts(TextureStageState::AddressV)])));
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(addressMode(s[ts(TextureStageState::AddressW)])));
        const bool magLinear = s[ts(TextureStageState::MagFilter)] == TEXF_LINEAR;
        const bool minLinear = s[ts(TextureStageState::MinFilter)] == TEXF_LINEAR;
        const uint32_t mip = s[ts(TextureStageState::MipFilter)];
        // GL packs the min and mip filters into one value. With no mip filter the plain value
        // stays and only the base level is read. A linear min filter with a point mip filter
        // becomes GL_LINEAR_MIPMAP_NEAREST, where the last word is about the mip level.
        GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (mip == TEXF_POINT) minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        if (mip == TEXF_LINEAR) minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    }
}

// Shared first half of both draw calls: vertexBegin is included in the range and vertexEnd is not.
// All checks come before the first change to the targets and render states, and false means the
// caller must not draw.
bool RenderDeviceGL::prepareDraw(size_t vertexBegin, size_t vertexEnd) {
    if (!mInScene || mStream == nullptr || mStride <= 0 || mColorTarget == nullptr) return false;
    const VertexDeclaration declaration =
        mVertexShader != nullptr ? mVertexShader->mDeclaration : declarationForFvf(mFvf);
    const size_t byteBegin = vertexBegin * static_cast<size_t>(mStride);
    const size_t byteEnd = vertexEnd * static_cast<size_t>(mStride);
    // Compares against the shadow copy, whose size is that of the vertex data. The second test
    // refuses empty and reversed ranges.
    if (byteEnd > mStream->mShadow.size() || vertexBegin >= vertexEnd) return false;
    // A stride larger than the declaration is fine, and the extra bytes are skipped. A smaller one
    // would make elements read into the next vertex.
    if (declaration.empty() || static_cast<size_t>(vertexStride(declaration)) > static_cast<size_t>(mStride)) {
        return false;
    }
    Program* program = currentProgram();
    if (program == nullptr) return false;

    bindTargets();
    // Draws without depth leave the clear waiting, so a later stencil clear can still join it.
    // This must come before applyStates, because the clear changes the depth mask and marks the
    // states dirty.
    if (mRenderStates[rs(RenderState::ZEnable)] != 0) clearPendingDepth(depthInUse());
    applyStates();
    applySamplers();
    gl.UseProgram(program->name);

    if (program->clipAdjust >= 0) {
        // Direct3D samples pixels at integer coordinates: move by half a pixel. Our
        // framebuffers keep row 0 at the top, so rows are flipped there; the window's
        // rows already run the way the picture does.
        const float rowStep = 1.0f / static_cast<float>(mViewport.height);
        const bool window = drawsToWindow();
        // Clip space is 2 units wide, so one over the width is half a pixel: at 800 pixels a pixel
        // is 0.0025 and the shift 0.00125. The third value is the sign for the rows, and the
        // vertical shift changes sign with it.
        gl.Uniform4f(program->clipAdjust, 1.0f / static_cast<float>(mViewport.width), window ? -rowStep : rowStep,
                     window ? 1.0f : -1.0f, 0.0f);
    }
    if (program->transform >= 0) gl.UniformMatrix4fv(program->transform, 1, GL_FALSE, mCombined);
    // Uniform values belong to a program, so each program keeps its own version number. Two
    // programs in turn do not upload again until the constants really change. A negative location
    // means the program does not use them.
    if (program->constants >= 0 && program->constantsVersion != mConstantsVersion) {
        gl.Uniform4fv(program->constants, shader::kVertexConstantCount, &mConstants[0][0]);
        program->constantsVersion = mConstantsVersion;
    }
    if (program->pixelConstants >= 0 && program->pixelConstantsVersion != mPixelConstantsVersion) {
        gl.Uniform4fv(program->pixelConstants, shader::kPixelConstantCount, &mPixelConstants[0][0]);
        program->pixelConstantsVersion = mPixelConstantsVersion;
    }
    // The test is turned on only for the greater and greater-or-equal functions; with any other
    // function the shader is told to skip it.
    const uint32_t alphaFunc = mRenderStates[rs(RenderState::AlphaFunc)];
    const bool alphaTest = mRenderStates[rs(RenderState::AlphaTestEnable)] != 0 &&
                           (alphaFunc == CMP_GREATEREQUAL || alphaFunc == CMP_GREATER);
    if (program->alphaTestEnabled >= 0) gl.Uniform1i(program->alphaTestEnabled, alphaTest ? 1 : 0);
    if (program->alphaRef >= 0) {
        // Half a step below the reference, so 8-bit alphas compare as the integers they are.
        const float ref = static_cast<float>(mRenderStates[rs(RenderState::AlphaRef)] & 0xFF) +
                          (alphaFunc == CMP_GREATER ? 0.5f : -0.5f);
        // With a reference of 128, greater-or-equal gives 127.5 / 255, which lies between alpha
        // 127 and 128. Greater gives 128.5 / 255, between 128 and 129. The threshold never falls
        // on a value that an 8-bit alpha can have, so rounding cannot tip the result.
        gl.Uniform1f(program->alphaRef, ref / 255.0f);
    }

    // Only the bytes this draw needs are passed for upload. The attribute offsets below still
    // count from the start of the buffer, because the draw call itself adds the first vertex.
    mStream->upload(byteBegin, byteEnd);
    gl.BindBuffer(GL_ARRAY_BUFFER, mStream->mName);
    uint32_t enabled = 0;
    // With a buffer bound, GL reads the pointer argument as a byte offset into it. The offset
    // grows by each element's size, so the elements must be declared in memory order without gaps.
    size_t offset = 0;
    for (const VertexElement& e : declaration) {
        const auto location = static_cast<GLuint>(e.reg);
        const void* pointer = reinterpret_cast<const void*>(offset);
        switch (e.type) {
            case VertexElementType::Float2: gl.VertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, mStride, pointer); offset += 8; break;
            case VertexElementType::Float3: gl.VertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, mStride, pointer); offset += 12; break;
            case VertexElementType::Float4: gl.VertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, mStride, pointer); offset += 16; break;
            // 0xAARRGGBB in memory is B, G, R, A: read as BGRA it arrives as RGBA.
            case VertexElementType::Color: gl.VertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, mStride, pointer); offset += 4; break;
        }
        enabled |= 1u << e.reg;
    }
    // Touches only the attributes that differ from the last draw. Going from registers 0 to 3 to
    // registers 0 to 2 makes a single call, which turns off 3. The loop covers registers 0 to 15,
    // so declarations must stay within them.
    for (int location = 0; location < 16; ++location) {
        const uint32_t bit = 1u << location;
        if ((enabled & bit) != 0 && (mEnabledAttributes & bit) == 0) gl.EnableVertexAttribArray(static_cast<GLuint>(location));
        if ((enabled & bit) == 0 && (mEnabledAttributes & bit) != 0) gl.DisableVertexAttribArray(static_cast<GLuint>(location));
    }
    mEnabledAttributes = enabled;
    return true;
}

// Works out the vertex range from the primitive count: 2 strip triangles from vertex 4 use
// vertices 4 to 7. Statistics count only draws that were really issued.
DeviceResult RenderDeviceGL::drawPrimitive(PrimitiveType type, int startVertex, int primitiveCount) {
    if (startVertex < 0 || primitiveCount <= 0) return DeviceResult::InvalidCall;
    const int count = verticesFor(type, primitiveCount);
    if (!prepareDraw(static_cast<size_t>(startVertex), static_cast<size_t>(startVertex) + static_cast<size_t>(count))) {
        return DeviceResult::InvalidCall;
    }
    gl.DrawArrays(primitiveMode(type), startVertex, count);
    ++mStatistics.drawCalls;
    mStatistics.primitives += primitiveCount;
    return DeviceResult::Ok;
}

// minIndex and vertexCount describe the vertices used, relative to mBaseVertex. They set the range
// that prepareDraw checks and uploads, so they have to cover every vertex the chosen indices
// reach.
DeviceResult RenderDeviceGL::drawIndexedPrimitive(PrimitiveType type, int minIndex, int vertexCount, int startIndex,
                                                  int primitiveCount) {
    if (mIndices == nullptr || minIndex < 0 || vertexCount <= 0 || startIndex < 0 || primitiveCount <= 0 ||
        mBaseVertex + minIndex < 0) {
        return DeviceResult::InvalidCall;
    }
    const int count = verticesFor(type, primitiveCount);
    // Indices are 16 bits, hence the factor 2. Two listed triangles from index 6 need (6 + 6) * 2
    // = 24 bytes of index data.
    if ((static_cast<size_t>(startIndex) + static_cast<size_t>(count)) * 2 > mIndices->mShadow.size()) {
        return DeviceResult::InvalidCall;
    }
    // No index may reach past the vertex buffer.
    const size_t firstVertex = static_cast<size_t>(mBaseVertex + minIndex);
    // Uses the highest index recorded for the index buffer instead of trusting the caller's
    // vertexCount. With base 10 and highest index 99, the stream must hold 110 vertices.
    const size_t lastVertex = static_cast<size_t>(mBaseVertex) + mIndices->mMaxIndex + 1;
    if (mStream == nullptr || mStride <= 0 || lastVertex * static_cast<size_t>(mStride) > mStream->mShadow.size()) {
        return DeviceResult::InvalidCall;
    }
    if (!prepareDraw(firstVertex, firstVertex + static_cast<size_t>(vertexCount))) return DeviceResult::InvalidCall;
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices->mName);
    // The start is given as a byte offset into the index buffer, and GL adds mBaseVertex to each
    // index it reads.
    gl.DrawElementsBaseVertex(primitiveMode(type), count, GL_UNSIGNED_SHORT,
                              reinterpret_cast<const void*>(static_cast<size_t>(startIndex) * 2), mBaseVertex);
    ++mStatistics.drawCalls;
    ++mStatistics.indexedDrawCalls;
    mStatistics.primitives += primitiveCount;
    return DeviceResult::Ok;
}

// Attaches the colour only; the caller must have bound the framebuffer to target already. A
// texture level and a renderbuffer go through different GL calls, so the other kind is cleared
// first.
void RenderDeviceGL::attachColorBuffer(unsigned target, SurfaceGL* surface) {
    if (surface->mKind == SurfaceGL::Kind::TextureLevel) {
        gl.FramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        gl.FramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->mTexture->mName, 0);
    } else {
        gl.FramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gl.FramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->mRenderbuffer);
    }
}

// Prepares a surface as the source or destination of a copy. The window's back buffer cannot be
// attached to a framebuffer of ours, so framebuffer 0 is bound for it instead. Use as a draw
// target rewrites mDrawFramebuffer, after which the caller must set mTargetsDirty.
void RenderDeviceGL::attachColor(unsigned target, SurfaceGL* surface) {
    if (mWindowBackBuffer && surface == mBackBuffer.get()) {
        gl.BindFramebuffer(target, 0);
        if (target == GL_READ_FRAMEBUFFER)
            gl.ReadBuffer(mWindowBuffer);
        else
            gl.DrawBuffer(mWindowBuffer);
        return;
    }
    gl.BindFramebuffer(target, target == GL_READ_FRAMEBUFFER ? mReadFramebuffer : mDrawFramebuffer);
    attachColorBuffer(target, surface);
    if (target == GL_READ_FRAMEBUFFER) {
        gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        // The depth surface from the last draw is removed, so that a colour copy works on the
        // colour surface alone.
        gl.FramebufferRenderbuffer(target, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.FramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.DrawBuffer(GL_COLOR_ATTACHMENT0);
    }
}

// Undoes attachColor and must follow it while the same framebuffer is still bound to target. For
// the window nothing was attached, so there is nothing to undo.
void RenderDeviceGL::detachColor(unsigned target, SurfaceGL* surface) {
    if (mWindowBackBuffer && surface == mBackBuffer.get()) return;
    gl.FramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl.FramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
}

// Copies a whole colour surface to another of the same size and format, with no scaling or
// conversion. Both surfaces must come from this device class, since they are cast without a check.
DeviceResult RenderDeviceGL::copySurface(Surface* from, Surface* to) {
    if (from == nullptr || to == nullptr) return DeviceResult::InvalidCall;
    SurfaceGL* source = static_cast<SurfaceGL*>(from)->target();
    SurfaceGL* target = static_cast<SurfaceGL*>(to)->target();
    auto isColor = [](const SurfaceGL* s) {
        return s->mKind == SurfaceGL::Kind::BackBuffer ||
               (s->mKind == SurfaceGL::Kind::TextureLevel && s->mTexture != nullptr);
    };
    // The comparison is made after target() has resolved both surfaces, so two handles that lead
    // to the same one are caught. A blit onto itself has no defined result.
    if (!isColor(source) || !isColor(target) || source == target || source->mWidth != target->mWidth ||
        source->mHeight != target->mHeight || source->mFormat != target->mFormat) {
        return DeviceResult::InvalidCall;
    }
    attachColor(GL_READ_FRAMEBUFFER, source);
    attachColor(GL_DRAW_FRAMEBUFFER, target);
    // A blit writes through the colour mask: the copy is of every channel.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const int w = source->mWidth, h = source->mHeight;
    // The two flags cannot both be true, because source and target differ and there is one back
    // buffer. Equal flags therefore mean two off-screen surfaces, and the rows are flipped only
    // when the window takes part.
    const bool fromWindow = mWindowBackBuffer && source == mBackBuffer.get();
    const bool toWindow = mWindowBackBuffer && target == mBackBuffer.get();
    // Our surfaces' rows run from the top, the window's from the bottom.
    if (fromWindow == toWindow) {
        gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        gl.BlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    detachColor(GL_READ_FRAMEBUFFER, source);
    detachColor(GL_DRAW_FRAMEBUFFER, target);
    gl.BindFramebuffer(GL_FRAMEBUFFER, mDrawFramebuffer);
    // The copy replaced the attachments of mDrawFramebuffer and opened the colour mask, so both
    // the targets and the states have to be set again for the next draw.
    mTargetsDirty = true;
    mStatesDirty = true;
    ++mStatistics.surfaceCopies;
    return gl.GetError() == GL_NO_ERROR ? DeviceResult::Ok : DeviceResult::InvalidCall;
}

// Returns pixels as 0xAARRGGBB, top row first, whichever way the surface stores its rows. The
// output is emptied at once, so a refused request leaves it empty. The rectangle must lie wholly
// inside the surface.
bool RenderDeviceGL::readPixels(Surface* surface, int x, int y, int width, int height, std::vector<uint32_t>& out) {
    out.clear();
    if (surface == nullptr) return false;
    SurfaceGL* s = static_cast<SurfaceGL*>(surface)->target();
    if (s->mKind != SurfaceGL::Kind::BackBuffer && s->mKind != SurfaceGL::Kind::TextureLevel) return false;
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > s->mWidth || y + height > s->mHeight) return false;
    out.assign(static_cast<size_t>(width) * height, 0);
    // Pixels are 4 bytes, so this alignment adds no padding, and a row length of 0 means rows
    // follow each other directly. The output vector has exactly that layout.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (s->mKind == SurfaceGL::Kind::BackBuffer && mWindowBackBuffer) {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl.ReadBuffer(mWindowBuffer);
        // The lowest wanted row comes first. In a window 600 rows high, 20 rows from row 10 are
        // read from GL row 600 - 10 - 20 = 570.
        gl.ReadPixels(x, s->mHeight - y - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
        // The window's rows run from the bottom.
        const size_t row = static_cast<size_t>(width);
        // Swaps rows from the outside in, without a second buffer. With 5 rows it swaps 0 with 4
        // and 1 with 3, and the middle row stays.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            std::swap_ranges(out.begin() + static_cast<std::ptrdiff_t>(top * row),
                             out.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                             out.begin() + static_cast<std::ptrdiff_t>(bottom * row));
        }
        // This format has no alpha, so whatever the buffer returned there is replaced with opaque.
        if (s->mFormat == DeviceFormat::X8R8G8B8) {
            for (uint32_t& pixel : out) pixel |= 0xFF000000u;
        }
        return gl.GetError() == GL_NO_ERROR;
    }
    attachColor(GL_READ_FRAMEBUFFER, s);
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine.
    gl.ReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    detachColor(GL_READ_FRAMEBUFFER, s);
    // Only the read framebuffer was changed, so binding the draw framebuffer again is enough and
    // its attachments need no redoing.
    gl.BindFramebuffer(GL_FRAMEBUFFER, mDrawFramebuffer);
    if (s->mFormat == DeviceFormat::X8R8G8B8) {
        for (uint32_t& pixel : out) pixel |= 0xFF000000u;
    }
    return gl.GetError() == GL_NO_ERROR;
}

// ---------------------------------------------------------------------------------------
// Driver

namespace {

// Holds no state of its own, so one driver can make several devices.
class RenderDriverGL : public RenderDriver {
public:
    // Describes the first display's desktop mode. The format is a fixed answer, not taken from
    // SDL, and mode is left untouched on failure.
    bool getAdapterDisplayMode(DisplayMode& mode) override {
        SDL_DisplayMode display;
        if (SDL_GetDesktopDisplayMode(0, &display) != 0) return false;
        mode.width = display.w;
        mode.height = display.h;
        mode.refreshRate = display.refresh_rate;
        mode.format = DeviceFormat::X8R8G8B8;
        return true;
    }

    // The first format plays no part in the answer. D24S8 is accepted unless a test hook hides it,
    // D16 always, and anything else is refused.
    bool checkDepthStencilFormat(DeviceFormat, DeviceFormat depthFormat) override {
        if (depthFormat == DeviceFormat::D24S8) return !renderDeviceTestHooks().noDepthStencilD24S8;
        return depthFormat == DeviceFormat::D16;
    }

    // The caller owns the returned device. On failure the unique_ptr destroys the half-built one
    // and null comes back, with the reason in result if the caller passed one. The error text
    // stays inside this call.
    RenderDevice* createDevice(WindowHandle window, VertexProcessing processing, PresentParameters& parameters,
                               DeviceResult* result) override {
        auto device = std::make_unique<RenderDeviceGL>();
        std::string error;
        const DeviceResult created = device->create(window, processing, parameters, error);
        if (result != nullptr) *result = created;
        if (created != DeviceResult::Ok) return nullptr;
        return device.release();
    }
};

}  // namespace

// SDL's video part must start before any driver is handed out; if it does not, null is returned
// and error carries the text. The caller owns the driver.
RenderDriver* createRenderDriver(std::string& error) {
    if (!GLContext::initVideo(error)) return nullptr;
#ifdef __GLIBC__
    // The software rasteriser frees and takes back megabytes of scene memory every frame;
    // a heap that hands freed memory back to the kernel at once makes each frame fault
    // those pages in again, a third of a busy frame.
    static const int kept = mallopt(M_TRIM_THRESHOLD, 64 << 20);
    (void)kept;
#endif
    // The allocator setting above, 64 << 20 or 67108864 bytes, is made once per process however
    // many drivers are created, since a local static is initialised only the first time.
    return new RenderDriverGL();
}

}  // namespace QN::platform
