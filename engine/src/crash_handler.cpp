/*
 * Turns a captured crash state into a dump file, a message box and a text report in the log. Fatal
 * signals reach handleCrash through the installed handlers, while a failed assert captures its own
 * thread and calls it directly. The report is built as a list of lines by functions that only
 * format what they are given; handleCrash copies the stack words for them beforehand.
 */
#include "crash_handler.h"

#include <cinttypes>
#include <cstdio>

#include "log_system.h"
#include "platform/message_box.h"

namespace QN {

// Pointers print as upper-case hex of at least eight digits, as the reports always
// showed them; wider addresses keep all their digits.
#define QN_PTR "%08" PRIXPTR

namespace {

// The base that the report's second address is shifted to, whatever address the program was really
// loaded at.
constexpr uintptr_t kPreferredProgramBase = 0x00400000;
// Must match the seven conversions and the seven arguments in the format of stackDumpLines.
constexpr size_t kWordsPerStackLine = 7;

// A stack top of zero counts as unknown bounds. A stack pointer outside them fails too, which
// keeps the size computed from top minus pointer from wrapping around.
bool stackIsReadable(const platform::CrashState& state) {
    uintptr_t sp = static_cast<uintptr_t>(state.registers.rsp);
    return state.stackTop != 0 && sp >= state.stackBottom && sp <= state.stackTop;
}

}  // namespace

void installCrashHandler() { platform::installCrashSignalHandlers(&handleCrash); }

void crashFromAssert(void* callSite) {
    // Static, so the state takes no room on the stack that is about to be captured.
    static platform::CrashState state;
    std::fflush(nullptr);  // what was printed before stays ahead of the dump lines
    platform::captureCurrentThread(state, platform::kExceptionBreakpoint, reinterpret_cast<uintptr_t>(callSite));
    handleCrash(state);
    // Pushes out the report's buffered lines before the process ends.
    std::fflush(nullptr);
    platform::exitAtOnce(kAssertCrashExitStatus);
}

void handleCrash(const platform::CrashState& state) {
    // The dump comes first: it needs nothing that a broken process may have lost.
    platform::printDumpResult(platform::writeCrashDump(state));

    std::string box = crashBoxText(state.exception);
    platform::showMessageBox("Dump", box.c_str(), platform::MessageBoxIcon::None);

    // Stays empty when the stack cannot be read; crashReportLines makes the same test and then
    // prints an error line instead of the words.
    std::vector<uint32_t> words;
    if (stackIsReadable(state)) {
        uintptr_t sp = static_cast<uintptr_t>(state.registers.rsp);
        words.resize((state.stackTop - sp) / sizeof(uint32_t));
        platform::copyMemoryWords(sp, words.data(), words.size());
    }
    // Each line goes through "%s", so a percent sign in a module path is not taken for a format.
    for (const std::string& line : crashReportLines(state, words.data(), words.size())) log("%s", line.c_str());
}

std::string crashBoxText(const platform::CrashException& exception) {
    return formatString("Unhandled exception at 0x" QN_PTR ". Exception code 0x" QN_PTR, exception.address,
                        static_cast<uintptr_t>(exception.code));
}

// Formats full lines first, then whatever is left. Sixteen words give two lines of seven and one
// of two, and each line starts 28 bytes (0x1c) after the one before. Zero words give no lines.
std::vector<std::string> stackDumpLines(uintptr_t firstAddress, const uint32_t* words, size_t count) {
    std::vector<std::string> lines;
    size_t index = 0;
    for (; index + kWordsPerStackLine <= count; index += kWordsPerStackLine) {
        const uint32_t* w = words + index;
        lines.push_back(formatString("0x" QN_PTR ": 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x",
                                     firstAddress + index * sizeof(uint32_t), w[0], w[1], w[2], w[3], w[4], w[5],
                                     w[6]));
    }
    if (index < count) {
        std::string line = formatString("0x" QN_PTR ": ", firstAddress + index * sizeof(uint32_t));
        // Leftover words print without zero padding, unlike those of the full lines.
        for (; index < count; ++index) line += formatString("0x%x ", words[index]);
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> crashReportLines(const platform::CrashState& state, const uint32_t* stackWords,
                                          size_t stackWordCount) {
    std::vector<std::string> lines = {
        "",
        "***************************************",
        "* ERROR: Unhandled exception occured! *",
        "***************************************",
        "",
    };

    // The first module in the list is taken as the program itself; without modules the base is
    // zero.
    uintptr_t programBase = state.moduleCount > 0 ? state.modules[0].base : 0;
    // Follows the chain of nested exceptions from the outermost inward, four lines for each.
    for (const platform::CrashException* record = &state.exception; record != nullptr; record = record->nested) {
        lines.push_back(formatString("ExceptionAddress:              0x" QN_PTR, record->address));
        lines.push_back(formatString("ExceptionCode:                 " QN_PTR, static_cast<uintptr_t>(record->code)));
        lines.push_back(formatString("ExceptionFlags:                " QN_PTR, static_cast<uintptr_t>(record->flags)));
        // The address as it would be with the program loaded at 0x00400000: with a base of
        // 0x555555554000, address 0x555555556234 becomes 0x00402234.
        lines.push_back(formatString("ExceptionAddress (0x00400000): 0x" QN_PTR,
                                     record->address - programBase + kPreferredProgramBase));
    }

    // The 64-bit registers stand under the names of their 32-bit halves.
    const platform::CrashRegisters& r = state.registers;
    using u64 = unsigned long long;
    lines.push_back("");
    lines.push_back("Registers:");
    lines.push_back(formatString("EDI: %08llX ESI: %08llX EBX: %08llX", u64(r.rdi), u64(r.rsi), u64(r.rbx)));
    lines.push_back(formatString("EDX: %08llX ECX: %08llX EAX: %08llX", u64(r.rdx), u64(r.rcx), u64(r.rax)));
    lines.push_back(formatString("EBP: %08llX EIP: %08llX ESP: %08llX", u64(r.rbp), u64(r.rip), u64(r.rsp)));

    lines.push_back("");
    // The size is that of the whole stack region, not of the part dumped below, which starts at
    // the stack pointer.
    lines.push_back(formatString("Stack (top: 0x" QN_PTR " bottom: 0x" QN_PTR " size: 0x%08llX):", state.stackTop,
                                 state.stackBottom, u64(state.stackTop - state.stackBottom)));
    if (!stackIsReadable(state)) {
        lines.push_back("ERROR: Failed to dump stack");
    } else {
        std::vector<std::string> stack = stackDumpLines(static_cast<uintptr_t>(r.rsp), stackWords, stackWordCount);
        lines.insert(lines.end(), stack.begin(), stack.end());
    }

    lines.push_back("");
    lines.push_back("Modules: ");
    for (uint32_t i = 0; i < state.moduleCount; ++i) {
        const platform::CrashModule& module = state.modules[i];
        lines.push_back(formatString("%s Handle (0x" QN_PTR ") Address (0x" QN_PTR "-0x" QN_PTR ")", module.path,
                                     module.base, module.base, module.end));
    }
    return lines;
}

}  // namespace QN
