#pragma once

// In-memory files for the XML readers' tests, served through the file system like any other
// source.

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine_allocators.h"
#include "file_system.h"
#include "log_system.h"

namespace xmltest {

struct FileStore {
    std::mutex lock;
    std::map<std::string, std::string> files;
};

class MemoryFile : public QN::File {
public:
    explicit MemoryFile(std::string data) : mData(std::move(data)) {}
    int32_t read(void* buffer, int32_t count) override {
        if (!mOpen || count <= 0) return 0;
        int32_t left = static_cast<int32_t>(mData.size()) - mPosition;
        int32_t n = count < left ? count : left;
        std::memcpy(buffer, mData.data() + mPosition, static_cast<size_t>(n));
        mPosition += n;
        return n;
    }
    int32_t close() override {
        mOpen = false;
        return 0;
    }
    int32_t getSize() override { return static_cast<int32_t>(mData.size()); }
    int32_t getPosition() override { return mPosition; }
    bool open(const char*) override { return mOpen = true; }

private:
    std::string mData;
    int32_t mPosition = 0;
    bool mOpen = true;
};

class MemoryReader : public QN::FileReader {
public:
    explicit MemoryReader(std::shared_ptr<FileStore> store) : mStore(std::move(store)) {}
    QN::File* open(const char* path) override {
        std::lock_guard<std::mutex> guard(mStore->lock);
        auto found = mStore->files.find(path);
        return found != mStore->files.end() ? new MemoryFile(found->second) : nullptr;
    }

private:
    std::shared_ptr<FileStore> mStore;
};

// The engine pieces the XML readers need, with a memory reader behind the file system.
class XmlEnvironment {
public:
    XmlEnvironment() : mStore(std::make_shared<FileStore>()) {
        mAllocators.createAllocators();
        mFileSystem.addReader(new MemoryReader(mStore));
    }

    // Enters name in package under a path no other reader has, and stores its bytes.
    void addFile(const std::string& name, const std::string& content, const std::string& package = "default") {
        std::string path = "/__memory_test__/" + package + "/" + name;
        {
            std::lock_guard<std::mutex> guard(mStore->lock);
            mStore->files[path] = content;
        }
        mFileSystem.setPath(name.c_str(), path.c_str(), package.c_str());
    }

    QN::FileSystem& fileSystem() { return mFileSystem; }
    QN::EngineAllocators& allocators() { return mAllocators; }

private:
    QN::LogSystem mLogSystem;
    QN::EngineAllocators mAllocators;
    QN::FileSystem mFileSystem;
    std::shared_ptr<FileStore> mStore;
};

// Writes every log line to standard error, so a death test can match the lines logged
// before the fatal box.
class StderrLogListener : public QN::ILogListener {
public:
    void onLogMessage(const std::string& message, int) override { std::fprintf(stderr, "%s\n", message.c_str()); }
};

}  // namespace xmltest
