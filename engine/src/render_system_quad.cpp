/*
 * Draws a textured, tinted rectangle by rewriting four vertices on each render and handing them to
 * the renderer's batching. Position, size and colour can therefore change freely between draws.
 * The create and release functions manage its lifetime, including shutdown after the texture
 * manager has gone.
 */
#include "render_system_quad.h"

#include "render_system_dx8.h"
#include "texture_dx8.h"
#include "texture_manager.h"

namespace QN {

ScreenQuad::ScreenQuad(Texture* texture) {
    mData.mVertexArray = new VertexArray(4);
    mData.addTexture(texture);
    mData.mBlendMode = BM_ALPHA;
    mSize = texture != nullptr ? Vector2<float>(static_cast<float>(texture->getWidth()),
                                                static_cast<float>(texture->getHeight()))
                               : Vector2<float>(32.0f, 32.0f);
}

void ScreenQuad::render(RenderSystemDX8& renderer) {
    // The layout may have changed since the array was made.
    if (mData.mVertexArray->getLayout().size != getVertexSize()) {
        delete mData.mVertexArray;
        mData.mVertexArray = new VertexArray(4);
    }
    // Bound only after the possible replacement above, since an earlier reference would dangle.
    VertexArray& vertices = *mData.mVertexArray;
    const float left = mPosition.x;
    const float top = mPosition.y;
    const float right = mPosition.x + mSize.x;
    const float bottom = mPosition.y + mSize.y;
    // Each row is x, y, u, v, clockwise from the top left. Position (10, 20) with size 32 x 32
    // puts the third corner at (42, 52) with uv (1, 1).
    const float corners[4][4] = {{left, top, 0, 0}, {right, top, 1, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
    for (uint32_t i = 0; i < 4; ++i) {
        float* position = vertices.getPosition(i);
        position[0] = corners[i][0];
        position[1] = corners[i][1];
        position[2] = 0.0f;
        *vertices.getColor(i) = mColor.argb;
        float* uv = vertices.getTexCoord(i);
        uv[0] = corners[i][2];
        uv[1] = corners[i][3];
    }
    renderer.render(&mData);
}

CompositionSprite* createCompositionSprite(Texture* texture) { return new ScreenQuad(texture); }

void releaseCompositionSprite(CompositionSprite* sprite) {
    if (sprite == nullptr) return;
    // At shutdown the texture manager may have gone first, taking its textures with it.
    if (TextureManager::getInstancePtr() == nullptr) sprite->forgetTextures();
    // The quad's RenderData dies here too, so stale texture pointers must be dropped before this.
    delete sprite;
}

}  // namespace QN
