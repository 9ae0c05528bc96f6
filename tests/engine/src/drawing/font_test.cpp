// The bitmap font: glyph slots from the CharList table, skipped codes, spacing, and the
// fatal load paths.
#include <gtest/gtest.h>

#include <string>

#include "fatal_test.h"
#include "drawing/font.h"
#include "drawing/sprite.h"
#include "sprite_fixture.h"
#include "drawing/sprite_manager.h"
#include "text_fixture.h"

namespace {

// Codes 32..126, glyph n at x = 8 n.
const char* const kAsciiFont =
    "Image = \"font2_tga\"\n"
    "CharList = {}\n"
    "for c = 32, 126 do CharList[#CharList + 1] = { c, (c - 32) * 8, 0, 8, 10 } end\n";

// Provides a sprite manager and the font2_image texture for loading fonts without drawing to a
// target. The Font constructor is not handed the manager, yet its sprite comes from it, so the
// manager has to exist before a test builds a font.
class FontLoadTest : public spritetest::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        mSprites = std::make_unique<QN::SpriteManager<QN::Sprite>>();
        texture("font2_image", 1024, 16);
    }
    void TearDown() override {
        // Reverse order of SetUp: the manager goes while the base fixture is still in place. Fonts
        // are locals of the test bodies, so they are already gone by now.
        mSprites.reset();
        SpriteFixture::TearDown();
    }
    std::unique_ptr<QN::SpriteManager<QN::Sprite>> mSprites;
};

TEST_F(FontLoadTest, SlotsAreCountedFromTheFirstCodeOnUnsignedBytes) {
    addFile("ascii_fnt", kAsciiFont);
    QN::Font font("ascii_fnt");
    EXPECT_EQ(font.getFirstCode(), 32);
    EXPECT_EQ(font.getLastCode(), 126);
    // One slot per code from first to last, both included: 126 - 32 + 1 = 95.
    EXPECT_EQ(font.getTableSize(), 95);
    ASSERT_NE(font.getSprite(), nullptr);
    EXPECT_TRUE(mSprites->ownsSprite(font.getSprite()));
    struct Case {
        int code;
        int index;  // -1: skipped
    };
    // The slot is the code minus the first code: 65 - 32 = 33, whose x is 33 * 8 = 264. Codes 31
    // and 127 sit just outside the range, while 200 and 255 would turn negative if the byte were
    // taken as signed.
    const Case cases[] = {{65, 33}, {32, 0}, {126, 94}, {200, -1}, {31, -1}, {0, -1}, {255, -1}, {127, -1}};
    for (const Case& c : cases) {
        const QN::Font::Glyph* glyph = font.getGlyph(static_cast<uint8_t>(c.code));
        if (c.index < 0) {
            EXPECT_EQ(glyph, nullptr) << c.code;
            continue;
        }
        ASSERT_NE(glyph, nullptr) << c.code;
        EXPECT_EQ(glyph->index, c.index) << c.code;
        EXPECT_EQ(glyph->x, static_cast<float>(c.index * 8)) << c.code;
        EXPECT_EQ(glyph->width, 8.0f);
    }
}

TEST_F(FontLoadTest, EntriesOfOtherThanFiveNumbersAreSkippedAndGapsStayEmpty) {
    addFile("gaps_fnt",
            "Image = \"x\"\n"
            "CharList = { { 65, 1, 2, 3, 4 }, { 66, 1, 2, 3 }, { 67, \"a\", 2, 3, 4 }, 7, { 69, 5, 6, 7, 8 } }\n");
    QN::Font font("gaps_fnt");
    EXPECT_EQ(font.getFirstCode(), 65);
    // The table spans 65 to 69, so it has five slots although only A and E are filled. B has four
    // numbers, C holds a string, the bare 7 is no table, and D is not listed; their slots answer
    // null.
    EXPECT_EQ(font.getTableSize(), 5);
    EXPECT_NE(font.getGlyph('A'), nullptr);
    EXPECT_EQ(font.getGlyph('B'), nullptr);
    EXPECT_EQ(font.getGlyph('C'), nullptr);
    EXPECT_EQ(font.getGlyph('D'), nullptr);
    ASSERT_NE(font.getGlyph('E'), nullptr);
    EXPECT_EQ(font.getGlyph('E')->height, 8.0f);
}

TEST_F(FontLoadTest, AnEmptyCharListLoadsWithoutGlyphs) {
    addFile("empty_fnt", "Image = \"x\"\nCharList = {}\n");
    QN::Font font("empty_fnt");
    EXPECT_EQ(font.getTableSize(), 0);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int c = 0; c < 256; ++c) EXPECT_EQ(font.getGlyph(static_cast<uint8_t>(c)), nullptr);
    font.drawText(QN::Vector2<float>(0, 0), "abc", 1.0f, QN::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

// Each broken font file is fatal with what is wrong and where.
TEST_F(FontLoadTest, BrokenFontFilesAreFatal) {
    struct Case {
        const char* what;
        const char* text;  // null: no file
        const char* description;  // a pattern
    };
    // The descriptions are regular expressions, so literal parentheses are escaped, and [^\n]*
    // stands for whatever Lua prints before the line number. The repeated code fails because two
    // entries need a last code above the first, and 65 to 65 does not rise.
    const Case cases[] = {
        {"missing file", nullptr, "Failed to load font broken_fnt: broken_fnt: the file cannot be read"},
        {"no Image", "CharList = {}\n", "Font broken_fnt: no string \"Image\""},
        {"Image not a string", "Image = {}\nCharList = {}\n", "Font broken_fnt: no string \"Image\""},
        {"no CharList", "Image = \"x\"\n", "Font broken_fnt: no table \"CharList\""},
        {"codes out of order", "Image = \"x\"\nCharList = { { 66, 0, 0, 1, 1 }, { 65, 0, 0, 1, 1 } }\n",
         "Font broken_fnt: the 2 codes of \"CharList\" do not rise from its first \\(66\\) to its last \\(65\\)"},
        {"code repeated", "Image = \"x\"\nCharList = { { 65, 0, 0, 1, 1 }, { 65, 0, 0, 1, 1 } }\n",
         "Font broken_fnt: the 2 codes of \"CharList\" do not rise from its first \\(65\\) to its last \\(65\\)"},
        {"not Lua", "Image = = 1\n", "Failed to load font broken_fnt: [^\n]*:1: unexpected symbol near '='"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The missing-file case has to stay first: it relies on broken_fnt not having been added
        // yet, whereas each later case puts new text under that same name.
        if (c.text != nullptr) addFile("broken_fnt", c.text);
        QN_EXPECT_FATAL(QN::Font font("broken_fnt"),
                        std::string("Description:\n  ") + c.description + "\n\nFile:\n  font.cpp");
    }
}

// Tests that check real pixels: text is drawn between begin() and finish(), then row(y) gives one
// line of the target as a string of 0 and 1.
class FontDrawTest : public texttest::TextRenderFixture {};

TEST_F(FontDrawTest, GlyphsKeepTheirSizeWhileSpacingScalesTheAdvance) {
    if (IsSkipped()) return;
    whiteAtlas("font2_image", 8, 8);
    // A is 2 wide and B is 1 wide, both 2 high, so the widths can be told apart in the rows.
    addFile("tiny_fnt", "Image = \"x\"\nCharList = { { 65, 0, 0, 2, 2 }, { 66, 0, 0, 1, 2 } }\n");
    QN::Font font("tiny_fnt");
    const QN::Color white(1.0f, 1.0f, 1.0f, 1.0f);
    begin();
    font.drawText(QN::Vector2<float>(1, 1), "AAB", 1.0f, white);
    // Spacing 2 doubles the advance of A from 2 to 4 but not its width: the glyphs start at x = 1,
    // 5 and 9, against 1, 3 and 5 with spacing 1.
    font.drawText(QN::Vector2<float>(1, 4), "AAB", 2.0f, white);
    // Bytes 200 and 31 have no glyph: they are left out and do not move the pen.
    font.drawText(QN::Vector2<float>(1, 7), "A\xC8\x1F" "AB", 1.0f, white);
    // The literal above is split in two because a hex escape takes in all hex digits after it, and
    // the letters A and B would count as such.
    font.drawText(QN::Vector2<float>(1, 10), "", 1.0f, white);
    finish();
    EXPECT_EQ(row(1), "0111110000000000");
    EXPECT_EQ(row(2), "0111110000000000");
    // Glyphs starting at y = 1 cover rows 1 and 2 only, so this row stays blank before the next
    // text at y = 4.
    EXPECT_EQ(row(3), "0000000000000000");
    EXPECT_EQ(row(4), "0110011001000000");
    EXPECT_EQ(row(7), "0111110000000000");
    EXPECT_EQ(row(10), "0000000000000000");
}

}  // namespace
