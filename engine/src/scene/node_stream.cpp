/*
 * Turns node values into little-endian bytes and back, with vectors, rectangles, matrices and
 * colors broken down into 32-bit words. Writers end in the virtual write; readers go through
 * readExact, which looks after the failure flag. A failed stream yields zeros, so a caller can
 * read a whole record and test failed() once at the end. The bytes carry no tags, so values must
 * be read in the order they were written.
 */
#include "scene/node_stream.h"

#include <cstring>

namespace SG {

// ---------------------------------------------------------------------------------------
// Writing

void NodeOutputStream::writeUInt(uint32_t value) {
    // Shifting fixes the byte order whatever the machine's own is: 0x11223344 goes out as 44 33 22
    // 11.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    write(bytes, 4);
}

void NodeOutputStream::writeFloat(float value) {
    uint32_t bits = 0;
    // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000. readFloat
    // does the reverse.
    std::memcpy(&bits, &value, 4);
    writeUInt(bits);
}

void NodeOutputStream::writeVector(const QN::Vector2<float>& value) {
    writeFloat(value.x);
    writeFloat(value.y);
}

void NodeOutputStream::writeRect(const QN::Rect& value) {
    writeFloat(value.left);
    writeFloat(value.top);
    writeFloat(value.right);
    writeFloat(value.bottom);
}

void NodeOutputStream::writeMatrix(const QN::Matrix3& value) {
    for (const auto& row : value.m) {
        for (float element : row) writeFloat(element);
    }
}

void NodeOutputStream::writeString(const std::string& value) {
    // Up to the first 0 byte: that is all a reader can get back.
    write(value.c_str(), static_cast<unsigned>(std::strlen(value.c_str())) + 1);
}

void NodeOutputStream::writeWideString(const std::u16string& value) {
    for (char16_t unit : value) {
        // A 0 unit inside the text ends it, because readWideString would stop there too.
        if (unit == 0) break;
        const uint8_t bytes[2] = {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)};
        write(bytes, 2);
    }
    writeZeros(2);
}

void NodeOutputStream::writeZeros(unsigned count) {
    static const uint8_t zeros[8] = {};
    while (count > 0) {
        // Goes out in pieces of at most 8 bytes: a count of 20 is written as 8, 8 and 4.
        const unsigned n = count < sizeof(zeros) ? count : static_cast<unsigned>(sizeof(zeros));
        write(zeros, n);
        count -= n;
    }
}

void MemoryNodeOutputStream::write(const void* bytes, unsigned count) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    mBytes.insert(mBytes.end(), p, p + count);
}

// ---------------------------------------------------------------------------------------
// Reading

bool NodeInputStream::readExact(void* bytes, unsigned count) {
    // Once the stream has failed, read is not called again. Bytes from a partial read are wiped
    // below, so a caller sees either the full value or zeros.
    if (!mFailed && read(bytes, count) == count) return true;
    mFailed = true;
    std::memset(bytes, 0, count);
    return false;
}

uint8_t NodeInputStream::readByte() {
    uint8_t value = 0;
    readExact(&value, 1);
    return value;
}

uint32_t NodeInputStream::readUInt() {
    uint8_t b[4];
    readExact(b, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

float NodeInputStream::readFloat() {
    const uint32_t bits = readUInt();
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

QN::Vector2<float> NodeInputStream::readVector() {
    // x is read in its own statement because C++ does not fix the order in which two arguments are
    // evaluated.
    const float x = readFloat();
    return QN::Vector2<float>(x, readFloat());
}

QN::Color NodeInputStream::readColor() {
    QN::Color c;
    c.argb = readUInt();
    return c;
}

QN::Rect NodeInputStream::readRect() {
    QN::Rect r;
    r.left = readFloat();
    r.top = readFloat();
    r.right = readFloat();
    r.bottom = readFloat();
    return r;
}

QN::Matrix3 NodeInputStream::readMatrix() {
    QN::Matrix3 m;
    for (auto& row : m.m) {
        for (float& element : row) element = readFloat();
    }
    return m;
}

std::string NodeInputStream::readString() {
    std::string out;
    for (;;) {
        const uint8_t c = readByte();
        if (mFailed || c == 0) break;
        // Checked before the byte is added: 65536 bytes followed by a 0 still pass, one more fails
        // the stream. Without the limit, data with no 0 byte could grow the string without end.
        if (out.size() >= kMaxStringBytes) {
            mFailed = true;
            break;
        }
        out.push_back(static_cast<char>(c));
    }
    return mFailed ? std::string() : out;
}

std::u16string NodeInputStream::readWideString() {
    std::u16string out;
    for (;;) {
        uint8_t b[2];
        readExact(b, 2);
        const char16_t unit = static_cast<char16_t>(b[0] | b[1] << 8);
        if (mFailed || unit == 0) break;
        // The limit counts bytes, so at two bytes a unit it allows 32768 units.
        if (out.size() * 2 >= kMaxStringBytes) {
            mFailed = true;
            break;
        }
        out.push_back(unit);
    }
    return mFailed ? std::u16string() : out;
}

void NodeInputStream::skip(unsigned count) {
    uint8_t scratch[8];
    while (count > 0 && !mFailed) {
        const unsigned n = count < sizeof(scratch) ? count : static_cast<unsigned>(sizeof(scratch));
        readExact(scratch, n);
        count -= n;
    }
}

uint32_t NodeInputStream::readCount(unsigned itemSize) {
    const uint32_t count = readUInt();
    if (mFailed) return 0;
    const size_t left = remaining();
    // Dividing the bytes left avoids the overflow that count * itemSize could cause. With 10 bytes
    // left and items of 4, a count of 2 passes and 3 fails.
    if (count > kMaxItems || (itemSize > 0 && count > left / itemSize)) {
        mFailed = true;
        return 0;
    }
    return count;
}

unsigned MemoryNodeInputStream::read(void* bytes, unsigned count) {
    // mPosition stays at or below mSize, since it moves only by n, so the subtraction cannot wrap.
    const size_t n = count < mSize - mPosition ? count : mSize - mPosition;
    if (n > 0) std::memcpy(bytes, mData + mPosition, n);
    mPosition += n;
    return static_cast<unsigned>(n);
}

}  // namespace SG
