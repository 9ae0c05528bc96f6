#pragma once

#include <cstdint>
#include <memory>

#include "color.h"
#include "platform/render_device.h"
#include "render_system_base.h"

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

    platform::RenderDevice* getDevice() const { return mDevice ? mDevice->device.get() : nullptr; }
    bool isDeviceLost() const { return mDevice && mDevice->deviceLost != 0; }
    bool isFrameBegun() const { return mFrameBegun; }
    Texture* getSceneTexture() const { return mDevice ? mDevice->sceneTexture : nullptr; }
    const Matrix4& getViewProjection() const { return mDevice->viewProjection; }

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
    };

    void readCapabilities();
    void applyBlendMode(int mode);
    void applyAddressMode(int mode);
    void bindStage0(Texture* texture);
    // Copies vertices of a batch into the open one; false when nothing can be written.
    void appendVertices(const RenderData& data);
    void lockVertexBuffer();
    void releaseSurfaces();

    std::unique_ptr<DeviceRecord> mDevice;
    bool mFrameBegun = false;
};

}  // namespace QN
