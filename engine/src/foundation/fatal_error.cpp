/*
 * Builds the assert text, logs it, shows it in a box and ends the process in the way the answer
 * asks for.
 */
#include "foundation/fatal_error.h"

#include <cstdio>

#include "foundation/crash_handler.h"
#include "foundation/log_system.h"
#include "platform/crash_dump.h"
#include "platform/message_box.h"

namespace QN {

std::string buildAssertText(const char* module, const std::string& description, const char* file, int line) {
    return std::string("Name:\n  ") + module + "\n\nDescription:\n  " + description + "\n\nFile:\n  " + file +
           "\n\nLine:\n  " + toString(static_cast<long>(line));
}

void reportAssert(const char* module, const std::string& description, const char* file, int line) {
    std::string text = buildAssertText(module, description, file, line);
    log("ERROR: Assert occured\n %s", text.c_str());
    // Any answer other than Cancel goes on to the crash path.
    if (platform::showMessageBox("An error was occured", text.c_str(), platform::MessageBoxIcon::Error) ==
        platform::MessageBoxAnswer::Cancel) {
        std::fflush(nullptr);
        platform::exitAtOnce(255);  // the -1 of the original exit code
    }
    // Level 0 is the return address of this function, so the crash is reported at the place that
    // called it.
    crashFromAssert(__builtin_return_address(0));
}

}  // namespace QN
