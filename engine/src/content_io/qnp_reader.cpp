/*
 * Serves files out of one archive. Construction reads the header and the name table, then open
 * turns a path into a QNPFile that covers one byte range of the reader's LocalFile. These files
 * share that descriptor but keep their own positions, so they must not be used once the reader is
 * gone. An archive that is missing or refused does not fail construction: it leaves an empty table
 * and a closed descriptor.
 */
#include "content_io/qnp_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "foundation/timer_manager.h"

namespace QN {

// Throws instead of returning null, so openEntry needs no check. The block comes from malloc and
// must go back through the operator delete below.
void* QNPFile::operator new(size_t size) {
    if (void* block = std::malloc(size)) return block;
    throw std::bad_alloc();
}

void QNPFile::operator delete(void* block) { std::free(block); }

QNPFile::QNPFile(LocalFile* archive, uint32_t offset, uint32_t size)
    : mArchive(archive), mOffset(offset), mSize(static_cast<int32_t>(size)) {}

int32_t QNPFile::read(void* buffer, int32_t count) {
    if (!mOpen) return -1;
    // With 100 bytes, position 90 and count 64, wanted is 10; at the end it is 0, which reads as
    // end of file and not as an error.
    int32_t wanted = std::min(count, mSize - mPosition);
    if (wanted <= 0) return 0;
    // A positioned read on the shared descriptor: no file position to disturb and no
    // stream state to break, so reads of several files need no lock between them.
    const int32_t got = mArchive->readAt(static_cast<int64_t>(mOffset) + mPosition, buffer, wanted);
    if (got < 0) {
        // Closes this file alone; the shared archive stays open for the others.
        close();
        return got;
    }
    mPosition += got;
    return got;
}

// In a 100-byte file seek(100) lands on 99; only reading moves the position to 100.
int32_t QNPFile::seek(int32_t position) {
    // The upper bound is the last byte, then the lower bound, so an empty entry stays at 0.
    mPosition = std::max(0, std::min(position, mSize - 1));
    return 0;
}

int32_t QNPFile::close() {
    mOpen = false;
    return 0;
}

// The constructor already fixed the byte range, so the name is ignored. The position is kept, not
// rewound.
bool QNPFile::open(const char*) {
    mOpen = true;
    return true;
}

QNPReader::QNPReader() {
    // Must come before load, which takes this mutex in initHashTable.
    mMutex.init(1);
    load(FileSystem::getContentDirectory() + "/data.qnp");
}

QNPReader::QNPReader(const std::string& archivePath) {
    mMutex.init(1);
    load(archivePath);
}

QNPReader::~QNPReader() { mArchive.close(); }

void QNPReader::load(const std::string& archivePath) {
    log("sizeof(TableEntry) = %i", static_cast<int>(sizeof(TableEntry)));
    if (!mArchive.open(archivePath.c_str())) {
        log("ERROR: Failed to open QNP archive.");
        return;
    }
    if (!initHashTable(archivePath)) {
        mTable.clear();
        mArchive.close();
    }
}

namespace {

// The player learns why files are missing even without a log: the line goes to
// standard error as well, once per archive.
void reportDamage(const std::string& archivePath, const std::string& reason) {
    const std::string line = formatString("ERROR: Corrupt QNP archive %s: %s", archivePath.c_str(), reason.c_str());
    // Passed as an argument, so a '%' in the path is not taken as a format.
    log("%s", line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

bool QNPReader::initHashTable(const std::string& archivePath) {
    ScopedLock lock(&mMutex);
    const int64_t archiveSize = mArchive.getFullSize();
    unsigned char header[kQNPHeaderSize];
    if (mArchive.readAt(0, header, static_cast<int32_t>(kQNPHeaderSize)) != static_cast<int32_t>(kQNPHeaderSize)) {
        reportDamage(archivePath, "the header is cut short");
        return false;
    }
    mHeaderA = readU32LE(header);
    mHeaderB = readU32LE(header + 4);
    mCount = readU32LE(header + 8);

    QTimer timer;
    log("QNP Archive total files: %i", static_cast<int>(mCount));
    log("QNP Hash table size: %i", static_cast<int>(mCount * 140u));
    mTable.clear();
    if (mCount == 0) reportAssert("QN", "QNP must contain at least one file", "qnp_hash_table", 43);

    // The count comes from the file: only the entries the file holds are read.
    const uint64_t tableBytes = static_cast<uint64_t>(mCount) * kQNPEntrySize;
    // The header read succeeded, so the size is at least 12 and this cannot wrap.
    const uint64_t present = static_cast<uint64_t>(archiveSize) - kQNPHeaderSize;
    // Rounded down to whole entries: 10 entries need 1360 bytes, but a 1000-byte file has 988
    // after the header, so 952 bytes (7 entries) are read.
    const uint64_t readBytes = std::min(tableBytes, present - present % kQNPEntrySize);
    // readAt takes a signed 32-bit count.
    if (readBytes > 0x7FFFFFFFu) {
        reportDamage(archivePath, formatString("a name table of %u entries is too large", mCount));
        return false;
    }
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[readBytes > 0 ? readBytes : 1]);
    if (!bytes) {
        reportDamage(archivePath, "no memory for the name table");
        return false;
    }
    int32_t got = mArchive.readAt(static_cast<int64_t>(kQNPHeaderSize), bytes.get(), static_cast<int32_t>(readBytes));
    if (got != static_cast<int32_t>(readBytes)) {
        reportDamage(archivePath, "the name table cannot be read");
        return false;
    }
    std::string error;
    if (!mTable.load(bytes.get(), static_cast<size_t>(readBytes), mCount, static_cast<uint64_t>(archiveSize), error)) {
        reportDamage(archivePath, error);
        return false;
    }
    // A cut table is reported but still served, unlike the failures above.
    if (readBytes < tableBytes) {
        reportDamage(archivePath, formatString("the name table is cut short: %llu of its %u entries are there, "
                                               "%u of them usable",
                                               static_cast<unsigned long long>(readBytes / kQNPEntrySize), mCount,
                                               mTable.usableCount()));
    }
    double seconds = timer.getElapsed();
    log("hash table loaded in %.2f", seconds);
    log("initHashTable done");
    return true;
}

File* QNPReader::open(const char* path) {
    const TableEntry* entry = locate(path);
    return entry != nullptr ? openEntry(entry->offset, entry->size) : nullptr;
}

// The range is not checked here; it must come from an entry that passed the table's load.
File* QNPReader::openEntry(uint32_t offset, uint32_t size) {
    QNPFile* file = new QNPFile(&mArchive, offset, size);
    // Without this call read would return -1.
    file->open(nullptr);
    return file;
}

}  // namespace QN
