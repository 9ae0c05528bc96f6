#pragma once

#include <cstdint>
#include <vector>

#include "foundation/color.h"
#include "foundation/matrix3.h"
#include "foundation/rect.h"
#include "drawing/sprite_geometry.h"
#include "foundation/vector2.h"

namespace QN {

class LuaScript;
class RenderData;
class Texture;

// The light single-quad sprite of the UI (glyphs, widgets). Same placement as QN::Sprite
// but no mesh and no cache: the four vertices are rebuilt on every draw, so moving and
// re-framing between draws is cheap. Only frame 0's texture coordinates are kept between
// draws; clipping and mirroring work on a copy of them.
class FastSprite {
public:
    FastSprite();
    // The copy starts white.
    FastSprite(const FastSprite& other);
    FastSprite& operator=(const FastSprite&) = delete;
    virtual ~FastSprite();

    void initWithTexture(Texture* texture);
    void initWithTextureName(const char* name, const char* package);
    void load(const char* file, const char* table, const char* package);
    // 0 loaded; 1 (logged, the sprite unchanged) when the script or its table is missing.
    int tryLoad(const char* file, const char* table, const char* package);
    void loadFromTable(LuaScript& script);

    void setPosition(const Vector2<float>& position) { mPosition = position; }
    void setSize(const Vector2<float>& size) { mSize = size; }
    void setScale(const Vector2<float>& scale) { mScale = scale; }
    void setAngle(float degrees) { mAngle = degrees; }
    void setRotationCenter(const Vector2<float>& center) { mRotationCenter = center; }
    void setClipRect(const Rect& rect) { mClipRect = rect; }
    void setClipEnabled(bool enabled);
    void setMirrorHorizontal(bool mirror) { mMirrorH = mirror; }
    void setMirrorVertical(bool mirror) { mMirrorV = mirror; }
    // An index past the end appends a frame; the texture coordinates follow at once.
    void setFrameRect(const Rect& rect, int index);
    void setColor(const Color& color);
    void setBlendMode(int mode);

    const Vector2<float>& getSize() const { return mSize; }
    const Vector2<float>& getPosition() const { return mPosition; }
    const Vector2<float>& getScale() const { return mScale; }
    const Vector2<float>& getRotationCenter() const { return mRotationCenter; }
    float getAngle() const { return mAngle; }
    const Rect& getClipRect() const { return mClipRect; }
    bool isClipEnabled() const { return mClipEnabled; }
    bool isMirrorHorizontal() const { return mMirrorH; }
    bool isMirrorVertical() const { return mMirrorV; }
    const Vector2<float>& getTexelScale() const { return mTexelScale; }
    // The colour of vertex 0.
    Color getColor() const;
    int getBlendMode() const;
    // A zero rectangle for an index outside the list.
    Rect getFrameRect(int index) const;
    size_t getFrameCount() const { return mFrames.size(); }
    Texture* getTexture(int index) const;

    void render();
    void renderTransformed(const Matrix3& matrix);
    // What render hands over, without handing it over. False before set-up.
    bool buildQuad(SpriteVertex quad[4]) const;
    bool buildQuad(const Matrix3& matrix, SpriteVertex quad[4]) const;

    void updateTexCoords();
    void updateTexelScale();

private:
    FastSpriteState state() const;
    void bindVertexReferences();
    void submit(const SpriteVertex quad[4]);

    float mAngle = 0.0f;
    std::vector<Rect> mFrames;
    Vector2<float> mPosition;
    Vector2<float> mRotationCenter;
    Vector2<float> mScale{1.0f, 1.0f};
    Vector2<float> mSize;
    Rect mClipRect;
    bool mClipEnabled = false;
    bool mMirrorH = false;
    bool mMirrorV = false;
    Vector2<float> mTexelScale;
    RenderData* mRenderData = nullptr;
    float* mPositionRefs[4] = {nullptr, nullptr, nullptr, nullptr};
    // Frame 0 laid out, normalised.
    Vector2<float> mTexCoords[4];
};

}  // namespace QN
