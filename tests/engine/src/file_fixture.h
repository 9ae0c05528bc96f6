#pragma once

#include <dirent.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_system.h"

// A folder in /tmp removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/qn_files_XXXXXX";
        if (mkdtemp(name) != nullptr) mPath = name;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return mPath; }

    // Writes a file below the folder, creating its parents; returns its full path.
    std::string write(const std::string& relative, const std::string& data) const {
        std::filesystem::path full = std::filesystem::path(mPath) / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        return full.string();
    }

private:
    std::string mPath;
};

// Everything a file gives, read in small steps.
inline std::string readAll(QN::File* file, int32_t step = 7) {
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(step));
    for (;;) {
        int32_t got = file->read(buffer.data(), step);
        if (got <= 0) break;
        out.append(buffer.data(), static_cast<size_t>(got));
    }
    return out;
}

inline int countOpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++count;
        closedir(dir);
    }
    return count;
}

inline std::string patternBytes(size_t size, unsigned seed) {
    std::string data(size, '\0');
    unsigned state = seed;
    for (char& c : data) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return data;
}
