#include "content_io/local_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace QN {

LocalFile::~LocalFile() { close(); }

namespace {

// Reads up to count bytes at offset, going on after short reads; -1 on an error.
ssize_t readAtFully(int descriptor, void* buffer, size_t count, int64_t offset) {
    char* out = static_cast<char*>(buffer);
    size_t total = 0;
    while (total < count) {
        ssize_t got = ::pread(descriptor, out + total, count - total, static_cast<off_t>(offset + total));
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        total += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(total);
}

}  // namespace

bool LocalFile::open(const char* name) {
    if (name == nullptr) return false;
    int descriptor;
    do {
        descriptor = ::open(name, O_RDONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return false;
    // A folder fails this read and a pipe cannot be read by position: neither is a
    // file the readers can serve.
    // One read: a regular file reads short only at its end, so a short first page is
    // the whole file.
    unsigned char first[kFirstPage];
    ssize_t got;
    do {
        got = ::pread(descriptor, first, sizeof(first), 0);
    } while (got < 0 && errno == EINTR);
    int64_t size = got;
    if (got == kFirstPage) {
        const off_t end = ::lseek(descriptor, 0, SEEK_END);
        // A device that gives bytes without end has no size of its own.
        size = end >= kFirstPage ? static_cast<int64_t>(end) : -1;
    }
    if (got < 0 || size < 0) {
        ::close(descriptor);
        return false;
    }
    close();
    mDescriptor = descriptor;
    mSize = size;
    mPosition = 0;
    mFirstLength = static_cast<int32_t>(got);
    std::memcpy(mFirst, first, static_cast<size_t>(got));
    return true;
}

int32_t LocalFile::close() {
    if (mDescriptor >= 0) {
        ::close(mDescriptor);
        mDescriptor = -1;
    }
    mSize = 0;
    mPosition = 0;
    mFirstLength = 0;
    return 0;
}

int32_t LocalFile::read(void* buffer, int32_t count) {
    if (mDescriptor < 0) return -1;
    if (count <= 0) return 0;
    char* out = static_cast<char*>(buffer);
    int32_t total = 0;
    if (mPosition < mFirstLength) {
        total = std::min<int32_t>(count, mFirstLength - static_cast<int32_t>(mPosition));
        std::memcpy(out, mFirst + mPosition, static_cast<size_t>(total));
    }
    // A read within the first page of a file shorter than a page is complete.
    if (total < count && !(mFirstLength < kFirstPage && mPosition + total >= mFirstLength)) {
        const ssize_t got = readAtFully(mDescriptor, out + total, static_cast<size_t>(count - total), mPosition + total);
        if (got < 0) {
            close();
            return -1;
        }
        total += static_cast<int32_t>(got);
    }
    mPosition += total;
    return total;
}

int32_t LocalFile::readAt(int64_t offset, void* buffer, int32_t count) {
    if (mDescriptor < 0 || offset < 0) return -1;
    if (count <= 0) return 0;
    const ssize_t got = readAtFully(mDescriptor, buffer, static_cast<size_t>(count), offset);
    return got < 0 ? -1 : static_cast<int32_t>(got);
}

int32_t LocalFile::seek(int32_t position) {
    if (mDescriptor >= 0 && position >= 0) mPosition = position;
    return 0;
}

int32_t LocalFile::getSize() { return mSize > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mSize); }

int32_t LocalFile::getPosition() {
    if (mDescriptor < 0) return 0;
    return mPosition > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mPosition);
}

File* LocalReader::open(const char* path) {
    if (path == nullptr) return nullptr;
    // The path below the content directory is put together on the stack: no allocation
    // per open. One too long for Linux to open is not tried.
    char below[PATH_MAX];
    const std::string& directory = FileSystem::getContentDirectory();
    const size_t length = std::strlen(path);
    const bool fits = directory.size() + length < sizeof(below);
    if (fits) {
        std::memcpy(below, directory.data(), directory.size());
        std::memcpy(below + directory.size(), path, length + 1);
    }
    auto* file = new LocalFile();
    if ((fits && file->open(below)) || file->open(path)) return file;
    delete file;
    return nullptr;
}

}  // namespace QN
