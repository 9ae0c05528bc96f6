/*
 * Checks a sprite mostly through the numbers it hands out: a test sets it up from a fixture
 * texture, changes frames, clipping or mirroring, then has buildQuad fill four vertices and
 * compares their x, u and v. Corner q[0] is the top left and q[2] the one opposite. The last test
 * takes the longer path, from a Lua table through the sprite manager, and also pins its fatal
 * messages.
 */
#include "drawing/fast_sprite.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fatal_test.h"
#include "data_readers/lua_data_file.h"
#include "drawing/render_data.h"
#include "sprite_fixture.h"
#include "drawing/sprite_manager.h"

namespace {

using V2 = QN::Vector2<float>;

class FastSpriteTest : public spritetest::SpriteFixture {};

TEST_F(FastSpriteTest, InitDefaultsAndFrames) {
    QN::FastSprite f;
    f.initWithTexture(nullptr);
    EXPECT_EQ(f.getSize(), V2(32, 32));
    EXPECT_EQ(f.getRotationCenter(), V2(16, 16));
    EXPECT_EQ(f.getColor().argb, 0xFFFFFFFFu);
    // Indexes past either end, 3 and -1, yield a rect with a zero right edge instead of a failure.
    EXPECT_EQ(f.getFrameRect(3).right, 0.0f);
    EXPECT_EQ(f.getFrameRect(-1).right, 0.0f);

    f.initWithTexture(texture("t", 64, 32));
    // On the 64 by 32 texture this frame gives u from 32/64 = 0.5 to 64/64 = 1 and v down to 16/32
    // = 0.5.
    f.setFrameRect(QN::Rect(32, 0, 64, 16), 0);  // the next draw shows the new frame
    QN::SpriteVertex q[4];
    ASSERT_TRUE(f.buildQuad(q));
    EXPECT_FLOAT_EQ(q[0].u, 0.5f);
    EXPECT_FLOAT_EQ(q[2].u, 1.0f);
    EXPECT_FLOAT_EQ(q[2].v, 0.5f);
    // Index 7 lies far past the end, yet the count ends at 2, not 8: the gap is not filled.
    f.setFrameRect(QN::Rect(1, 1, 2, 2), 7);
    EXPECT_EQ(f.getFrameCount(), 2u);
}

TEST_F(FastSpriteTest, ClipShiftsDoNotBuildUpAndMirrorWorksUnclipped) {
    QN::FastSprite f;
    f.initWithTexture(texture("t", 64, 32));
    f.setClipEnabled(true);
    f.setClipRect(QN::Rect(32, 0, 100, 100));
    QN::SpriteVertex q[4];
    // Clipping at 32 moves the left edge to x = 32 and u to 32/64 = 0.5. Repeating the draw would
    // expose a shift stored in the sprite, since the second pass would then start from the clipped
    // values.
    for (int draw = 0; draw < 3; ++draw) {
        ASSERT_TRUE(f.buildQuad(q));
        EXPECT_FLOAT_EQ(q[0].x, 32.0f);
        EXPECT_FLOAT_EQ(q[0].u, 0.5f);  // the visible half shows the texels it shows unclipped
    }
    f.setClipEnabled(false);
    ASSERT_TRUE(f.buildQuad(q));
    EXPECT_FLOAT_EQ(q[0].u, 0.0f);
    EXPECT_FLOAT_EQ(q[0].x, 0.0f);
    f.setMirrorHorizontal(true);
    f.setMirrorVertical(true);
    ASSERT_TRUE(f.buildQuad(q));
    EXPECT_FLOAT_EQ(q[0].u, 1.0f);
    EXPECT_FLOAT_EQ(q[0].v, 1.0f);
    EXPECT_FLOAT_EQ(q[2].u, 0.0f);
}

TEST_F(FastSpriteTest, CopyStartsWhite) {
    QN::Texture* t = texture("t", 8, 8);
    QN::FastSprite f;
    f.initWithTexture(t);
    f.setColor(QN::Color(10, 20, 30, 40));
    f.setPosition(V2(3, 4));
    QN::FastSprite copy(f);
    EXPECT_EQ(copy.getColor().argb, 0xFFFFFFFFu);
    EXPECT_EQ(copy.getPosition(), V2(3, 4));
    EXPECT_EQ(copy.getTexture(0), t);
    // The other two references belong to f and copy, so copying must take its own.
    EXPECT_EQ(t->getRefCount(), 3);  // the test holds one
}

TEST_F(FastSpriteTest, NeverSetUpIsHarmless) {
    QN::FastSprite f;
    f.render();
    f.renderTransformed(QN::Matrix3());
    f.setColor(QN::Color(1, 1, 1, 1));
    f.setFrameRect(QN::Rect(0, 0, 1, 1), 0);
    QN::SpriteVertex q[4];
    EXPECT_FALSE(f.buildQuad(q));
    // The colour set above was dropped, as it would otherwise read back nonzero.
    EXPECT_EQ(f.getColor().argb, 0u);
}

TEST_F(FastSpriteTest, LoadsTheLuaForm) {
    texture("atlas", 128, 64);
    // SrcRect0 is left, top, right, bottom, hence the size 64 by 64 - 32 = 32. Image1 has no rect
    // of its own and ends up with the top edge of frame 0.
    addFile("f_lua", R"(f = { Image0 = "atlas", SrcRect0 = { 0, 32, 64, 64 }, Image1 = "atlas",
      Pos = { 6, 7 }, Color = { 200, 255, 200, 255 }, BlendMode = "add", Angle = 10, MirrorV = 1,
      Mesh = { sizeX = 0 } })");
    QN::SpriteManager<QN::FastSprite> manager;
    QN::FastSprite* f = manager.loadSprite("f_lua", "f", "default");
    EXPECT_EQ(f->getPosition(), V2(6, 7));
    EXPECT_EQ(f->getColor().argb, QN::Color(200, 255, 200, 255).argb);
    EXPECT_EQ(f->getBlendMode(), QN::BM_ADD);
    EXPECT_EQ(f->getSize(), V2(64, 32));
    EXPECT_EQ(f->getRotationCenter(), V2(32, 16));
    EXPECT_EQ(f->getFrameCount(), 2u);
    EXPECT_EQ(f->getFrameRect(1).top, 32.0f);
    EXPECT_TRUE(f->isMirrorVertical());
    EXPECT_EQ(f->getClipRect().right, 1024.0f);
    EXPECT_EQ(f->getTexelScale(), V2(1.0f / 128, 1.0f / 64));

    QN::FastSprite* g = manager.createSprite("atlas", "default");
    EXPECT_EQ(g->getSize(), V2(128, 64));
    EXPECT_EQ(manager.getSpriteCount(), 2u);

    QN_EXPECT_FATAL({ manager.loadSprite("f_lua", "missing", "default"); },
                    "Failed to open table 'missing' in script 'f_lua' from package 'default' ");
    QN_EXPECT_FATAL({ manager.loadSprite("none_lua", "f", "default"); },
                    "Failed to load script 'none_lua' from package 'default' ");
}

}  // namespace
