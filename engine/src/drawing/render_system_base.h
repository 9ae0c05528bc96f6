#pragma once

#include <cstdint>

#include "platform/matrix4.h"
#include "drawing/render_data.h"
#include "drawing/view_transform.h"

class Application;
struct WindowInfo;

namespace QN {

class Sprite;
class Texture;

using Matrix4 = platform::Matrix4;

// The render system's state that no graphics interface decides.
class RenderSystemBase {
public:
    // The window record is the owner's unless one is given.
    RenderSystemBase(Application* owner, WindowInfo* window);
    virtual ~RenderSystemBase();

    RenderSystemBase(const RenderSystemBase&) = delete;
    RenderSystemBase& operator=(const RenderSystemBase&) = delete;

    // Gives back the textures of the internal batches and frees their vertices.
    void releaseRenderData();

    const ViewTransform& getViewTransform() const { return mViewTransform; }
    void setDistortionEnabled(bool enabled) { mDistortionEnabled = enabled ? 1 : 0; }
    // Window pixels per workspace unit for the current window size.
    float getWorkspaceScale() const;

    // 1 draws no fade, 0 covers the workspace in black.
    float mFade = 1.0f;
    // While set, camera changes are ignored.
    uint8_t mCameraLocked = 0;

protected:
    int windowWidth() const;
    int windowHeight() const;

    Application* mOwner = nullptr;
    WindowInfo* mWindowInfo = nullptr;
    // What is set on the device: bound texture of stage 0, primitive kind, blend and
    // address mode of the open batch.
    RenderData mStateCache;
    bool mStateCacheValid = false;
    RenderData mLineBatch;
    bool mLineBatchReady = false;
    // Where the open batch is written; null while the vertex buffer is not locked.
    uint8_t* mVertexWritePtr = nullptr;
    uint32_t mQuadCount = 0;
    uint32_t mVertexCount = 0;
    ViewTransform mViewTransform;
    Sprite* mFadeSprite = nullptr;
    uint8_t mPixelShader14 = 0;
    uint8_t mVertexShader11 = 0;
    uint8_t mColorWriteMask[4] = {1, 1, 1, 1};
    uint8_t mPrevColorWriteMask[4] = {1, 1, 1, 1};
    uint8_t mDistortionTargetUsed = 0;
    uint8_t mDistortionEnabled = 1;
    Texture* mDistortionTexture = nullptr;
    Sprite* mDistortionSprite = nullptr;
    // Transposed view times projection, for vertex shaders.
    Matrix4 mShaderProjection;
};

// Arc cosine that accepts values a little outside -1..1.
float safeAcos(float x);

}  // namespace QN
