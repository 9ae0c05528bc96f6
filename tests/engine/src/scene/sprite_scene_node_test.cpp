// Sprite scene nodes on the offscreen device (16 x 16 workspace): pictures, flip books,
// texture offsets, masks, hit tests, blend modes and clones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "node_stream_check.h"
#include "drawing/render_data.h"
#include "scene/scene_globals.h"
#include "scene/scene_node_data.h"
#include "scene/sprite_scene_node.h"
#include "drawing/sprite.h"
#include "sprite_scene_fixture.h"
#include "data_readers/xml_cached_files_manager.h"

namespace {

using SG::ISceneNode;
using SG::SpriteSceneNode;
using V2 = QN::Vector2<float>;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Drops the alpha so that a texel colour can be compared with what pixel() returns.
constexpr uint32_t rgb(uint32_t argb) { return argb & 0x00FFFFFFu; }

// Four columns, one texel wide: red, green, blue, yellow; four rows.
const char kStripSprites[] =
    "strip = { Image0 = \"columns_png\", SrcRect0 = { 0, 0, 1, 4 }, Size = { 4, 4 },\n"
    "  Animation = { Frames = { { SrcRect0 = { 0, 0, 1, 4 } }, { SrcRect0 = { 1, 0, 2, 4 } },\n"
    "                           { SrcRect0 = { 2, 0, 3, 4 } }, { SrcRect0 = { 3, 0, 4, 4 } } } } }\n";

// Provides the textures and the strip description that the sprite tests load by name. The pictures
// are flat or striped, so one pixel tells which sprite, column or mask reached a place.
class SpriteSceneNodeTest : public scenetest::SpriteSceneFixture {
protected:
    void SetUp() override {
        SpriteSceneFixture::SetUp();
        // The base SetUp may skip the test, and returning from it does not end this function, so
        // the state is checked again before more is prepared.
        if (IsSkipped()) return;
        std::vector<uint32_t> columns;
        // Every row holds the four colours in the same order, so the column alone decides the
        // colour: texel x = 1 is green in each row.
        for (int y = 0; y < 4; ++y) columns.insert(columns.end(), {kRed, kGreen, kBlue, kYellow});
        addPng("columns_png", 4, 4, columns);
        addPng("white_png", 1, 1, {kWhite});
        addPng("red_png", 1, 1, {kRed});
        addPng("green_png", 1, 1, {kGreen});
        addPng("wide_png", 100, 50, std::vector<uint32_t>(5000, kBlue));
        addText("strip_lua", kStripSprites);
        // Masks at scale 1, so their children keep their own sizes.
        addPng("left_half_png", 8, 16, std::vector<uint32_t>(128, kWhite));
        addPng("top_half_png", 16, 8, std::vector<uint32_t>(128, kWhite));
    }

    // The scale multiplies the texture's own size: a texture of one texel at scale (16, 8) covers
    // 16 x 8 pixels, while columns_png at scale 1 covers 4 x 4.
    SpriteSceneNode* image(ISceneNode& parent, const char* texture, const V2& position, const V2& scale) {
        auto* node = new SpriteSceneNode();
        node->loadImage(texture);
        node->setPosition(position);
        node->setScaleX(scale.x);
        node->setScaleY(scale.y);
        parent.addChild(node, true);
        return node;
    }
    SpriteSceneNode* flipBook(ISceneNode& parent) {
        auto* node = new SpriteSceneNode();
        node->loadSprite("strip_lua", "strip");
        // The call names only the table, so loadSprite() has to come first to say which file it is
        // in. The range 0, 0 yields the whole book, here four frames.
        node->readFrameAnimation("strip", 0, 0, 1);
        parent.addChild(node, true);
        return node;
    }
    // A white key at the origin, unturned, unscaled and unsheared: only the sprite's own values vary.
    static void spriteKey(SpriteSceneNode* node, int blendMode, int frameIndex, const V2& texPos, bool animFrameIndex,
                          int frame) {
        node->setKeyFrameValues(0, 0, 0, 0, 1, 1, QN::Color(255, 255, 255, 255), blendMode, V2(0, 0), frameIndex,
                                texPos, QN::Matrix3(), animFrameIndex, frame);
    }
    // The colours of the top row's first four pixels.
    std::vector<uint32_t> topRow() {
        std::vector<uint32_t> out;
        for (int x = 0; x < 4; ++x) out.push_back(pixel(x, 0));
        return out;
    }
};

// The 4 x 4 picture at (2, 3) covers x 2 to 5 and y 3 to 6. Pixel (3, 6) is in its second column
// and last row, and (6, 3) is the first pixel to the right of it.
TEST_F(SpriteSceneNodeTest, ImageSpriteDrawsItsTextureAtTheNodeAndKeepsItsSourceRectangle) {
    ISceneNode root;
    SpriteSceneNode* node = image(root, "columns_png", V2(2, 3), V2(1, 1));
    EXPECT_EQ(node->getSize(), V2(4, 4));
    draw(root);
    EXPECT_EQ(pixel(2, 3), rgb(kRed));
    EXPECT_EQ(pixel(3, 6), rgb(kGreen));
    EXPECT_EQ(pixel(5, 4), rgb(kYellow));
    EXPECT_EQ(pixel(1, 3), 0u);
    EXPECT_EQ(pixel(6, 3), 0u);

    // The picture is larger than the 16 x 16 workspace, yet its source rectangle stays in texels
    // of the texture and is not cut to the target.
    SpriteSceneNode* wide = image(root, "wide_png", V2(0, 0), V2(1, 1));
    const QN::Rect src = wide->getSrcRect();
    EXPECT_EQ(src.left, 0.0f);
    EXPECT_EQ(src.top, 0.0f);
    EXPECT_EQ(src.right, 100.0f);
    EXPECT_EQ(src.bottom, 50.0f);
}

TEST_F(SpriteSceneNodeTest, TexPosShiftsTheTextureWithoutMovingTheNode) {
    ISceneNode root;
    SpriteSceneNode* node = image(root, "columns_png", V2(0, 0), V2(1, 1));
    // The offset is set through a key at frame 0, because the update in draw() takes the node's
    // values from its keys.
    spriteKey(node, 0, 0, V2(1, 0), false, 0);
    draw(root);
    EXPECT_EQ(node->getWorldPosition(), V2(0, 0));
    // One texel to the right on the texture; the address mode wraps the last column.
    EXPECT_EQ(topRow(), (std::vector<uint32_t>{rgb(kGreen), rgb(kBlue), rgb(kYellow), rgb(kRed)}));
    // The quad is still four pixels wide at the origin. A node moved by the offset would reach
    // pixel 4 or leave pixel 0 empty.
    EXPECT_EQ(pixel(4, 0), 0u);
}

TEST_F(SpriteSceneNodeTest, FlipBookStepsBetweenKeysOnlyWithAnimFrameIndex) {
    struct Case {
        bool animFrameIndex;
        float frame;  // time in frames (24 per second)
        uint32_t expected;
    };
    // The keys hold index 0 at frame 0 and index 3 at frame 3. With the flag, frame 1.5 gives
    // index 1.5, cut to 1, which is green, and 2.5 gives blue. Without it the first key's index
    // holds until the second key is reached, so both stay red.
    const Case cases[] = {
        {true, 0.0f, kRed},     {true, 1.5f, kGreen}, {true, 2.5f, kBlue},  {true, 3.0f, kYellow},
        {false, 0.0f, kRed},    {false, 1.5f, kRed},  {false, 2.5f, kRed},  {false, 3.0f, kYellow},
    };
    for (const Case& c : cases) {
        ISceneNode root;
        SpriteSceneNode* node = flipBook(root);
        ASSERT_TRUE(node->hasSprite());
        ASSERT_EQ(node->getFrameCount(), 4);
        EXPECT_EQ(node->getAnimationFrame(3), 3);
        EXPECT_EQ(node->getAnimationFrame(4), -1);
        spriteKey(node, 0, 0, V2(0, 0), c.animFrameIndex, 0);
        spriteKey(node, 0, 3, V2(0, 0), c.animFrameIndex, 3);
        // The first pass takes the flag from the keys, the next one interpolates by it.
        node->setTime(c.frame / 24.0f, false);
        clearScene();
        draw(root);
        // The colour track between two white keys may round a channel down a little.
        EXPECT_EQ(pixel(1, 1) & 0x808080u, rgb(c.expected) & 0x808080u) << "animFrameIndex " << c.animFrameIndex << " at frame " << c.frame;
    }
}

TEST_F(SpriteSceneNodeTest, FrameIndexOutsideTheFlipBookKeepsTheLastRectangle) {
    ISceneNode root;
    SpriteSceneNode* node = flipBook(root);
    spriteKey(node, 0, 2, V2(0, 0), false, 0);
    // The book has four frames, 0 to 3, so index 9 selects nothing and the rectangle of index 2
    // stays in use.
    spriteKey(node, 0, 9, V2(0, 0), false, 2);
    node->setTime(0.0f, false);
    draw(root);
    EXPECT_EQ(pixel(1, 1), rgb(kBlue));
    node->setTime(2.0f / 24.0f, false);
    // The frame is cleared so that the second blue has to be drawn again and cannot be left over
    // from the first draw.
    clearScene();
    draw(root);
    EXPECT_EQ(pixel(1, 1), rgb(kBlue)) << "frame 9 does not exist";
}

TEST_F(SpriteSceneNodeTest, WorldAlphaOfOneOrZeroIsNotDrawn) {
    // The cases sit on both sides of the limit: 1 is still skipped and 2 is the first alpha that
    // draws. The check asks only whether the pixel differs from 0, so the brightness left by so
    // faint a sprite does not matter.
    const struct {
        uint8_t alpha;
        bool drawn;
    } cases[] = {{0, false}, {1, false}, {2, true}, {255, true}};
    for (const auto& c : cases) {
        ISceneNode root;
        SpriteSceneNode* node = image(root, "white_png", V2(0, 0), V2(4, 4));
        node->setColor(QN::Color(uint8_t{255}, uint8_t{255}, uint8_t{255}, c.alpha));
        clearScene();
        draw(root);
        EXPECT_EQ(pixel(1, 1) != 0u, c.drawn) << "alpha " << int(c.alpha);
    }
}

// Moves the mask between the draws of two masked siblings, and the second sibling back
// so that it stays where it was.
class MaskMover : public ISceneNode {
public:
    // Both pointers are set by the test once the tree is built, and render() uses them unchecked,
    // so they have to be filled before the first draw.
    SpriteSceneNode* mMask = nullptr;
    SpriteSceneNode* mSecond = nullptr;
    // The second sibling is a child of the mask, so moving the mask to x = 8 would carry it along.
    // The local x of -8 cancels this: 8 - 8 = 0.
    void render() override {
        mMask->setPosition(V2(8, 0));
        mSecond->setPosition(V2(-8, 8));
        // No update runs between the draws of two siblings, so the transform is recomputed here.
        // Otherwise the move would take effect only in the next frame and the test would prove
        // nothing.
        mMask->updateTransform();
    }
};

// The children have equal depth and draw in the order they were added: first sibling, mover,
// second sibling. The first one puts the mask into the stencil, and the second has to reuse it
// although the mask node has moved meanwhile.
TEST_F(SpriteSceneNodeTest, MaskedSiblingsShareOneStencilDrawOfTheirMask) {
    ISceneNode root;
    // The mask covers the left half; it is not drawn itself.
    SpriteSceneNode* mask = image(root, "left_half_png", V2(0, 0), V2(1, 1));
    mask->setStencilMode(SpriteSceneNode::StencilMask);
    SpriteSceneNode* first = image(*mask, "red_png", V2(0, 0), V2(16, 8));
    first->setStencilMode(SpriteSceneNode::StencilMasked);
    auto* mover = new MaskMover();
    mask->addChild(mover, true);
    SpriteSceneNode* second = image(*mask, "green_png", V2(0, 8), V2(16, 8));
    second->setStencilMode(SpriteSceneNode::StencilMasked);
    mover->mMask = mask;
    mover->mSecond = second;
    draw(root);
    // After the draw the global still names the mask whose shape is in the stencil. The second
    // sibling found it there and did not draw it again.
    EXPECT_EQ(SG::currentMask, mask);
    EXPECT_EQ(pixel(2, 2), rgb(kRed));
    EXPECT_EQ(pixel(12, 2), 0u) << "outside the mask";
    // Had the mask been drawn again for the second sibling, green would show on the right.
    EXPECT_EQ(pixel(2, 12), rgb(kGreen));
    EXPECT_EQ(pixel(12, 12), 0u);

    // The next tree draw starts without a mask and draws it where it is now.
    clearScene();
    // The mask now stands at x = 8 from the start, so the visible part of green moves from the
    // left half to the right, although the green sprite itself still begins at x = 0.
    draw(root);
    EXPECT_EQ(pixel(12, 12), rgb(kGreen));
    EXPECT_EQ(pixel(2, 12), 0u);
}

// The search for a mask goes up through a sprite without the mask mode, a plain group and the
// root, and finds none. The node then draws over its full 16 x 16 and leaves the stencil test
// switched off.
TEST_F(SpriteSceneNodeTest, MaskedNodeWithoutMaskAncestorDrawsNormally) {
    ISceneNode root;
    ISceneNode* group = new ISceneNode();
    root.addChild(group, true);
    SpriteSceneNode* plainParent = image(*group, "white_png", V2(0, 0), V2(1, 1));  // a sprite, but no mask
    SpriteSceneNode* masked = image(*plainParent, "red_png", V2(0, 0), V2(16, 16));
    masked->setStencilMode(SpriteSceneNode::StencilMasked);
    draw(root);
    EXPECT_EQ(pixel(15, 15), rgb(kRed));
    EXPECT_EQ(mRender->getDevice()->getRenderState(QN::platform::RenderState::StencilEnable), 0u);
}

TEST_F(SpriteSceneNodeTest, MaskedSpriteInsideAClippedRegionKeepsTheClip) {
    // The clip: the left half, marked the way scroll areas mark it.
    mRender->clearStencil();
    // The order is fixed: clear, write the clip shape, then switch to testing against it. The 8 x
    // 16 quad marks only the left half.
    mRender->beginStencilWrite();
    auto clip = rendertest::makeQuads(0, 0, 8, 16, kWhite);
    mRender->render(clip.get());
    mRender->endStencilWrite();
    mRender->beginStencilTest();

    ISceneNode root;
    SpriteSceneNode* mask = image(root, "top_half_png", V2(0, 0), V2(1, 1));
    mask->setStencilMode(SpriteSceneNode::StencilMask);
    SpriteSceneNode* masked = image(*mask, "red_png", V2(0, 0), V2(16, 16));
    masked->setStencilMode(SpriteSceneNode::StencilMasked);
    // The clip keeps the left half and the mask the top half, so only the top left quarter may
    // show red. Each of the other two pixels checked fails exactly one of the two conditions.
    draw(root);
    EXPECT_EQ(pixel(2, 2), rgb(kRed)) << "inside clip and mask";
    EXPECT_EQ(pixel(12, 2), 0u) << "inside the mask, outside the clip";
    EXPECT_EQ(pixel(2, 12), 0u) << "inside the clip, outside the mask";

    // The clip is still in force after the tree, over its whole shape.
    auto fill = rendertest::makeQuads(0, 0, 16, 16, kBlue);
    mRender->render(fill.get());
    mRender->flush();
    EXPECT_EQ(pixel(2, 2), rgb(kBlue));
    EXPECT_EQ(pixel(2, 12), rgb(kBlue));
    EXPECT_EQ(pixel(12, 2), 0u);
    EXPECT_EQ(pixel(12, 12), 0u);
    // Closes the test opened above, so the drawing that follows this test is not clipped.
    mRender->endStencilTest();
}

TEST_F(SpriteSceneNodeTest, HitTestCoversTheQuadWithItsEdges) {
    struct Case {
        const char* what;
        float x, y;
        bool hit;
    };
    // The quad spans (2, 3) to (6, 7), and both ends count as hits. The hit area thus includes its
    // right and bottom edge, while the drawn pixels end at (5, 6).
    const Case cases[] = {
        {"top-left corner", 2, 3, true},  {"bottom-right corner", 6, 7, true}, {"inside", 4, 5, true},
        {"left of it", 1, 5, false},      {"below it", 4, 8, false},           {"right of it", 7, 3, false},
    };
    ISceneNode root;
    SpriteSceneNode* node = image(root, "columns_png", V2(2, 3), V2(1, 1));
    root.update(0.0f);
    for (const Case& c : cases) EXPECT_EQ(node->hitTest(c.x, c.y, false), c.hit) << c.what;

    // Turned a quarter about its origin: (x, y) of the quad goes to (-y, x).
    node->setRotation(90);
    // The hit test works on the world transform, so a new rotation counts only after an update.
    root.update(0.0f);
    EXPECT_TRUE(node->hitTest(-1, 4, false));
    EXPECT_FALSE(node->hitTest(4, 4, false));
}

TEST_F(SpriteSceneNodeTest, HitTestRefusesTinyScaleTransparencyAndMissingSprites) {
    ISceneNode root;
    SpriteSceneNode* node = image(root, "columns_png", V2(0, 0), V2(1, 1));
    node->setScaleX(0.00005f);
    root.update(0.0f);
    // The point is the quad's own corner, which hits at normal scale. The refusal therefore comes
    // from the scale and not from a miss.
    EXPECT_FALSE(node->hitTest(0, 0, false)) << "tiny scale";
    node->setScaleX(1);
    node->setColor(QN::Color(255, 255, 255, 0));
    root.update(0.0f);
    EXPECT_FALSE(node->hitTest(1, 1, true)) << "alpha 0 with the alpha test";
    EXPECT_TRUE(node->hitTest(1, 1, false)) << "alpha 0 without it";

    SpriteSceneNode* missing = image(root, "columns_png", V2(0, 0), V2(1, 1));
    // The node already shows an image when the table is not found. The failed load drops that
    // sprite instead of keeping the old picture, and the size falls back to zero.
    missing->loadSprite("strip_lua", "no_such_table");
    EXPECT_FALSE(missing->hasSprite());
    EXPECT_EQ(missing->getSize(), V2(0, 0));
    EXPECT_FALSE(missing->hitTest(1, 1, false));
    draw(root);  // draws nothing and does not fail
}

TEST_F(SpriteSceneNodeTest, BlendModesOutsideTheKnownFourAreClamped) {
    const struct {
        int given;
        // Values are limited to 0 to 3: -3 becomes 0, and 4 and 1000 become 3.
        int kept;
    } cases[] = {{-3, 0}, {0, 0}, {2, 2}, {3, 3}, {4, 3}, {1000, 3}};
    for (const auto& c : cases) {
        ISceneNode root;
        SpriteSceneNode* node = image(root, "white_png", V2(0, 0), V2(1, 1));
        node->setBlendMode(c.given);
        EXPECT_EQ(node->getBlendMode(), c.kept) << c.given;
        // Keys are a second way for a blend mode to reach the node, so the raw value goes in again
        // here. After the update the limited value has to be in the sprite and in its render data
        // as well.
        spriteKey(node, c.given, 0, V2(0, 0), false, 0);
        root.update(0.0f);
        EXPECT_EQ(node->getSprite()->getBlendMode(), c.kept) << c.given;
        EXPECT_EQ(node->getSprite()->getQuadRenderData()->mBlendMode, c.kept) << c.given;
    }
}

TEST_F(SpriteSceneNodeTest, CloneAnimatesTexPosAndKeepsTheFlipBook) {
    ISceneNode root;
    SpriteSceneNode* source = flipBook(root);
    spriteKey(source, 2, 1, V2(0, 0), false, 0);
    spriteKey(source, 2, 1, V2(4, 0), false, 4);
    source->setStencilMode(SpriteSceneNode::StencilMask);
    auto* copy = static_cast<SpriteSceneNode*>(source->clone(&root));
    // The clone owns a sprite of its own. With a shared one, animating either node would change
    // the picture of both.
    ASSERT_NE(copy->getSprite(), source->getSprite());
    EXPECT_EQ(copy->getFrameCount(), 4);
    EXPECT_EQ(copy->getStencilMode(), SpriteSceneNode::StencilMask);
    EXPECT_EQ(copy->getBlendMode(), source->getBlendMode());
    // The offset runs from 0 to 4 over frames 0 to 4, so at frame 2 it is 2. Each node is set to
    // that time separately, which shows that the clone has the keys itself.
    source->setTime(2.0f / 24.0f, false);
    copy->setTime(2.0f / 24.0f, false);
    EXPECT_FLOAT_EQ(source->getTexPos().x, 2.0f);
    EXPECT_FLOAT_EQ(copy->getTexPos().x, 2.0f);
    EXPECT_EQ(copy->getFrameIndex(), 1);
    EXPECT_FLOAT_EQ(copy->getTextureRect().left, source->getTextureRect().left);
}

TEST_F(SpriteSceneNodeTest, StreamCarriesTheFlipBookAndTakesTheSpriteAgain) {
    ISceneNode root;
    SpriteSceneNode* source = flipBook(root);
    source->setBlendMode(2);
    source->setStencilMode(SpriteSceneNode::StencilMasked);
    source->setDistortion(true);
    spriteKey(source, 1, 2, V2(3, 4), true, 6);
    // Moves the source to its key, so that the written values are those of frame 6: index 2 and
    // offset (3, 4).
    source->setFrame(6);
    SpriteSceneNode target;
    streamtest::expectRoundTrip(*source, target);
    EXPECT_EQ(target.getFrameCount(), 4);
    EXPECT_EQ(target.getAnimationFrame(3), 3);
    EXPECT_EQ(target.getFrameIndex(), 2);
    EXPECT_EQ(target.getTexPos(), V2(3, 4));
    EXPECT_EQ(target.getStencilMode(), SpriteSceneNode::StencilMasked);
    ASSERT_TRUE(target.hasSprite()) << "made again from the file and table names";
    EXPECT_EQ(target.getSprite()->getFrameRect(0).right, source->getSprite()->getFrameRect(0).right);
    // An image sprite (package "default") is made from its texture name.
    SpriteSceneNode image, imageCopy;
    image.loadImage("wide_png");
    streamtest::expectRoundTrip(image, imageCopy);
    ASSERT_TRUE(imageCopy.hasSprite());
    EXPECT_EQ(imageCopy.getSprite()->getSize(), V2(100, 50));
}

TEST_F(SpriteSceneNodeTest, NodeDataCarriesTheFlipBookBackAndForth) {
    ISceneNode root;
    SpriteSceneNode* node = flipBook(root);
    node->setBlendMode(2);
    std::unique_ptr<SG::ISceneNodeData> data(node->createNodeData(false));
    auto* sprite = dynamic_cast<SG::SpriteSceneNodeData*>(data.get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->frameCount, 4);
    ASSERT_EQ(sprite->frames.size(), 4u);
    // Frame 2 is the blue column, whose source rectangle begins at texel 2.
    EXPECT_EQ(sprite->frames[2].left, 2.0f);
    // Only the list is shortened, while frameCount in the record stays 4. The node ends with 3
    // frames, so it counts the list and not the field.
    sprite->frames.pop_back();
    // Values from a record are limited like those given directly: 7 becomes 3.
    sprite->blendMode = 7;
    node->applyNodeData(sprite);
    EXPECT_EQ(node->getFrameCount(), 3);
    EXPECT_EQ(node->getBlendMode(), 3);
}

}  // namespace

namespace {

// The same table as an XML description, frames in the other order, so the test can tell
// which one was read.
const char kStripXml[] =
    "<root><strip><Image0 v=\"columns_png\"/><SrcRect0 v0=\"0\" v1=\"3\" v2=\"4\" v3=\"4\"/>"
    "<Size v0=\"4\" v1=\"4\"/><Animation><Frames>"
    "<v0><SrcRect0 v0=\"0\" v1=\"3\" v2=\"4\" v3=\"4\"/></v0><v1><SrcRect0 v0=\"0\" v1=\"2\" v2=\"4\" v3=\"3\"/></v1>"
    "</Frames></Animation></strip></root>";

TEST_F(SpriteSceneNodeTest, RunningGameReadsDescriptionsFromTheXmlCacheBeforeTheLuaTable) {
    // The cached description is looked up under the name of the Lua file with _sxml added, so both
    // versions of strip_lua exist side by side.
    addText("strip_lua_sxml", kStripXml);
    QN::XmlCachedFilesManager cache;
    // Mode 1 turns on reading from the cache. The fixture's TearDown puts the saved mode back, so
    // other tests are not affected.
    SG::runtimeMode = 1;
    ISceneNode root;
    SpriteSceneNode* fromXml = flipBook(root);
    ASSERT_TRUE(fromXml->hasSprite());
    // The Lua table has four frames and begins with column 0. Two frames beginning at texel 3 can
    // only come from the XML.
    EXPECT_EQ(fromXml->getFrameCount(), 2);
    EXPECT_EQ(fromXml->getSrcRect().left, 3.0f);
    // A table the XML lacks still comes from the Lua file.
    addText("other_lua", std::string(kStripSprites) + "other = strip\n");
    addText("other_lua_sxml", "<root/>");
    auto* fromLua = new SpriteSceneNode();
    fromLua->loadSprite("other_lua", "other");
    // Reads only the table's frames 1 to 2. The node counts them from 0, so its frame 0 is the
    // table's frame 1, with the source rectangle starting at texel 1.
    fromLua->readFrameAnimation("other", 1, 2, 1);
    // Placed at x = 8 so that the two books, each four pixels wide, do not overlap and can be
    // checked in one draw.
    fromLua->setPosition(V2(8, 0));
    root.addChild(fromLua, true);
    EXPECT_EQ(fromLua->getFrameCount(), 2) << "frames 1 and 2 only";
    EXPECT_EQ(fromLua->getAnimationFrame(0), 1);
    EXPECT_EQ(fromLua->getSrcRect().left, 1.0f);
    draw(root);
    EXPECT_EQ(pixel(0, 0), rgb(kYellow)) << "frame 0 of the XML book: the last column";
    EXPECT_EQ(pixel(9, 0), rgb(kGreen)) << "frame 0 of the Lua range: the table's frame 1";
}

}  // namespace
