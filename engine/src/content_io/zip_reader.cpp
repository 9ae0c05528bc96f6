/*
 * Serves the files of one zip archive through minizip, which reads the archive by the stream
 * callbacks defined here. The first open of a path walks the central directory into a name map and
 * a shared byte copy; later opens look the name up, take a handle from the pool and wrap it in a
 * file object. That object inflates the entry as it is read and gives the handle back when it
 * closes. The map, the directory copy and the archive size are filled under the mutex before
 * mOpened is set, and after that they are read without a lock.
 */
#include "content_io/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "foundation/log_system.h"
#include "foundation/timer_manager.h"

namespace QN {

namespace {

// Includes the terminating zero, so a name of 255 bytes is the longest that can be found.
constexpr size_t kZipNameBufferSize = 256;
// Deflate cannot expand a byte by more than this (a 258-byte match in two bits).
constexpr uint64_t kMaxDeflateRatio = 1032;
// Added once per entry on top of the ratio: 10 deflated bytes may claim up to 10 * 1032 + 64 =
// 10384.
constexpr uint64_t kDeflateSlack = 64;
constexpr uint32_t kStoredMethod = 0;
// A directory larger than this is read through the handles' own buffers instead.
constexpr uint64_t kMaxCachedDirectory = 16u << 20;

// What an entry's directory record claims, checked against what the archive can hold:
// its data lie inside the archive and inflate to no more than deflate allows. The
// reason in outReason when the claim cannot be true.
bool claimFits(const ZipEntry& entry, uint64_t archiveSize, std::string& outReason) {
    // This test also bounds the multiplication below, since the compressed size is now no larger
    // than a real file.
    if (entry.compressedSize > archiveSize) {
        outReason = formatString("its %llu compressed bytes do not fit in the %llu of the archive",
                                 static_cast<unsigned long long>(entry.compressedSize),
                                 static_cast<unsigned long long>(archiveSize));
        return false;
    }
    // Stored data are not compressed, so such an entry may claim no more than its compressed size.
    const uint64_t most = entry.method == kStoredMethod ? entry.compressedSize
                                                        : entry.compressedSize * kMaxDeflateRatio + kDeflateSlack;
    if (entry.uncompressedSize > most) {
        outReason = formatString("it claims %llu bytes from %llu compressed",
                                 static_cast<unsigned long long>(entry.uncompressedSize),
                                 static_cast<unsigned long long>(entry.compressedSize));
        return false;
    }
    return true;
}

// Zip tools store non-ASCII names in the OEM code page; here names are UTF-8 on both
// sides, so the conversion is the identity.
std::string_view toOemName(const char* name) { return std::string_view(name); }

// An archive handle's file: positioned reads on a descriptor of its own, through a
// one-page buffer (minizip reads headers a few bytes at a time), and the directory
// served from the reader's shared copy. Seeking only moves the position.
struct ArchiveStream {
    int descriptor = -1;
    uint64_t size = 0;
    uint64_t position = 0;
    // Set by a failed read and not cleared afterwards; streamError hands it to minizip.
    bool failed = false;
    // Points at the reader's own cache, which is still empty while the first handle walks the
    // directory; that handle benefits too once the cache is filled.
    const ZipDirectoryCache* directory = nullptr;
    // Archive offset of buffer[0]; the buffer is valid for bufferLength bytes from here, and a
    // length of zero means it holds nothing.
    uint64_t bufferStart = 0;
    size_t bufferLength = 0;
    unsigned char buffer[4096];
};

// Repeats pread until count bytes have arrived, because one call may return fewer. A short total
// means the end of the file; an error gives -1 even if some bytes came before it.
ssize_t preadFully(int descriptor, void* out, size_t count, uint64_t offset) {
    size_t total = 0;
    while (total < count) {
        ssize_t got = ::pread(descriptor, static_cast<char*>(out) + total, count - total,
                              static_cast<off_t>(offset + total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        total += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(total);
}

// Opens a descriptor for one handle, so handles on different threads share no file position. The
// opaque pointer is the directory cache that openHandle passed; a null result makes the
// unzOpen2_64 call fail.
voidpf ZCALLBACK streamOpen(voidpf opaque, const void* path, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || path == nullptr) return nullptr;
    int descriptor;
    do {
        descriptor = ::open(static_cast<const char*>(path), O_RDONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return nullptr;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        ::close(descriptor);
        return nullptr;
    }
    auto* stream = new ArchiveStream();
    stream->descriptor = descriptor;
    stream->size = static_cast<uint64_t>(info.st_size);
    stream->directory = static_cast<const ZipDirectoryCache*>(opaque);
    return stream;
}

// Tries three sources in turn: the shared directory, the bytes already buffered, then the
// descriptor. With 4096 bytes buffered from offset 1000, a read of 100 at 5050 takes 46 from the
// buffer, then refills it from 5096 and takes the other 54.
uLong ZCALLBACK streamRead(voidpf, voidpf opened, void* out, uLong count) {
    auto* stream = static_cast<ArchiveStream*>(opened);
    const ZipDirectoryCache* directory = stream->directory;
    uint64_t position = stream->position;
    // The request must lie wholly inside the cached directory; one that only overlaps it goes to
    // the descriptor.
    if (directory != nullptr && !directory->bytes.empty() && position >= directory->start &&
        position + count <= directory->start + directory->bytes.size()) {
        std::memcpy(out, directory->bytes.data() + (position - directory->start), count);
        stream->position += count;
        return count;
    }
    auto* target = static_cast<unsigned char*>(out);
    size_t done = 0;
    // What the buffer already holds from here on.
    if (position >= stream->bufferStart && position < stream->bufferStart + stream->bufferLength) {
        const size_t offset = static_cast<size_t>(position - stream->bufferStart);
        done = std::min<size_t>(count, stream->bufferLength - offset);
        std::memcpy(target, stream->buffer + offset, done);
    }
    const size_t rest = count - done;
    if (rest >= sizeof(stream->buffer)) {
        // Large reads go straight to the caller.
        const ssize_t got = preadFully(stream->descriptor, target + done, rest, position + done);
        if (got < 0) stream->failed = true;
        done += got > 0 ? static_cast<size_t>(got) : 0;
    } else if (rest > 0) {
        // Fills a whole page from the first missing byte, so the small reads that follow need no
        // system call. Near the end of the archive fewer bytes arrive, and the copy below shrinks
        // to match.
        const ssize_t got = preadFully(stream->descriptor, stream->buffer, sizeof(stream->buffer), position + done);
        if (got < 0) stream->failed = true;
        stream->bufferStart = position + done;
        // A failed read leaves the length at zero, so stale bytes are not served under the new
        // start.
        stream->bufferLength = got > 0 ? static_cast<size_t>(got) : 0;
        const size_t take = std::min(rest, stream->bufferLength);
        std::memcpy(target + done, stream->buffer, take);
        done += take;
    }
    // Moves by what was delivered, not by what was asked, so a short read leaves the position
    // right after the last byte given.
    stream->position += done;
    return static_cast<uLong>(done);
}

// Handles are opened for reading only; the callback table still needs an entry, and zero reports
// that nothing was written.
uLong ZCALLBACK streamWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK streamTell(voidpf, voidpf opened) { return static_cast<ArchiveStream*>(opened)->position; }

long ZCALLBACK streamSeek(voidpf, voidpf opened, ZPOS64_T offset, int origin) {
    auto* stream = static_cast<ArchiveStream*>(opened);
    uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
        case ZLIB_FILEFUNC_SEEK_CUR: base = stream->position; break;
        case ZLIB_FILEFUNC_SEEK_END: base = stream->size; break;
        default: return -1;
    }
    // The offset is unsigned, so a negative one converted to it still moves backwards through
    // 64-bit wraparound. The result is not compared with the archive size.
    stream->position = base + offset;
    return 0;
}

int ZCALLBACK streamClose(voidpf, voidpf opened) {
    auto* stream = static_cast<ArchiveStream*>(opened);
    ::close(stream->descriptor);
    delete stream;
    return 0;
}

int ZCALLBACK streamError(voidpf, voidpf opened) { return static_cast<ArchiveStream*>(opened)->failed ? 1 : 0; }

}  // namespace

// The file holds the handle from here until releaseHandle gives it back to the reader, which must
// therefore outlive the file.
ZippedFile::ZippedFile(unzFile handle, ZipReader* reader) : mHandle(handle), mReader(reader) {}

// close returns the handle only for an open file; the second call covers one whose openEntry
// failed. After a normal close the handle is null and the second call does nothing.
ZippedFile::~ZippedFile() {
    close();
    releaseHandle();
}

void ZippedFile::releaseHandle() {
    if (mHandle != nullptr) {
        mReader->returnHandle(mHandle);
        mHandle = nullptr;
    }
}

// Works only while the file still holds its handle: once closed, it cannot be opened again.
bool ZippedFile::open(const char* name) {
    if (name == nullptr) return false;
    if (name[0] == '/') ++name;
    const std::string_view stored = toOemName(name);
    const ZipEntry* entry = mReader->findEntry(stored);
    return entry != nullptr && openEntry(*entry, stored);
}

// Moves the handle to the entry and starts inflating. On failure the file stays closed but keeps
// its handle, which the destructor then returns.
bool ZippedFile::openEntry(const ZipEntry& entry, std::string_view stored) {
    if (mHandle == nullptr || mOpen) return false;
    mName.assign(stored.data(), stored.size());
    // Sizes are signed 32-bit; encrypted entries cannot be read without a password.
    if (entry.uncompressedSize > 0x7FFFFFFFu || (entry.flag & 1u) != 0) {
        log("ERROR: Cannot read zip entry '%s' of %s", mName.c_str(), mReader->getArchivePath().c_str());
        return false;
    }
    // The size decides what readers allocate for the entry: a claim the archive
    // cannot hold marks it as damaged.
    std::string reason;
    if (!claimFits(entry, mReader->getArchiveSize(), reason)) {
        log("ERROR: Corrupt zip entry '%s' in %s: %s", mName.c_str(), mReader->getArchivePath().c_str(),
            reason.c_str());
        return false;
    }
    // minizip takes a pointer to a mutable position, while the entry is shared by every open of
    // the same name, so it gets a copy.
    unz64_file_pos position = entry.position;
    if (unzGoToFilePos64(mHandle, &position) != UNZ_OK) return false;
    if (unzOpenCurrentFile(mHandle) != UNZ_OK) return false;
    mSize = static_cast<int32_t>(entry.uncompressedSize);
    mRead = 0;
    mOpen = true;
    // Kept apart from mOpen: after the last byte the entry is closed in minizip, yet the file
    // stays open and further reads return 0.
    mEntryOpen = true;
    return true;
}

// Returns the bytes read, 0 at the end, or a negative code. An error closes the file and gives up
// its handle, so later reads return -1.
int32_t ZippedFile::read(void* buffer, int32_t count) {
    if (!mOpen) return -1;
    // Never past the size the directory gives.
    int32_t wanted = std::min(count, mSize - mRead);
    if (wanted <= 0) return 0;
    int got = unzReadCurrentFile(mHandle, buffer, static_cast<unsigned>(wanted));
    if (got <= 0) {
        // Zero here means the data ended before the size the directory promised.
        log("ERROR: Corrupt zip entry '%s' in %s: %s", mName.c_str(), mReader->getArchivePath().c_str(),
            got == 0 ? "data cut short" : formatString("read error %d", got).c_str());
        // A plain zero would look to the caller like a normal end of file.
        if (got == 0) got = UNZ_BADZIPFILE;
        close();
        return got;
    }
    mRead += got;
    if (mRead == mSize) {
        // The whole entry is out: closing it checks its CRC.
        mEntryOpen = false;
        if (unzCloseCurrentFile(mHandle) == UNZ_CRCERROR) {
            log("ERROR: Corrupt zip entry '%s' in %s: %s", mName.c_str(), mReader->getArchivePath().c_str(),
                "CRC mismatch");
            close();
            return UNZ_CRCERROR;
        }
    }
    return got;
}

int32_t ZippedFile::close() {
    if (mOpen) {
        if (mEntryOpen) unzCloseCurrentFile(mHandle);
        mEntryOpen = false;
        mOpen = false;
        releaseHandle();
    }
    return 0;
}


ZipReader::ZipReader(std::string archivePath) : mArchivePath(std::move(archivePath)) { mMutex.init(1); }

// Closes only the handles in the pool; a file still open would later return its handle to a
// destroyed reader, so files must be deleted first.
ZipReader::~ZipReader() {
    for (unzFile handle : mPool) unzClose(handle);
    mPool.clear();
}

// Takes no lock, as the map is complete before mOpened is set. The returned pointer stays valid
// for the reader's life.
const ZipEntry* ZipReader::findEntry(std::string_view name) const {
    if (name.size() >= kZipNameBufferSize) return nullptr;
    auto found = mLocations.find(name);
    return found == mLocations.end() ? nullptr : &found->second;
}

// Collects the entries in a local map and swaps it in only when the walk reached the end of the
// list, so a damaged directory leaves no partial set of names.
bool ZipReader::cacheFileLocationInfo(unzFile handle) {
    QTimer timer;
    std::map<std::string, ZipEntry, std::less<>> locations;
    // The lowest directory offset among the kept entries; the maximum value stands for an archive
    // without any.
    uint64_t directoryStart = UINT64_MAX;
    int status = unzGoToFirstFile(handle);
    while (status == UNZ_OK) {
        char name[kZipNameBufferSize];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(handle, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) {
            status = UNZ_BADZIPFILE;
            break;
        }
        // Longer names were cut short in the buffer; they can never match.
        if (info.size_filename < kZipNameBufferSize) {
            ZipEntry entry;
            if (unzGetFilePos64(handle, &entry.position) != UNZ_OK) {
                status = UNZ_BADZIPFILE;
                break;
            }
            entry.compressedSize = info.compressed_size;
            entry.uncompressedSize = info.uncompressed_size;
            entry.method = static_cast<uint32_t>(info.compression_method);
            entry.flag = static_cast<uint32_t>(info.flag);
            directoryStart = std::min<uint64_t>(directoryStart, entry.position.pos_in_zip_directory);
            locations.emplace(std::string(name, info.size_filename), entry);  // the first entry stays
        }
        status = unzGoToNextFile(handle);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        if (!mReportedCorrupt) {
            log("ERROR: Corrupt zip archive %s: %s", mArchivePath.c_str(), "its central directory is damaged");
            // Opening is tried again on each request while it fails, so the flag keeps the log to
            // one line.
            mReportedCorrupt = true;
        }
        return false;
    }
    mLocations.swap(locations);
    if (directoryStart != UINT64_MAX) cacheDirectory(directoryStart);
    double msec = timer.getElapsed() * 1000.0;
    log("ZipReader::cacheFileLocationInfo: done in %.2f msec", msec);
    return true;
}

// An optional speed-up: when any step fails, the cache stays empty and streamRead uses the
// descriptor.
void ZipReader::cacheDirectory(uint64_t start) {
    if (start >= mArchiveSize || mArchiveSize - start > kMaxCachedDirectory) return;
    const int descriptor = ::open(mArchivePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return;
    std::vector<unsigned char> bytes(static_cast<size_t>(mArchiveSize - start));
    // Only a complete copy is kept, because streamRead trusts the vector's size for what it can
    // serve.
    if (preadFully(descriptor, bytes.data(), bytes.size(), start) == static_cast<ssize_t>(bytes.size())) {
        mDirectory.start = start;
        mDirectory.bytes.swap(bytes);
    }
    ::close(descriptor);
}

unzFile ZipReader::openHandle() {
    zlib_filefunc64_def functions{streamOpen, streamRead, streamWrite, streamTell, streamSeek, streamClose,
                                  streamError, &mDirectory};
    return unzOpen2_64(mArchivePath.c_str(), &functions);
}

// Runs the one-time setup under the lock. A failure leaves mOpened false, so the next open tries
// again.
bool ZipReader::openArchive() {
    ScopedLock lock(&mMutex);
    // Another thread may have finished the setup while this one waited for the lock.
    if (mOpened.load(std::memory_order_acquire)) return true;
    if (mArchivePath.empty()) mArchivePath = FileSystem::getContentDirectory() + "data.zip";
    struct stat archiveInfo {};
    const bool exists = ::stat(mArchivePath.c_str(), &archiveInfo) == 0;
    // Must be set before the directory walk, since cacheDirectory measures the directory's length
    // from it.
    mArchiveSize = exists ? static_cast<uint64_t>(archiveInfo.st_size) : 0;
    unzFile handle = exists ? openHandle() : nullptr;
    if (handle == nullptr) {
        // A missing archive is normal; one that exists and does not open is worth a line.
        if (exists && !mReportedCorrupt) {
            log("ERROR: Corrupt zip archive %s: %s", mArchivePath.c_str(), "it does not open as a zip archive");
            mReportedCorrupt = true;
        }
        return false;
    }
    if (!cacheFileLocationInfo(handle)) {
        unzClose(handle);
        return false;
    }
    // The handle that walked the directory becomes the first one in the pool.
    mPool.push_back(handle);
    // The release store publishes the map, the cache and the size to threads whose acquire load in
    // open sees true.
    mOpened.store(true, std::memory_order_release);
    return true;
}

// Opens a new handle only when the pool is empty, so the number of handles follows the peak of
// files open at once. Null when the archive cannot be opened.
unzFile ZipReader::takeHandle() {
    ScopedLock lock(&mMutex);
    if (!mPool.empty()) {
        unzFile handle = mPool.back();
        mPool.pop_back();
        return handle;
    }
    return openHandle();
}

void ZipReader::returnHandle(unzFile handle) {
    ScopedLock lock(&mMutex);
    mPool.push_back(handle);
}

// The caller owns the returned file. Null covers a null path, an archive that does not open, an
// unknown name and an entry that openEntry refuses.
File* ZipReader::open(const char* path) {
    if (path == nullptr) return nullptr;
    if (!mOpened.load(std::memory_order_acquire) && !openArchive()) return nullptr;
    if (path[0] == '/') ++path;
    // A name the archive does not hold costs one lookup: no handle, no file object.
    const std::string_view stored = toOemName(path);
    const ZipEntry* entry = findEntry(stored);
    if (entry == nullptr) return nullptr;
    unzFile handle = takeHandle();
    if (handle == nullptr) return nullptr;
    ZippedFile* file = new ZippedFile(handle, this);
    if (file->openEntry(*entry, stored)) return file;
    // The destructor puts the handle back in the pool, so a refused entry does not cost one.
    delete file;
    return nullptr;
}

}  // namespace QN
