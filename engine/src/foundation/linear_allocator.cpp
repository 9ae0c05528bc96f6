/*
 * Hands out consecutive slices of one buffer by advancing a used count; setExternalBuffer has to
 * come first, since alloc returns null without a buffer.
 */
#include "foundation/linear_allocator.h"

namespace QN {

LinearAllocator::LinearAllocator() : mBuffer(nullptr), mCapacity(0), mUsed(0), mValid(1), mOwnsBuffer(1) {}

LinearAllocator::~LinearAllocator() { releaseBuffer(); }

void LinearAllocator::releaseBuffer() {
    if (mOwnsBuffer != 0) delete[] mBuffer;
    mBuffer = nullptr;
}

void LinearAllocator::setExternalBuffer(void* buffer, size_t capacity) {
    releaseBuffer();
    mBuffer = static_cast<uint8_t*>(buffer);
    mCapacity = capacity;
    mUsed = 0;
    mOwnsBuffer = 0;
}

void* LinearAllocator::alloc(size_t size) {
    // Subtracting avoids the overflow that mUsed + size could have: with capacity 100 and 90 used,
    // 10 fits and 11 gives null.
    if (mBuffer == nullptr || mValid == 0 || mCapacity - mUsed < size) return nullptr;
    uint8_t* block = mBuffer + mUsed;
    mUsed += size;
    return block;
}

void LinearAllocator::reset() { mUsed = 0; }

}  // namespace QN
