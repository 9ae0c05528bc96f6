#pragma once

#include <cstddef>
#include <cstdint>

namespace QN {

// A bump allocator. Blocks are handed out in order and released all at once by reset.
// Its owner reports its own error when a block does not fit.
class LinearAllocator {
public:
    // No buffer yet, capacity 0, valid and owning.
    LinearAllocator();
    ~LinearAllocator();
    LinearAllocator(const LinearAllocator&) = delete;
    LinearAllocator& operator=(const LinearAllocator&) = delete;

    // Works on a buffer the owner keeps; nothing in use.
    void setExternalBuffer(void* buffer, size_t capacity);

    // buffer + used, or null when there is no buffer, the allocator is not valid or
    // fewer than size bytes are free.
    void* alloc(size_t size);
    // Nothing in use.
    void reset();

    uint8_t* getBuffer() const { return mBuffer; }
    size_t getCapacity() const { return mCapacity; }
    size_t getUsed() const { return mUsed; }
    bool isValid() const { return mValid != 0; }
    bool ownsBuffer() const { return mOwnsBuffer != 0; }

private:
    void releaseBuffer();

    uint8_t* mBuffer;
    size_t mCapacity;
    size_t mUsed;
    uint8_t mValid;
    uint8_t mOwnsBuffer;
};

}  // namespace QN
