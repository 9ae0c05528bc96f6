#pragma once

#include <cstdint>

#include "foundation/matrix3.h"
#include "foundation/rect.h"
#include "foundation/vector2.h"

namespace QN {

class VertexArray;
struct VertexLayout;

// The arithmetic of sprites and fast sprites, on plain arrays: the classes keep the
// state and hand the results to their render data.

// One finished quad corner.
struct SpriteVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t color = 0;
};

// Scales at or below this magnitude have no inverse.
inline constexpr float kSpriteScaleEpsilon = 1.1920929e-7f;
// Screen spans at or below this get no clip shift.
inline constexpr float kSpriteSpanEpsilon = 1e-10f;

// The middle one of value, a and b: clamps into [a, b] whichever way round they are.
float middleOfThree(float value, float a, float b);

// Vertex (c, r) of a sizeX by sizeY grid gets (c * size.x / sizeX, r * size.y / sizeY).
void layoutMeshGrid(Vector2<float>* mesh, uint32_t sizeX, uint32_t sizeY, const Vector2<float>& size);
// Vertex (c, r) gets (L + c * (R - L) / sizeX, T + r * (B - T) / sizeY) of the rectangle.
void layoutTexCoords(Vector2<float>* texCoords, uint32_t sizeX, uint32_t sizeY, const Rect& rect);

// The cosine and sine of a turn in degrees, worked out again only when the angle changes.
struct SpriteTurn {
    float degrees = 0.0f;
    float cosine = 1.0f;
    float sine = 0.0f;
    void turnTo(float newDegrees);
};

// Scales each mesh position from the top-left corner, moves it to the position and
// rotates it about position + rotation centre; writes x and y through the references.
void transformMesh(const Vector2<float>* mesh, uint32_t count, const Vector2<float>& position,
                   const Vector2<float>& scale, const Vector2<float>& rotationCenter, float angle,
                   float* const* positions);
void transformMesh(const Vector2<float>* mesh, uint32_t count, const Vector2<float>& position,
                   const Vector2<float>& scale, const Vector2<float>& rotationCenter, const SpriteTurn& turn,
                   float* const* positions);
// Maps each mesh position by the matrix (row vectors).
void transformMesh(const Vector2<float>* mesh, uint32_t count, const Matrix3& matrix, float* const* positions);

// 1 / scale per axis, 0 for a scale without an inverse.
Vector2<float> inverseScale(const Vector2<float>& scale);
// Texels of the frame per drawn unit: inverse scale times |frame extent| / size. An axis
// of zero size gives 0, so a collapsed sprite shifts nothing.
Vector2<float> texelsPerUnit(const Vector2<float>& scale, const Rect& frame, const Vector2<float>& size);

// What a draw applies on top of the cached vertices.
struct SpriteDrawState {
    bool clipEnabled = false;
    Rect clipRect;
    bool mirrorH = false;
    bool mirrorV = false;
    Vector2<float> texelScale;
    Vector2<float> texelsPerUnit;
};

// Cell (c, r) of a mesh sizeX cells across as one quad: corners top-left, top-right,
// bottom-right, bottom-left. Positions are x, y, z triples; texture coordinates are in
// texels. Clipping moves a corner onto the clip rectangle and shifts its texture
// coordinate by as many texels, so the visible part of the image stays in place.
void buildCellQuad(uint32_t c, uint32_t r, uint32_t sizeX, const float* const* positions,
                   const uint32_t* const* colors, const Vector2<float>* texCoords, const SpriteDrawState& state,
                   SpriteVertex quad[4]);

// Whether any corner of cell (c, r) has a colour alpha above 0.
inline bool cellVisible(uint32_t c, uint32_t r, uint32_t sizeX, const uint32_t* const* colors) {
    const uint32_t top = r * (sizeX + 1) + c;
    const uint32_t bottom = top + sizeX + 1;
    return ((*colors[top] | *colors[top + 1] | *colors[bottom + 1] | *colors[bottom]) >> 24) != 0;
}
// buildCellQuad written straight as four vertices of the layout at out; the elements a
// sprite has no value for (normal, further sets) are zero.
void writeCellQuad(uint32_t c, uint32_t r, uint32_t sizeX, const float* const* positions,
                   const uint32_t* const* colors, const Vector2<float>* texCoords, const SpriteDrawState& state,
                   uint8_t* out, const VertexLayout& layout);
// writeCellQuad for the cell of a one-cell mesh.
void writeOnlyCellQuad(const float* const* positions, const uint32_t* const* colors, const Vector2<float>* texCoords,
                       const SpriteDrawState& state, uint8_t* out, const VertexLayout& layout);

// Writes the quad as four vertices of the layout at out: position, texture coordinate
// and, when asked, the colour; nothing else is touched.
void writeQuadVertices(uint8_t* out, const VertexLayout& layout, const SpriteVertex quad[4], bool withColors);
// The same into vertices 0..3 of the array, in its own layout.
void writeQuadVertices(VertexArray& vertices, const SpriteVertex quad[4], bool withColors);

// The fast sprite's quad: vertex 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
struct FastSpriteState {
    Vector2<float> position;
    Vector2<float> size;
    Vector2<float> scale{1.0f, 1.0f};
    Vector2<float> rotationCenter;
    float angle = 0.0f;
    bool clipEnabled = false;
    Rect clipRect;
    bool mirrorH = false;
    bool mirrorV = false;
    Vector2<float> texelScale;
    Rect frame;
};

// Frame 0 laid out over the four vertices, already normalised by the texel scale.
void layoutFastTexCoords(const Rect& frame, const Vector2<float>& texelScale, Vector2<float> texCoords[4]);
// A rotation of 1 degree or less is drawn unrotated. texCoords are the stored layout;
// clipping and mirroring work on the copy in quad, so nothing builds up between draws.
void buildFastQuad(const FastSpriteState& state, const Vector2<float> texCoords[4], SpriteVertex quad[4]);
// The unrotated corners mapped by the matrix; the clip shift is one texel per unit.
void buildFastQuad(const FastSpriteState& state, const Matrix3& matrix, const Vector2<float> texCoords[4],
                   SpriteVertex quad[4]);

}  // namespace QN
