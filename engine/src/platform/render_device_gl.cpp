#include "platform/render_device_gl.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "log_system.h"
#include "platform/render_device_test_hooks.h"
#include "platform/shader_interface.h"

namespace QN::platform {

namespace {

constexpr GLenum kCompressedDxt1 = 0x83F1;  // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr GLenum kCompressedDxt3 = 0x83F2;
constexpr GLenum kCompressedDxt5 = 0x83F3;
constexpr int kPitchAlignment = 64;

int rs(RenderState state) { return static_cast<int>(state); }
int ts(TextureStageState state) { return static_cast<int>(state); }

bool isCompressed(DeviceFormat format) {
    return format == DeviceFormat::DXT1 || format == DeviceFormat::DXT3 || format == DeviceFormat::DXT5;
}

int blockBytes(DeviceFormat format) { return format == DeviceFormat::DXT1 ? 8 : 16; }

int bytesPerPixel(DeviceFormat format) {
    switch (format) {
        case DeviceFormat::A8R8G8B8:
        case DeviceFormat::X8R8G8B8: return 4;
        case DeviceFormat::A8L8: return 2;
        case DeviceFormat::L8: return 1;
        default: return 0;
    }
}

const char* formatName(DeviceFormat format) {
    switch (format) {
        case DeviceFormat::A8R8G8B8: return "A8R8G8B8";
        case DeviceFormat::X8R8G8B8: return "X8R8G8B8";
        case DeviceFormat::L8: return "L8";
        case DeviceFormat::A8L8: return "A8L8";
        case DeviceFormat::DXT1: return "DXT1";
        case DeviceFormat::DXT3: return "DXT3";
        case DeviceFormat::DXT5: return "DXT5";
        case DeviceFormat::D24S8: return "D24S8";
        case DeviceFormat::D16: return "D16";
        default: return "unknown";
    }
}

struct UploadFormat {
    GLint internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

bool uploadFormat(DeviceFormat format, UploadFormat& out) {
    switch (format) {
        case DeviceFormat::A8R8G8B8: out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; return true;
        // X8 formats sample alpha 1 whatever the memory holds.
        case DeviceFormat::X8R8G8B8: out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}}; return true;
        case DeviceFormat::L8: out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}}; return true;
        // Memory holds luminance then alpha: red then green.
        case DeviceFormat::A8L8: out = {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}}; return true;
        case DeviceFormat::DXT1: out = {static_cast<GLint>(kCompressedDxt1), 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; return true;
        case DeviceFormat::DXT3: out = {static_cast<GLint>(kCompressedDxt3), 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; return true;
        case DeviceFormat::DXT5: out = {static_cast<GLint>(kCompressedDxt5), 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; return true;
        default: return false;
    }
}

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

int verticesFor(PrimitiveType type, int primitives) {
    switch (type) {
        case PrimitiveType::TriangleStrip: return primitives + 2;
        case PrimitiveType::LineList: return primitives * 2;
        default: return primitives * 3;
    }
}


const char* kVaryings =
    "vec4 qn_Color0;\nvec4 qn_Color1;\nvec4 qn_TexCoord0;\nvec4 qn_TexCoord1;\nvec4 qn_TexCoord2;\n"
    "vec4 qn_TexCoord3;\nvec4 qn_TexCoord4;\nvec4 qn_TexCoord5;\nvec4 qn_TexCoord6;\nvec4 qn_TexCoord7;\n";

std::string declareVaryings(const char* qualifier) {
    std::string out;
    const char* p = kVaryings;
    while (*p != '\0') {
        const char* end = std::strchr(p, '\n');
        out += qualifier;
        out += ' ';
        out.append(p, end + 1);
        p = end + 1;
    }
    return out;
}

}  // namespace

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

VertexDeclaration declarationForFvf(uint32_t fvf) {
    VertexDeclaration out;
    int reg = 0;
    if ((fvf & FVF_XYZ) != 0) out.push_back({reg++, VertexElementType::Float3});
    if ((fvf & FVF_NORMAL) != 0) out.push_back({reg++, VertexElementType::Float3});
    if ((fvf & FVF_DIFFUSE) != 0) out.push_back({reg++, VertexElementType::Color});
    if ((fvf & FVF_TEX1) != 0) out.push_back({reg++, VertexElementType::Float2});
    return out;
}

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

RenderDeviceTestHooks& renderDeviceTestHooks() {
    static RenderDeviceTestHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------------------------------
// Resources

ResourceGL::ResourceGL(RenderDeviceGL* device, bool countsForReset) : mDevice(device), mCountsForReset(countsForReset) {
    if (mDevice != nullptr) mDevice->registerResource(this, mCountsForReset);
}

ResourceGL::~ResourceGL() {
    if (mDevice != nullptr) mDevice->unregisterResource(this, mCountsForReset);
}

SurfaceGL::SurfaceGL(RenderDeviceGL* device, Kind kind, bool countsForReset)
    : ResourceGL(device, countsForReset), mKind(kind) {}

SurfaceGL::~SurfaceGL() {
    if (mDevice != nullptr) {
        mDevice->onSurfaceDestroyed(this);
        releaseGL();
    }
}

void SurfaceGL::releaseGL() {
    if (mRenderbuffer != 0 && mDevice != nullptr) mDevice->api().DeleteRenderbuffers(1, &mRenderbuffer);
    mRenderbuffer = 0;
}

TextureGL::TextureGL(RenderDeviceGL* device, bool countsForReset) : ResourceGL(device, countsForReset) {}

TextureGL::~TextureGL() {
    // The level's surface goes first, while it can still leave the device's targets.
    mSurface.reset();
    if (mDevice != nullptr) {
        mDevice->onTextureDestroyed(this);
        releaseGL();
    }
}

void TextureGL::releaseGL() {
    if (mName != 0 && mDevice != nullptr) mDevice->api().DeleteTextures(1, &mName);
    mName = 0;
}

DeviceResult TextureGL::lockRect(int level, LockedRect& out, uint32_t flags) {
    out = LockedRect();
    if (mDevice == nullptr || level != 0 || mIsLocked || (mUsage & USAGE_RENDERTARGET) != 0) {
        return DeviceResult::InvalidCall;
    }
    GLApi& gl = mDevice->api();
    mLocked.assign(static_cast<size_t>(mPitch) * mRows, 0);
    if ((flags & LOCK_DISCARD) == 0) {
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, mName);
        mDevice->invalidateUnit0();
        if (isCompressed(mFormat)) {
            gl.GetCompressedTexImage(GL_TEXTURE_2D, 0, mLocked.data());
        } else {
            UploadFormat f;
            uploadFormat(mFormat, f);
            gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
            gl.PixelStorei(GL_PACK_ROW_LENGTH, mPitch / bytesPerPixel(mFormat));
            gl.GetTexImage(GL_TEXTURE_2D, 0, f.format, f.type, mLocked.data());
            gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        }
    }
    mIsLocked = true;
    mReadOnlyLock = (flags & LOCK_READONLY) != 0;
    out.bits = mLocked.data();
    out.pitch = mPitch;
    return DeviceResult::Ok;
}

DeviceResult TextureGL::unlockRect(int level) {
    if (mDevice == nullptr || level != 0 || !mIsLocked) return DeviceResult::InvalidCall;
    mIsLocked = false;
    if (!mReadOnlyLock) {
        GLApi& gl = mDevice->api();
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, mName);
        mDevice->invalidateUnit0();
        UploadFormat f;
        uploadFormat(mFormat, f);
        if (isCompressed(mFormat)) {
            gl.CompressedTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(f.internal), mWidth, mHeight, 0,
                                    static_cast<GLsizei>(mLocked.size()), mLocked.data());
        } else {
            gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl.PixelStorei(GL_UNPACK_ROW_LENGTH, mPitch / bytesPerPixel(mFormat));
            gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mWidth, mHeight, f.format, f.type, mLocked.data());
            gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
    }
    std::vector<uint8_t>().swap(mLocked);
    return DeviceResult::Ok;
}

Surface* TextureGL::getSurfaceLevel(int level) {
    if (level != 0 || !mSurface) return nullptr;
    return mSurface.get();
}

VertexBufferGL::VertexBufferGL(RenderDeviceGL* device, bool countsForReset) : ResourceGL(device, countsForReset) {}

VertexBufferGL::~VertexBufferGL() {
    if (mDevice != nullptr) {
        mDevice->onVertexBufferDestroyed(this);
        releaseGL();
    }
}

void VertexBufferGL::releaseGL() {
    if (mName != 0 && mDevice != nullptr) mDevice->api().DeleteBuffers(1, &mName);
    mName = 0;
}

DeviceResult VertexBufferGL::lock(int offset, int size, uint8_t** out, uint32_t flags) {
    if (out != nullptr) *out = nullptr;
    const size_t length = mShadow.size();
    if (out == nullptr || mIsLocked || offset < 0 || size < 0 || static_cast<size_t>(offset) > length ||
        static_cast<size_t>(size) > length - static_cast<size_t>(offset)) {
        return DeviceResult::InvalidCall;
    }
    mLockBegin = static_cast<size_t>(offset);
    mLockEnd = size == 0 ? length : mLockBegin + static_cast<size_t>(size);
    if ((flags & LOCK_DISCARD) != 0) {
        mOrphan = true;
        mDirtyBegin = mDirtyEnd = 0;
    }
    mIsLocked = true;
    *out = mShadow.data() + mLockBegin;
    return DeviceResult::Ok;
}

DeviceResult VertexBufferGL::unlock() {
    if (!mIsLocked) return DeviceResult::InvalidCall;
    mIsLocked = false;
    if (mDirtyBegin == mDirtyEnd) {
        mDirtyBegin = mLockBegin;
        mDirtyEnd = mLockEnd;
    } else {
        mDirtyBegin = std::min(mDirtyBegin, mLockBegin);
        mDirtyEnd = std::max(mDirtyEnd, mLockEnd);
    }
    return DeviceResult::Ok;
}

void VertexBufferGL::upload(size_t begin, size_t end) {
    GLApi& gl = mDevice->api();
    gl.BindBuffer(GL_ARRAY_BUFFER, mName);
    if (mOrphan) {
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mShadow.size()), nullptr, GL_STREAM_DRAW);
        mOrphan = false;
    }
    const size_t from = std::max(begin, mDirtyBegin);
    const size_t to = std::min(end, mDirtyEnd);
    if (from >= to) return;
    gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(from), static_cast<GLsizeiptr>(to - from),
                     mShadow.data() + from);
    if (from == mDirtyBegin) {
        mDirtyBegin = to;
    } else if (to == mDirtyEnd) {
        mDirtyEnd = from;
    }
    if (mDirtyBegin >= mDirtyEnd) mDirtyBegin = mDirtyEnd = 0;
}

IndexBufferGL::IndexBufferGL(RenderDeviceGL* device, bool countsForReset) : ResourceGL(device, countsForReset) {}

IndexBufferGL::~IndexBufferGL() {
    if (mDevice != nullptr) {
        mDevice->onIndexBufferDestroyed(this);
        releaseGL();
    }
}

void IndexBufferGL::releaseGL() {
    if (mName != 0 && mDevice != nullptr) mDevice->api().DeleteBuffers(1, &mName);
    mName = 0;
}

DeviceResult IndexBufferGL::lock(int offset, int size, uint8_t** out, uint32_t) {
    if (out != nullptr) *out = nullptr;
    const size_t length = mShadow.size();
    if (out == nullptr || mIsLocked || offset < 0 || size < 0 || static_cast<size_t>(offset) > length ||
        static_cast<size_t>(size) > length - static_cast<size_t>(offset)) {
        return DeviceResult::InvalidCall;
    }
    mIsLocked = true;
    *out = mShadow.data() + offset;
    return DeviceResult::Ok;
}

DeviceResult IndexBufferGL::unlock() {
    if (!mIsLocked || mDevice == nullptr) return DeviceResult::InvalidCall;
    mIsLocked = false;
    mMaxIndex = 0;
    for (size_t i = 0; i + 1 < mShadow.size(); i += 2) {
        mMaxIndex = std::max<uint16_t>(mMaxIndex, static_cast<uint16_t>(mShadow[i] | mShadow[i + 1] << 8));
    }
    // The element binding belongs to the device's one vertex array.
    GLApi& gl = mDevice->api();
    GLint bound = 0;
    gl.GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mName);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mShadow.size()), mShadow.data(), GL_STATIC_DRAW);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(bound));
    return DeviceResult::Ok;
}

PixelShaderGL::PixelShaderGL(RenderDeviceGL* device, unsigned name, uint64_t id)
    : ResourceGL(device, false), mName(name), mId(id) {}

PixelShaderGL::~PixelShaderGL() {
    if (mDevice != nullptr) {
        mDevice->onShaderDestroyed(mId, true);
        releaseGL();
    }
}

void PixelShaderGL::releaseGL() {
    if (mName != 0 && mDevice != nullptr) mDevice->api().DeleteShader(mName);
    mName = 0;
}

VertexShaderGL::VertexShaderGL(RenderDeviceGL* device, unsigned name, uint64_t id, VertexDeclaration declaration)
    : ResourceGL(device, false), mName(name), mId(id), mDeclaration(std::move(declaration)) {}

VertexShaderGL::~VertexShaderGL() {
    if (mDevice != nullptr) {
        mDevice->onShaderDestroyed(mId, false);
        releaseGL();
    }
}

void VertexShaderGL::releaseGL() {
    if (mName != 0 && mDevice != nullptr) mDevice->api().DeleteShader(mName);
    mName = 0;
}

// ---------------------------------------------------------------------------------------
// Device

RenderDeviceGL::~RenderDeviceGL() {
    if (gl.DeleteProgram != nullptr) {
        destroyPrograms();
        for (auto& entry : mFixedVertexStages) gl.DeleteShader(entry.second.name);
        for (auto& entry : mFixedFragmentStages) gl.DeleteShader(entry.second.name);
    }
    if (gl.DeleteRenderbuffers != nullptr) destroyBackBuffer();
    // Whatever the owners still hold loses its GL objects with the context.
    const std::set<ResourceGL*> left = mResources;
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
    mContext.destroy();
}

void RenderDeviceGL::registerResource(ResourceGL* resource, bool countsForReset) {
    mResources.insert(resource);
    if (countsForReset) ++mResetCounted;
}

void RenderDeviceGL::unregisterResource(ResourceGL* resource, bool countsForReset) {
    mResources.erase(resource);
    if (countsForReset) --mResetCounted;
}

DeviceResult RenderDeviceGL::create(SDL_Window* window, VertexProcessing processing, PresentParameters& parameters,
                                    std::string& error) {
    const RenderDeviceTestHooks& hooks = renderDeviceTestHooks();
    if ((processing == VertexProcessing::Hardware && hooks.failHardware) ||
        (processing == VertexProcessing::Mixed && hooks.failMixed) ||
        (processing == VertexProcessing::Software && hooks.failSoftware)) {
        error = "this vertex processing is not available";
        return DeviceResult::NotAvailable;
    }
    const GLContextTier tier = processing == VertexProcessing::Hardware ? GLContextTier::AcceleratedForwardCompatible
                               : processing == VertexProcessing::Mixed  ? GLContextTier::Accelerated
                                                                        : GLContextTier::Any;
    GLSurfaceRequest surface;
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
    if (!gl.load(missing)) {
        error = std::string("missing OpenGL entry point ") + missing;
        return DeviceResult::NotAvailable;
    }
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < 3)) {
        error = "OpenGL 3.3 is not available";
        return DeviceResult::NotAvailable;
    }
    mHasS3tc = SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc") == SDL_TRUE;
    mProcessing = processing;

    GLint maxSize = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    mCaps.maxTextureWidth = mCaps.maxTextureHeight = maxSize;
    mCaps.pixelShaderVersion = hooks.hidePixelShader14 ? 0xFFFF0103u : 0xFFFF0104u;
    mCaps.vertexShaderVersion = hooks.hideVertexShader11 ? 0xFFFE0100u : 0xFFFE0101u;

    GLint windowBuffer = GL_BACK;
    gl.GetIntegerv(GL_DRAW_BUFFER, &windowBuffer);
    mWindowBuffer = static_cast<unsigned>(windowBuffer);
    gl.GenVertexArrays(1, &mVertexArray);
    gl.BindVertexArray(mVertexArray);
    gl.GenFramebuffers(1, &mDrawFramebuffer);
    gl.GenFramebuffers(1, &mReadFramebuffer);
    gl.GenSamplers(kStages, mSamplers);
    for (int unit = 0; unit < kStages; ++unit) gl.BindSampler(static_cast<GLuint>(unit), mSamplers[unit]);

    mParameters = parameters;
    if (!createBackBuffer(error)) return DeviceResult::OutOfVideoMemory;
    parameters = mParameters;
    setDefaultStates();
    return DeviceResult::Ok;
}

bool RenderDeviceGL::createBackBuffer(std::string& error) {
    if (mParameters.backBufferWidth <= 0 || mParameters.backBufferHeight <= 0) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(mContext.window(), &w, &h);
        mParameters.backBufferWidth = std::max(w, 1);
        mParameters.backBufferHeight = std::max(h, 1);
    }
    if (mParameters.backBufferFormat != DeviceFormat::A8R8G8B8) mParameters.backBufferFormat = DeviceFormat::X8R8G8B8;
    const int w = mParameters.backBufferWidth, h = mParameters.backBufferHeight;
    mWindowBackBuffer = windowFits(w, h);
    mBackBuffer = std::make_unique<SurfaceGL>(nullptr, SurfaceGL::Kind::BackBuffer, false);
    mBackBuffer->mWidth = w;
    mBackBuffer->mHeight = h;
    mBackBuffer->mFormat = mParameters.backBufferFormat;
    if (!mWindowBackBuffer) {
        gl.GenRenderbuffers(1, &mBackBuffer->mRenderbuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, mBackBuffer->mRenderbuffer);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    }
    if (mParameters.enableAutoDepthStencil) {
        mAutoDepth = std::make_unique<SurfaceGL>(nullptr, SurfaceGL::Kind::AutoDepth, false);
        mAutoDepth->mWidth = w;
        mAutoDepth->mHeight = h;
        mAutoDepth->mFormat =
            mParameters.autoDepthStencilFormat == DeviceFormat::D24S8 ? DeviceFormat::D24S8 : DeviceFormat::D16;
        if (!mWindowBackBuffer) {
            gl.GenRenderbuffers(1, &mAutoDepth->mRenderbuffer);
            gl.BindRenderbuffer(GL_RENDERBUFFER, mAutoDepth->mRenderbuffer);
            gl.RenderbufferStorage(GL_RENDERBUFFER,
                                   mAutoDepth->mFormat == DeviceFormat::D24S8 ? GL_DEPTH24_STENCIL8
                                                                              : GL_DEPTH_COMPONENT16,
                                   w, h);
        }
    }
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    if (gl.GetError() != GL_NO_ERROR) {
        error = "the back buffer could not be created";
        destroyBackBuffer();
        return false;
    }
    mColorTarget = mBackBuffer.get();
    mDepthTarget = mAutoDepth.get();
    mTargetsDirty = true;
    mViewport = Viewport{0, 0, w, h, 0.0f, 1.0f};
    return true;
}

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

SurfaceGL* RenderDeviceGL::depthInUse() const {
    if (mDepthTarget == nullptr) return nullptr;
    // The window's depth goes only with the window's colour, a renderbuffer only with
    // our framebuffer.
    const bool windowDepth = mWindowBackBuffer && mDepthTarget == mAutoDepth.get();
    return windowDepth == drawsToWindow() ? mDepthTarget : nullptr;
}

int RenderDeviceGL::glRow(int top, int height) const {
    return drawsToWindow() ? mBackBuffer->mHeight - top - height : top;
}

void RenderDeviceGL::destroyBackBuffer() {
    // The internal surfaces were made without the device's tracking; free their names here.
    if (mBackBuffer && mBackBuffer->mRenderbuffer != 0) gl.DeleteRenderbuffers(1, &mBackBuffer->mRenderbuffer);
    if (mAutoDepth && mAutoDepth->mRenderbuffer != 0) gl.DeleteRenderbuffers(1, &mAutoDepth->mRenderbuffer);
    if (mBackBuffer) mBackBuffer->mRenderbuffer = 0;
    if (mAutoDepth) mAutoDepth->mRenderbuffer = 0;
    mBackBuffer.reset();
    mAutoDepth.reset();
    mColorTarget = mDepthTarget = nullptr;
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
        mBoundNames[stage] = ~0u;
    }
    mWorld = mView = mProjection = Matrix4();
    std::memset(mCombined, 0, sizeof(mCombined));
    for (int i = 0; i < 4; ++i) mCombined[i * 5] = 1.0f;
    mStream = nullptr;
    mStride = 0;
    mIndices = nullptr;
    mBaseVertex = 0;
    mFvf = 0;
    mVertexShader = nullptr;
    mPixelShader = nullptr;
    std::memset(mConstants, 0, sizeof(mConstants));
    ++mConstantsVersion;
    mStatesDirty = true;
    mInScene = false;
}

DeviceResult RenderDeviceGL::reset(PresentParameters& parameters) {
    if (mResetFailure != DeviceResult::Ok) {
        const DeviceResult failure = mResetFailure;
        mResetFailure = DeviceResult::Ok;
        return failure;
    }
    if (mSimulatedState == DeviceResult::DeviceLost) return DeviceResult::DeviceLost;
    if (mResetCounted > 0) return DeviceResult::InvalidCall;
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
    if (mSimulatedState != DeviceResult::Ok) return DeviceResult::DeviceLost;
    if (mInScene) return DeviceResult::InvalidCall;
    if (mWindowBackBuffer) {
        mContext.swap();
        ++mStatistics.presents;
        return DeviceResult::Ok;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(mContext.window(), &w, &h);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, mReadFramebuffer);
    gl.FramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mBackBuffer->mRenderbuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const int bw = mBackBuffer->mWidth, bh = mBackBuffer->mHeight;
    // Rows run from the top in the back buffer; the window's start at the bottom.
    gl.BlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT, (bw == w && bh == h) ? GL_NEAREST : GL_LINEAR);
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

DeviceResult RenderDeviceGL::endScene() {
    if (!mInScene) return DeviceResult::InvalidCall;
    mInScene = false;
    gl.Flush();
    return DeviceResult::Ok;
}

void RenderDeviceGL::bindTargets() {
    const bool window = drawsToWindow();
    gl.BindFramebuffer(GL_FRAMEBUFFER, window ? 0 : mDrawFramebuffer);
    if (!mTargetsDirty) return;
    mTargetsDirty = false;
    if (window) return;
    SurfaceGL* color = mColorTarget;
    if (color->mKind == SurfaceGL::Kind::TextureLevel) {
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->mTexture->mName, 0);
    } else {
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color->mRenderbuffer);
    }
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (SurfaceGL* depth = depthInUse()) {
        const GLenum attachment =
            depth->mFormat == DeviceFormat::D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth->mRenderbuffer);
    }
    gl.DrawBuffer(GL_COLOR_ATTACHMENT0);
}

DeviceResult RenderDeviceGL::clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    if (mColorTarget == nullptr) return DeviceResult::InvalidCall;
    bindTargets();
    GLbitfield mask = 0;
    if ((flags & CLEAR_TARGET) != 0) {
        mask |= GL_COLOR_BUFFER_BIT;
        gl.ClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                      ((color >> 24) & 0xFF) / 255.0f);
    }
    const SurfaceGL* depth = depthInUse();
    if ((flags & CLEAR_ZBUFFER) != 0 && depth != nullptr) {
        mask |= GL_DEPTH_BUFFER_BIT;
        gl.ClearDepth(z);
    }
    if ((flags & CLEAR_STENCIL) != 0 && depth != nullptr && depth->mFormat == DeviceFormat::D24S8) {
        mask |= GL_STENCIL_BUFFER_BIT;
        gl.ClearStencil(static_cast<GLint>(stencil & 0xFF));
    }
    if (mask == 0) return DeviceResult::Ok;
    // A clear fills the viewport whatever the write masks say.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.DepthMask(GL_TRUE);
    gl.StencilMask(0xFF);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(mViewport.x, glRow(mViewport.y, mViewport.height), mViewport.width, mViewport.height);
    gl.Clear(mask);
    gl.Disable(GL_SCISSOR_TEST);
    mStatesDirty = true;
    return DeviceResult::Ok;
}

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
    const Matrix4 combined = multiply(multiply(mWorld, mView), mProjection);
    // Row-major rows read by GLSL as columns: the shader's M * p is Direct3D's p * M.
    std::memcpy(mCombined, combined.m, sizeof(mCombined));
    return DeviceResult::Ok;
}

DeviceResult RenderDeviceGL::setViewport(const Viewport& viewport) {
    if (mColorTarget == nullptr || viewport.width <= 0 || viewport.height <= 0 || viewport.x < 0 || viewport.y < 0 ||
        viewport.x + viewport.width > mColorTarget->mWidth || viewport.y + viewport.height > mColorTarget->mHeight) {
        return DeviceResult::InvalidCall;
    }
    mViewport = viewport;
    mStatesDirty = true;
    return DeviceResult::Ok;
}

DeviceTexture* RenderDeviceGL::createTexture(int width, int height, int levels, uint32_t usage, DeviceFormat format,
                                       Pool pool, DeviceResult* result) {
    auto fail = [&](DeviceResult why, const char* reason) -> DeviceTexture* {
        log("ERROR: Failed to create a %ix%i %s device texture: %s", width, height, formatName(format), reason);
        if (result != nullptr) *result = why;
        return nullptr;
    };
    UploadFormat f;
    if (!uploadFormat(format, f)) return fail(DeviceResult::InvalidCall, "unsupported format");
    if (width <= 0 || height <= 0 || width > mCaps.maxTextureWidth || height > mCaps.maxTextureHeight) {
        return fail(DeviceResult::InvalidCall, "size out of range");
    }
    if (levels > 1) return fail(DeviceResult::InvalidCall, "only one level is supported");
    const bool renderTarget = (usage & USAGE_RENDERTARGET) != 0;
    if (renderTarget && (pool != Pool::Default || bytesPerPixel(format) != 4)) {
        return fail(DeviceResult::InvalidCall, "render targets are 32-bit default-pool textures");
    }
    if (isCompressed(format) && !mHasS3tc) return fail(DeviceResult::NotAvailable, "no S3TC support");

    auto* texture = new TextureGL(this, pool == Pool::Default);
    texture->mWidth = width;
    texture->mHeight = height;
    texture->mFormat = format;
    texture->mPool = pool;
    texture->mUsage = usage;
    if (isCompressed(format)) {
        texture->mPitch = ((width + 3) / 4) * blockBytes(format);
        texture->mRows = (height + 3) / 4;
    } else {
        const int row = width * bytesPerPixel(format);
        texture->mPitch = (row + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
        texture->mRows = height;
    }
    while (gl.GetError() != GL_NO_ERROR) {
    }
    gl.GenTextures(1, &texture->mName);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture->mName);
    invalidateUnit0();
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
    if (isCompressed(format)) {
        std::vector<uint8_t> zero(static_cast<size_t>(texture->mPitch) * texture->mRows, 0);
        gl.CompressedTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(f.internal), width, height, 0,
                                static_cast<GLsizei>(zero.size()), zero.data());
    } else {
        gl.TexImage2D(GL_TEXTURE_2D, 0, f.internal, width, height, 0, f.format, f.type, nullptr);
    }
    const GLenum error = gl.GetError();
    if (error != GL_NO_ERROR) {
        delete texture;
        return fail(error == GL_OUT_OF_MEMORY ? DeviceResult::OutOfVideoMemory : DeviceResult::InvalidCall,
                    error == GL_OUT_OF_MEMORY ? "out of video memory" : "rejected by OpenGL");
    }
    if (renderTarget) {
        texture->mSurface = std::make_unique<SurfaceGL>(this, SurfaceGL::Kind::TextureLevel, false);
        texture->mSurface->mWidth = width;
        texture->mSurface->mHeight = height;
        texture->mSurface->mFormat = format;
        texture->mSurface->mTexture = texture;
    }
    if (result != nullptr) *result = DeviceResult::Ok;
    return texture;
}

DeviceResult RenderDeviceGL::setTexture(int stage, DeviceTexture* texture) {
    if (stage < 0 || stage >= kStages) return DeviceResult::InvalidCall;
    mTextures[stage] = static_cast<TextureGL*>(texture);
    return DeviceResult::Ok;
}

void RenderDeviceGL::onTextureDestroyed(TextureGL* texture) {
    for (TextureGL*& bound : mTextures) {
        if (bound == texture) bound = nullptr;
    }
    for (unsigned& name : mBoundNames) {
        if (name == texture->mName) name = ~0u;
    }
}

void RenderDeviceGL::onVertexBufferDestroyed(VertexBufferGL* buffer) {
    if (mStream == buffer) {
        mStream = nullptr;
        mStride = 0;
    }
}

void RenderDeviceGL::onIndexBufferDestroyed(IndexBufferGL* buffer) {
    if (mIndices == buffer) {
        mIndices = nullptr;
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void RenderDeviceGL::onSurfaceDestroyed(SurfaceGL* surface) {
    if (mColorTarget == surface) {
        mColorTarget = mBackBuffer.get();
        mTargetsDirty = true;
        if (mColorTarget != nullptr) mViewport = Viewport{0, 0, mColorTarget->mWidth, mColorTarget->mHeight, 0, 1};
        mStatesDirty = true;
    }
    if (mDepthTarget == surface) {
        mDepthTarget = nullptr;
        mTargetsDirty = true;
    }
}

VertexBuffer* RenderDeviceGL::createVertexBuffer(int length, uint32_t, uint32_t, Pool pool, DeviceResult* result) {
    if (length <= 0) {
        if (result != nullptr) *result = DeviceResult::InvalidCall;
        return nullptr;
    }
    auto* buffer = new VertexBufferGL(this, pool == Pool::Default);
    buffer->mShadow.assign(static_cast<size_t>(length), 0);
    gl.GenBuffers(1, &buffer->mName);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer->mName);
    gl.BufferData(GL_ARRAY_BUFFER, length, nullptr, GL_STREAM_DRAW);
    buffer->mOrphan = false;
    if (result != nullptr) *result = DeviceResult::Ok;
    return buffer;
}

IndexBuffer* RenderDeviceGL::createIndexBuffer(int length, uint32_t, Pool pool, DeviceResult* result) {
    if (length <= 0) {
        if (result != nullptr) *result = DeviceResult::InvalidCall;
        return nullptr;
    }
    auto* buffer = new IndexBufferGL(this, pool == Pool::Default);
    buffer->mShadow.assign(static_cast<size_t>(length), 0);
    gl.GenBuffers(1, &buffer->mName);
    if (result != nullptr) *result = DeviceResult::Ok;
    return buffer;
}

DeviceResult RenderDeviceGL::setStreamSource(int stream, VertexBuffer* buffer, int stride) {
    if (stream != 0 || stride < 0) return DeviceResult::InvalidCall;
    mStream = static_cast<VertexBufferGL*>(buffer);
    mStride = buffer != nullptr ? stride : 0;
    return DeviceResult::Ok;
}

DeviceResult RenderDeviceGL::setIndices(IndexBuffer* buffer, int baseVertexIndex) {
    mIndices = static_cast<IndexBufferGL*>(buffer);
    mBaseVertex = baseVertexIndex;
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices != nullptr ? mIndices->mName : 0);
    return DeviceResult::Ok;
}

Surface* RenderDeviceGL::getBackBuffer(DeviceResult* result) {
    auto* handle = new SurfaceGL(this, SurfaceGL::Kind::Handle, true);
    handle->mTarget = mBackBuffer.get();
    if (result != nullptr) *result = DeviceResult::Ok;
    return handle;
}

Surface* RenderDeviceGL::getDepthStencilSurface(DeviceResult* result) {
    if (!mAutoDepth) {
        if (result != nullptr) *result = DeviceResult::NotAvailable;
        return nullptr;
    }
    auto* handle = new SurfaceGL(this, SurfaceGL::Kind::Handle, true);
    handle->mTarget = mAutoDepth.get();
    if (result != nullptr) *result = DeviceResult::Ok;
    return handle;
}

Surface* RenderDeviceGL::createDepthStencilSurface(int width, int height, DeviceFormat format, DeviceResult* result) {
    if (width <= 0 || height <= 0 || (format != DeviceFormat::D24S8 && format != DeviceFormat::D16) ||
        (format == DeviceFormat::D24S8 && renderDeviceTestHooks().noDepthStencilD24S8)) {
        if (result != nullptr) *result = DeviceResult::InvalidCall;
        return nullptr;
    }
    while (gl.GetError() != GL_NO_ERROR) {
    }
    auto* surface = new SurfaceGL(this, SurfaceGL::Kind::DepthStencil, true);
    surface->mWidth = width;
    surface->mHeight = height;
    surface->mFormat = format;
    gl.GenRenderbuffers(1, &surface->mRenderbuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, surface->mRenderbuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, format == DeviceFormat::D24S8 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16,
                           width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    if (gl.GetError() != GL_NO_ERROR) {
        delete surface;
        if (result != nullptr) *result = DeviceResult::OutOfVideoMemory;
        return nullptr;
    }
    if (result != nullptr) *result = DeviceResult::Ok;
    return surface;
}

DeviceResult RenderDeviceGL::setRenderTarget(Surface* color, Surface* depthStencil) {
    if (color == nullptr) return DeviceResult::InvalidCall;
    SurfaceGL* c = static_cast<SurfaceGL*>(color)->target();
    SurfaceGL* d = depthStencil != nullptr ? static_cast<SurfaceGL*>(depthStencil)->target() : nullptr;
    const bool colorOk = c->mKind == SurfaceGL::Kind::BackBuffer || c->mKind == SurfaceGL::Kind::TextureLevel;
    const bool depthOk = d == nullptr || d->mKind == SurfaceGL::Kind::AutoDepth ||
                         d->mKind == SurfaceGL::Kind::DepthStencil;
    if (!colorOk || !depthOk || (c->mKind == SurfaceGL::Kind::TextureLevel && c->mTexture == nullptr)) {
        return DeviceResult::InvalidCall;
    }
    mColorTarget = c;
    mDepthTarget = d;
    mTargetsDirty = true;
    // As on Direct3D, a new target gets a viewport over all of it.
    mViewport = Viewport{0, 0, c->mWidth, c->mHeight, 0.0f, 1.0f};
    mStatesDirty = true;
    return DeviceResult::Ok;
}

DeviceResult RenderDeviceGL::setVertexFormat(uint32_t fvf) {
    if ((fvf & FVF_XYZ) == 0) return DeviceResult::InvalidCall;
    mFvf = fvf;
    mVertexShader = nullptr;
    return DeviceResult::Ok;
}

unsigned RenderDeviceGL::compile(unsigned type, const std::string& source, std::string& error) {
    const GLuint shader = gl.CreateShader(type);
    const char* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string info(static_cast<size_t>(std::max(length, 1)), '\0');
        gl.GetShaderInfoLog(shader, length, nullptr, info.data());
        error = info.c_str();
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

DevicePixelShader* RenderDeviceGL::createPixelShader(const std::string& glsl, std::string& error) {
    if (mCaps.pixelShaderVersion < 0xFFFF0104u) {
        error = "pixel shader 1.4 is not supported";
        return nullptr;
    }
    const unsigned name = compile(GL_FRAGMENT_SHADER, glsl, error);
    if (name == 0) return nullptr;
    return new PixelShaderGL(this, name, mNextStageId++);
}

DeviceVertexShader* RenderDeviceGL::createVertexShader(const VertexDeclaration& declaration, const std::string& glsl,
                                                 uint32_t usage, std::string& error) {
    if (mCaps.vertexShaderVersion < 0xFFFE0101u) {
        error = "vertex shader 1.1 is not supported";
        return nullptr;
    }
    if (declaration.empty()) {
        error = "empty vertex declaration";
        return nullptr;
    }
    const unsigned name = compile(GL_VERTEX_SHADER, glsl, error);
    if (name == 0) return nullptr;
    auto* shader = new VertexShaderGL(this, name, mNextStageId++, declaration);
    shader->mUsage = usage;
    return shader;
}

DeviceResult RenderDeviceGL::setPixelShader(DevicePixelShader* shader) {
    mPixelShader = static_cast<PixelShaderGL*>(shader);
    return DeviceResult::Ok;
}

DeviceResult RenderDeviceGL::setVertexShader(DeviceVertexShader* shader) {
    mVertexShader = static_cast<VertexShaderGL*>(shader);
    return DeviceResult::Ok;
}

DeviceResult RenderDeviceGL::setVertexShaderConstant(int reg, const float* data, int count) {
    if (data == nullptr || reg < 0 || count <= 0 || reg + count > shader::kVertexConstantCount) {
        return DeviceResult::InvalidCall;
    }
    std::memcpy(mConstants[reg], data, sizeof(float) * 4 * static_cast<size_t>(count));
    ++mConstantsVersion;
    return DeviceResult::Ok;
}

void RenderDeviceGL::onShaderDestroyed(uint64_t id, bool pixel) {
    if (pixel && mPixelShader != nullptr && mPixelShader->mId == id) mPixelShader = nullptr;
    if (!pixel && mVertexShader != nullptr && mVertexShader->mId == id) mVertexShader = nullptr;
    for (auto it = mPrograms.begin(); it != mPrograms.end();) {
        if ((pixel ? it->first.second : it->first.first) == id) {
            gl.DeleteProgram(it->second.name);
            it = mPrograms.erase(it);
        } else {
            ++it;
        }
    }
}

void RenderDeviceGL::destroyPrograms() {
    for (auto& entry : mPrograms) gl.DeleteProgram(entry.second.name);
    mPrograms.clear();
}

RenderDeviceGL::FixedStage* RenderDeviceGL::fixedVertexStage(uint32_t fvf) {
    auto found = mFixedVertexStages.find(fvf);
    if (found != mFixedVertexStages.end()) return &found->second;
    int reg = 1;
    const int normal = (fvf & FVF_NORMAL) != 0 ? reg++ : -1;
    const int color = (fvf & FVF_DIFFUSE) != 0 ? reg++ : -1;
    const int texcoord = (fvf & FVF_TEX1) != 0 ? reg++ : -1;
    (void)normal;
    std::string source = "#version 330 core\nlayout(location = 0) in vec4 aPosition;\n";
    if (color >= 0) source += "layout(location = " + std::to_string(color) + ") in vec4 aColor;\n";
    if (texcoord >= 0) source += "layout(location = " + std::to_string(texcoord) + ") in vec4 aTexCoord;\n";
    source += "uniform mat4 qn_Transform;\nuniform vec4 qn_ClipAdjust;\n" + declareVaryings("out");
    source += "void main() {\n  vec4 p = qn_Transform * vec4(aPosition.xyz, 1.0);\n";
    source += color >= 0 ? "  qn_Color0 = aColor;\n" : "  qn_Color0 = vec4(1.0);\n";
    source += "  qn_Color1 = vec4(0.0);\n";
    source += texcoord >= 0 ? "  qn_TexCoord0 = vec4(aTexCoord.xy, 0.0, 1.0);\n" : "  qn_TexCoord0 = vec4(0.0, 0.0, 0.0, 1.0);\n";
    for (int i = 1; i < 8; ++i) source += "  qn_TexCoord" + std::to_string(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
    source +=
        "  gl_Position = vec4(p.x + qn_ClipAdjust.x * p.w, p.y * qn_ClipAdjust.z + qn_ClipAdjust.y * p.w,\n"
        "                     p.z * 2.0 - p.w, p.w);\n}\n";
    std::string error;
    const unsigned name = compile(GL_VERTEX_SHADER, source, error);
    if (name == 0) {
        log("ERROR: Failed to compile the fixed-function vertex stage: %s", error.c_str());
        return nullptr;
    }
    FixedStage& stage = mFixedVertexStages[fvf];
    stage.name = name;
    stage.id = mNextStageId++;
    return &stage;
}

uint32_t RenderDeviceGL::fixedFragmentKey() const {
    uint32_t key = 0;
    for (int stage = 0; stage < kFixedStages; ++stage) {
        const uint32_t* s = mStageStates[stage];
        uint32_t bits = (s[ts(TextureStageState::ColorOp)] & 7) | (s[ts(TextureStageState::ColorArg1)] & 3) << 3 |
                        (s[ts(TextureStageState::ColorArg2)] & 3) << 5 | (s[ts(TextureStageState::AlphaOp)] & 7) << 7 |
                        (s[ts(TextureStageState::AlphaArg1)] & 3) << 10 |
                        (s[ts(TextureStageState::AlphaArg2)] & 3) << 12 | (mTextures[stage] != nullptr ? 1u : 0u) << 14;
        key |= bits << (15 * stage);
    }
    return key;
}

RenderDeviceGL::FixedStage* RenderDeviceGL::fixedFragmentStage(uint32_t key) {
    auto found = mFixedFragmentStages.find(key);
    if (found != mFixedFragmentStages.end()) return &found->second;
    std::string source = "#version 330 core\n" + declareVaryings("in");
    source +=
        "uniform sampler2D qn_Sampler0;\nuniform sampler2D qn_Sampler1;\n"
        "uniform int qn_AlphaTestEnabled;\nuniform float qn_AlphaRef;\n"
        "layout(location = 0) out vec4 qn_FragColor;\n"
        "void main() {\n  vec4 diffuse = qn_Color0;\n  vec4 current = diffuse;\n  vec4 tex;\n";
    auto argument = [](uint32_t arg) -> std::string {
        switch (arg) {
            case TA_DIFFUSE: return "diffuse";
            case TA_TEXTURE: return "tex";
            default: return "current";
        }
    };
    auto operation = [](uint32_t op, const std::string& a1, const std::string& a2) -> std::string {
        switch (op) {
            case TOP_SELECTARG1: return a1;
            case TOP_SELECTARG2: return a2;
            case TOP_MODULATE: return a1 + " * " + a2;
            case TOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
            case TOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
            case TOP_ADD: return a1 + " + " + a2;
            default: return "";
        }
    };
    for (int stage = 0; stage < kFixedStages; ++stage) {
        const uint32_t bits = (key >> (15 * stage)) & 0x7FFF;
        const uint32_t colorOp = bits & 7, colorArg1 = (bits >> 3) & 3, colorArg2 = (bits >> 5) & 3;
        const uint32_t alphaOp = (bits >> 7) & 7, alphaArg1 = (bits >> 10) & 3, alphaArg2 = (bits >> 12) & 3;
        const bool textured = ((bits >> 14) & 1) != 0;
        if (colorOp == TOP_DISABLE || colorOp == 0) break;
        const std::string n = std::to_string(stage);
        // A stage without a texture reads white, so an untextured batch shows its colours.
        source += textured ? "  tex = texture(qn_Sampler" + n + ", qn_TexCoord" + n + ".xy);\n" : "  tex = vec4(1.0);\n";
        const std::string c = operation(colorOp, argument(colorArg1) + ".rgb", argument(colorArg2) + ".rgb");
        const std::string a = alphaOp == TOP_DISABLE || alphaOp == 0
                                  ? std::string("current.a")
                                  : operation(alphaOp, argument(alphaArg1) + ".a", argument(alphaArg2) + ".a");
        source += "  current = clamp(vec4(" + (c.empty() ? std::string("current.rgb") : c) + ", " +
                  (a.empty() ? std::string("current.a") : a) + "), 0.0, 1.0);\n";
    }
    source +=
        "  if (qn_AlphaTestEnabled != 0 && current.a < qn_AlphaRef) discard;\n"
        "  qn_FragColor = current;\n}\n";
    std::string error;
    const unsigned name = compile(GL_FRAGMENT_SHADER, source, error);
    if (name == 0) {
        log("ERROR: Failed to compile the fixed-function fragment stage: %s", error.c_str());
        return nullptr;
    }
    FixedStage& stage = mFixedFragmentStages[key];
    stage.name = name;
    stage.id = mNextStageId++;
    return &stage;
}

RenderDeviceGL::Program* RenderDeviceGL::currentProgram() {
    unsigned vertexName = 0, fragmentName = 0;
    uint64_t vertexId = 0, fragmentId = 0;
    if (mVertexShader != nullptr) {
        vertexName = mVertexShader->mName;
        vertexId = mVertexShader->mId;
    } else if (FixedStage* stage = fixedVertexStage(mFvf)) {
        vertexName = stage->name;
        vertexId = stage->id;
    }
    if (mPixelShader != nullptr) {
        fragmentName = mPixelShader->mName;
        fragmentId = mPixelShader->mId;
    } else if (FixedStage* stage = fixedFragmentStage(fixedFragmentKey())) {
        fragmentName = stage->name;
        fragmentId = stage->id;
    }
    if (vertexName == 0 || fragmentName == 0) return nullptr;
    const auto key = std::make_pair(vertexId, fragmentId);
    auto found = mPrograms.find(key);
    if (found != mPrograms.end()) return &found->second;
    if (mFailedPrograms.count(key) != 0) return nullptr;

    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vertexName);
    gl.AttachShader(program, fragmentName);
    gl.LinkProgram(program);
    gl.DetachShader(program, vertexName);
    gl.DetachShader(program, fragmentName);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string info(static_cast<size_t>(std::max(length, 1)), '\0');
        gl.GetProgramInfoLog(program, length, nullptr, info.data());
        log("ERROR: Failed to link a shader program: %s", info.c_str());
        gl.DeleteProgram(program);
        mFailedPrograms.insert(key);
        return nullptr;
    }
    ++mStatistics.programLinks;
    Program& entry = mPrograms[key];
    entry.name = program;
    entry.clipAdjust = gl.GetUniformLocation(program, shader::kClipAdjust);
    entry.transform = gl.GetUniformLocation(program, "qn_Transform");
    entry.constants = gl.GetUniformLocation(program, (std::string(shader::kVertexConstants) + "[0]").c_str());
    if (entry.constants < 0) entry.constants = gl.GetUniformLocation(program, shader::kVertexConstants);
    entry.alphaTestEnabled = gl.GetUniformLocation(program, shader::kAlphaTestEnabled);
    entry.alphaRef = gl.GetUniformLocation(program, shader::kAlphaRef);
    gl.UseProgram(program);
    for (int unit = 0; unit < shader::kMaxTextureStages; ++unit) {
        const GLint location =
            gl.GetUniformLocation(program, (std::string(shader::kSamplerPrefix) + std::to_string(unit)).c_str());
        if (location >= 0) gl.Uniform1i(location, unit);
    }
    return &entry;
}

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
        GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (mip == TEXF_POINT) minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        if (mip == TEXF_LINEAR) minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    }
}

bool RenderDeviceGL::prepareDraw(size_t vertexBegin, size_t vertexEnd) {
    if (!mInScene || mStream == nullptr || mStride <= 0 || mColorTarget == nullptr) return false;
    const VertexDeclaration declaration =
        mVertexShader != nullptr ? mVertexShader->mDeclaration : declarationForFvf(mFvf);
    const size_t byteBegin = vertexBegin * static_cast<size_t>(mStride);
    const size_t byteEnd = vertexEnd * static_cast<size_t>(mStride);
    if (byteEnd > mStream->mShadow.size() || vertexBegin >= vertexEnd) return false;
    if (declaration.empty() || static_cast<size_t>(vertexStride(declaration)) > static_cast<size_t>(mStride)) {
        return false;
    }
    Program* program = currentProgram();
    if (program == nullptr) return false;

    bindTargets();
    applyStates();
    applySamplers();
    gl.UseProgram(program->name);

    if (program->clipAdjust >= 0) {
        // Direct3D samples pixels at integer coordinates: move by half a pixel. Our
        // framebuffers keep row 0 at the top, so rows are flipped there; the window's
        // rows already run the way the picture does.
        const float rowStep = 1.0f / static_cast<float>(mViewport.height);
        const bool window = drawsToWindow();
        gl.Uniform4f(program->clipAdjust, 1.0f / static_cast<float>(mViewport.width), window ? -rowStep : rowStep,
                     window ? 1.0f : -1.0f, 0.0f);
    }
    if (program->transform >= 0) gl.UniformMatrix4fv(program->transform, 1, GL_FALSE, mCombined);
    if (program->constants >= 0 && program->constantsVersion != mConstantsVersion) {
        gl.Uniform4fv(program->constants, shader::kVertexConstantCount, &mConstants[0][0]);
        program->constantsVersion = mConstantsVersion;
    }
    const uint32_t alphaFunc = mRenderStates[rs(RenderState::AlphaFunc)];
    const bool alphaTest = mRenderStates[rs(RenderState::AlphaTestEnable)] != 0 &&
                           (alphaFunc == CMP_GREATEREQUAL || alphaFunc == CMP_GREATER);
    if (program->alphaTestEnabled >= 0) gl.Uniform1i(program->alphaTestEnabled, alphaTest ? 1 : 0);
    if (program->alphaRef >= 0) {
        // Half a step below the reference, so 8-bit alphas compare as the integers they are.
        const float ref = static_cast<float>(mRenderStates[rs(RenderState::AlphaRef)] & 0xFF) +
                          (alphaFunc == CMP_GREATER ? 0.5f : -0.5f);
        gl.Uniform1f(program->alphaRef, ref / 255.0f);
    }

    mStream->upload(byteBegin, byteEnd);
    gl.BindBuffer(GL_ARRAY_BUFFER, mStream->mName);
    uint32_t enabled = 0;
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
    for (int location = 0; location < 16; ++location) {
        const uint32_t bit = 1u << location;
        if ((enabled & bit) != 0 && (mEnabledAttributes & bit) == 0) gl.EnableVertexAttribArray(static_cast<GLuint>(location));
        if ((enabled & bit) == 0 && (mEnabledAttributes & bit) != 0) gl.DisableVertexAttribArray(static_cast<GLuint>(location));
    }
    mEnabledAttributes = enabled;
    return true;
}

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

DeviceResult RenderDeviceGL::drawIndexedPrimitive(PrimitiveType type, int minIndex, int vertexCount, int startIndex,
                                                  int primitiveCount) {
    if (mIndices == nullptr || minIndex < 0 || vertexCount <= 0 || startIndex < 0 || primitiveCount <= 0 ||
        mBaseVertex + minIndex < 0) {
        return DeviceResult::InvalidCall;
    }
    const int count = verticesFor(type, primitiveCount);
    if ((static_cast<size_t>(startIndex) + static_cast<size_t>(count)) * 2 > mIndices->mShadow.size()) {
        return DeviceResult::InvalidCall;
    }
    // No index may reach past the vertex buffer.
    const size_t firstVertex = static_cast<size_t>(mBaseVertex + minIndex);
    const size_t lastVertex = static_cast<size_t>(mBaseVertex) + mIndices->mMaxIndex + 1;
    if (mStream == nullptr || mStride <= 0 || lastVertex * static_cast<size_t>(mStride) > mStream->mShadow.size()) {
        return DeviceResult::InvalidCall;
    }
    if (!prepareDraw(firstVertex, firstVertex + static_cast<size_t>(vertexCount))) return DeviceResult::InvalidCall;
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices->mName);
    gl.DrawElementsBaseVertex(primitiveMode(type), count, GL_UNSIGNED_SHORT,
                              reinterpret_cast<const void*>(static_cast<size_t>(startIndex) * 2), mBaseVertex);
    ++mStatistics.drawCalls;
    ++mStatistics.indexedDrawCalls;
    mStatistics.primitives += primitiveCount;
    return DeviceResult::Ok;
}

bool RenderDeviceGL::readPixels(Surface* surface, int x, int y, int width, int height, std::vector<uint32_t>& out) {
    out.clear();
    if (surface == nullptr) return false;
    SurfaceGL* s = static_cast<SurfaceGL*>(surface)->target();
    if (s->mKind != SurfaceGL::Kind::BackBuffer && s->mKind != SurfaceGL::Kind::TextureLevel) return false;
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > s->mWidth || y + height > s->mHeight) return false;
    out.assign(static_cast<size_t>(width) * height, 0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (s->mKind == SurfaceGL::Kind::BackBuffer && mWindowBackBuffer) {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl.ReadBuffer(mWindowBuffer);
        gl.ReadPixels(x, s->mHeight - y - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
        // The window's rows run from the bottom.
        const size_t row = static_cast<size_t>(width);
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            std::swap_ranges(out.begin() + static_cast<std::ptrdiff_t>(top * row),
                             out.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                             out.begin() + static_cast<std::ptrdiff_t>(bottom * row));
        }
        if (s->mFormat == DeviceFormat::X8R8G8B8) {
            for (uint32_t& pixel : out) pixel |= 0xFF000000u;
        }
        return gl.GetError() == GL_NO_ERROR;
    }
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, mReadFramebuffer);
    if (s->mKind == SurfaceGL::Kind::TextureLevel) {
        gl.FramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->mTexture->mName, 0);
    } else {
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gl.FramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->mRenderbuffer);
    }
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine.
    gl.ReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl.FramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, mDrawFramebuffer);
    if (s->mFormat == DeviceFormat::X8R8G8B8) {
        for (uint32_t& pixel : out) pixel |= 0xFF000000u;
    }
    return gl.GetError() == GL_NO_ERROR;
}

// ---------------------------------------------------------------------------------------
// Driver

namespace {

class RenderDriverGL : public RenderDriver {
public:
    bool getAdapterDisplayMode(DisplayMode& mode) override {
        SDL_DisplayMode display;
        if (SDL_GetDesktopDisplayMode(0, &display) != 0) return false;
        mode.width = display.w;
        mode.height = display.h;
        mode.refreshRate = display.refresh_rate;
        mode.format = DeviceFormat::X8R8G8B8;
        return true;
    }

    bool checkDepthStencilFormat(DeviceFormat, DeviceFormat depthFormat) override {
        if (depthFormat == DeviceFormat::D24S8) return !renderDeviceTestHooks().noDepthStencilD24S8;
        return depthFormat == DeviceFormat::D16;
    }

    RenderDevice* createDevice(SDL_Window* window, VertexProcessing processing, PresentParameters& parameters,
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

RenderDriver* createRenderDriver(std::string& error) {
    if (!GLContext::initVideo(error)) return nullptr;
    return new RenderDriverGL();
}

}  // namespace QN::platform
