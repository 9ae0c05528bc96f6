#include "render_system.h"

namespace QN {

RenderSystem::RenderSystem(Application* owner, WindowInfo* window) : RenderSystemDX8(owner, window) {
    // The built-in distortion program is made here, with the shader programs.
}

RenderSystem::~RenderSystem() {
    // The built-in program's shaders are deleted here, with the shader programs.
}

void RenderSystem::init() {
    RenderSystemDX8::init();
    // Then the built-in distortion program, with the shader programs.
}

void RenderSystem::drawLine(const Vector2<float>& from, const Vector2<float>& to, const Color& color) {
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
