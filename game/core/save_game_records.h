// The save game's fixed records, field by field: little-endian words at their byte
// offsets, never the objects' own bytes. One list of fields per record serves both ways:
// the writer visitor puts each field at its offset, the reader visitor takes it back into
// the live object, terminating every text within its width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "inventory_item_factory.h"
#include "scene_state_journal.h"

namespace HOG {

inline void putSaveU32(unsigned char* out, uint32_t value) {
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}

inline uint32_t getSaveU32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline void putSaveI32(unsigned char* out, int32_t value) { putSaveU32(out, static_cast<uint32_t>(value)); }

inline int32_t getSaveI32(const unsigned char* bytes) {
    const uint32_t bits = getSaveU32(bytes);
    int32_t value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Puts each visited field into a record's bytes.
class SaveRecordWriter {
public:
    explicit SaveRecordWriter(unsigned char* record) : mRecord(record) {}
    void i32(size_t offset, const int32_t& field) { putSaveI32(mRecord + offset, field); }
    void u32(size_t offset, const uint32_t& field) { putSaveU32(mRecord + offset, field); }
    void f32(size_t offset, const float& field) {
        uint32_t bits;
        std::memcpy(&bits, &field, sizeof(bits));
        putSaveU32(mRecord + offset, bits);
    }
    void u8(size_t offset, const uint8_t& field) { mRecord[offset] = field; }
    // The text up to its terminator; the rest of the width stays as the caller cleared it.
    template <size_t N>
    void text(size_t offset, const char (&field)[N]) {
        std::memcpy(mRecord + offset, field, strnlen(field, N - 1));
    }

private:
    unsigned char* mRecord;
};

// Takes each visited field back from a record's bytes.
class SaveRecordReader {
public:
    explicit SaveRecordReader(const unsigned char* record) : mRecord(record) {}
    void i32(size_t offset, int32_t& field) { field = getSaveI32(mRecord + offset); }
    void u32(size_t offset, uint32_t& field) { field = getSaveU32(mRecord + offset); }
    void f32(size_t offset, float& field) {
        const uint32_t bits = getSaveU32(mRecord + offset);
        std::memcpy(&field, &bits, sizeof(field));
    }
    void u8(size_t offset, uint8_t& field) { field = mRecord[offset]; }
    // At most N - 1 characters, always terminated, whatever the file holds.
    template <size_t N>
    void text(size_t offset, char (&field)[N]) {
        const size_t length = strnlen(reinterpret_cast<const char*>(mRecord + offset), N - 1);
        std::memcpy(field, mRecord + offset, length);
        std::memset(field + length, 0, N - length);
    }

private:
    const unsigned char* mRecord;
};

// The 284-byte item record. The sprite-loaded byte and the sprite word carry no meaning in
// the file: written 0, cleared on reading.
template <typename Visitor>
void visitItemRecord(Visitor& visitor, InventoryItem& item) {
    visitor.i32(0, item.id);
    visitor.text(4, item.name);
    visitor.text(68, item.spriteFile);
    visitor.text(132, item.spriteTable);
    visitor.u8(196, item.present);
    visitor.u8(198, item.isGroup);
    visitor.i32(200, item.groupCount);
    visitor.i32(204, item.maxGroupCount);
    visitor.text(208, item.groupName);
    visitor.i32(272, item.usesLeft);
    visitor.i32(276, item.useCount);
}

// The 84-byte journal record; the unused bytes are written 0.
template <typename Visitor>
void visitJournalRecord(Visitor& visitor, SceneStateRecord& record) {
    visitor.i32(0, record.viewId);
    visitor.i32(4, record.kind);
    visitor.text(8, record.name);
    visitor.u8(72, record.value);
    visitor.u8(76, record.superseded);
    visitor.u32(80, record.nameHash);
}

}  // namespace HOG
