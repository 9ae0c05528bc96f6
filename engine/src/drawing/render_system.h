#pragma once

#include "foundation/color.h"
#include "drawing/render_system_device.h"
#include "drawing/shader_program.h"
#include "foundation/singleton.h"
#include "foundation/vector2.h"

namespace QN {

// Eight records of off-screen targets the render system keeps. Nothing reads or writes
// them (off-screen drawing goes through the render textures); kept for the record's shape.
class RenderTargetBase {
public:
    virtual ~RenderTargetBase() = default;
    uint32_t mFields[5] = {0, 0, 0, 0, 0};
};
class RenderTargetDX8 : public RenderTargetBase {
public:
    ~RenderTargetDX8() override = default;
};
class RenderTarget : public RenderTargetDX8 {
public:
    ~RenderTarget() override = default;
    uint8_t mFlags[2] = {0, 0};
    uint8_t mReserved[13] = {};
};

// The one object through which everything on screen is drawn.
class RenderSystem : public RenderSystemDX8, public Singleton<RenderSystem> {
public:
    // The window record is the owner's unless one is given.
    explicit RenderSystem(Application* owner, WindowInfo* window = nullptr);
    ~RenderSystem() override;

    void init();

    // Composes the frame: the fade, then, for a frame drawn into the scene texture or
    // through a distortion pass, the scene texture fitted into the window (through the
    // distortion program when a distortion pass drew this frame), the overlay; ends the
    // scene and runs the uploads.
    void renderFrame();

    // Shader programs. Results: 0 success, 1 failure.
    // Reads the shader texts by logical name (package "default"); either may be null.
    int loadShaderProgram(ShaderProgram* program, const char* pixelShaderName, const char* vertexShaderName);
    // The program's shaders are replaced by ones from the texts; either may be null.
    int createShaderProgram(ShaderProgram* program, const char* pixelShaderText, const char* vertexShaderText);
    int deleteShaderProgram(ShaderProgram* program);
    // Run after a program's shaders change; nothing to do on this device.
    int updateShaderProgram(ShaderProgram* program);

    // "projMat" of vertex shaders: four registers, transposed view times projection.
    const Matrix4& getProjectionMatrix() const { return mShaderProjection; }

    // The built-in screen-distortion program (pixel shader only).
    void createDistortionProgram();
    void bindDistortion();
    void unbindDistortion();
    const ShaderProgram& getDistortionProgram() const { return *mDistortionProgram; }

    void drawLine(const Vector2<float>& from, const Vector2<float>& to, const Color& color);
    // Opaque green.
    void drawDebugLine(const Vector2<float>& from, const Vector2<float>& to);

private:
    // Whether the scene texture has no alpha (its sprite replaces what it covers).
    bool sceneIsOpaque() const;
    // Whether the scene sprite drawn over the viewport replaces every window pixel.
    bool sceneCoversWindow(const Vector2<float>& viewportSize, const Vector2<float>& viewportOffset) const;
    // The owner's scene hook, then the scene texture over the viewport, in window pixels.
    void composeSceneTexture(const Vector2<float>& viewportSize, const Vector2<float>& viewportOffset, bool distorted);

    RenderTarget mRenderTargets[8];
    ShaderProgram* mDistortionProgram = nullptr;
};

}  // namespace QN
