/*
 * Parses the archive's name table into memory and looks paths up in it by open addressing. Loading
 * checks each record and publishes the table only once all of them pass, so a lookup sees either a
 * complete table or an empty one. The record order is kept because a record's index is its hash
 * slot.
 */
#include "qnp_hash_table.h"

#include <cstring>

#include "log_system.h"

namespace QN {

bool QNPHashTable::load(const unsigned char* bytes, size_t byteCount, uint32_t count, uint64_t archiveSize,
                        std::string& outError) {
    mEntries.clear();
    // Widened to 64 bits before multiplying, so a huge count cannot wrap to a small product and
    // pass.
    if (static_cast<uint64_t>(count) * kQNPEntrySize > byteCount) {
        outError = formatString("the name table needs %u entries but only %zu bytes are there", count, byteCount);
        return false;
    }
    std::vector<TableEntry> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* record = bytes + static_cast<size_t>(i) * kQNPEntrySize;
        TableEntry& entry = entries[i];
        std::memcpy(entry.name, record, kQNPNameSize);
        if (std::memchr(entry.name, '\0', kQNPNameSize) == nullptr) {
            outError = formatString("entry %u has a name without a terminator", i);
            return false;
        }
        entry.offset = readU32LE(record + kQNPNameSize);
        entry.size = readU32LE(record + kQNPNameSize + 4);
        // Sizes and positions of files are signed 32-bit.
        if (entry.size > 0x7FFFFFFFu) {
            outError = formatString("entry %u is larger than 2 GiB", i);
            return false;
        }
        // The 64-bit sum matters: offset 0xFFFFFFFF plus size 1 would wrap to 0 in 32 bits and
        // pass.
        if (static_cast<uint64_t>(entry.offset) + entry.size > archiveSize) {
            outError = formatString("entry %u lies beyond the end of the archive", i);
            return false;
        }
    }
    mEntries.swap(entries);
    return true;
}

const TableEntry* QNPHashTable::find(const char* path) const {
    if (mEntries.empty() || path == nullptr) return nullptr;
    const uint32_t count = size();
    uint32_t slot = qnpHomeSlot(path, count);
    // Linear probing with wrap-around: with 4 entries and home slot 3 it tries 3, 0, 1, 2. Unused
    // slots don't stop it, so a miss walks the whole table.
    for (uint32_t i = 0; i <= count; ++i) {
        const TableEntry& entry = mEntries[slot];
        // The stored name is terminated within its 128 bytes (checked at load).
        if (std::strncmp(entry.name, path, kQNPNameSize) == 0) return &entry;
        slot = (slot + 1 == count) ? 0 : slot + 1;
    }
    return nullptr;
}

}  // namespace QN
