/*
 * Turns sprite state into finished quad corners, working on arrays the caller owns and keeping no
 * state between calls. Mesh sprites go in stages: the grid and texture coordinates are laid out,
 * transformMesh writes screen x and y through the position pointers, and each cell is then staged
 * as a quad or written straight into vertex bytes. Fast sprites go through buildFastQuad with
 * stored coordinates that are already normalised. Both paths clip before they mirror. Mesh
 * coordinates stay in texels until after the clip, so the two paths hand clipQuad shifts in
 * different units.
 */
#include "drawing/sprite_geometry.h"

#include <cmath>
#include <cstring>

#include "foundation/math_utils.h"
#include "drawing/render_data.h"

namespace QN {

namespace {

// Both offsets are taken before x is overwritten, because the new y needs the old x. With c = 0
// and s = 1, the point (10, 0) about (0, 0) becomes (0, 10), which is clockwise where y grows
// downwards.
void rotateAbout(float& x, float& y, float px, float py, float c, float s) {
    const float dx = x - px;
    const float dy = y - py;
    x = px + dx * c - dy * s;
    y = py + dx * s + dy * c;
}

// Clamps the quad's corners into the clip rectangle, shifting u and v by shift texels
// (already normalised) per unit of clamped distance; an axis whose span is too small to
// measure is not shifted.
void clipQuad(SpriteVertex quad[4], const Rect& clip, float spanX, float spanY, float shiftX, float shiftY) {
    for (int n = 0; n < 4; ++n) {
        // A corner at x = -10 with clip.left = 0 and shiftX = 0.5 moves to x = 0, and its u grows
        // by 5. A corner inside the rectangle has a clamped distance of 0 and keeps its u and v.
        const float cx = middleOfThree(quad[n].x, clip.left, clip.right);
        const float cy = middleOfThree(quad[n].y, clip.top, clip.bottom);
        if (spanX > kSpriteSpanEpsilon) quad[n].u -= (quad[n].x - cx) * shiftX;
        if (spanY > kSpriteSpanEpsilon) quad[n].v -= (quad[n].y - cy) * shiftY;
        quad[n].x = cx;
        quad[n].y = cy;
    }
}

// Expects normalised coordinates: 0.25 becomes 0.75. Run on texel values it would give meaningless
// results, so callers apply the texel scale first.
void mirrorQuad(SpriteVertex quad[4], bool mirrorH, bool mirrorV) {
    for (int n = 0; n < 4; ++n) {
        if (mirrorH) quad[n].u = 1.0f - quad[n].u;
        if (mirrorV) quad[n].v = 1.0f - quad[n].v;
    }
}

// Scale grows the quad from its top-left corner, which stays at position. The colour is not set
// here, so it keeps whatever the caller's quad holds.
void startFastQuad(const FastSpriteState& state, const Vector2<float> texCoords[4], SpriteVertex quad[4]) {
    const float w = state.size.x * state.scale.x;
    const float h = state.size.y * state.scale.y;
    const float x = state.position.x;
    const float y = state.position.y;
    const float corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    for (int n = 0; n < 4; ++n) {
        quad[n].x = corners[n][0];
        quad[n].y = corners[n][1];
        quad[n].z = 0.0f;
        quad[n].u = texCoords[n].x;
        quad[n].v = texCoords[n].y;
    }
}

}  // namespace

// Sorting a and b first makes a rectangle with swapped edges clamp the same way: 15 against (10,
// 0) gives 10, as it does against (0, 10).
float middleOfThree(float value, float a, float b) {
    const float low = a < b ? a : b;
    const float high = a < b ? b : a;
    return value < low ? low : (high < value ? high : value);
}

// Fills (sizeX + 1) * (sizeY + 1) entries row by row, so the array must have room for one more
// vertex than cells on each axis. A width of 100 over 4 cells puts column 1 at x = 25. A zero cell
// count returns early and so never reaches the division.
void layoutMeshGrid(Vector2<float>* mesh, uint32_t sizeX, uint32_t sizeY, const Vector2<float>& size) {
    if (mesh == nullptr || sizeX == 0 || sizeY == 0) return;
    for (uint32_t r = 0; r <= sizeY; ++r) {
        for (uint32_t c = 0; c <= sizeX; ++c) {
            mesh[r * (sizeX + 1) + c] = Vector2<float>(static_cast<float>(c) * size.x / static_cast<float>(sizeX),
                                                       static_cast<float>(r) * size.y / static_cast<float>(sizeY));
        }
    }
}

// Uses the same row order as layoutMeshGrid, so one index addresses a vertex in both arrays. A
// rectangle whose right is less than its left gives coordinates that fall from left to right.
void layoutTexCoords(Vector2<float>* texCoords, uint32_t sizeX, uint32_t sizeY, const Rect& rect) {
    if (texCoords == nullptr || sizeX == 0 || sizeY == 0) return;
    const float w = rect.right - rect.left;
    const float h = rect.bottom - rect.top;
    for (uint32_t r = 0; r <= sizeY; ++r) {
        for (uint32_t c = 0; c <= sizeX; ++c) {
            texCoords[r * (sizeX + 1) + c] =
                Vector2<float>(rect.left + static_cast<float>(c) * w / static_cast<float>(sizeX),
                               rect.top + static_cast<float>(r) * h / static_cast<float>(sizeY));
        }
    }
}

void transformMesh(const Vector2<float>* mesh, uint32_t count, const Vector2<float>& position,
                   const Vector2<float>& scale, const Vector2<float>& rotationCenter, float angle,
                   float* const* positions) {
    // A fresh turn already holds the values for 0 degrees, so an angle of 0 costs no trigonometry
    // here. Callers that keep a SpriteTurn between draws use the other overload.
    SpriteTurn turn;
    turn.turnTo(angle);
    transformMesh(mesh, count, position, scale, rotationCenter, turn, positions);
}

void SpriteTurn::turnTo(float newDegrees) {
    // The comparison is exact, so even a tiny change recomputes. The early return relies on
    // degrees, cosine and sine being changed together; setting degrees elsewhere would leave the
    // other two stale.
    if (newDegrees == degrees) return;
    degrees = newDegrees;
    ::sincosf(newDegrees * kDegToRad, &sine, &cosine);
}

void transformMesh(const Vector2<float>* mesh, uint32_t count, const Vector2<float>& position,
                   const Vector2<float>& scale, const Vector2<float>& rotationCenter, const SpriteTurn& turn,
                   float* const* positions) {
    // Local copies: the writes through positions could alias the inputs otherwise.
    const float ox = position.x;
    const float oy = position.y;
    const float sx = scale.x;
    const float sy = scale.y;
    // The rotation centre is added unscaled, in drawn units. With position 100, scale 2 and centre
    // 10, mesh x = 10 lands on 120, the pivot is 110, and a half turn brings the point to 100.
    const float px = ox + rotationCenter.x;
    const float py = oy + rotationCenter.y;
    const float c = turn.cosine;
    const float s = turn.sine;
    for (uint32_t i = 0; i < count; ++i) {
        float x = mesh[i].x * sx + ox;
        float y = mesh[i].y * sy + oy;
        rotateAbout(x, y, px, py, c, s);
        // Only x and y are written; the z stored in the same triple is left as it was.
        float* out = positions[i];
        out[0] = x;
        out[1] = y;
    }
}

// The matrix has to carry position, scale and rotation itself, since none of them is applied here.
// z is left alone, as in the other overload.
void transformMesh(const Vector2<float>* mesh, uint32_t count, const Matrix3& matrix, float* const* positions) {
    for (uint32_t i = 0; i < count; ++i) {
        const Vector2<float> p = matrix.transform(mesh[i]);
        positions[i][0] = p.x;
        positions[i][1] = p.y;
    }
}

Vector2<float> inverseScale(const Vector2<float>& scale) {
    return Vector2<float>(std::fabs(scale.x) <= kSpriteScaleEpsilon ? 0.0f : 1.0f / scale.x,
                          std::fabs(scale.y) <= kSpriteScaleEpsilon ? 0.0f : 1.0f / scale.y);
}

// A frame 64 texels wide drawn at size 32 and scale 2 covers 64 units, so the result is 0.5 * 2 =
// 1 texel per unit. The frame extent loses its sign, but a negative scale or size keeps its own.
Vector2<float> texelsPerUnit(const Vector2<float>& scale, const Rect& frame, const Vector2<float>& size) {
    const Vector2<float> inverse = inverseScale(scale);
    const float kx = size.x == 0.0f ? 0.0f : std::fabs(frame.getWidth()) / size.x;
    const float ky = size.y == 0.0f ? 0.0f : std::fabs(frame.getHeight()) / size.y;
    return Vector2<float>(inverse.x * kx, inverse.y * ky);
}

void buildCellQuad(uint32_t c, uint32_t r, uint32_t sizeX, const float* const* positions,
                   const uint32_t* const* colors, const Vector2<float>* texCoords, const SpriteDrawState& state,
                   SpriteVertex quad[4]) {
    const uint32_t stride = sizeX + 1;
    // Goes round the cell clockwise from the top-left. For cell (1, 0) of a mesh 2 cells across
    // the stride is 3 and the indices are 1, 2, 5, 4.
    const uint32_t corners[4] = {r * stride + c, r * stride + c + 1, (r + 1) * stride + c + 1, (r + 1) * stride + c};
    for (int n = 0; n < 4; ++n) {
        const uint32_t i = corners[n];
        quad[n].x = positions[i][0];
        quad[n].y = positions[i][1];
        quad[n].z = positions[i][2];
        quad[n].u = texCoords[i].x;
        quad[n].v = texCoords[i].y;
        quad[n].color = *colors[i];
    }
    // Must run while u and v are still in texels, because state.texelsPerUnit is a texel shift.
    // The spans come from the cell's own unclipped top and left edges.
    if (state.clipEnabled) {
        const float spanX = positions[corners[1]][0] - positions[corners[0]][0];
        const float spanY = positions[corners[3]][1] - positions[corners[0]][1];
        clipQuad(quad, state.clipRect, spanX, spanY, state.texelsPerUnit.x, state.texelsPerUnit.y);
    }
    // Normalises after the clip and before the mirror, which subtracts from 1.
    for (int n = 0; n < 4; ++n) {
        quad[n].u *= state.texelScale.x;
        quad[n].v *= state.texelScale.y;
    }
    mirrorQuad(quad, state.mirrorH, state.mirrorV);
}

namespace {

// The unclipped corners of a cell as vertices at fixed offsets (Normal < 0: none), so
// every element is a plain store.
template <int Size, int Position, int Normal, int Diffuse, int TexCoord>
void writeCorners(const uint32_t corners[4], const float* const* positions, const uint32_t* const* colors,
                  const Vector2<float>* texCoords, const SpriteDrawState& state, uint8_t* out) {
    // Applies the same scale and mirror steps as buildCellQuad without its clip; a change to
    // either must be made in both, or clipped and unclipped sprites will differ.
    const float scaleU = state.texelScale.x;
    const float scaleV = state.texelScale.y;
    const bool mirrorH = state.mirrorH;
    const bool mirrorV = state.mirrorV;
    for (int n = 0; n < 4; ++n) {
        uint8_t* vertex = out + n * Size;
        const uint32_t i = corners[n];
        float uv[2] = {texCoords[i].x * scaleU, texCoords[i].y * scaleV};
        if (mirrorH) uv[0] = 1.0f - uv[0];
        if (mirrorV) uv[1] = 1.0f - uv[1];
        std::memcpy(vertex + Position, positions[i], 3 * sizeof(float));
        // This path does not clear the vertex beforehand, so the normal has to be zeroed
        // explicitly or old buffer contents would remain.
        if constexpr (Normal >= 0) std::memset(vertex + Normal, 0, 3 * sizeof(float));
        std::memcpy(vertex + Diffuse, colors[i], sizeof(uint32_t));
        std::memcpy(vertex + TexCoord, uv, sizeof(uv));
    }
}

// Further texture coordinate sets are not compared. The two sizes asked for are filled exactly by
// the elements checked: 12 + 12 + 4 + 8 = 36 and 12 + 4 + 8 = 24 bytes.
bool hasLayout(const VertexLayout& layout, int size, int position, int normal, int diffuse, int texcoord) {
    return layout.size == size && layout.position == position && layout.normal == normal &&
           layout.diffuse == diffuse && layout.texcoord[0] == texcoord;
}

}  // namespace

void writeCellQuad(uint32_t c, uint32_t r, uint32_t sizeX, const float* const* positions,
                   const uint32_t* const* colors, const Vector2<float>* texCoords, const SpriteDrawState& state,
                   uint8_t* out, const VertexLayout& layout) {
    const uint32_t stride = sizeX + 1;
    const uint32_t corners[4] = {r * stride + c, r * stride + c + 1, (r + 1) * stride + c + 1, (r + 1) * stride + c};
    // Without clipping nothing needs the staged quad: the engine's two layouts (position,
    // colour, texture coordinate; the same with a normal) get each corner straight.
    if (!state.clipEnabled) {
        // The template arguments must repeat the numbers just tested, in the same order, since
        // writeCorners uses them as byte offsets without looking at the layout.
        if (hasLayout(layout, 36, 0, 12, 24, 28)) {
            writeCorners<36, 0, 12, 24, 28>(corners, positions, colors, texCoords, state, out);
            return;
        }
        if (hasLayout(layout, 24, 0, -1, 12, 16)) {
            writeCorners<24, 0, -1, 12, 16>(corners, positions, colors, texCoords, state, out);
            return;
        }
    }
    // Anything beyond position, colour and one texture coordinate stays zero.
    std::memset(out, 0, 4 * static_cast<size_t>(layout.size));
    SpriteVertex quad[4];
    buildCellQuad(c, r, sizeX, positions, colors, texCoords, state, quad);
    writeQuadVertices(out, layout, quad, true);
}

void writeOnlyCellQuad(const float* const* positions, const uint32_t* const* colors, const Vector2<float>* texCoords,
                       const SpriteDrawState& state, uint8_t* out, const VertexLayout& layout) {
    // The buffer's usual layout is written here without another call; any other goes as any cell.
    if (!state.clipEnabled && hasLayout(layout, 36, 0, 12, 24, 28)) {
        // The corner order for cell (0, 0) with a stride of 2: top-left 0, top-right 1,
        // bottom-right 3, bottom-left 2.
        static constexpr uint32_t kCorners[4] = {0, 1, 3, 2};
        writeCorners<36, 0, 12, 24, 28>(kCorners, positions, colors, texCoords, state, out);
        return;
    }
    writeCellQuad(0, 0, 1, positions, colors, texCoords, state, out, layout);
}

// Needs 4 * layout.size bytes at out. A negative offset marks an element the layout lacks, and it
// is skipped. The copies read x, y, z and u, v as runs of floats, so those fields of SpriteVertex
// must stay adjacent and in order.
void writeQuadVertices(uint8_t* out, const VertexLayout& layout, const SpriteVertex quad[4], bool withColors) {
    uint8_t* vertex = out;
    for (int n = 0; n < 4; ++n, vertex += layout.size) {
        if (layout.position >= 0) std::memcpy(vertex + layout.position, &quad[n].x, 3 * sizeof(float));
        if (layout.texcoord[0] >= 0) std::memcpy(vertex + layout.texcoord[0], &quad[n].u, 2 * sizeof(float));
        if (withColors && layout.diffuse >= 0) std::memcpy(vertex + layout.diffuse, &quad[n].color, sizeof(uint32_t));
    }
}

void writeQuadVertices(VertexArray& vertices, const SpriteVertex quad[4], bool withColors) {
    // An array too small for a whole quad is left untouched, never partly written.
    if (vertices.getCount() < 4) return;
    writeQuadVertices(vertices.getData(), vertices.getLayout(), quad, withColors);
}

// With a texel scale of 1/128, a frame from 32 to 64 gets u = 0.25 and 0.5. The order matches the
// corners startFastQuad lays out.
void layoutFastTexCoords(const Rect& frame, const Vector2<float>& texelScale, Vector2<float> texCoords[4]) {
    // Corner (j, i) of the frame belongs to vertex 0, 1, 3, 2 for (0,0), (1,0), (0,1), (1,1).
    const float l = frame.left * texelScale.x;
    const float r = frame.right * texelScale.x;
    const float t = frame.top * texelScale.y;
    const float b = frame.bottom * texelScale.y;
    texCoords[0] = Vector2<float>(l, t);
    texCoords[1] = Vector2<float>(r, t);
    texCoords[2] = Vector2<float>(r, b);
    texCoords[3] = Vector2<float>(l, b);
}

void buildFastQuad(const FastSpriteState& state, const Vector2<float> texCoords[4], SpriteVertex quad[4]) {
    startFastQuad(state, texCoords, quad);
    // The test is on the magnitude, so -1 counts as unrotated and -1.5 is turned. The pivot is
    // position plus the unscaled centre, as in transformMesh.
    if (std::fabs(state.angle) > 1.0f) {
        const float px = state.position.x + state.rotationCenter.x;
        const float py = state.position.y + state.rotationCenter.y;
        const float a = state.angle * kDegToRad;
        const float c = std::cos(a);
        const float s = std::sin(a);
        for (int n = 0; n < 4; ++n) rotateAbout(quad[n].x, quad[n].y, px, py, c, s);
    }
    if (state.clipEnabled) {
        // The stored coordinates are normalised, so the texel shift is multiplied by the texel
        // scale. At 1 texel per unit and a scale of 1/256, a corner clamped by 16 units moves u by
        // 0.0625.
        const Vector2<float> k = texelsPerUnit(state.scale, state.frame, state.size);
        clipQuad(quad, state.clipRect, quad[1].x - quad[0].x, quad[3].y - quad[0].y, k.x * state.texelScale.x,
                 k.y * state.texelScale.y);
    }
    mirrorQuad(quad, state.mirrorH, state.mirrorV);
}

void buildFastQuad(const FastSpriteState& state, const Matrix3& matrix, const Vector2<float> texCoords[4],
                   SpriteVertex quad[4]) {
    // Position and scale go in before the matrix, which maps the placed corners. state.angle and
    // state.rotationCenter are not read in this overload.
    startFastQuad(state, texCoords, quad);
    for (int n = 0; n < 4; ++n) {
        const Vector2<float> p = matrix.transform(Vector2<float>(quad[n].x, quad[n].y));
        quad[n].x = p.x;
        quad[n].y = p.y;
    }
    if (state.clipEnabled) {
        // A scale with no inverse shifts nothing, the same cut-off inverseScale uses; otherwise
        // the size of the scale has no effect on the shift.
        const float shiftX = std::fabs(state.scale.x) <= kSpriteScaleEpsilon ? 0.0f : state.texelScale.x;
        const float shiftY = std::fabs(state.scale.y) <= kSpriteScaleEpsilon ? 0.0f : state.texelScale.y;
        clipQuad(quad, state.clipRect, quad[1].x - quad[0].x, quad[3].y - quad[0].y, shiftX, shiftY);
    }
    mirrorQuad(quad, state.mirrorH, state.mirrorV);
}

}  // namespace QN
