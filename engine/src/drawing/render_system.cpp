/*
 * Finishes a frame after the game's drawing, and manages shader programs, the screen distortion
 * and single lines. RenderSystemDX8 does the batching and device work; the code here decides when
 * to flush, which target to use and which states to change around a draw. The scene reaches the
 * window either directly, drawn into the back buffer, or through the scene texture, which is drawn
 * as one sprite. init must run before programs are created, and a frame goes from beginFrame
 * through the drawing to renderFrame, which ends the device scene.
 */
#include "drawing/render_system.h"

#include <memory>

#include "application.h"
#include "foundation/config_manager.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "drawing/sprite.h"
#include "drawing/texture.h"
#include "drawing/texture_manager.h"
#include "video/video_surface_streamer.h"

namespace QN {

namespace {

// Moves the scene lookup by the distortion map's red and green (0x7F: not at all).
constexpr char kDistortionPixelShader[] =
    "ps.1.4;\n"
    "def c0, 0.15f, 0.15f, 1.0f, 1.0f;\n"
    "def c1, 0.498039f, 0.498039f, 0.0f, 0.0f;\n"
    "texcrd r2.xyz, t0;\n"
    "texld r1, t0;\n"
    "mov r2.w, r2.x;\n"
    "sub r1, r1, c1;\n"
    "mul r1, r1, c0;\n"
    "add r1, r1, r2;\n"
    "phase\n"
    "texld r0, r1;\n";

}  // namespace

RenderSystem::RenderSystem(Application* owner, WindowInfo* window)
    : RenderSystemDX8(owner, window), mDistortionProgram(new ShaderProgram()) {}

// The shaders go first, while the device that made them still exists: the RenderSystemDX8
// destructor, which destroys the device, runs after this body.
RenderSystem::~RenderSystem() {
    deleteShaderProgram(mDistortionProgram);
    delete mDistortionProgram;
    mDistortionProgram = nullptr;
}

// The base init creates the device and sets mPixelShader14, and createPixelShader needs both, so
// the distortion program comes second. Without pixel shader 1.4 no program is made and renderFrame
// does not take the distorted path.
void RenderSystem::init() {
    RenderSystemDX8::init();
    createDistortionProgram();
}

bool RenderSystem::sceneIsOpaque() const {
    const Texture* scene = getSceneTexture();
    return scene != nullptr && scene->getHandle() != nullptr && mDevice->sceneSprite != nullptr &&
           scene->getHandle()->getFormat() == platform::DeviceFormat::X8R8G8B8;
}

bool RenderSystem::sceneCoversWindow(const Vector2<float>& viewportSize, const Vector2<float>& viewportOffset) const {
    // The scene texture has no alpha, so its sprite replaces every pixel it covers; the
    // clear only shows where it does not.
    if (!sceneIsOpaque()) return false;
    // With a channel masked off, the sprite would leave that channel of the old pixels in place,
    // so the window counts as uncovered.
    for (uint8_t channel : mColorWriteMask) {
        if (channel == 0) return false;
    }
    return viewportOffset.x == 0.0f && viewportOffset.y == 0.0f &&
           viewportSize.x == static_cast<float>(windowWidth()) && viewportSize.y == static_cast<float>(windowHeight());
}

void RenderSystem::renderFrame() {
    mDevice->device->setRenderState(platform::RenderState::FillMode, platform::FILL_SOLID);

    // Still drawn into the frame's own target with the workspace camera, so the fade darkens the
    // scene and leaves the overlay alone. An mFade of 0.25 gives black with alpha 0.75.
    if (mFadeSprite != nullptr && mFade < 1.0f) {
        mFadeSprite->setColor(Color(0.0f, 0.0f, 0.0f, 1.0f - mFade));
        mFadeSprite->render();
    }
    flush();

    Vector2<float> viewportSize;
    Vector2<float> viewportOffset;
    float viewportScale = 1.0f;
    getWorkspaceViewport(&viewportSize, &viewportOffset, &viewportScale);

    // A frame drawn straight into the back buffer is already the picture, unless its
    // distortion pass moves the lookup: then the scene texture takes a copy of it to be
    // drawn through the program.
    const bool distorted = mPixelShader14 && mDistortionTargetUsed && mDistortionEnabled;
    const bool composeScene = mSceneTextureFrame || distorted;
    if (!mSceneTextureFrame && distorted) copyFrameToSceneTexture();

    setBackBufferTarget();
    if (composeScene && !sceneCoversWindow(viewportSize, viewportOffset)) clear(0, 0, 0, 0);

    // From here on drawing is in window pixels. The camera lock must not keep the
    // workspace camera here.
    const ViewTransform savedCamera = mViewTransform;
    // Assigned directly, since setViewTransform returns early under a lock. setBackBufferTarget
    // has already flushed the queue, so no workspace vertex is drawn with the window matrices.
    mViewTransform = ViewTransform();
    updateTransforms(windowWidth(), windowHeight());

    if (composeScene) composeSceneTexture(viewportSize, viewportOffset, distorted);

    if (mOwner != nullptr) mOwner->onRenderOverlay(viewportScale);
    flush();

    if (mCameraLocked) {
        // setViewTransform ignores a locked camera; the workspace camera comes back anyway.
        mViewTransform = savedCamera;
        const Vector2<int> resolution = ConfigManager::getInstance()->getCurrentPlatform()->resolution;
        updateTransforms(resolution.x, resolution.y);
    } else {
        setViewTransform(savedCamera);
    }

    endScene();
    TextureManager::getInstance()->uploadTextures();
    VideoSurfaceStreamer* videoStreamer = VideoSurfaceStreamer::getInstancePtr();
    if (videoStreamer != nullptr) videoStreamer->uploadFrames();

    // The first batch of the next frame then binds its texture, blend mode and address mode anew
    // instead of relying on what was set before the uploads.
    invalidateStateCache();
    mQuadCount = 0;
    mVertexCount = 0;
}

void RenderSystem::composeSceneTexture(const Vector2<float>& viewportSize, const Vector2<float>& viewportOffset,
                                       bool distorted) {
    if (mOwner != nullptr) mOwner->onRenderScene(viewportSize, viewportOffset);

    // An opaque scene drawn with blending gives exactly its own pixels (source alpha 1):
    // drawing it without blending gives the same picture for less work.
    platform::RenderDevice& device = *mDevice->device;
    const bool opaque = sceneIsOpaque();
    const uint32_t blending = device.getRenderState(platform::RenderState::AlphaBlendEnable);
    if (opaque) device.setRenderState(platform::RenderState::AlphaBlendEnable, 0);
    if (distorted) {
        bindDistortion();
        drawSceneTexture(viewportSize, viewportOffset);
        // drawSceneTexture only queues the sprite. It has to reach the device now, since
        // unbindDistortion takes the map off stage 1 before it flushes.
        flush();
        unbindDistortion();
    } else {
        drawSceneTexture(viewportSize, viewportOffset);
        flush();
    }
    if (opaque) device.setRenderState(platform::RenderState::AlphaBlendEnable, blending);
}

// mValid stays 0 until both stages have succeeded, so a program that failed halfway is marked
// unusable. A stage whose name is null keeps the shader it had, while createShaderProgram empties
// both stages first.
int RenderSystem::loadShaderProgram(ShaderProgram* program, const char* pixelShaderName,
                                    const char* vertexShaderName) {
    if (program == nullptr) return 1;
    program->mValid = 0;
    FileSystem* files = FileSystem::getInstance();
    if (pixelShaderName != nullptr) {
        std::unique_ptr<char[]> text;
        if (files->readFile(text, pixelShaderName, "default") != 0) {
            log("ERROR. Failed to shader file %s", pixelShaderName);
            return 1;
        }
        if (createPixelShader(program, text.get()) != 0) return 1;
    }
    if (vertexShaderName != nullptr) {
        std::unique_ptr<char[]> text;
        if (files->readFile(text, vertexShaderName, "default") != 0) {
            log("ERROR. Failed to shader file %s", vertexShaderName);
            return 1;
        }
        if (createVertexShader(&program->mVertexShader, text.get()) != 0) return 1;
    }
    updateShaderProgram(program);
    program->mValid = 1;
    return 0;
}

int RenderSystem::createShaderProgram(ShaderProgram* program, const char* pixelShaderText,
                                      const char* vertexShaderText) {
    if (program == nullptr) return 1;
    deleteShaderProgram(program);
    if (pixelShaderText != nullptr && createPixelShader(program, pixelShaderText) != 0) return 1;
    if (vertexShaderText != nullptr && createVertexShader(&program->mVertexShader, vertexShaderText) != 0) return 1;
    updateShaderProgram(program);
    program->mValid = 1;
    return 0;
}

int RenderSystem::deleteShaderProgram(ShaderProgram* program) {
    if (program == nullptr) return 1;
    const int pixel = deletePixelShader(program);
    const int vertex = deleteVertexShader(&program->mVertexShader);
    updateShaderProgram(program);
    program->mValid = 0;
    // Gives 1 if either stage had nothing to delete: a program with only a pixel shader returns 0
    // | 1 = 1 although that shader was freed.
    return pixel | vertex;
}

int RenderSystem::updateShaderProgram(ShaderProgram* /*program*/) { return 0; }

void RenderSystem::createDistortionProgram() {
    createShaderProgram(mDistortionProgram, kDistortionPixelShader, nullptr);
}

// The program reads the map from stage 1 and uses the result to look up the scene on stage 0. Full
// red in the map shifts the lookup by (1 - 0.498039) * 0.15, about 0.075 of the texture's width.
void RenderSystem::bindDistortion() {
    setShaderProgram(mDistortionProgram);
    setTexture(1, mDistortionTexture);
}

void RenderSystem::unbindDistortion() {
    setTexture(1, nullptr);
    unsetShaderProgram(mDistortionProgram);
}

void RenderSystem::drawLine(const Vector2<float>& from, const Vector2<float>& to, const Color& color) {
    // Built on first use and again after releaseRenderData, which clears the flag. The one null
    // texture matters: prepareBatch treats an empty list as a texture change on each call, while a
    // null entry can match the bound one.
    if (!mLineBatchReady) {
        mLineBatch.mPrimitiveKind = PK_LINES;
        mLineBatch.mBlendMode = BM_KEEP;
        mLineBatch.mTextures.assign(1, nullptr);
        delete mLineBatch.mVertexArray;
        mLineBatch.mVertexArray = new VertexArray(2);
        mLineBatchReady = true;
    }
    VertexArray& vertices = *mLineBatch.mVertexArray;
    const Vector2<float> points[2] = {from, to};
    for (uint32_t i = 0; i < 2; ++i) {
        float* position = vertices.getPosition(i);
        position[0] = points[i].x;
        position[1] = points[i].y;
        position[2] = 0.0f;
        *vertices.getColor(i) = color.argb;
    }
    render(&mLineBatch);
    flush();
}

void RenderSystem::drawDebugLine(const Vector2<float>& from, const Vector2<float>& to) {
    drawLine(from, to, Color(0.0f, 1.0f, 0.0f, 1.0f));
}

}  // namespace QN
