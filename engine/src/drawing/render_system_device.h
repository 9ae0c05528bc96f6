// RenderSystemDX8: the render system on the layer's render device (OpenGL 3.3 core): device set-up, batching, targets.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/color.h"
#include "platform/render_device.h"
#include "drawing/render_system_base.h"
#include "drawing/shader_program.h"
#include "drawing/texture.h"

namespace QN {

// The render system's device back end: the device, the dynamic vertex buffer with the
// fixed quad index buffer, the scene render target, batching and the device states.
class RenderSystemDX8 : public RenderSystemBase {
public:
    static constexpr uint32_t kVertexCapacity = 4000;
    static constexpr uint32_t kQuadCapacity = 1000;
    static constexpr int kIndexBufferBytes = 12000;

    RenderSystemDX8(Application* owner, WindowInfo* window);
    ~RenderSystemDX8() override;

    void init();
    void reset();

    void beginFrame();
    void present();
    // Unlocks the vertex buffer and ends the scene of a begun frame.
    void endScene();

    // Appends a batch to the open one, drawing that first when the state changes.
    void render(const RenderData* data);
    // One quad of the data's textures and states written straight into the open batch,
    // which is drawn first where render() would draw it. Returns where the quad's four
    // vertices go, in the buffer's layout (set in layout), or null when the quad is not
    // drawn this frame. The caller has dropped quads without a visible vertex.
    uint8_t* appendQuad(const RenderData& states, const VertexLayout*& layout) {
        if (!continuesRun(states, 4)) return appendQuadAfterChange(states, layout);
        return takeQuad(layout);
    }
    // Draws the open batch.
    void flush();

    void setViewTransform(const ViewTransform& transform);
    void setTexture(int stage, Texture* texture);

    void beginStencilWrite();
    void endStencilWrite();
    void beginStencilTest();
    void endStencilTest();
    void clearStencil();
    void setColorWriteMask(bool red, bool green, bool blue, bool alpha);
    // Clears the colour of the current target only.
    void clear(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

    // Rebuilds the camera transforms for a target of width x height.
    void updateTransforms(int width, int height);

    // Forgets what the device has bound, so the next batch sets its states.
    void invalidateStateCache();

    // Shaders. Results: 0 success, 1 failure.
    // Binds the program's shaders; a missing pixel shader means none, a missing vertex
    // shader the engine's fixed-function vertex format. Null binds neither.
    int setShaderProgram(ShaderProgram* program);
    int unsetShaderProgram(ShaderProgram* program);
    // The handle of a constant is its register in the stage's constant file; the name is
    // only for the reader.
    int getShaderConstant(ShaderProgram* program, ShaderConstantHandle* handle, const char* name, uint32_t reg,
                          ShaderStage stage = ShaderStage::Vertex);
    // Sets count registers (4 floats each) of the handle's stage from its register on.
    int setShaderConstant(const ShaderConstantHandle& handle, const float* data, uint32_t count);
    // From vs.1.1 / ps.1.4 text; the record's old shader is deleted first.
    int createPixelShader(ShaderProgram* program, const char* text);
    int createVertexShader(VertexShader* shader, const char* text);
    // 1 when the record holds no shader.
    int deletePixelShader(ShaderProgram* program);
    int deleteVertexShader(VertexShader* shader);

    // Distortion shapes are drawn between these, into the distortion texture.
    bool isDistortionAvailable() const { return mPixelShader14 && mVertexShader11 && mDistortionEnabled; }
    void beginDistortionPass();
    void endDistortionPass();
    bool isDistortionTargetUsed() const { return mDistortionTargetUsed != 0; }
    Texture* getDistortionTexture() const { return mDistortionTexture; }
    // The scene texture stretched over a rectangle of the current target.
    void drawSceneTexture(const Vector2<float>& size, const Vector2<float>& position);
    // Whether the frame begun (or the last one) is drawn into the scene texture; other
    // frames are drawn straight into the back buffer.
    bool drawsToSceneTexture() const { return mSceneTextureFrame; }
    // Draws every frame into the scene texture, as frames the back buffer cannot take
    // straight are (tests read a presented frame back from it).
    void setSceneTextureForced(bool forced) { mSceneTextureForced = forced; }
    // The colour surface the frame's drawing goes to.
    platform::Surface* getFrameSurface() const;
    // How many times the scene texture has been drawn.
    uint32_t getSceneTextureDraws() const { return mSceneTextureDraws; }

    platform::RenderDevice* getDevice() const { return mDevice ? mDevice->device.get() : nullptr; }
    bool isDeviceLost() const { return mDevice && mDevice->deviceLost != 0; }
    bool isFrameBegun() const { return mFrameBegun; }
    Texture* getSceneTexture() const { return mDevice ? mDevice->sceneTexture : nullptr; }
    const Matrix4& getViewProjection() const { return mDevice->viewProjection; }
    platform::Surface* getBackBufferSurface() const { return mDevice ? mDevice->backBufferColor : nullptr; }

protected:
    struct DeviceRecord {
        std::unique_ptr<platform::RenderDriver> driver;
        std::unique_ptr<platform::RenderDevice> device;
        platform::PresentParameters presentParameters;
        Matrix4 viewProjection;
        uint8_t deviceLost = 0;
        platform::VertexBuffer* vertexBuffer = nullptr;
        platform::IndexBuffer* indexBuffer = nullptr;
        Texture* sceneTexture = nullptr;
        Sprite* sceneSprite = nullptr;
        platform::Surface* backBufferColor = nullptr;
        platform::Surface* backBufferDepth = nullptr;
        platform::Surface* sceneDepthStencil = nullptr;
        uint32_t vertexShaderUsage = 0;
        // The layout the vertex buffer was made for.
        VertexLayout bufferLayout;
        // The display mode at the last reset (none before the first).
        platform::DisplayMode displayMode;
        bool displayModeKnown = false;
    };

    void readCapabilities();
    // The steps of a reset, in their order.
    void releaseDeviceResources();
    void resetDevice();
    void createSceneTargets();
    void createBuffers();
    // False (after the fatal error) when the index buffer cannot be locked: the reset
    // ends there.
    bool fillQuadIndices();
    void applyDefaultStates();
    void replaceFadeSprite();
    // Whether the display mode differs from the one at the last reset; remembers it.
    bool displayModeChanged();
    void applyBlendMode(int mode);
    void applyAddressMode(int mode);
    void bindStage0(Texture* texture);
    // Whether count more vertices of the data join the open batch as they are: one ready
    // texture and the batch's states, and room. Then the batch needs no preparing.
    bool continuesRun(const RenderData& data, uint32_t count) const {
        return mStateCacheValid && mVertexWritePtr != nullptr && data.mPrimitiveKind == PK_QUADS &&
               count <= kVertexCapacity - mVertexCount && data.mTextures.size() == 1 &&
               mStateCache.mTextures.size() == 1 && data.mTextures.front() == mStateCache.mTextures.front() &&
               data.mTextures.front() != nullptr && data.mTextures.front()->isReady() &&
               data.mBlendMode == mStateCache.mBlendMode && data.mPrimitiveKind == mStateCache.mPrimitiveKind &&
               data.mAddressMode == mStateCache.mAddressMode;
    }
    // Room for one more quad at the end of the open batch, which has it.
    uint8_t* takeQuad(const VertexLayout*& layout) {
        layout = &mDevice->bufferLayout;
        uint8_t* out = mVertexWritePtr + static_cast<size_t>(mVertexCount) * static_cast<size_t>(layout->size);
        mVertexCount += 4;
        mQuadCount += 1;
        return out;
    }
    // appendQuad where the states or the texture change or the batch is full.
    uint8_t* appendQuadAfterChange(const RenderData& states, const VertexLayout*& layout);
    // Copies vertices of a batch into the open one; false when nothing can be written.
    void appendVertices(const RenderData& data);
    // Makes the open batch take count vertices of the data's textures and states,
    // drawing it first when they differ; false when the data is not drawn this frame.
    bool prepareBatch(const RenderData& data, uint32_t count);
    void lockVertexBuffer();
    void releaseSurfaces();
    // Makes the back buffer with its depth surface the target.
    void setBackBufferTarget();
    // The frame's target: the scene texture with the scene depth-stencil surface, or the
    // back buffer with its own.
    void setSceneTarget();
    // Whether the back buffer shows the workspace pixel for pixel with the scene's depth
    // and stencil, so a frame drawn straight into it is the picture the scene texture
    // would give.
    bool backBufferTakesWorkspace() const;
    // The frame drawn straight into the back buffer, copied into the scene texture.
    void copyFrameToSceneTexture();

    std::unique_ptr<DeviceRecord> mDevice;
    bool mFrameBegun = false;
    bool mSceneTextureFrame = true;
    bool mSceneTextureForced = false;
    uint32_t mSceneTextureDraws = 0;
};

}  // namespace QN
