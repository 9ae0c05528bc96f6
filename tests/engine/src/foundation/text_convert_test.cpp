/*
 * Tests conversion between UTF-8 and UTF-16 in both directions, with well-formed text that must
 * survive the round trip and broken text that must turn into U+FFFD.
 */
#include "foundation/text_convert.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConvertTest, RoundTripsIncludingCharactersOutsideTheBmp) {
    struct Case {
        std::string narrow;
        std::u16string wide;
    };
    const Case cases[] = {
        {"", u""},
        {"Quorvale", u"Quorvale"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x9C\xA6 vault", u"\u2726 vault"},
        {"\xF0\x9F\x98\x80", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}},
        {"\xF4\x8F\xBF\xBF", std::u16string{char16_t(0xDBFF), char16_t(0xDFFF)}},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    // The cases reach from one to four UTF-8 bytes per character; four bytes become a surrogate
    // pair. The last holds a zero byte, so the length has to come from the string and not from a
    // terminator.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.narrow);
        EXPECT_EQ(c.wide, QN::toWideString(c.narrow));
        EXPECT_EQ(c.narrow, QN::toNarrowString(c.wide));
    }
}

TEST(TextConvertTest, MalformedInputBecomesReplacementCharacters) {
    // The literal is split because a hex escape would otherwise swallow the b as another digit.
    EXPECT_EQ(u"a\uFFFDb", QN::toWideString("a\xFF" "b"));
    EXPECT_EQ(u"\uFFFD", QN::toWideString("\xE2\x9C"));  // cut short
    // Each of the two bad bytes gives its own replacement, whereas the cut sequence above gives
    // one for both bytes.
    EXPECT_EQ(u"x\uFFFD\uFFFD", QN::toWideString("x\xC0\xAF"));  // overlong
    EXPECT_EQ("a\xEF\xBF\xBD" "b", QN::toNarrowString(std::u16string{u'a', char16_t(0xD800), u'b'}));
    EXPECT_EQ("\xEF\xBF\xBD", QN::toNarrowString(std::u16string{char16_t(0xDC00)}));
    EXPECT_EQ("\xEF\xBF\xBD", QN::toNarrowString(std::u16string{char16_t(0xDBFF)}));
}

}  // namespace
