#pragma once

#include <cstdint>

#include "content_io/file_system.h"

namespace QN {

// A file on disk, read through one descriptor by position. Opening reads the first
// page: a small file is then known whole (its size is where that read ended), so it
// costs no call beyond open, one read and close.
class LocalFile : public SeekableFile {
public:
    LocalFile() = default;
    ~LocalFile() override;
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    int32_t read(void* buffer, int32_t count) override;
    int32_t close() override;
    int32_t getSize() override;
    int32_t getPosition() override;
    // Opens a regular file for reading; false, with nothing changed, when it does not open.
    bool open(const char* name) override;
    int32_t seek(int32_t position) override;

    bool isOpen() const { return mDescriptor >= 0; }
    // The size measured at open, not cut to 32 bits.
    int64_t getFullSize() const { return mSize; }
    // Reads at an absolute offset without moving the file position, so readers that
    // share one descriptor never disturb each other. Bytes read, or -1 on an error.
    int32_t readAt(int64_t offset, void* buffer, int32_t count);

private:
    static constexpr int32_t kFirstPage = 4096;

    int mDescriptor = -1;
    int64_t mSize = 0;
    int64_t mPosition = 0;
    // The file's first bytes, read at open.
    int32_t mFirstLength = 0;
    unsigned char mFirst[kFirstPage];
};

// Loose files: below the content directory first, then the path as given.
class LocalReader : public FileReader {
public:
    File* open(const char* path) override;
};

}  // namespace QN
