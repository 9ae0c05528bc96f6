#pragma once

#include <pthread.h>

namespace QN {

// A POSIX mutex; kind 1 is recursive. Owners call init in their constructor.
class Mutex {
public:
    Mutex() = default;
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    int init(int kind);
    int lock();
    int unlock();
    // 0 when the mutex was acquired.
    int tryLock();

    bool isInitialized() const { return mInitialized != 0; }

private:
    pthread_mutex_t mHandle{};
    int mInitialized = 0;
};

// Locks a mutex for the length of a scope; a null mutex is allowed.
class ScopedLock {
public:
    explicit ScopedLock(Mutex* mutex) : mMutex(mutex) {
        if (mMutex != nullptr) mMutex->lock();
    }
    ~ScopedLock() {
        if (mMutex != nullptr) mMutex->unlock();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Mutex* mMutex;
};

}  // namespace QN
