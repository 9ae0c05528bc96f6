/*
 * Checks how translated texts are loaded from XML and looked up by key. Tests add files to an
 * in-memory store under a language code, load them, and compare what getText returns. load reads
 * strings_xml first and then the numbered files from strings0_xml upwards until one is missing, so
 * file order decides which of two equal keys is kept. Bad UTF-8 and malformed XML are fatal, which
 * the death tests cover. The last test copies real translation files from the source tree into the
 * same store.
 */
#include "ui/text_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fatal_test.h"
#include "log_capture.h"
#include "xml_test_files.h"

namespace {

// Both strings go into the XML unchanged, so the caller must escape markup, as the ESC entry
// further down does.
std::string entry(const std::string& key, const std::string& translation) {
    return "<s><text>" + key + "</text><translate>" + translation + "</translate></s>";
}

std::string file(const std::string& entries) { return "<?xml version=\"1.0\"?><root>" + entries + "</root>"; }

class TextManagerTest : public ::testing::Test {
protected:
    // Declared before texts, so it is built first and outlives the manager that reads from it.
    xmltest::XmlEnvironment env;
    QN::TextManager texts;
};

TEST_F(TextManagerTest, FirstEntryOfAKeyWinsWithinAndAcrossFiles) {
    env.addFile("strings_xml", file(entry("A", "first") + entry("A", "second") + entry("B", "base")), "en");
    env.addFile("strings0_xml", file(entry("B", "numbered") + entry("C", "zero")), "en");
    env.addFile("strings1_xml", file(entry("C", "one") + entry("D", "one")), "en");
    texts.load("en");
    EXPECT_EQ(u"first", texts.getText("A"));
    EXPECT_EQ(u"base", texts.getText("B"));
    EXPECT_EQ(u"zero", texts.getText("C"));
    EXPECT_EQ(u"one", texts.getText("D"));
}

TEST_F(TextManagerTest, AGapInTheNumberedFilesEndsLoading) {
    LogCapture capture;
    env.addFile("strings0_xml", file(entry("ZERO", "0")), "en");
    env.addFile("strings1_xml", file(entry("ONE", "1")), "en");
    env.addFile("strings3_xml", file(entry("THREE", "3")), "en");
    texts.load("en");
    EXPECT_EQ(u"0", texts.getText("ZERO"));
    EXPECT_EQ(u"1", texts.getText("ONE"));
    // strings3_xml exists but is never tried, because the gap at 2 has already ended the loop. A
    // missing strings_xml does not end it.
    EXPECT_EQ(u"!ERROR!", texts.getText("THREE"));
    // strings_xml is missing, and so is strings2_xml, which ends the loading.
    EXPECT_EQ((std::vector<std::string>{"Failed to load locale: strings_xml", "Failed to load locale: strings2_xml"}),
              capture.lines());
}

TEST_F(TextManagerTest, LoadEmptiesTheTableFirst) {
    env.addFile("strings_xml", file(entry("A", "a")), "en");
    env.addFile("strings_xml", file(entry("B", "b")), "fr");
    texts.load("en");
    texts.load("fr");
    EXPECT_EQ(u"!ERROR!", texts.getText("A"));
    EXPECT_EQ(u"b", texts.getText("B"));
    EXPECT_EQ(1u, texts.getTextCount());
}

TEST_F(TextManagerTest, CdataAndMissingPartsAndUnicode) {
    env.addFile("strings_xml",
                file("<s><text><![CDATA[CD]]></text><translate><![CDATA[a <b>bold</b> & more]]></translate></s>"
                     "<s><translate>no key</translate></s>"
                     "<s><text>NOTEXT</text></s>" +
                     entry("UNI", "\xC3\xA9\xE2\x9C\xA6\xF0\x9F\x98\x80") + entry("ESC", "&lt;&amp;&gt;")),
                "en");
    // The answer is 0 when the file was read; a missing file gives 1, as the test of the missing
    // key shows.
    EXPECT_EQ(0, texts.loadFile("strings_xml", "en"));
    EXPECT_EQ(u"a <b>bold</b> & more", texts.getText("CD"));
    EXPECT_EQ(u"no key", texts.getText(""));
    EXPECT_EQ(u"", texts.getText("NOTEXT"));
    // The last character lies above U+FFFF, so its four UTF-8 bytes become a surrogate pair and
    // the text has four units for three characters.
    EXPECT_EQ((std::u16string{u'\u00E9', u'\u2726', char16_t(0xD83D), char16_t(0xDE00)}), texts.getText("UNI"));
    EXPECT_EQ(u"<&>", texts.getText("ESC"));
}

TEST_F(TextManagerTest, MissingKeyGivesTheSameErrorTextEveryTime) {
    const std::u16string& one = texts.getText("NOPE");
    const std::u16string& two = texts.getText("OTHER");
    EXPECT_EQ(u"!ERROR!", one);
    // Comparing addresses shows that both misses refer to one shared string and not to equal
    // copies.
    EXPECT_EQ(&one, &two);
    EXPECT_EQ(1, texts.loadFile("strings_xml", "en"));
}

// 0xC3 opens a two-byte sequence and 0x28 cannot continue it. load checks the translations itself:
// no getText call is needed to trip the error.
TEST(TextManagerDeathTest, InvalidUtf8IsFatalEvenForAnUnusedKey) {
    QN_EXPECT_FATAL(
        {
            xmltest::XmlEnvironment env;
            env.addFile("strings_xml", file(entry("GOOD", "fine") + entry("UNUSED", "bad \xC3\x28 byte")), "en");
            QN::TextManager texts;
            texts.load("en");
        },
        "Description:\n  __memory_test__/en/strings_xml: the translation of key \"UNUSED\" is not valid UTF-8\n\n"
        "File:\n  text_manager");
}

TEST(TextManagerDeathTest, BrokenXmlIsFatal) {
    QN_EXPECT_FATAL(
        {
            xmltest::XmlEnvironment env;
            env.addFile("strings_xml", "<root><s><text>A</text></root>", "en");
            QN::TextManager texts;
            texts.load("en");
        },
        "Failed to parse XML");
}

// Binary mode hands over the bytes as stored, with no line end conversion on Windows.
std::string readSource(const std::string& relative) {
    std::ifstream in(std::string(QN_TEST_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// The demo translations as they stand in the content tree.
TEST_F(TextManagerTest, DemoEnglishTranslations) {
    env.addFile("strings_xml", readSource("content/zip/localization/en/strings.xml"), "en");
    env.addFile("strings0_xml", readSource("content/zip/localization/en/strings0.xml"), "en");
    texts.load("en");
    EXPECT_EQ(u"Quorvale: The Ember Vault \u2726", texts.getText("QUORVALE_TITLE"));
    EXPECT_EQ("Quorvale: The Ember Vault \xE2\x9C\xA6", QN::toNarrowString(texts.getText("QUORVALE_TITLE")));
    EXPECT_EQ(u"Credits", texts.getText("MENU_CREDITS"));
    EXPECT_EQ(u"Hint ready \u2014 click the <b>lantern</b>", texts.getText("HINT_READY"));
}

}  // namespace
