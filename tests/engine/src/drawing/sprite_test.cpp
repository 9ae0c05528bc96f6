/*
 * Checks the sprite itself: setting it up from a texture, a Lua table, an XML element or another
 * sprite, then its cached vertices, its mesh limits and its hold on textures. Setters store a
 * value and may mark the cache dirty; updateVertices rebuilds the cache, and only then do
 * buildQuad and getTransformedPosition show the change. The tests therefore follow the order set
 * up, change, update, read. No render system exists here, so submitting a quad is fatal. Later
 * tests run the real sprite under its manager, also from two threads.
 */
#include "drawing/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "fatal_test.h"
#include "data_readers/lua_data_file.h"
#include "drawing/render_data.h"
#include "sprite_fixture.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture.h"
#include "data_readers/xml_data_reader.h"

namespace {

using V2 = QN::Vector2<float>;

// Compares edge by edge, so a failure names the edge that is off.
void expectRect(const QN::Rect& r, float l, float t, float rr, float b) {
    EXPECT_FLOAT_EQ(r.left, l);
    EXPECT_FLOAT_EQ(r.top, t);
    EXPECT_FLOAT_EQ(r.right, rr);
    EXPECT_FLOAT_EQ(r.bottom, b);
}

class SpriteTest : public spritetest::SpriteFixture {
protected:
    // Each load puts its text under the same file name and replaces mSprite, so a pointer from an
    // earlier load is dead after the next one.
    QN::Sprite* loadLua(const std::string& text, const char* table) {
        addFile("s_lua", text);
        mSprite = std::make_unique<QN::Sprite>();
        mSprite->load("s_lua", table, "default");
        return mSprite.get();
    }
    // The reader is local, so the sprite must take all it needs from it during loadFromXml.
    QN::Sprite* loadXml(const std::string& body, const char* table) {
        addFile("s_xml", "<root>" + body + "</root>");
        QN::XmlDataReader reader;
        EXPECT_TRUE(reader.load("s_xml", "default"));
        EXPECT_TRUE(reader.openTable(table));
        mSprite = std::make_unique<QN::Sprite>();
        mSprite->loadFromXml(reader);
        return mSprite.get();
    }
    std::unique_ptr<QN::Sprite> mSprite;
};

TEST_F(SpriteTest, NewSpriteDefaultsAndNullTexture) {
    QN::Sprite fresh;
    EXPECT_TRUE(fresh.isDirty());
    EXPECT_EQ(fresh.getScale(), V2(1, 1));
    EXPECT_EQ(fresh.getSizeX(), 0u);

    QN::Sprite s;
    s.initWithTexture(nullptr);
    // Without a texture a 32 by 32 frame is assumed, which also sets the size and puts the
    // rotation centre at its middle.
    expectRect(s.getFrameRect(0), 0, 0, 32, 32);
    EXPECT_EQ(s.getSize(), V2(32, 32));
    EXPECT_EQ(s.getRotationCenter(), V2(16, 16));
    // There is no texture size to divide by, so the texel scale is 0 and every u and v below comes
    // out as 0.
    EXPECT_EQ(s.getTexelScale(), V2(0, 0));
    expectRect(s.getClipRect(), 0, 0, 1024, 768);
    s.updateVertices();
    QN::SpriteVertex q[4];
    ASSERT_TRUE(s.buildQuad(0, 0, q));
    for (const QN::SpriteVertex& v : q) {
        EXPECT_EQ(v.u, 0.0f);
        EXPECT_EQ(v.v, 0.0f);
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(q[2].x, 32.0f);
    EXPECT_EQ(q[2].y, 32.0f);
}

TEST_F(SpriteTest, TextureReferencesAreHeldByBothRenderData) {
    QN::Texture* t = texture("t", 64, 32);
    {
        QN::Sprite s;
        s.initWithTexture(t);
        // A sprite keeps two render data, one for a single quad and one for a mesh, and each holds
        // its own reference: 1 + 2 = 3, and a copy adds 2 more.
        EXPECT_EQ(t->getRefCount(), 3);  // the test holds one
        EXPECT_EQ(s.getTexelScale(), V2(1.0f / 64, 1.0f / 32));
        QN::Sprite copy(s);
        EXPECT_EQ(t->getRefCount(), 5);
        // Gives back only the two references of s; the copy keeps its own until the end of the
        // block.
        s.releaseTextures();
        EXPECT_EQ(t->getRefCount(), 3);
        EXPECT_EQ(s.getTexture(0), nullptr);
    }
    EXPECT_EQ(t->getRefCount(), 1);
}

TEST_F(SpriteTest, SmallChangesKeepTheCachedVertices) {
    struct Case {
        const char* name;
        // A plain function pointer, which the lambdas convert to because they capture nothing.
        void (*change)(QN::Sprite&);
        bool dirty;
    };
    // Position, scale, size and angle mark the cache dirty only when they move by more than a
    // small threshold. A new rotation centre or clip rectangle does not mark it at all and waits
    // for the next rebuild, while the clip flag and vertex edits take effect at any size of change
    // tried here.
    const Case cases[] = {
        {"position by 0.0005", [](QN::Sprite& s) { s.setPosition(10.0005f, 20.0f); }, false},
        {"position by 0.001", [](QN::Sprite& s) { s.setPosition(V2(10.0f, 20.002f)); }, true},
        {"scale by 0.0005", [](QN::Sprite& s) { s.setScale(V2(1.0005f, 1.0f)); }, false},
        {"scale by 0.01", [](QN::Sprite& s) { s.setScale(V2(1.0f, 1.01f)); }, true},
        {"size by 0.0009", [](QN::Sprite& s) { s.setSize(V2(64.0009f, 32.0f)); }, false},
        {"angle by 0.0005", [](QN::Sprite& s) { s.setAngle(0.0005f); }, false},
        {"angle by 0.002", [](QN::Sprite& s) { s.setAngle(0.002f); }, true},
        {"rotation centre", [](QN::Sprite& s) { s.setRotationCenter(V2(0, 0)); }, false},
        {"clip rectangle", [](QN::Sprite& s) { s.setClipRect(QN::Rect(1, 1, 2, 2)); }, false},
        {"clip flag", [](QN::Sprite& s) { s.setClipEnabled(true); }, true},
        {"vertex position", [](QN::Sprite& s) { s.setVertexPosition(V2(1, 1), 0, 0); }, true},
        {"vertex tex coord", [](QN::Sprite& s) { s.setVertexTexCoord(V2(1, 1), 0, 0); }, true},
        {"vertex colour", [](QN::Sprite& s) { s.setVertexColor(QN::Color(1, 2, 3, 4), 1, 1); }, false},
    };
    QN::Texture* t = texture("t", 64, 32);
    for (const Case& c : cases) {
        // A fresh sprite for each row, so that small moves cannot add up from one row to the next.
        QN::Sprite s;
        s.initWithTexture(t);
        s.setPosition(10, 20);
        s.updateVertices();
        ASSERT_FALSE(s.isDirty());
        c.change(s);
        EXPECT_EQ(s.isDirty(), c.dirty) << c.name;
    }
    // The stored value is kept even when the cache is not rebuilt.
    QN::Sprite s;
    s.initWithTexture(t);
    s.updateVertices();
    s.setPosition(0.0005f, 0.0f);
    s.updateVertices();
    EXPECT_EQ(s.getPosition(), V2(0.0005f, 0.0f));
    // The cache still has the old place, although getPosition already returns the new one.
    EXPECT_EQ(s.getTransformedPosition(0, 0), V2(0, 0));
    s.setRotationCenter(V2(0, 0));
    s.setAngle(90);
    s.updateVertices();  // now the small move and the new centre show
    // About the new pivot at the position, the corner (64, 0) turns to (0, 64) and keeps the
    // 0.0005 offset. With the old centre (32, 16) it would have landed near (48, 48). The
    // tolerance is smaller than the offset, so a lost move would be noticed.
    EXPECT_NEAR(s.getTransformedPosition(1, 0).x, 0.0005f, 1e-4);
    EXPECT_NEAR(s.getTransformedPosition(1, 0).y, 64.0f, 1e-4);
}

TEST_F(SpriteTest, FramesAppendAndOutOfRangeIsZero) {
    QN::Sprite s;
    s.initWithTexture(texture("t", 64, 32));
    // An index past the end appends one frame and leaves no gap: index 5 on a single frame makes
    // frame 1, which has no texture.
    s.setFrameRect(QN::Rect(1, 2, 3, 4), 5, false);
    EXPECT_EQ(s.getFrameCount(), 2u);
    expectRect(s.getFrameRect(1), 1, 2, 3, 4);
    expectRect(s.getFrameRect(-1), 0, 0, 0, 0);
    expectRect(s.getFrameRect(2), 0, 0, 0, 0);
    EXPECT_EQ(s.getTexture(1), nullptr);
    // Scaled by the texture size: 0.5 * 64 = 32 and 0.5 * 32 = 16. Frame 0 is the one shown, so
    // the mesh's texture coordinates follow.
    s.setFrameRectNormalized(QN::Rect(0.5f, 0.5f, 1, 1), 0);
    expectRect(s.getFrameRect(0), 32, 16, 64, 32);
    EXPECT_EQ(s.getVertexTexCoord(0, 0), V2(32, 16));
    // With no texture there is no size to scale by, so the old rectangle stays.
    s.setFrameRectNormalized(QN::Rect(0, 0, 1, 1), 1);  // no texture 1: nothing happens
    expectRect(s.getFrameRect(1), 1, 2, 3, 4);
}

TEST_F(SpriteTest, MirrorsAndClipOnTheQuad) {
    QN::Sprite s;
    s.initWithTexture(texture("t", 64, 32));
    s.setMirrorHorizontal(true);
    s.updateVertices();
    QN::SpriteVertex q[4];
    ASSERT_TRUE(s.buildQuad(0, 0, q));
    // Mirroring swaps the texture coordinates of left and right; the corners keep their places.
    EXPECT_FLOAT_EQ(q[0].u, 1.0f);
    EXPECT_FLOAT_EQ(q[1].u, 0.0f);
    s.setMirrorHorizontal(false);
    s.setMirrorVertical(true);
    s.setClipEnabled(true);
    s.setClipRect(QN::Rect(70, 10, 16, 100));  // reversed left and right
    s.updateVertices();
    ASSERT_TRUE(s.buildQuad(0, 0, q));
    EXPECT_FLOAT_EQ(q[0].x, 16.0f);
    EXPECT_FLOAT_EQ(q[0].y, 10.0f);
    EXPECT_FLOAT_EQ(q[2].x, 64.0f);
    // The clip spans x 16..70 once its edges are put in order. It cuts 16 of 64 on the left,
    // giving u = 0.25, and 10 of 32 at the top, which the vertical mirror turns into 1 - 10 / 32.
    EXPECT_FLOAT_EQ(q[0].u, 0.25f);
    EXPECT_FLOAT_EQ(q[0].v, 1.0f - 10.0f / 32);
}

TEST_F(SpriteTest, ZeroSizeWithClippingHasNoNaN) {
    QN::Sprite s;
    s.initWithTexture(texture("t", 64, 32));
    // The frame is still 64 by 32, so texels per unit would be a division by zero; the clip lies
    // away from the collapsed quad and forces that value to be used.
    s.setSize(V2(0, 0));
    s.setClipEnabled(true);
    s.setClipRect(QN::Rect(5, 5, 10, 10));
    s.updateVertices();
    QN::SpriteVertex q[4];
    ASSERT_TRUE(s.buildQuad(0, 0, q));
    for (const QN::SpriteVertex& v : q) {
        EXPECT_FALSE(std::isnan(v.u));
        EXPECT_FALSE(std::isnan(v.v));
    }
}

// A sprite that was only constructed has no mesh and no colours. Setters, drawing and release must
// do nothing on it, even with a null colour array.
TEST_F(SpriteTest, NeverSetUpSpriteIsHarmless) {
    QN::Sprite s;
    s.render();  // no render system exists either: nothing is submitted
    s.renderTransformed(QN::Matrix3());
    s.setColor(QN::Color(1, 2, 3, 4));
    s.setVertexColor(QN::Color(1, 2, 3, 4), 0, 0);
    s.setVertexColors(nullptr);
    s.releaseTextures();
    QN::SpriteVertex q[4];
    EXPECT_FALSE(s.buildQuad(0, 0, q));
    // With no vertex to read, the answer is transparent black.
    EXPECT_EQ(s.getVertexColor(0, 0).argb, 0u);
}

// A colour is found by y * (sizeX + 1) + x, and only that index is checked. One past the end is
// ignored here, while setting a position there is fatal.
TEST_F(SpriteTest, VertexColourOutsideTheMeshChangesNothing) {
    QN::Sprite s;
    s.initWithTexture(nullptr);
    s.setVertexColor(QN::Color(1, 2, 3, 4), 2, 1);   // index 5 of 4
    s.setVertexColor(QN::Color(1, 2, 3, 4), 0, 99);
    s.setVertexColor(QN::Color(9, 9, 9, 9), 2, 0);   // index 2 is (0, 1)
    EXPECT_EQ(s.getVertexColor(0, 1).argb, QN::Color(9, 9, 9, 9).argb);
    EXPECT_EQ(s.getVertexColor(1, 1).argb, 0xFFFFFFFFu);
}

TEST_F(SpriteTest, MeshIndexingIsOnTheIndexAlone) {
    loadLua("s = { Size = { 30, 10 }, Mesh = { sizeX = 3, sizeY = 1 } }", "s");
    QN::Sprite& s = *mSprite;
    // The mesh has 4 vertices per row and 8 in all, so x may run past its row as long as the index
    // stays below 8.
    s.setVertexPosition(V2(7, 7), 3, 1);  // index 7, the last
    s.setVertexPosition(V2(4, 4), 4, 0);  // index 4 is (0, 1)
    s.updateVertices();
    EXPECT_EQ(s.getTransformedPosition(3, 1), V2(7, 7));
    EXPECT_EQ(s.getTransformedPosition(0, 1), V2(4, 4));
    // Both pairs give index 8, the first one past the end: 2 * 4 + 0 and 1 * 4 + 4.
    for (const auto& at : {std::pair<uint32_t, uint32_t>(0, 2), std::pair<uint32_t, uint32_t>(4, 1)}) {
        QN_EXPECT_FATAL({ s.setVertexPosition(V2(0, 0), at.first, at.second); }, "Bad coordinates specified");
    }
    QN_EXPECT_FATAL({ s.getVertexTexCoord(0, 2); }, "Bad coordinates specified");
}

TEST_F(SpriteTest, SetSizeReplacesCustomMeshPositions) {
    loadLua("s = { Size = { 20, 20 }, Mesh = { sizeX = 2, sizeY = 2, Vertecies = { { x = 1, y = 1, Pos = { 3, 3 } } } } }",
            "s");
    mSprite->updateVertices();
    EXPECT_EQ(mSprite->getTransformedPosition(1, 1), V2(3, 3));
    // Lays the whole grid out anew, so the vertex moved to (3, 3) returns to the middle, now at
    // (20, 20).
    mSprite->setSize(V2(40, 40));
    mSprite->updateVertices();
    EXPECT_EQ(mSprite->getTransformedPosition(1, 1), V2(20, 20));
}

TEST_F(SpriteTest, CopiesGiveIdenticalOutput) {
    // The table names its image, so the texture must be listed before the load.
    texture("atlas", 64, 64);
    loadLua(R"(s = { Image0 = "atlas", SrcRect0 = { 0, 0, 32, 32 }, Pos = { 5, 6 }, Angle = 30, MirrorV = 1,
      Mesh = { sizeX = 3, sizeY = 2, Vertecies = { { x = 1, y = 1, Pos = { 10, 5 }, Color = { 1, 2, 3, 4 } } } } })",
            "s");
    QN::Sprite& big = *mSprite;
    big.setScale(V2(2, 3));
    big.updateVertices();

    QN::Sprite target;
    // Starts as a 1x1 mesh without a texture, so copyFrom has to replace the texture and grow the
    // mesh to 3x2.
    target.initWithTexture(nullptr);
    target.setBlendMode(QN::BM_ADD);
    target.copyFrom(big);
    EXPECT_TRUE(target.isDirty());
    // The blend mode is not part of what copyFrom takes over; the target keeps the one set before.
    EXPECT_EQ(target.getBlendMode(), QN::BM_ADD);
    EXPECT_EQ(target.getSizeX(), 3u);
    EXPECT_EQ(target.getSizeY(), 2u);
    EXPECT_TRUE(target.hasMesh());
    EXPECT_EQ(target.getTexture(0), big.getTexture(0));
    // Measured by the whole 64 by 64 texture, not by the 32 by 32 frame.
    EXPECT_EQ(target.getTexelScale(), V2(1.0f / 64, 1.0f / 64));
    target.updateVertices();

    // Not updated before it is read: the copy constructor brings the cached vertices along,
    // whereas copyFrom leaves the target dirty.
    QN::Sprite copy(big);
    for (uint32_t r = 0; r < 2; ++r) {
        for (uint32_t c = 0; c < 3; ++c) {
            QN::SpriteVertex a[4], b[4], d[4];
            ASSERT_TRUE(big.buildQuad(c, r, a));
            ASSERT_TRUE(target.buildQuad(c, r, b));
            ASSERT_TRUE(copy.buildQuad(c, r, d));
            for (int n = 0; n < 4; ++n) {
                EXPECT_FLOAT_EQ(a[n].x, b[n].x);
                EXPECT_FLOAT_EQ(a[n].y, b[n].y);
                EXPECT_FLOAT_EQ(a[n].u, b[n].u);
                EXPECT_FLOAT_EQ(a[n].v, b[n].v);
                EXPECT_EQ(a[n].color, b[n].color);
                EXPECT_FLOAT_EQ(a[n].x, d[n].x);
                EXPECT_FLOAT_EQ(a[n].v, d[n].v);
                EXPECT_EQ(a[n].color, d[n].color);
            }
        }
    }
    EXPECT_EQ(big.getTexture(0)->getRefCount(), 7);  // two per sprite and the test's
}

TEST_F(SpriteTest, DrawingASetUpSpriteNeedsTheRenderSystem) {
    // Set up, unlike the bare sprite above that draws without harm, so it has a quad to submit and
    // gets as far as needing the render system.
    QN::Sprite s;
    s.initWithTexture(nullptr);
    s.updateVertices();
    // Without a render system only the placement is checked: submitting needs one.
    QN_EXPECT_FATAL({ s.renderTransformed(QN::Matrix3(2, 0, 0, 0, 2, 0, 1, 1, 1)); }, "Singleton not initialized");
}

TEST_F(SpriteTest, LuaTableFramesAndDefaults) {
    texture("a", 64, 32);
    texture("b", 16, 16);
    // In the first row Image1 has no rectangle of its own and takes that of frame 0, not the size
    // of its texture. The size comes from frame 0 as well, 10 - 2 by 20 - 4, unless the table
    // gives one; with neither frames nor Size it is zero.
    const struct {
        const char* table;
        size_t frames;
        QN::Rect frame1;
        V2 size;
        V2 texelScale;
    } cases[] = {
        {"s = { Image0 = 'a', Image1 = 'b', SrcRect0 = { 2, 4, 10, 20 } }", 2, QN::Rect(2, 4, 10, 20), V2(8, 16),
         V2(1.0f / 64, 1.0f / 32)},
        {"s = { Image0 = 'a', Image2 = 'b' }", 1, QN::Rect(), V2(64, 32), V2(1.0f / 64, 1.0f / 32)},
        {"s = { }", 0, QN::Rect(), V2(0, 0), V2(0, 0)},
        {"s = { Size = { 5, 6 } }", 0, QN::Rect(), V2(5, 6), V2(0, 0)},
    };
    for (const auto& c : cases) {
        QN::Sprite* s = loadLua(c.table, "s");
        EXPECT_EQ(s->getFrameCount(), c.frames) << c.table;
        if (c.frames > 1) expectRect(s->getFrameRect(1), c.frame1.left, c.frame1.top, c.frame1.right, c.frame1.bottom);
        EXPECT_EQ(s->getSize(), c.size) << c.table;
        // With no rotCenter in the table the centre is half the size, whichever way the size was
        // found.
        EXPECT_EQ(s->getRotationCenter(), c.size * 0.5f) << c.table;
        EXPECT_EQ(s->getTexelScale(), c.texelScale) << c.table;
        EXPECT_EQ(s->getScale(), V2(1, 1));
        expectRect(s->getClipRect(), 0, 0, 1024, 768);
        EXPECT_FALSE(s->isClipEnabled());
    }
    QN::Sprite* s = loadLua("s = { Image0 = 'a', BlendMode = 'Add', ETC1PairedTextures = 1, Color = { 9, 8, 7, 6 } }", "s");
    // Blend names are case sensitive, so 'Add' falls back to alpha.
    EXPECT_EQ(s->getBlendMode(), QN::BM_ALPHA);
    // The flag has to reach both render data, since either may be used to draw.
    EXPECT_EQ(s->getQuadRenderData()->mPairedTextures, 1);
    EXPECT_EQ(s->getMeshRenderData()->mPairedTextures, 1);
    EXPECT_EQ(s->getVertexColor(1, 1).argb, QN::Color(9, 8, 7, 6).argb);
}

TEST_F(SpriteTest, MeshVertexColoursDifferBetweenLuaAndXml) {
    QN::Sprite* lua = loadLua(
        "s = { Size = { 20, 10 }, Mesh = { sizeX = 2, sizeY = 1, Vertecies = { { x = 3, y = 0, Pos = { 1, 2 } } } } }",
        "s");
    EXPECT_FALSE(lua->isClipEnabled());
    // Index 0 * 3 + 3 is (0, 1), whose table entry has no colour. In Lua that makes it transparent
    // black, while vertices not listed keep the sprite's white.
    EXPECT_EQ(lua->getVertexColor(0, 1).argb, 0u);  // x = sizeX + 1 reaches (0, 1)
    EXPECT_EQ(lua->getVertexColor(1, 1).argb, 0xFFFFFFFFu);
    lua->updateVertices();
    EXPECT_EQ(lua->getTransformedPosition(0, 1), V2(1, 2));

    // This load destroys the sprite behind lua, which must not be used from here on.
    QN::Sprite* xml = loadXml(R"(<s><Size v0="20" v1="10"/><Color r="1" g="1" b="1" a="1"/>
      <Mesh><sizeX v="2"/><sizeY v="1"/><Vertecies><v0><x v="3"/><y v="0"/></v0></Vertecies></Mesh></s>)",
                              "s");
    // In XML a listed vertex without a colour is white, not the sprite's own colour, which the
    // unlisted vertex below still has.
    EXPECT_EQ(xml->getVertexColor(0, 1).argb, 0xFFFFFFFFu);
    EXPECT_EQ(xml->getVertexColor(1, 1).argb, QN::Color(1, 1, 1, 1).argb);
}

TEST_F(SpriteTest, BadMeshTablesAreFatal) {
    // A missing sizeY reads as 0 and fails like the explicit 0 and the negative size. 100000
    // squared is 10^10, more than 32 bits can count. In the last row the index is 2 * 3 + 3 = 9,
    // the first one past the 9 vertices of a 2x2 mesh.
    const struct {
        const char* table;
        const char* message;
    } cases[] = {
        {"s = { Mesh = { sizeX = 2 } }", "Bad mesh size specified"},
        {"s = { Mesh = { sizeX = 0, sizeY = 1 } }", "Bad mesh size specified"},
        {"s = { Mesh = { sizeX = -1, sizeY = 1 } }", "Bad mesh size specified"},
        {"s = { Mesh = { sizeX = 100000, sizeY = 100000 } }", "Bad mesh size specified"},
        {"s = { Mesh = { sizeX = 2, sizeY = 2, Vertecies = { { x = 3, y = 2 } } } }", "Bad index specified"},
    };
    for (const auto& c : cases) {
        QN_EXPECT_FATAL({ loadLua(c.table, "s"); }, c.message) << c.table;
    }
}

TEST_F(SpriteTest, MissingScriptOrTable) {
    addFile("s_lua", "s = {}");
    QN_EXPECT_FATAL({ QN::Sprite().load("nothing_lua", "s", "default"); },
                    "Failed to load script 'nothing_lua' from package 'default' ");
    QN_EXPECT_FATAL({ QN::Sprite().load("s_lua", "t", "default"); },
                    "Failed to open table 't' in script 's_lua' from package 'default' ");

    LogCapture log;
    QN::SpriteManager<QN::Sprite> manager;
    // Through the manager a missing table is no longer fatal: it returns null, keeps nothing and
    // logs one line.
    EXPECT_EQ(manager.tryLoadSprite("s_lua", "t", "default"), nullptr);
    EXPECT_EQ(manager.getSpriteCount(), 0u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: Failed to load sprite s_lua t"});
    // The failed attempt leaves the manager usable, and the same file loads once the table name is
    // right.
    EXPECT_NE(manager.tryLoadSprite("s_lua", "s", "default"), nullptr);
}

TEST_F(SpriteTest, ManagerGivesBackTexturesOfWhatIsLeft) {
    QN::Texture* t = texture("t", 8, 8);
    {
        QN::SpriteManager<QN::Sprite> manager;
        QN::Sprite* a = manager.createSprite(t);
        manager.cloneSprite(a);
        manager.createSprite("t", "default");
        // Two for each of the three sprites and one of the test's own.
        EXPECT_EQ(t->getRefCount(), 7);
        manager.releaseSprite(a);
        // Finds nothing to release, so the count drops by 2 and not by 4.
        manager.releaseSprite(a);
        EXPECT_EQ(t->getRefCount(), 5);
    }
    EXPECT_EQ(t->getRefCount(), 1);
}

TEST_F(SpriteTest, ManagersFromTwoThreads) {
    QN::Texture* t = texture("t", 8, 8);
    addFile("s_lua", "s = { Image0 = 't', Mesh = { sizeX = 2, sizeY = 2 } }");
    QN::SpriteManager<QN::Sprite> manager;
    // Each round loads, creates and clones side by side with the other thread, so Lua loading, the
    // sprite list and the reference counts of one texture are all used concurrently.
    auto work = [&manager, t]() {
        for (int i = 0; i < 50; ++i) {
            QN::Sprite* a = manager.loadSprite("s_lua", "s", "default");
            QN::Sprite* b = manager.createSprite(t);
            QN::Sprite* c = manager.cloneSprite(a);
            manager.releaseSprite(a);
            manager.releaseSprite(b);
            if (i % 2 == 0) manager.releaseSprite(c);
        }
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    // Clones are kept in odd rounds only, 25 for each thread.
    EXPECT_EQ(manager.getSpriteCount(), 50u);
    manager.deleteAll();
    // Any reference lost or counted twice between the threads would leave a number other than the
    // test's one.
    EXPECT_EQ(t->getRefCount(), 1);
}

// The demo tables load as they are shipped.
TEST_F(SpriteTest, DemoTablesLoad) {
    // Reads a whole file into a string so that it can be served from memory under a package name.
    auto read = [](const char* name) {
        std::ifstream in(std::string(QN_TEST_SOURCE_DIR) + "/content/zip/sprites/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    addFile("demo_sprites_lua", read("demo_sprites.lua"));
    addFile("demo_sprites_xml", read("demo_sprites.xml"));
    texture("sprite_atlas_png", 128, 64);

    // One sprite takes all the tables in turn, Lua first and then XML, so each load must fully
    // replace the frames, mesh and colours of the one before.
    QN::Sprite s;
    s.load("demo_sprites_lua", "cell", "default");
    expectRect(s.getFrameRect(0), 32, 0, 64, 32);
    s.load("demo_sprites_lua", "flipbook", "default");
    EXPECT_EQ(s.getFrameCount(), 4u);
    expectRect(s.getFrameRect(3), 0, 0, 32, 32);
    EXPECT_EQ(s.getBlendMode(), QN::BM_ADD);
    s.load("demo_sprites_lua", "wave", "default");
    EXPECT_EQ(s.getSizeX(), 2u);
    EXPECT_EQ(s.getVertexColor(0, 2).argb, 0u);

    QN::XmlDataReader reader;
    ASSERT_TRUE(reader.load("demo_sprites_xml", "default"));
    ASSERT_TRUE(reader.openTable("wave"));
    s.loadFromXml(reader);
    EXPECT_EQ(s.getVertexColor(1, 1).argb, QN::Color(0, 255, 255, 255).argb);
    EXPECT_EQ(s.getVertexColor(2, 2).argb, 0xFFFFFFFFu);
    expectRect(s.getClipRect(), 0, 0, 700, 400);
    // Steps back out to the parent, where the next table can be found.
    reader.closeTable();
    ASSERT_TRUE(reader.openTable("flipbook"));
    s.loadFromXml(reader);
    EXPECT_EQ(s.getBlendMode(), QN::BM_COLOR);
    expectRect(s.getFrameRect(1), 32, 32, 64, 64);
}

}  // namespace
