// UI fonts: code table, metrics, layout rules, level choice, presets and the font
// manager's sharing; pixels of laid-out text on the offscreen device.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "foundation/config_manager.h"
#include "drawing/fast_sprite.h"
#include "fatal_test.h"
#include "memory_files.h"
#include "render_system_fixture.h"
#include "text_fixture.h"
#include "texture_fixture.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

namespace {

using Line = QN::UIFont::Line;

// 'a' and ' ' 5 wide, U+3042 and U+3002 10 wide, 'b' the tallest, a surrogate pair's two
// halves mapped to glyphs of their own; level 1 at twice the texels.
const char* const kFont =
    "Image = \"ui_atlas\"\n"
    "MIP1 = \"ui_atlas_2x\"\n"
    "MIP1Scale = 2\n"
    "CharList = { { 97, 0, 0, 5, 12 }, { 32, 5, 0, 5, 12 }, { 0x3042, 10, 0, 10, 12 }, { 0x3002, 20, 0, 10, 12 },\n"
    "             { 0xD83D, 30, 0, 5, 12 }, { 0xDE00, 35, 0, 5, 12 }, { 98, 40, 0, 3, 20 } }\n"
    "CharList1 = { { 97, 0, 0, 10, 24 }, { 32, 10, 0, 10, 24 }, { 0x3042, 20, 0, 20, 24 }, { 0x3002, 40, 0, 20, 24 },\n"
    "              { 0xD83D, 60, 0, 10, 24 }, { 0xDE00, 70, 0, 10, 24 }, { 98, 80, 0, 6, 40 },\n"
    "              { 99, 0, 0, 1, 1 }, { 100, 0, 0, 1, 1 } }\n";

// Only the language varies between calls; the platform stays a 16 x 16 one with no directories of
// its own.
std::string configWithLanguage(const char* language) {
    return "config = { platforms = { { name = \"pc\", directories = {}, resolution = { 16, 16 } } }, "
           "currentPlatform = \"pc\", currentLanguage = \"" + std::string(language) + "\" }";
}

// Fonts are built from Lua text held in memory. The language in the config affects line breaking,
// so a test that needs another one calls useLanguage() before it makes its font.
class UIFontTest : public ::testing::Test {
protected:
    void SetUp() override { useLanguage("en"); }
    void useLanguage(const char* language) {
        // The old config goes first, then the file is replaced, and only then is a new one made to
        // read it.
        mConfig.reset();
        mFiles.add("/config.lua", configWithLanguage(language));
        mConfig = std::make_unique<QN::ConfigManager>();
    }
    // Adding a name again swaps the file's text, which the tests use to feed several versions
    // under one name.
    void addFile(const std::string& name, const std::string& text, const char* package = "default") {
        mFiles.add("/__font__/" + std::string(package) + "/" + name, text, name.c_str(), package);
    }
    std::unique_ptr<QN::UIFont> font() {
        addFile("test_fnt", kFont);
        return std::make_unique<QN::UIFont>("test_fnt", "default");
    }
    // layout() fills a table of fixed size and returns how many lines it used, so only that many
    // entries are copied out.
    std::vector<Line> lines(const QN::UIFont& f, const std::u16string& text, bool wrap, float box, float xc = 0) {
        Line table[QN::UIFont::kMaxLines];
        int count = f.layout(text.data(), text.size(), wrap, box, xc, table);
        return std::vector<Line>(table, table + count);
    }

    testfiles::MemoryFileSystem mFiles;
    std::unique_ptr<QN::ConfigManager> mConfig;
};

// Level 0 sets the number of glyphs, here 7. The second list has 9 entries, and its last two, 'c'
// and 'd', must not add glyphs.
TEST_F(UIFontTest, CodeTableAndMetricsComeFromTheFirstList) {
    auto f = font();
    EXPECT_EQ(f->getGlyphCount(), 7u);
    EXPECT_EQ(f->getLevelCount(), 2);
    EXPECT_EQ(f->getLevelScale(0), 1.0f);
    EXPECT_EQ(f->getLevelScale(1), 2.0f);
    ASSERT_NE(f->getGlyph('a'), nullptr);
    EXPECT_EQ(f->getGlyph('a')->width, 5.0f);
    ASSERT_NE(f->getGlyph('a', 1), nullptr);
    EXPECT_EQ(f->getGlyph('a', 1)->width, 10.0f);
    EXPECT_EQ(f->getCharHeight('b'), 20.0f);
    EXPECT_EQ(f->getCharHeight('b', 1), 40.0f);
    EXPECT_EQ(f->getCharHeight('z'), 0.0f);
    EXPECT_EQ(f->getCharAdvance(0x3042), 10.0f);
    EXPECT_EQ(f->getMaxCharHeight(), 20.0f);
    // U+3042 and U+3002 are both 10 wide; the one listed first is reported.
    EXPECT_EQ(f->getWidestChar(), 0x3042);
    // Entries of a further list past the glyph count are ignored.
    EXPECT_EQ(f->getGlyph('c', 1), nullptr);
    // Codes of 65535 and above never have a glyph (no read past the table).
    for (uint32_t code : {0xFFFFu, 0x10000u, 0x1F600u, 0xFFFFFFFFu}) EXPECT_EQ(f->getGlyph(code), nullptr) << code;
}

TEST_F(UIFontTest, GlyphCodesAreTheLowSixteenBitsOfTheNumberEvenPastTheIntegers) {
    // 65536 + 97 is 'a', -65438 wraps to 'b'; numbers past any integer and not-a-number
    // keep to codes below 65535 instead of converting out of range.
    addFile("codes_fnt",
            "Image = \"ui_atlas\"\n"
            "CharList = { { 65633, 0, 0, 4, 4 }, { -65438, 0, 0, 6, 6 }, { 1e300, 0, 0, 7, 7 },\n"
            "             { -1e300, 0, 0, 8, 8 }, { 0/0, 0, 0, 9, 9 }, { 9.3e18, 0, 0, 3, 3 } }\n");
    QN::UIFont f("codes_fnt", "default");
    ASSERT_NE(f.getGlyph('a'), nullptr);
    EXPECT_EQ(f.getGlyph('a')->width, 4.0f);
    ASSERT_NE(f.getGlyph('b'), nullptr);
    EXPECT_EQ(f.getGlyph('b')->width, 6.0f);
    // 1e300, -1e300 and 9.3e18 are multiples of 65536; not a number counts as 0.
    ASSERT_NE(f.getGlyph(0), nullptr);
    // Four entries end up on code 0, with widths 7, 8, 9 and 3 in list order. The last one wins,
    // hence 3.
    EXPECT_EQ(f.getGlyph(0)->width, 3.0f);
}

TEST_F(UIFontTest, WidthsCountSpacingAfterEveryGlyphAndSkipUnknownCharacters) {
    auto f = font();
    struct Case {
        std::u16string text;
        float xcoeff;
        float width;
    };
    // With 5-wide glyphs a coefficient of 1 adds 5 after each, the last included: "aa" is 2 x (5 +
    // 5) = 20. At 0.5 "a a" is 3 x 7.5 = 22.5. Characters without a glyph add neither width nor
    // spacing, so "azq" stays at 5.
    const Case cases[] = {{u"aa", 0, 10},        {u"aa", 1, 20},     {u"a a", 0.5f, 22.5f}, {u"azq", 0, 5},
                          {u"", 1, 0},           {u"\U0001F600", 0, 0},  // a pair's halves are never drawn
                          {u"a\U0001F600a", 1, 20}};
    for (const Case& c : cases) EXPECT_EQ(f->getTextWidth(c.text, c.xcoeff), c.width) << c.xcoeff;
    // Narrow text is UTF-8: "a", then U+3042, then a stray byte that names nothing.
    EXPECT_EQ(f->getTextWidth(std::string("a\xE3\x81\x82"), 0), 15.0f);
    // A byte that is not valid UTF-8 measures as nothing instead of failing.
    EXPECT_EQ(f->getTextWidth(std::string("\xFF"), 0), 0.0f);
}

TEST_F(UIFontTest, LineAndTextHeights) {
    auto f = font();
    // The base line is 12 high although 'b' is 20, so a taller glyph does not stretch the lines.
    EXPECT_EQ(f->getLineHeight(0), 12.0f);
    EXPECT_EQ(f->getLineHeight(1), 17.0f);
    // A single line keeps its spacing, 12 + 5 = 17, but several lines have it only between them: 3
    // x 12 + 2 x 5 = 46.
    EXPECT_EQ(f->getTextHeight(1, 1), 17.0f);
    EXPECT_EQ(f->getTextHeight(3, 1), 46.0f);
    EXPECT_EQ(f->getTextHeight(3, 0), 36.0f);
}

bool operator==(const Line& a, const Line& b) { return a.first == b.first && a.last == b.last && a.width == b.width; }

TEST_F(UIFontTest, WordWrapCases) {
    auto f = font();
    struct Case {
        const char* what;
        std::u16string text;
        bool wrap;
        float box;
        std::vector<Line> expected;
    };
    // In a box of 20, "aa " takes 15 and a second word would make 25, so it moves down while the
    // space stays and counts on the first line. A newline belongs to the line it ends but has no
    // width, and one at the end of the text opens no empty line. Without wrapping the newline is
    // passed over: 7 glyphs of 5 make 35.
    const std::vector<Case> cases = {
        {"fits", u"aa aa", true, 30, {{0, 4, 25}}},
        {"second word moves down", u"aa aa", true, 20, {{0, 2, 15}, {3, 4, 10}}},
        {"newline ends a line", u"aa\naa", true, 100, {{0, 2, 10}, {3, 4, 10}}},
        {"a word wider than the box overflows", u"aaaaaa", true, 20, {{0, 5, 30}}},
        {"no wrap: one line", u"aa\naa aa", false, 5, {{0, 7, 35}}},
        {"English: no break inside", u"\u3042\u3042\u3002", true, 15, {{0, 2, 30}}},
        {"trailing newline", u"aa\n", true, 100, {{0, 2, 10}}},
    };
    for (const Case& c : cases) {
        std::vector<Line> got = lines(*f, c.text, c.wrap, c.box);
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(got[i] == c.expected[i]) << c.what << " line " << i << ": " << got[i].first << ".."
                                                 << got[i].last << " w " << got[i].width;
        }
    }
}

// The mixed case of "KO" checks that the language is matched whatever its case. A box of 15 holds
// one 10-wide character, so the second moves down. The full stop may not start a line, so it stays
// with that character and the line overflows to 20.
TEST_F(UIFontTest, EastAsianTextBreaksAnywhereButNeverBeforeTheFullStop) {
    for (const char* language : {"ja", "KO", "ch"}) {
        useLanguage(language);
        auto f = font();
        std::vector<Line> got = lines(*f, u"\u3042\u3042\u3002", true, 15);
        ASSERT_EQ(got.size(), 2u) << language;
        EXPECT_TRUE(got[0] == (Line{0, 0, 10})) << language;
        EXPECT_TRUE(got[1] == (Line{1, 2, 20})) << language;
        // States the rule by itself, apart from the exact positions checked above.
        for (const Line& line : got) EXPECT_NE(u"\u3042\u3042\u3002"[line.first], u'\u3002');
    }
}

TEST_F(UIFontTest, LongTextsStayInsideTheLineTableAndTheIndexRange) {
    auto f = font();
    std::u16string many;
    for (int i = 0; i < 300; ++i) many += u"a\n";
    std::vector<Line> got = lines(*f, many, true, 100);
    ASSERT_EQ(got.size(), static_cast<size_t>(QN::UIFont::kMaxLines));
    EXPECT_EQ(got.back().first, 254);
    std::u16string words;
    // The same limit reached by word wrapping: "aa aa" is 25 wide against a box of 12, so each
    // word needs a line of its own.
    for (int i = 0; i < 300; ++i) words += u"aa ";
    EXPECT_EQ(lines(*f, words, true, 12).size(), static_cast<size_t>(QN::UIFont::kMaxLines));
    // Past 65535 characters the text is cut.
    std::u16string huge(70000, u'a');
    got = lines(*f, huge, false, 0);
    ASSERT_EQ(got.size(), 1u);
    // 65535 characters are kept, so the last index is 65534. The width, 327675, is still exact in
    // a float.
    EXPECT_EQ(got[0].last, 65534);
    EXPECT_EQ(got[0].width, 65535.0f * 5.0f);
}

TEST_F(UIFontTest, TextRectCoversTheGlyphsThatWouldBeDrawn) {
    auto f = font();
    struct Case {
        const char* what;
        std::u16string text;
        int halign;
        int maxChar;
        QN::Rect expected;
    };
    // "aa " and "aa" on two lines of 12 at (10, 10); glyphs 5 wide, the space's included.
    const Case cases[] = {
        {"two lines", u"aa aa", 0, 0, QN::Rect(10, 10, 25, 34)},
        {"limit of two glyphs", u"aa aa", 0, 2, QN::Rect(10, 10, 20, 22)},
        // The rectangle grows from the position, so it keeps its left edge there.
        {"right-aligned", u"aa aa", 2, 0, QN::Rect(10, 10, 30, 34)},
        {"nothing drawn", u"zz", 0, 0, QN::Rect(10, 10, 10, 10)},
    };
    // The first line, "aa ", is 15 wide and reaches x = 25; two lines of 12 reach y = 34. A limit
    // of two glyphs leaves 10 x 12. Right-aligned lines end at the box edge, 10 + 20 = 30. Text
    // without glyphs gives an empty rectangle at the position, not one at the origin.
    for (const Case& c : cases) {
        const QN::Rect r = f->getTextRect(QN::Vector2<float>(10, 10), c.text, true, 20, 100, c.halign, 0, 0, 0, false,
                                          c.maxChar);
        EXPECT_EQ(r.left, c.expected.left) << c.what;
        EXPECT_EQ(r.top, c.expected.top) << c.what;
        EXPECT_EQ(r.right, c.expected.right) << c.what;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
    }
}

TEST_F(UIFontTest, PixelSnapRoundsTheSameWayOnBothSidesOfZero) {
    struct Case {
        float value, scale, snapped;
    };
    // The value is rounded in scaled pixels and divided back: 0.3 at scale 2 is 0.6, rounds to 1
    // and returns 0.5, while 0.2 becomes 0.4 and returns 0. An exact half goes towards zero, so
    // 2.5 gives 2 and -2.5 gives -2.
    const Case cases[] = {{2.5f, 1, 2},   {2.6f, 1, 3},    {2.4f, 1, 2},   {-2.5f, 1, -2}, {-2.6f, 1, -3},
                          {-0.4f, 1, 0},  {0.3f, 2, 0.5f}, {0.2f, 2, 0.0f}, {-0.3f, 2, -0.5f}};
    for (const Case& c : cases) EXPECT_EQ(QN::UIFont::snap(c.value, c.scale), c.snapped) << c.value << " x " << c.scale;
}

TEST_F(UIFontTest, BrokenFontFilesAreFatal) {
    // A null text means the file is never added. Entries in the messages are counted from 1.
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"missing", nullptr, "Failed to load gone_fnt in default package"},
        {"no CharList", "Image = \"x\"\n", "Font broken_fnt in default package: no table \"CharList\""},
        {"missing level list", "Image = \"x\"\nMIP1 = \"y\"\nCharList = { { 97, 0, 0, 1, 1 } }\n",
         "Failed to open font CharList table!"},
        {"entry not a table", "Image = \"x\"\nCharList = { { 97, 0, 0, 1, 1 }, 5 }\n",
         "Font broken_fnt in default package: entry 2 of \"CharList\" is not a table"},
        {"code 0xFFFF", "Image = \"x\"\nCharList = { { 0xFFFF, 0, 0, 1, 1 } }\n",
         "Font broken_fnt in default package: entry 1 of \"CharList\" has the code 65535, which marks no glyph"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* name = c.text == nullptr ? "gone_fnt" : "broken_fnt";
        // Each case overwrites broken_fnt with its own text before a font is built from it.
        if (c.text != nullptr) addFile(name, c.text);
        // The text around the message pins both its ends, so a description with extra words before
        // or after it does not match.
        QN_EXPECT_FATAL(QN::UIFont font(name, "default"), std::string("Description:\n  ") + c.message + "\n\nFile:");
    }
}

// The font manager: sharing, the font package and presets.
class UIFontManagerTest : public UIFontTest {
protected:
    // The base runs first to provide the config, and the font files are in place before a manager
    // can ask for them.
    void SetUp() override {
        UIFontTest::SetUp();
        addFile("test_fnt", kFont);
        addFile("system_font_fnt", "Image = \"sys\"\nCharList = { { 97, 0, 0, 3, 9 } }\n");
        mManager = std::make_unique<QN::UIFontManager>();
    }
    // Declared in the derived class, so the manager is destroyed while the base's config and files
    // still exist.
    std::unique_ptr<QN::UIFontManager> mManager;
};

TEST_F(UIFontManagerTest, FontsAreSharedAndCounted) {
    // An empty name means no font: the result is null and nothing is stored.
    EXPECT_EQ(mManager->getFont(""), nullptr);
    EXPECT_EQ(mManager->getFontCount(), 0u);
    QN::UIFont* first = mManager->getFont("system_font_fnt");
    QN::UIFont* second = mManager->getFont("system_font_fnt");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(mManager->getFontCount(), 1u);
    QN::UIFont* other = mManager->getFont("test_fnt");
    EXPECT_NE(other, first);
    EXPECT_EQ(mManager->getFontCount(), 2u);
    // One of the two references is left, so the font stays in the manager; the next release takes
    // the last one and removes it.
    mManager->releaseFont(first);
    EXPECT_EQ(mManager->getFontCount(), 2u);
    mManager->releaseFont(second);
    EXPECT_EQ(mManager->getFontCount(), 1u);
    // The pointer is dead by now, so the manager may look it up among its fonts but must not read
    // through it.
    mManager->releaseFont(second);  // gone already: ignored
    mManager->releaseFont(nullptr);
    EXPECT_EQ(mManager->getFontCount(), 1u);
    EXPECT_EQ(other->getRefCount(), 1);
    // The destructor deletes what is left (the sanitizer build sees a leak otherwise).
}

// The streaming thread asks for fonts while the main thread does: the counts stay whole.
TEST_F(UIFontManagerTest, FontsAreSharedAcrossThreads) {
    // This reference keeps one font alive throughout, so its count is contended, while test_fnt
    // can drop to zero and be loaded again at any turn. Both sharing and creation are thus
    // exercised.
    QN::UIFont* held = mManager->getFont("system_font_fnt");
    auto churn = [this] {
        for (int i = 0; i < 300; ++i) {
            QN::UIFont* a = mManager->getFont("system_font_fnt");
            QN::UIFont* b = mManager->getFont("test_fnt");
            mManager->releaseFont(a);
            mManager->releaseFont(b);
        }
    };
    std::thread other(churn);
    // The main thread does the same work at the same time; the counts are read only after the
    // join, when nothing else touches them.
    churn();
    other.join();
    // Every get in the loops was matched by a release, so only the reference taken at the start is
    // left.
    EXPECT_EQ(held->getRefCount(), 1);
    EXPECT_EQ(mManager->getFontCount(), 1u);
    mManager->releaseFont(held);
    EXPECT_EQ(mManager->getFontCount(), 0u);
}

TEST_F(UIFontManagerTest, TheFontPackageComesFromTheLanguagesSettings) {
    // No settings file has been added yet, and that gives "default". A settings file that names no
    // package gives an empty name instead, as the cases show.
    EXPECT_EQ(mManager->getFontPackage(), "default");
    struct Case {
        const char* what;
        const char* xml;
        const char* package;
    };
    const Case cases[] = {{"named", "<root><package value=\"fonts_en\"/></root>", "fonts_en"},
                          {"no package element", "<root/>", ""},
                          {"no value", "<root><package/></root>", ""}};
    for (const Case& c : cases) {
        addFile("font_settings_xml", c.xml, "en");
        // A new manager for each case, because a manager keeps the first answer it finds and would
        // not notice the changed file.
        QN::UIFontManager manager2;
        EXPECT_EQ(manager2.getFontPackage(), c.package) << c.what;
        // Fixed once known.
        addFile("font_settings_xml", "<root><package value=\"other\"/></root>", "en");
        EXPECT_EQ(manager2.getFontPackage(), c.package) << c.what;
    }
    // An empty package name resolves through "default".
    addFile("font_settings_xml", "<root/>", "en");
    QN::UIFontManager manager3;
    QN::UIFont* font = manager3.getFont("system_font_fnt");
    ASSERT_NE(font, nullptr);
    // The width of 3 shows that the font really came from the file stored under "default".
    EXPECT_EQ(font->getCharAdvance('a'), 3.0f);
    addFile("font_settings_xml", "<root><package", "en");
    // The tag is cut off in the middle, so asking for the package has to stop with a parse error
    // rather than fall back to a default.
    QN_EXPECT_FATAL(QN::UIFontManager().getFontPackage(), "Failed to parse XML");
}

TEST_F(UIFontManagerTest, PresetDefaultsAndTheOldFontGivenBack) {
    addFile("presets_lua",
            "empty = {}\n"
            "full = { halign = 2, valign = 1, xcoeff = 0.5, ycoeff = 1.5, wordWrap = 1, color = { 10, 20, 30, 40 },"
            " font = \"test_fnt\" }\n");
    // The return value is 0 on success and 1 on failure; a missing place for the result, a missing
    // table and a missing file each give 1.
    EXPECT_EQ(mManager->loadFontPreset("presets_lua", "empty", nullptr), 1);
    QN::FontPreset preset;
    EXPECT_EQ(preset.font, nullptr);
    // A new preset has colour 0, unlike a loaded one, whose default is opaque white.
    EXPECT_EQ(preset.color.argb, 0u);
    EXPECT_EQ(mManager->loadFontPreset("presets_lua", "none", &preset), 1);
    EXPECT_EQ(mManager->loadFontPreset("no_such_lua", "empty", &preset), 1);
    // The failed loads must not leave a font behind in the preset.
    EXPECT_EQ(preset.font, nullptr);

    ASSERT_EQ(mManager->loadFontPreset("presets_lua", "full", &preset), 0);
    EXPECT_EQ(preset.halign, 2);
    EXPECT_EQ(preset.valign, 1);
    EXPECT_EQ(preset.xcoeff, 0.5f);
    EXPECT_EQ(preset.ycoeff, 1.5f);
    EXPECT_TRUE(preset.wordWrap);
    EXPECT_EQ(preset.color.argb, QN::Color(10, 20, 30, 40).argb);
    QN::UIFont* full = preset.font;
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getName(), "test_fnt");

    // Loading over a filled preset resets each value the table leaves out, so nothing of "full"
    // remains. The font falls back to system_font_fnt and the reference to test_fnt is given back.
    ASSERT_EQ(mManager->loadFontPreset("presets_lua", "empty", &preset), 0);
    EXPECT_EQ(preset.halign, 0);
    EXPECT_EQ(preset.valign, 0);
    EXPECT_EQ(preset.xcoeff, 0.0f);
    EXPECT_EQ(preset.ycoeff, 0.0f);
    EXPECT_FALSE(preset.wordWrap);
    EXPECT_EQ(preset.color.argb, QN::Color(255, 255, 255, 255).argb);
    ASSERT_NE(preset.font, nullptr);
    EXPECT_EQ(preset.font->getName(), "system_font_fnt");
    // The preset's earlier font was its only holder: it is gone.
    EXPECT_EQ(mManager->getFontCount(), 1u);
    // The preset does not release its last font by itself; whoever holds the preset has to.
    mManager->releaseFont(preset.font);
    EXPECT_EQ(mManager->getFontCount(), 0u);
}

// Pixels on the 16 x 16 offscreen device.
class UIFontDrawTest : public texttest::TextRenderFixture {
protected:
    void SetUp() override {
        TextRenderFixture::SetUp();
        // A skip in the base only ends the base's own SetUp, so without this return the code below
        // would run with no device.
        if (IsSkipped()) return;
        // The space's texels have no ink.
        whiteAtlas("pix", 16, 16, 2, 3);
        // Twice the texels, so the gap for the space moves from columns 2 to 3 to columns 4 to 6,
        // matching its entry in CharList1.
        whiteAtlas("pix_2x", 32, 32, 4, 6);
        // 'a' 2 x 2, ' ' 1 wide, 'i' 1 x 2.
        addFile("pix_fnt",
                "Image = \"pix\"\nMIP1 = \"pix_2x\"\nMIP1Scale = 2\n"
                "CharList = { { 97, 0, 0, 2, 2 }, { 32, 2, 0, 1, 2 }, { 105, 4, 0, 1, 2 } }\n"
                "CharList1 = { { 97, 0, 0, 4, 4 }, { 32, 4, 0, 2, 4 }, { 105, 8, 0, 2, 4 } }\n");
        mFont = std::make_unique<QN::UIFont>("pix_fnt", "default");
    }
    void TearDown() override {
        // The font goes before the base takes down the device and managers its sprites rely on.
        mFont.reset();
        TextRenderFixture::TearDown();
    }
    void draw(const std::u16string& text, float x, float y, bool wrap, float w, float h, int halign, int valign,
              bool clip = false, const QN::Rect& clipRect = QN::Rect(), int maxChar = 0) {
        // Extra spacing is fixed at 0 and pixel snapping is on, so the expected rows can be
        // counted in whole glyph widths.
        mFont->drawText(QN::Vector2<float>(x, y), text, wrap, w, h, halign, valign, 0, 0, clip, clipRect, true, maxChar);
    }
    std::unique_ptr<QN::UIFont> mFont;
};

TEST_F(UIFontDrawTest, NothingIsDrawnBeforeAColourIsSet) {
    if (IsSkipped()) return;
    begin();
    // Three draws on separate rows: one with no colour set, one with alpha 0 and one opaque. Only
    // the last may leave pixels, four glyphs of 2 making eight.
    draw(u"aaaa", 0, 0, false, 16, 16, 0, 0);
    mFont->setColor(QN::Color(255, 255, 255, 0));
    draw(u"aaaa", 0, 2, false, 16, 16, 0, 0);
    mFont->setColor(QN::Color(255, 255, 255, 255));
    draw(u"aaaa", 0, 4, false, 16, 16, 0, 0);
    finish();
    EXPECT_EQ(row(0), "0000000000000000");
    EXPECT_EQ(row(2), "0000000000000000");
    EXPECT_EQ(row(4), "1111111100000000");
}

// Text "a i" is 3 + 1 = 4 wide and still wraps in a box of 4, so a line that would exactly fill
// its box is broken.
TEST_F(UIFontDrawTest, LinesAreAlignedByTheirOwnWidthsAndClipped) {
    if (IsSkipped()) return;
    mFont->setColor(QN::Color(255, 255, 255, 255));
    begin();
    // Two lines "a " (3 wide, its space counted) and "i" (1 wide) in a 4-wide box; centred,
    // each by its own width: offsets 0.5 and 1.5, snapped to 0 and 1.
    draw(u"a i", 0, 0, true, 4, 16, 0, 0);
    draw(u"a i", 0, 4, true, 4, 16, 1, 0);
    // Right-aligned in a 16-wide box at row 8: one line "a i" of width 4.
    draw(u"a i", 0, 8, false, 16, 16, 2, 0);
    // Clipped to x < 5, with a limit of three glyphs.
    draw(u"aaaaaa", 0, 12, false, 16, 16, 0, 0, true, QN::Rect(0, 0, 5, 16), 0);
    // Three glyphs of 2 starting at x = 8 light columns 8 to 13.
    draw(u"aaaaaa", 8, 14, false, 16, 16, 0, 0, false, QN::Rect(), 3);
    finish();
    EXPECT_EQ(row(0), "1100000000000000");
    EXPECT_EQ(row(2), "1000000000000000");
    EXPECT_EQ(row(4), "1100000000000000");
    EXPECT_EQ(row(6), "0100000000000000");
    // The line starts at 16 - 4 = 12: two columns of 'a', one dark column for the space, then 'i'
    // in the last one.
    EXPECT_EQ(row(8), "0000000000001101");
    // The third glyph is cut through the middle at x = 5, so clipping works on pixels and does not
    // drop whole glyphs.
    EXPECT_EQ(row(12), "1111100000000000");
    EXPECT_EQ(row(14), "0000000011111100");
}

TEST_F(UIFontDrawTest, TheLevelNearestTheWorkspaceScaleIsChosenALaterOneWinningTies) {
    if (IsSkipped()) return;
    struct Case {
        int window;
        int level;
    };
    // Workspace 16: windows of 16, 24 and 48 give scales 1, 1.5 and 3.
    const Case cases[] = {{16, 0}, {24, 1}, {48, 1}};
    // The levels have scales 1 and 2. At 1.5 both are 0.5 away and the later one wins; at 3 the
    // nearest is 2.
    for (const Case& c : cases) {
        mWindow.mWndWidth = c.window;
        mWindow.mWndHeight = c.window;
        EXPECT_EQ(mFont->selectLevel(), c.level) << c.window;
        EXPECT_NE(mFont->getLevelSprite(c.level), nullptr);
        // Only the chosen level holds a sprite, so switching levels has to give up the other one.
        EXPECT_EQ(mFont->getLevelSprite(1 - c.level), nullptr);
    }
    mWindow.mWndWidth = rendertest::kSize;
    mWindow.mWndHeight = rendertest::kSize;
}

// Glyphs drawn as their inked part only give the pixels of their whole boxes, on the
// render system's bilinear filter, at fractional places, scaled, tinted and clipped.
class UIFontInkTest : public texttest::TextRenderFixture {
protected:
    // A workspace of 48 lets the window sizes in the cases give scales both above and below 1.
    UIFontInkTest() : TextRenderFixture(kWorkspace) {}
    static constexpr int kWorkspace = 48;
    void SetUp() override {
        TextRenderFixture::SetUp();
        if (IsSkipped()) return;
        // Bilinear filtering blends neighbouring texels, so a glyph trimmed too tightly would lose
        // its soft edge and differ from the whole box.
        device().setTextureStageState(0, QN::platform::TextureStageState::MagFilter, QN::platform::TEXF_LINEAR);
        device().setTextureStageState(0, QN::platform::TextureStageState::MinFilter, QN::platform::TEXF_LINEAR);
        // 'a' inked inside its box, ' ' without ink, 'b' inked to the edges of its box.
        constexpr uint32_t kWidth = 32, kHeight = 16;
        std::vector<uint8_t> bytes(kWidth * kHeight * 4, 0);
        const auto ink = [&](uint32_t x, uint32_t y) {
            uint8_t* texel = &bytes[(y * kWidth + x) * 4];
            texel[0] = texel[1] = texel[2] = 0xFF;
            // The alpha changes from texel to texel, so a shifted or stretched glyph shows up in
            // the comparison. Large sums wrap, for example 40 + 17 x 30 = 550 becomes 38, but none
            // of the sums used here gives 0.
            texel[3] = static_cast<uint8_t>(40 + 17 * (x + y));
        };
        // The box of 'a' is 8 x 12 but its ink covers only columns 2 to 5 and rows 3 to 9, which
        // leaves an empty border to trim on every side.
        for (uint32_t y = 3; y < 10; ++y) {
            for (uint32_t x = 2; x < 6; ++x) ink(x, y);
        }
        // Here the ink fills the whole box, columns 12 to 19 and rows 0 to 11, so there is nothing
        // to trim.
        for (uint32_t y = 0; y < 12; ++y) {
            for (uint32_t x = 12; x < 20; ++x) ink(x, y);
        }
        QN::Texture* t = mTextures->createTexture(new RawImage(kWidth, kHeight, QN::PF_RGBA, bytes), "ink", "default");
        // The extra reference, noted in mHeld, keeps the texture alive independently of the font.
        t->addRef();
        mHeld.push_back(t);
        // The texture is uploaded before any draw, so the first frame already samples the ink.
        mTextures->uploadTextures();
        addFile("ink_fnt",
                "Image = \"ink\"\nCharList = { { 97, 0, 0, 8, 12 }, { 32, 8, 0, 4, 12 }, { 98, 12, 0, 8, 12 } }\n");
        mFont = std::make_unique<QN::UIFont>("ink_fnt", "default");
    }
    void TearDown() override {
        mFont.reset();
        TextRenderFixture::TearDown();
    }
    std::vector<uint32_t> frame() {
        // Sprites may still be waiting in a batch, so they are flushed before the surface is read;
        // the scene that begin() opened is closed after that.
        mRender->flush();
        std::vector<uint32_t> out;
        QN::platform::Surface* surface = mRender->getFrameSurface();
        EXPECT_TRUE(device().readPixels(surface, 0, 0, surface->getWidth(), surface->getHeight(), out));
        mRender->endScene();
        return out;
    }
    std::unique_ptr<QN::UIFont> mFont;
};

TEST_F(UIFontInkTest, InkedPartsGiveThePixelsOfWholeBoxes) {
    if (IsSkipped()) return;
    struct Case {
        const char* name;
        float x, y;
        bool snap;
        int window;
        uint8_t alpha;
        bool clip;
    };
    // The window size against the workspace sets the scale: 72 / 48 = 1.5 and 30 / 48 = 0.625.
    // Positions off the grid are where trimming could shift the filtered samples.
    const Case cases[] = {
        {"on the grid", 3, 2, true, kWorkspace, 255, false},
        {"quarter texels", 3.25f, 2.5f, false, kWorkspace, 255, false},
        {"magnified and tinted", 3.5f, 2.75f, false, 72, 160, false},
        {"snapped at 1.5", 2.6f, 5.3f, true, 72, 255, false},
        {"clipped", 3, 2, true, kWorkspace, 255, true},
        {"minified", 1.3f, 1.7f, false, 30, 200, false},
    };
    const std::u16string text = u"ab ba";
    const QN::Rect clipRect(5, 3, 20, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mWindow.mWndWidth = c.window;
        mWindow.mWndHeight = c.window;
        const QN::Color color(255, 200, 100, static_cast<int>(c.alpha));
        mFont->setColor(color);
        begin();
        mFont->drawText(QN::Vector2<float>(c.x, c.y), text, false, 40, 40, 0, 0, 0, 0, c.clip, clipRect, c.snap, 0);
        const std::vector<uint32_t> drawn = frame();

        // The same glyphs as whole boxes through the font's own sprite.
        begin();
        // The font has one level, and drawing the text above has given it its sprite, so both
        // frames use the same texture and sprite.
        QN::FastSprite* sprite = mFont->getLevelSprite(0);
        ASSERT_NE(sprite, nullptr);
        sprite->setColor(color);
        // Colour and clipping are set again because the sprite is shared with drawText() and may
        // carry its settings.
        sprite->setClipEnabled(c.clip);
        if (c.clip) sprite->setClipRect(clipRect);
        const float scale = static_cast<float>(c.window) / kWorkspace;
        float pen = 0;
        for (char16_t ch : text) {
            const QN::UIFont::Glyph* g = mFont->getGlyph(ch);
            ASSERT_NE(g, nullptr);
            QN::Vector2<float> at(c.x + pen, c.y);
            // Each glyph is snapped from the unrounded pen, so rounding does not add up along the
            // line.
            if (c.snap) at = QN::Vector2<float>(QN::UIFont::snap(at.x, scale), QN::UIFont::snap(at.y, scale));
            sprite->setSize(QN::Vector2<float>(g->width, g->height));
            // The frame covers the whole box, blank border included, and this is what the trimmed
            // drawing has to match.
            sprite->setFrameRect(QN::Rect(g->x, g->y, g->x + g->width, g->y + g->height), 0);
            sprite->setPosition(at);
            sprite->render();
            // The pen moves by the full width of the box, not of the ink: after "ab " it stands at
            // 8 + 8 + 4 = 20.
            pen += g->width;
        }
        const std::vector<uint32_t> boxes = frame();
        ASSERT_EQ(drawn.size(), boxes.size());
        size_t differing = 0, lit = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            if (drawn[i] != boxes[i]) ++differing;
            // Alpha is masked out, so a pixel counts as lit only when it has colour. The count
            // guards against two blank frames passing as equal.
            if ((boxes[i] & 0x00FFFFFFu) != 0) ++lit;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(lit, 20u);
    }
    // The window gets its workspace size back before the fixture is torn down.
    mWindow.mWndWidth = kWorkspace;
    mWindow.mWndHeight = kWorkspace;
}

}  // namespace
