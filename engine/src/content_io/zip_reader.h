#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <minizip/unzip.h>

#include "content_io/file_system.h"
#include "foundation/mutex.h"

namespace QN {

class ZipReader;

// What the directory walk learned of one entry, so opening it reads no directory record
// twice.
struct ZipEntry {
    unz64_file_pos position{};
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint32_t method = 0;
    uint32_t flag = 0;
};

// The central directory and what follows it, read once when the archive opens and
// shared by every handle, so moving to an entry's directory record makes no system call.
struct ZipDirectoryCache {
    uint64_t start = 0;
    std::vector<unsigned char> bytes;
};

// One entry of the zip archive, read through an archive handle of its own. No seek.
class ZippedFile : public File {
public:
    ZippedFile(unzFile handle, ZipReader* reader);
    ~ZippedFile() override;
    ZippedFile(const ZippedFile&) = delete;
    ZippedFile& operator=(const ZippedFile&) = delete;

    int32_t read(void* buffer, int32_t count) override;
    int32_t close() override;
    int32_t getSize() override { return mSize; }
    // The bytes read so far.
    int32_t getPosition() override { return mRead; }
    bool open(const char* name) override;
    // Opens an entry found in the reader's cache under its stored name.
    bool openEntry(const ZipEntry& entry, std::string_view stored);

private:
    void releaseHandle();

    unzFile mHandle;
    ZipReader* mReader;
    std::string mName;
    int32_t mSize = 0;
    int32_t mRead = 0;
    bool mOpen = false;
    bool mEntryOpen = false;
};

// The zip archive "data.zip": its central directory is walked once into a name cache,
// and archive handles are pooled so that each open file owns one.
class ZipReader : public FileReader {
public:
    // An archive at an explicit path, or without one the archive of the content
    // directory, fixed on first use.
    explicit ZipReader(std::string archivePath = std::string());
    ~ZipReader() override;

    File* open(const char* path) override;

    // The entry under a name as the zip stores it, or null.
    const ZipEntry* findEntry(std::string_view name) const;
    void returnHandle(unzFile handle);
    const std::string& getArchivePath() const { return mArchivePath; }
    // Bytes of the archive, measured when it opened.
    uint64_t getArchiveSize() const { return mArchiveSize; }

private:
    bool openArchive();
    bool cacheFileLocationInfo(unzFile handle);
    void cacheDirectory(uint64_t start);
    unzFile openHandle();
    unzFile takeHandle();

    std::string mArchivePath;
    std::atomic<bool> mOpened{false};
    uint64_t mArchiveSize = 0;
    bool mReportedCorrupt = false;
    // Transparent comparisons: a lookup makes no string of the requested name.
    std::map<std::string, ZipEntry, std::less<>> mLocations;
    ZipDirectoryCache mDirectory;
    std::vector<unzFile> mPool;
    Mutex mMutex;
};

}  // namespace QN
