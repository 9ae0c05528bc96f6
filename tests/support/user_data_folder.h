#pragma once

// A per-user folder of a test's own: $XDG_DATA_HOME points into a fresh temporary folder
// while it lives and is put back afterwards.

#include <stdlib.h>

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

}  // namespace testfiles
