#include "platform/program_path.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace QN::platform {

std::string getProgramDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return std::string();
        if (static_cast<size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(length));
            size_t slash = path.find_last_of('/');
            if (slash == std::string::npos) return std::string();
            return path.substr(0, slash);
        }
        // The link may have been cut short: try again with more room.
        buffer.resize(buffer.size() * 2);
    }
}

bool getApplicationDataDirectory(std::string& outDirectory) {
    outDirectory.clear();
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for the XDG variables and are ignored.
    if (dataHome != nullptr && dataHome[0] == '/') {
        outDirectory = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') return false;
        outDirectory = home;
        outDirectory += "/.local/share";
    }
    while (outDirectory.size() > 1 && outDirectory.back() == '/') outDirectory.pop_back();
    return true;
}

}  // namespace QN::platform
