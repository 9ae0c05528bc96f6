#pragma once

#include <string>

namespace QN {

// Narrow text in the ANSI code page (UTF-8 here) to wide UTF-16 text, over the whole length
// including embedded zero characters. A byte that does not start a valid sequence becomes
// U+FFFD.
std::u16string toWideString(const std::string& narrow);
// Wide UTF-16 text to narrow ANSI code-page text; an unpaired surrogate becomes U+FFFD.
std::string toNarrowString(const std::u16string& wide);

// UTF-8 that is known to be valid, to UTF-16.
std::u16string utf8ToUtf16(const char* begin, const char* end);
bool isValidUtf8(const char* begin, const char* end);

}  // namespace QN
