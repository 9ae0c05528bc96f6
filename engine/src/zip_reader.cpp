#include "zip_reader.h"

#include <sys/stat.h>

#include <algorithm>

#include "log_system.h"
#include "timer_manager.h"

namespace QN {

namespace {

constexpr size_t kZipNameBufferSize = 256;
// Deflate cannot expand a byte by more than this (a 258-byte match in two bits).
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint64_t kDeflateSlack = 64;
constexpr uint16_t kStoredMethod = 0;

// What an entry's directory record claims, checked against what the archive can hold:
// its data lie inside the archive and inflate to no more than deflate allows. The
// reason in outReason when the claim cannot be true.
bool claimFits(const unz_file_info64& info, uint64_t archiveSize, std::string& outReason) {
    if (info.compressed_size > archiveSize) {
        outReason = formatString("its %llu compressed bytes do not fit in the %llu of the archive",
                                 static_cast<unsigned long long>(info.compressed_size),
                                 static_cast<unsigned long long>(archiveSize));
        return false;
    }
    const uint64_t most = info.compression_method == kStoredMethod
                              ? info.compressed_size
                              : info.compressed_size * kMaxDeflateRatio + kDeflateSlack;
    if (info.uncompressed_size > most) {
        outReason = formatString("it claims %llu bytes from %llu compressed",
                                 static_cast<unsigned long long>(info.uncompressed_size),
                                 static_cast<unsigned long long>(info.compressed_size));
        return false;
    }
    return true;
}

// Zip tools store non-ASCII names in the OEM code page; here names are UTF-8 on both
// sides, so the conversion is the identity.
std::string toOemName(const char* name) { return std::string(name); }

}  // namespace

ZippedFile::ZippedFile(unzFile handle, ZipReader* reader) : mHandle(handle), mReader(reader) {}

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

bool ZippedFile::open(const char* name) {
    if (mHandle == nullptr || mOpen || name == nullptr) return false;
    if (name[0] == '/') ++name;
    std::string stored = toOemName(name);
    unz64_file_pos position;
    if (!mReader->findLocation(stored, position)) return false;
    if (unzGoToFilePos64(mHandle, &position) != UNZ_OK) return false;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(mHandle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // Sizes are signed 32-bit; encrypted entries cannot be read without a password.
    if (info.uncompressed_size > 0x7FFFFFFFu || (info.flag & 1u) != 0) {
        log("ERROR: Cannot read zip entry '%s' of %s", stored.c_str(), mReader->getArchivePath().c_str());
        return false;
    }
    // The size decides what readers allocate for the entry: a claim the archive
    // cannot hold marks it as damaged.
    std::string reason;
    if (!claimFits(info, mReader->getArchiveSize(), reason)) {
        log("ERROR: Corrupt zip entry '%s' in %s: %s", stored.c_str(), mReader->getArchivePath().c_str(),
            reason.c_str());
        return false;
    }
    if (unzOpenCurrentFile(mHandle) != UNZ_OK) return false;
    mName = stored;
    mSize = static_cast<int32_t>(info.uncompressed_size);
    mRead = 0;
    mOpen = true;
    mEntryOpen = true;
    return true;
}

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

int32_t ZippedFile::getSize() { return mSize; }
int32_t ZippedFile::getPosition() { return mRead; }

ZipReader::ZipReader() { mMutex.init(1); }

ZipReader::ZipReader(const std::string& archivePath) : mArchivePath(archivePath) { mMutex.init(1); }

ZipReader::~ZipReader() {
    for (unzFile handle : mPool) unzClose(handle);
    mPool.clear();
}

bool ZipReader::findLocation(const std::string& name, unz64_file_pos& outPosition) const {
    if (name.size() >= kZipNameBufferSize) return false;
    auto found = mLocations.find(name);
    if (found == mLocations.end()) return false;
    outPosition = found->second;
    return true;
}

bool ZipReader::cacheFileLocationInfo(unzFile handle) {
    QTimer timer;
    std::map<std::string, unz64_file_pos> locations;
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
            unz64_file_pos position;
            if (unzGetFilePos64(handle, &position) != UNZ_OK) {
                status = UNZ_BADZIPFILE;
                break;
            }
            locations.emplace(std::string(name, info.size_filename), position);  // the first entry stays
        }
        status = unzGoToNextFile(handle);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        if (!mReportedCorrupt) {
            log("ERROR: Corrupt zip archive %s: %s", mArchivePath.c_str(), "its central directory is damaged");
            mReportedCorrupt = true;
        }
        return false;
    }
    mLocations.swap(locations);
    double msec = timer.getElapsed() * 1000.0;
    log("ZipReader::cacheFileLocationInfo: done in %.2f msec", msec);
    return true;
}

bool ZipReader::openArchive() {
    ScopedLock lock(&mMutex);
    if (mOpened.load(std::memory_order_acquire)) return true;
    if (mArchivePath.empty()) mArchivePath = FileSystem::getContentDirectory() + "data.zip";
    struct stat archiveInfo {};
    const bool exists = ::stat(mArchivePath.c_str(), &archiveInfo) == 0;
    unzFile handle = exists ? unzOpen64(mArchivePath.c_str()) : nullptr;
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
    mArchiveSize = static_cast<uint64_t>(archiveInfo.st_size);
    mPool.push_back(handle);
    mOpened.store(true, std::memory_order_release);
    return true;
}

unzFile ZipReader::takeHandle() {
    ScopedLock lock(&mMutex);
    if (!mPool.empty()) {
        unzFile handle = mPool.back();
        mPool.pop_back();
        return handle;
    }
    return unzOpen64(mArchivePath.c_str());
}

void ZipReader::returnHandle(unzFile handle) {
    ScopedLock lock(&mMutex);
    mPool.push_back(handle);
}

File* ZipReader::open(const char* path) {
    if (path == nullptr) return nullptr;
    if (!mOpened.load(std::memory_order_acquire) && !openArchive()) return nullptr;
    unzFile handle = takeHandle();
    if (handle == nullptr) return nullptr;
    ZippedFile* file = new ZippedFile(handle, this);
    if (file->open(path)) return file;
    delete file;
    return nullptr;
}

}  // namespace QN
