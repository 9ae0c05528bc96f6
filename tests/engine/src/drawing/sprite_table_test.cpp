/*
 * Checks how a sprite description is read from a Lua table or an XML element, without building a
 * sprite from it. The fixture serves the text from memory, opens the named table, runs
 * readSpriteTable and leaves the filled description to the test. Both forms share keys and
 * defaults, but they differ in the order of rectangle values and in the colour of a mesh vertex
 * that gives none. Mesh sizes are passed on as read, even when no mesh could have them.
 */
#include "drawing/sprite_table.h"

#include <gtest/gtest.h>

#include "data_readers/lua_data_file.h"
#include "data_readers/xml_data_reader.h"
#include "xml_test_files.h"

namespace {

const QN::Color kWhite(255, 255, 255, 255);

void expectRect(const QN::Rect& r, float l, float t, float rr, float b) {
    EXPECT_FLOAT_EQ(r.left, l);
    EXPECT_FLOAT_EQ(r.top, t);
    EXPECT_FLOAT_EQ(r.right, rr);
    EXPECT_FLOAT_EQ(r.bottom, b);
}

class SpriteTableTest : public ::testing::Test {
protected:
    // False means that the script or table could not be opened, or that the reader left a nested
    // table open.
    bool readLua(const std::string& text, const char* table, QN::SpriteDescription* d, bool mesh = true) {
        env.addFile("t_lua", text);
        QN::LuaScript script;
        if (!script.load("t_lua", "default") || !script.openTable(table)) return false;
        QN::readSpriteTable(script, d, mesh);
        script.closeTable();
        // Every table the reader opened must be closed again, or whatever is read next from the
        // script would start at the wrong level.
        return script.getDepth() == 0;
    }
    bool readXml(const std::string& body, const char* table, QN::SpriteDescription* d) {
        // The tables are children of a root element, so the body is wrapped in one.
        env.addFile("t_xml", "<root>" + body + "</root>");
        QN::XmlDataReader reader;
        if (!reader.load("t_xml", "default") || !reader.openTable(table)) return false;
        QN::readSpriteTable(reader, d);
        return true;
    }
    xmltest::XmlEnvironment env;
};

// Only the exact lower-case names count; any other spelling in the table, the empty text included,
// falls back to mode 0, the same as "alpha".
TEST_F(SpriteTableTest, BlendModeNames) {
    const struct {
        const char* text;
        int mode;
    } cases[] = {{"alpha", 0}, {"color", 1}, {"add", 2}, {"Add", 0}, {"ADD", 0}, {"", 0}, {"multiply", 0}};
    for (const auto& c : cases) EXPECT_EQ(QN::parseBlendMode(c.text), c.mode) << c.text;
}

TEST_F(SpriteTableTest, EmptyLuaTableGivesDefaults) {
    QN::SpriteDescription d;
    d.color = QN::Color();  // the reader must set it back to white
    ASSERT_TRUE(readLua("s = {}", "s", &d));
    EXPECT_EQ(d.pos, QN::Vector2<float>(0, 0));
    EXPECT_FALSE(d.mirrorH);
    EXPECT_FALSE(d.mirrorV);
    EXPECT_EQ(d.angle, 0.0f);
    EXPECT_EQ(d.blendMode, 0);
    EXPECT_EQ(d.pairedTextures, 0u);
    EXPECT_TRUE(d.frames.empty());
    EXPECT_FALSE(d.hasSize);
    EXPECT_FALSE(d.hasRotCenter);
    // An absent clip rectangle is 1024 by 768 from the origin, not an empty one.
    expectRect(d.clipRect, 0, 0, 1024, 768);
    EXPECT_EQ(d.color.argb, kWhite.argb);
    EXPECT_FALSE(d.hasMesh);
    // Without a Mesh table the size is one cell each way; a Mesh table that lacks its sizes reads
    // 0 instead.
    EXPECT_EQ(d.sizeX, 1);
    EXPECT_EQ(d.sizeY, 1);
}

TEST_F(SpriteTableTest, LuaKeysAndFrames) {
    QN::SpriteDescription d;
    ASSERT_TRUE(readLua(R"(
box = { 1, 2, 3, 4 }
s = { Pos = { 10, 20 }, MirrorH = 1, MirrorV = 2, Angle = 45, BlendMode = "add",
      ETC1PairedTextures = 1,
      Image0 = "a_png", SrcRect0 = { 0, 0, 16, 8 },
      Image1 = "b_png", Package1 = "extra",
      Image2 = "c_png", SrcRect2 = { "t_lua", "box", "default" },
      Image4 = "skipped_png",
      Size = { 30, 40 }, rotCenter = { 5, 6 }, ClipRect = { 1, 2, 300, 400 }, Color = { 10, 20, 30, 40 } }
)",
                        "s", &d));
    EXPECT_EQ(d.pos, QN::Vector2<float>(10, 20));
    EXPECT_TRUE(d.mirrorH);
    // Given as 2 in the table, so a flag is on without having to equal 1.
    EXPECT_TRUE(d.mirrorV);
    EXPECT_FLOAT_EQ(d.angle, 45.0f);
    EXPECT_EQ(d.blendMode, 2);
    EXPECT_EQ(d.pairedTextures, 1u);
    // Image3 is absent, so Image4 is never reached and three frames remain.
    ASSERT_EQ(d.frames.size(), 3u);  // stops at the first missing image key
    EXPECT_EQ(d.frames[0].image, "a_png");
    EXPECT_EQ(d.frames[0].package, "default");
    EXPECT_TRUE(d.frames[0].hasSrcRect);
    expectRect(d.frames[0].srcRect, 0, 0, 16, 8);
    EXPECT_EQ(d.frames[1].package, "extra");
    EXPECT_FALSE(d.frames[1].hasSrcRect);
    // The three strings name a file, a table in it and a package. Here they lead back to box in
    // the same file, which supplies 1, 2, 3, 4.
    EXPECT_TRUE(d.frames[2].hasSrcRect);  // a rectangle given by reference
    expectRect(d.frames[2].srcRect, 1, 2, 3, 4);
    EXPECT_TRUE(d.hasSize);
    EXPECT_EQ(d.size, QN::Vector2<float>(30, 40));
    EXPECT_TRUE(d.hasRotCenter);
    EXPECT_EQ(d.rotCenter, QN::Vector2<float>(5, 6));
    expectRect(d.clipRect, 1, 2, 300, 400);
    EXPECT_EQ(d.color.argb, QN::Color(10, 20, 30, 40).argb);
}

TEST_F(SpriteTableTest, LuaMeshVertexWithoutColourIsTransparentBlack) {
    QN::SpriteDescription d;
    ASSERT_TRUE(readLua(R"(
s = { Mesh = { sizeX = 2, sizeY = 3, Vertecies = {
        { x = 1, y = 2, Pos = { 7, 8 }, Color = { 1, 2, 3, 4 } },
        { x = 2 } } } }
)",
                        "s", &d));
    EXPECT_TRUE(d.hasMesh);
    EXPECT_EQ(d.sizeX, 2);
    EXPECT_EQ(d.sizeY, 3);
    ASSERT_EQ(d.vertices.size(), 2u);
    EXPECT_EQ(d.vertices[0].x, 1u);
    EXPECT_EQ(d.vertices[0].y, 2u);
    EXPECT_EQ(d.vertices[0].pos, QN::Vector2<float>(7, 8));
    EXPECT_EQ(d.vertices[0].color.argb, QN::Color(1, 2, 3, 4).argb);
    EXPECT_EQ(d.vertices[1].x, 2u);
    // A vertex that leaves out a coordinate gets 0 for it, just as a missing Pos gives (0, 0).
    EXPECT_EQ(d.vertices[1].y, 0u);
    EXPECT_EQ(d.vertices[1].pos, QN::Vector2<float>(0, 0));
    EXPECT_EQ(d.vertices[1].color.argb, 0u);
}

// The reader does not judge sizes: a missing one becomes 0 and a negative one passes through.
// Refusing them is left to the sprite that loads the description.
TEST_F(SpriteTableTest, LuaMeshWithoutSizesReadsZero) {
    QN::SpriteDescription d;
    ASSERT_TRUE(readLua("s = { Mesh = { sizeY = -2 } }", "s", &d));
    EXPECT_TRUE(d.hasMesh);
    EXPECT_EQ(d.sizeX, 0);
    EXPECT_EQ(d.sizeY, -2);
    EXPECT_TRUE(d.vertices.empty());
}

TEST_F(SpriteTableTest, FastSpriteFormIgnoresMesh) {
    QN::SpriteDescription d;
    // The last argument turns mesh reading off. Colour is still read, and the Mesh table is
    // skipped as if it were absent.
    ASSERT_TRUE(readLua("s = { Color = { 1, 1, 1, 1 }, Mesh = { sizeX = 2, sizeY = 2 } }", "s", &d, false));
    EXPECT_FALSE(d.hasMesh);
    EXPECT_EQ(d.color.argb, QN::Color(1, 1, 1, 1).argb);
}

TEST_F(SpriteTableTest, XmlKeysAndMesh) {
    QN::SpriteDescription d;
    ASSERT_TRUE(readXml(R"(<s>
  <Pos v0="3" v1="4"/><MirrorH v="1"/><Angle v="-30"/><BlendMode v="color"/>
  <ETC1PairedTextures v="1"/>
  <Image0 v="a_png"/><SrcRect0 v0="2" v1="1" v2="4" v3="3"/>
  <Image1 v="b_png"/><Package1 v="extra"/>
  <Image3 v="skipped_png"/>
  <rotCenter v0="9" v1="8"/><ClipRect v0="10" v1="20" v2="30" v3="40"/>
  <Color r="5" g="6" b="7" a="8"/>
  <Mesh><sizeX v="1"/><sizeY v="2"/>
    <Vertecies><v0><x v="1"/><y v="1"/><Pos v0="11" v1="12"/></v0>
               <v1><x v="0"/><y v="2"/><Color r="1" g="2" b="3" a="4"/></v1></Vertecies></Mesh>
</s>)",
                        "s", &d));
    EXPECT_EQ(d.pos, QN::Vector2<float>(3, 4));
    EXPECT_TRUE(d.mirrorH);
    EXPECT_FALSE(d.mirrorV);
    EXPECT_FLOAT_EQ(d.angle, -30.0f);
    EXPECT_EQ(d.blendMode, 1);
    EXPECT_EQ(d.pairedTextures, 1u);
    // Image2 is absent, so the reading stops after two frames and Image3 is left out, as in the
    // Lua form.
    ASSERT_EQ(d.frames.size(), 2u);
    expectRect(d.frames[0].srcRect, 1, 2, 3, 4);  // v0 top, v1 left, v2 bottom, v3 right
    EXPECT_EQ(d.frames[1].package, "extra");
    EXPECT_FALSE(d.frames[1].hasSrcRect);
    // Absence is kept as a flag, so whoever uses the description can tell a missing size from a
    // size of zero.
    EXPECT_FALSE(d.hasSize);
    EXPECT_EQ(d.rotCenter, QN::Vector2<float>(9, 8));
    // The clip rectangle uses the same top, left, bottom, right order: 10, 20, 30, 40 is read as
    // left 20, top 10, right 40, bottom 30.
    expectRect(d.clipRect, 20, 10, 40, 30);
    EXPECT_EQ(d.color.argb, QN::Color(5, 6, 7, 8).argb);
    ASSERT_TRUE(d.hasMesh);
    EXPECT_EQ(d.sizeX, 1);
    EXPECT_EQ(d.sizeY, 2);
    ASSERT_EQ(d.vertices.size(), 2u);
    EXPECT_EQ(d.vertices[0].pos, QN::Vector2<float>(11, 12));
    // The Lua form gives transparent black in the same case.
    EXPECT_EQ(d.vertices[0].color.argb, kWhite.argb);  // the XML form's absent colour
    EXPECT_EQ(d.vertices[1].y, 2u);
    EXPECT_EQ(d.vertices[1].color.argb, QN::Color(1, 2, 3, 4).argb);
}

TEST_F(SpriteTableTest, EmptyXmlElementGivesDefaults) {
    QN::SpriteDescription d;
    // An element without children still opens as a table, so every key takes its default.
    ASSERT_TRUE(readXml("<s/>", "s", &d));
    EXPECT_TRUE(d.frames.empty());
    expectRect(d.clipRect, 0, 0, 1024, 768);
    EXPECT_EQ(d.color.argb, kWhite.argb);
    EXPECT_FALSE(d.hasMesh);
}

}  // namespace
