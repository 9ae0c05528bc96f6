#pragma once

#include "color.h"
#include "render_system_dx8.h"
#include "singleton.h"
#include "vector2.h"

namespace QN {

class ShaderProgram;

// Eight records of off-screen targets the render system keeps.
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

    const Matrix4& getProjectionMatrix() const { return mShaderProjection; }

    void drawLine(const Vector2<float>& from, const Vector2<float>& to, const Color& color);
    // Opaque green.
    void drawDebugLine(const Vector2<float>& from, const Vector2<float>& to);

private:
    RenderTarget mRenderTargets[8];
};

}  // namespace QN
