#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fixed_text.h"
#include "platform/crash_dump.h"

namespace QN {

// Exit status after the fatal box's OK: the low byte of the breakpoint code.
constexpr int kAssertCrashExitStatus = 3;

// Makes the crash handler the road of every fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT); the signal ends the process after it with its default action.
void installCrashHandler();

// The OK path of the fatal box: runs the crash handler for a breakpoint at the call
// site and ends the process. An ordinary call, so it shows the real "Dump" box and
// logs the crash report.
[[noreturn]] void crashFromAssert(void* callSite);

// The crash handler of a fatal signal: writes "QN.dmp", prints the outcome, then the
// "Dump" box's text and the crash report on standard error, one line each. It only
// makes async-signal-safe calls and never allocates: the fault may have struck inside
// the heap, the display library or a lock they hold. Returns to the caller, which
// ends the process.
void handleCrash(const platform::CrashState& state);

// One line of the crash texts; long module paths are the widest.
using CrashLine = FixedText<512>;

// "Unhandled exception at 0x... Exception code 0x..."
void formatCrashBoxText(const platform::CrashException& exception, CrashLine& out);

// The 32-bit words from the stack pointer up to the stack's top, as the report shows
// them: copied from the live stack, or given.
struct CrashStackWords {
    const uint32_t* words = nullptr;  // null: read the live stack
    size_t count = 0;
};

// Receives each line of the crash report; the line is gone once it returns.
using CrashLineSink = void (*)(const CrashLine& line, void* context);

// The crash report, one line per entry. Allocates nothing.
void writeCrashReport(const platform::CrashState& state, const CrashStackWords& stack, CrashLineSink sink,
                      void* context);

// The same report collected, for callers free to allocate.
std::vector<std::string> crashReportLines(const platform::CrashState& state, const uint32_t* stackWords,
                                          size_t stackWordCount);

// The stack part of the report: seven words a line, a shorter last line.
std::vector<std::string> stackDumpLines(uintptr_t firstAddress, const uint32_t* words, size_t count);

}  // namespace QN
