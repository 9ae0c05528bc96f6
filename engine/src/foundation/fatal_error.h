#pragma once

#include <string>

namespace QN {

// The one fatal-error reporter: logs, shows the error box and ends the process.
// Cancel exits at once with status 255; OK runs the crash handler for a breakpoint
// at the call site and exits with status 3 (kAssertCrashExitStatus).
[[noreturn]] void reportAssert(const char* module, const std::string& description, const char* file, int line);

// The report text shown in the box.
std::string buildAssertText(const char* module, const std::string& description, const char* file, int line);

}  // namespace QN
