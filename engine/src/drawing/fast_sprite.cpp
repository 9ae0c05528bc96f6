/*
 * Draws one textured rectangle per sprite, rebuilt from plain stored values at every draw. Set-up
 * by texture or by script table replaces the render data, then binds the vertex pointers, computes
 * the texel scale, sets the colour and lays out the texture coordinates, in that order, because
 * the coordinates depend on the scale and the scale on texture 0. Most setters just store a value.
 * A draw gathers these values, builds four corners from them and submits the corners, either
 * straight into the renderer's batch or through the sprite's own vertex array. The colour is the
 * exception: it lives in that vertex array, so it needs set-up first.
 */
#include "drawing/fast_sprite.h"

#include <cstring>

#include "foundation/log_system.h"
#include "data_readers/lua_data_file.h"
#include "drawing/render_data.h"
#include "drawing/render_system.h"
#include "drawing/sprite_table.h"
#include "drawing/texture.h"
#include "drawing/texture_manager.h"

namespace QN {

namespace {

constexpr char kSource[] = "fast_sprite";
const Color kWhite(255, 255, 255, 255);

// The caller owns the result. It has no textures yet; each set-up path adds its own.
RenderData* newQuadRenderData() {
    RenderData* data = new RenderData();
    data->mVertexArray = new VertexArray(4);  // zeroed, so every z is 0
    return data;
}

}  // namespace

FastSprite::FastSprite() = default;

// The render data is cloned with its own vertex array, so the vertex pointers are bound anew;
// copied ones would point into the other sprite's array. A source that was not set up gives a copy
// without render data, which every call in the body accepts.
FastSprite::FastSprite(const FastSprite& other)
    : mAngle(other.mAngle),
      mFrames(other.mFrames),
      mPosition(other.mPosition),
      mRotationCenter(other.mRotationCenter),
      mScale(other.mScale),
      mSize(other.mSize),
      mClipRect(other.mClipRect),
      mClipEnabled(other.mClipEnabled),
      mMirrorH(other.mMirrorH),
      mMirrorV(other.mMirrorV),
      mRenderData(other.mRenderData != nullptr ? new RenderData(*other.mRenderData) : nullptr) {
    bindVertexReferences();
    updateTexelScale();
    setColor(kWhite);
    updateTexCoords();
}

FastSprite::~FastSprite() { delete mRenderData; }

// Scale and the clip switch are not reset here, so a sprite set up again keeps them. Position,
// mirroring and angle return to zero.
void FastSprite::initWithTexture(Texture* texture) {
    delete mRenderData;
    mRenderData = newQuadRenderData();
    mPosition = Vector2<float>();
    mMirrorH = false;
    mMirrorV = false;
    mAngle = 0.0f;
    mRenderData->mBlendMode = BM_ALPHA;
    mRenderData->addTexture(texture);
    // The frame covers the whole texture: one of 64 by 32 gives size (64, 32) and rotation centre
    // (32, 16). A null texture gives a 32 by 32 frame, adds no texture and leaves the texel scale
    // at zero.
    const Rect frame = texture != nullptr ? Rect(0.0f, 0.0f, static_cast<float>(texture->getWidth()),
                                                 static_cast<float>(texture->getHeight()))
                                          : Rect(0.0f, 0.0f, 32.0f, 32.0f);
    if (mFrames.empty()) mFrames.push_back(Rect());
    // Frame 0 alone is replaced; further frames from an earlier set-up stay in the list.
    mFrames[0] = frame;
    mSize = Vector2<float>(frame.getWidth(), frame.getHeight());
    mRotationCenter = mSize * 0.5f;
    mClipRect = Rect(0.0f, 0.0f, 1024.0f, 768.0f);
    bindVertexReferences();
    updateTexelScale();
    setColor(kWhite);
    updateTexCoords();
}

void FastSprite::initWithTextureName(const char* name, const char* package) {
    initWithTexture(spriteTextureOrFatal(name, package, kSource));
}

void FastSprite::load(const char* file, const char* table, const char* package) {
    loadSpriteScript(file, table, package, kSource, [this](LuaScript& script) { loadFromTable(script); });
}

int FastSprite::tryLoad(const char* file, const char* table, const char* package) {
    return tryLoadSpriteScript(file, table, package, [this](LuaScript& script) { loadFromTable(script); });
}

// The description is read in full before the old render data is deleted. As in initWithTexture,
// scale and the clip switch keep their values.
void FastSprite::loadFromTable(LuaScript& script) {
    SpriteDescription d;
    readSpriteTable(script, &d, false);
    delete mRenderData;
    mRenderData = newQuadRenderData();
    mPosition = d.pos;
    mMirrorH = d.mirrorH;
    mMirrorV = d.mirrorV;
    mAngle = d.angle;
    mRenderData->mBlendMode = d.blendMode;
    mRenderData->mPairedTextures = static_cast<int>(d.pairedTextures);
    // The order counts: the size is worked out from the frames, and the default rotation centre is
    // half of that size.
    mFrames = loadDescribedFrames(d, mRenderData, kSource);
    mSize = describedSize(d, mRenderData, mFrames);
    mRotationCenter = d.hasRotCenter ? d.rotCenter : mSize * 0.5f;
    mClipRect = d.clipRect;
    bindVertexReferences();
    updateTexelScale();
    setColor(d.color);
    updateTexCoords();
}

// Has to follow every replacement of mRenderData, since the old pointers lead into a deleted
// vertex array.
void FastSprite::bindVertexReferences() {
    for (uint32_t n = 0; n < 4; ++n) {
        mPositionRefs[n] = mRenderData != nullptr && mRenderData->mVertexArray != nullptr
                               ? mRenderData->mVertexArray->getPosition(n)
                               : nullptr;
    }
}

void FastSprite::setClipEnabled(bool enabled) {
    if (enabled == mClipEnabled) return;
    mClipEnabled = enabled;
    if (!enabled) updateTexCoords();
}

// A negative index appends too. With two frames, index 7 stores the rectangle as frame 2, not 7.
// The size is left alone, so a new frame is stretched to the old size unless setSize is called.
void FastSprite::setFrameRect(const Rect& rect, int index) {
    if (index < 0 || static_cast<size_t>(index) >= mFrames.size()) {
        index = static_cast<int>(mFrames.size());
        mFrames.push_back(Rect());
    }
    mFrames[static_cast<size_t>(index)] = rect;
    updateTexCoords();
}

// Before set-up there is no vertex to hold the colour, so the call has no effect and nothing is
// remembered for later. A null colour pointer is skipped.
void FastSprite::setColor(const Color& color) {
    if (mRenderData == nullptr || mRenderData->mVertexArray == nullptr) return;
    for (uint32_t n = 0; n < 4; ++n) {
        if (uint32_t* c = mRenderData->mVertexArray->getColor(n)) *c = color.argb;
    }
}

void FastSprite::setBlendMode(int mode) {
    if (mRenderData != nullptr) mRenderData->mBlendMode = mode;
}

Color FastSprite::getColor() const {
    Color color;
    if (mRenderData != nullptr && mRenderData->mVertexArray != nullptr) {
        if (const uint32_t* c = mRenderData->mVertexArray->getColor(0)) color.argb = *c;
    }
    return color;
}

int FastSprite::getBlendMode() const { return mRenderData != nullptr ? mRenderData->mBlendMode : BM_ALPHA; }

Rect FastSprite::getFrameRect(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= mFrames.size()) return Rect();
    return mFrames[static_cast<size_t>(index)];
}

Texture* FastSprite::getTexture(int index) const { return mRenderData != nullptr ? mRenderData->getTexture(index) : nullptr; }

void FastSprite::updateTexCoords() {
    // Each draw writes its own texture coordinates from these.
    if (!mFrames.empty()) layoutFastTexCoords(mFrames[0], mTexelScale, mTexCoords);
}

// Texture 0 alone decides the scale, even when there are more. A 256 by 128 texture gives (1/256,
// 1/128). Call updateTexCoords afterwards, because the stored coordinates do not follow by
// themselves.
void FastSprite::updateTexelScale() {
    const Texture* texture = getTexture(0);
    if (texture == nullptr || texture->getWidth() == 0 || texture->getHeight() == 0) {
        // Zero stands for no usable texture and avoids dividing by zero.
        mTexelScale = Vector2<float>();
        return;
    }
    mTexelScale = Vector2<float>(1.0f / static_cast<float>(texture->getWidth()),
                                 1.0f / static_cast<float>(texture->getHeight()));
}

// Passes frame 0 only; the other frames in the list do not reach the quad.
FastSpriteState FastSprite::state() const {
    FastSpriteState s;
    s.position = mPosition;
    s.size = mSize;
    s.scale = mScale;
    s.rotationCenter = mRotationCenter;
    s.angle = mAngle;
    s.clipEnabled = mClipEnabled;
    s.clipRect = mClipRect;
    s.mirrorH = mMirrorH;
    s.mirrorV = mMirrorV;
    s.texelScale = mTexelScale;
    s.frame = getFrameRect(0);
    return s;
}

// Leaves the vertex array untouched, so it can be called without affecting a later draw. The array
// is tested because submit writes through it unchecked.
bool FastSprite::buildQuad(SpriteVertex quad[4]) const {
    if (mRenderData == nullptr || mRenderData->mVertexArray == nullptr) return false;
    buildFastQuad(state(), mTexCoords, quad);
    return true;
}

bool FastSprite::buildQuad(const Matrix3& matrix, SpriteVertex quad[4]) const {
    if (mRenderData == nullptr || mRenderData->mVertexArray == nullptr) return false;
    buildFastQuad(state(), matrix, mTexCoords, quad);
    return true;
}

// Call only after buildQuad returned true: the render data and its array are used here without a
// check.
void FastSprite::submit(const SpriteVertex quad[4]) {
    // The colours stay as set; positions and texture coordinates are this draw's.
    VertexArray& vertices = *mRenderData->mVertexArray;
    RenderSystem* renderSystem = RenderSystem::getInstance();
    // The direct path writes exactly four corners of a quad; any other kind or count goes through
    // the general render call.
    if (mRenderData->mPrimitiveKind != PK_QUADS || vertices.getCount() != 4) {
        writeQuadVertices(vertices, quad, false);
        renderSystem->render(mRenderData);
        return;
    }
    // One quad straight into the batch; like any batch, none without a visible corner.
    SpriteVertex corners[4] = {quad[0], quad[1], quad[2], quad[3]};
    const bool colored = vertices.getLayout().diffuse >= 0;
    // Collects the alpha bits of all corners. Four colours of 0x00FFFFFF give 0 and the quad is
    // dropped; a single corner of 0x01FFFFFF is enough to draw it. A format without colour starts
    // at 0xFF, so it is not dropped.
    uint32_t alpha = colored ? 0u : 0xFFu;
    for (uint32_t n = 0; n < 4 && colored; ++n) {
        corners[n].color = *vertices.getColor(n);
        alpha |= corners[n].color >> 24;
    }
    if (alpha == 0) return;
    const VertexLayout* layout = nullptr;
    uint8_t* out = renderSystem->appendQuad(*mRenderData, layout);
    // Without space there is nothing to write, and layout is not read before this test.
    if (out == nullptr) return;
    // Direct writing needs equal formats, as only then do both sides have the same elements.
    if (colored && layout->format == vertices.getLayout().format) {
        // What the batch would copy from the render data: its other elements are zero.
        std::memset(out, 0, 4 * static_cast<size_t>(layout->size));
        writeQuadVertices(out, *layout, corners, true);
        return;
    }
    // Otherwise the corners go into the sprite's own array first, where the colours already are,
    // and are then converted to the batch's layout.
    writeQuadVertices(vertices, quad, false);
    convertVertices(vertices.getData(), vertices.getLayout(), out, *layout, 4);
}

void FastSprite::render() {
    SpriteVertex quad[4];
    if (buildQuad(quad)) submit(quad);
}

// The matrix affects this draw only; nothing of it is stored in the sprite.
void FastSprite::renderTransformed(const Matrix3& matrix) {
    SpriteVertex quad[4];
    if (buildQuad(matrix, quad)) submit(quad);
}

}  // namespace QN
