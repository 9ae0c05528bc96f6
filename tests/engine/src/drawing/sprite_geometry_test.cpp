/*
 * Checks the free functions that turn a mesh, a placement, a clip rectangle and mirror flags into
 * quad vertices, on plain arrays with no sprite, texture or device. Most cases take one path:
 * layoutMeshGrid sets local positions, layoutTexCoords sets texel coordinates, transformMesh
 * writes placed positions through an array of pointers, and buildCellQuad joins these with the
 * draw state into four vertices. The fast sprite cases take a shorter path, from
 * layoutFastTexCoords to buildFastQuad, with no mesh. The last two tests compare two routes to one
 * result and demand exact equality.
 */
#include "drawing/sprite_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drawing/render_data.h"

namespace {

using V2 = QN::Vector2<float>;

// A mesh as the sprite keeps it: x, y, z per vertex and references into them.
struct MeshArrays {
    // Sizes are in cells and count is in corners, so a 3x2 mesh has 4 * 3 = 12 vertices.
    MeshArrays(uint32_t sx, uint32_t sy, V2 size) : sizeX(sx), sizeY(sy), count((sx + 1) * (sy + 1)) {
        mesh.resize(count);
        uv.resize(count);
        xyz.assign(count * 3, 0.0f);
        colors.assign(count, 0xffffffffu);
        for (uint32_t i = 0; i < count; ++i) {
            // Pointers into xyz and colors, which got their full length above. Growing either
            // vector later would leave these dangling, and a copied MeshArrays would still point
            // into its source.
            positions.push_back(&xyz[i * 3]);
            colorRefs.push_back(&colors[i]);
        }
        QN::layoutMeshGrid(mesh.data(), sx, sy, size);
    }
    // The quad comes out clockwise from the top-left: vertices c and c + 1 of row r, then c + 1
    // and c of row r + 1.
    void quad(uint32_t c, uint32_t r, const QN::SpriteDrawState& s, QN::SpriteVertex out[4]) {
        QN::buildCellQuad(c, r, sizeX, positions.data(), colorRefs.data(), uv.data(), s, out);
    }
    uint32_t sizeX, sizeY, count;
    std::vector<V2> mesh, uv;
    std::vector<float> xyz;
    std::vector<uint32_t> colors;
    std::vector<float*> positions;
    std::vector<uint32_t*> colorRefs;
};

// The value comes first and the two bounds may come in either order; the reversed clip rectangles
// further down ask for the same tolerance.
TEST(SpriteGeometryTest, MiddleOfThreeEitherOrder) {
    EXPECT_EQ(QN::middleOfThree(-5, 0, 10), 0);
    EXPECT_EQ(QN::middleOfThree(15, 0, 10), 10);
    EXPECT_EQ(QN::middleOfThree(5, 0, 10), 5);
    EXPECT_EQ(QN::middleOfThree(-5, 10, 0), 0);
    EXPECT_EQ(QN::middleOfThree(15, 10, 0), 10);
}

TEST(SpriteGeometryTest, GridAndTexCoordLayoutUseVertexNumbering) {
    MeshArrays m(3, 2, V2(30, 10));
    // Columns are 30 / 3 = 10 apart and rows 10 / 2 = 5 apart, which puts the end of row 1 at (30,
    // 5).
    EXPECT_EQ(m.mesh[7], V2(30, 5));  // column 3 row 1 is 1*4+3
    EXPECT_EQ(m.mesh[11], V2(30, 10));
    // The frame is left, top, right, bottom in texels: steps of (16 - 4) / 3 = 4 and (12 - 8) / 2
    // = 2, so vertex 5, column 1 of row 1, gets (4 + 4, 8 + 2).
    QN::layoutTexCoords(m.uv.data(), 3, 2, QN::Rect(4, 8, 16, 12));
    EXPECT_EQ(m.uv[0], V2(4, 8));
    EXPECT_EQ(m.uv[5], V2(8, 10));
    EXPECT_EQ(m.uv[11], V2(16, 12));
}

TEST(SpriteGeometryTest, TransformScalesFromCornerThenRotatesAboutPivot) {
    const struct {
        float angle;
        V2 scale;
        V2 corner2;  // bottom-right of a 1x1 sprite of size 10x20 at (100, 50), centre (5, 10)
    } cases[] = {
        {0, V2(1, 1), V2(110, 70)},
        {0, V2(2, 0.5f), V2(120, 60)},
        {90, V2(1, 1), V2(95, 65)},     // about (105, 60): (+5,+10) turns to (-10,+5)
        {180, V2(2, 1), V2(90, 50)},    // (120, 70) about (105, 60) gives (90, 50)
    };
    for (const auto& c : cases) {
        MeshArrays m(1, 1, V2(10, 20));
        // The pivot is position plus the unscaled centre, (105, 60) in every row, even where the
        // scale is not 1. Scaling the centre as well would move the result of the last row.
        QN::transformMesh(m.mesh.data(), m.count, V2(100, 50), c.scale, V2(5, 10), c.angle, m.positions.data());
        // Vertex 3 is the bottom-right of a 1x1 mesh and starts at xyz[9]. The tolerance allows
        // for rounding in the sine and cosine.
        EXPECT_NEAR(m.xyz[3 * 3 + 0], c.corner2.x, 1e-4) << c.angle;
        EXPECT_NEAR(m.xyz[3 * 3 + 1], c.corner2.y, 1e-4) << c.angle;
    }
}

TEST(SpriteGeometryTest, MatrixTransformUsesRowVectors) {
    MeshArrays m(1, 1, V2(10, 20));
    const QN::Matrix3 matrix(0, 1, 0, -1, 0, 0, 5, 7, 1);  // x' = -y + 5, y' = x + 7
    QN::transformMesh(m.mesh.data(), m.count, matrix, m.positions.data());
    // The corner (10, 20) gives -20 + 5 and 10 + 7. Read as a column-vector matrix it would give
    // (20, -10) and lose the translation.
    EXPECT_FLOAT_EQ(m.xyz[3 * 3 + 0], -15.0f);
    EXPECT_FLOAT_EQ(m.xyz[3 * 3 + 1], 17.0f);
}

TEST(SpriteGeometryTest, TexelsPerUnitAndInverseScale) {
    // A scale component close to zero inverts to 0 instead of a huge number.
    EXPECT_EQ(QN::inverseScale(V2(2, 1e-8f)), V2(0.5f, 0));
    // A 64 texel frame over 32 units is 2 texels per unit, and the scale of 2 stretches that to 1.
    // With a zero size the answer is 0, not a division by zero.
    EXPECT_EQ(QN::texelsPerUnit(V2(2, 1), QN::Rect(0, 0, 64, 32), V2(32, 32)), V2(1, 1));
    EXPECT_EQ(QN::texelsPerUnit(V2(1, 1), QN::Rect(0, 0, 64, 32), V2(0, 0)), V2(0, 0));
}

// A 64x32 texture drawn at its size with a 1x1 mesh, from (0, 0).
struct CellCase {
    const char* name;
    QN::Rect clip;
    bool mirrorH;
    // Both arrays run top-left, top-right, bottom-right, bottom-left, the order in which the quad
    // is written.
    V2 expect[4];   // positions
    V2 expectUv[4];
};

// A corner moved to the clip edge must take its texture coordinate along, or the picture would be
// squeezed into the visible part. In "right half" the left edge moves 32 units, so u becomes 32 /
// 64 = 0.5; mirroring then replaces u by 1 - u.
TEST(SpriteGeometryTest, CellClipKeepsTexelsInPlaceAndMirrors) {
    const CellCase cases[] = {
        {"inside", QN::Rect(-10, -10, 100, 100), false,
         {V2(0, 0), V2(64, 0), V2(64, 32), V2(0, 32)}, {V2(0, 0), V2(1, 0), V2(1, 1), V2(0, 1)}},
        {"right half", QN::Rect(32, 0, 100, 16), false,
         {V2(32, 0), V2(64, 0), V2(64, 16), V2(32, 16)}, {V2(0.5f, 0), V2(1, 0), V2(1, 0.5f), V2(0.5f, 0.5f)}},
        {"reversed edges", QN::Rect(100, 16, 32, 0), false,
         {V2(32, 0), V2(64, 0), V2(64, 16), V2(32, 16)}, {V2(0.5f, 0), V2(1, 0), V2(1, 0.5f), V2(0.5f, 0.5f)}},
        {"mirrored", QN::Rect(-10, -10, 100, 100), true,
         {V2(0, 0), V2(64, 0), V2(64, 32), V2(0, 32)}, {V2(1, 0), V2(0, 0), V2(0, 1), V2(1, 1)}},
    };
    for (const CellCase& c : cases) {
        MeshArrays m(1, 1, V2(64, 32));
        QN::layoutTexCoords(m.uv.data(), 1, 1, QN::Rect(0, 0, 64, 32));
        QN::transformMesh(m.mesh.data(), m.count, V2(0, 0), V2(1, 1), V2(32, 16), 0, m.positions.data());
        QN::SpriteDrawState s;
        s.clipEnabled = true;
        s.clipRect = c.clip;
        s.mirrorH = c.mirrorH;
        // Turns texels into the 0..1 range: texel 32 of 64 becomes 0.5.
        s.texelScale = V2(1.0f / 64, 1.0f / 32);
        s.texelsPerUnit = QN::texelsPerUnit(V2(1, 1), QN::Rect(0, 0, 64, 32), V2(64, 32));
        QN::SpriteVertex q[4];
        m.quad(0, 0, s, q);
        for (int n = 0; n < 4; ++n) {
            EXPECT_FLOAT_EQ(q[n].x, c.expect[n].x) << c.name << " " << n;
            EXPECT_FLOAT_EQ(q[n].y, c.expect[n].y) << c.name << " " << n;
            EXPECT_FLOAT_EQ(q[n].u, c.expectUv[n].x) << c.name << " " << n;
            EXPECT_FLOAT_EQ(q[n].v, c.expectUv[n].y) << c.name << " " << n;
        }
    }
}

TEST(SpriteGeometryTest, CellCornersAndColoursOfALargerMesh) {
    MeshArrays m(2, 2, V2(20, 20));
    m.colors[4] = 0x11223344u;  // the centre vertex
    QN::transformMesh(m.mesh.data(), m.count, V2(0, 0), V2(1, 1), V2(0, 0), 0, m.positions.data());
    QN::SpriteVertex q[4];
    // Cell (1, 1) is the bottom-right one. Its corners are vertices 4, 5, 8 and 7, so the coloured
    // centre vertex comes first and vertex 8 at (20, 20) third.
    m.quad(1, 1, QN::SpriteDrawState(), q);
    EXPECT_EQ(q[0].x, 10);
    EXPECT_EQ(q[0].y, 10);
    EXPECT_EQ(q[0].color, 0x11223344u);
    EXPECT_EQ(q[2].x, 20);
    EXPECT_EQ(q[3].y, 20);
    EXPECT_EQ(q[3].x, 10);
}

TEST(SpriteGeometryTest, ZeroSizeCellWithClippingGivesNoNaN) {
    MeshArrays m(1, 1, V2(0, 0));
    QN::SpriteDrawState s;
    s.clipEnabled = true;
    // Lies wholly outside the collapsed quad at (0, 0), so clipping has to move the corners, where
    // 32 texels over 0 units would spoil the coordinates.
    s.clipRect = QN::Rect(10, 10, 20, 20);
    s.texelScale = V2(1.0f / 32, 1.0f / 32);
    s.texelsPerUnit = QN::texelsPerUnit(V2(1, 1), QN::Rect(0, 0, 32, 32), V2(0, 0));
    QN::transformMesh(m.mesh.data(), m.count, V2(0, 0), V2(1, 1), V2(0, 0), 0, m.positions.data());
    QN::SpriteVertex q[4];
    m.quad(0, 0, s, q);
    for (int n = 0; n < 4; ++n) {
        EXPECT_FALSE(std::isnan(q[n].u));
        EXPECT_FALSE(std::isnan(q[n].v));
    }
}

// Covers x 10..74 and y 20..52 at one texel per unit, turning about its middle.
QN::FastSpriteState fastState() {
    QN::FastSpriteState s;
    s.position = V2(10, 20);
    s.size = V2(64, 32);
    s.rotationCenter = V2(32, 16);
    s.texelScale = V2(1.0f / 64, 1.0f / 32);
    s.frame = QN::Rect(0, 0, 64, 32);
    return s;
}

// The limit is strict in both directions: exactly 1 or -1 degree still draws upright.
TEST(SpriteGeometryTest, FastQuadRotatesOnlyPastOneDegree) {
    const struct {
        float angle;
        bool axisAligned;
    } cases[] = {{0.0f, true}, {0.9f, true}, {1.0f, true}, {-1.0f, true}, {1.1f, false}, {-1.1f, false}};
    for (const auto& c : cases) {
        QN::FastSpriteState s = fastState();
        s.angle = c.angle;
        V2 uv[4];
        QN::layoutFastTexCoords(s.frame, s.texelScale, uv);
        QN::SpriteVertex q[4];
        QN::buildFastQuad(s, uv, q);
        // Compared without tolerance, because an upright quad involves no sine or cosine and must
        // land on these numbers exactly.
        const bool aligned = q[0].x == 10 && q[0].y == 20 && q[1].x == 74 && q[1].y == 20 && q[2].x == 74 &&
                             q[2].y == 52 && q[3].x == 10 && q[3].y == 52;
        EXPECT_EQ(aligned, c.axisAligned) << c.angle;
    }
}

TEST(SpriteGeometryTest, FastQuadClipsAndMirrorsACopy) {
    QN::FastSpriteState s = fastState();
    s.clipEnabled = true;
    s.clipRect = QN::Rect(42, 0, 100, 100);  // the right half
    s.mirrorH = true;
    V2 uv[4];
    QN::layoutFastTexCoords(s.frame, s.texelScale, uv);
    // The layout is meant to be kept between draws, so clipping and mirroring must work on a copy;
    // done in place, a second draw would start from coordinates already changed.
    const V2 before[4] = {uv[0], uv[1], uv[2], uv[3]};
    QN::SpriteVertex q[4];
    QN::buildFastQuad(s, uv, q);
    EXPECT_FLOAT_EQ(q[0].x, 42);
    EXPECT_FLOAT_EQ(q[0].u, 0.5f);  // 1 - 0.5
    EXPECT_FLOAT_EQ(q[1].u, 0.0f);
    QN::buildFastQuad(s, uv, q);  // drawing again gives the same, the layout is untouched
    EXPECT_FLOAT_EQ(q[0].u, 0.5f);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(uv[n], before[n]);
}

TEST(SpriteGeometryTest, FastQuadTransformedShiftsOneTexelPerUnit) {
    QN::FastSpriteState s = fastState();
    s.position = V2(0, 0);
    s.angle = 45;  // ignored by the matrix form
    s.clipEnabled = true;
    s.clipRect = QN::Rect(0, 0, 1000, 1000);
    const QN::Matrix3 matrix(1, 0, 0, 0, 1, 0, -32, 0, 1);  // moves half of it out on the left
    V2 uv[4];
    QN::layoutFastTexCoords(s.frame, s.texelScale, uv);
    QN::SpriteVertex q[4];
    // The matrix puts the sprite at x -32..32. Clipping at 0 cuts 32 units, that is 32 texels, and
    // 32 / 64 gives u = 0.5, while the right edge stays inside and keeps u = 1.
    QN::buildFastQuad(s, matrix, uv, q);
    EXPECT_FLOAT_EQ(q[0].x, 0);
    EXPECT_FLOAT_EQ(q[0].y, 0);
    EXPECT_FLOAT_EQ(q[0].u, 0.5f);
    EXPECT_FLOAT_EQ(q[1].x, 32);
    EXPECT_FLOAT_EQ(q[1].u, 1.0f);
}

}  // namespace

// The angles include a repeat, a change of sign, more than a full circle and two returns to 0, so
// stale state in the carried turn would show.
TEST(SpriteGeometryTest, TurnCarriedAcrossAnglesMatchesAFreshOne) {
    // A turn left at one angle must not leak into the next, nor into a return to 0.
    const float angles[] = {30.0f, 30.0f, -45.5f, 0.0f, 720.25f, 0.0f};
    QN::SpriteTurn carried;
    for (float angle : angles) {
        carried.turnTo(angle);
        MeshArrays kept(1, 1, V2(10, 20));
        MeshArrays fresh(1, 1, V2(10, 20));
        QN::transformMesh(kept.mesh.data(), kept.count, V2(100, 50), V2(2, 1), V2(5, 10), carried,
                          kept.positions.data());
        QN::transformMesh(fresh.mesh.data(), fresh.count, V2(100, 50), V2(2, 1), V2(5, 10), angle,
                          fresh.positions.data());
        // No tolerance: both overloads must arrive at the same floats, bit for bit apart from the
        // sign of zero.
        EXPECT_EQ(kept.xyz, fresh.xyz) << angle;
    }
}

// writeOnlyCellQuad is the form for a 1x1 mesh and takes no cell or mesh size; it must match
// writeCellQuad for cell (0, 0) in each listed format.
TEST(SpriteGeometryTest, OnlyCellQuadWritesWhatAnyCellWrites) {
    struct Case {
        int format;
        bool clip, mirrorH, mirrorV;
    };
    const Case cases[] = {
        {23, false, false, false},
        {23, false, true, false},
        {23, false, false, true},
        {23, true, true, true},
        {21, false, false, false},
        {21, false, true, true},
        {1 | 4 | 8 | 16 | 32, false, false, false},
    };
    for (const Case& c : cases) {
        MeshArrays m(1, 1, V2(10, 20));
        QN::transformMesh(m.mesh.data(), m.count, V2(100, 50), V2(1, 1), V2(5, 10), 30.0f, m.positions.data());
        QN::layoutTexCoords(m.uv.data(), 1, 1, QN::Rect(4, 8, 16, 12));
        // Four values replace four, so the storage and the pointers in colorRefs stay valid. They
        // all differ, so a swapped corner would show.
        m.colors = {0xff102030u, 0x80405060u, 0x00708090u, 0x10a0b0c0u};
        QN::SpriteDrawState state;
        state.clipEnabled = c.clip;
        // The 30 degree turn spreads the corners over about x 95.7..114.3 and y 48.8..71.2, so
        // this rectangle cuts into all four sides.
        state.clipRect = QN::Rect(98, 52, 108, 66);
        state.texelsPerUnit = V2(1, 1);
        state.mirrorH = c.mirrorH;
        state.mirrorV = c.mirrorV;
        state.texelScale = V2(1.0f / 64, 1.0f / 32);
        const QN::VertexLayout layout = QN::VertexLayout::forFormat(c.format);
        // Bytes the writers leave alone show up as the fill.
        std::vector<uint8_t> any(4 * static_cast<size_t>(layout.size), 0xab);
        // Copied before anything is written, so both buffers start from the same fill and the
        // comparison covers untouched bytes too.
        std::vector<uint8_t> only(any);
        QN::writeCellQuad(0, 0, 1, m.positions.data(), m.colorRefs.data(), m.uv.data(), state, any.data(), layout);
        QN::writeOnlyCellQuad(m.positions.data(), m.colorRefs.data(), m.uv.data(), state, only.data(), layout);
        EXPECT_EQ(only, any) << c.format << " clip " << c.clip;
    }
}
