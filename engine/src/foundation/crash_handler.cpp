/*
 * Turns a captured crash state into a dump, a short box text and a line-by-line report. The
 * fatal-signal path and the assert path both write the dump first, then the box text, then the
 * report; they differ in where the text goes. The report writer builds one line at a time in a
 * fixed buffer and passes it to a sink function with an opaque context, so the same code serves
 * the log, standard error and a collected vector.
 */
#include "foundation/crash_handler.h"

#include <cstdio>

#include "foundation/log_system.h"
#include "platform/message_box.h"

namespace QN {

namespace {

constexpr uintptr_t kPreferredProgramBase = 0x00400000;
constexpr size_t kWordsPerStackLine = 7;
// Pointers print as upper-case hex of at least eight digits, as the reports always
// showed them; wider addresses keep all their digits.
constexpr int kPointerDigits = 8;

// A top of zero counts as no known bounds. The pointer may equal either end, but above the top the
// unsigned subtraction in liveStack would wrap to a huge count.
bool stackIsReadable(const platform::CrashState& state) {
    uintptr_t sp = static_cast<uintptr_t>(state.registers.rsp);
    return state.stackTop != 0 && sp >= state.stackBottom && sp <= state.stackTop;
}

CrashLine& pointer(CrashLine& line, uint64_t value) { return line.hex(value, kPointerDigits); }

// Words [index, index + count) of the stack, from the given copy or the live stack.
void readStackWords(const CrashStackWords& stack, uintptr_t firstAddress, size_t index, uint32_t* words,
                    size_t count) {
    // Given words are indexed from their start, while a live read turns the word index into a byte
    // address, four bytes a word.
    if (stack.words != nullptr) {
        for (size_t i = 0; i < count; ++i) words[i] = stack.words[index + i];
    } else {
        platform::copyMemoryWords(firstAddress + index * sizeof(uint32_t), words, count);
    }
}

// Full lines come first, then the remainder. With 16 words, indexes 0 and 7 give two full lines
// and index 14 a last one of two words; each full line's address is 28 bytes (0x1C) past the one
// before.
void writeStackLines(uintptr_t firstAddress, const CrashStackWords& stack, CrashLineSink sink, void* context) {
    CrashLine line;
    uint32_t words[kWordsPerStackLine];
    size_t index = 0;
    for (; index + kWordsPerStackLine <= stack.count; index += kWordsPerStackLine) {
        readStackWords(stack, firstAddress, index, words, kWordsPerStackLine);
        line.clear().text("0x");
        pointer(line, firstAddress + index * sizeof(uint32_t)).text(":");
        for (uint32_t word : words) line.text(" 0x").hex(word, 8, false);
        sink(line, context);
    }
    // At most six words remain here, so they fit the buffer. Unlike in the full lines, they print
    // without padding to eight digits.
    if (index < stack.count) {
        size_t rest = stack.count - index;
        readStackWords(stack, firstAddress, index, words, rest);
        line.clear().text("0x");
        pointer(line, firstAddress + index * sizeof(uint32_t)).text(": ");
        for (size_t i = 0; i < rest; ++i) line.text("0x").hex(words[i], 1, false).text(" ");
        sink(line, context);
    }
}

void emit(CrashLineSink sink, void* context, const char* text) {
    CrashLine line;
    line.text(text);
    sink(line, context);
}

// The context must point to a vector of strings. The text is copied, since the writer reuses its
// line; this allocates, so the signal path uses printLine instead.
void collectLine(const CrashLine& line, void* context) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(line.c_str(), line.size());
}

// The line goes in as an argument, not as the format, so a percent sign in a module path prints as
// it is.
void logLine(const CrashLine& line, void*) { log("%s", line.c_str()); }

void printLine(const CrashLine& line, void*) {
    platform::writeStandardError(line.c_str(), line.size());
    platform::writeStandardError("\n", 1);
}

// The live stack from the stack pointer to its top, when it can be read.
CrashStackWords liveStack(const platform::CrashState& state) {
    // The words pointer stays null, which makes readStackWords read memory directly. A stack
    // pointer 256 bytes below the top gives 64 words; an unreadable stack keeps a count of zero.
    CrashStackWords stack;
    if (stackIsReadable(state)) {
        stack.count = (state.stackTop - static_cast<uintptr_t>(state.registers.rsp)) / sizeof(uint32_t);
    }
    return stack;
}

}  // namespace

void installCrashHandler() { platform::installCrashSignalHandlers(&handleCrash); }

void crashFromAssert(void* callSite) {
    static platform::CrashState state;
    std::fflush(nullptr);  // what was printed before stays ahead of the dump lines
    platform::captureCurrentThread(state, platform::kExceptionBreakpoint, reinterpret_cast<uintptr_t>(callSite));
    platform::printDumpResult(platform::writeCrashDump(state));

    CrashLine box;
    formatCrashBoxText(state.exception, box);
    platform::showMessageBox("Dump", box.c_str(), platform::MessageBoxIcon::None);
    writeCrashReport(state, liveStack(state), &logLine, nullptr);
    std::fflush(nullptr);
    platform::exitAtOnce(kAssertCrashExitStatus);
}

void handleCrash(const platform::CrashState& state) {
    // The dump comes first: it needs nothing that a broken process may have lost.
    platform::printDumpResult(platform::writeCrashDump(state));

    // No window box here: showing one needs the display library, its locks and the
    // heap, any of which the fault may have broken. Its text goes where the headless
    // box puts it.
    static CrashLine box;
    formatCrashBoxText(state.exception, box);
    platform::printMessageBoxText("Dump", box.c_str());
    writeCrashReport(state, liveStack(state), &printLine, nullptr);
}

// Clears the line first, so it can be reused. Address 0x401000 with code 0x80000003 gives
// "Unhandled exception at 0x00401000. Exception code 0x80000003".
void formatCrashBoxText(const platform::CrashException& exception, CrashLine& out) {
    out.clear().text("Unhandled exception at 0x");
    pointer(out, exception.address).text(". Exception code 0x");
    pointer(out, exception.code);
}

// The address only labels the lines as long as words is not null; a null pointer with a count
// above zero would read live memory from that address.
std::vector<std::string> stackDumpLines(uintptr_t firstAddress, const uint32_t* words, size_t count) {
    std::vector<std::string> lines;
    writeStackLines(firstAddress, CrashStackWords{words, count}, &collectLine, &lines);
    return lines;
}

void writeCrashReport(const platform::CrashState& state, const CrashStackWords& stack, CrashLineSink sink,
                      void* context) {
    for (const char* text : {"", "***************************************", "* ERROR: Unhandled exception occured! *",
                             "***************************************", ""}) {
        emit(sink, context, text);
    }

    CrashLine line;
    // The first module is taken as the program itself; without modules the base is zero.
    uintptr_t programBase = state.moduleCount > 0 ? state.modules[0].base : 0;
    for (const platform::CrashException* record = &state.exception; record != nullptr; record = record->nested) {
        pointer(line.clear().text("ExceptionAddress:              0x"), record->address);
        sink(line, context);
        pointer(line.clear().text("ExceptionCode:                 "), record->code);
        sink(line, context);
        pointer(line.clear().text("ExceptionFlags:                "), record->flags);
        sink(line, context);
        // Moves the address from the real load base to the preferred one, so it does not vary with
        // where the program was loaded: with a base of 0x10000000, address 0x10002234 prints as
        // 0x00402234.
        pointer(line.clear().text("ExceptionAddress (0x00400000): 0x"),
                record->address - programBase + kPreferredProgramBase);
        sink(line, context);
    }

    // The 64-bit registers stand under the names of their 32-bit halves.
    const platform::CrashRegisters& r = state.registers;
    const struct {
        const char* names[3];
        uint64_t values[3];
    } registerLines[] = {
        {{"EDI: ", " ESI: ", " EBX: "}, {r.rdi, r.rsi, r.rbx}},
        {{"EDX: ", " ECX: ", " EAX: "}, {r.rdx, r.rcx, r.rax}},
        {{"EBP: ", " EIP: ", " ESP: "}, {r.rbp, r.rip, r.rsp}},
    };
    emit(sink, context, "");
    emit(sink, context, "Registers:");
    for (const auto& registers : registerLines) {
        line.clear();
        for (int i = 0; i < 3; ++i) line.text(registers.names[i]).hex(registers.values[i], 8);
        sink(line, context);
    }

    emit(sink, context, "");
    line.clear().text("Stack (top: 0x");
    pointer(line, state.stackTop).text(" bottom: 0x");
    pointer(line, state.stackBottom).text(" size: 0x").hex(state.stackTop - state.stackBottom, 8).text("):");
    sink(line, context);
    // Checked here as well as in liveStack, because words given by a caller are also left out when
    // the state's stack pointer is outside its bounds.
    if (!stackIsReadable(state)) {
        emit(sink, context, "ERROR: Failed to dump stack");
    } else {
        writeStackLines(static_cast<uintptr_t>(r.rsp), stack, sink, context);
    }

    emit(sink, context, "");
    emit(sink, context, "Modules: ");
    for (uint32_t i = 0; i < state.moduleCount; ++i) {
        const platform::CrashModule& module = state.modules[i];
        line.clear().text(module.path).text(" Handle (0x");
        pointer(line, module.base).text(") Address (0x");
        pointer(line, module.base).text("-0x");
        pointer(line, module.end).text(")");
        sink(line, context);
    }
}

std::vector<std::string> crashReportLines(const platform::CrashState& state, const uint32_t* stackWords,
                                          size_t stackWordCount) {
    std::vector<std::string> lines;
    writeCrashReport(state, CrashStackWords{stackWords, stackWordCount}, &collectLine, &lines);
    return lines;
}

}  // namespace QN
