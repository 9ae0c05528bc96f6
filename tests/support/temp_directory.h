#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace testfiles {

// An empty folder of its own in the system's temporary folder ($TMPDIR), gone with
// everything in it at the end of its scope. Tests and benchmarks make their folders here,
// never at fixed paths.
class TempDirectory {
public:
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qn_test_XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        mMade = made != nullptr;
        mPath = pattern;
    }
    ~TempDirectory() {
        if (!mMade) return;
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::string& path() const { return mPath; }
    // False when no folder could be made (then path names none).
    bool made() const { return mMade; }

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
    bool mMade = false;
};

}  // namespace testfiles
