/*
 * Declares a device that carries out the RenderDevice interface with OpenGL, together with the
 * surfaces, textures, buffers and shaders it hands out. State set on the device is held in plain
 * members beside dirty flags and version counters, so that OpenGL can be brought up to date later,
 * when a draw needs it. Resources and device point at each other with plain pointers. A resource
 * that goes first has to be taken out of the device's set and current state, and a device that
 * goes first has to release and detach what is left.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/render_device.h"

namespace QN::platform {

class RenderDeviceGL;

// Everything the device created; the device detaches what is left when it goes first.
class ResourceGL {
public:
    ResourceGL(RenderDeviceGL* device, bool countsForReset);
    // A concrete class needs a destructor of its own to free its GL objects: once this base
    // destructor runs the derived part is gone, and a virtual call to releaseGL from here would no
    // longer reach it.
    virtual ~ResourceGL();
    // The device knows a resource by its address and each resource holds GL names, so a copy would
    // be unknown to the device and would share names that both would delete.
    ResourceGL(const ResourceGL&) = delete;
    ResourceGL& operator=(const ResourceGL&) = delete;
    // The device is going: delete the GL objects now.
    virtual void releaseGL() = 0;
    // Clears the back pointer and nothing else. The resource reaches OpenGL through the device, so
    // releaseGL has to come before this.
    void detach() { mDevice = nullptr; }

protected:
    // Null after detach, so code that can run later, destructors above all, must test it first.
    RenderDeviceGL* mDevice;
    // registerResource and unregisterResource both take this flag; the value given at construction
    // is kept so that the two calls can agree.
    bool mCountsForReset;
};

class TextureGL;

// One class serves each kind of drawing surface, and mKind tells which of the fields below carry
// meaning.
class SurfaceGL : public Surface, public ResourceGL {
public:
    enum class Kind { BackBuffer, AutoDepth, DepthStencil, TextureLevel, Handle };

    SurfaceGL(RenderDeviceGL* device, Kind kind, bool countsForReset);
    ~SurfaceGL() override;
    // Size and format are read through target(), so a handle follows its surface when that
    // changes, rather than reporting values from when the handle was made.
    int getWidth() const override { return target()->mWidth; }
    int getHeight() const override { return target()->mHeight; }
    DeviceFormat getFormat() const override { return target()->mFormat; }
    void releaseGL() override;

    // The surface a handle stands for (itself otherwise).
    SurfaceGL* target() { return mTarget != nullptr ? mTarget : this; }
    const SurfaceGL* target() const { return mTarget != nullptr ? mTarget : this; }

    Kind mKind;
    int mWidth = 0;
    int mHeight = 0;
    DeviceFormat mFormat = DeviceFormat::Unknown;
    unsigned mRenderbuffer = 0;  // back buffer, depth surfaces
    // Not owned: the texture owns its level surface through mSurface, and this points back at it.
    TextureGL* mTexture = nullptr;  // texture levels
    // target() follows this pointer one step only, so a handle must point at a real surface and
    // not at another handle.
    SurfaceGL* mTarget = nullptr;   // handles
    // A depth clear of the whole surface that waits for the first draw testing depth: on
    // a depth-stencil surface a clear of depth alone rewrites every word to keep the
    // stencil, a cost that frames which never test depth need not pay.
    bool mDepthClearPending = false;
    // Has a meaning only while mDepthClearPending is set.
    float mPendingDepth = 1.0f;
};

class TextureGL : public DeviceTexture, public ResourceGL {
public:
    TextureGL(RenderDeviceGL* device, bool countsForReset);
    ~TextureGL() override;
    int getWidth() const override { return mWidth; }
    int getHeight() const override { return mHeight; }
    DeviceFormat getFormat() const override { return mFormat; }
    Pool getPool() const override { return mPool; }
    uint32_t getUsage() const override { return mUsage; }
    DeviceResult lockRect(int level, LockedRect& out, uint32_t flags) override;
    DeviceResult unlockRect(int level) override;
    Surface* getSurfaceLevel(int level) override;
    void releaseGL() override;

    unsigned mName = 0;
    int mWidth = 0;
    int mHeight = 0;
    DeviceFormat mFormat = DeviceFormat::Unknown;
    Pool mPool = Pool::Managed;
    uint32_t mUsage = 0;
    int mPitch = 0;
    // With blocks of 4 by 4 pixels, a compressed texture 64 pixels high has 16 rows here, not 64.
    int mRows = 0;  // rows of the locked memory (rows of blocks when compressed)
    std::vector<uint8_t> mLocked;
    bool mIsLocked = false;
    // unlockRect is told only the level, so the kind of lock it ends has to be remembered here.
    bool mReadOnlyLock = false;
    std::unique_ptr<SurfaceGL> mSurface;
};

class VertexBufferGL : public VertexBuffer, public ResourceGL {
public:
    VertexBufferGL(RenderDeviceGL* device, bool countsForReset);
    ~VertexBufferGL() override;
    // The shadow copy is the only record of the length, so it has to keep its full size for as
    // long as the buffer is in use.
    int getLength() const override { return static_cast<int>(mShadow.size()); }
    DeviceResult lock(int offset, int size, uint8_t** out, uint32_t flags) override;
    DeviceResult unlock() override;
    void releaseGL() override;
    // Uploads what a draw reads of the written bytes.
    void upload(size_t begin, size_t end);

    unsigned mName = 0;
    std::vector<uint8_t> mShadow;
    bool mIsLocked = false;
    bool mOrphan = true;
    // unlock takes no arguments, so the range that lock was asked for is kept between the two
    // calls.
    size_t mLockBegin = 0, mLockEnd = 0;
    size_t mDirtyBegin = 0, mDirtyEnd = 0;
};

class IndexBufferGL : public IndexBuffer, public ResourceGL {
public:
    IndexBufferGL(RenderDeviceGL* device, bool countsForReset);
    ~IndexBufferGL() override;
    int getLength() const override { return static_cast<int>(mShadow.size()); }
    DeviceResult lock(int offset, int size, uint8_t** out, uint32_t flags) override;
    DeviceResult unlock() override;
    void releaseGL() override;

    unsigned mName = 0;
    std::vector<uint8_t> mShadow;
    bool mIsLocked = false;
    uint16_t mMaxIndex = 0;
};

class PixelShaderGL : public DevicePixelShader, public ResourceGL {
public:
    PixelShaderGL(RenderDeviceGL* device, unsigned name, uint64_t id);
    ~PixelShaderGL() override;
    void releaseGL() override;
    unsigned mName;
    // OpenGL may give the name of a deleted shader to a new one. Linked programs are therefore
    // found by this id, which comes from mNextStageId and is not handed out twice.
    uint64_t mId;
};

class VertexShaderGL : public DeviceVertexShader, public ResourceGL {
public:
    VertexShaderGL(RenderDeviceGL* device, unsigned name, uint64_t id, VertexDeclaration declaration);
    ~VertexShaderGL() override;
    void releaseGL() override;
    unsigned mName;
    uint64_t mId;
    // Held by value, so the shader does not depend on the caller's declaration staying alive.
    // createVertexShader refuses an empty one.
    VertexDeclaration mDeclaration;
    // Not a constructor argument: createVertexShader fills it in right after construction.
    uint32_t mUsage = 0;
};

class RenderDeviceGL : public RenderDevice {
public:
    static constexpr int kStages = 8;
    // Texture stage states are kept for eight stages, but the fixed-function fragment shader is
    // built from the first two. Each takes 15 bits of a 32-bit key, so a third would not fit
    // without a wider key.
    static constexpr int kFixedStages = 2;

    // Makes no context: that is the work of create, which has to succeed before the device is
    // used.
    RenderDeviceGL() = default;
    ~RenderDeviceGL() override;

    // Creates the context and the back buffer; false with the reason.
    DeviceResult create(WindowHandle window, VertexProcessing processing, PresentParameters& parameters,
                        std::string& error);

    const DeviceCaps& getDeviceCaps() const override { return mCaps; }
    VertexProcessing getVertexProcessing() const override { return mProcessing; }
    WindowHandle getWindow() const override { return windowHandle(mContext.window()); }

    DeviceResult reset(PresentParameters& parameters) override;
    // Does not ask OpenGL: the answer is Ok until simulateDeviceState stores another result.
    DeviceResult testCooperativeLevel() override { return mSimulatedState; }
    DeviceResult present() override;
    DeviceResult beginScene() override;
    DeviceResult endScene() override;
    DeviceResult clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;

    DeviceResult setRenderState(RenderState state, uint32_t value) override;
    uint32_t getRenderState(RenderState state) const override;
    DeviceResult setTextureStageState(int stage, TextureStageState state, uint32_t value) override;
    uint32_t getTextureStageState(int stage, TextureStageState state) const override;
    DeviceResult setTransform(TransformType type, const Matrix4& matrix) override;
    DeviceResult setViewport(const Viewport& viewport) override;
    Viewport getViewport() const override { return mViewport; }

    DeviceTexture* createTexture(int width, int height, int levels, uint32_t usage, DeviceFormat format, Pool pool,
                           DeviceResult* result) override;
    DeviceResult setTexture(int stage, DeviceTexture* texture) override;
    VertexBuffer* createVertexBuffer(int length, uint32_t usage, uint32_t fvf, Pool pool,
                                     DeviceResult* result) override;
    IndexBuffer* createIndexBuffer(int length, uint32_t usage, Pool pool, DeviceResult* result) override;
    DeviceResult setStreamSource(int stream, VertexBuffer* buffer, int stride) override;
    DeviceResult setIndices(IndexBuffer* buffer, int baseVertexIndex) override;
    DeviceResult drawPrimitive(PrimitiveType type, int startVertex, int primitiveCount) override;
    DeviceResult drawIndexedPrimitive(PrimitiveType type, int minIndex, int vertexCount, int startIndex,
                                      int primitiveCount) override;

    Surface* getBackBuffer(DeviceResult* result) override;
    Surface* getDepthStencilSurface(DeviceResult* result) override;
    Surface* createDepthStencilSurface(int width, int height, DeviceFormat format, DeviceResult* result) override;
    DeviceResult setRenderTarget(Surface* color, Surface* depthStencil) override;
    DeviceResult copySurface(Surface* from, Surface* to) override;

    DeviceResult setVertexFormat(uint32_t fvf) override;
    DevicePixelShader* createPixelShader(const std::string& glsl, std::string& error) override;
    DeviceVertexShader* createVertexShader(const VertexDeclaration& declaration, const std::string& glsl, uint32_t usage,
                                     std::string& error) override;
    DeviceResult setPixelShader(DevicePixelShader* shader) override;
    DeviceResult setVertexShader(DeviceVertexShader* shader) override;
    DeviceResult setVertexShaderConstant(int reg, const float* data, int count) override;
    DeviceResult setPixelShaderConstant(int reg, const float* data, int count) override;

    void simulateDeviceState(DeviceResult state) override { mSimulatedState = state; }
    void simulateResetFailure(DeviceResult result) override { mResetFailure = result; }
    bool readPixels(Surface* surface, int x, int y, int width, int height, std::vector<uint32_t>& out) override;
    DeviceStatistics& statistics() override { return mStatistics; }

    // Used by the resources.
    GLApi& api() { return gl; }
    // The set holds plain pointers, so a resource that dies without unregistering would leave a
    // dangling one behind.
    void registerResource(ResourceGL* resource, bool countsForReset);
    void unregisterResource(ResourceGL* resource, bool countsForReset);
    void onTextureDestroyed(TextureGL* texture);
    void onSurfaceDestroyed(SurfaceGL* surface);
    void onShaderDestroyed(uint64_t id, bool pixel);
    void onVertexBufferDestroyed(VertexBufferGL* buffer);
    void onIndexBufferDestroyed(IndexBufferGL* buffer);
    // Unit 0 was used to upload a texture.
    void invalidateUnit0() { mBoundNames[0] = ~0u; }

private:
    struct Program {
        unsigned name = 0;
        // Uniform locations start at -1, OpenGL's value for a uniform the program does not have; a
        // glUniform call on -1 is ignored.
        int clipAdjust = -1;
        int transform = -1;
        int constants = -1;
        int pixelConstants = -1;
        int alphaTestEnabled = -1;
        int alphaRef = -1;
        // OpenGL stores uniform values per program, so each program remembers which version of the
        // constants it last received. Zero differs from the device's counter, which starts at 1,
        // so a new program counts as out of date.
        uint64_t constantsVersion = 0;
        uint64_t pixelConstantsVersion = 0;
    };
    struct FixedStage {
        unsigned name = 0;
        uint64_t id = 0;
    };

    bool createBackBuffer(std::string& error);
    // Whether the window's own framebuffer can be the back buffer of these parameters.
    bool windowFits(int width, int height) const;
    // Both tests are needed: even when the window serves as back buffer, the current target may be
    // a texture level.
    bool drawsToWindow() const { return mWindowBackBuffer && mColorTarget == mBackBuffer.get(); }
    // The depth surface that can be drawn with the colour target (none when they
    // cannot be paired).
    SurfaceGL* depthInUse() const;
    // A rectangle of the current target, rows from the top, as OpenGL's window rows.
    int glRow(int top, int height) const;
    // Binds a colour surface of ours (or the window's) as the framebuffer of target, its
    // colour the only attachment; the caller detaches it with detachColor.
    void attachColor(unsigned target, SurfaceGL* surface);
    void detachColor(unsigned target, SurfaceGL* surface);
    // The surface as colour attachment 0 of the framebuffer bound to target.
    void attachColorBuffer(unsigned target, SurfaceGL* surface);
    void destroyBackBuffer();
    void setDefaultStates();
    void bindTargets();
    // Carries out the depth surface's waiting clear, if it has one.
    void clearPendingDepth(SurfaceGL* depth);
    void applyStates();
    void applySamplers();
    bool prepareDraw(size_t vertexBegin, size_t vertexEnd);
    Program* currentProgram();
    FixedStage* fixedVertexStage(uint32_t fvf);
    FixedStage* fixedFragmentStage(uint32_t key);
    uint32_t fixedFragmentKey() const;
    unsigned compile(unsigned type, const std::string& source, std::string& error);
    void destroyPrograms();

    // Members are destroyed in reverse order, so the context, declared ahead of the surfaces
    // below, outlasts them.
    GLContext mContext;
    GLApi gl;
    DeviceCaps mCaps;
    VertexProcessing mProcessing = VertexProcessing::Hardware;
    PresentParameters mParameters;
    bool mHasS3tc = false;

    unsigned mVertexArray = 0;
    unsigned mDrawFramebuffer = 0;
    unsigned mReadFramebuffer = 0;
    std::unique_ptr<SurfaceGL> mBackBuffer;
    std::unique_ptr<SurfaceGL> mAutoDepth;
    // The back buffer is the window's framebuffer (present only swaps); otherwise a
    // renderbuffer that present copies into the window.
    bool mWindowBackBuffer = false;
    unsigned mWindowBuffer = GL_BACK;
    // Not owned. drawsToWindow compares this address with mBackBuffer, so it must hold the surface
    // itself and not a handle to it.
    SurfaceGL* mColorTarget = nullptr;
    SurfaceGL* mDepthTarget = nullptr;
    bool mTargetsDirty = true;

    // Indexed by the enum's value, with Count as the size. The zeros are only a starting point;
    // setDefaultStates is there for the real defaults.
    uint32_t mRenderStates[static_cast<int>(RenderState::Count)] = {};
    uint32_t mStageStates[kStages][static_cast<int>(TextureStageState::Count)] = {};
    bool mStatesDirty = true;
    bool mSamplersDirty[kStages] = {};
    unsigned mSamplers[kStages] = {};
    TextureGL* mTextures[kStages] = {};
    // Texture names last bound to each unit. invalidateUnit0 writes ~0u and not 0, because 0 is
    // OpenGL's name for no texture and could pass for a real binding.
    unsigned mBoundNames[kStages] = {};
    Matrix4 mWorld, mView, mProjection;
    float mCombined[16] = {};
    Viewport mViewport;

    VertexBufferGL* mStream = nullptr;
    int mStride = 0;
    IndexBufferGL* mIndices = nullptr;
    int mBaseVertex = 0;
    // With this default the fixed-function vertex stage reads position at location 0, colour at 1
    // and texture coordinates at 2.
    uint32_t mFvf = FVF_XYZ | FVF_DIFFUSE | FVF_TEX1;
    VertexShaderGL* mVertexShader = nullptr;
    PixelShaderGL* mPixelShader = nullptr;
    float mConstants[96][4] = {};
    // Grows with each accepted write and is compared with the version stored in a program, so it
    // must not be set back while programs are alive.
    uint64_t mConstantsVersion = 1;
    float mPixelConstants[8][4] = {};
    uint64_t mPixelConstantsVersion = 1;
    uint32_t mEnabledAttributes = 0;

    // One counter serves both kinds of shader and the fixed-function stages, so no two of them
    // share an id. It starts at 1, which leaves 0 to mean no stage.
    uint64_t mNextStageId = 1;
    // Callers receive pointers to the entries. A std::map does not move its entries when others
    // are added; a container that does would break them.
    std::map<uint32_t, FixedStage> mFixedVertexStages;
    std::map<uint32_t, FixedStage> mFixedFragmentStages;
    // Keyed by vertex stage id first and fragment stage id second.
    std::map<std::pair<uint64_t, uint64_t>, Program> mPrograms;
    // Pairs that did not link, kept so that later draws do not try, and log, the same failure
    // again.
    std::set<std::pair<uint64_t, uint64_t>> mFailedPrograms;

    std::set<ResourceGL*> mResources;
    int mResetCounted = 0;
    bool mInScene = false;
    DeviceResult mSimulatedState = DeviceResult::Ok;
    DeviceResult mResetFailure = DeviceResult::Ok;
    DeviceStatistics mStatistics;
};

}  // namespace QN::platform
