#pragma once

#include <cstddef>
#include <cstdint>

// The operating-system half of the crash handler: signal handlers on an alternate
// stack, the faulting thread's registers, the module list and the minidump writer.
namespace QN::platform {

// Exception codes as the reports and the dump show them.
constexpr uint32_t kExceptionBreakpoint = 0x80000003u;
constexpr uint32_t kExceptionDatatypeMisalignment = 0x80000002u;
constexpr uint32_t kExceptionAccessViolation = 0xC0000005u;
constexpr uint32_t kExceptionInPageError = 0xC0000006u;
constexpr uint32_t kExceptionIllegalInstruction = 0xC000001Du;
constexpr uint32_t kExceptionFloatDivideByZero = 0xC000008Eu;
constexpr uint32_t kExceptionFloatInexactResult = 0xC000008Fu;
constexpr uint32_t kExceptionFloatInvalidOperation = 0xC0000090u;
constexpr uint32_t kExceptionFloatOverflow = 0xC0000091u;
constexpr uint32_t kExceptionFloatUnderflow = 0xC0000093u;
constexpr uint32_t kExceptionIntegerDivideByZero = 0xC0000094u;
constexpr uint32_t kExceptionIntegerOverflow = 0xC0000095u;
constexpr uint32_t kExceptionPrivilegedInstruction = 0xC0000096u;
constexpr uint32_t kExceptionFatalAppExit = 0x40000015u;

constexpr uint32_t kMaxExceptionParameters = 15;
constexpr uint32_t kMaxCrashModules = 1024;
constexpr size_t kMaxModulePathLength = 260;
constexpr size_t kMaxBuildIdLength = 64;

struct CrashException {
    uint32_t code = 0;
    uint32_t flags = 0;
    uintptr_t address = 0;
    const CrashException* nested = nullptr;
    uint32_t parameterCount = 0;
    uint64_t parameters[kMaxExceptionParameters] = {};
};

// The faulting thread's registers, x86-64 names (other machines leave them zero).
struct CrashRegisters {
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0, rbp = 0, rsp = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    uint64_t rip = 0;
    uint32_t eflags = 0;
    uint16_t cs = 0, ds = 0, es = 0, fs = 0, gs = 0, ss = 0;
    uint32_t mxcsr = 0;
    bool hasFloatState = false;
    uint8_t floatState[512] = {};  // the FXSAVE image
};

// One mapped file of the process: its lowest and highest mapped address, and the
// build id of an ELF file (what debuggers match the file on disk by).
struct CrashModule {
    uintptr_t base = 0;
    uintptr_t end = 0;
    char path[kMaxModulePathLength + 1] = {};
    uint8_t buildId[kMaxBuildIdLength] = {};
    uint32_t buildIdLength = 0;  // 0: none found
};

struct CrashState {
    int signal = 0;  // 0 when no signal caused it
    CrashException exception;
    CrashRegisters registers;
    uint32_t processId = 0;
    uint32_t threadId = 0;
    // The readable mapping holding the stack pointer (after an overflow: the one just
    // above it); both 0 when none does.
    uintptr_t stackTop = 0;
    uintptr_t stackBottom = 0;
    // The program itself comes first.
    const CrashModule* modules = nullptr;
    uint32_t moduleCount = 0;
};

enum class DumpStatus { Created, CreateFailed, WriteFailed };

struct DumpResult {
    DumpStatus status = DumpStatus::Created;
    int error = 0;  // errno of the failed call
};

// Runs on the faulting thread, in the signal handler; the signal is re-raised with
// its default action once it returns.
using CrashCallback = void (*)(const CrashState& state);

// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, with an
// alternate stack for the calling thread. Later calls change nothing.
void installCrashSignalHandlers(CrashCallback callback);

// Gives the calling worker thread an alternate stack of its own for the crash handler
// (a stack overflow could not be reported without one), and takes it back when it goes.
class ThreadCrashStack {
public:
    ThreadCrashStack();
    ~ThreadCrashStack();
    ThreadCrashStack(const ThreadCrashStack&) = delete;
    ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

private:
    void* mMemory = nullptr;
    size_t mSize = 0;
};

// Describes the calling thread at this point: its registers (with the instruction
// pointer replaced by address), stack and the process's modules.
void captureCurrentThread(CrashState& state, uint32_t exceptionCode, uintptr_t address);

// Writes the minidump "QN.dmp" into the working folder as a new file of mode 0600
// that replaces whatever had the name. Async-signal-safe.
DumpResult writeCrashDump(const CrashState& state);

// Reads the GNU build id from the note segments of the ELF file at path with plain
// reads (no mapping, so a changed or truncated file cannot fault). Returns its length,
// 0 when the file is no ELF file of this machine's class or has none. Async-signal-safe.
uint32_t readBuildId(const char* path, uint8_t* buildId, uint32_t capacity);

// Prints "QN dump created." or the failure line on standard output. Async-signal-safe.
void printDumpResult(const DumpResult& result);

// Writes the text on standard error, whole. Async-signal-safe.
void writeStandardError(const char* text, size_t length);

// Copies up to count 32-bit words of live memory starting at address (the stack the
// report shows) without sanitizer checks. Returns the number copied.
size_t copyMemoryWords(uintptr_t address, uint32_t* words, size_t count);

// Ends the process at once with the exit status, running no exit handlers.
[[noreturn]] void exitAtOnce(int status);

// Reads a /proc/<pid>/maps text into modules (the program's module first), as the
// crash path does. Returns the number of modules.
uint32_t collectModules(const char* mapsText, size_t length, uintptr_t programAddress, CrashModule* modules,
                        uint32_t maxModules);

}  // namespace QN::platform
