// RenderSystemDX8: the render system on the layer's render device (OpenGL 3.3 core): device set-up, batching, targets.
#include "drawing/render_system_device.h"

#include <cmath>
#include <cstring>
#include <string>

#include "application.h"
#include "foundation/config_manager.h"
#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "foundation/notification.h"
#include "platform/shader_assembler.h"
#include "platform/system_time.h"
#include "platform/window_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture.h"
#include "drawing/texture_manager.h"

namespace QN {

using namespace platform;

namespace {

constexpr char kSource[] = "render_system_dx8";
// The distance between neighbouring floats from 1 to 2. From 2 upwards neighbours lie further
// apart than this, so there even the smallest change of a camera value counts as a change.
constexpr float kCameraTolerance = 1.1920929e-7f;
constexpr float kPi = 3.14159265358979f;

// What the render system asks of textures and the texture manager.
platform::DeviceTexture* deviceTextureOf(QN::Texture* texture) {
    return texture != nullptr ? texture->getHandle() : nullptr;
}
bool textureReady(QN::Texture* texture) { return texture->isReady(); }

// Direct3D's codes of the results, for the log.
int resultCode(DeviceResult result) {
    switch (result) {
        case DeviceResult::Ok: return 0;
        case DeviceResult::DeviceLost: return static_cast<int>(0x88760868u);
        case DeviceResult::DeviceNotReset: return static_cast<int>(0x88760869u);
        case DeviceResult::InvalidCall: return static_cast<int>(0x8876086Cu);
        case DeviceResult::OutOfVideoMemory: return static_cast<int>(0x8876017Cu);
        case DeviceResult::OutOfMemory: return static_cast<int>(0x8007000Eu);
        case DeviceResult::NotAvailable: return static_cast<int>(0x8876086Au);
    }
    return -1;
}

Vector2<int> platformResolution() { return ConfigManager::getInstance()->getCurrentPlatform()->resolution; }

Matrix4 scaling(float x, float y, float z) {
    Matrix4 out;
    out.m[0][0] = x;
    out.m[1][1] = y;
    out.m[2][2] = z;
    return out;
}

// The offsets sit in the fourth row, which goes with row vectors multiplied from the left. In
// updateTransforms the factors of a product therefore apply in the order they are written.
Matrix4 translation(float x, float y, float z) {
    Matrix4 out;
    out.m[3][0] = x;
    out.m[3][1] = y;
    out.m[3][2] = z;
    return out;
}

Matrix4 rotationZ(float radians) {
    Matrix4 out;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    out.m[0][0] = c;
    out.m[0][1] = s;
    out.m[1][0] = -s;
    out.m[1][1] = c;
    return out;
}

// Left-handed orthographic off-centre projection.
Matrix4 orthoOffCenter(float left, float right, float bottom, float top, float zNear, float zFar) {
    // Maps x from left..right and y from bottom..top to -1..1, and z from zNear..zFar to 0..1.
    // With left 0 and right 800, m[0][0] is 2/800 and m[3][0] is -1, so x = 0 gives -1 and x = 800
    // gives 1. Equal bounds on an axis would divide by zero.
    Matrix4 out;
    out.m[0][0] = 2.0f / (right - left);
    out.m[1][1] = 2.0f / (top - bottom);
    out.m[2][2] = 1.0f / (zFar - zNear);
    out.m[3][0] = (left + right) / (left - right);
    out.m[3][1] = (top + bottom) / (bottom - top);
    out.m[3][2] = zNear / (zNear - zFar);
    return out;
}

float distance(const Vector2<float>& a, const Vector2<float>& b) { return (a - b).length(); }

// Whether any vertex has a colour alpha above 0 (vertices without colour count as seen).
bool anyVisible(const VertexArray& vertices) {
    // Lets render() skip blocks that would leave no mark: with the default stage states the
    // texture's alpha is multiplied by the vertex alpha, so 0 stays 0 and fails the alpha test.
    // The scan stops at the first visible vertex.
    const VertexLayout& layout = vertices.getLayout();
    if (layout.diffuse < 0) return true;
    const uint8_t* color = vertices.getData() + layout.diffuse;
    for (uint32_t i = 0; i < vertices.getCount(); ++i, color += layout.size) {
        uint32_t value = 0;
        std::memcpy(&value, color, sizeof(value));
        // Alpha is the top byte of the colour word: 0x01FFFFFF gives 1 and is seen, 0x00FFFFFF
        // gives 0 and is not.
        if ((value >> 24) > 0) return true;
    }
    return false;
}

}  // namespace

RenderSystemDX8::RenderSystemDX8(Application* owner, WindowInfo* window)
    : RenderSystemBase(owner, window), mDevice(new DeviceRecord()) {}

// The surfaces and buffers are deleted while the device that made them still exists;
// mDevice.reset() then destroys the record. The global device pointer is cleared only if it still
// names this device, so one that has been set in its place stays.
RenderSystemDX8::~RenderSystemDX8() {
    if (!mDevice) return;
    delete mDevice->backBufferColor;
    delete mDevice->backBufferDepth;
    delete mDevice->vertexBuffer;
    delete mDevice->indexBuffer;
    delete mDevice->sceneDepthStencil;
    if (mDevice->device && getRenderDevice() == mDevice->device.get()) setRenderDevice(nullptr);
    mDevice.reset();
}

// Creates the driver and the device, reads what the device can do, then leaves the making of
// targets, buffers and states to reset(). The first set-up and a later recovery thus run through
// the same steps.
void RenderSystemDX8::init() {
    std::string error;
    mDevice->driver.reset(createRenderDriver(error));
    if (!mDevice->driver) reportAssert("QN", "Failed to initialize Direct3D8", kSource, __LINE__);

    // Without the display mode there is nothing to create a device for.
    DisplayMode mode;
    if (!mDevice->driver->getAdapterDisplayMode(mode)) {
        reportAssert("QN", "Failed to read the display mode", kSource, __LINE__);
    }

    PresentParameters& parameters = mDevice->presentParameters;
    parameters = PresentParameters();
    parameters.backBufferWidth = windowWidth();
    parameters.backBufferHeight = windowHeight();
    parameters.backBufferFormat = mode.format;
    parameters.windowed = true;
    parameters.enableAutoDepthStencil = true;
    // A frame drawn straight into the back buffer needs the scene's stencil there.
    parameters.autoDepthStencilFormat = mDevice->driver->checkDepthStencilFormat(mode.format, DeviceFormat::D24S8)
                                            ? DeviceFormat::D24S8
                                            : DeviceFormat::D16;
    parameters.presentationInterval = 0;

    WindowHandle window =
        mWindowInfo != nullptr && mWindowInfo->mWindow != nullptr ? mWindowInfo->mWindow->handle() : nullptr;
    DeviceResult result = DeviceResult::Ok;
    // Three attempts, from hardware through mixed to software vertex processing; each later one
    // runs only if no device exists yet. For software processing vertexShaderUsage is changed too,
    // because createVertexShader passes it on with each shader.
    mDevice->device.reset(mDevice->driver->createDevice(window, VertexProcessing::Hardware, parameters, &result));
    if (!mDevice->device) {
        log("ERROR: Failed to create d3d device with D3DCREATE_HARDWARE_VERTEXPROCESSING, trying "
            "D3DCREATE_MIXED_VERTEXPROCESSING");
        mDevice->device.reset(mDevice->driver->createDevice(window, VertexProcessing::Mixed, parameters, &result));
    }
    if (!mDevice->device) {
        log("ERROR: Failed to create d3d device with D3DCREATE_MIXED_VERTEXPROCESSING, trying "
            "D3DCREATE_SOFTWARE_VERTEXPROCESSING");
        mDevice->vertexShaderUsage = USAGE_SOFTWAREPROCESSING;
        mDevice->device.reset(mDevice->driver->createDevice(window, VertexProcessing::Software, parameters, &result));
    }
    if (!mDevice->device) {
        mDevice->driver.reset();
        reportAssert("QN", "ERROR! Failed to create DirectX device.", kSource, __LINE__);
    }
    setRenderDevice(mDevice->device.get());

    readCapabilities();
    reset();
}

void RenderSystemDX8::readCapabilities() {
    DisplayMode mode;
    if (!mDevice->driver->getAdapterDisplayMode(mode)) return;
    const DeviceCaps& caps = mDevice->device->getDeviceCaps();
    // The version word holds the major number in its second lowest byte and the minor in the
    // lowest. Pixel shader 1.4 is 0xFFFF0104 and the first to exceed 0xFFFF0103; vertex shader 1.1
    // is 0xFFFE0101. The two flags gate createPixelShader and createVertexShader.
    mPixelShader14 = caps.pixelShaderVersion > 0xFFFF0103u ? 1 : 0;
    mVertexShader11 = caps.vertexShaderVersion > 0xFFFE0100u ? 1 : 0;
    if (!mPixelShader14) log("WARNING! Pixel Shader 1.4 is not supported");
    if (!mVertexShader11) log("WARNING! Vertex Shader 1.1 is not supported");
    log("Device Capabilities...");
    log("  Pixel Shader 1.4: %s", mPixelShader14 ? "SUPPORTED" : "NOT SUPPORTED");
    log("  Vertex Shader 1.1: %s", mVertexShader11 ? "SUPPORTED" : "NOT SUPPORTED");
    log("  MaxTextureWidth: %i", caps.maxTextureWidth);
    log("  MaxTextureHeight: %i", caps.maxTextureHeight);
    if (!mDevice->driver->checkDepthStencilFormat(mode.format, DeviceFormat::D24S8)) {
        log("WARNING! Depth-stencil texture is not supported.");
    }
}

// Compares with the mode stored by the previous call and then stores the new one, so a change is
// reported once. The first successful call has nothing to compare with and returns false; so does
// a failed query, which leaves the stored mode alone.
bool RenderSystemDX8::displayModeChanged() {
    DisplayMode mode;
    if (!mDevice->driver || !mDevice->driver->getAdapterDisplayMode(mode)) return false;
    const DisplayMode& last = mDevice->displayMode;
    const bool changed = mDevice->displayModeKnown &&
                         (mode.width != last.width || mode.height != last.height ||
                          mode.refreshRate != last.refreshRate || mode.format != last.format);
    mDevice->displayMode = mode;
    mDevice->displayModeKnown = true;
    return changed;
}

// The pointers are set to null so that a second call deletes nothing twice, and because beginFrame
// takes a null backBufferColor as the sign to fetch the back buffer and its depth surface again.
void RenderSystemDX8::releaseSurfaces() {
    delete mDevice->backBufferColor;
    mDevice->backBufferColor = nullptr;
    delete mDevice->backBufferDepth;
    mDevice->backBufferDepth = nullptr;
    delete mDevice->sceneDepthStencil;
    mDevice->sceneDepthStencil = nullptr;
}

// Rebuilds all that depends on the device, for the first set-up and after a loss. The order
// matters: old resources go before the device is reset, targets and buffers are made on the reset
// device, and the default states follow. Listeners are notified once the targets, buffers, states
// and fade sprite are in place.
void RenderSystemDX8::reset() {
    log("Resetting DirectX device...");
    releaseDeviceResources();
    resetDevice();
    createSceneTargets();
    createBuffers();
    if (!fillQuadIndices()) return;
    // A display mode change needs a moment to settle; a reset without one (the first, or
    // a window resize) goes on at once.
    if (displayModeChanged()) sleepMilliseconds(100);
    applyDefaultStates();
    mQuadCount = 0;
    mVertexCount = 0;
    mDevice->deviceLost = 0;
    replaceFadeSprite();
    if (EngineNotificationDispatcher* dispatcher = EngineNotificationDispatcher::getInstancePtr()) {
        dispatcher->notify(Notification(Notification::kRenderDeviceReset));
    }
    // The steps above set device states without going through the cache, so it no longer mirrors
    // the device. Marking it invalid makes the next batch set its own states in full.
    invalidateStateCache();
    log("Resetting done.");
}

// Direct3D refuses to reset a device while default-pool resources remain, and both buffers are
// made in that pool. Sprites are given back before the textures they show, and each pointer is
// nulled so that nothing made before the reset is used after it.
void RenderSystemDX8::releaseDeviceResources() {
    RenderDevice& device = *mDevice->device;
    TextureManager* textures = TextureManager::getInstance();
    SpriteManager<Sprite>* sprites = SpriteManager<Sprite>::getInstance();
    sprites->releaseSprite(mDevice->sceneSprite);
    mDevice->sceneSprite = nullptr;
    sprites->releaseSprite(mDistortionSprite);
    mDistortionSprite = nullptr;

    releaseSurfaces();

    if (mDevice->sceneTexture != nullptr) textures->forceReleaseTexture(mDevice->sceneTexture);
    mDevice->sceneTexture = nullptr;
    if (mDistortionTexture != nullptr) textures->forceReleaseTexture(mDistortionTexture);
    mDistortionTexture = nullptr;
    textures->destroyPendingTextures();

    // The device lets go of both buffers before they are deleted, so it is not left with a stream
    // or index source that no longer exists.
    device.setStreamSource(0, nullptr, 0);
    device.setIndices(nullptr, 0);
    // A non-null write pointer means that the vertex buffer is locked, so it is unlocked before
    // deletion. With the pointer null, render() drops its input until lockVertexBuffer succeeds
    // again.
    if (mVertexWritePtr != nullptr) mDevice->vertexBuffer->unlock();
    mVertexWritePtr = nullptr;
    delete mDevice->vertexBuffer;
    mDevice->vertexBuffer = nullptr;
    delete mDevice->indexBuffer;
    mDevice->indexBuffer = nullptr;

    textures->releaseDeviceTextures();
}

// The window size is read again here, which is how a resized window gets a back buffer of its new
// size. restoreDeviceTextures is the counterpart of the releaseDeviceTextures call in
// releaseDeviceResources and needs the device to be reset already.
void RenderSystemDX8::resetDevice() {
    PresentParameters& parameters = mDevice->presentParameters;
    parameters.backBufferWidth = windowWidth();
    parameters.backBufferHeight = windowHeight();
    log("RenderSystem::reset, mWndWidth %i, mWndHeight %i", windowWidth(), windowHeight());

    const DeviceResult resetResult = mDevice->device->reset(parameters);
    if (resetResult != DeviceResult::Ok) {
        log("Failed to reset dx8 device");
        switch (resetResult) {
            case DeviceResult::OutOfVideoMemory: log("error code: D3DERR_OUTOFVIDEOMEMORY"); break;
            case DeviceResult::InvalidCall: log("error code: D3DERR_INVALIDCALL"); break;
            case DeviceResult::OutOfMemory: log("error code: E_OUTOFMEMORY"); break;
            default: log("error code: %i", resultCode(resetResult)); break;
        }
        reportAssert("QN", "Failed to reset DX8 device.", kSource, __LINE__);
    }
    TextureManager::getInstance()->restoreDeviceTextures();
}

// Makes the two textures a frame may be drawn into, each with a sprite that shows the whole
// texture. The scene sprite later carries the picture into the window; the distortion texture is
// bound to stage 1 by bindDistortion.
void RenderSystemDX8::createSceneTargets() {
    TextureManager* textures = TextureManager::getInstance();
    SpriteManager<Sprite>* sprites = SpriteManager<Sprite>::getInstance();
    mDevice->sceneTexture = textures->createRenderTexture(TF_BACKBUFFER, 0, 0);
    mDevice->sceneSprite = sprites->createSprite(mDevice->sceneTexture);
    mDevice->sceneSprite->setFrameRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f), 0);
    mDistortionTexture = textures->createRenderTexture(TF_BACKBUFFER, 0, 0);
    mDistortionSprite = sprites->createSprite(mDistortionTexture);
    mDistortionSprite->setFrameRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f), 0);

    const Vector2<int> resolution = platformResolution();
    DeviceResult result = DeviceResult::Ok;
    // Sized to the workspace, since setSceneTarget pairs it with the scene texture. Its format
    // also counts in backBufferTakesWorkspace, which compares it with that of the back buffer's
    // depth surface.
    mDevice->sceneDepthStencil =
        mDevice->device->createDepthStencilSurface(resolution.x, resolution.y, DeviceFormat::D24S8, &result);
}

// The vertex buffer is sized for kVertexCapacity vertices of the format in force now. bufferLayout
// records that format; if the word changes later, the buffer keeps its layout until the next reset
// and appendVertices converts vertices into it.
void RenderSystemDX8::createBuffers() {
    RenderDevice& device = *mDevice->device;
    DeviceResult result = DeviceResult::Ok;
    const VertexLayout& layout = getVertexLayout();
    const uint32_t fvf = vertexFormatToFvf(layout.format);
    mDevice->vertexBuffer = device.createVertexBuffer(static_cast<int>(kVertexCapacity) * layout.size, USAGE_DYNAMIC,
                                                      fvf, Pool::Default, &result);
    if (mDevice->vertexBuffer == nullptr) reportAssert("QN", "Failed to create DirectX Vertex Buffer", kSource, __LINE__);
    mDevice->bufferLayout = layout;

    device.setVertexFormat(fvf);
    device.setStreamSource(0, mDevice->vertexBuffer, layout.size);

    mDevice->indexBuffer = device.createIndexBuffer(kIndexBufferBytes, USAGE_WRITEONLY, Pool::Default, &result);
    if (mDevice->indexBuffer == nullptr) reportAssert("QN", "Failed to create DirectX Index Buffer", kSource, __LINE__);
}

bool RenderSystemDX8::fillQuadIndices() {
    // A device without its quad indices draws nothing sensible.
    uint8_t* bytes = nullptr;
    if (mDevice->indexBuffer->lock(0, 0, &bytes, 0) != DeviceResult::Ok || bytes == nullptr) {
        reportAssert("QN", "Failed to lock DirectX Index Buffer", kSource, __LINE__);
        return false;
    }
    uint16_t* indices = reinterpret_cast<uint16_t*>(bytes);
    for (uint32_t quad = 0; quad < kQuadCapacity; ++quad) {
        // Four vertices become two triangles that share the edge from the first to the third
        // corner: quad 1 starts at v = 4 and gives 4, 5, 6 and 6, 7, 4. Indices are 16 bits wide,
        // so kQuadCapacity must not exceed 16384, whose last quad starts at vertex 65532. Each
        // quad takes 12 bytes of the index buffer.
        const uint16_t v = static_cast<uint16_t>(quad * 4);
        uint16_t* out = indices + quad * 6;
        out[0] = v;
        out[1] = static_cast<uint16_t>(v + 1);
        out[2] = static_cast<uint16_t>(v + 2);
        out[3] = static_cast<uint16_t>(v + 2);
        out[4] = static_cast<uint16_t>(v + 3);
        out[5] = v;
    }
    mDevice->indexBuffer->unlock();
    mDevice->device->setIndices(mDevice->indexBuffer, 0);
    return true;
}

// Sets the states that batches take for granted. Address modes are missing here because
// applyAddressMode sets them with the first batch after the cache is invalidated.
void RenderSystemDX8::applyDefaultStates() {
    RenderDevice& device = *mDevice->device;
    device.setRenderState(RenderState::CullMode, CULL_NONE);
    device.setRenderState(RenderState::Lighting, 0);
    device.setRenderState(RenderState::AlphaBlendEnable, 1);
    // Texture and vertex colour are multiplied, and alpha below likewise. This is why the fade or
    // a tint can be given through the vertex colour alone.
    device.setTextureStageState(0, TextureStageState::ColorOp, TOP_MODULATE);
    device.setTextureStageState(0, TextureStageState::ColorArg1, TA_TEXTURE);
    device.setTextureStageState(0, TextureStageState::ColorArg2, TA_DIFFUSE);
    device.setTextureStageState(0, TextureStageState::AlphaOp, TOP_MODULATE);
    device.setTextureStageState(0, TextureStageState::AlphaArg1, TA_TEXTURE);
    device.setTextureStageState(0, TextureStageState::AlphaArg2, TA_DIFFUSE);
    device.setTextureStageState(0, TextureStageState::MipFilter, TEXF_LINEAR);
    device.setTextureStageState(0, TextureStageState::MagFilter, TEXF_LINEAR);
    device.setTextureStageState(0, TextureStageState::MinFilter, TEXF_LINEAR);
    // Source alpha is the common factor of the blend modes: applyBlendMode changes DestBlend and
    // leaves this one as it is.
    device.setRenderState(RenderState::SrcBlend, BLEND_SRCALPHA);
    device.setRenderState(RenderState::DestBlend, BLEND_INVSRCALPHA);
    device.setRenderState(RenderState::ZWriteEnable, 0);
    device.setRenderState(RenderState::ZEnable, 0);
    // Pixels with alpha 0 are dropped and those from 1 of 255 upwards pass. Fully transparent
    // parts of a sprite therefore write neither colour nor, during beginStencilWrite, the stencil.
    device.setRenderState(RenderState::AlphaTestEnable, 1);
    device.setRenderState(RenderState::AlphaRef, 1);
    device.setRenderState(RenderState::AlphaFunc, CMP_GREATEREQUAL);
    device.setRenderState(RenderState::StencilEnable, 0);
}

// The sprite has no texture and covers the workspace. Its size is fixed here, so it is made anew
// at each reset to follow the platform's resolution; renderFrame sets its alpha before each use.
void RenderSystemDX8::replaceFadeSprite() {
    SpriteManager<Sprite>* sprites = SpriteManager<Sprite>::getInstance();
    const Vector2<int> resolution = platformResolution();
    sprites->releaseSprite(mFadeSprite);
    mFadeSprite = sprites->createSprite(nullptr);
    mFadeSprite->setColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    mFadeSprite->setSize(Vector2<float>(static_cast<float>(resolution.x), static_cast<float>(resolution.y)));
}

// Opens a frame: recovers a lost device, picks the target, clears it, sets the workspace camera
// and locks the vertex buffer. Drawing needs this call first, since render() writes only through
// the pointer that the lock gives.
void RenderSystemDX8::beginFrame() {
    RenderDevice& device = *mDevice->device;
    if (mDevice->deviceLost) {
        log("DEVICE LOST!");
        const DeviceResult level = device.testCooperativeLevel();
        // Leaves the frame unopened while the device is still lost. The write pointer is still
        // null from the last endScene, so render() does nothing, and endScene returns at once
        // because mFrameBegun is false.
        if (level == DeviceResult::DeviceLost) return;
        if (level == DeviceResult::DeviceNotReset) reset();
    }

    // True on the first frame and after a reset, as releaseSurfaces nulls the pointer. Both
    // surfaces are fetched together so that colour and depth belong to the same back buffer.
    if (mDevice->backBufferColor == nullptr) {
        DeviceResult result = DeviceResult::Ok;
        mDevice->backBufferColor = device.getBackBuffer(&result);
        delete mDevice->backBufferDepth;
        mDevice->backBufferDepth = device.getDepthStencilSurface(&result);
    }

    // Sampling a texture drawn in the same frame stalls the driver until that frame is
    // rasterised, so the frame goes straight into the back buffer wherever it can.
    mSceneTextureFrame = mSceneTextureForced || !backBufferTakesWorkspace();
    // The choice of target holds for the whole frame: endDistortionPass returns to it, and
    // renderFrame uses it to decide whether the scene texture has to be composed. The clear that
    // follows covers colour and depth but not stencil, which clearStencil empties.
    setSceneTarget();
    device.clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);

    const Vector2<int> resolution = platformResolution();
    updateTransforms(resolution.x, resolution.y);

    device.beginScene();
    mFrameBegun = true;
    // The write position starts at the beginning of the buffer, and from here on render() accepts
    // vertices.
    lockVertexBuffer();

    mDistortionTargetUsed = 0;
    device.setRenderState(RenderState::FillMode, FILL_SOLID);
}

// Shared by beginFrame and endDistortionPass, so both arrive at the same target. It does not
// flush, so vertices still queued would land in the new target; endDistortionPass flushes before
// calling it.
void RenderSystemDX8::setSceneTarget() {
    if (!mSceneTextureFrame) {
        mDevice->device->setRenderTarget(mDevice->backBufferColor, mDevice->backBufferDepth);
        return;
    }
    platform::DeviceTexture* scene = deviceTextureOf(mDevice->sceneTexture);
    mDevice->device->setRenderTarget(scene != nullptr ? scene->getSurfaceLevel(0) : mDevice->backBufferColor,
                                     mDevice->sceneDepthStencil);
}

namespace {
DeviceFormat formatOf(const platform::Surface* surface) {
    return surface != nullptr ? surface->getFormat() : DeviceFormat::Unknown;
}
}  // namespace

// The back buffer can stand in for the scene texture only if nothing about the picture would
// differ: the window, back buffer and scene texture must have the workspace's size, the two colour
// formats must match, and so must the two depth-stencil formats. A workspace of 800 by 600 in a
// window of 1024 by 768 goes through the texture.
bool RenderSystemDX8::backBufferTakesWorkspace() const {
    platform::DeviceTexture* scene = deviceTextureOf(mDevice->sceneTexture);
    const platform::Surface* back = mDevice->backBufferColor;
    if (scene == nullptr || back == nullptr || mDevice->sceneSprite == nullptr) return false;
    const Vector2<int> resolution = platformResolution();
    const bool sameSize = windowWidth() == resolution.x && windowHeight() == resolution.y &&
                          back->getWidth() == resolution.x && back->getHeight() == resolution.y &&
                          scene->getWidth() == resolution.x && scene->getHeight() == resolution.y;
    return sameSize && scene->getFormat() == back->getFormat() &&
           formatOf(mDevice->backBufferDepth) == formatOf(mDevice->sceneDepthStencil);
}

// The surface that holds the frame while it is being drawn: the scene texture's top level if the
// frame goes there, otherwise the back buffer.
platform::Surface* RenderSystemDX8::getFrameSurface() const {
    platform::DeviceTexture* scene = deviceTextureOf(mDevice->sceneTexture);
    if (mSceneTextureFrame && scene != nullptr) return scene->getSurfaceLevel(0);
    return mDevice->backBufferColor;
}

// Queued vertices belong to the picture, so they are drawn before the copy. Source and destination
// have equal size and format when the frame was drawn straight into the back buffer, as
// backBufferTakesWorkspace required it.
void RenderSystemDX8::copyFrameToSceneTexture() {
    flush();
    platform::DeviceTexture* scene = deviceTextureOf(mDevice->sceneTexture);
    if (scene == nullptr || mDevice->backBufferColor == nullptr) return;
    mDevice->device->copySurface(mDevice->backBufferColor, scene->getSurfaceLevel(0));
}

// Vertices already queued were meant for the old target and are drawn there before the switch.
void RenderSystemDX8::setBackBufferTarget() {
    flush();
    mDevice->device->setRenderTarget(mDevice->backBufferColor, mDevice->backBufferDepth);
}

// Redirects drawing into the distortion texture until endDistortionPass. Several passes in one
// frame add to the same map, since only the first clears it. mDistortionTargetUsed tells
// renderFrame that there is a map to apply, and beginFrame resets it.
void RenderSystemDX8::beginDistortionPass() {
    if (!isDistortionAvailable()) return;
    flush();
    platform::DeviceTexture* target = deviceTextureOf(mDistortionTexture);
    if (target == nullptr) return;
    RenderDevice& device = *mDevice->device;
    // No depth-stencil surface is bound, so stencil masking has no effect during the pass.
    device.setRenderTarget(target->getSurfaceLevel(0), nullptr);
    // Red and green at 0x7F move nothing.
    if (!mDistortionTargetUsed) device.clear(CLEAR_TARGET, 0x007F7FFFu, 1.0f, 0);
    const Vector2<int> resolution = platformResolution();
    updateTransforms(resolution.x, resolution.y);
    mDistortionTargetUsed = 1;
}

// Draws what is queued into the map, then goes back to the frame's target without clearing it, so
// the scene drawn before the pass is kept.
void RenderSystemDX8::endDistortionPass() {
    if (!isDistortionAvailable()) return;
    flush();
    setSceneTarget();
    const Vector2<int> resolution = platformResolution();
    updateTransforms(resolution.x, resolution.y);
}

// Only queues the sprite through its render(). The caller must flush while the states and shader
// program meant for it are still set, as composeSceneTexture does.
void RenderSystemDX8::drawSceneTexture(const Vector2<float>& size, const Vector2<float>& position) {
    Sprite* sprite = mDevice->sceneSprite;
    if (sprite == nullptr) return;
    ++mSceneTextureDraws;
    sprite->setSize(size);
    sprite->setPosition(position);
    sprite->render();
}

// A loss is only noted here; the next beginFrame tests the device and resets it when that is
// possible.
void RenderSystemDX8::present() {
    if (mDevice->device->present() == DeviceResult::DeviceLost) mDevice->deviceLost = 1;
}

// Does not draw the queue: vertices not flushed before this call are dropped from the picture, so
// renderFrame flushes first. The flag makes a call without an open frame harmless.
void RenderSystemDX8::endScene() {
    if (!mFrameBegun) return;
    if (mVertexWritePtr != nullptr) mDevice->vertexBuffer->unlock();
    mVertexWritePtr = nullptr;
    mDevice->device->endScene();
    mFrameBegun = false;
}

// Discarding lets the driver hand out fresh memory instead of waiting for draws that still read
// the old contents. Writing starts again at offset 0, so mVertexCount has to be 0 by now. If the
// lock fails, the null pointer makes render() drop its input.
void RenderSystemDX8::lockVertexBuffer() {
    uint8_t* bytes = nullptr;
    if (mDevice->vertexBuffer != nullptr && mDevice->vertexBuffer->lock(0, 0, &bytes, LOCK_DISCARD) == DeviceResult::Ok) {
        mVertexWritePtr = bytes;
    } else {
        mVertexWritePtr = nullptr;
    }
}

// Clearing the list gives back no references, because bindStage0 took none.
void RenderSystemDX8::invalidateStateCache() {
    mStateCacheValid = false;
    mStateCache.mTextures.clear();
}

// The pointer is kept only to compare with the next batch's first texture and holds no reference.
void RenderSystemDX8::bindStage0(QN::Texture* texture) {
    mDevice->device->setTexture(0, deviceTextureOf(texture));
    mStateCache.mTextures.assign(1, texture);
}

// BM_KEEP changes nothing on the device but is still recorded, so the next batch with another mode
// differs from the cache and sets DestBlend again.
void RenderSystemDX8::applyBlendMode(int mode) {
    RenderDevice& device = *mDevice->device;
    switch (mode) {
        case BM_ALPHA: device.setRenderState(RenderState::DestBlend, BLEND_INVSRCALPHA); break;
        case BM_COLOR: device.setRenderState(RenderState::DestBlend, BLEND_INVSRCCOLOR); break;
        case BM_ADD: device.setRenderState(RenderState::DestBlend, BLEND_ONE); break;
        default: break;
    }
    mStateCache.mBlendMode = mode;
}

// A value other than mirror or clamp means wrap. It is recorded as given, so the comparison in
// prepareBatch works on the batch's own values.
void RenderSystemDX8::applyAddressMode(int mode) {
    const uint32_t value = mode == AM_MIRROR ? TADDRESS_MIRROR : mode == AM_CLAMP ? TADDRESS_CLAMP : TADDRESS_WRAP;
    RenderDevice& device = *mDevice->device;
    device.setTextureStageState(0, TextureStageState::AddressU, value);
    device.setTextureStageState(0, TextureStageState::AddressV, value);
    device.setTextureStageState(0, TextureStageState::AddressW, value);
    mStateCache.mAddressMode = mode;
}

// Makes the device ready to take count more vertices with the batch's states, drawing the queue
// first if they differ or the space runs out. False means that a texture is not ready yet; the
// batch is then skipped for now, and neither queue nor states have changed.
bool RenderSystemDX8::prepareBatch(const RenderData& data, uint32_t count) {
    for (QN::Texture* texture : data.mTextures) {
        if (texture != nullptr && !textureReady(texture)) return false;
    }
    QN::Texture* first = data.mTextures.empty() ? nullptr : data.mTextures.front();
    QN::Texture* bound = mStateCache.mTextures.empty() ? nullptr : mStateCache.mTextures.front();
    // Only the first texture is compared, as it is the one bound to stage 0. An empty list counts
    // as a change even if nothing is bound, so such batches never join the queue before them.
    const bool textureChanged = !mStateCacheValid || data.mTextures.empty() || first != bound;
    const bool mustDraw = textureChanged || count + mVertexCount > kVertexCapacity ||
                          data.mBlendMode != mStateCache.mBlendMode ||
                          data.mPrimitiveKind != mStateCache.mPrimitiveKind ||
                          data.mAddressMode != mStateCache.mAddressMode;
    if (mustDraw) {
        // The queue has to be drawn under the states it was collected with. flush also picks its
        // draw call by the cached primitive kind, so that field is replaced only afterwards.
        flush();
        if (textureChanged) bindStage0(first);
        if (!mStateCacheValid || data.mBlendMode != mStateCache.mBlendMode) applyBlendMode(data.mBlendMode);
        mStateCache.mPrimitiveKind = data.mPrimitiveKind;
        if (!mStateCacheValid || data.mAddressMode != mStateCache.mAddressMode) applyAddressMode(data.mAddressMode);
        mStateCacheValid = true;
    }
    return true;
}

void RenderSystemDX8::render(const RenderData* data) {
    if (data == nullptr) return;
    // No frame begun (a lost device skips it): nothing to write into.
    if (mVertexWritePtr == nullptr) return;
    const VertexArray* vertices = data->mVertexArray;
    if (vertices == nullptr || vertices->getCount() == 0 || !anyVisible(*vertices)) return;
    const uint32_t count = vertices->getCount();
    // prepareBatch runs only if continuesRun returns false, which spares the state comparison for
    // batches that follow on. Blocks without a visible vertex were turned away above and so cannot
    // break up a run.
    if (!continuesRun(*data, count) && !prepareBatch(*data, count)) return;
    // The usual case, a straight append: whole quads that fit, in the buffer's layout.
    const VertexLayout& layout = mDevice->bufferLayout;
    if (data->mPrimitiveKind == PK_QUADS && count % 4 == 0 && count <= kVertexCapacity - mVertexCount &&
        vertices->getLayout().format == layout.format && mVertexWritePtr != nullptr) {
        // The formats are equal, so the bytes can be copied as they are. The space check subtracts
        // from the capacity instead of adding to the count, which cannot wrap around for a large
        // block.
        const size_t vertexSize = static_cast<size_t>(layout.size);
        std::memcpy(mVertexWritePtr + mVertexCount * vertexSize, vertices->getData(), count * vertexSize);
        mVertexCount += count;
        mQuadCount += count / 4;
        return;
    }
    appendVertices(*data);
}

// Gives room for one quad under new states, or null if the quad cannot be drawn now. The checks
// are made again after prepareBatch because its flush locks the buffer anew and that lock can
// fail.
uint8_t* RenderSystemDX8::appendQuadAfterChange(const RenderData& states, const VertexLayout*& layout) {
    if (mVertexWritePtr == nullptr || states.mPrimitiveKind != PK_QUADS) return nullptr;
    if (!prepareBatch(states, 4)) return nullptr;
    // Drawing the batch may have lost the buffer.
    if (mVertexWritePtr == nullptr || kVertexCapacity - mVertexCount < 4) return nullptr;
    return takeQuad(layout);
}

// The general way into the buffer: it takes lines, blocks with an incomplete last unit, blocks in
// another vertex format and blocks larger than the free space. The states must already be set,
// since flushes in the loop draw with them.
void RenderSystemDX8::appendVertices(const RenderData& data) {
    const VertexArray& vertices = *data.mVertexArray;
    uint32_t unit = 0;
    if (data.mPrimitiveKind == PK_QUADS) unit = 4;
    if (data.mPrimitiveKind == PK_LINES) unit = 2;
    if (unit == 0) return;  // no draw call exists for it
    // An incomplete last quad or line is left out; a block larger than the buffer goes
    // in several draws.
    uint32_t remaining = vertices.getCount() / unit * unit;
    const VertexLayout& from = vertices.getLayout();
    const VertexLayout& to = mDevice->bufferLayout;
    const uint8_t* source = vertices.getData();
    while (remaining > 0) {
        // Less than one whole unit is free, so the queue is drawn and the buffer starts afresh. If
        // it could not be locked again, the rest of the block is dropped.
        if (kVertexCapacity - mVertexCount < unit) flush();
        if (mVertexWritePtr == nullptr) return;
        // Rounded down to whole units so that no quad or line is split between two draws: with 10
        // vertices free, quads may use 8 of them.
        const uint32_t space = (kVertexCapacity - mVertexCount) / unit * unit;
        const uint32_t count = remaining < space ? remaining : space;
        convertVertices(source, from, mVertexWritePtr + static_cast<size_t>(mVertexCount) * static_cast<size_t>(to.size),
                        to, count);
        // Source and destination advance by their own vertex sizes, which can differ because the
        // block keeps the format it was made with.
        source += static_cast<size_t>(count) * static_cast<size_t>(from.size);
        remaining -= count;
        mVertexCount += count;
        if (data.mPrimitiveKind == PK_QUADS) mQuadCount += count / 4;
    }
}

// Draws the queue and opens the buffer for the next one. Code that changes a target, matrix,
// shader or state calls it first, since queued vertices are drawn with whatever is set at the time
// of the draw. An empty queue costs nothing.
void RenderSystemDX8::flush() {
    if (mVertexCount == 0) return;
    // The buffer is not locked, so there is nothing that could be drawn; the counters are cleared
    // to match.
    if (mVertexWritePtr == nullptr) {
        mVertexCount = 0;
        mQuadCount = 0;
        return;
    }
    RenderDevice& device = *mDevice->device;
    // The device must not draw from a locked buffer, so it is unlocked first and locked again at
    // the end.
    mDevice->vertexBuffer->unlock();
    mVertexWritePtr = nullptr;
    if (mStateCache.mPrimitiveKind == PK_QUADS) {
        // The quads use the indices laid out by fillQuadIndices: 3 quads are 12 vertices and 6
        // triangles.
        device.drawIndexedPrimitive(PrimitiveType::TriangleList, 0, static_cast<int>(mQuadCount * 4), 0,
                                    static_cast<int>(mQuadCount * 2));
    } else if (mStateCache.mPrimitiveKind == PK_LINES) {
        device.drawPrimitive(PrimitiveType::LineList, 0, static_cast<int>(mVertexCount / 2));
    }
    mVertexCount = 0;
    mQuadCount = 0;
    lockVertexBuffer();
}

// Builds the matrix from workspace or window pixels, with y pointing down, to the screen. It does
// not flush, so vertices still queued would be drawn with the new matrices; callers empty the
// queue first.
void RenderSystemDX8::updateTransforms(int width, int height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const ViewTransform& camera = mViewTransform;
    Matrix4 view = scaling(1.0f, -1.0f, 1.0f);
    // Moves the centre of the view to the origin, so that the scaling and rotation that follow
    // turn around the middle of the picture and not around a corner. The camera's position is
    // added, so a larger x moves the picture to the right.
    view = multiply(view, translation(camera.mPosition.x - w / 2.0f, h - camera.mPosition.y - h / 2.0f, 0.0f));
    view = multiply(view, scaling(camera.mScale.x, camera.mScale.y, 1.0f));
    view = multiply(view, rotationZ(camera.mAngle * kPi / 180.0f));
    // Moves the centre back, with half a pixel to the left and up because Direct3D 8 puts pixel
    // centres at whole coordinates. With position 0, scale 1 and angle 0, the point (0, 0) at a
    // height of 600 becomes (-0.5, 600.5), the top left corner.
    view = multiply(view, translation(w / 2.0f - 0.5f, h / 2.0f + 0.5f, 0.0f));
    const Matrix4 projection = orthoOffCenter(0.0f, w, 0.0f, h, 0.0f, 128.0f);
    const Matrix4 viewProjection = multiply(view, projection);

    RenderDevice& device = *mDevice->device;
    // The whole product goes into the projection slot, with view and world left at their defaults,
    // so fixed-function drawing applies the camera once.
    device.setTransform(TransformType::Projection, viewProjection);
    device.setTransform(TransformType::View, platform::Matrix4());
    device.setTransform(TransformType::World, platform::Matrix4());
    mDevice->viewProjection = viewProjection;
    // Transposed so that each of the four registers holds one column, and a vertex shader gets
    // each output coordinate from one dot product with the position.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) mShaderProjection.m[i][j] = viewProjection.m[j][i];
    }
}

// Ignored while the camera is locked. Changes within the tolerance return before the flush, so
// setting the same camera again does not break up a run of batches.
void RenderSystemDX8::setViewTransform(const ViewTransform& transform) {
    if (mCameraLocked) return;
    const bool changed = distance(transform.mPosition, mViewTransform.mPosition) > kCameraTolerance ||
                         std::fabs(transform.mAngle - mViewTransform.mAngle) > kCameraTolerance ||
                         distance(transform.mScale, mViewTransform.mScale) > kCameraTolerance;
    if (!changed) return;
    flush();
    mViewTransform = transform;
    const Vector2<int> resolution = platformResolution();
    updateTransforms(resolution.x, resolution.y);
}

// Goes past the state cache and does not flush. Flush before calling it if queued vertices still
// need the old texture. A texture put on stage 0 this way is unknown to prepareBatch, which
// compares with the cache.
void RenderSystemDX8::setTexture(int stage, QN::Texture* texture) {
    mDevice->device->setTexture(stage, deviceTextureOf(texture));
}

// Until endStencilWrite, drawn pixels put 1 into the low seven stencil bits and leave the colours
// alone. Both masks leave out bit 0x80, so a sprite mask's mark survives.
void RenderSystemDX8::beginStencilWrite() {
    flush();
    RenderDevice& device = *mDevice->device;
    device.setRenderState(RenderState::StencilEnable, 1);
    device.setRenderState(RenderState::StencilFunc, CMP_ALWAYS);
    device.setRenderState(RenderState::StencilRef, 1);
    // The top bit belongs to sprite masks (scene/mask_stencil.h).
    device.setRenderState(RenderState::StencilMask, 0x7Fu);
    device.setRenderState(RenderState::StencilWriteMask, 0x7Fu);
    device.setRenderState(RenderState::StencilFail, STENCILOP_KEEP);
    device.setRenderState(RenderState::StencilZFail, STENCILOP_KEEP);
    device.setRenderState(RenderState::StencilPass, STENCILOP_REPLACE);
    // This call also saves the mask in force before it, which endStencilWrite puts back. Only one
    // earlier mask is kept, so another setColorWriteMask between begin and end would replace it.
    setColorWriteMask(false, false, false, false);
}

void RenderSystemDX8::endStencilWrite() {
    flush();
    mDevice->device->setRenderState(RenderState::StencilEnable, 0);
    const uint8_t* before = mPrevColorWriteMask;
    setColorWriteMask(before[0] != 0, before[1] != 0, before[2] != 0, before[3] != 0);
}

// Limits drawing to pixels marked by beginStencilWrite. Only the comparison is set here; the
// reference value 1 and the mask 0x7F remain from there, so the write has to come first. The
// replace operation remains as well but writes 1 over 1.
void RenderSystemDX8::beginStencilTest() {
    flush();
    mDevice->device->setRenderState(RenderState::StencilEnable, 1);
    mDevice->device->setRenderState(RenderState::StencilFunc, CMP_EQUAL);
}

void RenderSystemDX8::endStencilTest() {
    flush();
    mDevice->device->setRenderState(RenderState::StencilEnable, 0);
}

// Acts at once and does not flush, so vertices queued before this call are drawn after the clear.
// Flush first if they depend on the old stencil.
void RenderSystemDX8::clearStencil() { mDevice->device->clear(CLEAR_STENCIL, 0, 1.0f, 0); }

void RenderSystemDX8::setColorWriteMask(bool red, bool green, bool blue, bool alpha) {
    flush();
    const uint32_t flags = (red ? COLORWRITE_RED : 0u) | (green ? COLORWRITE_GREEN : 0u) |
                           (blue ? COLORWRITE_BLUE : 0u) | (alpha ? COLORWRITE_ALPHA : 0u);
    mDevice->device->setRenderState(RenderState::ColorWriteEnable, flags);
    // The old mask is saved before the new one is stored; in the other order endStencilWrite would
    // restore the mask it is meant to undo.
    std::memcpy(mPrevColorWriteMask, mColorWriteMask, sizeof(mColorWriteMask));
    mColorWriteMask[0] = red ? 1 : 0;
    mColorWriteMask[1] = green ? 1 : 0;
    mColorWriteMask[2] = blue ? 1 : 0;
    mColorWriteMask[3] = alpha ? 1 : 0;
}

void RenderSystemDX8::clear(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    // Packed as alpha, red, green, blue from the top byte down: red 0x10, green 0x20, blue 0x30
    // and alpha 0xFF give 0xFF102030.
    const uint32_t color = (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
                           (static_cast<uint32_t>(green) << 8) | blue;
    mDevice->device->clear(CLEAR_TARGET, color, 1.0f, 0);
}

}  // namespace QN

namespace QN {

// Assembles the text into GLSL and has the device compile it. The old shader is deleted before the
// new text is looked at, so after a failure the program has no pixel shader.
int RenderSystemDX8::createPixelShader(ShaderProgram* program, const char* text) {
    if (!mPixelShader14 || program == nullptr || text == nullptr) return 1;
    if (program->mPixelShaderValid) deletePixelShader(program);
    const AssembledShader assembled = assembleShader(text);
    if (!assembled.ok) {
        log("ERROR: Failed to create pixel shader: %s", assembled.error.c_str());
        return 1;
    }
    // A vertex program is no pixel shader: the device refuses it as it refuses bad tokens.
    if (assembled.kind != ShaderKind::Pixel) return 1;
    std::string error;
    DevicePixelShader* shader = mDevice->device->createPixelShader(assembled.glsl, error);
    if (shader == nullptr) return 1;
    program->mPixelShader = shader;
    program->mPixelShaderValid = 1;
    return 0;
}

int RenderSystemDX8::createVertexShader(QN::VertexShader* shader, const char* text) {
    if (!mVertexShader11 || shader == nullptr || text == nullptr) return 1;
    if (shader->mValid) deleteVertexShader(shader);
    const AssembledShader assembled = assembleShader(text);
    if (!assembled.ok) {
        log("ERROR: Failed to create vertex shader: %s", assembled.error.c_str());
        return 1;
    }
    if (assembled.kind != ShaderKind::Vertex) return 1;
    // The declaration tells the device where a shader's inputs lie in a vertex. It follows the
    // format word at this moment, so a shader made earlier keeps the declaration of the format in
    // force then.
    const VertexDeclaration declaration = declarationForVertexFormat(ConfigManager::getInstance()->getVertexFormat());
    if (declaration.empty()) reportAssert("QN", "Unknown vertex shader declaration!", kSource, __LINE__);
    std::string error;
    platform::DeviceVertexShader* created =
        mDevice->device->createVertexShader(declaration, assembled.glsl, mDevice->vertexShaderUsage, error);
    if (created == nullptr) return 1;
    shader->mHandle = created;
    shader->mValid = 1;
    return 0;
}

// Returns 1 if there was nothing to delete, which callers replacing a shader avoid by checking the
// flag first. Pointer and flag change together.
int RenderSystemDX8::deletePixelShader(ShaderProgram* program) {
    if (program == nullptr || !program->mPixelShaderValid) return 1;
    delete program->mPixelShader;
    program->mPixelShader = nullptr;
    program->mPixelShaderValid = 0;
    return 0;
}

int RenderSystemDX8::deleteVertexShader(QN::VertexShader* shader) {
    if (shader == nullptr || !shader->mValid) return 1;
    delete shader->mHandle;
    shader->mHandle = nullptr;
    shader->mValid = 0;
    return 0;
}

// A stage the program lacks falls back to the fixed function, and a null program does so for both.
// The queue is drawn first with the old shaders.
int RenderSystemDX8::setShaderProgram(ShaderProgram* program) {
    flush();
    RenderDevice& device = *mDevice->device;
    const bool pixel = program != nullptr && program->mPixelShaderValid;
    const bool vertex = program != nullptr && program->mVertexShader.mValid;
    const DeviceResult pixelResult = device.setPixelShader(pixel ? program->mPixelShader : nullptr);
    // Without a vertex shader the format is taken from the buffer's own layout and not from the
    // word in force, because that is how the queued vertices are stored.
    const DeviceResult vertexResult = vertex ? device.setVertexShader(program->mVertexShader.mHandle)
                                             : device.setVertexFormat(vertexFormatToFvf(mDevice->bufferLayout.format));
    return (pixelResult != DeviceResult::Ok ? 1 : 0) | (vertexResult != DeviceResult::Ok ? 1 : 0);
}

// Returns both stages to the fixed function whichever program is passed in, after drawing what was
// queued for the program.
int RenderSystemDX8::unsetShaderProgram(ShaderProgram* /*program*/) {
    flush();
    RenderDevice& device = *mDevice->device;
    const DeviceResult pixelResult = device.setPixelShader(nullptr);
    const DeviceResult vertexResult = device.setVertexFormat(vertexFormatToFvf(mDevice->bufferLayout.format));
    return (pixelResult != DeviceResult::Ok ? 1 : 0) | (vertexResult != DeviceResult::Ok ? 1 : 0);
}

// The name is not looked up: the caller states the register and stage, and the handle just records
// them. It therefore succeeds even before the program has any shader.
int RenderSystemDX8::getShaderConstant(ShaderProgram* program, ShaderConstantHandle* handle, const char* /*name*/,
                                       uint32_t reg, ShaderStage stage) {
    if (program == nullptr || handle == nullptr) return 1;
    handle->reg = reg;
    handle->resolved = true;
    handle->stage = stage;
    return 0;
}

// count is in registers of four floats, so a matrix needs a count of 4 and 16 floats in data. The
// values go to the device at once without a flush, so vertices queued earlier would be drawn with
// them too.
int RenderSystemDX8::setShaderConstant(const ShaderConstantHandle& handle, const float* data, uint32_t count) {
    if (!handle.resolved || data == nullptr || count == 0) return 1;
    RenderDevice& device = *mDevice->device;
    const int reg = static_cast<int>(handle.reg);
    const int registers = static_cast<int>(count);
    const DeviceResult result = handle.stage == ShaderStage::Pixel
                                    ? device.setPixelShaderConstant(reg, data, registers)
                                    : device.setVertexShaderConstant(reg, data, registers);
    return result != DeviceResult::Ok ? 1 : 0;
}

}  // namespace QN
