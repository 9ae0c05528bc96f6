/*
 * Runs one entry function on a POSIX thread: start creates it, threadMain calls the entry there,
 * and join waits for its end. mCreated stays set after joining, so an object starts at most one
 * thread in its life.
 */
#include "foundation/thread.h"

#include "platform/crash_dump.h"

#include "platform/system_time.h"

namespace QN {

Thread::~Thread() { join(); }

int Thread::start(Entry entry, void* argument, int /*unused*/) {
    if (mCreated != 0 || entry == nullptr) return 1;
    // Stored before pthread_create, because the new thread may read both fields at once.
    mEntry = entry;
    mArgument = argument;
    if (pthread_create(&mHandle, nullptr, &Thread::threadMain, this) != 0) return 1;
    mCreated = 1;
    return 0;
}

void Thread::join() {
    if (mCreated == 0 || mJoined) return;
    pthread_join(mHandle, nullptr);
    mJoined = true;
}

void* Thread::threadMain(void* self) {
    Thread* thread = static_cast<Thread*>(self);
    // Stays alive until the entry has returned.
    platform::ThreadCrashStack crashStack;
    thread->mEntry(thread->mArgument);
    // Returning from the start routine ends the thread as pthread_exit(0) would.
    return nullptr;
}

void sleep(unsigned int milliseconds) { platform::sleepMilliseconds(milliseconds); }

}  // namespace QN
