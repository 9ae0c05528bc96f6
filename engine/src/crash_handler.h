#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/crash_dump.h"

namespace QN {

// Exit status after the fatal box's OK: the low byte of the breakpoint code.
constexpr int kAssertCrashExitStatus = 3;

// Makes the crash handler the road of every fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT); the signal ends the process after it with its default action.
void installCrashHandler();

// The OK path of the fatal box: runs the crash handler for a breakpoint at the call
// site and ends the process.
[[noreturn]] void crashFromAssert(void* callSite);

// The crash handler: writes "QN.dmp", prints the outcome, shows the "Dump" box and
// logs the crash report. Returns to the caller, which ends the process.
void handleCrash(const platform::CrashState& state);

// "Unhandled exception at 0x... Exception code 0x..."
std::string crashBoxText(const platform::CrashException& exception);

// The crash report, one log line per entry. stackWords are the 32-bit words from the
// stack pointer up to the stack's top.
std::vector<std::string> crashReportLines(const platform::CrashState& state, const uint32_t* stackWords,
                                          size_t stackWordCount);

// The stack part of the report: seven words a line, a shorter last line.
std::vector<std::string> stackDumpLines(uintptr_t firstAddress, const uint32_t* words, size_t count);

}  // namespace QN
