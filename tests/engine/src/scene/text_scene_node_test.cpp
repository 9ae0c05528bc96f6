// Text scene nodes: fields, tracks in normal and preset mode, localised text, UTF-8
// narrow text, node data, and their pixels on the offscreen device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/engine_allocators.h"
#include "node_stream_check.h"
#include "scene/frame_data.h"
#include "scene/scene_globals.h"
#include "scene/scene_node_data.h"
#include "scene/text_scene_node.h"
#include "text_fixture.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

namespace {

using V2 = QN::Vector2<float>;

// Answers how many values the named track is bound to. The three casts cover the element types of
// the text tracks; a missing track and a track of another type both give 0, so only a nonzero
// answer proves that the track exists.
size_t targetsOf(SG::ISceneNode& node, const char* name) {
    SG::SceneNodeAnimation::IContainer* track = node.getAnimation()->findTrack(name);
    if (track == nullptr) return 0;
    if (auto* v = dynamic_cast<SG::SceneNodeAnimation::Container<V2>*>(track)) return v->getTargetCount();
    if (auto* f = dynamic_cast<SG::SceneNodeAnimation::Container<float>*>(track)) return f->getTargetCount();
    if (auto* i = dynamic_cast<SG::SceneNodeAnimation::Container<int32_t>*>(track)) return i->getTargetCount();
    return 0;
}

// A misspelled name here would still pass the checks for 0 targets and fail just those for 1, so
// keep the names equal to the node's track names.
const char* const kTextTracks[] = {"textArea", "maxChar", "xcoeff", "ycoeff", "halign", "valign", "clipLT", "clipRB"};

class TextSceneNodeTest : public texttest::TextRenderFixture {
protected:
    explicit TextSceneNodeTest(int size = rendertest::kSize) : TextRenderFixture(size) {}

    void SetUp() override {
        // The mode is a global, so it is saved before anything can skip the test: TearDown runs
        // after a skip as well and writes the saved value back.
        mSavedRuntimeMode = SG::runtimeMode;
        SG::runtimeMode = 0;
        TextRenderFixture::SetUp();
        if (IsSkipped()) return;
        mAllocators.createAllocators();
        whiteAtlas("pix", 16, 16, 2, 3);
        // 'a' 2 x 2, ' ' 1 wide (no ink), 'e' with an acute accent 1 x 2.
        addFile("pix_fnt", "Image = \"pix\"\nCharList = { { 97, 0, 0, 2, 2 }, { 32, 2, 0, 1, 2 }, { 0xE9, 4, 0, 1, 2 } }\n");
        // 'a' 5 x 12, all ink.
        addFile("tall_fnt", "Image = \"pix\"\nCharList = { { 97, 4, 0, 5, 12 } }\n");
        // label has no ycoeff, which lets a test see that an absent field keeps its value;
        // notATable exists but is a number, the other way for a preset lookup to fail.
        addFile("font_presets_lua",
                "label = { halign = 2, valign = 1, xcoeff = 0.2, wordWrap = 1, color = { 255, 0, 0, 255 } }\n"
                "notATable = 5\n");
        addFile("strings_xml",
                "<root><string><text>KEY_ONE</text><translate>aa</translate></string>"
                "<string><text>KEY_TWO</text><translate>aaaa</translate></string></root>");
        mFonts = std::make_unique<QN::UIFontManager>();
        mTexts = std::make_unique<QN::TextManager>();
        mTexts->loadFile("strings_xml", "default");
        mRender->beginFrame();
    }
    void TearDown() override {
        // The managers are dropped by hand, in the reverse order of their creation, because as
        // members they would otherwise outlive the base TearDown.
        mTexts.reset();
        mFonts.reset();
        TextRenderFixture::TearDown();
        SG::runtimeMode = mSavedRuntimeMode;
    }
    // Textures are uploaded before the tree is drawn, and flush comes last so that the glyphs are
    // on the surface before a test reads pixels. The zero time step updates the nodes without
    // moving any animation forward.
    void draw(SG::ISceneNode& root) {
        mTextures->uploadTextures();
        root.update(0.0f);
        root.renderTree();
        mRender->flush();
    }

    QN::EngineAllocators mAllocators;
    std::unique_ptr<QN::UIFontManager> mFonts;
    std::unique_ptr<QN::TextManager> mTexts;
    int mSavedRuntimeMode = 0;
};

TEST_F(TextSceneNodeTest, NewNodeFieldsTracksAndRecords) {
    if (IsSkipped()) return;
    SG::TextSceneNode node("pix_fnt", u"aa");
    EXPECT_EQ(node.getType(), 4);
    ASSERT_NE(node.getFont(), nullptr);
    EXPECT_EQ(node.getFont()->getRefCount(), 1);
    EXPECT_EQ(node.getFileName(), "pix_fnt");
    EXPECT_EQ(node.getSize(), V2(64, 64));
    node.setTextArea(V2(10, 4));
    EXPECT_EQ(node.getSize(), V2(10, 4));
    EXPECT_TRUE(node.getPixelSnap());
    EXPECT_EQ(node.getMaxChar(), -1);
    EXPECT_TRUE(node.isLayoutDirty());
    for (const char* track : kTextTracks) EXPECT_EQ(targetsOf(node, track), 1u) << track;
    // Normal mode set again binds nothing twice.
    node.setUsePreset(false);
    node.setUsePreset(false);
    for (const char* track : kTextTracks) EXPECT_EQ(targetsOf(node, track), 1u) << track;

    std::unique_ptr<SG::ISceneNodeData> data(node.createNodeData(false));
    auto* text = dynamic_cast<SG::TextSceneNodeData*>(data.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getDataSize(), 175);
    // Two 2-byte units and a 2-byte terminator make 6; the preset name is empty, so its 1 byte is
    // the terminator alone.
    EXPECT_EQ(text->textBytes, 6);
    EXPECT_EQ(text->presetBytes, 1);
    EXPECT_EQ(text->text, u"aa");
    // A captured key frame holds the text values, and its frame record reads them back.
    node.setMaxChar(7);
    node.setClipRB(V2(3, 4));
    node.captureKeyFrame(5);
    std::unique_ptr<SG::IFrameData> frame(node.createFrameData(5, false));
    auto* textFrame = dynamic_cast<SG::TextFrameData*>(frame.get());
    ASSERT_NE(textFrame, nullptr);
    EXPECT_EQ(textFrame->getDataSize(), 168);
    EXPECT_EQ(textFrame->maxChar, 7);
    EXPECT_EQ(textFrame->textArea, V2(10, 4));
    EXPECT_EQ(textFrame->clipRB, V2(3, 4));

    // A font file that is nowhere leaves the font as it was.
    QN::UIFont* before = node.getFont();
    node.setFont("missing_fnt");
    EXPECT_EQ(node.getFont(), before);
    EXPECT_EQ(node.getFileName(), "pix_fnt");
}

TEST_F(TextSceneNodeTest, StreamRoundTripInBothModes) {
    if (IsSkipped()) return;
    for (bool preset : {false, true}) {
        SCOPED_TRACE(preset);
        SG::TextSceneNode source("pix_fnt", u"a\u00E9a");
        source.setWordWrap(true);
        source.setClipLT(V2(1, 2));
        source.setMaxChar(3);
        source.setHAlign(2);
        source.setStencil(true);
        source.setPreset("label", preset);
        source.captureKeyFrame(4);
        // The target starts with no font and no text, so the text and preset name below can only
        // have come through the stream.
        SG::TextSceneNode target("", u"");
        streamtest::expectRoundTrip(source, target);
        EXPECT_EQ(target.getText(), u"a\u00E9a");
        EXPECT_EQ(target.getPresetName(), "label");
        EXPECT_EQ(target.getUsePreset(), preset);
        EXPECT_EQ(target.getClipLT(), V2(1, 2));
        EXPECT_TRUE(target.getStencil());
        EXPECT_TRUE(target.isLayoutDirty());
        // In normal mode the font is taken again by its file name.
        EXPECT_EQ(target.getFont() != nullptr, !preset);
        for (const char* track : kTextTracks) EXPECT_EQ(targetsOf(target, track), preset ? 0u : 1u) << track;
    }
}

TEST_F(TextSceneNodeTest, PresetModeReadsItsTableOrFallsBackToTheTracks) {
    if (IsSkipped()) return;
    SG::TextSceneNode node("pix_fnt", u"aa");
    node.setPreset("label", true);
    EXPECT_TRUE(node.getUsePreset());
    EXPECT_EQ(node.getHAlign(), 2);
    EXPECT_EQ(node.getVAlign(), 1);
    EXPECT_FLOAT_EQ(node.getXCoeff(), 0.2f);
    EXPECT_EQ(node.getYCoeff(), 0.0f);  // missing: left as it was
    EXPECT_TRUE(node.getWordWrap());
    EXPECT_EQ(node.getColor().argb, QN::Color(255, 0, 0, 255).argb);
    // Preset mode unbinds all eight tracks, so key frames have no target through which to
    // overwrite the values of the table.
    for (const char* track : kTextTracks) EXPECT_EQ(targetsOf(node, track), 0u) << track;

    // The first name holds a number and the second is absent. Both turn normal mode back on: the
    // first pass binds the tracks again after preset mode, the second starts from normal mode and
    // must still find one target, not two.
    for (const char* name : {"notATable", "noSuchTable"}) {
        node.setPreset(name, true);
        EXPECT_FALSE(node.getUsePreset()) << name;
        for (const char* track : kTextTracks) EXPECT_EQ(targetsOf(node, track), 1u) << name << " " << track;
    }
    // A clone of a preset node reads its preset again and keeps its tracks unbound.
    node.setPreset("label", true);
    std::unique_ptr<SG::ISceneNode> copy(node.clone(nullptr));
    auto* text = static_cast<SG::TextSceneNode*>(copy.get());
    EXPECT_TRUE(text->getUsePreset());
    EXPECT_EQ(text->getFont(), node.getFont());
    // The clone shares the font object and holds a reference of its own, next to the one of the
    // source node.
    EXPECT_EQ(node.getFont()->getRefCount(), 2);
    for (const char* track : kTextTracks) EXPECT_EQ(targetsOf(*copy, track), 0u) << track;
}

TEST_F(TextSceneNodeTest, NarrowTextIsUtf8) {
    if (IsSkipped()) return;
    SG::TextSceneNode node("pix_fnt", u"");
    // C3 A9 is the two-byte UTF-8 form of U+00E9, so three bytes become two UTF-16 units.
    // setWideText below stores its text unconverted.
    node.setText("a\xC3\xA9");
    EXPECT_EQ(node.getText(), u"a\u00E9");
    node.setWideText(u"x");
    EXPECT_EQ(node.getText(), u"x");
}

TEST_F(TextSceneNodeTest, DrawsItsTextWithLimitClipAndTranslation) {
    if (IsSkipped()) return;
    SG::ISceneNode root;
    // The nodes stand 3 rows apart and the glyphs are 2 high, so each row read below shows a
    // single node. Here 2 + 2 + 1 + 2 pixels give 1111 0 11, the space advancing without ink.
    auto* plain = new SG::TextSceneNode("pix_fnt", u"aa a");
    plain->setPosition(V2(0, 0));
    root.addChild(plain, true);
    auto* limited = new SG::TextSceneNode("pix_fnt", u"aaaaaa");
    limited->setPosition(V2(0, 3));
    limited->setMaxChar(3);
    root.addChild(limited, true);
    auto* clipped = new SG::TextSceneNode("pix_fnt", u"aaaaaa");
    clipped->setPosition(V2(4, 6));
    clipped->setClipping(true);
    // The clip corners are relative to the node at x = 4. Unclipped, the six glyphs would light 4
    // to 15; the right edge at 4 + 5 = 9 leaves 4 to 8 and cuts the third glyph in half. The -10
    // corner leaves the left and top open.
    clipped->setClipLT(V2(-10, -10));
    clipped->setClipRB(V2(5, 10));  // x below 9
    root.addChild(clipped, true);
    auto* localized = new SG::TextSceneNode("pix_fnt", u"KEY_ONE");
    localized->setPosition(V2(0, 9));
    localized->setLocalized(true);
    root.addChild(localized, true);
    auto* accented = new SG::TextSceneNode("pix_fnt", u"");
    // The literal is split because a hex escape takes every hex digit that follows it: unsplit,
    // the letter a would join the A9.
    accented->setText("\xC3\xA9" "a");
    accented->setPosition(V2(0, 12));
    root.addChild(accented, true);
    draw(root);
    EXPECT_EQ(row(0), "1111011000000000");
    EXPECT_EQ(row(3), "1111110000000000");
    EXPECT_EQ(row(6), "0000111110000000");
    EXPECT_EQ(row(9), "1111000000000000");
    EXPECT_EQ(row(12), "1110000000000000");
    EXPECT_EQ(localized->getDisplayText(), u"aa");
    EXPECT_FALSE(localized->isLayoutDirty());

    // Another key: the next draw shows its translation.
    localized->setWideText(u"KEY_TWO");
    mRender->endScene();
    mRender->beginFrame();
    draw(root);
    EXPECT_EQ(row(9), "1111111100000000");
}

// A canvas wide enough for the tall glyphs at (10, 20).
class TextSceneNodeTransformTest : public TextSceneNodeTest {
protected:
    // 32 is the least size that holds the cases below: the scaled run ends at x = 30 and the
    // glyphs at y = 32, the last row being 31.
    TextSceneNodeTransformTest() : TextSceneNodeTest(32) {}

    // The lit pixels of the whole canvas, rows top first.
    std::vector<std::string> litRows() {
        std::vector<uint32_t> out;
        EXPECT_TRUE(device().readPixels(mRender->getFrameSurface(), 0, 0, mSize, mSize, out));
        std::vector<std::string> rows(static_cast<size_t>(mSize), std::string(static_cast<size_t>(mSize), '0'));
        for (size_t i = 0; i < out.size(); ++i) {
            // The top byte is masked off, so a pixel counts as lit by its colour alone. Index i
            // maps to row i / size and column i % size: with size 32, i = 650 is row 20, column
            // 10.
            if ((out[i] & 0x00FFFFFFu) != 0) rows[i / static_cast<size_t>(mSize)][i % static_cast<size_t>(mSize)] = '1';
        }
        return rows;
    }
    // Lit exactly inside [left, right) x [top, bottom).
    static std::vector<std::string> block(int size, int left, int top, int right, int bottom) {
        std::vector<std::string> rows(static_cast<size_t>(size), std::string(static_cast<size_t>(size), '0'));
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '1';
        }
        return rows;
    }
};

// The glyphs go through the node's world matrix: turned, they lie along the turned run;
// scaled, each glyph is as wide as the scale makes it, the run with no gaps.
TEST_F(TextSceneNodeTransformTest, GlyphsTurnAndScaleWithTheNode) {
    if (IsSkipped()) return;
    struct Case {
        const char* name;
        float degrees;
        float scaleX;
        int left, top, right, bottom;  // the lit block
    };
    // Two glyphs of 5 x 12 make a 10 x 12 run: from (10, 20) it ends at (20, 32). Scaled by 2 in
    // x, the run is 20 wide and ends at 30, the height unchanged.
    const Case cases[] = {
        {"upright", 0.0f, 1.0f, 10, 20, 20, 32},
        // The 12 units of height point left of x = 10, the 10 of the run go down from y = 20.
        {"turned 90 degrees", 90.0f, 1.0f, 0, 20, 10, 30},
        {"scaled 2 in x", 0.0f, 2.0f, 10, 20, 30, 32},
    };
    for (const Case& c : cases) {
        SG::ISceneNode root;
        auto* text = new SG::TextSceneNode("tall_fnt", u"aa");
        text->setPosition(V2(10, 20));
        text->setRotation(c.degrees);
        text->setScaleX(c.scaleX);
        root.addChild(text, true);
        // This closes the frame begun by SetUp or by the case before, so that its pixels do not
        // stay lit; the comparison covers the whole canvas and would count them.
        mRender->endScene();
        mRender->beginFrame();
        draw(root);
        EXPECT_EQ(litRows(), block(mSize, c.left, c.top, c.right, c.bottom)) << c.name;
    }
}

}  // namespace
