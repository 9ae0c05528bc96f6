// Fixed pools of object slots with a free list of slot indices. A pool never grows; its
// owner decides what running out means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace HOG {

template <int32_t kCount, size_t kSize>
class Pool {
public:
    static constexpr int32_t kSlotCount = kCount;
    static constexpr size_t kSlotSize = kSize;
    // Slots start at multiples of this, so any object that fits may be built in one.
    static constexpr size_t kSlotAlign = alignof(std::max_align_t);
    static_assert(kCount > 0, "a pool has slots");
    static_assert(kSize >= sizeof(int32_t), "a free slot holds the next free index");
    static_assert(kSize % kSlotAlign == 0, "every slot starts aligned");

    Pool() = default;
    ~Pool() { release(); }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Allocates the slots (once) and links them all: slot i to i + 1, the last to -1.
    void init() {
        if (mSlots == nullptr) mSlots = static_cast<unsigned char*>(::operator new(kCount * kSize, std::align_val_t(kSlotAlign)));
        for (int32_t i = 0; i < kCount; ++i) writeNext(i, i + 1 < kCount ? i + 1 : -1);
        mFreeHead = 0;
        mFreeCount = kCount;
    }

    // Frees the slot memory; the owner has destroyed the objects first.
    void release() {
        if (mSlots != nullptr) ::operator delete(mSlots, std::align_val_t(kSlotAlign));
        mSlots = nullptr;
        mFreeHead = -1;
        mFreeCount = 0;
    }

    // The free head's slot, unlinked; null when none is free.
    void* take() {
        if (mSlots == nullptr || mFreeHead < 0) return nullptr;
        unsigned char* slot = mSlots + static_cast<size_t>(mFreeHead) * kSize;
        int32_t next;
        std::memcpy(&next, slot, sizeof(next));
        mFreeHead = next;
        --mFreeCount;
        return slot;
    }

    // Links a slot (whose object is already destroyed) in front of the free list, so
    // the slot given back last is taken first.
    void give(void* slot) {
        const int32_t index = indexOf(slot);
        writeNext(index, mFreeHead);
        ++mFreeCount;
        mFreeHead = index;
    }

    // Builds T in a free slot; null when none is free. Only objects that fit are placed.
    template <typename T, typename... Args>
    T* construct(Args&&... args) {
        static_assert(sizeof(T) <= kSize, "the object must fit its pool slot");
        static_assert(alignof(T) <= kSlotAlign, "the object must fit its pool slot's alignment");
        void* slot = take();
        if (slot == nullptr) return nullptr;
        return new (slot) T(std::forward<Args>(args)...);
    }

    // Runs the object's destructor (virtual for the classes kept here) and frees its slot;
    // null does nothing.
    template <typename T>
    void destroy(T* object) {
        if (object == nullptr) return;
        object->~T();
        give(object);
    }

    int32_t indexOf(const void* slot) const {
        return static_cast<int32_t>((static_cast<const unsigned char*>(slot) - mSlots) / static_cast<ptrdiff_t>(kSize));
    }
    void* slotAt(int32_t index) const { return mSlots + static_cast<size_t>(index) * kSize; }
    int32_t getFreeHead() const { return mFreeHead; }
    int32_t getFreeCount() const { return mFreeCount; }
    // A free list as a save game stored it: each free slot's link, then the head and the
    // count (the caller checked that the list covers exactly the slots without objects).
    void setFreeLink(int32_t index, int32_t next) { writeNext(index, next); }
    void setFreeList(int32_t head, int32_t freeCount) {
        mFreeHead = head;
        mFreeCount = freeCount;
    }

private:
    void writeNext(int32_t index, int32_t next) { std::memcpy(slotAt(index), &next, sizeof(next)); }

    int32_t mFreeHead = -1;
    unsigned char* mSlots = nullptr;
    int32_t mFreeCount = 0;
};

// A slot size for objects of the given size: the size rounded up to the slot alignment.
constexpr size_t poolSlotSizeFor(size_t objectSize) {
    return (objectSize + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
}

}  // namespace HOG
