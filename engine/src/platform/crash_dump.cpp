/*
 * Turns a fatal signal or a reported error into a minidump named "QN.dmp". Facts about the machine
 * are gathered when the handlers are installed, so that the handler itself only reads the maps,
 * build ids and registers into a CrashState. That state goes to the callback, and writeCrashDump
 * lays it out and writes it through a DumpWriter to a temporary file that is renamed at the end.
 * The crash path shares static buffers (sModules, sMapsBuffer, sNoteBuffer, sDumpBuffer), so one
 * capture and one dump may run at a time. A state must be captured before it is written, and its
 * module list points into sModules.
 */
#include "platform/crash_dump.h"

#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/fixed_text.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

// Everything that runs on the crash path below uses only async-signal-safe calls
// (open, read, write, close, rename, unlink, sigaction, raise) and static storage.

namespace QN::platform {

namespace {

// ---------------------------------------------------------------------------
// Process facts gathered once, before any crash.

struct SystemFacts {
    bool ready = false;
    // Keeps 0xFFFF when none of the architecture branches in prepareSystemFacts applies.
    uint16_t architecture = 0xFFFF;
    uint16_t processorLevel = 0;
    uint16_t processorRevision = 0;
    uint8_t processorCount = 1;
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    // The uname fields joined by single blanks and cut to 255 bytes plus the terminator.
    char description[256] = {};  // uname, shown as the service-pack text
    uint32_t cpuVendor[3] = {};
    uint32_t cpuVersion = 0;
    uint32_t cpuFeatures = 0;
    uint32_t cpuExtendedFeatures = 0;
    // moveProgramFirst looks for the module whose range holds this address.
    uintptr_t programAddress = 0;  // an address inside the program's own module
};

// Filled by prepareSystemFacts and only read after that, by describeProcess and the dump writers.
SystemFacts sFacts;

// Appends to a string that must already be terminated; text that does not fit in size bytes is
// cut, and the result stays terminated.
void appendText(char* out, size_t size, const char* text) {
    size_t used = std::strlen(out);
    while (*text != '\0' && used + 1 < size) out[used++] = *text++;
    out[used] = '\0';
}

// Reads decimal digits and leaves p on the first other character, so calls can follow one another.
// Without a digit it returns 0 and p stays where it was.
uint32_t parseNumber(const char*& p) {
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<uint32_t>(*p++ - '0');
    return value;
}

// Runs once: ready is set as the last step and later calls return at once.
// installCrashSignalHandlers calls it before any handler is in place, and captureCurrentThread
// calls it again for a process that never installed them.
void prepareSystemFacts() {
    if (sFacts.ready) return;
#if defined(__x86_64__)
    sFacts.architecture = 9;
#elif defined(__i386__)
    sFacts.architecture = 0;
#elif defined(__aarch64__)
    sFacts.architecture = 12;
#elif defined(__arm__)
    sFacts.architecture = 5;
#endif
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // The vendor text comes out of the registers in the order EBX, EDX, ECX, which is why d is
    // stored before c. An unsupported leaf leaves the zeros.
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        sFacts.cpuVendor[0] = b;
        sFacts.cpuVendor[1] = d;
        sFacts.cpuVendor[2] = c;
    }
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        sFacts.cpuVersion = a;
        sFacts.cpuFeatures = d;
        // Family and model are split into base and extended parts. For a = 0x906EA the family is
        // 6, the base model 0xE and the extended model 9, giving model 0x9E; with stepping 0xA the
        // revision becomes 0x9E0A.
        uint32_t family = (a >> 8) & 0xF;
        uint32_t model = (a >> 4) & 0xF;
        // The extended family counts only when the base family is 0xF: 0xF with an extended part
        // of 8 gives 0x17. The next test sees the sum, so it has to be >= 0xF and not == 0xF.
        if (family == 0xF) family += (a >> 20) & 0xFF;
        if (family == 0x6 || family >= 0xF) model |= ((a >> 16) & 0xF) << 4;
        sFacts.processorLevel = static_cast<uint16_t>(family);
        sFacts.processorRevision = static_cast<uint16_t>((model << 8) | (a & 0xF));
    }
    if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) sFacts.cpuExtendedFeatures = c;
#endif
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    // The dump has one byte for the count, so it is held to 1..255; sysconf's -1 on failure
    // becomes 1.
    sFacts.processorCount = static_cast<uint8_t>(processors < 1 ? 1 : (processors > 255 ? 255 : processors));
    struct utsname name {};
    if (uname(&name) == 0) {
        // A release such as "6.8.0-45-generic" gives 6, 8 and 0; parsing stops at the '-'. A part
        // that is not there reads as 0.
        const char* release = name.release;
        sFacts.majorVersion = parseNumber(release);
        if (*release == '.') ++release;
        sFacts.minorVersion = parseNumber(release);
        if (*release == '.') ++release;
        sFacts.buildNumber = parseNumber(release);
        const char* parts[] = {name.sysname, name.release, name.version, name.machine};
        for (const char* part : parts) {
            if (sFacts.description[0] != '\0') appendText(sFacts.description, sizeof(sFacts.description), " ");
            appendText(sFacts.description, sizeof(sFacts.description), part);
        }
    }
    sFacts.programAddress = reinterpret_cast<uintptr_t>(&installCrashSignalHandlers);
    sFacts.ready = true;
}

// ---------------------------------------------------------------------------
// The module list from /proc/self/maps.

CrashModule sModules[kMaxCrashModules];
// Used twice in turn: readProcessMaps parses the maps in it, and later writeDump copies the raw
// maps text through it. Neither use expects the contents to survive the other.
char sMapsBuffer[16384];

// What the parsing of the maps gathers: modules go into the caller's array, up to maxModules, and
// the stack's range is found by the way. A stackTop of 0 means that no mapping held the stack
// pointer, and a nextTop of 0 that none was found just above it.
struct MapsCollector {
    CrashModule* modules;
    uint32_t maxModules;
    uint32_t count;
    uintptr_t stackPointer;
    uintptr_t stackBottom;
    uintptr_t stackTop;
    uintptr_t nextBottom;  // the nearest readable mapping just above the stack pointer
    uintptr_t nextTop;
};

// A stack pointer that ran off the bottom of its stack lies at most this far below it.
constexpr uintptr_t kOverflowReach = 64 * 1024;

// Reads hex digits up to end and leaves p on the first other character; false when there was no
// digit. On "7f3a-" value becomes 0x7f3a and p stands on the '-'.
bool parseHex(const char*& p, const char* end, uintptr_t& value) {
    const char* start = p;
    value = 0;
    while (p < end) {
        char c = *p;
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else break;
        value = (value << 4) | digit;
        ++p;
    }
    return p != start;
}

// Passes one field and the blanks after it, so p lands on the next field or on end. The run of
// blanks before a path is taken in the same step.
void skipField(const char*& p, const char* end) {
    while (p < end && *p != ' ') ++p;
    while (p < end && *p == ' ') ++p;
}

// Cuts length just as collectMapsLine cuts the path it stores, so an overlong path still matches
// its own stored copy. The final test for the terminator tells "/lib/ab" from its prefix "/lib/a".
bool samePath(const char* stored, const char* path, size_t length) {
    if (length > kMaxModulePathLength) length = kMaxModulePathLength;
    for (size_t i = 0; i < length; ++i) {
        if (stored[i] != path[i]) return false;
    }
    return stored[length] == '\0';
}

// "start-end perms offset dev inode   path"
void collectMapsLine(MapsCollector& collector, const char* line, size_t length) {
    const char* p = line;
    const char* end = line + length;
    uintptr_t start = 0;
    uintptr_t stop = 0;
    // A line that does not start with "hex-hex " is dropped whole, before anything in the
    // collector has changed.
    if (!parseHex(p, end, start) || p >= end || *p != '-') return;
    ++p;
    if (!parseHex(p, end, stop) || p >= end || *p != ' ') return;
    ++p;
    bool readable = p < end && *p == 'r';
    skipField(p, end);  // perms
    skipField(p, end);  // offset
    skipField(p, end);  // device
    skipField(p, end);  // inode, and the blanks before the path
    // The end address of a mapping is exclusive, so a stack pointer equal to stop belongs to the
    // next mapping.
    if (readable && collector.stackPointer >= start && collector.stackPointer < stop) {
        collector.stackBottom = start;
        collector.stackTop = stop;
    }
    // Keeps the lowest readable mapping that starts above the stack pointer and within reach. With
    // the pointer at 0x7ffe0ff0 and a mapping from 0x7ffe1000 the distance is 0x10, so it
    // qualifies; describeProcess falls back on it when no mapping holds the pointer.
    if (readable && start > collector.stackPointer && start - collector.stackPointer <= kOverflowReach &&
        (collector.nextTop == 0 || start < collector.nextBottom)) {
        collector.nextBottom = start;
        collector.nextTop = stop;
    }
    if (p >= end || *p != '/') return;  // anonymous memory and pseudo files are no modules
    size_t pathLength = static_cast<size_t>(end - p);
    // A file is mapped in several pieces listed one after another, and they become one module:
    // 1000-2000 and 3000-5000 of the same path give 1000..5000. Only the last module is compared.
    // Anonymous lines returned above, so they do not break a run, but another file in between
    // starts a new entry.
    if (collector.count > 0) {
        CrashModule& last = collector.modules[collector.count - 1];
        if (samePath(last.path, p, pathLength)) {
            if (stop > last.end) last.end = stop;
            return;
        }
    }
    // With a full table further files are dropped. This comes after the stack tests and the merge,
    // so the stack is still found and the last module still grows.
    if (collector.count >= collector.maxModules) return;
    CrashModule& module = collector.modules[collector.count++];
    module.base = start;
    module.end = stop;
    // The terminator may land at index kMaxModulePathLength, so path needs room for one byte more
    // than that.
    size_t copied = pathLength > kMaxModulePathLength ? kMaxModulePathLength : pathLength;
    for (size_t i = 0; i < copied; ++i) module.path[i] = p[i];
    module.path[copied] = '\0';
}

// The program's module goes first, the others keep their order.
void moveProgramFirst(CrashModule* modules, uint32_t count, uintptr_t programAddress) {
    // Starts at 1, as a program already in front needs no move. When no module holds the address
    // the order stays as it is.
    for (uint32_t i = 1; i < count; ++i) {
        if (programAddress >= modules[i].base && programAddress < modules[i].end) {
            CrashModule program = modules[i];
            // Shifts the modules before the program up by one: A B P C with i = 2 becomes P A B C.
            // The copy taken above is needed because the first step overwrites slot i.
            for (uint32_t j = i; j > 0; --j) modules[j] = modules[j - 1];
            modules[0] = program;
            return;
        }
    }
}

// Handles the lines that end in a newline; text after the last one is left to the caller. When
// skipping is set on entry, the text starts with the rest of an overlong line, which is passed
// over up to its newline.
void collectMapsText(MapsCollector& collector, const char* text, size_t length, bool& skipping) {
    size_t lineStart = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != '\n') continue;
        if (!skipping) collectMapsLine(collector, text + lineStart, i - lineStart);
        skipping = false;
        lineStart = i + 1;
    }
}

// Streams the maps through sMapsBuffer, carrying an unfinished line over to the next read. If the
// file cannot be opened the collector stays as it was, with no modules and no stack.
void readProcessMaps(MapsCollector& collector) {
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    size_t filled = 0;
    bool skipping = false;  // inside a line longer than the buffer
    for (;;) {
        // filled stays below the buffer size at this point, because a full buffer without a
        // newline is emptied below. A request for 0 bytes would return 0 and look like the end of
        // the file.
        ssize_t got = read(fd, sMapsBuffer + filled, sizeof(sMapsBuffer) - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size_t total = filled + static_cast<size_t>(got);
        // Becomes the index just past the last newline. It equals total both when the text ends in
        // a newline and when there is none at all, which is why the test below also looks at the
        // last byte.
        size_t lastNewline = total;
        for (size_t i = total; i > 0; --i) {
            if (sMapsBuffer[i - 1] == '\n') {
                lastNewline = i;
                break;
            }
        }
        if (lastNewline == total && sMapsBuffer[total - 1] != '\n') {
            if (total == sizeof(sMapsBuffer)) {
                // One line fills the buffer: keep its start, drop the rest of it.
                if (!skipping) collectMapsLine(collector, sMapsBuffer, total);
                // Later buffers full of the same line are thrown away too, until a newline turns
                // up in collectMapsText.
                skipping = true;
                filled = 0;
            } else {
                filled = total;
            }
            continue;
        }
        collectMapsText(collector, sMapsBuffer, lastNewline, skipping);
        // The unfinished line moves to the front: with 16384 bytes held and the last newline
        // ending at 16300, 84 bytes are kept. The two areas may overlap, hence memmove.
        filled = total - lastNewline;
        std::memmove(sMapsBuffer, sMapsBuffer + lastNewline, filled);
    }
    // A last line without a newline is still a line, unless it is the tail of one whose start was
    // already taken.
    if (filled > 0 && !skipping) collectMapsLine(collector, sMapsBuffer, filled);
    close(fd);
}

// ---------------------------------------------------------------------------
// Build ids from the modules' files.

#if UINTPTR_MAX > 0xFFFFFFFFu
using ElfHeader = Elf64_Ehdr;
using ElfProgramHeader = Elf64_Phdr;
// readBuildIdFrom turns away files of the other class, as their headers would not fit the
// structures chosen here.
constexpr unsigned char kElfClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using ElfProgramHeader = Elf32_Phdr;
constexpr unsigned char kElfClass = ELFCLASS32;
#endif

// Bounds the number of reads that a damaged header can ask for.
constexpr uint32_t kMaxProgramHeaders = 256;
uint8_t sNoteBuffer[4096];  // the first bytes of one note segment

// Reads count bytes at offset, whole; false when the file is shorter.
bool readAt(int fd, uint64_t offset, void* data, size_t count) {
    // off_t is signed, so a larger offset would turn negative in the cast.
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    if (lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
    uint8_t* out = static_cast<uint8_t*>(data);
    size_t done = 0;
    // read may deliver less than was asked for, so it goes on until count bytes are in; the end of
    // the file before that is a failure.
    while (done < count) {
        ssize_t got = read(fd, out + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Divides instead of masking, so it works for any alignment but 0: 13 to a multiple of 4 gives 16,
// and 16 stays 16.
uint64_t alignUp64(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// The build id among the notes held in data, or 0.
uint32_t findBuildIdNote(const uint8_t* data, size_t size, uint64_t alignment, uint8_t* buildId, uint32_t capacity) {
    // A note starts with three 32-bit words: the name's size, the descriptor's size and the type.
    constexpr size_t kNoteHeader = 12;
    size_t at = 0;
    // Cannot wrap below zero, because at only moves to a next that was found to be less than size.
    while (size - at >= kNoteHeader) {
        uint32_t nameSize = 0, descSize = 0, type = 0;
        std::memcpy(&nameSize, data + at, 4);
        std::memcpy(&descSize, data + at + 4, 4);
        std::memcpy(&type, data + at + 8, 4);
        // The offsets are 64-bit, so adding 32-bit sizes read from the file cannot overflow. For a
        // note at 0 with a 4-byte name, a 20-byte descriptor and alignment 4, the name is at 12,
        // the descriptor at 16 and the next note at 36.
        uint64_t name = at + kNoteHeader;
        uint64_t desc = alignUp64(name + nameSize, alignment);
        uint64_t next = alignUp64(desc + descSize, alignment);
        // A note that reaches past the data ends the search. This must come before the name is
        // compared, since the name lies in front of desc and is covered by the same test.
        if (desc + descSize > size) return 0;
        // The name's size counts its terminator, so "GNU" takes 4 bytes and memcmp checks the zero
        // as well.
        if (type == NT_GNU_BUILD_ID && nameSize == 4 && std::memcmp(data + name, "GNU", 4) == 0) {
            uint32_t length = descSize < capacity ? descSize : capacity;
            std::memcpy(buildId, data + desc, length);
            return length;
        }
        if (next >= size) return 0;
        at = static_cast<size_t>(next);
    }
    return 0;
}

// Looks for the id through the program headers, so a file stripped of its section headers still
// gives one. Returns the number of bytes stored, or 0 when the file is no matching ELF file or
// holds no id.
uint32_t readBuildIdFrom(int fd, uint8_t* buildId, uint32_t capacity) {
    ElfHeader header;
    if (!readAt(fd, 0, &header, sizeof(header))) return 0;
    // The header table is read in steps of sizeof(ElfProgramHeader), so a file with another entry
    // size is refused.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kElfClass ||
        header.e_phentsize != sizeof(ElfProgramHeader) || header.e_phnum > kMaxProgramHeaders)
        return 0;
    for (uint32_t i = 0; i < header.e_phnum; ++i) {
        ElfProgramHeader segment;
        if (!readAt(fd, header.e_phoff + uint64_t(i) * sizeof(segment), &segment, sizeof(segment))) return 0;
        if (segment.p_type != PT_NOTE) continue;
        // Only the first 4096 bytes of a segment are searched; an id that ends beyond them is not
        // found there.
        size_t size = segment.p_filesz < sizeof(sNoteBuffer) ? static_cast<size_t>(segment.p_filesz) : sizeof(sNoteBuffer);
        // An unreadable note segment is passed over and the next one tried, while an unreadable
        // header above ends the search.
        if (!readAt(fd, segment.p_offset, sNoteBuffer, size)) continue;
        // Notes are padded to 4 bytes unless the segment states 8; a p_align of 0 or 1 also counts
        // as 4.
        uint32_t length = findBuildIdNote(sNoteBuffer, size, segment.p_align == 8 ? 8 : 4, buildId, capacity);
        if (length != 0) return length;
    }
    return 0;
}

// Fills in the modules, the stack's range and the ids. state.modules points to the static
// sModules, so the next capture overwrites the list of an earlier state.
void describeProcess(CrashState& state, uintptr_t stackPointer) {
    MapsCollector collector{sModules, kMaxCrashModules, 0, stackPointer, 0, 0, 0, 0};
    readProcessMaps(collector);
    if (collector.stackTop == 0) {
        // Overflowed: the stack pointer stands in the guard below the stack.
        collector.stackBottom = collector.nextBottom;
        // If nothing lay within reach both bounds stay 0, and writeDump then stores no stack.
        collector.stackTop = collector.nextTop;
    }
    moveProgramFirst(sModules, collector.count, sFacts.programAddress);
    for (uint32_t i = 0; i < collector.count; ++i)
        sModules[i].buildIdLength = readBuildId(sModules[i].path, sModules[i].buildId, kMaxBuildIdLength);
    state.modules = sModules;
    state.moduleCount = collector.count;
    state.stackBottom = collector.stackBottom;
    state.stackTop = collector.stackTop;
    state.processId = static_cast<uint32_t>(getpid());
    state.threadId = static_cast<uint32_t>(syscall(SYS_gettid));
}

// ---------------------------------------------------------------------------
// Registers and the exception record.

void readRegisters(const ucontext_t& context, CrashRegisters& registers) {
    // Starts from the defaults, so whatever is not read below (ds, es and ss, or everything on
    // other processors) does not keep values from an earlier capture.
    registers = CrashRegisters();
#if defined(__x86_64__)
    const greg_t* g = context.uc_mcontext.gregs;
    registers.rax = static_cast<uint64_t>(g[REG_RAX]);
    registers.rbx = static_cast<uint64_t>(g[REG_RBX]);
    registers.rcx = static_cast<uint64_t>(g[REG_RCX]);
    registers.rdx = static_cast<uint64_t>(g[REG_RDX]);
    registers.rsi = static_cast<uint64_t>(g[REG_RSI]);
    registers.rdi = static_cast<uint64_t>(g[REG_RDI]);
    registers.rbp = static_cast<uint64_t>(g[REG_RBP]);
    registers.rsp = static_cast<uint64_t>(g[REG_RSP]);
    registers.r8 = static_cast<uint64_t>(g[REG_R8]);
    registers.r9 = static_cast<uint64_t>(g[REG_R9]);
    registers.r10 = static_cast<uint64_t>(g[REG_R10]);
    registers.r11 = static_cast<uint64_t>(g[REG_R11]);
    registers.r12 = static_cast<uint64_t>(g[REG_R12]);
    registers.r13 = static_cast<uint64_t>(g[REG_R13]);
    registers.r14 = static_cast<uint64_t>(g[REG_R14]);
    registers.r15 = static_cast<uint64_t>(g[REG_R15]);
    registers.rip = static_cast<uint64_t>(g[REG_RIP]);
    registers.eflags = static_cast<uint32_t>(g[REG_EFL]);
    // One 64-bit slot packs several 16-bit selectors: cs lowest, then gs, then fs. A value of 0x33
    // means cs = 0x33 with gs and fs 0; the top 16 bits are not read.
    uint64_t segments = static_cast<uint64_t>(g[REG_CSGSFS]);
    registers.cs = static_cast<uint16_t>(segments & 0xFFFF);
    registers.gs = static_cast<uint16_t>((segments >> 16) & 0xFFFF);
    registers.fs = static_cast<uint16_t>((segments >> 32) & 0xFFFF);
    // The kernel may leave this pointer null; hasFloatState then stays unset and writeContext
    // writes zeros in its place.
    if (context.uc_mcontext.fpregs != nullptr) {
        static_assert(sizeof(*context.uc_mcontext.fpregs) == sizeof(registers.floatState), "FXSAVE image");
        std::memcpy(registers.floatState, context.uc_mcontext.fpregs, sizeof(registers.floatState));
        registers.mxcsr = context.uc_mcontext.fpregs->mxcsr;
        registers.hasFloatState = true;
    }
#else
    (void)context;
#endif
}

// Maps a signal and its si_code to an exception code. Without details the code is 0, so SIGBUS
// becomes an in-page error and SIGFPE an invalid operation.
uint32_t exceptionCodeFor(int signal, int code) {
    switch (signal) {
    case SIGSEGV:
        return kExceptionAccessViolation;
    case SIGBUS:
        return code == BUS_ADRALN ? kExceptionDatatypeMisalignment : kExceptionInPageError;
    case SIGILL:
        return (code == ILL_PRVOPC || code == ILL_PRVREG) ? kExceptionPrivilegedInstruction
                                                          : kExceptionIllegalInstruction;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return kExceptionIntegerDivideByZero;
        case FPE_INTOVF: return kExceptionIntegerOverflow;
        case FPE_FLTDIV: return kExceptionFloatDivideByZero;
        case FPE_FLTOVF: return kExceptionFloatOverflow;
        case FPE_FLTUND: return kExceptionFloatUnderflow;
        case FPE_FLTRES: return kExceptionFloatInexactResult;
        default: return kExceptionFloatInvalidOperation;
        }
    default:
        return kExceptionFatalAppExit;  // SIGABRT
    }
}

// The registers come first: the exception's address is taken from rip, and describeProcess needs
// rsp to find the stack. info and context may be null, which leaves default registers and a code
// of 0.
void describeSignal(CrashState& state, int signal, const siginfo_t* info, const ucontext_t* context) {
    state.signal = signal;
    state.exception = CrashException();
    if (context != nullptr) readRegisters(*context, state.registers);
    else state.registers = CrashRegisters();
    int code = info != nullptr ? info->si_code : 0;
    state.exception.code = exceptionCodeFor(signal, code);
    state.exception.address = static_cast<uintptr_t>(state.registers.rip);
    // A fault the kernel raised carries the data address, as an access violation does.
    if ((signal == SIGSEGV || signal == SIGBUS) && info != nullptr && code > 0) {
        uint64_t write = 0;
#if defined(__x86_64__)
        // Trap 14 is the page fault, and bit 1 of its error code marks a write: an error of 6
        // gives write = 1, an error of 4 gives 0.
        if (context != nullptr && context->uc_mcontext.gregs[REG_TRAPNO] == 14)
            write = (context->uc_mcontext.gregs[REG_ERR] & 2) != 0 ? 1 : 0;
#endif
        state.exception.parameterCount = 2;
        state.exception.parameters[0] = write;
        state.exception.parameters[1] = reinterpret_cast<uintptr_t>(info->si_addr);
    }
    describeProcess(state, static_cast<uintptr_t>(state.registers.rsp));
}

// ---------------------------------------------------------------------------
// Minidump layout: every record is written field by field, little-endian.

constexpr uint32_t kDumpSignature = 0x504D444Du;  // "MDMP"
constexpr uint32_t kDumpVersion = 0xA793u;
constexpr uint32_t kHeaderSize = 32;
// A stream's type, size and offset, 4 bytes each.
constexpr uint32_t kDirectoryEntrySize = 12;
// Has to match the directory entries written in writeDump, since the offset of the first stream is
// computed from it.
constexpr uint32_t kStreamCount = 7;
constexpr uint32_t kThreadListStream = 3;
constexpr uint32_t kModuleListStream = 4;
constexpr uint32_t kMemoryListStream = 5;
constexpr uint32_t kExceptionStream = 6;
constexpr uint32_t kSystemInfoStream = 7;
constexpr uint32_t kMiscInfoStream = 15;
constexpr uint32_t kLinuxMapsStream = 0x47670009u;  // the text of /proc/<pid>/maps
// Must equal the bytes writeSystemInfo puts out, with 24 of the 56 for the processor's details.
constexpr uint32_t kSystemInfoSize = 56;
// 40 bytes of fixed fields and 8 for the context's location leave 120, the space of 15 parameters
// of 8 bytes.
constexpr uint32_t kExceptionStreamSize = 168;
constexpr uint32_t kThreadSize = 48;
constexpr uint32_t kMemoryDescriptorSize = 16;
constexpr uint32_t kMiscInfoSize = 24;
constexpr uint32_t kMiscInfoProcessId = 0x1u;
// 24 bytes up to the name's offset, 52 of version information, two 8-byte locations and 16
// reserved bytes make 108.
constexpr uint32_t kModuleSize = 108;
constexpr uint32_t kElfBuildIdSignature = 0x4270454Cu;  // "LEpB": a CodeView record holding an ELF build id
constexpr uint32_t kLinuxPlatformId = 0x8201u;
#if defined(__x86_64__)
constexpr uint32_t kContextSize = 1232;  // the AMD64 thread context
constexpr uint32_t kContextAmd64 = 0x00100000u;
constexpr uint32_t kContextControl = 0x1u, kContextInteger = 0x2u, kContextSegments = 0x4u, kContextFloat = 0x8u;
#else
// writeContext writes nothing on other processors, so the size must be 0 for the offsets after it
// to hold.
constexpr uint32_t kContextSize = 0;
#endif
constexpr uint32_t kStackRedZone = 128;  // bytes below the stack pointer a leaf may use

// Static, so that it takes no room on the alternate stack; two DumpWriters at work together would
// mix their bytes here.
uint8_t sDumpBuffer[65536];

// The mask works only for powers of two: 13 with alignment 8 gives 20 & ~7 = 16.
uint32_t alignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// One code point from UTF-8; a bad byte reads as U+FFFD.
uint32_t nextCodePoint(const char*& p) {
    // Moves p past what it used. The bytes E2 82 AC give 0x2, then 0x82, then 0x20AC. The caller
    // must not call it at the terminator, as it would step over it.
    const unsigned char* s = reinterpret_cast<const unsigned char*>(p);
    uint32_t c = s[0];
    int extra = 0;
    uint32_t minimum = 0;
    if (c < 0x80) {
        ++p;
        return c;
    }
    // extra is the number of continuation bytes, and minimum is the smallest value that needs such
    // a length; it exposes overlong forms, such as C0 80 for 0.
    if ((c & 0xE0) == 0xC0) extra = 1, c &= 0x1F, minimum = 0x80;
    else if ((c & 0xF0) == 0xE0) extra = 2, c &= 0x0F, minimum = 0x800;
    else if ((c & 0xF8) == 0xF0) extra = 3, c &= 0x07, minimum = 0x10000;
    else {
        ++p;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        // Only the first byte is used up, so the byte that broke the sequence is looked at afresh.
        // A terminator fails this test too, which keeps the loop from reading past the end of the
        // text.
        if ((s[i] & 0xC0) != 0x80) {
            ++p;
            return 0xFFFD;
        }
        c = (c << 6) | (s[i] & 0x3F);
    }
    p += extra + 1;
    // Well-formed sequences with an overlong, too large or surrogate value are used up whole and
    // give a single U+FFFD.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    return c;
}

// Counts in step with DumpWriter::string, both through nextCodePoint. stringRecordSize relies on
// it, so a difference between the two would shift every offset after a string.
uint32_t utf16Length(const char* text) {
    uint32_t units = 0;
    while (*text != '\0') units += nextCodePoint(text) >= 0x10000 ? 2 : 1;
    return units;
}

// The size of a length-prefixed UTF-16 string record with its terminator.
uint32_t stringRecordSize(const char* text) { return 4 + 2 * (utf16Length(text) + 1); }

// Writes a file front to back through sDumpBuffer. The first error sticks: later bytes are
// dropped, but the position still advances, so the layout arithmetic runs on unharmed and finish()
// reports the failure. The descriptor belongs to the caller, who must call finish() before closing
// it or lose what is still buffered.
class DumpWriter {
public:
    explicit DumpWriter(int fd) : mFd(fd) {}

    uint32_t position() const { return mPosition; }
    int error() const { return mError; }

    void u8(uint8_t value) { put(value); }
    // Low byte first, and the wider writers build on it: the signature 0x504D444D comes out as 4D
    // 44 4D 50.
    void u16(uint16_t value) {
        put(static_cast<uint8_t>(value));
        put(static_cast<uint8_t>(value >> 8));
    }
    void u32(uint32_t value) {
        u16(static_cast<uint16_t>(value));
        u16(static_cast<uint16_t>(value >> 16));
    }
    void u64(uint64_t value) {
        u32(static_cast<uint32_t>(value));
        u32(static_cast<uint32_t>(value >> 32));
    }
    // Offsets are counted from the start of the file, and the size goes in front of the offset.
    void location(uint32_t size, uint32_t rva) {
        u32(size);
        u32(rva);
    }
    void zeros(uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) put(0);
    }
    // Fills with zeros up to target and does nothing once the position is there or beyond; it
    // cannot make up for a layout computed too small.
    void padTo(uint32_t target) {
        while (mPosition < target) put(0);
    }
    void bytes(const uint8_t* data, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) put(data[i]);
    }
    // The prefix counts bytes without the terminator, which is written all the same: "ab" gives
    // the length 4 followed by 6 bytes, 10 in all, as stringRecordSize computes.
    void string(const char* text) {
        u32(2 * utf16Length(text));
        while (*text != '\0') {
            uint32_t c = nextCodePoint(text);
            if (c >= 0x10000) {
                // Code points above the 16-bit range become a surrogate pair: U+1F600 leaves
                // 0xF600, which splits into D83D and DE00.
                c -= 0x10000;
                u16(static_cast<uint16_t>(0xD800 | (c >> 10)));
                u16(static_cast<uint16_t>(0xDC00 | (c & 0x3FF)));
            } else {
                u16(static_cast<uint16_t>(c));
            }
        }
        u16(0);
    }

    // Live stack memory: may hold sanitizer red zones, which are plain bytes here.
    __attribute__((no_sanitize("address", "undefined"))) void memory(uintptr_t address, uint32_t count) {
        // Volatile makes each byte a plain load, so the loop cannot be turned into a memcpy that a
        // sanitizer would intercept. The caller must pass a range that is mapped and readable.
        const volatile uint8_t* source = reinterpret_cast<const volatile uint8_t*>(address);
        for (uint32_t i = 0; i < count; ++i) put(source[i]);
    }

    // Appends what the file holds; returns the number of bytes appended.
    uint32_t file(const char* path, char* chunk, size_t chunkSize) {
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0;
        uint32_t total = 0;
        for (;;) {
            ssize_t got = read(fd, chunk, chunkSize);
            if (got < 0 && errno == EINTR) continue;
            // The total is held below 2 GB so that it fits its 32-bit size field; the piece that
            // would pass the limit is left out.
            if (got <= 0 || uint64_t(total) + uint64_t(got) > 0x7FFFFFFFu) break;
            bytes(reinterpret_cast<const uint8_t*>(chunk), static_cast<uint32_t>(got));
            total += static_cast<uint32_t>(got);
        }
        close(fd);
        return total;
    }

    // Overwrites a 32-bit value already written at offset.
    void patchU32(uint32_t offset, uint32_t value) {
        // The buffered bytes must reach the file first, or the patched place might not exist yet
        // and the buffer would later land at the wrong spot. The seek to the end afterwards lets
        // appending go on, and mPosition is not touched.
        flush();
        if (mError != 0) return;
        uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        if (lseek(mFd, offset, SEEK_SET) < 0 || write(mFd, bytes, sizeof(bytes)) != static_cast<ssize_t>(sizeof(bytes)) ||
            lseek(mFd, 0, SEEK_END) < 0)
            mError = errno != 0 ? errno : EIO;
    }

    bool finish() {
        flush();
        return mError == 0;
    }

private:
    void put(uint8_t value) {
        if (mFill == sizeof(sDumpBuffer)) flush();
        sDumpBuffer[mFill++] = value;
        ++mPosition;
    }
    // Writes out the whole buffer, going on after partial writes. It empties the buffer even after
    // an error, so put() always has room for its next byte.
    void flush() {
        size_t done = 0;
        while (done < mFill && mError == 0) {
            ssize_t written = write(mFd, sDumpBuffer + done, mFill - done);
            if (written < 0) {
                if (errno == EINTR) continue;
                mError = errno;
            } else if (written == 0) {
                // A write of 0 bytes makes no progress; without an error here the loop would never
                // end.
                mError = EIO;
            } else {
                done += static_cast<size_t>(written);
            }
        }
        mFill = 0;
    }

    int mFd;
    size_t mFill = 0;
    // Bytes taken since the start, buffered or not, which is the offset of the next byte in the
    // file.
    uint32_t mPosition = 0;
    int mError = 0;
};

void writeSystemInfo(DumpWriter& out, uint32_t descriptionRva) {
    out.u16(sFacts.architecture);
    out.u16(sFacts.processorLevel);
    out.u16(sFacts.processorRevision);
    out.u8(sFacts.processorCount);
    out.u8(1);  // workstation
    out.u32(sFacts.majorVersion);
    out.u32(sFacts.minorVersion);
    out.u32(sFacts.buildNumber);
    out.u32(kLinuxPlatformId);
    out.u32(descriptionRva);
    out.u16(0);  // suite mask
    out.u16(0);
#if defined(__x86_64__) || defined(__i386__)
    out.u32(sFacts.cpuVendor[0]);
    out.u32(sFacts.cpuVendor[1]);
    out.u32(sFacts.cpuVendor[2]);
    out.u32(sFacts.cpuVersion);
    out.u32(sFacts.cpuFeatures);
    out.u32(sFacts.cpuExtendedFeatures);
#else
    out.zeros(24);
#endif
}

// Always writes every parameter slot, with zeros after the used ones, so the record keeps its
// fixed size. The context it points to is the same one the thread's record uses.
void writeException(DumpWriter& out, const CrashState& state, uint32_t contextRva) {
    const CrashException& e = state.exception;
    out.u32(state.threadId);
    out.u32(0);
    // Linux dumps carry the signal as the code (readers show it as the stop reason); a
    // reported fatal error stops like a breakpoint.
    out.u32(state.signal != 0 ? static_cast<uint32_t>(state.signal) : static_cast<uint32_t>(SIGTRAP));
    out.u32(e.flags);
    out.u64(reinterpret_cast<uintptr_t>(e.nested));
    out.u64(e.address);
    uint32_t count = e.parameterCount > kMaxExceptionParameters ? kMaxExceptionParameters : e.parameterCount;
    out.u32(count);
    out.u32(0);
    for (uint32_t i = 0; i < kMaxExceptionParameters; ++i) out.u64(i < count ? e.parameters[i] : 0);
    out.location(kContextSize, contextRva);
}

#if defined(__x86_64__)
void writeContext(DumpWriter& out, const CrashRegisters& r) {
    out.zeros(6 * 8);  // parameter home slots
    uint32_t flags = kContextAmd64 | kContextControl | kContextInteger | kContextSegments;
    // The flag tells readers whether the floating-point block is real. The block takes its space
    // in either case, since the fields after it have fixed offsets.
    if (r.hasFloatState) flags |= kContextFloat;
    out.u32(flags);
    out.u32(r.mxcsr);
    out.u16(r.cs);
    out.u16(r.ds);
    out.u16(r.es);
    out.u16(r.fs);
    out.u16(r.gs);
    out.u16(r.ss);
    out.u32(r.eflags);
    out.zeros(6 * 8);  // debug registers
    // This is the order of the dump's context record, with rcx and rdx before rbx, and not the
    // order in readRegisters.
    const uint64_t general[] = {r.rax, r.rcx, r.rdx, r.rbx, r.rsp, r.rbp, r.rsi, r.rdi,
                                r.r8,  r.r9,  r.r10, r.r11, r.r12, r.r13, r.r14, r.r15};
    for (uint64_t value : general) out.u64(value);
    out.u64(r.rip);
    if (r.hasFloatState) out.bytes(r.floatState, sizeof(r.floatState));
    else out.zeros(sizeof(r.floatState));
    out.zeros(26 * 16);  // vector registers
    out.zeros(6 * 8);    // vector and branch control
}
#else
void writeContext(DumpWriter&, const CrashRegisters&) {}
#endif

// Computes all offsets first and then writes the pieces in exactly that order. padTo only fills
// small gaps, so a change to what a piece writes needs the same change in its size here, or every
// later offset is wrong.
void writeDump(DumpWriter& out, const CrashState& state) {
    // Where each piece goes: the fixed streams first, then the modules' names and build
    // ids, the stack, and last the maps text, whose size is known only once it is copied.
    const uint32_t directoryRva = kHeaderSize;
    // 32 + 7 * 12 = 116, so the description starts at 116 + 56 = 172. A description of "Linux"
    // takes 4 + 2 * 6 = 16 bytes and ends at 188, which puts the exception at 192.
    const uint32_t systemInfoRva = directoryRva + kStreamCount * kDirectoryEntrySize;
    const uint32_t descriptionRva = systemInfoRva + kSystemInfoSize;
    const uint32_t exceptionRva = alignUp(descriptionRva + stringRecordSize(sFacts.description), 8);
    const uint32_t contextRva = exceptionRva + kExceptionStreamSize;
    const uint32_t threadListRva = alignUp(contextRva + kContextSize, 8);
    const uint32_t threadListSize = 4 + kThreadSize;
    const uint32_t memoryListRva = threadListRva + threadListSize;
    const uint32_t miscInfoRva = memoryListRva + 4 + kMemoryDescriptorSize;
    const uint32_t moduleListRva = miscInfoRva + kMiscInfoSize;
    const uint32_t moduleListSize = 4 + state.moduleCount * kModuleSize;
    uint32_t namesEnd = moduleListRva + moduleListSize;
    // Each name is aligned before its size is added, in the same way as nameRva below and the
    // padding in front of each name.
    for (uint32_t i = 0; i < state.moduleCount; ++i) namesEnd = alignUp(namesEnd, 4) + stringRecordSize(state.modules[i].path);
    uint32_t buildIdsEnd = namesEnd;
    for (uint32_t i = 0; i < state.moduleCount; ++i) {
        if (state.modules[i].buildIdLength != 0) buildIdsEnd = alignUp(buildIdsEnd, 4) + 4 + state.modules[i].buildIdLength;
    }

    // From just below the stack pointer (or the stack's bottom, when it overflowed) to the top.
    uintptr_t sp = static_cast<uintptr_t>(state.registers.rsp);
    uintptr_t stackStart = sp;
    uint32_t stackSize = 0;
    // Without a known stack, or with a pointer at or above its top, the size stays 0 and the dump
    // holds no stack memory.
    if (state.stackTop != 0 && sp < state.stackTop) {
        // The pages between the pointer and the bottom are the guard, and reading them would
        // fault.
        if (sp < state.stackBottom) stackStart = state.stackBottom;
        else stackStart = sp - state.stackBottom >= kStackRedZone ? sp - kStackRedZone : state.stackBottom;
        // With the bottom at 0x1000, the top at 0x9000 and sp at 0x5000, the copy starts at
        // 0x4F80, 128 bytes lower, and is 0x4080 bytes long.
        uintptr_t size = state.stackTop - stackStart;
        stackSize = size > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<uint32_t>(size);
    }
    const uint32_t stackRva = alignUp(buildIdsEnd, 16);
    const uint32_t mapsRva = stackRva + stackSize;

    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);

    // Header and stream directory.
    out.u32(kDumpSignature);
    out.u32(kDumpVersion);
    out.u32(kStreamCount);
    out.u32(directoryRva);
    out.u32(0);  // checksum
    out.u32(static_cast<uint32_t>(now.tv_sec));
    out.u64(0);  // the normal kind
    out.u32(kThreadListStream);
    out.location(threadListSize, threadListRva);
    out.u32(kModuleListStream);
    out.location(moduleListSize, moduleListRva);
    out.u32(kMemoryListStream);
    out.location(4 + kMemoryDescriptorSize, memoryListRva);
    out.u32(kExceptionStream);
    out.location(kExceptionStreamSize, exceptionRva);
    out.u32(kSystemInfoStream);
    out.location(kSystemInfoSize, systemInfoRva);
    out.u32(kMiscInfoStream);
    out.location(kMiscInfoSize, miscInfoRva);
    // The entry begins with its stream type, so its size field lies 4 bytes further on: after the
    // header and six entries the position is 104, and the size is at 108.
    const uint32_t mapsSizeOffset = out.position() + 4;
    out.u32(kLinuxMapsStream);
    out.location(0, mapsRva);  // the size follows the copy
    static_assert(kStreamCount == 7, "one directory entry per stream");

    writeSystemInfo(out, descriptionRva);
    out.string(sFacts.description);
    out.padTo(exceptionRva);
    writeException(out, state, contextRva);
    writeContext(out, state.registers);
    out.padTo(threadListRva);

    // The faulting thread.
    out.u32(1);
    out.u32(state.threadId);
    out.u32(0);  // suspend count
    out.u32(0);  // priority class
    out.u32(0);  // priority
    out.u64(0);  // thread environment block
    out.u64(stackStart);
    out.location(stackSize, stackSize != 0 ? stackRva : 0);
    out.location(kContextSize, contextRva);

    // Readers look memory up by address here: the same stack bytes.
    out.u32(1);
    out.u64(stackStart);
    out.location(stackSize, stackSize != 0 ? stackRva : 0);

    out.u32(kMiscInfoSize);
    // Says that of the fields in this record only the process id is valid; the times after it are
    // zeros.
    out.u32(kMiscInfoProcessId);
    out.u32(state.processId);
    out.zeros(3 * 4);  // process times

    // Modules, then their names and build ids.
    out.u32(state.moduleCount);
    // Walks through the names a second time with the same steps as the layout above, so each
    // module record points to where its name will be written.
    uint32_t nameRva = moduleListRva + moduleListSize;
    uint32_t buildIdRva = namesEnd;
    for (uint32_t i = 0; i < state.moduleCount; ++i) {
        const CrashModule& module = state.modules[i];
        nameRva = alignUp(nameRva, 4);
        out.u64(module.base);
        uintptr_t size = module.end - module.base;
        out.u32(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
        out.u32(0);  // checksum
        out.u32(0);  // time stamp
        out.u32(nameRva);
        out.zeros(13 * 4);  // version information
        if (module.buildIdLength != 0) {
            buildIdRva = alignUp(buildIdRva, 4);
            // The record is the 4-byte signature followed by the id itself, hence the 4 added to
            // its length.
            out.location(4 + module.buildIdLength, buildIdRva);
            buildIdRva += 4 + module.buildIdLength;
        } else {
            out.location(0, 0);
        }
        out.location(0, 0);  // misc record
        out.u64(0);
        out.u64(0);
        nameRva += stringRecordSize(module.path);
    }
    for (uint32_t i = 0; i < state.moduleCount; ++i) {
        out.padTo(alignUp(out.position(), 4));
        out.string(state.modules[i].path);
    }
    for (uint32_t i = 0; i < state.moduleCount; ++i) {
        const CrashModule& module = state.modules[i];
        if (module.buildIdLength == 0) continue;
        out.padTo(alignUp(out.position(), 4));
        out.u32(kElfBuildIdSignature);
        out.bytes(module.buildId, module.buildIdLength);
    }

    out.padTo(stackRva);
    if (stackSize != 0) out.memory(stackStart, stackSize);
    // The whole maps text, read again: the module list above keeps only files.
    uint32_t mapsSize = out.file("/proc/self/maps", sMapsBuffer, sizeof(sMapsBuffer));
    // The directory has long been written by now, so its size field is filled in afterwards. If
    // the maps could not be read, the stream stays empty with size 0.
    out.patchU32(mapsSizeOffset, mapsSize);
}

// ---------------------------------------------------------------------------
// Printing without stdio.

void writeAll(int fd, const char* text, size_t length) {
    // Goes on after partial writes and interruptions, and gives up silently on other errors, as
    // there is nowhere left to report them.
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// ---------------------------------------------------------------------------
// The signal handlers.

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Room for the handler and for the callback it runs, even when the crash was an overflow of the
// thread's own stack.
constexpr size_t kAlternateStackSize = 1024 * 1024;

CrashCallback sCallback = nullptr;
// Static, because the state should not take up stack in the handler; sHandlingThread lets only one
// thread fill it.
CrashState sSignalState;
std::atomic<bool> sInstalled{false};
// The id of the first thread that crashed, or 0. It is never set back, so one crash is reported
// per process.
std::atomic<long> sHandlingThread{0};

void restoreDefaultActions() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals) sigaction(signal, &action, nullptr);
}

// The first thread to get here reports its crash; the others wait. It then raises the signal again
// under the default action, so the process ends with the status of the original signal.
void onCrashSignal(int signal, siginfo_t* info, void* context) {
    int savedErrno = errno;
    long self = syscall(SYS_gettid);
    long expected = 0;
    // When the exchange fails, expected receives the id of the thread that got in first. If that
    // is this same thread, the report is skipped and the signal is raised at once.
    if (!sHandlingThread.compare_exchange_strong(expected, self)) {
        // Another thread is reporting its crash and ends the process when done.
        if (expected != self) {
            // pause returns after each handled signal, so it is called in a loop.
            for (;;) pause();
        }
    } else {
        // From here on a further crash signal ends the process with the default action.
        restoreDefaultActions();
        describeSignal(sSignalState, signal, info, static_cast<const ucontext_t*>(context));
        if (sCallback != nullptr) sCallback(sSignalState);
    }
    restoreDefaultActions();
    // Still blocked: delivered with the default action once the handler returns.
    raise(signal);
    errno = savedErrno;
}

// The mapping (guard page included) that became the calling thread's alternate stack,
// or null.
void* installAlternateStack(size_t* mappedSize) {
    // The mapping holds the guard page at its low end and the stack above it, since the stack
    // grows downwards. With 4096-byte pages it takes 1048576 + 4096 = 1052672 bytes, the size
    // needed to unmap it.
    long page = sysconf(_SC_PAGESIZE);
    size_t guard = page > 0 ? static_cast<size_t>(page) : 4096;
    void* memory = mmap(nullptr, kAlternateStackSize + guard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    mprotect(memory, guard, PROT_NONE);  // an overflow of the handler faults instead of writing below
    stack_t stack {};
    stack.ss_sp = static_cast<char*>(memory) + guard;
    stack.ss_size = kAlternateStackSize;
    stack.ss_flags = 0;
    // The mapping is given back on failure, and mappedSize is set only on success.
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kAlternateStackSize + guard);
        return nullptr;
    }
    *mappedSize = kAlternateStackSize + guard;
    return memory;
}

}  // namespace

// Only the first call has an effect; a callback passed later is ignored. The signal actions are
// set last, so a crash that reaches the handler finds the facts, the callback and the alternate
// stack ready.
void installCrashSignalHandlers(CrashCallback callback) {
    if (sInstalled.exchange(true)) return;
    prepareSystemFacts();
    sCallback = callback;
    size_t mapped = 0;
    installAlternateStack(&mapped);  // the main thread's, kept for the process lifetime
    struct sigaction action {};
    action.sa_sigaction = &onCrashSignal;
    // SA_ONSTACK lets the handler run when the normal stack has overflowed, and SA_SIGINFO brings
    // the fault's details and the registers.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals) sigaction(signal, &action, nullptr);
}

// An alternate stack belongs to a single thread, so each further thread needs its own object, made
// on that thread after the handlers are installed; made earlier, it sets up nothing.
ThreadCrashStack::ThreadCrashStack() {
    if (sInstalled.load()) mMemory = installAlternateStack(&mSize);
}

// Must run on the thread that made the object, since sigaltstack acts on the calling thread. The
// stack is disabled before its memory goes, or a later signal would run on unmapped pages.
ThreadCrashStack::~ThreadCrashStack() {
    if (mMemory == nullptr) return;
    stack_t disable {};
    disable.ss_flags = SS_DISABLE;
    sigaltstack(&disable, nullptr);
    munmap(mMemory, mSize);
}

// Captures a fatal error reported by the program itself. The signal is 0, which writeException
// turns into SIGTRAP.
void captureCurrentThread(CrashState& state, uint32_t exceptionCode, uintptr_t address) {
    prepareSystemFacts();
    ucontext_t context;
    getcontext(&context);
    state.signal = 0;
    readRegisters(context, state.registers);
    // The given address replaces the captured rip, so the dump points to the place of the error
    // and not into this function; the other registers stay as captured here.
    state.registers.rip = address;
    state.exception = CrashException();
    state.exception.code = exceptionCode;
    state.exception.address = address;
    describeProcess(state, static_cast<uintptr_t>(state.registers.rsp));
}

DumpResult writeCrashDump(const CrashState& state) {
    // The dump is always a new file of ours, renamed over the old name at the end: a
    // link or another user's file named "QN.dmp" is replaced, never written through,
    // and nobody else can read what it holds.
    FixedText<64> temporary;
    int fd = -1;
    // Tries names such as "QN.dmp.1234.0" and "QN.dmp.1234.1", up to 100 of them. Only a name
    // already taken leads to another try; any other error ends the loop.
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary.clear().text("QN.dmp.").decimal(static_cast<uint64_t>(getpid())).text(".").decimal(attempt);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return DumpResult{DumpStatus::CreateFailed, errno};
    DumpWriter out(fd);
    writeDump(out, state);
    bool written = out.finish();
    int error = out.error();
    // A failed close can be the first sign of lost data, so it counts as a write failure, but it
    // does not replace an earlier error.
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        return DumpResult{DumpStatus::WriteFailed, error};
    }
    // Both names are in the current directory, so the rename swaps the file in one step, and an
    // older dump stays whole until the new one is complete.
    if (rename(temporary.c_str(), "QN.dmp") != 0) {
        error = errno;
        unlink(temporary.c_str());
        return DumpResult{DumpStatus::CreateFailed, error};
    }
    return DumpResult{DumpStatus::Created, 0};
}

// Returns 0 for whatever cannot be read, such as a path that was cut short or a file deleted since
// it was mapped; the module is then listed without an id.
uint32_t readBuildId(const char* path, uint8_t* buildId, uint32_t capacity) {
    // Only regular files: opening a mapped device could wake its driver.
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    // O_NONBLOCK keeps the open from waiting if the path has turned into a FIFO since the check
    // above.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return 0;
    uint32_t length = readBuildIdFrom(fd, buildId, capacity);
    close(fd);
    return length;
}

// Builds the line in a fixed buffer and sends it straight to the descriptor, past any text still
// held by stdio.
void printDumpResult(const DumpResult& result) {
    FixedText<128> line;
    switch (result.status) {
    case DumpStatus::Created:
        line.text("QN dump created.\n");
        break;
    case DumpStatus::CreateFailed:
        line.text("CreateFile failed. Error: ").decimal(static_cast<unsigned>(result.error)).text(" \n");
        break;
    case DumpStatus::WriteFailed:
        line.text("QN MiniDumpWriteDump failed. Error: ").decimal(static_cast<unsigned>(result.error)).text(" \n");
        break;
    }
    writeAll(STDOUT_FILENO, line.c_str(), line.size());
}

void writeStandardError(const char* text, size_t length) { writeAll(STDERR_FILENO, text, length); }

// Reads raw memory without sanitizer checks. Nothing is tested here: the whole range must be
// readable, or the read faults, and the result is always count.
__attribute__((no_sanitize("address", "undefined"))) size_t copyMemoryWords(uintptr_t address, uint32_t* words,
                                                                            size_t count) {
    const volatile uint32_t* source = reinterpret_cast<const volatile uint32_t*>(address);
    for (size_t i = 0; i < count; ++i) words[i] = source[i];
    return count;
}

// Leaves without running exit handlers or static destructors and without flushing stdio, any of
// which could hang or fail in a broken process.
void exitAtOnce(int status) { _exit(status); }

// Runs the crash path's parser over a text given by the caller. The stack pointer is 0 because no
// stack is wanted, and build ids are not read, so those fields of modules are left alone.
uint32_t collectModules(const char* mapsText, size_t length, uintptr_t programAddress, CrashModule* modules,
                        uint32_t maxModules) {
    MapsCollector collector{modules, maxModules, 0, 0, 0, 0, 0, 0};
    bool skipping = false;
    collectMapsText(collector, mapsText, length, skipping);
    // collectMapsText stops at the last newline, so an unfinished last line is found by walking
    // back to its start and parsed here.
    if (length > 0 && mapsText[length - 1] != '\n') {
        size_t lineStart = length;
        while (lineStart > 0 && mapsText[lineStart - 1] != '\n') --lineStart;
        collectMapsLine(collector, mapsText + lineStart, length - lineStart);
    }
    moveProgramFirst(modules, collector.count, programAddress);
    return collector.count;
}

}  // namespace QN::platform
