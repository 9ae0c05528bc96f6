// Subtitle tracks: the box on the workspace, entry times, translations, fonts, the layout
// of texts taller than the box, pixels on the offscreen device and ownership on moves.
#include "video/subtitles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "foundation/engine_allocators.h"
#include "text_fixture.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "data_readers/xml_data_reader.h"

namespace {

using V2 = QN::Vector2<float>;

// 'a' 2 x 2 with an advance of 2, ' ' 1 wide without ink.
const char* const kFontFile = "Image = \"pix\"\nCharList = { { 97, 0, 0, 2, 2 }, { 32, 2, 0, 1, 2 } }\n";

// Builds one numbered element, for example <v0> with its begin, end and text. The text is a key
// for the translations, not what appears on the screen.
std::string entry(int index, float beg, float end, const char* key) {
    const std::string v = "v" + std::to_string(index);
    return "<" + v + "><beg v=\"" + std::to_string(beg) + "\"/><end v=\"" + std::to_string(end) +
           "\"/><text v=\"" + key + "\"/></" + v + ">";
}

// Names a preset by file and table; this is put in front of the subtitles when a track should use
// it.
const char* const kPresetProperties =
    "<FontProperties><FontPresetFile v=\"font_presets_lua\"/><FontPresetTable v=\"subtitle\"/></FontProperties>";

// Sets up fonts, a preset and translations for a track that is drawn on a 16 x 16 target and
// checked pixel by pixel. The translated texts use just "a" and the space, the two characters the
// font has.
class SubtitlesTest : public texttest::TextRenderFixture {
protected:
    void SetUp() override {
        TextRenderFixture::SetUp();
        // A skip in the base's SetUp only returns from that function, so it has to be asked for
        // here before anything the base would have made is used.
        if (IsSkipped()) return;
        mAllocators.createAllocators();
        whiteAtlas("pix", 16, 16, 2, 3);
        // Both names get the same content, so a test tells the fonts apart by name, not by their
        // pixels.
        addFile("system_font_fnt", kFontFile);
        addFile("pix_fnt", kFontFile);
        // Left and top aligned, red, word wrap off (the track turns it on).
        addFile("font_presets_lua",
                "subtitle = { font = \"pix_fnt\", halign = 0, valign = 0, wordWrap = 0, color = { 255, 0, 0, 255 } }\n");
        addFile("strings_xml",
                "<root><string><text>ONE</text><translate>aa</translate></string>"
                "<string><text>TWO</text><translate>a</translate></string>"
                "<string><text>THREE</text><translate>aaa</translate></string>"
                "<string><text>TALL</text><translate>aaaa aaaa</translate></string></root>");
        mFonts = std::make_unique<QN::UIFontManager>();
        mTexts = std::make_unique<QN::TextManager>();
        mTexts->loadFile("strings_xml", "default");
    }
    void TearDown() override {
        // The track goes first, because it holds a reference to a font that it must give back
        // while the font manager still exists.
        mTrack.clear();
        mTexts.reset();
        mFonts.reset();
        TextRenderFixture::TearDown();
    }
    // Loads a track from a movie element holding `inner`.
    void loadTrack(const std::string& inner, QN::Subtitles& track) {
        static int serial = 0;
        // The counter is static and so runs on across tests: each load gets a file name of its own
        // and cannot meet the content of an earlier one.
        const std::string name = "movie" + std::to_string(++serial) + "_xml";
        addFile(name, "<root><Movie>" + inner + "</Movie></root>");
        QN::XmlDataReader reader;
        ASSERT_TRUE(reader.load(name.c_str(), "default"));
        // The track reads from the table that is open, so the reader has to stand on the movie
        // element before load().
        ASSERT_TRUE(reader.openTable("Movie"));
        EXPECT_EQ(track.load(reader), 0);
    }
    void drawAt(float seconds) {
        // A frame stays open after drawing so that its pixels can be read. The next call, if there
        // is one, closes it before beginning its own.
        if (mFrameBegun) mRender->endScene();
        mRender->beginFrame();
        mFrameBegun = true;
        // The glyph images have to be on the device before the text that uses them is drawn.
        mTextures->uploadTextures();
        mTrack.setTime(seconds);
        mTrack.render();
        // Sends the collected drawing to the device; the tests read the pixels right after this.
        mRender->flush();
    }

    QN::EngineAllocators mAllocators;
    std::unique_ptr<QN::UIFontManager> mFonts;
    std::unique_ptr<QN::TextManager> mTexts;
    QN::Subtitles mTrack;
    bool mFrameBegun = false;
};

TEST_F(SubtitlesTest, BoxIsTwoThirdsWideCentredOnTheWorkspaceBottom) {
    if (IsSkipped()) return;
    mFiles.add("/config.lua", rendertest::configText(1024, 768));
    mConfig.reset();
    // Made only after the new file is in place and the old manager is gone, so that the box is
    // worked out for 1024 x 768 and not for the small default workspace.
    mConfig = std::make_unique<QN::ConfigManager>();
    loadTrack("<Subtitles>" + entry(0, 0, 1, "ONE") + entry(1, 1, 2, "NO_SUCH_KEY") + "</Subtitles>", mTrack);
    // The width is 1024 * 2 / 3 = 682.67, which leaves (1024 - 682.67) / 2 = 170.67 on each side.
    // The height of 96 is an eighth of 768, and 768 - 96 = 672 puts the box on the bottom edge.
    EXPECT_NEAR(mTrack.getBoxSize().x, 682.6667f, 1e-3f);
    EXPECT_FLOAT_EQ(mTrack.getBoxSize().y, 96.0f);
    EXPECT_NEAR(mTrack.getBoxPosition().x, 170.6667f, 1e-3f);
    EXPECT_FLOAT_EQ(mTrack.getBoxPosition().y, 672.0f);
    // Without "FontProperties" the system font serves, with one reference of the track's.
    EXPECT_FALSE(mTrack.usesPreset());
    ASSERT_NE(mTrack.getFont(), nullptr);
    EXPECT_EQ(mTrack.getFont()->getName(), "system_font_fnt");
    EXPECT_EQ(mTrack.getFont()->getRefCount(), 1);
    ASSERT_EQ(mTrack.getEntryCount(), 2u);
    EXPECT_EQ(mTrack.getEntry(0).text, u"aa");
    // An entry with an unknown key is kept with its times and shows the error text.
    EXPECT_EQ(mTrack.getEntry(1).text, u"!ERROR!");
    EXPECT_FLOAT_EQ(mTrack.getEntry(1).beg, 1.0f);
    EXPECT_FLOAT_EQ(mTrack.getEntry(1).end, 2.0f);

    // Loading again starts over: the old entries and the font's reference are gone.
    loadTrack(kPresetProperties, mTrack);
    EXPECT_EQ(mTrack.getEntryCount(), 0u);
    EXPECT_EQ(mFonts->getFontCount(), 1u);  // the system font went with its last reference
    ASSERT_NE(mTrack.getFont(), nullptr);
    EXPECT_EQ(mTrack.getFont()->getName(), "pix_fnt");
    EXPECT_TRUE(mTrack.usesPreset());
    // The preset file says 0; the track has switched the wrapping on in its own copy of the
    // preset.
    EXPECT_TRUE(mTrack.getPreset().wordWrap);
    mTrack.clear();
    EXPECT_EQ(mFonts->getFontCount(), 0u);
}

TEST_F(SubtitlesTest, FirstEntryInFileOrderCoveringTheTimeIsShown) {
    if (IsSkipped()) return;
    // (0, 2) and (2, 4) are adjacent; (3, 5) overlaps the second.
    loadTrack("<Subtitles>" + entry(0, 0, 2, "ONE") + entry(1, 2, 4, "TWO") + entry(2, 3, 5, "THREE") +
                  "</Subtitles>",
              mTrack);
    // An entry covers its begin but not its end: at 2.0 the first is over and the second shows. At
    // 3.5 two entries match and the earlier one in the file wins, so the third has to wait until
    // 4.0. -1 means that none is shown.
    const struct {
        float time;
        int entry;
    } cases[] = {{-0.5f, -1}, {0.0f, 0}, {1.999f, 0}, {2.0f, 1}, {3.5f, 1}, {4.0f, 2}, {4.999f, 2}, {5.0f, -1}};
    for (const auto& c : cases) {
        mTrack.setTime(c.time);
        EXPECT_EQ(mTrack.findCurrentEntry(), c.entry) << c.time;
    }
}

TEST_F(SubtitlesTest, DrawsWhiteCentredWithoutPresetAndInThePresetOtherwise) {
    if (IsSkipped()) return;
    // The 16 x 16 workspace: box (2.67, 14) of 10.67 x 2.
    loadTrack("<Subtitles>" + entry(0, 0, 1, "ONE") + "</Subtitles>", mTrack);
    drawAt(0.5f);
    EXPECT_EQ(row(13), "0000000000000000");
    // "aa" is 2 * 2 = 4 pixels wide. Centred in the box it starts at 2.67 + (10.67 - 4) / 2 = 6,
    // so columns 6 to 9 are lit.
    EXPECT_EQ(row(14), "0000001111000000");
    EXPECT_EQ(row(15), "0000001111000000");
    EXPECT_EQ(pixel(6, 15), 0xFFFFFFu);
    // Past its end nothing is drawn.
    drawAt(1.0f);
    EXPECT_EQ(row(14), "0000000000000000");

    loadTrack(kPresetProperties + std::string("<Subtitles>") + entry(0, 0, 1, "ONE") + "</Subtitles>", mTrack);
    drawAt(0.0f);
    // The preset aligns to the left, so the text starts at the box edge, 2.67, which lands on
    // column 3.
    EXPECT_EQ(row(14), "0001111000000000");
    EXPECT_EQ(pixel(3, 14), 0xFF0000u);
}

TEST_F(SubtitlesTest, TallTextGrowsUpwardsFromTheBoxBottom) {
    if (IsSkipped()) return;
    // Two lines of 2 pixels in a box 2 high: the layout is 4 high and starts 2 above the box.
    loadTrack(kPresetProperties + std::string("<Subtitles>") + entry(0, 0, 1, "TALL") + "</Subtitles>", mTrack);
    // The layout is looked at after a draw, since that is when it has been worked out. A word is 4
    // * 2 = 8 wide and both with the space 17, more than the box's 10.67, so the text breaks into
    // two lines.
    drawAt(0.0f);
    const QN::Subtitles::Entry& tall = mTrack.getEntry(0);
    EXPECT_TRUE(tall.laidOut);
    EXPECT_FLOAT_EQ(tall.layoutSize.y, 4.0f);
    // The bottom edge stays at 16 and the height is taken upwards from it: 16 - 4 = 12, above the
    // box's own top at 14.
    EXPECT_FLOAT_EQ(tall.layoutPosition.y, 12.0f);
    EXPECT_FLOAT_EQ(tall.layoutSize.x, mTrack.getBoxSize().x);
    EXPECT_EQ(row(11), "0000000000000000");
    EXPECT_EQ(row(12), "0001111111100000");
    EXPECT_EQ(row(14), "0001111111100000");
    EXPECT_EQ(row(15), "0001111111100000");
}

TEST_F(SubtitlesTest, TrackWithoutEntriesDrawsNothingAndMovesHandOverOwnership) {
    if (IsSkipped()) return;
    // An element with neither font properties nor subtitles still loads without an error, as
    // loadTrack checks.
    loadTrack("", mTrack);
    EXPECT_EQ(mTrack.getEntryCount(), 0u);
    drawAt(0.0f);
    for (int y = 0; y < rendertest::kSize; ++y) EXPECT_EQ(row(y), "0000000000000000") << y;

    loadTrack(kPresetProperties + std::string("<Subtitles>") + entry(0, 0, 1, "ONE") + "</Subtitles>", mTrack);
    QN::UIFont* font = mTrack.getFont();
    // The font pointer and the entries change hands, and the source is left empty. No reference is
    // added on the way, so the count stays at 1.
    QN::Subtitles moved(std::move(mTrack));
    EXPECT_EQ(moved.getFont(), font);
    EXPECT_EQ(moved.getEntryCount(), 1u);
    EXPECT_EQ(mTrack.getFont(), nullptr);
    EXPECT_EQ(mTrack.getEntryCount(), 0u);
    EXPECT_EQ(font->getRefCount(), 1);
    QN::Subtitles other;
    // Move assignment follows the same rule as the constructor, here into a track that held
    // nothing before.
    other = std::move(moved);
    EXPECT_EQ(other.getFont(), font);
    EXPECT_EQ(moved.getFont(), nullptr);
    // Clearing the emptied tracks gives nothing back twice.
    mTrack.clear();
    moved.clear();
    EXPECT_EQ(font->getRefCount(), 1);
    // Only the last owner gives the reference back, and with it the font leaves the manager.
    other.clear();
    EXPECT_EQ(mFonts->getFontCount(), 0u);
}

}  // namespace
