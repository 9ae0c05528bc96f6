// Opening and reading files whole through each reader of the file system, beside the
// bare system calls for the same bytes: open + pread + close of a loose file (what the
// package archive and loose readers are measured against) and pread + inflate of the
// entry's compressed bytes (what the zip reader is measured against). The package archive
// is also set beside a pread of the entry's bytes on the archive held open, and its opens
// are timed alone (open and close, no read) to show what an open adds to that pread.
// Small files are 1-3 KB, large ones 1 MiB; compare each reader with its bare row of the
// same size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <minizip/unzip.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content_io/file_system.h"
#include "content_io/qnp_hash_table.h"
#include "qnp_writer.h"
#include "temp_directory.h"

namespace {

constexpr int kSmallFiles = 64;
constexpr int kLargeFiles = 4;
constexpr size_t kLargeSize = 1u << 20;

// Text-like bytes, so that deflate works about as hard as on content files.
std::string contentBytes(size_t size, unsigned salt) {
    static const char* const kWords[] = {"sprite", "texture", "view", "scene", "<node ", "name=\"", "\"/>\n",
                                         "0.5", "1024", "layer", "alpha", "true", "  ", "position"};
    std::string data;
    unsigned state = salt * 2654435761u + 1;
    while (data.size() < size) {
        state = state * 1103515245u + 12345u;
        data += kWords[(state >> 16) % (sizeof(kWords) / sizeof(kWords[0]))];
    }
    data.resize(size);
    return data;
}

// Where an entry's deflated bytes lie in the zip, for the bare inflate.
struct ZippedBytes {
    int64_t offset = 0;
    uint32_t compressed = 0;
    uint32_t size = 0;
};

class Media {
public:
    Media() {
        mRoot = mTemp.path();
        const std::string media = mRoot + "/media/";
        std::filesystem::create_directories(media + "loose");
        std::vector<qnpack::Entry> packed, zipped;
        for (const char* size : {"small", "large"}) {
            const bool large = std::string(size) == "large";
            for (int i = 0; i < (large ? kLargeFiles : kSmallFiles); ++i) {
                const std::string file = std::string(size) + std::to_string(i) + ".txt";
                std::string data = contentBytes(large ? kLargeSize : 1024 + i * 31, i + (large ? 100u : 0u));
                packed.push_back({"/qnp/" + file, data});
                zipped.push_back({"zip/" + file, data});
                std::ofstream(media + "loose/" + file, std::ios::binary) << data;
            }
        }
        std::string error;
        qnpack::writeQnp(media + "data.qnp", packed, error);
        qnpack::writeZip(media + "data.zip", zipped, error);
        mZipPath = media + "data.zip";
        mQnpPath = media + "data.qnp";
        QN::FileSystem::setContentDirectory(media);
        mFileSystem = std::make_unique<QN::FileSystem>();
        for (const char* kind : {"qnp", "zip", "loose"}) {
            for (const qnpack::Entry& entry : packed) {
                const std::string file = entry.name.substr(5);
                mFileSystem->setPath((std::string(kind) + "/" + file).c_str(),
                                     ("/" + std::string(kind) + "/" + file).c_str(), "default");
            }
        }
        locateZipped();
        locatePacked();
    }
    ~Media() { mFileSystem.reset(); }
    QN::FileSystem& fileSystem() { return *mFileSystem; }
    std::string loosePath(const std::string& file) const { return mRoot + "/media/loose/" + file; }
    const std::string& zipPath() const { return mZipPath; }
    const ZippedBytes& zipped(const std::string& file) { return mZipped[file]; }
    const std::string& qnpPath() const { return mQnpPath; }
    // Where an entry's bytes lie in the package archive, from its name table.
    const QN::TableEntry& packed(const std::string& file) { return mPacked[file]; }

private:
    void locateZipped() {
        unzFile zip = unzOpen64(mZipPath.c_str());
        for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
            char name[256];
            unz_file_info64 info;
            unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
            unzOpenCurrentFile(zip);
            ZippedBytes& bytes = mZipped[std::string(name).substr(4)];
            bytes.offset = static_cast<int64_t>(unzGetCurrentFileZStreamPos64(zip));
            bytes.compressed = static_cast<uint32_t>(info.compressed_size);
            bytes.size = static_cast<uint32_t>(info.uncompressed_size);
            unzCloseCurrentFile(zip);
        }
        unzClose(zip);
    }

    void locatePacked() {
        std::ifstream archive(mQnpPath, std::ios::binary);
        unsigned char header[QN::kQNPHeaderSize];
        archive.read(reinterpret_cast<char*>(header), sizeof(header));
        const uint32_t count = QN::readU32LE(header + 8);
        for (uint32_t i = 0; i < count; ++i) {
            unsigned char bytes[QN::kQNPEntrySize];
            archive.read(reinterpret_cast<char*>(bytes), sizeof(bytes));
            QN::TableEntry entry{};
            std::memcpy(entry.name, bytes, QN::kQNPNameSize);
            entry.name[QN::kQNPNameSize - 1] = '\0';
            entry.offset = QN::readU32LE(bytes + QN::kQNPNameSize);
            entry.size = QN::readU32LE(bytes + QN::kQNPNameSize + 4);
            mPacked[std::string(entry.name).substr(5)] = entry;
        }
    }

    testfiles::TempDirectory mTemp;
    std::string mRoot;
    std::string mZipPath;
    std::string mQnpPath;
    std::map<std::string, QN::TableEntry> mPacked;
    std::map<std::string, ZippedBytes> mZipped;
    std::unique_ptr<QN::FileSystem> mFileSystem;
};

Media& media() {
    static Media instance;
    return instance;
}

std::vector<std::string> filesOf(const char* size) {
    const bool large = std::string(size) == "large";
    std::vector<std::string> files;
    for (int i = 0; i < (large ? kLargeFiles : kSmallFiles); ++i) files.push_back(size + std::to_string(i) + ".txt");
    return files;
}

// The files' logical names as the file system knows them ("qnp/small0.txt").
std::vector<std::string> logicalNames(const char* kind, const char* size) {
    std::vector<std::string> names;
    for (const std::string& file : filesOf(size)) names.push_back(std::string(kind) + "/" + file);
    return names;
}

// Open, read whole into a buffer of the file's size, close: through the file system.
void openAndRead(benchmark::State& state, const char* kind, const char* size) {
    QN::FileSystem& fileSystem = media().fileSystem();
    const std::vector<std::string> names = logicalNames(kind, size);
    std::vector<char> buffer(kLargeSize);
    int64_t bytes = 0;
    size_t next = 0;
    for (auto _ : state) {
        std::unique_ptr<QN::File> file(fileSystem.open(names[next].c_str(), "default"));
        bytes += QN::readFully(*file, buffer.data(), file->getSize());
        benchmark::DoNotOptimize(buffer.data());
        next = (next + 1) % names.size();
    }
    state.SetBytesProcessed(bytes);
}

// Open and close through the file system, reading nothing: the name lookup, the lock and
// the file object, which a package read adds to the pread of its entry.
void openOnly(benchmark::State& state, const char* kind, const char* size) {
    QN::FileSystem& fileSystem = media().fileSystem();
    const std::vector<std::string> names = logicalNames(kind, size);
    size_t next = 0;
    for (auto _ : state) {
        std::unique_ptr<QN::File> file(fileSystem.open(names[next].c_str(), "default"));
        benchmark::DoNotOptimize(file.get());
        next = (next + 1) % names.size();
    }
}

void bareOpenPreadClose(benchmark::State& state, const char* size) {
    std::vector<std::string> paths;
    std::vector<size_t> sizes;
    for (const std::string& file : filesOf(size)) {
        paths.push_back(media().loosePath(file));
        sizes.push_back(media().zipped(file).size);
    }
    std::vector<char> buffer(kLargeSize);
    int64_t bytes = 0;
    size_t next = 0;
    for (auto _ : state) {
        int descriptor = ::open(paths[next].c_str(), O_RDONLY | O_CLOEXEC);
        bytes += ::pread(descriptor, buffer.data(), sizes[next], 0);
        ::close(descriptor);
        benchmark::DoNotOptimize(buffer.data());
        next = (next + 1) % paths.size();
    }
    state.SetBytesProcessed(bytes);
}

// The least a package read can do: pread the entry's bytes from the open archive.
void barePreadEntry(benchmark::State& state, const char* size) {
    std::vector<QN::TableEntry> entries;
    for (const std::string& file : filesOf(size)) entries.push_back(media().packed(file));
    const int descriptor = ::open(media().qnpPath().c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(kLargeSize);
    int64_t bytes = 0;
    size_t next = 0;
    for (auto _ : state) {
        const QN::TableEntry& entry = entries[next];
        bytes += ::pread(descriptor, buffer.data(), entry.size, entry.offset);
        benchmark::DoNotOptimize(buffer.data());
        next = (next + 1) % entries.size();
    }
    ::close(descriptor);
    state.SetBytesProcessed(bytes);
}

// The least a zip read can do: pread the entry's deflated bytes from the open archive
// and inflate them with a stream that is only reset between entries.
void barePreadInflate(benchmark::State& state, const char* size) {
    std::vector<ZippedBytes> entries;
    for (const std::string& file : filesOf(size)) entries.push_back(media().zipped(file));
    const int descriptor = ::open(media().zipPath().c_str(), O_RDONLY | O_CLOEXEC);
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    std::vector<unsigned char> compressed(kLargeSize + 1024);
    std::vector<unsigned char> buffer(kLargeSize);
    int64_t bytes = 0;
    size_t next = 0;
    for (auto _ : state) {
        const ZippedBytes& entry = entries[next];
        ::pread(descriptor, compressed.data(), entry.compressed, entry.offset);
        inflateReset(&stream);
        stream.next_in = compressed.data();
        stream.avail_in = entry.compressed;
        stream.next_out = buffer.data();
        stream.avail_out = entry.size;
        inflate(&stream, Z_FINISH);
        bytes += entry.size - stream.avail_out;
        benchmark::DoNotOptimize(buffer.data());
        next = (next + 1) % entries.size();
    }
    inflateEnd(&stream);
    ::close(descriptor);
    state.SetBytesProcessed(bytes);
}

void BM_FileSystem_PackageArchive_Small(benchmark::State& state) { openAndRead(state, "qnp", "small"); }
void BM_FileSystem_PackageArchive_Large(benchmark::State& state) { openAndRead(state, "qnp", "large"); }
void BM_FileSystem_PackageArchive_OpenOnly_Small(benchmark::State& state) { openOnly(state, "qnp", "small"); }
void BM_FileSystem_LooseFile_Small(benchmark::State& state) { openAndRead(state, "loose", "small"); }
void BM_FileSystem_LooseFile_Large(benchmark::State& state) { openAndRead(state, "loose", "large"); }
void BM_FileSystem_Bare_OpenPreadClose_Small(benchmark::State& state) { bareOpenPreadClose(state, "small"); }
void BM_FileSystem_Bare_OpenPreadClose_Large(benchmark::State& state) { bareOpenPreadClose(state, "large"); }
void BM_FileSystem_Bare_PreadEntry_Small(benchmark::State& state) { barePreadEntry(state, "small"); }
void BM_FileSystem_Bare_PreadEntry_Large(benchmark::State& state) { barePreadEntry(state, "large"); }
void BM_FileSystem_ZipArchive_Small(benchmark::State& state) { openAndRead(state, "zip", "small"); }
void BM_FileSystem_ZipArchive_Large(benchmark::State& state) { openAndRead(state, "zip", "large"); }
void BM_FileSystem_Bare_PreadInflate_Small(benchmark::State& state) { barePreadInflate(state, "small"); }
void BM_FileSystem_Bare_PreadInflate_Large(benchmark::State& state) { barePreadInflate(state, "large"); }

BENCHMARK(BM_FileSystem_PackageArchive_Small);
BENCHMARK(BM_FileSystem_LooseFile_Small);
BENCHMARK(BM_FileSystem_Bare_OpenPreadClose_Small);
BENCHMARK(BM_FileSystem_Bare_PreadEntry_Small);
BENCHMARK(BM_FileSystem_PackageArchive_OpenOnly_Small);
BENCHMARK(BM_FileSystem_PackageArchive_Large);
BENCHMARK(BM_FileSystem_LooseFile_Large);
BENCHMARK(BM_FileSystem_Bare_OpenPreadClose_Large);
BENCHMARK(BM_FileSystem_Bare_PreadEntry_Large);
BENCHMARK(BM_FileSystem_ZipArchive_Small);
BENCHMARK(BM_FileSystem_Bare_PreadInflate_Small);
BENCHMARK(BM_FileSystem_ZipArchive_Large);
BENCHMARK(BM_FileSystem_Bare_PreadInflate_Large);

}  // namespace
