// Opening and reading small files through each reader of the file system, beside a
// plain open/read/close of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "file_system.h"
#include "qnp_writer.h"
#include "temp_directory.h"

namespace {

constexpr int kFiles = 64;

class Media {
public:
    Media() {
        mRoot = mTemp.path();
        const std::string media = mRoot + "/media/";
        std::filesystem::create_directories(media + "loose");
        std::vector<qnpack::Entry> packed, zipped;
        for (int i = 0; i < kFiles; ++i) {
            std::string data(1024 + i * 37, static_cast<char>('a' + i % 26));
            packed.push_back({"/qnp/file" + std::to_string(i) + ".txt", data});
            zipped.push_back({"zip/file" + std::to_string(i) + ".txt", data});
            std::ofstream(media + "loose/file" + std::to_string(i) + ".txt", std::ios::binary) << data;
        }
        std::string error;
        qnpack::writeQnp(media + "data.qnp", packed, error);
        qnpack::writeZip(media + "data.zip", zipped, error);
        QN::FileSystem::setContentDirectory(media);
        mFileSystem = std::make_unique<QN::FileSystem>();
        for (const char* kind : {"qnp", "zip", "loose"}) {
            for (int i = 0; i < kFiles; ++i) {
                std::string logical = std::string(kind) + std::to_string(i);
                std::string path = "/" + std::string(kind) + "/file" + std::to_string(i) + ".txt";
                mFileSystem->setPath(logical.c_str(), path.c_str(), "default");
            }
        }
    }
    ~Media() { mFileSystem.reset(); }
    QN::FileSystem& fileSystem() { return *mFileSystem; }
    std::string loosePath(int i) const { return mRoot + "/media/loose/file" + std::to_string(i) + ".txt"; }

private:
    testfiles::TempDirectory mTemp;
    std::string mRoot;
    std::unique_ptr<QN::FileSystem> mFileSystem;
};

Media& media() {
    static Media instance;
    return instance;
}

void openAndRead(benchmark::State& state, const char* kind) {
    QN::FileSystem& fileSystem = media().fileSystem();
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) names.push_back(std::string(kind) + std::to_string(i));
    char buffer[4096];
    int64_t bytes = 0;
    size_t next = 0;
    for (auto _ : state) {
        std::unique_ptr<QN::File> file(fileSystem.open(names[next].c_str(), "default"));
        int32_t got;
        while ((got = file->read(buffer, sizeof(buffer))) > 0) bytes += got;
        benchmark::DoNotOptimize(buffer);
        next = (next + 1) % names.size();
    }
    state.SetBytesProcessed(bytes);
}

void BM_FileSystem_PackageArchive(benchmark::State& state) { openAndRead(state, "qnp"); }
void BM_FileSystem_ZipArchive(benchmark::State& state) { openAndRead(state, "zip"); }
void BM_FileSystem_LooseFile(benchmark::State& state) { openAndRead(state, "loose"); }

void BM_FileSystem_PlainRead(benchmark::State& state) {
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) paths.push_back(media().loosePath(i));
    char buffer[4096];
    int64_t bytes = 0;
    size_t next = 0;
    for (auto _ : state) {
        int descriptor = ::open(paths[next].c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t got;
        while ((got = ::read(descriptor, buffer, sizeof(buffer))) > 0) bytes += got;
        ::close(descriptor);
        benchmark::DoNotOptimize(buffer);
        next = (next + 1) % paths.size();
    }
    state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_FileSystem_PackageArchive);
BENCHMARK(BM_FileSystem_ZipArchive);
BENCHMARK(BM_FileSystem_LooseFile);
BENCHMARK(BM_FileSystem_PlainRead);

}  // namespace
