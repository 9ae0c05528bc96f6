#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace QN {

// Names (views of text kept elsewhere, which must outlive the index) to values, open-
// addressed in a power-of-two table with linear probing. The file system looks a name up
// for every file it opens: a lookup here is one pass over the name eight bytes at a time
// and mostly one probe, with no division and no node to chase.
template <typename Value>
class NameIndex {
public:
    // The value under name, or null.
    Value* find(std::string_view name) { return const_cast<Value*>(std::as_const(*this).find(name)); }
    const Value* find(std::string_view name) const { return find(name, hashOf(name)); }
    // The same with the name's hashOf already worked out, so one name can be looked up in
    // several indexes for the price of one hash.
    const Value* find(std::string_view name, uint64_t hash) const {
        if (mCount == 0) return nullptr;
        for (size_t i = hash & mMask;; i = (i + 1) & mMask) {
            const Slot& slot = mSlots[i];
            if (slot.name.data() == nullptr) return nullptr;
            if (slot.hash == hash && sameName(slot.name, name)) return &slot.value;
        }
    }
    // Adds value under name unless the name is there already; the value under the name,
    // and whether it was added.
    std::pair<Value*, bool> emplace(std::string_view name, Value value) {
        if ((mCount + 1) * 4 > mSlots.size() * 3) grow();
        // A slot's null name marks it empty, so an empty name is kept as a real one.
        if (name.data() == nullptr) name = std::string_view("", 0);
        const uint64_t hash = hashOf(name);
        for (size_t i = hash & mMask;; i = (i + 1) & mMask) {
            Slot& slot = mSlots[i];
            if (slot.name.data() == nullptr) {
                slot = Slot{hash, name, std::move(value)};
                ++mCount;
                return {&slot.value, true};
            }
            if (slot.hash == hash && sameName(slot.name, name)) return {&slot.value, false};
        }
    }
    // The value under name, added as Value() when missing.
    Value& operator[](std::string_view name) { return *emplace(name, Value()).first; }
    void reserve(size_t count) {
        while (count * 4 > mSlots.size() * 3) grow();
    }
    void clear() {
        mSlots.clear();
        mMask = 0;
        mCount = 0;
    }
    size_t size() const { return mCount; }

    // Word-at-a-time multiply-and-fold mixing: every byte and the length reach every bit.
    static uint64_t hashOf(std::string_view name) {
        const char* bytes = name.data();
        const size_t size = name.size();
        uint64_t hash = size * kMultiplier;
        if (size > 8) {
            // Whole words, then the last eight bytes in one load (overlapping the last word).
            for (size_t at = 0; at + 8 < size; at += 8) hash = mix(hash, load64(bytes + at));
            return finish(mix(hash, load64(bytes + size - 8)));
        }
        uint64_t word = 0;
        if (size == 8)
            word = load64(bytes);
        else if (size >= 4)
            // Two four-byte loads that overlap when the name is shorter than eight.
            word = load32(bytes) | (static_cast<uint64_t>(load32(bytes + size - 4)) << 32);
        else
            for (size_t i = 0; i < size; ++i)
                word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
        return finish(size > 0 ? mix(hash, word) : hash);
    }

private:
    static constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

    static uint64_t load64(const char* bytes) {
        uint64_t word;
        std::memcpy(&word, bytes, 8);
        return word;
    }
    static uint32_t load32(const char* bytes) {
        uint32_t word;
        std::memcpy(&word, bytes, 4);
        return word;
    }
    static uint64_t mix(uint64_t hash, uint64_t word) {
        hash = (hash ^ word) * kMultiplier;
        return hash ^ (hash >> 29);
    }
    static uint64_t finish(uint64_t hash) {
        hash *= kMultiplier;
        return hash ^ (hash >> 32);
    }
    // Compared in words as the hash reads them, with no call out of line: the names
    // are short and mostly equal by the time the hashes agreed.
    static bool sameName(std::string_view a, std::string_view b) {
        const size_t size = a.size();
        if (size != b.size()) return false;
        const char* x = a.data();
        const char* y = b.data();
        if (size >= 8) {
            for (size_t at = 0; at + 8 < size; at += 8)
                if (load64(x + at) != load64(y + at)) return false;
            return load64(x + size - 8) == load64(y + size - 8);
        }
        if (size >= 4) return load32(x) == load32(y) && load32(x + size - 4) == load32(y + size - 4);
        for (size_t i = 0; i < size; ++i)
            if (x[i] != y[i]) return false;
        return true;
    }

    // A slot is empty while its name has no data.
    struct Slot {
        uint64_t hash = 0;
        std::string_view name;
        Value value{};
    };

    void grow() {
        std::vector<Slot> old = std::move(mSlots);
        mSlots.clear();
        mSlots.resize(old.empty() ? 16 : old.size() * 2);
        mMask = mSlots.size() - 1;
        for (Slot& slot : old) {
            if (slot.name.data() == nullptr) continue;
            size_t i = slot.hash & mMask;
            while (mSlots[i].name.data() != nullptr) i = (i + 1) & mMask;
            mSlots[i] = std::move(slot);
        }
    }

    std::vector<Slot> mSlots;
    size_t mMask = 0;
    size_t mCount = 0;
};

}  // namespace QN
