#pragma once

// A per-user folder of a test's own: $XDG_DATA_HOME points into a fresh temporary folder
// while it lives and is put back afterwards.

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "temp_directory.h"

namespace testfiles {

class UserDataFolder {
public:
    UserDataFolder() {
        const char* old = getenv("XDG_DATA_HOME");
        mHadOld = old != nullptr;
        if (mHadOld) mOld = old;
        if (mHome.made()) setenv("XDG_DATA_HOME", mHome.path().c_str(), 1);
    }
    ~UserDataFolder() {
        if (mHadOld) {
            setenv("XDG_DATA_HOME", mOld.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }
    UserDataFolder(const UserDataFolder&) = delete;
    UserDataFolder& operator=(const UserDataFolder&) = delete;

    bool made() const { return mHome.made(); }
    // The game's own folder inside it, ending in '/'.
    std::string gameFolder() const { return mHome.path() + "/Kelbin/Quorvale/"; }

private:
    TempDirectory mHome;
    bool mHadOld = false;
    std::string mOld;
};

// A player file's bytes; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testfiles
