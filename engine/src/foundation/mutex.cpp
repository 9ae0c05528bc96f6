/*
 * Wraps a pthread mutex with an initialised flag, so locking calls return EINVAL until init has
 * succeeded. Other results are pthread codes, with 0 for success.
 */
#include "foundation/mutex.h"

#include <cerrno>

namespace QN {

Mutex::~Mutex() {
    // A mutex that was never initialised has nothing to destroy.
    if (mInitialized != 0) pthread_mutex_destroy(&mHandle);
}

int Mutex::init(int kind) {
    if (mInitialized != 0) {
        // Calling init again replaces the handle, so nobody may hold the mutex then.
        pthread_mutex_destroy(&mHandle);
        mInitialized = 0;
    }
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    if (kind == 1) pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    int result = pthread_mutex_init(&mHandle, &attributes);
    pthread_mutexattr_destroy(&attributes);
    // After a failure the flag stays 0, and the destructor skips the handle.
    if (result == 0) mInitialized = 1;
    return result;
}

int Mutex::lock() { return mInitialized != 0 ? pthread_mutex_lock(&mHandle) : EINVAL; }
int Mutex::unlock() { return mInitialized != 0 ? pthread_mutex_unlock(&mHandle) : EINVAL; }
int Mutex::tryLock() { return mInitialized != 0 ? pthread_mutex_trylock(&mHandle) : EINVAL; }

}  // namespace QN
