/*
 * Redirects descriptor 2 into an anonymous memory file and reads that file back when the capture
 * ends, with -1 in both descriptors meaning nothing is active.
 */
#include "platform/standard_error_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace QN::platform {

StandardErrorCapture::StandardErrorCapture() {
    std::fflush(stderr);
    mCapture = ::memfd_create("stderr", MFD_CLOEXEC);
    if (mCapture < 0) return;
    // The copy is numbered 3 or higher, so it cannot land on a standard descriptor that happens to
    // be closed.
    mSaved = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (mSaved < 0 || ::dup2(mCapture, 2) < 0) {
        if (mSaved >= 0) ::close(mSaved);
        ::close(mCapture);
        mSaved = mCapture = -1;
    }
}

StandardErrorCapture::~StandardErrorCapture() { finish(); }

std::string StandardErrorCapture::finish() {
    if (mCapture < 0) return std::string();
    std::fflush(stderr);
    ::dup2(mSaved, 2);
    ::close(mSaved);
    std::string text;
    char block[4096];
    for (off_t at = 0;;) {
        // Reads by explicit offset, because the shared file position stands at the end of what was
        // written.
        const ssize_t got = ::pread(mCapture, block, sizeof(block), at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(block, static_cast<size_t>(got));
        at += got;
    }
    ::close(mCapture);
    mSaved = mCapture = -1;
    return text;
}

}  // namespace QN::platform
