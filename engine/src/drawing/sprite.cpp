/*
 * Draws a texture over a grid of vertices, caching the placed positions between draws. Set-up from
 * a texture, a Lua table or XML fills the frames, the untransformed mesh positions, texture
 * coordinates in texels and two render data objects: the mesh one stores transformed positions and
 * colours, the quad one carries the states and textures used for drawing. Changes to placement
 * mark the sprite dirty, render() rebuilds the cache if needed and then hands over the cells. The
 * reference lists point straight into the mesh render data's vertex array, so whatever replaces
 * that array or the mesh size must bind them again before they are used.
 */
#include "drawing/sprite.h"

#include <cmath>

#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "data_readers/lua_data_file.h"
#include "drawing/render_data.h"
#include "drawing/render_system.h"
#include "drawing/sprite_table.h"
#include "drawing/texture.h"
#include "drawing/texture_manager.h"
#include "data_readers/xml_data_reader.h"

namespace QN {

namespace {

constexpr char kSource[] = "sprite";
// Changes smaller than this keep the cached vertices.
constexpr float kDirtyThreshold = 0.001f;
// A mesh from a file larger than this is refused rather than allocated.
constexpr uint64_t kMaxMeshVertices = 1u << 20;
const Color kWhite(255, 255, 255, 255);

bool differs(float a, float b) { return std::fabs(a - b) >= kDirtyThreshold; }
bool differs(const Vector2<float>& a, const Vector2<float>& b) { return differs(a.x, b.x) || differs(a.y, b.y); }

// The caller owns the result. The sprite keeps it until its destructor or the next set-up deletes
// it.
RenderData* newRenderData(uint32_t vertexCount) {
    RenderData* data = new RenderData();
    data->mVertexArray = new VertexArray(vertexCount);  // zeroed, so every z is 0
    return data;
}

Vector2<float> textureSize(const Texture* texture) {
    return texture != nullptr ? Vector2<float>(static_cast<float>(texture->getWidth()),
                                               static_cast<float>(texture->getHeight()))
                              : Vector2<float>();
}

}  // namespace

Sprite::Sprite() = default;

// The position and colour references are left out of the list because they are raw pointers into
// the other sprite's vertex block. They are bound to this sprite's own block in the body, which
// needs the mesh sizes already copied.
Sprite::Sprite(const Sprite& other)
    : mQuadRenderData(other.mQuadRenderData != nullptr ? new RenderData(*other.mQuadRenderData) : nullptr),
      mMeshRenderData(other.mMeshRenderData != nullptr ? new RenderData(*other.mMeshRenderData) : nullptr),
      mAngle(other.mAngle),
      mFrames(other.mFrames),
      mPosition(other.mPosition),
      mRotationCenter(other.mRotationCenter),
      mScale(other.mScale),
      mSize(other.mSize),
      mClipRect(other.mClipRect),
      mClipEnabled(other.mClipEnabled),
      mMirrorH(other.mMirrorH),
      mMirrorV(other.mMirrorV),
      mMeshPositions(other.mMeshPositions),
      mSizeX(other.mSizeX),
      mSizeY(other.mSizeY),
      mDirty(other.mDirty),
      mHasMesh(other.mHasMesh),
      mTexCoords(other.mTexCoords) {
    // The copied vertex block carries the transformed positions and colours.
    bindVertexReferences();
    // With at least one frame the copied coordinates are laid out again from frame 0. Without
    // frames the copied ones stay.
    updateTexCoordsFromFrame();
    updateTexelScale();
}

Sprite::~Sprite() {
    delete mQuadRenderData;
    delete mMeshRenderData;
}

// ---------------------------------------------------------------------------------------
// Set-up

void Sprite::initWithTexture(Texture* texture) {
    delete mQuadRenderData;
    mQuadRenderData = newRenderData(4);
    mPosition = Vector2<float>();
    mMirrorH = false;
    mMirrorV = false;
    mAngle = 0.0f;
    mQuadRenderData->mBlendMode = BM_ALPHA;
    mQuadRenderData->addTexture(texture);
    // A 64 x 32 texture gives the frame (0, 0, 64, 32), the size (64, 32) and the rotation centre
    // (32, 16).
    const Vector2<float> size = texture != nullptr ? textureSize(texture) : Vector2<float>(32.0f, 32.0f);
    // Layout is off because the texture coordinates get their new length only further down;
    // updateTexCoordsFromFrame does it then.
    setFrameRect(Rect(0.0f, 0.0f, size.x, size.y), 0, false);
    mSize = size;
    mRotationCenter = mSize * 0.5f;
    mClipRect = Rect(0.0f, 0.0f, 1024.0f, 768.0f);
    // The mesh size has to be set before the arrays, since vertexCount() is computed from it: one
    // cell gives 2 * 2 = 4 vertices.
    mSizeX = 1;
    mSizeY = 1;
    mMeshPositions.assign(vertexCount(), Vector2<float>());
    resetMeshVertices();
    mTexCoords.assign(vertexCount(), Vector2<float>());
    resetTexCoords();
    // This must come before setColor, which writes through the references into the new vertex
    // block.
    replaceMeshRenderData();
    setColor(kWhite);
    updateTexCoordsFromFrame();
    // The texel scale is read from the mesh render data's first texture, so the textures have to
    // be copied over before updateTexelScale runs.
    copyRenderStates();
    updateTexelScale();
    // The new mesh render data holds no transformed positions yet.
    mDirty = true;
}

void Sprite::initWithTextureName(const char* name, const char* package) {
    initWithTexture(spriteTextureOrFatal(name, package, kSource));
}

void Sprite::load(const char* file, const char* table, const char* package) {
    loadSpriteScript(file, table, package, kSource, [this](LuaScript& script) { loadFromTable(script); });
}

int Sprite::tryLoad(const char* file, const char* table, const char* package) {
    return tryLoadSpriteScript(file, table, package, [this](LuaScript& script) { loadFromTable(script); });
}

// Lua and XML sprites are both read into a SpriteDescription first, so the two formats share
// applyDescription and its checks.
void Sprite::loadFromTable(LuaScript& script) {
    SpriteDescription description;
    readSpriteTable(script, &description);
    applyDescription(description);
}

void Sprite::loadFromXml(XmlDataReader& reader) {
    SpriteDescription description;
    readSpriteTable(reader, &description);
    applyDescription(description);
}

// Rebuilds the sprite from a description. Scale and the clip switch are not touched here and keep
// their earlier values.
void Sprite::applyDescription(const SpriteDescription& d) {
    delete mQuadRenderData;
    mQuadRenderData = newRenderData(4);
    mPosition = d.pos;
    mMirrorH = d.mirrorH;
    mMirrorV = d.mirrorV;
    mAngle = d.angle;
    mQuadRenderData->mBlendMode = d.blendMode;

    // Frames belong to the textures just replaced.
    mQuadRenderData->mPairedTextures = static_cast<int>(d.pairedTextures);
    mFrames.clear();
    const std::vector<Rect> frames = loadDescribedFrames(d, mQuadRenderData, kSource);
    // The list was just cleared, so each index equals the current length and setFrameRect appends
    // the frames in order.
    for (size_t i = 0; i < frames.size(); ++i) setFrameRect(frames[i], static_cast<int>(i), false);
    // The size is worked out after the frames are stored because describedSize takes them as
    // input.
    mSize = describedSize(d, mQuadRenderData, mFrames);
    mRotationCenter = d.hasRotCenter ? d.rotCenter : mSize * 0.5f;
    mClipRect = d.clipRect;

    mSizeX = 1;
    mSizeY = 1;
    if (d.hasMesh) {
        mHasMesh = true;
        // The product is taken in 64 bits: 65535 x 65535 cells would wrap to a count of 0 in 32
        // bits. The largest square mesh that passes has 1023 x 1023 cells, exactly 1048576
        // vertices.
        const uint64_t count = (static_cast<uint64_t>(d.sizeX) + 1) * (static_cast<uint64_t>(d.sizeY) + 1);
        // Sizes of zero or less are tested on their own, because -1 converted to unsigned plus 1
        // is 0, and a count of 0 would pass the upper limit.
        if (d.sizeX <= 0 || d.sizeY <= 0 || count > kMaxMeshVertices) {
            reportAssert("QN", "Bad mesh size specified", kSource, __LINE__);
        }
        mSizeX = static_cast<uint32_t>(d.sizeX);
        mSizeY = static_cast<uint32_t>(d.sizeY);
    }
    const uint32_t count = vertexCount();
    mMeshPositions.assign(count, Vector2<float>());
    resetMeshVertices();
    mTexCoords.assign(count, Vector2<float>());
    resetTexCoords();
    // Every vertex starts with the description's colour and its regular grid position; the
    // vertices listed in the description then replace both for their own index.
    std::vector<Color> colors(count, d.color);
    if (d.hasMesh) {
        for (const SpriteMeshVertexDescription& v : d.vertices) {
            // In a mesh two cells wide a row has three vertices, so vertex (1, 1) has index 1 * 3
            // + 1 = 4.
            const uint64_t index = static_cast<uint64_t>(v.y) * (mSizeX + 1) + v.x;
            if (index >= count) reportAssert("QN", "Bad index specified", kSource, __LINE__);
            mMeshPositions[index] = v.pos;
            colors[index] = v.color;
        }
    }

    replaceMeshRenderData();
    setVertexColors(colors.data());
    updateTexCoordsFromFrame();
    copyRenderStates();
    updateTexelScale();
    mDirty = true;
}

// Call this only after the mesh size is set. The new block starts zeroed, so both callers write
// the colours again afterwards and leave the sprite dirty to get its positions rebuilt.
void Sprite::replaceMeshRenderData() {
    delete mMeshRenderData;
    mMeshRenderData = newRenderData(vertexCount());
    bindVertexReferences();
}

// The lists stay empty when the vertex array is absent or too small for the mesh. The drawing
// methods compare their length with vertexCount(), so such a sprite draws nothing instead of
// following bad pointers.
void Sprite::bindVertexReferences() {
    mPositionRefs.clear();
    mColorRefs.clear();
    if (mMeshRenderData == nullptr || mMeshRenderData->mVertexArray == nullptr) return;
    VertexArray* vertices = mMeshRenderData->mVertexArray;
    if (vertices->getCount() < vertexCount()) return;
    for (uint32_t i = 0; i < vertexCount(); ++i) {
        mPositionRefs.push_back(vertices->getPosition(i));
        mColorRefs.push_back(vertices->getColor(i));
    }
}

// The mesh render data mirrors the quad's states and holds its own reference on each of
// its textures.
void Sprite::copyRenderStates() {
    if (mQuadRenderData == nullptr || mMeshRenderData == nullptr) return;
    mMeshRenderData->mBlendMode = mQuadRenderData->mBlendMode;
    mMeshRenderData->mPrimitiveKind = mQuadRenderData->mPrimitiveKind;
    mMeshRenderData->mFlag = mQuadRenderData->mFlag;
    mMeshRenderData->mAddressMode = mQuadRenderData->mAddressMode;
    mMeshRenderData->mPairedTextures = mQuadRenderData->mPairedTextures;
    // Both callers have just made the mesh render data, so there are no earlier textures to let
    // go. copyFrom reuses its render data and therefore releases first.
    mMeshRenderData->addTextures(*mQuadRenderData);
}

// ---------------------------------------------------------------------------------------
// Geometry

void Sprite::setPosition(float x, float y) { setPosition(Vector2<float>(x, y)); }

void Sprite::setPosition(const Vector2<float>& position) {
    if (differs(position, mPosition)) mDirty = true;
    mPosition = position;
}

void Sprite::setScale(const Vector2<float>& scale) {
    if (differs(scale, mScale)) mDirty = true;
    mScale = scale;
}

// Laying out the grid discards positions given through setVertexPosition or a mesh description.
// The rotation centre is not moved along with the size.
void Sprite::setSize(const Vector2<float>& size) {
    if (differs(size, mSize)) mDirty = true;
    mSize = size;
    resetMeshVertices();
}

// Angles are compared as plain numbers, so 360 after 0 counts as a change.
void Sprite::setAngle(float degrees) {
    if (differs(degrees, mAngle)) mDirty = true;
    mAngle = degrees;
}

void Sprite::setClipEnabled(bool enabled) {
    if (enabled != mClipEnabled) mDirty = true;
    mClipEnabled = enabled;
}

// Only the quad render data changes, since that is the one passed to the render system. The
// positions do not depend on the mode, so no rebuild is asked for. Before set-up the call does
// nothing.
void Sprite::setBlendMode(int mode) {
    if (mQuadRenderData != nullptr) mQuadRenderData->mBlendMode = mode;
}

int Sprite::getBlendMode() const { return mQuadRenderData != nullptr ? mQuadRenderData->mBlendMode : BM_ALPHA; }

// ---------------------------------------------------------------------------------------
// Frames and texture coordinates

void Sprite::setFrameRect(const Rect& rect, int index, bool layout) {
    // A negative index appends too, and the frame lands at the end whatever number was given:
    // index 7 with two frames stored becomes frame 2.
    if (index < 0 || static_cast<size_t>(index) >= mFrames.size()) {
        index = static_cast<int>(mFrames.size());
        mFrames.push_back(Rect());
    }
    mFrames[static_cast<size_t>(index)] = rect;
    if (layout) updateTexCoordsFromFrame();
}

// The index picks both the texture that gives the scale and the frame to store. On a 256 x 128
// texture the rectangle (0.25, 0.5, 0.5, 1) becomes (64, 64, 128, 128).
void Sprite::setFrameRectNormalized(const Rect& rect, int index) {
    const Texture* texture = getTexture(index);
    if (texture == nullptr) return;
    const float w = static_cast<float>(texture->getWidth());
    const float h = static_cast<float>(texture->getHeight());
    setFrameRect(Rect(rect.left * w, rect.top * h, rect.right * w, rect.bottom * h), index, true);
}

Rect Sprite::getFrameRect(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= mFrames.size()) return Rect();
    return mFrames[static_cast<size_t>(index)];
}

Texture* Sprite::getTexture(int index) const { return mQuadRenderData != nullptr ? mQuadRenderData->getTexture(index) : nullptr; }

// Only frame 0 is ever laid out, and doing so overwrites coordinates set through
// setVertexTexCoord. The dirty flag is not needed because texture coordinates are read at each
// draw, not cached.
void Sprite::updateTexCoordsFromFrame() {
    if (mFrames.empty() || mTexCoords.size() < vertexCount()) return;
    layoutTexCoords(mTexCoords.data(), mSizeX, mSizeY, mFrames[0]);
}

// Spreads the whole first texture over the mesh. During set-up the layout from frame 0 follows, so
// this result lasts only when there are no frames.
void Sprite::resetTexCoords() {
    const Texture* texture = getTexture(0);
    if (texture == nullptr || mTexCoords.size() < vertexCount()) return;
    const Vector2<float> size = textureSize(texture);
    layoutTexCoords(mTexCoords.data(), mSizeX, mSizeY, Rect(0.0f, 0.0f, size.x, size.y));
}

void Sprite::resetMeshVertices() {
    if (mMeshPositions.size() < vertexCount()) return;
    layoutMeshGrid(mMeshPositions.data(), mSizeX, mSizeY, mSize);
}

// Holds the factors that turn texels into 0..1 coordinates: for a 256-wide texture x is 1/256, so
// texel 64 maps to 0.25. A missing texture or a zero side is caught first to avoid dividing by
// zero.
void Sprite::updateTexelScale() {
    const Texture* texture =
        mMeshRenderData != nullptr && !mMeshRenderData->mTextures.empty() ? mMeshRenderData->mTextures[0] : nullptr;
    if (texture == nullptr || texture->getWidth() == 0 || texture->getHeight() == 0) {
        mTexelScale = Vector2<float>();
        return;
    }
    mTexelScale = Vector2<float>(1.0f / static_cast<float>(texture->getWidth()),
                                 1.0f / static_cast<float>(texture->getHeight()));
}

// ---------------------------------------------------------------------------------------
// Per-vertex access

int64_t Sprite::vertexIndex(uint32_t column, uint32_t row) const {
    // Worked out in 64 bits so that a huge row cannot wrap round to a valid index. In a 2 x 2 mesh
    // (1, 2) gives 2 * 3 + 1 = 7, while column 3 of row 0 gives 3 and so means vertex (0, 1).
    const int64_t index = static_cast<int64_t>(row) * (static_cast<int64_t>(mSizeX) + 1) + column;
    // Zero sizes need their own test because vertexCount() is 1, not 0, for a sprite that was
    // never set up.
    if (mSizeX == 0 || mSizeY == 0 || index >= static_cast<int64_t>(vertexCount())) return -1;
    return index;
}

void Sprite::setVertexPosition(const Vector2<float>& position, uint32_t column, uint32_t row) {
    const int64_t index = vertexIndex(column, row);
    // The array access below relies on reportAssert not returning.
    if (index < 0) reportAssert("QN", "Bad coordinates specified", kSource, __LINE__);
    mMeshPositions[static_cast<size_t>(index)] = position;
    mDirty = true;
}

void Sprite::setVertexTexCoord(const Vector2<float>& texCoord, uint32_t column, uint32_t row) {
    const int64_t index = vertexIndex(column, row);
    if (index < 0) reportAssert("QN", "Bad coordinates specified", kSource, __LINE__);
    mTexCoords[static_cast<size_t>(index)] = texCoord;
    mDirty = true;
}

Vector2<float> Sprite::getVertexTexCoord(uint32_t column, uint32_t row) const {
    const int64_t index = vertexIndex(column, row);
    if (index < 0) reportAssert("QN", "Bad coordinates specified", kSource, __LINE__);
    return mTexCoords[static_cast<size_t>(index)];
}

// Colours have no separate source array. Writing through the reference changes the very value the
// next draw reads, so no rebuild is needed.
void Sprite::setVertexColor(const Color& color, uint32_t column, uint32_t row) {
    const int64_t index = vertexIndex(column, row);
    if (index < 0 || static_cast<size_t>(index) >= mColorRefs.size() || mColorRefs[index] == nullptr) return;
    *mColorRefs[static_cast<size_t>(index)] = color.argb;
}

Color Sprite::getVertexColor(uint32_t column, uint32_t row) const {
    const int64_t index = vertexIndex(column, row);
    Color color;
    if (index < 0 || static_cast<size_t>(index) >= mColorRefs.size() || mColorRefs[index] == nullptr) return color;
    color.argb = *mColorRefs[static_cast<size_t>(index)];
    return color;
}

void Sprite::setColor(const Color& color) {
    for (uint32_t* ref : mColorRefs) {
        if (ref != nullptr) *ref = color.argb;
    }
}

// Null leaves the colours as they are. The array is read for as many entries as there are
// references, with no length to check against.
void Sprite::setVertexColors(const Color* colors) {
    if (colors == nullptr) return;
    for (size_t i = 0; i < mColorRefs.size(); ++i) {
        if (mColorRefs[i] != nullptr) *mColorRefs[i] = colors[i].argb;
    }
}

// Reads the cache without rebuilding it, so after a setter the old position comes back until
// updateVertices or render has run.
Vector2<float> Sprite::getTransformedPosition(uint32_t column, uint32_t row) const {
    const int64_t index = vertexIndex(column, row);
    if (index < 0 || static_cast<size_t>(index) >= mPositionRefs.size() || mPositionRefs[index] == nullptr) {
        return Vector2<float>();
    }
    const float* p = mPositionRefs[static_cast<size_t>(index)];
    return Vector2<float>(p[0], p[1]);
}

// ---------------------------------------------------------------------------------------
// Drawing

void Sprite::render() {
    // Must run before either submit call, since both take the cached positions as they stand.
    updateVertices();
    // The short path is limited to unclipped sprites because submitCell passes no clip rectangle
    // on.
    if (mSizeX == 1 && mSizeY == 1 && !mClipEnabled) {
        submitCell();
        return;
    }
    submitMesh();
}

void Sprite::renderTransformed(const Matrix3& matrix) {
    if (mSizeX == 0 || mSizeY == 0 || mPositionRefs.size() < vertexCount() || mMeshPositions.size() < vertexCount()) return;
    // Overwrites the cached positions but not the mesh positions they come from, which is what
    // lets a later rebuild restore the normal placement.
    transformMesh(mMeshPositions.data(), vertexCount(), matrix, mPositionRefs.data());
    mDirty = true;
    submitMesh();
}

void Sprite::updateVertices() {
    if (!mDirty) return;
    // A sprite that was never set up has nothing to rebuild.
    if (mSizeX == 0 || mSizeY == 0 || mPositionRefs.size() < vertexCount() || mMeshPositions.size() < vertexCount()) {
        // The flag stays set here, so the rebuild still happens once the arrays are in place.
        return;
    }
    // The turn keeps the last angle it was given, so it has to be brought to the current one
    // before transformMesh uses it.
    mTurn.turnTo(mAngle);
    // Starts from the untransformed mesh positions each time, never from the cached result, so
    // repeated moves and turns do not pile up rounding errors.
    transformMesh(mMeshPositions.data(), vertexCount(), mPosition, mScale, mRotationCenter, mTurn,
                  mPositionRefs.data());
    mDirty = false;
}

// Collects what is applied at draw time and is not part of the cached positions. This is why the
// clip rectangle and mirror setters can leave the dirty flag alone.
SpriteDrawState Sprite::drawState() const {
    SpriteDrawState state;
    state.clipEnabled = mClipEnabled;
    state.clipRect = mClipRect;
    state.mirrorH = mMirrorH;
    state.mirrorV = mMirrorV;
    state.texelScale = mTexelScale;
    // Only the clip shift needs it.
    if (mClipEnabled) state.texelsPerUnit = texelsPerUnit(mScale, getFrameRect(0), mSize);
    return state;
}

// Column and row count cells here, not vertices: a mesh two cells wide accepts columns 0 and 1.
// The quad is left untouched when the result is false, and the positions come from the cache
// without a rebuild.
bool Sprite::buildQuad(uint32_t column, uint32_t row, SpriteVertex quad[4]) const {
    if (column >= mSizeX || row >= mSizeY) return false;
    const uint32_t count = vertexCount();
    if (mPositionRefs.size() < count || mColorRefs.size() < count || mTexCoords.size() < count) return false;
    buildCellQuad(column, row, mSizeX, mPositionRefs.data(), mColorRefs.data(), mTexCoords.data(), drawState(), quad);
    return true;
}

// The quad's own vertex array must hold four vertices, as one cell is written into it when the
// primitive is not quads. It is required on the batch path as well.
bool Sprite::canSubmit() const {
    if (mQuadRenderData == nullptr || mQuadRenderData->mVertexArray == nullptr) return false;
    const uint32_t count = vertexCount();
    return mSizeX != 0 && mSizeY != 0 && mPositionRefs.size() >= count && mColorRefs.size() >= count &&
           mTexCoords.size() >= count && mQuadRenderData->mVertexArray->getCount() >= 4;
}

void Sprite::submitCell() {
    if (!canSubmit()) return;
    // Other primitives cannot go through appendQuad here, so submitMesh handles them by refilling
    // the quad's vertex array.
    if (mQuadRenderData->mPrimitiveKind != PK_QUADS) {
        submitMesh();
        return;
    }
    // The test is given colours but no positions. It comes before appendQuad so that a skipped
    // cell takes no room in the batch.
    if (!cellVisible(0, 0, 1, mColorRefs.data())) return;
    const VertexLayout* layout = nullptr;
    uint8_t* out = RenderSystem::getInstance()->appendQuad(*mQuadRenderData, layout);
    // The layout is dereferenced only after this check, as without a place to write there may be
    // no layout either.
    if (out == nullptr) return;
    // Filled by hand instead of through drawState: the clip fields keep their defaults because
    // render() sends only unclipped sprites here.
    SpriteDrawState state;
    state.mirrorH = mMirrorH;
    state.mirrorV = mMirrorV;
    state.texelScale = mTexelScale;
    writeOnlyCellQuad(mPositionRefs.data(), mColorRefs.data(), mTexCoords.data(), state, out, *layout);
}

// Draws the cache as it is, without a rebuild; renderTransformed depends on that to show its
// matrix placement.
void Sprite::submitMesh() {
    if (!canSubmit()) return;
    VertexArray* vertices = mQuadRenderData->mVertexArray;
    RenderSystem* renderSystem = RenderSystem::getInstance();
    const SpriteDrawState state = drawState();
    const float* const* positions = mPositionRefs.data();
    const uint32_t* const* colors = mColorRefs.data();
    const Vector2<float>* texCoords = mTexCoords.data();
    // Quads go straight into the batch; the quad render data carries their states.
    const bool straight = mQuadRenderData->mPrimitiveKind == PK_QUADS;
    for (uint32_t r = 0; r < mSizeY; ++r) {
        for (uint32_t c = 0; c < mSizeX; ++c) {
            if (straight) {
                if (!cellVisible(c, r, mSizeX, colors)) continue;
                const VertexLayout* layout = nullptr;
                if (uint8_t* out = renderSystem->appendQuad(*mQuadRenderData, layout)) {
                    writeCellQuad(c, r, mSizeX, positions, colors, texCoords, state, out, *layout);
                }
                continue;
            }
            // Each cell overwrites the four vertices of the one before, so render has to be called
            // inside the loop. A 3 x 2 mesh makes six render calls, and cellVisible is not
            // consulted on this path.
            writeCellQuad(c, r, mSizeX, positions, colors, texCoords, state, vertices->getData(),
                          vertices->getLayout());
            renderSystem->render(mQuadRenderData);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Textures and copies

void Sprite::releaseTextures() {
    // Both render data objects hold their own references on the textures, so both have to let go.
    if (mQuadRenderData != nullptr) mQuadRenderData->releaseTextures();
    if (mMeshRenderData != nullptr) mMeshRenderData->releaseTextures();
}

void Sprite::copyFrom(const Sprite& other) {
    // Copying from itself would release the textures it is about to take from the other sprite's
    // list.
    if (&other == this) return;
    mFrames = other.mFrames;
    mPosition = other.mPosition;
    mRotationCenter = other.mRotationCenter;
    mScale = other.mScale;
    mSize = other.mSize;
    mClipRect = other.mClipRect;
    mAngle = other.mAngle;
    mMirrorH = other.mMirrorH;
    mMirrorV = other.mMirrorV;
    mClipEnabled = other.mClipEnabled;
    mSizeX = other.mSizeX;
    mSizeY = other.mSizeY;
    mHasMesh = other.mHasMesh;

    // Existing render data is kept rather than replaced, which is how the sprite's own blend mode,
    // primitive and address mode survive the copy.
    if (mQuadRenderData == nullptr) mQuadRenderData = newRenderData(4);
    if (mMeshRenderData == nullptr) mMeshRenderData = new RenderData();
    // References to the other's textures are taken before ours go, so a shared texture
    // never drops to zero on the way.
    RenderData held;
    if (other.mQuadRenderData != nullptr) held.addTextures(*other.mQuadRenderData);
    releaseTextures();
    if (other.mQuadRenderData != nullptr) {
        mQuadRenderData->mPairedTextures = other.mQuadRenderData->mPairedTextures;
        mMeshRenderData->mPairedTextures = other.mQuadRenderData->mPairedTextures;
        mQuadRenderData->addTextures(*other.mQuadRenderData);
        mMeshRenderData->addTextures(*other.mQuadRenderData);
    }

    const uint32_t count = vertexCount();
    // The old references dangle from here until bindVertexReferences runs, so nothing may use them
    // in between. The count already reflects the other's mesh size.
    delete mMeshRenderData->mVertexArray;
    mMeshRenderData->mVertexArray = new VertexArray(count);
    bindVertexReferences();
    mMeshPositions = other.mMeshPositions;
    mTexCoords = other.mTexCoords;
    // Colours are copied by value between the two vertex blocks. Both lengths are checked because
    // a source that was never set up has no references, while this sprite then has one.
    for (size_t i = 0; i < mColorRefs.size() && i < other.mColorRefs.size(); ++i) {
        if (mColorRefs[i] != nullptr && other.mColorRefs[i] != nullptr) *mColorRefs[i] = *other.mColorRefs[i];
    }
    updateTexCoordsFromFrame();
    updateTexelScale();
    // The new vertex array holds no transformed positions, as only the source mesh positions were
    // copied.
    mDirty = true;
}

}  // namespace QN
