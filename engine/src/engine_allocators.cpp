/*
 * Runs a stack-like pool and the owner that replaces or deletes it together with the buddy arena.
 * alloc raises the fill mark mUsed and rewind lowers it, both under the pool's lock, so releasing
 * one block also releases those above it.
 */
#include "engine_allocators.h"

#include <new>

StackAllocator::StackAllocator(size_t capacity)
    : mBuffer(static_cast<uint8_t*>(::operator new[](capacity, std::align_val_t(kAlignment)))), mCapacity(capacity) {
    mLock.init(0);
}

StackAllocator::~StackAllocator() { ::operator delete[](mBuffer, std::align_val_t(kAlignment)); }

void* StackAllocator::alloc(size_t size, size_t* outOffset) {
    QN::ScopedLock lock(&mLock);
    // Rounds the fill up to a multiple of 16: a fill of 20 gives offset 32, and 10 bytes then
    // leave mUsed at 42.
    size_t offset = (mUsed + kAlignment - 1) & ~(kAlignment - 1);
    // Testing the offset first keeps the subtraction from wrapping below zero.
    if (offset > mCapacity || mCapacity - offset < size) return nullptr;
    mUsed = offset + size;
    if (outOffset != nullptr) *outOffset = offset;
    return mBuffer + offset;
}

void StackAllocator::rewind(size_t offset) {
    QN::ScopedLock lock(&mLock);
    // A mark at or above the fill is ignored, so a rewind can never raise it.
    if (offset < mUsed) mUsed = offset;
}

size_t StackAllocator::getUsed() const {
    QN::ScopedLock lock(&mLock);
    return mUsed;
}

namespace QN {

EngineAllocators::~EngineAllocators() {
    delete mStackAllocator;
    delete mBuddyAllocator;
}

void EngineAllocators::createAllocators() {
    delete mStackAllocator;
    delete mBuddyAllocator;
    mStackAllocator = new StackAllocator(kStackCapacity);
    mBuddyAllocator = new EngineBuddyAllocator();
}

}  // namespace QN
