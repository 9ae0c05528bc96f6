/*
 * Gives a Direct3D-style device its GL textures, buffers, surfaces and render targets. Resources
 * made with a device register with it, and their destructors tell the device before deleting the
 * GL name, so that bindings to them can be dropped. Locks hand out CPU memory: textures not locked
 * read-only and index buffers go to GL at unlock, while vertex buffers only widen a dirty range
 * that upload() sends. The back buffer and its depth surface are made with a null device, so
 * destroyBackBuffer() frees their names by hand. Bound resources and targets are held as raw
 * pointers that own nothing.
 */
#include "platform/render_device_gl.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/log_sink.h"
#include "platform/render_device_test_hooks.h"

// The device's resources: textures, vertex and index buffers, surfaces and render
// targets, the back buffer.
namespace QN::platform {

namespace {

constexpr GLenum kCompressedDxt1 = 0x83F1;  // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr GLenum kCompressedDxt3 = 0x83F2;
constexpr GLenum kCompressedDxt5 = 0x83F3;
// Uncompressed rows are padded to a multiple of this many bytes. It must stay divisible by 4, 2
// and 1, because the pitch is divided by the pixel size to get GL's row length in pixels.
constexpr int kPitchAlignment = 64;

bool isCompressed(DeviceFormat format) {
    return format == DeviceFormat::DXT1 || format == DeviceFormat::DXT3 || format == DeviceFormat::DXT5;
}

// Size of one 4x4 block. Any format other than DXT1 gives 16, so call it only after isCompressed()
// has returned true.
int blockBytes(DeviceFormat format) { return format == DeviceFormat::DXT1 ? 8 : 16; }

// Returns 0 for compressed and depth formats. Callers that divide by the result must rule those
// out first, as lockRect() and unlockRect() do with isCompressed().
int bytesPerPixel(DeviceFormat format) {
    switch (format) {
        case DeviceFormat::A8R8G8B8:
        case DeviceFormat::X8R8G8B8: return 4;
        case DeviceFormat::A8L8: return 2;
        case DeviceFormat::L8: return 1;
        default: return 0;
    }
}

// Covers the depth formats too, because createTexture() names the format in its log line even when
// it refuses it.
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

// What GL needs to store and transfer one device format. The swizzle maps the stored channels to
// the red, green, blue and alpha that a shader samples.
struct UploadFormat {
    GLint internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

// Fills out and returns true for formats a texture can have; for others, the depth formats among
// them, it returns false and leaves out untouched.
bool uploadFormat(DeviceFormat format, UploadFormat& out) {
    switch (format) {
        // A 32-bit ARGB value lies in little-endian memory as blue, green, red, alpha, hence
        // GL_BGRA: 0xFF102030 is stored as the bytes 30 20 10 FF.
        case DeviceFormat::A8R8G8B8: out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; return true;
        // X8 formats sample alpha 1 whatever the memory holds.
        case DeviceFormat::X8R8G8B8: out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}}; return true;
        // One stored channel is read three times, so luminance 0x80 samples as equal red, green
        // and blue with alpha 1.
        case DeviceFormat::L8: out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}}; return true;
        // Memory holds luminance then alpha: red then green.
        case DeviceFormat::A8L8: out = {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}}; return true;
        // Compressed uploads take only the internal format, so the transfer format and type stay 0
        // for the DXT cases.
        case DeviceFormat::DXT1: out = {static_cast<GLint>(kCompressedDxt1), 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; return true;
        case DeviceFormat::DXT3: out = {static_cast<GLint>(kCompressedDxt3), 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; return true;
        case DeviceFormat::DXT5: out = {static_cast<GLint>(kCompressedDxt5), 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}; return true;
        default: return false;
    }
}

}  // namespace

// A null device makes an untracked resource. The flag is kept in mCountsForReset so that the
// destructor takes back exactly what was counted here.
ResourceGL::ResourceGL(RenderDeviceGL* device, bool countsForReset) : mDevice(device), mCountsForReset(countsForReset) {
    if (mDevice != nullptr) mDevice->registerResource(this, mCountsForReset);
}

// Runs after the derived destructor, so the resource stays registered while its GL name is being
// released.
ResourceGL::~ResourceGL() {
    if (mDevice != nullptr) mDevice->unregisterResource(this, mCountsForReset);
}

SurfaceGL::SurfaceGL(RenderDeviceGL* device, Kind kind, bool countsForReset)
    : ResourceGL(device, countsForReset), mKind(kind) {}

SurfaceGL::~SurfaceGL() {
    if (mDevice != nullptr) {
        // Must come before releaseGL(): the device may still have to flush a held-back depth clear
        // while this surface is its colour target.
        mDevice->onSurfaceDestroyed(this);
        releaseGL();
    }
}

// Zeroing the name makes a second call harmless. With a null device the name is dropped without
// being deleted, so such surfaces need their renderbuffer freed beforehand, as destroyBackBuffer()
// does.
void SurfaceGL::releaseGL() {
    if (mRenderbuffer != 0 && mDevice != nullptr) mDevice->api().DeleteRenderbuffers(1, &mRenderbuffer);
    mRenderbuffer = 0;
}

TextureGL::TextureGL(RenderDeviceGL* device, bool countsForReset) : ResourceGL(device, countsForReset) {}

TextureGL::~TextureGL() {
    // The level's surface goes first, while it can still leave the device's targets.
    mSurface.reset();
    if (mDevice != nullptr) {
        // Runs before releaseGL() because onTextureDestroyed() searches the bound names for mName,
        // which releaseGL() sets to 0.
        mDevice->onTextureDestroyed(this);
        releaseGL();
    }
}

void TextureGL::releaseGL() {
    if (mName != 0 && mDevice != nullptr) mDevice->api().DeleteTextures(1, &mName);
    mName = 0;
}

// Gives the caller a CPU copy of the whole image, which unlockRect() sends back. Only level 0 can
// be locked, one lock at a time, and render targets are refused. On refusal out is left cleared.
DeviceResult TextureGL::lockRect(int level, LockedRect& out, uint32_t flags) {
    out = LockedRect();
    if (mDevice == nullptr || level != 0 || mIsLocked || (mUsage & USAGE_RENDERTARGET) != 0) {
        return DeviceResult::InvalidCall;
    }
    GLApi& gl = mDevice->api();
    // The buffer starts as zeros. After LOCK_DISCARD nothing is read back, so pixels the caller
    // does not write are uploaded as zero.
    mLocked.assign(static_cast<size_t>(mPitch) * mRows, 0);
    if ((flags & LOCK_DISCARD) == 0) {
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, mName);
        // The bind above replaced whatever unit 0 held, so the device must not go on relying on
        // its earlier binding there.
        mDevice->invalidateUnit0();
        if (isCompressed(mFormat)) {
            gl.GetCompressedTexImage(GL_TEXTURE_2D, 0, mLocked.data());
        } else {
            UploadFormat f;
            uploadFormat(mFormat, f);
            gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
            // GL counts the row length in pixels, not bytes: a 100-pixel A8R8G8B8 row has a pitch
            // of 448, which gives 112. Without it, GL would pack the rows at 400 bytes and they
            // would not match the pitch handed out.
            gl.PixelStorei(GL_PACK_ROW_LENGTH, mPitch / bytesPerPixel(mFormat));
            gl.GetTexImage(GL_TEXTURE_2D, 0, f.format, f.type, mLocked.data());
            // Pixel store settings belong to the context, so the row length goes back to 0,
            // meaning tightly packed, for later transfers.
            gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        }
    }
    mIsLocked = true;
    mReadOnlyLock = (flags & LOCK_READONLY) != 0;
    out.bits = mLocked.data();
    out.pitch = mPitch;
    return DeviceResult::Ok;
}

// Ends the lock and uploads the full image, however little the caller changed. A read-only lock
// skips the upload, so anything written under it is lost.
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
            // Specifies level 0 anew instead of updating it in place. The size passed is the whole
            // locked buffer, which matches the image because compressed rows carry no padding.
            gl.CompressedTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(f.internal), mWidth, mHeight, 0,
                                    static_cast<GLsizei>(mLocked.size()), mLocked.data());
        } else {
            gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl.PixelStorei(GL_UNPACK_ROW_LENGTH, mPitch / bytesPerPixel(mFormat));
            gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mWidth, mHeight, f.format, f.type, mLocked.data());
            gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
    }
    // Swapping with an empty vector gives the memory back, which clear() would not do. The pointer
    // handed out by lockRect() is invalid from here on.
    std::vector<uint8_t>().swap(mLocked);
    return DeviceResult::Ok;
}

// Only render target textures have a surface; others return null. The texture keeps ownership, so
// the caller must not delete the surface or use it after the texture is gone.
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

// Hands out a pointer into the CPU shadow copy; no GL call is made. A size of 0 means from offset
// to the end of the buffer.
DeviceResult VertexBufferGL::lock(int offset, int size, uint8_t** out, uint32_t flags) {
    if (out != nullptr) *out = nullptr;
    const size_t length = mShadow.size();
    // Checking offset first keeps the subtraction from wrapping. With a length of 100 and an
    // offset of 60, a size of 50 is refused because only 40 bytes remain.
    if (out == nullptr || mIsLocked || offset < 0 || size < 0 || static_cast<size_t>(offset) > length ||
        static_cast<size_t>(size) > length - static_cast<size_t>(offset)) {
        return DeviceResult::InvalidCall;
    }
    mLockBegin = static_cast<size_t>(offset);
    mLockEnd = size == 0 ? length : mLockBegin + static_cast<size_t>(size);
    // The old contents no longer matter, so ranges still waiting to be sent are dropped and
    // upload() is told to replace the GL store first.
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
    // Equal ends mean nothing is waiting. Otherwise the range grows to cover both locks, including
    // any gap: 0 to 16 and then 64 to 80 leaves 0 to 80 dirty.
    if (mDirtyBegin == mDirtyEnd) {
        mDirtyBegin = mLockBegin;
        mDirtyEnd = mLockEnd;
    } else {
        mDirtyBegin = std::min(mDirtyBegin, mLockBegin);
        mDirtyEnd = std::max(mDirtyEnd, mLockEnd);
    }
    return DeviceResult::Ok;
}

// Sends the part of the dirty range that lies within begin to end, in bytes. It needs a live
// device and leaves this buffer bound to GL_ARRAY_BUFFER.
void VertexBufferGL::upload(size_t begin, size_t end) {
    GLApi& gl = mDevice->api();
    gl.BindBuffer(GL_ARRAY_BUFFER, mName);
    // Fresh storage lets draws already queued keep the old one, so GL need not wait for them. It
    // has to come before BufferSubData(), since it throws away the store's contents.
    if (mOrphan) {
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mShadow.size()), nullptr, GL_STREAM_DRAW);
        mOrphan = false;
    }
    const size_t from = std::max(begin, mDirtyBegin);
    const size_t to = std::min(end, mDirtyEnd);
    if (from >= to) return;
    gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(from), static_cast<GLsizeiptr>(to - from),
                     mShadow.data() + from);
    // The dirty range can only shrink from an end. With 0 to 100 dirty, sending 0 to 40 leaves 40
    // to 100, but sending 20 to 40 leaves it all marked and those bytes may be sent again.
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

// Unlike the vertex buffer, size is only checked against the length and the flags are ignored,
// because unlock() sends the whole shadow copy each time.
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

// Recomputes the highest index and replaces the GL store with the full shadow copy, even when the
// caller changed nothing.
DeviceResult IndexBufferGL::unlock() {
    if (!mIsLocked || mDevice == nullptr) return DeviceResult::InvalidCall;
    mIsLocked = false;
    mMaxIndex = 0;
    // Indices are 16-bit, low byte first: the bytes 34 12 make 0x1234. The bound i + 1 leaves out
    // a last odd byte.
    for (size_t i = 0; i + 1 < mShadow.size(); i += 2) {
        mMaxIndex = std::max<uint16_t>(mMaxIndex, static_cast<uint16_t>(mShadow[i] | mShadow[i + 1] << 8));
    }
    // The element binding belongs to the device's one vertex array.
    GLApi& gl = mDevice->api();
    GLint bound = 0;
    gl.GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mName);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mShadow.size()), mShadow.data(), GL_STATIC_DRAW);
    // Puts back the index buffer that was bound before, so unlocking one buffer does not change
    // which one the next draw uses.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(bound));
    return DeviceResult::Ok;
}

// Takes over an existing GL shader name and deletes it on destruction. Shaders are registered but
// never counted for reset.
PixelShaderGL::PixelShaderGL(RenderDeviceGL* device, unsigned name, uint64_t id)
    : ResourceGL(device, false), mName(name), mId(id) {}

PixelShaderGL::~PixelShaderGL() {
    if (mDevice != nullptr) {
        // The flag tells the device which kind of shader this id belongs to: true here, false from
        // VertexShaderGL.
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
    // GL only marks a shader that is still attached to a program; it goes away once no program has
    // it attached.
    if (mName != 0 && mDevice != nullptr) mDevice->api().DeleteShader(mName);
    mName = 0;
}

// The set holds raw pointers and owns nothing. Default-pool textures and buffers, depth surfaces
// and getBackBuffer() handles are among those counted, much as Direct3D wants such objects
// released before a reset.
void RenderDeviceGL::registerResource(ResourceGL* resource, bool countsForReset) {
    mResources.insert(resource);
    if (countsForReset) ++mResetCounted;
}

void RenderDeviceGL::unregisterResource(ResourceGL* resource, bool countsForReset) {
    mResources.erase(resource);
    if (countsForReset) --mResetCounted;
}

// Settles the size and format, writes them back to mParameters, then makes the surfaces and sets
// them as the current targets. On failure it fills error and leaves no back buffer behind.
bool RenderDeviceGL::createBackBuffer(std::string& error) {
    if (mParameters.backBufferWidth <= 0 || mParameters.backBufferHeight <= 0) {
        int w = 0, h = 0;
        // The drawable size is in pixels, which on a high-density display can exceed the window
        // size. The minimum of 1 keeps an empty window from giving a zero-sized target.
        SDL_GL_GetDrawableSize(mContext.window(), &w, &h);
        mParameters.backBufferWidth = std::max(w, 1);
        mParameters.backBufferHeight = std::max(h, 1);
    }
    if (mParameters.backBufferFormat != DeviceFormat::A8R8G8B8) mParameters.backBufferFormat = DeviceFormat::X8R8G8B8;
    const int w = mParameters.backBufferWidth, h = mParameters.backBufferHeight;
    mWindowBackBuffer = windowFits(w, h);
    // With a null device the surface is not registered and its destructor does nothing to GL, so
    // destroyBackBuffer() must free the renderbuffer.
    mBackBuffer = std::make_unique<SurfaceGL>(nullptr, SurfaceGL::Kind::BackBuffer, false);
    mBackBuffer->mWidth = w;
    mBackBuffer->mHeight = h;
    mBackBuffer->mFormat = mParameters.backBufferFormat;
    // When the window itself can serve as the back buffer, neither the colour nor the depth
    // surface gets a renderbuffer and both names stay 0.
    if (!mWindowBackBuffer) {
        gl.GenRenderbuffers(1, &mBackBuffer->mRenderbuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, mBackBuffer->mRenderbuffer);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    }
    if (mParameters.enableAutoDepthStencil) {
        mAutoDepth = std::make_unique<SurfaceGL>(nullptr, SurfaceGL::Kind::AutoDepth, false);
        mAutoDepth->mWidth = w;
        mAutoDepth->mHeight = h;
        // Any requested format other than D24S8 becomes D16, so the surface may report a different
        // format from the one asked for.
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
        // Either renderbuffer may already exist at this point; this frees whichever was made and
        // clears the targets.
        destroyBackBuffer();
        return false;
    }
    mColorTarget = mBackBuffer.get();
    // Null when no automatic depth surface was asked for, which leaves the device without a depth
    // target.
    mDepthTarget = mAutoDepth.get();
    mTargetsDirty = true;
    mViewport = Viewport{0, 0, w, h, 0.0f, 1.0f};
    return true;
}

void RenderDeviceGL::destroyBackBuffer() {
    // The internal surfaces were made without the device's tracking; free their names here.
    if (mBackBuffer && mBackBuffer->mRenderbuffer != 0) gl.DeleteRenderbuffers(1, &mBackBuffer->mRenderbuffer);
    if (mAutoDepth && mAutoDepth->mRenderbuffer != 0) gl.DeleteRenderbuffers(1, &mAutoDepth->mRenderbuffer);
    if (mBackBuffer) mBackBuffer->mRenderbuffer = 0;
    if (mAutoDepth) mAutoDepth->mRenderbuffer = 0;
    mBackBuffer.reset();
    mAutoDepth.reset();
    // These raw pointers may refer to the surfaces just destroyed. They are cleared even if a
    // texture was the target, so a target has to be set again before drawing.
    mColorTarget = mDepthTarget = nullptr;
    mPendingDepthClear = nullptr;
}

// Checks the request, works out the row layout, then makes the GL texture. A level count of 0 or 1
// gives a single level. The caller owns the returned texture; on failure it gets null, a logged
// reason and, if result is given, a code.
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
    // The pixel size test also rejects L8, A8L8 and the compressed formats, leaving only the two
    // 32-bit ones.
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
        // Partial blocks count as whole ones: a 5x5 DXT1 texture is 2 blocks wide, so its pitch is
        // 16 bytes and it has 2 block rows. No padding is added, because GL expects exactly the
        // size of the blocks.
        texture->mPitch = ((width + 3) / 4) * blockBytes(format);
        texture->mRows = (height + 3) / 4;
    } else {
        const int row = width * bytesPerPixel(format);
        // Rounds up to the next multiple of 64: a 100-pixel row of 4-byte pixels is 400 bytes and
        // becomes 448.
        texture->mPitch = (row + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
        texture->mRows = height;
    }
    // Clears errors left by earlier calls, so that the check after the upload concerns only this
    // texture.
    while (gl.GetError() != GL_NO_ERROR) {
    }
    gl.GenTextures(1, &texture->mName);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture->mName);
    invalidateUnit0();
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL expects a full mipmap chain by default, and a texture with only level 0 would count as
    // incomplete under a mipmapping filter.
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
        // The destructor deletes the GL name and unregisters the texture, so nothing else needs
        // undoing.
        delete texture;
        return fail(error == GL_OUT_OF_MEMORY ? DeviceResult::OutOfVideoMemory : DeviceResult::InvalidCall,
                    error == GL_OUT_OF_MEMORY ? "out of video memory" : "rejected by OpenGL");
    }
    if (renderTarget) {
        // Not counted for reset, because the texture that owns this surface already is; counting
        // both would take one object for two.
        texture->mSurface = std::make_unique<SurfaceGL>(this, SurfaceGL::Kind::TextureLevel, false);
        texture->mSurface->mWidth = width;
        texture->mSurface->mHeight = height;
        texture->mSurface->mFormat = format;
        texture->mSurface->mTexture = texture;
    }
    if (result != nullptr) *result = DeviceResult::Ok;
    return texture;
}

// Only records the pointer, with no GL call; null clears the stage. The device does not own the
// texture, and onTextureDestroyed() clears the entry when it is deleted.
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
        // GL may give a deleted name to a new texture. Overwriting the entry with ~0u keeps that
        // texture from being taken for one already bound.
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
    // A clear waiting on the surface being destroyed has no further use, so it is dropped before
    // the flush below could run it.
    if (mPendingDepthClear == surface) mPendingDepthClear = nullptr;
    if (mColorTarget == surface) flushPendingDepthClear();
    if (mColorTarget == surface) {
        // Falls back to the back buffer, which can itself be null after destroyBackBuffer(); the
        // viewport is then left as it was.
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
    // The store has just been allocated, so the first upload() need not replace it.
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
    // Only the name is made here; the GL store is allocated by the first unlock().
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
    // Takes effect in GL at once, unlike setStreamSource(), which only records the buffer. Null
    // unbinds.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices != nullptr ? mIndices->mName : 0);
    return DeviceResult::Ok;
}

Surface* RenderDeviceGL::getBackBuffer(DeviceResult* result) {
    // The caller owns this handle, while mTarget points at the surface the device owns. Deleting
    // the handle leaves the back buffer alive, but the handle must not be used after
    // destroyBackBuffer().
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
    // The test hook makes D24S8 be refused as if unsupported, so a caller's fallback to D16 can be
    // exercised.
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
        // Any GL error here is reported as out of memory, whatever its actual code.
        if (result != nullptr) *result = DeviceResult::OutOfVideoMemory;
        return nullptr;
    }
    if (result != nullptr) *result = DeviceResult::Ok;
    return surface;
}

DeviceResult RenderDeviceGL::setRenderTarget(Surface* color, Surface* depthStencil) {
    if (color == nullptr) return DeviceResult::InvalidCall;
    // Handles are resolved to the surface behind them before comparing or storing. A handle's own
    // kind fails the checks below, so the targets never point at a handle the caller may delete.
    SurfaceGL* c = static_cast<SurfaceGL*>(color)->target();
    SurfaceGL* d = depthStencil != nullptr ? static_cast<SurfaceGL*>(depthStencil)->target() : nullptr;
    const bool colorOk = c->mKind == SurfaceGL::Kind::BackBuffer || c->mKind == SurfaceGL::Kind::TextureLevel;
    const bool depthOk = d == nullptr || d->mKind == SurfaceGL::Kind::AutoDepth ||
                         d->mKind == SurfaceGL::Kind::DepthStencil;
    if (!colorOk || !depthOk || (c->mKind == SurfaceGL::Kind::TextureLevel && c->mTexture == nullptr)) {
        return DeviceResult::InvalidCall;
    }
    // The held-back clear belongs to the targets it was asked on.
    if (c != mColorTarget || d != mDepthTarget) flushPendingDepthClear();
    // The flush above must run before these assignments, while the old targets are still current.
    // Setting the same pair again skips the flush but still resets the viewport and marks the
    // states dirty.
    mColorTarget = c;
    mDepthTarget = d;
    mTargetsDirty = true;
    // As on Direct3D, a new target gets a viewport over all of it.
    mViewport = Viewport{0, 0, c->mWidth, c->mHeight, 0.0f, 1.0f};
    mStatesDirty = true;
    return DeviceResult::Ok;
}

}  // namespace QN::platform
