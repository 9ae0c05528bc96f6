#pragma once

#include <pthread.h>

namespace QN {

// One entry function run on a POSIX thread of its own.
class Thread {
public:
    using Entry = void (*)(void*);

    Thread() = default;
    // Joins a thread that was started and not joined yet, so none outlives its object.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // 0 when the thread started; 1 when the entry is null, the thread was already
    // created, or the system could not create it. The last argument is not used.
    int start(Entry entry, void* argument, int unused = 0);
    // Waits for a created thread to end. Joining again does nothing.
    void join();

    bool isCreated() const { return mCreated != 0; }

private:
    static void* threadMain(void* self);

    pthread_t mHandle{};
    Entry mEntry = nullptr;
    void* mArgument = nullptr;
    int mCreated = 0;
    bool mJoined = false;
};

// Suspends the calling thread for the given number of milliseconds.
void sleep(unsigned int milliseconds);

}  // namespace QN
