/*
 * Keeps the render system's device-independent state, frees its internal batches, and answers size
 * and scale questions from the window record, which may be null.
 */
#include "drawing/render_system_base.h"

#include <cmath>

#include "application.h"
#include "foundation/config_manager.h"

namespace QN {

RenderSystemBase::RenderSystemBase(Application* owner, WindowInfo* window)
    : mOwner(owner), mWindowInfo(window != nullptr ? window : (owner != nullptr ? owner->getWindowInfo() : nullptr)) {}

RenderSystemBase::~RenderSystemBase() {
    // The state cache only mirrors the device and holds no references.
    mStateCache.mTextures.clear();
    mLineBatch.release();
}

// Textures in the cache were stored without taking a reference, so the list is emptied before
// release() could give any back. The line batch is rebuilt by the next drawLine.
void RenderSystemBase::releaseRenderData() {
    mStateCache.mTextures.clear();
    mStateCache.release();
    mLineBatch.release();
    mLineBatchReady = false;
}

float RenderSystemBase::getWorkspaceScale() const {
    Vector2<float> size;
    Vector2<float> offset;
    float scale = 1.0f;
    getWorkspaceViewport(&size, &offset, &scale);
    return scale;
}

int RenderSystemBase::windowWidth() const { return mWindowInfo != nullptr ? mWindowInfo->mWndWidth : 0; }
int RenderSystemBase::windowHeight() const { return mWindowInfo != nullptr ? mWindowInfo->mWndHeight : 0; }

float safeAcos(float x) {
    if (x <= -1.0f) return 3.1415927f;
    if (x >= 1.0f) return 0.0f;
    return std::acos(x);
}

}  // namespace QN
