/*
 * Does arithmetic on packed colours one byte at a time, so that no carry or borrow reaches the
 * neighbouring channel. The operators differ only in the function they hand to perChannel.
 */
#include "foundation/color.h"

#include "foundation/number_parse.h"

namespace QN {

namespace {

template <typename Op>
Color perChannel(const Color& a, const Color& b, Op op) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t ca = (a.argb >> shift) & 0xFFu;
        uint32_t cb = (b.argb >> shift) & 0xFFu;
        // The mask makes results wrap: 0x10 - 0x20 leaves 0xF0.
        result |= (op(ca, cb) & 0xFFu) << shift;
    }
    Color c;
    c.argb = result;
    return c;
}

}  // namespace

Color Color::operator+(const Color& o) const {
    return perChannel(*this, o, [](uint32_t a, uint32_t b) { return a + b; });
}

Color Color::operator-(const Color& o) const {
    return perChannel(*this, o, [](uint32_t a, uint32_t b) { return a - b; });
}

Color Color::operator*(const Color& o) const {
    // Half times half: 128 * 128 / 255 gives 64.
    return perChannel(*this, o, [](uint32_t a, uint32_t b) { return a * b / 255u; });
}

Color Color::operator/(const Color& o) const {
    return perChannel(*this, o, [](uint32_t a, uint32_t b) { return b == 0 ? a : a / b; });
}

uint8_t Color::floatToChannel(float value) {
    float scaled = value * 255.0f;
    // 0.5 gives 127.5 and so 127; 2.0 gives 510, whose low byte is 254.
    return static_cast<uint8_t>(static_cast<uint32_t>(doubleToInt32(scaled)) & 0xFFu);
}

}  // namespace QN
