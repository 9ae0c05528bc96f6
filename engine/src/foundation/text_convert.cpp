/*
 * Converts text between UTF-8 and UTF-16. toWideString and toNarrowString replace broken input
 * with U+FFFD and carry on, while utf8ToUtf16 checks nothing and relies on its caller passing
 * valid text, which isValidUtf8 can establish first.
 */
#include "foundation/text_convert.h"

#include <iterator>

#include <utf8cpp/utf8.h>

namespace QN {

bool isValidUtf8(const char* begin, const char* end) { return utf8::is_valid(begin, end); }

std::u16string utf8ToUtf16(const char* begin, const char* end) {
    std::u16string wide;
    utf8::unchecked::utf8to16(begin, end, std::back_inserter(wide));
    return wide;
}

std::u16string toWideString(const std::string& narrow) {
    std::u16string wide;
    const char* begin = narrow.data();
    const char* end = begin + narrow.size();
    while (begin != end) {
        const char* bad = utf8::find_invalid(begin, end);
        // The bytes before bad have just been validated, so the unchecked conversion may be used
        // on them.
        utf8::unchecked::utf8to16(begin, bad, std::back_inserter(wide));
        if (bad == end) break;
        // One replacement per broken sequence: a valid lead byte takes along the continuation
        // bytes that follow it, up to the length it announces.
        wide.push_back(u'\xFFFD');
        unsigned char lead = static_cast<unsigned char>(*bad);
        // Bytes that cannot lead a sequence take nothing along. E2 82 41 expects two continuation
        // bytes, skips 82, stops at 41, and so yields one U+FFFD followed by A.
        int expected = (lead >= 0xC2 && lead <= 0xDF) ? 1 : (lead >= 0xE0 && lead <= 0xEF) ? 2
                                                        : (lead >= 0xF0 && lead <= 0xF4) ? 3 : 0;
        begin = bad + 1;
        while (expected-- > 0 && begin != end && (static_cast<unsigned char>(*begin) & 0xC0) == 0x80) ++begin;
    }
    return wide;
}

std::string toNarrowString(const std::u16string& wide) {
    std::string narrow;
    auto out = std::back_inserter(narrow);
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t unit = wide[i];
        uint32_t codePoint = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
                // extra step of i then passes the second half.
                codePoint = 0x10000 + ((unit - 0xD800) << 10) + (uint32_t(wide[i + 1]) - 0xDC00);
                ++i;
            } else {
                codePoint = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            codePoint = 0xFFFD;
        }
        out = utf8::unchecked::append(codePoint, out);
    }
    return narrow;
}

}  // namespace QN
