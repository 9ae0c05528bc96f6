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
    const Value* find(std::string_view name) const {
        if (mCount == 0) return nullptr;
        const uint64_t hash = hashOf(name);
        for (size_t i = hash & mMask;; i = (i + 1) & mMask) {
            const Slot& slot = mSlots[i];
            if (!slot.used) return nullptr;
            if (slot.hash == hash && slot.name == name) return &slot.value;
        }
    }
    // Adds value under name unless the name is there already; the value under the name,
    // and whether it was added.
    std::pair<Value*, bool> emplace(std::string_view name, Value value) {
        if ((mCount + 1) * 4 > mSlots.size() * 3) grow();
        const uint64_t hash = hashOf(name);
        for (size_t i = hash & mMask;; i = (i + 1) & mMask) {
            Slot& slot = mSlots[i];
            if (!slot.used) {
                slot = Slot{hash, name, std::move(value), true};
                ++mCount;
                return {&slot.value, true};
            }
            if (slot.hash == hash && slot.name == name) return {&slot.value, false};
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
        constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
        uint64_t hash = name.size() * kMultiplier;
        const char* bytes = name.data();
        size_t left = name.size();
        for (; left >= 8; left -= 8, bytes += 8) {
            uint64_t word;
            std::memcpy(&word, bytes, 8);
            hash = (hash ^ word) * kMultiplier;
            hash ^= hash >> 29;
        }
        if (left > 0) {
            // The last eight bytes of a longer name in one load, else the few there are.
            uint64_t word = 0;
            if (name.size() >= 8)
                std::memcpy(&word, name.data() + name.size() - 8, 8);
            else
                for (size_t i = 0; i < left; ++i)
                    word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
            hash = (hash ^ word) * kMultiplier;
            hash ^= hash >> 29;
        }
        hash *= kMultiplier;
        return hash ^ (hash >> 32);
    }

private:
    struct Slot {
        uint64_t hash = 0;
        std::string_view name;
        Value value{};
        bool used = false;
    };

    void grow() {
        std::vector<Slot> old = std::move(mSlots);
        mSlots.clear();
        mSlots.resize(old.empty() ? 16 : old.size() * 2);
        mMask = mSlots.size() - 1;
        for (Slot& slot : old) {
            if (!slot.used) continue;
            size_t i = slot.hash & mMask;
            while (mSlots[i].used) i = (i + 1) & mMask;
            mSlots[i] = std::move(slot);
        }
    }

    std::vector<Slot> mSlots;
    size_t mMask = 0;
    size_t mCount = 0;
};

}  // namespace QN
