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
class XmlDataReader;
struct SpriteDescription;

// The engine's general drawable: a texture laid over a grid mesh of sizeX by sizeY cells,
// placed by position, size, scale and a rotation about position + rotation centre,
// optionally clipped and mirrored. Transformed positions are cached in the mesh render
// data and rebuilt only after a change of 0.001 or more; every cell is drawn by refilling
// the one quad render data.
//
// Vertex (c, r) has index r * (sizeX + 1) + c in every per-vertex array.
class Sprite {
public:
    Sprite();
    Sprite(const Sprite& other);
    Sprite& operator=(const Sprite&) = delete;
    virtual ~Sprite();

    // One cell over the texture; null gives a 32 x 32 frame and no texture.
    void initWithTexture(Texture* texture);
    void initWithTextureName(const char* name, const char* package);
    void load(const char* file, const char* table, const char* package);
    // 1 (after a log line) when the script or the table is missing, else 0.
    int tryLoad(const char* file, const char* table, const char* package);
    void loadFromTable(LuaScript& script);
    // The reader's cursor stands on the sprite element.
    void loadFromXml(XmlDataReader& reader);

    void setPosition(float x, float y);
    void setPosition(const Vector2<float>& position);
    void setScale(const Vector2<float>& scale);
    // Lays the mesh out again as a regular grid.
    void setSize(const Vector2<float>& size);
    void setAngle(float degrees);
    // Takes effect at the next rebuild.
    void setRotationCenter(const Vector2<float>& center) { mRotationCenter = center; }
    void setClipRect(const Rect& rect) { mClipRect = rect; }
    void setClipEnabled(bool enabled);
    void setMirrorHorizontal(bool mirror) { mMirrorH = mirror; }
    void setMirrorVertical(bool mirror) { mMirrorV = mirror; }
    void setBlendMode(int mode);

    const Vector2<float>& getPosition() const { return mPosition; }
    const Vector2<float>& getScale() const { return mScale; }
    const Vector2<float>& getSize() const { return mSize; }
    const Vector2<float>& getRotationCenter() const { return mRotationCenter; }
    float getAngle() const { return mAngle; }
    const Rect& getClipRect() const { return mClipRect; }
    bool isClipEnabled() const { return mClipEnabled; }
    bool isMirrorHorizontal() const { return mMirrorH; }
    bool isMirrorVertical() const { return mMirrorV; }
    bool isDirty() const { return mDirty; }
    bool hasMesh() const { return mHasMesh; }
    uint32_t getSizeX() const { return mSizeX; }
    uint32_t getSizeY() const { return mSizeY; }
    const Vector2<float>& getTexelScale() const { return mTexelScale; }
    int getBlendMode() const;
    const RenderData* getQuadRenderData() const { return mQuadRenderData; }
    const RenderData* getMeshRenderData() const { return mMeshRenderData; }

    // An index past the end appends a frame; layout lays the texture coordinates out from
    // frame 0 afterwards.
    void setFrameRect(const Rect& rect, int index, bool layout);
    // rect in 0..1 units of texture index; always lays out. Nothing without that texture.
    void setFrameRectNormalized(const Rect& rect, int index);
    // A zero rectangle for an index outside the list.
    Rect getFrameRect(int index) const;
    size_t getFrameCount() const { return mFrames.size(); }
    Texture* getTexture(int index) const;

    void updateTexCoordsFromFrame();
    void resetTexCoords();
    void resetMeshVertices();
    void updateTexelScale();

    // Fatal "Bad coordinates specified" outside the mesh (the test is on the index alone).
    void setVertexPosition(const Vector2<float>& position, uint32_t column, uint32_t row);
    void setVertexTexCoord(const Vector2<float>& texCoord, uint32_t column, uint32_t row);
    Vector2<float> getVertexTexCoord(uint32_t column, uint32_t row) const;
    // Outside the mesh nothing happens.
    void setVertexColor(const Color& color, uint32_t column, uint32_t row);
    Color getVertexColor(uint32_t column, uint32_t row) const;
    void setColor(const Color& color);
    // (sizeX + 1) * (sizeY + 1) colours in vertex order.
    void setVertexColors(const Color* colors);
    // The cached transformed position of a vertex (0, 0 outside the mesh).
    Vector2<float> getTransformedPosition(uint32_t column, uint32_t row) const;

    void render();
    // Places the vertices by the matrix instead of position, scale and angle; the next
    // plain render rebuilds them.
    void renderTransformed(const Matrix3& matrix);
    // Rebuilds the transformed positions when dirty.
    void updateVertices();
    // Hands every cell to the render system.
    void submitMesh();
    // What submitMesh hands over for cell (column, row): positions, normalised texture
    // coordinates after clipping and mirroring, colours. False outside the mesh.
    bool buildQuad(uint32_t column, uint32_t row, SpriteVertex quad[4]) const;

    void releaseTextures();
    // Takes the other's geometry, frames, textures and mesh; keeps its own blend mode,
    // primitive and address mode, and is left dirty.
    void copyFrom(const Sprite& other);

private:
    void applyDescription(const SpriteDescription& description);
    // A new mesh render data of the current mesh size, with its vertex references.
    void replaceMeshRenderData();
    void bindVertexReferences();
    void copyRenderStates();
    SpriteDrawState drawState() const;
    // Whether the mesh, its references and the quad render data are all in place.
    bool canSubmit() const;
    // The one-cell sprite without clipping, the usual kind, as one quad into the batch.
    void submitCell();
    // -1 outside the mesh.
    int64_t vertexIndex(uint32_t column, uint32_t row) const;
    uint32_t vertexCount() const { return (mSizeX + 1) * (mSizeY + 1); }

    RenderData* mQuadRenderData = nullptr;
    RenderData* mMeshRenderData = nullptr;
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
    std::vector<Vector2<float>> mMeshPositions;
    uint32_t mSizeX = 0;
    uint32_t mSizeY = 0;
    std::vector<float*> mPositionRefs;
    std::vector<uint32_t*> mColorRefs;
    bool mDirty = true;
    bool mHasMesh = false;
    SpriteTurn mTurn;
    std::vector<Vector2<float>> mTexCoords;
    Vector2<float> mTexelScale;
};

}  // namespace QN
