#pragma once

namespace QN::platform {

// A per-user lock that the kernel releases when the process ends: an abstract Unix
// socket named after the mutex name and the user id.
class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const char* name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this process holds the lock. When another process holds it, it has
    // been asked to restore and raise its window.
    bool isOwner() const { return mSocket >= 0; }

    // For the owner: true once per request from a second instance since the last call.
    bool takeRaiseRequest();

private:
    int mSocket = -1;
};

}  // namespace QN::platform
