#pragma once

namespace QN {

// Installs the crash handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT.
void installCrashHandler();

// The OK path of the fatal box: writes the dump for a breakpoint at the call site,
// shows the "Dump" box, logs the report and ends the process.
[[noreturn]] void crashFromAssert(void* callSite);

}  // namespace QN
