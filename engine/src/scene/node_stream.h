#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "foundation/matrix3.h"
#include "foundation/rect.h"
#include "foundation/vector2.h"

namespace SG {

// Where a node writes its binary snapshot. Every value goes through one write of its
// exact size, little-endian, with no header and no length prefix for the record.
class NodeOutputStream {
public:
    virtual ~NodeOutputStream() = default;
    virtual void write(const void* bytes, unsigned count) = 0;

    void writeByte(uint8_t value) { write(&value, 1); }
    void writeBool(bool value) { writeByte(value ? 1 : 0); }
    void writeInt(int32_t value) { writeUInt(static_cast<uint32_t>(value)); }
    void writeUInt(uint32_t value);
    void writeFloat(float value);
    void writeVector(const QN::Vector2<float>& value);
    // The word 0xAARRGGBB.
    void writeColor(const QN::Color& value) { writeUInt(value.argb); }
    void writeRect(const QN::Rect& value);
    // Nine floats, row by row.
    void writeMatrix(const QN::Matrix3& value);
    // The bytes, then a 0 byte.
    void writeString(const std::string& value);
    // UTF-16 units of two bytes, then a 0 unit.
    void writeWideString(const std::u16string& value);
    void writeZeros(unsigned count);
};

// Where a node reads its snapshot back. A short read marks the stream failed: from then
// on every read gives zeros and the node stops reading. Array counts are bounded by the
// bytes left (when the stream knows them) and by kMaxItems, so a damaged count never
// sizes an allocation.
class NodeInputStream {
public:
    static constexpr uint32_t kMaxItems = 1u << 20;
    static constexpr size_t kMaxStringBytes = 1u << 16;

    virtual ~NodeInputStream() = default;
    // Reads up to count bytes; returns how many it read.
    virtual unsigned read(void* bytes, unsigned count) = 0;
    // The bytes still to come, or SIZE_MAX when the stream cannot tell.
    virtual size_t remaining() const { return SIZE_MAX; }

    bool failed() const { return mFailed; }
    void fail() { mFailed = true; }

    // All or nothing: on a short read the bytes are zeros and the stream has failed.
    bool readExact(void* bytes, unsigned count);
    uint8_t readByte();
    bool readBool() { return readByte() != 0; }
    int32_t readInt() { return static_cast<int32_t>(readUInt()); }
    uint32_t readUInt();
    float readFloat();
    QN::Vector2<float> readVector();
    QN::Color readColor();
    QN::Rect readRect();
    QN::Matrix3 readMatrix();
    std::string readString();
    std::u16string readWideString();
    void skip(unsigned count);
    // An array's count whose items of itemSize bytes can still be in the stream; 0 and a
    // failed stream when they cannot.
    uint32_t readCount(unsigned itemSize);

private:
    bool mFailed = false;
};

// Both streams over a byte buffer, for tools and tests.
class MemoryNodeOutputStream : public NodeOutputStream {
public:
    void write(const void* bytes, unsigned count) override;
    const std::vector<uint8_t>& bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

class MemoryNodeInputStream : public NodeInputStream {
public:
    // The bytes must outlive the stream.
    MemoryNodeInputStream(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    explicit MemoryNodeInputStream(const std::vector<uint8_t>& bytes) : mData(bytes.data()), mSize(bytes.size()) {}
    unsigned read(void* bytes, unsigned count) override;
    size_t remaining() const override { return mSize - mPosition; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPosition = 0;
};

}  // namespace SG
