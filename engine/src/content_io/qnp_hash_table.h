#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content_io/name_index.h"

namespace QN {

// Layout of "data.qnp" (little-endian): three header words (A, B, entry count N),
// then N table entries, then the file data at the offsets the entries give.
constexpr size_t kQNPHeaderSize = 12;
constexpr size_t kQNPNameSize = 128;
constexpr size_t kQNPEntrySize = 136;

// One name-table entry: the zero-terminated path and where its bytes lie.
struct TableEntry {
    char name[kQNPNameSize];
    uint32_t offset;
    uint32_t size;
};
static_assert(sizeof(TableEntry) == kQNPEntrySize, "a table entry is 136 bytes in the archive");

// h = h * 31 + c over the name's bytes, each taken as a signed byte, wrapping at 32 bits.
inline uint32_t qnpHash(const char* name) {
    uint32_t h = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    }
    return h;
}

inline uint32_t qnpHomeSlot(const char* name, uint32_t count) { return qnpHash(name) % count; }

inline uint32_t readU32LE(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline void writeU32LE(unsigned char* bytes, uint32_t value) {
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
    bytes[2] = static_cast<unsigned char>(value >> 16);
    bytes[3] = static_cast<unsigned char>(value >> 24);
}

// The archive's open-addressing name table (N slots, linear probing, no empty slot).
// Read-only once loaded, so lookups need no lock.
class QNPHashTable {
public:
    // Decodes the entries of a table of count slots from the raw table bytes and checks
    // each against the archive size. A whole table with a damaged entry is refused
    // (false, the reason in outError, an empty table). A table cut short (fewer bytes
    // than count entries) keeps the entries read whole that are sound and lie inside
    // the archive; the other slots never match.
    bool load(const unsigned char* bytes, size_t byteCount, uint32_t count, uint64_t archiveSize,
              std::string& outError);
    void clear() {
        mEntries.clear();
        mUsable.clear();
        mFound.clear();
        mSlots = 0;
    }

    bool empty() const { return mEntries.empty(); }
    // Slots of the table (N), whether read or not.
    uint32_t size() const { return mSlots; }
    // Entries that were read whole and can match.
    uint32_t usableCount() const;

    // The entry stored under path: the first match in probe order from the path's home
    // slot, or null when N + 1 comparisons find none.
    const TableEntry* find(const char* path) const;

private:
    // What find answers for each name the table holds, worked out once at load, so a
    // lookup costs one hash whether the name is there or not (a miss would otherwise
    // compare all N + 1 slots of a table without empty slots).
    void indexNames();

    // The slots read, from slot 0; the slots after them were cut off.
    std::vector<TableEntry> mEntries;
    // Per slot read: whether it can match (always, unless the table was cut short).
    std::vector<bool> mUsable;
    uint32_t mSlots = 0;
    // Name (pointing into mEntries) to the slot its probe finds first.
    NameIndex<uint32_t> mFound;
};

}  // namespace QN
