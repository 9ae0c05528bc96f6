#pragma once

#include <cstddef>
#include <cstdint>

namespace QN {

// Text built in a fixed buffer, for code that must not allocate (the crash path in a
// signal handler). What does not fit is cut off; the text stays zero-terminated.
template <size_t Capacity>
class FixedText {
public:
    static_assert(Capacity > 1, "room for a character and the terminator");

    FixedText() { mData[0] = '\0'; }

    FixedText& clear() {
        mLength = 0;
        mData[0] = '\0';
        return *this;
    }

    FixedText& text(const char* value) {
        while (*value != '\0') character(*value++);
        return *this;
    }

    FixedText& character(char value) {
        if (mLength + 1 < Capacity) {
            mData[mLength++] = value;
            mData[mLength] = '\0';
        }
        return *this;
    }

    // At least minDigits digits, zero-padded; upper- or lower-case letters.
    FixedText& hex(uint64_t value, int minDigits, bool upperCase = true) {
        const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
        char reversed[16];
        int count = 0;
        do {
            reversed[count++] = digits[value & 0xF];
            value >>= 4;
        } while (value != 0);
        for (int i = count; i < minDigits; ++i) character('0');
        while (count > 0) character(reversed[--count]);
        return *this;
    }

    FixedText& decimal(uint64_t value) {
        char reversed[20];
        int count = 0;
        do {
            reversed[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0) character(reversed[--count]);
        return *this;
    }

    const char* c_str() const { return mData; }
    size_t size() const { return mLength; }

private:
    char mData[Capacity];
    size_t mLength = 0;
};

}  // namespace QN
