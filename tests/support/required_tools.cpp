/*
 * Searches PATH, runs luac through the shell and swaps environment variables for a scope,
 * reporting a missing program or a failed compile as an empty string.
 */
#include "required_tools.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace testsupport {

std::string findOnPath(const std::string& name) {
    const char* path = getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    // With "/usr/bin:/bin" the folders start at 0 and 9; the next start, 14, passes the length 13
    // and ends the loop.
    for (size_t at = 0; at <= folders.size();) {
        size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(at, end - at) + "/" + name;
        // An empty entry has end equal to at and is skipped, as it would otherwise look in the
        // root folder.
        if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return std::string();
}

bool requiredByEnvironment(const char* variable) {
    const char* value = getenv(variable);
    return value != nullptr && std::string(value) == "1";
}

std::string compileWithLuac(const std::string& luac, const std::string& source, const std::string& folder,
                            const std::string& name) {
    // The temporary stream closes at the end of this statement, so the source is written before
    // luac starts.
    std::ofstream(folder + "/" + name) << source;
    // Changing folder first lets luac take the bare name, which the chunk then records.
    const std::string command = "cd '" + folder + "' && '" + luac + "' -o chunk.luac '" + name + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return std::string();
    std::ifstream file(folder + "/chunk.luac", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const char* value) : mName(name) {
    const char* before = getenv(name);
    mWasSet = before != nullptr;
    // Copied, because the setenv below may invalidate the pointer from getenv.
    if (mWasSet) mSaved = before;
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    if (mWasSet) {
        setenv(mName.c_str(), mSaved.c_str(), 1);
    } else {
        unsetenv(mName.c_str());
    }
}

}  // namespace testsupport
