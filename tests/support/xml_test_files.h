#pragma once

// In-memory files for the XML readers' tests, served through the file system like any other
// source.

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "content_io/file_system.h"
#include "data_readers/xml_iarchive.h"
#include "foundation/engine_allocators.h"
#include "foundation/log_system.h"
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

    // Stores xml as name in "default" and reads object from the element of that name below
    // the root; false when the archive did not open.
    template <typename T>
    bool readObject(const std::string& name, const std::string& xml, const char* element, T& object) {
        addFile(name, xml);
        QN::XmlIArchive archive(name.c_str(), "default", true);
        if (!archive.isOpened()) return false;
        archive >> QN::makeNvp(element, &object);
        return true;
    }

    QN::FileSystem& fileSystem() { return mFileSystem; }
    QN::EngineAllocators& allocators() { return mAllocators; }

private:
    QN::LogSystem mLogSystem;
    QN::EngineAllocators mAllocators;
    QN::FileSystem mFileSystem;
    std::shared_ptr<testfiles::MemoryFiles> mStore;
};

// List entry "v<index>" holding keys.
inline std::string listEntry(int index, const std::string& keys) {
    const std::string tag = "v" + std::to_string(index);
    return "<" + tag + ">" + keys + "</" + tag + ">";
}

// Entries "v0", "v1", ... in order, each holding its keys.
inline std::string listEntries(const std::vector<std::string>& entries) {
    std::string body;
    for (size_t i = 0; i < entries.size(); ++i) body += listEntry(static_cast<int>(i), entries[i]);
    return body;
}

// A key element with its value in attribute "v".
inline std::string valueKey(const char* name, const std::string& value) {
    return std::string("<") + name + " v=\"" + value + "\"/>";
}

// Writes every log line to standard error, so a death test can match the lines logged
// before the fatal box.
class StderrLogListener : public QN::ILogListener {
public:
    void onLogMessage(const std::string& message, int) override { std::fprintf(stderr, "%s\n", message.c_str()); }
};

}  // namespace xmltest
