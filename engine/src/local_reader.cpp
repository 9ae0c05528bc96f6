/*
 * Serves regular files through POSIX descriptors. LocalReader::open tries a path below the content
 * directory first, then as given, and hands back a LocalFile whose descriptor lives until close or
 * destruction. Sequential reads share the descriptor's offset with seek and getPosition, while
 * readAt leaves that offset alone. Interrupted opens and reads are retried.
 */
#include "local_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace QN {

LocalFile::~LocalFile() { close(); }

// The new descriptor is opened and checked before the old one is closed, so a failed open leaves
// the current file usable.
bool LocalFile::open(const char* name) {
    if (name == nullptr) return false;
    int descriptor;
    do {
        descriptor = ::open(name, O_RDONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return false;
    struct stat info {};
    // A folder or a device is not a file the readers can serve.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return false;
    }
    close();
    mDescriptor = descriptor;
    mSize = static_cast<int64_t>(info.st_size);
    return true;
}

// Can be called repeatedly: the descriptor is reset to -1, so the destructor does not close it a
// second time.
int32_t LocalFile::close() {
    if (mDescriptor >= 0) {
        ::close(mDescriptor);
        mDescriptor = -1;
    }
    mSize = 0;
    return 0;
}

// Loops because one system call may deliver less than asked. With 30 bytes left, a request for 100
// returns 30 and the next returns 0. An error closes the file and returns -1, even if some bytes
// had already arrived.
int32_t LocalFile::read(void* buffer, int32_t count) {
    if (mDescriptor < 0) return -1;
    if (count <= 0) return 0;
    char* out = static_cast<char*>(buffer);
    int32_t total = 0;
    while (total < count) {
        ssize_t got = ::read(mDescriptor, out + total, static_cast<size_t>(count - total));
        if (got < 0) {
            if (errno == EINTR) continue;
            close();
            return -1;
        }
        if (got == 0) break;
        total += static_cast<int32_t>(got);
    }
    return total;
}

// Uses pread, so the position for read stays where it was. Unlike read, an error here leaves the
// file open.
int32_t LocalFile::readAt(int64_t offset, void* buffer, int32_t count) {
    if (mDescriptor < 0 || offset < 0) return -1;
    if (count <= 0) return 0;
    char* out = static_cast<char*>(buffer);
    int32_t total = 0;
    while (total < count) {
        ssize_t got = ::pread(mDescriptor, out + total, static_cast<size_t>(count - total),
                              static_cast<off_t>(offset + total));
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        total += static_cast<int32_t>(got);
    }
    return total;
}

// A negative position or a closed file is ignored, and the result is 0 in every case.
int32_t LocalFile::seek(int32_t position) {
    if (mDescriptor >= 0 && position >= 0) ::lseek(mDescriptor, static_cast<off_t>(position), SEEK_SET);
    return 0;
}

// Sizes beyond 32 bits are clamped: a file of 3000000000 bytes reports 2147483647.
int32_t LocalFile::getSize() { return mSize > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mSize); }

int32_t LocalFile::getPosition() {
    if (mDescriptor < 0) return 0;
    off_t position = ::lseek(mDescriptor, 0, SEEK_CUR);
    if (position < 0) return 0;
    return position > INT32_MAX ? INT32_MAX : static_cast<int32_t>(position);
}

// The caller owns the returned file; nullptr means that neither place could be opened.
File* LocalReader::open(const char* path) {
    if (path == nullptr) return nullptr;
    // The path below the content directory is put together on the stack: no allocation
    // per open. One too long for Linux to open is not tried.
    char below[PATH_MAX];
    const std::string& directory = FileSystem::getContentDirectory();
    const size_t length = std::strlen(path);
    // Strictly less, to leave room for the terminating zero that the second copy brings along with
    // length + 1. The parts are joined without a separator, so any slash between them must come
    // from one of the two.
    const bool fits = directory.size() + length < sizeof(below);
    if (fits) {
        std::memcpy(below, directory.data(), directory.size());
        std::memcpy(below + directory.size(), path, length + 1);
    }
    auto* file = new LocalFile();
    // The same object can be tried twice because a failed open changes nothing in it.
    if ((fits && file->open(below)) || file->open(path)) return file;
    delete file;
    return nullptr;
}

}  // namespace QN
