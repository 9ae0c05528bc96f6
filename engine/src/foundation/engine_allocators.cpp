#include "foundation/engine_allocators.h"

#include <algorithm>
#include <mutex>
#include <new>

StackAllocator::StackAllocator(size_t capacity)
    : mBuffer(static_cast<uint8_t*>(::operator new[](capacity, std::align_val_t(kAlignment)))), mCapacity(capacity) {
    mLock.init(0);
}

StackAllocator::~StackAllocator() { ::operator delete[](mBuffer, std::align_val_t(kAlignment)); }

void* StackAllocator::alloc(size_t size, size_t* outOffset) {
    QN::ScopedLock lock(&mLock);
    size_t offset = (mUsed + kAlignment - 1) & ~(kAlignment - 1);
    if (offset > mCapacity || mCapacity - offset < size) return nullptr;
    mUsed = offset + size;
    if (outOffset != nullptr) *outOffset = offset;
    return mBuffer + offset;
}

void StackAllocator::rewind(size_t offset) {
    QN::ScopedLock lock(&mLock);
    if (offset < mUsed) mUsed = offset;
}

size_t StackAllocator::getUsed() const {
    QN::ScopedLock lock(&mLock);
    return mUsed;
}

namespace QN {

namespace {

// Guards every pool owner's stack list and the set of pool generations alive; taken
// only on a thread's first use of a generation and when a thread or an owner ends.
std::mutex gStacksLock;
uint64_t gLastGeneration = 0;
std::vector<uint64_t> gLiveGenerations;

bool isLive(uint64_t generation) {
    return std::find(gLiveGenerations.begin(), gLiveGenerations.end(), generation) != gLiveGenerations.end();
}

}  // namespace

// The calling thread's stack of one generation of pools; it gives the stack back to its
// owner when the thread ends, unless the owner deleted it first.
struct EngineAllocators::ThreadStack {
    EngineAllocators* owner = nullptr;
    uint64_t generation = 0;
    StackAllocator* stack = nullptr;

    ~ThreadStack() {
        std::lock_guard<std::mutex> guard(gStacksLock);
        dropStack(owner, generation, stack);
    }
};

thread_local EngineAllocators::ThreadStack EngineAllocators::tThreadStack;

EngineAllocators::~EngineAllocators() {
    deleteStacks();
    delete mBuddyAllocator;
}

void EngineAllocators::deleteStacks() {
    std::lock_guard<std::mutex> guard(gStacksLock);
    for (StackAllocator* stack : mStacks) delete stack;
    mStacks.clear();
    gLiveGenerations.erase(std::remove(gLiveGenerations.begin(), gLiveGenerations.end(), mGeneration),
                           gLiveGenerations.end());
    mGeneration = 0;
}

void EngineAllocators::createAllocators() {
    deleteStacks();
    delete mBuddyAllocator;
    {
        std::lock_guard<std::mutex> guard(gStacksLock);
        mGeneration = ++gLastGeneration;
        gLiveGenerations.push_back(mGeneration);
    }
    mBuddyAllocator = new EngineBuddyAllocator();
}

StackAllocator* EngineAllocators::getStackAllocator() {
    ThreadStack& mine = tThreadStack;
    if (mine.owner == this && mine.generation == mGeneration && mGeneration != 0) return mine.stack;
    std::lock_guard<std::mutex> guard(gStacksLock);
    if (mGeneration == 0) return nullptr;
    // A stack of pools that are gone was deleted with them; a live one of another owner
    // goes back to it.
    dropStack(mine.owner, mine.generation, mine.stack);
    mine.owner = this;
    mine.generation = mGeneration;
    mine.stack = new StackAllocator(kStackCapacity);
    mStacks.push_back(mine.stack);
    return mine.stack;
}

void EngineAllocators::dropStack(EngineAllocators* owner, uint64_t generation, StackAllocator* stack) {
    if (owner == nullptr || !isLive(generation)) return;
    std::vector<StackAllocator*>& stacks = owner->mStacks;
    stacks.erase(std::remove(stacks.begin(), stacks.end(), stack), stacks.end());
    delete stack;
}

}  // namespace QN
