#pragma once

#include <cstdint>

#include "color.h"
#include "render_data.h"
#include "vector2.h"

namespace QN {

class RenderSystemDX8;
class Texture;

// The frame composition's full-screen quads: the scene and distortion textures and the
// fade. Until the sprite classes are in, they are drawn through one RenderData here,
// with the part of the sprite interface the composition uses; swapping in sprites means
// changing CompositionSprite and the two functions below.
class ScreenQuad {
public:
    // Frame 0 is the whole texture; the size that of the texture (32 x 32 without one).
    explicit ScreenQuad(Texture* texture);

    ScreenQuad(const ScreenQuad&) = delete;
    ScreenQuad& operator=(const ScreenQuad&) = delete;

    // Where the top-left corner lands.
    void setPosition(const Vector2<float>& position) { mPosition = position; }
    void setSize(const Vector2<float>& size) { mSize = size; }
    void setColor(const Color& color) { mColor = color; }
    const Vector2<float>& getPosition() const { return mPosition; }
    const Vector2<float>& getSize() const { return mSize; }
    const Color& getColor() const { return mColor; }
    Texture* getTexture() const { return mData.mTextures.empty() ? nullptr : mData.mTextures.front(); }

    // Alpha-blended, through the render system's batching.
    void render(RenderSystemDX8& renderer);
    // Drops the texture without giving it back (its manager is gone).
    void forgetTextures() { mData.mTextures.clear(); }

private:
    RenderData mData;
    Vector2<float> mPosition;
    Vector2<float> mSize;
    Color mColor{static_cast<uint8_t>(255), static_cast<uint8_t>(255), static_cast<uint8_t>(255),
                 static_cast<uint8_t>(255)};
};

using CompositionSprite = ScreenQuad;

// The texture's reference is the sprite's from here on.
CompositionSprite* createCompositionSprite(Texture* texture);
// Gives the texture back and deletes the sprite; null is ignored.
void releaseCompositionSprite(CompositionSprite* sprite);

}  // namespace QN
