// Shared by the profile-file targets: each input is written as the file under test into
// a folder of its own, which goes again after the run.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/log_system.h"
#include "profile_system.h"

namespace fuzzprofile {

class InputFolder {
public:
    InputFolder(const char* name, const uint8_t* data, size_t size) {
        static QN::LogSystem* log = [] {
            setenv("QN_MESSAGEBOX_ANSWER", "cancel", 0);
            return new QN::LogSystem();
        }();
        (void)log;
        char pattern[] = "/tmp/qn_fuzz_profiles_XXXXXX";
        if (mkdtemp(pattern) == nullptr) abort();
        mPath = std::string(pattern) + "/";
        std::ofstream out(mPath + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ~InputFolder() { std::filesystem::remove_all(mPath); }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

}  // namespace fuzzprofile
