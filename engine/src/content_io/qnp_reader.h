#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "content_io/file_system.h"
#include "content_io/local_reader.h"
#include "foundation/mutex.h"
#include "content_io/qnp_hash_table.h"

namespace QN {

// A window onto one entry of the package archive. Borrows the reader's archive, so it
// must not outlive its reader; reads are positioned, so they take no lock.
class QNPFile : public SeekableFile {
public:
    QNPFile(LocalFile* archive, uint32_t offset, uint32_t size);
    // One is made for every open of a packed file, so it is allocated by malloc and freed
    // by free directly, without the library's operator new and sized delete around them
    // (two more calls each way). The sanitizers see malloc and free as they see new.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    int32_t read(void* buffer, int32_t count) override;
    int32_t close() override;
    int32_t getSize() override { return mSize; }
    int32_t getPosition() override { return mPosition; }
    bool open(const char* name) override;
    // Clamps to [0, size - 1]; always 0.
    int32_t seek(int32_t position) override;

private:
    LocalFile* mArchive;
    uint32_t mOffset;
    int32_t mSize;
    int32_t mPosition = 0;
    bool mOpen = false;
};

// The package archive "data.qnp": a name table loaded once, raw file data after it.
class QNPReader : public FileReader {
public:
    // The archive of the content directory.
    QNPReader();
    // An archive at an explicit path.
    explicit QNPReader(const std::string& archivePath);
    ~QNPReader() override;

    File* open(const char* path) override;
    // The entry stored under path, or null. The table never changes once loaded, so the
    // answer can be kept for as long as the reader lives.
    const TableEntry* locate(const char* path) const { return mTable.find(path); }
    // A new file over the bytes of an entry that locate gave.
    File* openEntry(uint32_t offset, uint32_t size);

    bool hasTable() const { return !mTable.empty(); }

private:
    void load(const std::string& archivePath);
    bool initHashTable(const std::string& archivePath);

    LocalFile mArchive;
    // The header's first two words: nothing reads them; kept for the header's layout.
    uint32_t mHeaderA = 0;
    uint32_t mHeaderB = 0;
    uint32_t mCount = 0;
    QNPHashTable mTable;
    // Guards the table's loading; the files' reads are positioned and need none.
    Mutex mMutex;
};

}  // namespace QN
