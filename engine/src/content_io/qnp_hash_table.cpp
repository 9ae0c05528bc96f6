#include "content_io/qnp_hash_table.h"

#include <algorithm>
#include <cstring>

#include "foundation/log_system.h"

namespace QN {

namespace {

// Why an entry cannot be served, or null when it can.
const char* entryFault(const TableEntry& entry, uint64_t archiveSize) {
    if (std::memchr(entry.name, '\0', kQNPNameSize) == nullptr) return "has a name without a terminator";
    // Sizes and positions of files are signed 32-bit.
    if (entry.size > 0x7FFFFFFFu) return "is larger than 2 GiB";
    if (static_cast<uint64_t>(entry.offset) + entry.size > archiveSize) return "lies beyond the end of the archive";
    return nullptr;
}

}  // namespace

bool QNPHashTable::load(const unsigned char* bytes, size_t byteCount, uint32_t count, uint64_t archiveSize,
                        std::string& outError) {
    clear();
    const size_t read = std::min<uint64_t>(count, byteCount / kQNPEntrySize);
    const bool whole = read == count;
    std::vector<TableEntry> entries(read);
    std::vector<bool> usable(read, true);
    for (size_t i = 0; i < read; ++i) {
        const unsigned char* record = bytes + i * kQNPEntrySize;
        TableEntry& entry = entries[i];
        std::memcpy(entry.name, record, kQNPNameSize);
        entry.offset = readU32LE(record + kQNPNameSize);
        entry.size = readU32LE(record + kQNPNameSize + 4);
        const char* fault = entryFault(entry, archiveSize);
        if (fault == nullptr) continue;
        if (whole) {
            outError = formatString("entry %zu %s", i, fault);
            return false;
        }
        // What a cut table holds past the real entries is whatever followed them.
        usable[i] = false;
    }
    mEntries.swap(entries);
    mUsable.swap(usable);
    mSlots = count;
    indexNames();
    return true;
}

void QNPHashTable::indexNames() {
    mFound.reserve(mEntries.size());
    for (uint32_t slot = 0; slot < mEntries.size(); ++slot) {
        if (!mUsable[slot]) continue;
        const std::string_view name(mEntries[slot].name);
        const uint32_t home = qnpHomeSlot(mEntries[slot].name, mSlots);
        // Probing from the home slot reaches slot after (slot - home) mod N steps; of
        // several slots holding one name the nearest wins.
        const auto distance = [&](uint32_t to) {
            return to >= home ? static_cast<uint64_t>(to - home) : static_cast<uint64_t>(to) + mSlots - home;
        };
        auto [found, added] = mFound.emplace(name, slot);
        if (!added && distance(slot) < distance(*found)) *found = slot;
    }
}

uint32_t QNPHashTable::usableCount() const {
    uint32_t usable = 0;
    for (bool flag : mUsable) usable += flag ? 1 : 0;
    return usable;
}

const TableEntry* QNPHashTable::find(const char* path) const {
    if (mEntries.empty() || path == nullptr) return nullptr;
    // Names are compared up to 128 bytes, and stored ones are shorter.
    const std::string_view name(path, strnlen(path, kQNPNameSize));
    if (name.size() == kQNPNameSize) return nullptr;
    const uint32_t* found = mFound.find(name);
    return found == nullptr ? nullptr : &mEntries[*found];
}

}  // namespace QN
