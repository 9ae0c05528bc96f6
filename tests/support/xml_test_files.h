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
#include "memory_files.h"

namespace xmltest {

// The engine pieces the XML readers need, with a memory reader behind the file system.
class XmlEnvironment {
public:
    XmlEnvironment() : mStore(std::make_shared<testfiles::MemoryFiles>()) {
        mAllocators.createAllocators();
        mFileSystem.addReader(new testfiles::MemoryReader(mStore));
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
    std::shared_ptr<testfiles::MemoryFiles> mStore;
};

// Writes every log line to standard error, so a death test can match the lines logged
// before the fatal box.
class StderrLogListener : public QN::ILogListener {
public:
    void onLogMessage(const std::string& message, int) override { std::fprintf(stderr, "%s\n", message.c_str()); }
};

}  // namespace xmltest
