#pragma once

// Test files: in-memory files served through the file system like any other source.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <unistd.h>

#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "temp_directory.h"

namespace testfiles {

// A file over bytes that its creator keeps alive.
class StringFile : public QN::SeekableFile {
public:
    explicit StringFile(const std::string* data) : mBytes(data) {}
    int32_t read(void* buffer, int32_t count) override {
        int32_t left = static_cast<int32_t>(mBytes->size()) - mPosition;
        int32_t n = count < left ? count : left;
        if (n > 0) std::memcpy(buffer, mBytes->data() + mPosition, static_cast<size_t>(n));
        mPosition += n > 0 ? n : 0;
        return n > 0 ? n : 0;
    }
    int32_t close() override { return 0; }
    int32_t getSize() override { return static_cast<int32_t>(mBytes->size()); }
    int32_t getPosition() override { return mPosition; }
    bool open(const char*) override { return true; }
    int32_t seek(int32_t position) override {
        mPosition = position;
        return 0;
    }

private:
    const std::string* mBytes;
    int32_t mPosition = 0;
};

// A file with its own copy of the bytes.
class MemoryFile : public StringFile {
public:
    explicit MemoryFile(std::string data) : StringFile(&mData), mData(std::move(data)) {}

private:
    std::string mData;
};

// Serves one path from bytes its creator keeps alive (fuzz inputs, benchmark files).
class StringFileReader : public QN::FileReader {
public:
    StringFileReader(std::string path, const std::string* data) : mPath(std::move(path)), mData(data) {}
    QN::File* open(const char* path) override { return mPath == path ? new StringFile(mData) : nullptr; }

private:
    std::string mPath;
    const std::string* mData;
};

// Shared with the test through a pointer; the file system owns the reader itself.
struct MemoryFiles {
    std::mutex lock;
    std::map<std::string, std::string> files;
};

class MemoryReader : public QN::FileReader {
public:
    explicit MemoryReader(std::shared_ptr<MemoryFiles> files) : mFiles(std::move(files)) {}
    QN::File* open(const char* path) override {
        std::lock_guard<std::mutex> guard(mFiles->lock);
        auto it = mFiles->files.find(path);
        return it == mFiles->files.end() ? nullptr : new MemoryFile(it->second);
    }

private:
    std::shared_ptr<MemoryFiles> mFiles;
};

// A log system, a file system on an empty content folder and the memory reader.
class MemoryFileSystem {
public:
    MemoryFileSystem() : mFiles(std::make_shared<MemoryFiles>()) {
        QN::FileSystem::setContentDirectory(mContent.path() + "/");
        mFileSystem = std::make_unique<QN::FileSystem>();
        mFileSystem->addReader(new MemoryReader(mFiles));
    }
    // A file at path; with a logical name it is also listed in the package.
    void add(const std::string& path, const std::string& text, const char* name = nullptr,
             const char* package = "default") {
        {
            std::lock_guard<std::mutex> guard(mFiles->lock);
            mFiles->files[path] = text;
        }
        if (name != nullptr) mFileSystem->setPath(name, path.c_str(), package);
    }
    void remove(const std::string& path) {
        std::lock_guard<std::mutex> guard(mFiles->lock);
        mFiles->files.erase(path);
    }
    QN::FileSystem& fileSystem() { return *mFileSystem; }
    const std::string& contentDirectory() const { return mContent.path(); }

private:
    QN::LogSystem mLog;
    TempDirectory mContent;
    std::shared_ptr<MemoryFiles> mFiles;
    std::unique_ptr<QN::FileSystem> mFileSystem;
};

}  // namespace testfiles
