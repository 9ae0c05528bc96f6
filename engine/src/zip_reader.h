#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "file_system.h"
#include "mutex.h"

namespace QN {

class ZipReader;

// One entry of the zip archive, read through an archive handle of its own. No seek.
class ZippedFile : public File {
public:
    ZippedFile(unzFile handle, ZipReader* reader);
    ~ZippedFile() override;
    ZippedFile(const ZippedFile&) = delete;
    ZippedFile& operator=(const ZippedFile&) = delete;

    int32_t read(void* buffer, int32_t count) override;
    int32_t close() override;
    int32_t getSize() override;
    int32_t getPosition() override;
    bool open(const char* name) override;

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
    // The archive of the content directory, fixed on first use.
    ZipReader();
    // An archive at an explicit path.
    explicit ZipReader(const std::string& archivePath);
    ~ZipReader() override;

    File* open(const char* path) override;

    // The central-directory position of an entry name as the zip stores it.
    bool findLocation(const std::string& name, unz64_file_pos& outPosition) const;
    void returnHandle(unzFile handle);
    const std::string& getArchivePath() const { return mArchivePath; }
    // Bytes of the archive, measured when it opened.
    uint64_t getArchiveSize() const { return mArchiveSize; }

private:
    bool openArchive();
    bool cacheFileLocationInfo(unzFile handle);
    unzFile takeHandle();

    std::string mArchivePath;
    std::atomic<bool> mOpened{false};
    uint64_t mArchiveSize = 0;
    bool mReportedCorrupt = false;
    std::map<std::string, unz64_file_pos> mLocations;
    std::vector<unzFile> mPool;
    Mutex mMutex;
};

}  // namespace QN
