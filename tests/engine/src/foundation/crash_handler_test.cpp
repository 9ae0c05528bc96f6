/*
 * Tests the crash path from the wording of its report to the minidump that a debugger opens. The
 * first tests call the report, module-table and build-id functions inside this process, mostly
 * with made-up input. The later ones run a helper program that crashes on purpose in a temporary
 * folder, then judge its exit status, its output and the QN.dmp it leaves there. runChild starts
 * the helper, parseDump turns the dump's bytes into fields, and the tests compare those fields
 * with the box text, with readelf and with lldb. A test that crashes the helper several times
 * removes the dump between runs, so that a stale file cannot pass for a new one.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <cinttypes>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "foundation/crash_handler.h"
#include "foundation/log_system.h"
#include "platform/crash_dump.h"
#include "required_tools.h"
#include "temp_directory.h"

namespace {

using QN::platform::CrashException;
using QN::platform::CrashModule;
using QN::platform::CrashState;

// Both are defined beside the dump parser further down, but the build-id test already needs them
// before that point.
std::string hexOf(const std::string& bytes);
std::string readelfBuildId(const std::string& path);

// ---------------------------------------------------------------------------
// The report's text.

TEST(CrashReport, StackLinesHoldSevenWordsAndAShorterLast) {
    // The expected split of a word count into lines: 20 words give two full lines of seven and a
    // last line of six.
    struct Case {
        size_t words;
        size_t fullLines;
        size_t lastLineWords;  // 0: no shorter line
    };
    // The counts lie on both sides of a line's end: 7 and 14 must not bring an empty last line, 8
    // leaves a single word over, and 0 gives no line at all.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {6, 0, 6}, {7, 1, 0}, {8, 1, 1}, {14, 2, 0}, {20, 2, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        std::vector<uint32_t> words(c.words);
        // A word's value tells its index, so a skipped, repeated or swapped word shows up in the
        // text.
        for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint32_t>(0x100 + i);
        std::vector<std::string> lines = QN::stackDumpLines(0x1000, words.data(), words.size());
        ASSERT_EQ(lines.size(), c.fullLines + (c.lastLineWords != 0 ? 1 : 0));
        for (size_t i = 0; i < c.fullLines; ++i) {
            // A full line covers 28 bytes, seven words of four bytes, so the second line of a dump
            // from 0x1000 starts at 0x0000101C.
            std::string expected = QN::formatString("0x%08" PRIXPTR ":", static_cast<uintptr_t>(0x1000 + 28 * i));
            for (size_t w = 0; w < 7; ++w) expected += QN::formatString(" 0x%08x", static_cast<unsigned>(0x100 + 7 * i + w));
            EXPECT_EQ(lines[i], expected);
        }
        if (c.lastLineWords != 0) {
            // The shorter last line has a format of its own: a blank after the colon and after
            // each word, and no zero padding. With 8 words it reads "0x0000101C: 0x107 ", with the
            // blank at its end.
            std::string expected = QN::formatString("0x%08" PRIXPTR ": ", static_cast<uintptr_t>(0x1000 + 28 * c.fullLines));
            for (size_t w = 0; w < c.lastLineWords; ++w)
                expected += QN::formatString("0x%x ", static_cast<unsigned>(0x100 + 7 * c.fullLines + w));
            EXPECT_EQ(lines.back(), expected);
        }
    }
}

// Compares the complete report, so a change in wording, order, padding or trailing blanks fails
// here. Anything that reads these reports by their text depends on the same details.
TEST(CrashReport, ExactLinesWithNestedRecordAndStack) {
    CrashModule modules[2];
    modules[0].base = 0x555500000000;
    modules[0].end = 0x555500020000;
    std::strcpy(modules[0].path, "/opt/game/quorvale");
    modules[1].base = 0x7F0000000000;
    modules[1].end = 0x7F0000001000;
    // The blanks in this path must come through to the module line unchanged.
    std::strcpy(modules[1].path, "/usr/lib/lib with space.so");

    CrashException inner;
    inner.code = 0xC0000005u;
    inner.flags = 1;
    inner.address = 0x555500001234;
    CrashState state;
    state.exception.code = QN::platform::kExceptionBreakpoint;
    state.exception.address = 0x555500000010;
    // The state refers to the nested record by pointer, so inner has to stay alive until the
    // report is made. Its four lines follow the outer record's directly, with no heading between
    // them.
    state.exception.nested = &inner;
    state.registers.rdi = 1;
    state.registers.rsi = 0x22;
    // Ten digits: registers are padded to eight digits but a wider value is printed whole, as
    // 123456789A, while 1 becomes 00000001.
    state.registers.rbx = 0x123456789A;
    state.registers.rdx = 4;
    state.registers.rcx = 5;
    state.registers.rax = 6;
    state.registers.rbp = 0x7FFC00000100;
    state.registers.rip = 0x555500000010;
    state.registers.rsp = 0x7FFC000000E0;
    // The size in the stack heading is top minus bottom, here 0x100. The stack pointer has to lie
    // between the two for the words to be printed.
    state.stackTop = 0x7FFC00000100;
    state.stackBottom = 0x7FFC00000000;
    state.modules = modules;
    state.moduleCount = 2;
    // Eight words are just the 32 bytes from the stack pointer at 0x7FFC000000E0 to the top at
    // 0x7FFC00000100. They fill one line of seven and leave one word for a line at 0x7FFC000000FC.
    std::vector<uint32_t> words(8);
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint32_t>(i + 1);

    // The lines with 0x00400000 in brackets show the address as if the program, the first module,
    // were loaded there: 0x555500001234 - 0x555500000000 + 0x400000 = 0x00401234.
    const std::vector<std::string> expected = {
        "",
        "***************************************",
        "* ERROR: Unhandled exception occured! *",
        "***************************************",
        "",
        "ExceptionAddress:              0x555500000010",
        "ExceptionCode:                 80000003",
        "ExceptionFlags:                00000000",
        "ExceptionAddress (0x00400000): 0x00400010",
        "ExceptionAddress:              0x555500001234",
        "ExceptionCode:                 C0000005",
        "ExceptionFlags:                00000001",
        "ExceptionAddress (0x00400000): 0x00401234",
        "",
        "Registers:",
        "EDI: 00000001 ESI: 00000022 EBX: 123456789A",
        "EDX: 00000004 ECX: 00000005 EAX: 00000006",
        "EBP: 7FFC00000100 EIP: 555500000010 ESP: 7FFC000000E0",
        "",
        "Stack (top: 0x7FFC00000100 bottom: 0x7FFC00000000 size: 0x00000100):",
        "0x7FFC000000E0: 0x00000001 0x00000002 0x00000003 0x00000004 0x00000005 0x00000006 0x00000007",
        "0x7FFC000000FC: 0x8 ",
        "",
        "Modules: ",
        "/opt/game/quorvale Handle (0x555500000000) Address (0x555500000000-0x555500020000)",
        "/usr/lib/lib with space.so Handle (0x7F0000000000) Address (0x7F0000000000-0x7F0000001000)",
    };
    EXPECT_EQ(QN::crashReportLines(state, words.data(), words.size()), expected);
}

// The stack pointer 0x2000 lies above the top 0x1000, so there is nothing to print and the words
// may be null with a count of 0. An error line takes their place, and the rest of the report still
// follows.
TEST(CrashReport, StackPointerOutsideTheStackIsNotDumped) {
    CrashState state;
    state.registers.rsp = 0x2000;
    state.stackTop = 0x1000;
    state.stackBottom = 0x800;
    std::vector<std::string> lines = QN::crashReportLines(state, nullptr, 0);
    auto header = std::find(lines.begin(), lines.end(),
                            "Stack (top: 0x00001000 bottom: 0x00000800 size: 0x00000800):");
    // Has to stop the test on failure, because the next check reads the line behind the header.
    ASSERT_NE(header, lines.end());
    EXPECT_EQ(*(header + 1), "ERROR: Failed to dump stack");
    // Without modules the program base counts as 0.
    EXPECT_EQ(lines[8], "ExceptionAddress (0x00400000): 0x00400000");
    // An empty module table still gets its heading, which is then the report's last line.
    EXPECT_EQ(lines.back(), "Modules: ");
}

TEST(CrashReport, BoxText) {
    CrashException exception;
    // One line object takes both texts, so the second call has to replace the first text rather
    // than add to it.
    QN::CrashLine line;
    exception.address = 0x401000;
    exception.code = QN::platform::kExceptionBreakpoint;
    QN::formatCrashBoxText(exception, line);
    EXPECT_STREQ(line.c_str(), "Unhandled exception at 0x00401000. Exception code 0x80000003");
    // An address beyond 32 bits must appear with all its digits, where the smaller one above is
    // padded to eight.
    exception.address = 0x7F12345678AB;
    exception.code = QN::platform::kExceptionAccessViolation;
    QN::formatCrashBoxText(exception, line);
    EXPECT_STREQ(line.c_str(), "Unhandled exception at 0x7F12345678AB. Exception code 0xC0000005");
}

TEST(CrashModules, FilesGroupedProgramFirstAnonymousSkipped) {
    // The C library stands first in the text although the program must come first in the table. An
    // anonymous mapping splits the library's own, one path holds a blank, and the last line ends
    // without a newline.
    const char maps[] =
        "7f0000000000-7f0000001000 r--p 00000000 08:01 11   /usr/lib/libc.so.6\n"
        "7f0000001000-7f0000005000 r-xp 00001000 08:01 11   /usr/lib/libc.so.6\n"
        "7f0000005000-7f0000006000 rw-p 00000000 00:00 0 \n"
        "7f0000006000-7f0000007000 rw-p 00005000 08:01 11   /usr/lib/libc.so.6\n"
        "555500000000-555500002000 r--p 00000000 08:01 12   /opt/my game/quorvale\n"
        "555500002000-555500009000 r-xp 00002000 08:01 12   /opt/my game/quorvale\n"
        "7ffc00000000-7ffc00021000 rw-p 00000000 00:00 0    [stack]\n"
        "7ffc00100000-7ffc00102000 r-xp 00000000 00:00 0    [vdso]\n"
        "7f0000100000-7f0000101000 r--p 00000000 08:01 13   /usr/lib/libm.so.6 (deleted)";  // no final newline
    CrashModule modules[8];
    // The address lies in the program's second mapping, 555500002000-555500009000, which is how
    // its file is known as the program. The size leaves out the literal's closing zero.
    uint32_t count = QN::platform::collectModules(maps, sizeof(maps) - 1, 0x555500003000, modules, 8);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(modules[0].path, "/opt/my game/quorvale");
    EXPECT_EQ(modules[0].base, 0x555500000000u);
    EXPECT_EQ(modules[0].end, 0x555500009000u);
    EXPECT_STREQ(modules[1].path, "/usr/lib/libc.so.6");
    // A module runs from its file's lowest start to its highest end, so the anonymous hole at
    // 7f0000005000 falls inside the library's range.
    EXPECT_EQ(modules[1].base, 0x7F0000000000u);
    EXPECT_EQ(modules[1].end, 0x7F0000007000u);
    // The kernel's mark for a removed file stays part of the path.
    EXPECT_STREQ(modules[2].path, "/usr/lib/libm.so.6 (deleted)");

    // The table holds what fits and drops the rest.
    EXPECT_EQ(QN::platform::collectModules(maps, sizeof(maps) - 1, 0, modules, 1), 1u);
    // Address 0 lies in none of these mappings, so no file moves to the front and the only entry
    // goes to the first file of the text.
    EXPECT_STREQ(modules[0].path, "/usr/lib/libc.so.6");
}

// ---------------------------------------------------------------------------
// Build ids read from the modules' files.

void appendLe(std::string& out, uint64_t value, int size) {
    // Writes the lowest byte first: 0x1234 in two bytes becomes 34 12. size may be at most 8, or
    // the shift would pass the width of value.
    for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One ELF note, padded as a segment of that alignment lays them out.
std::string elfNote(const std::string& name, uint32_t type, const std::string& desc, size_t alignment) {
    std::string note;
    // The header stores the sizes without padding. The caller puts the closing zero into the name
    // itself, so "GNU" with its zero counts as 4.
    appendLe(note, name.size(), 4);
    appendLe(note, desc.size(), 4);
    appendLe(note, type, 4);
    note += name;
    // Padding is counted from the start of the note: 12 header bytes and a name of 3 make 15,
    // which grows to 16 at an alignment of 4.
    note.resize((note.size() + alignment - 1) / alignment * alignment, '\0');
    note += desc;
    // Fills up to where the next note may start: 16 bytes plus a description of 5 make 21, which
    // becomes 24.
    note.resize((note.size() + alignment - 1) / alignment * alignment, '\0');
    return note;
}

// Notes laid end to end, with the alignment that goes into their program header. It has to be the
// one elfNote padded them with, or the notes after the first are not where a reader looks.
struct NoteSegment {
    std::string notes;
    uint64_t alignment;
};

// A 64-bit ELF file holding only the header, the program headers and these note segments.
std::string elfWithNotes(const std::vector<NoteSegment>& segments, unsigned char elfClass = 2) {
    // The literal is split because E is a hex digit, and "\x7fELF" would read it as part of the
    // escape.
    std::string file = std::string("\x7f" "ELF", 4);
    // Class 2 is 64-bit. A test passes 1 to get a file that calls itself 32-bit and must be
    // refused.
    file += static_cast<char>(elfClass);
    file += '\x01';  // little-endian
    file += '\x01';  // version
    // The identification bytes take up 16, and the rest of them stay zero.
    file.resize(16, '\0');
    // From here the fields follow the order of the ELF header and must add up to 64 bytes with the
    // 16 above, since the program headers are said to start at 64.
    appendLe(file, 3, 2);   // shared object
    appendLe(file, 62, 2);  // x86-64
    appendLe(file, 1, 4);
    appendLe(file, 0, 8);   // entry
    appendLe(file, 64, 8);  // program headers follow the header
    appendLe(file, 0, 8);   // no section headers
    appendLe(file, 0, 4);
    appendLe(file, 64, 2);
    // The size of one program header, which the entries written below have to match: two fields of
    // 4 bytes and six of 8.
    appendLe(file, 56, 2);
    appendLe(file, segments.size(), 2);
    appendLe(file, 64, 2);
    appendLe(file, 0, 2);
    appendLe(file, 0, 2);
    // The notes begin behind the last program header; with two segments that is 64 + 2 * 56 = 176.
    uint64_t offset = 64 + 56 * segments.size();
    for (const NoteSegment& segment : segments) {
        appendLe(file, 4, 4);  // PT_NOTE
        appendLe(file, 4, 4);  // readable
        // The same number serves as file offset, virtual address and physical address, in that
        // order.
        appendLe(file, offset, 8);
        appendLe(file, offset, 8);
        appendLe(file, offset, 8);
        appendLe(file, segment.notes.size(), 8);
        appendLe(file, segment.notes.size(), 8);
        appendLe(file, segment.alignment, 8);
        offset += segment.notes.size();
    }
    // The notes must follow in the order of their headers and without gaps, as the offsets were
    // counted that way.
    for (const NoteSegment& segment : segments) file += segment.notes;
    return file;
}

// Builds small ELF files around a known id and checks that readBuildId finds that id or reports a
// length of 0, then tries it on the real helper.
TEST(CrashModules, BuildIdComesFromTheFilesNotes) {
    // Twenty bytes, none of them zero, so the string made from the literal holds the whole id.
    const std::string id = "\x01\x23\x45\x67\x89\xab\xcd\xef\xfe\xdc\xba\x98\x76\x54\x32\x10\x0f\x1e\x2d\x3c";
    // Carries the same GNU name as the build id but another type, so a reader that goes by the
    // name alone would take the wrong note.
    const std::string property = elfNote(std::string("GNU\0", 4), 5, std::string(12, '\x11'), 8);
    // Neither its 3-byte name nor its 5-byte description ends on a multiple of four, so a reader
    // that forgets the padding loses its way before the build id.
    const std::string goNote = elfNote(std::string("Go\0", 3), 4, "abcde", 4);
    const std::string buildId4 = elfNote(std::string("GNU\0", 4), 3, id, 4);
    const std::string buildId8 = elfNote(std::string("GNU\0", 4), 3, id, 8);
    const std::string other = elfNote(std::string("XYZ\0", 4), 3, id, 4);  // type 3 under another name
    // The property note takes 32 bytes, so the second segment starts at 176 + 32 = 208. The build
    // id's 20 bytes come last in the file, which the shortened cases below rely on.
    const std::string whole = elfWithNotes({{property, 8}, {goNote + buildId4, 4}});
    // capacity is the room offered to readBuildId, and an empty expected string stands for a
    // returned length of 0.
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t capacity;
        std::string expected;
    };
    // Cutting 6 bytes off whole leaves 14 of the id's 20, and the reader must return nothing
    // rather than a part. Too little room is another matter: 8 bytes of room give the first 8 of
    // the id.
    const Case cases[] = {
        {"after an 8-aligned segment and an odd-sized note", whole, 64, id},
        {"behind a note padded to eight bytes", elfWithNotes({{property + buildId8, 8}}), 64, id},
        {"cut to the room given", whole, 8, id.substr(0, 8)},
        {"another vendor's note of the same type", elfWithNotes({{other, 4}}), 64, ""},
        {"no notes", elfWithNotes({}), 64, ""},
        {"file ends inside the note", whole.substr(0, whole.size() - 6), 64, ""},
        {"file ends inside the header", whole.substr(0, 40), 64, ""},
        {"another class", elfWithNotes({{buildId4, 4}}, 1), 64, ""},
        {"no ELF file", std::string(4096, 'x'), 64, ""},
    };
    testfiles::TempDirectory folder;
    ASSERT_TRUE(folder.made());
    const std::string path = folder.path() + "/module.so";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner block closes the stream, so the bytes are in the file before readBuildId
            // opens it. Truncating keeps the tail of a longer earlier case out of a shorter one.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        // The buffer has kMaxBuildIdLength bytes, so no case may offer a larger capacity than
        // that.
        uint8_t buildId[QN::platform::kMaxBuildIdLength] = {};
        uint32_t length = QN::platform::readBuildId(path.c_str(), buildId, c.capacity);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buildId), length), c.expected);
    }

    // Devices and missing files are not opened for reading; a real program has its id.
    uint8_t buildId[QN::platform::kMaxBuildIdLength] = {};
    EXPECT_EQ(QN::platform::readBuildId("/dev/zero", buildId, sizeof(buildId)), 0u);
    EXPECT_EQ(QN::platform::readBuildId("/no/such/module.so", buildId, sizeof(buildId)), 0u);
    std::string helper = std::string(QN_TEST_BINARY_DIR) + "/test_helpers/crash_child";
    uint32_t length = QN::platform::readBuildId(helper.c_str(), buildId, sizeof(buildId));
    // readelf serves as an independent judge of the id in a program that was really linked.
    EXPECT_EQ(hexOf(std::string(reinterpret_cast<const char*>(buildId), length)), readelfBuildId(helper));
    // Two empty strings would also match above, so the id must have been found as well.
    EXPECT_GT(length, 0u);
}

// ---------------------------------------------------------------------------
// What the crash path sees of this process.

TEST(CrashCapture, SeesThisThreadsStackAndEveryMappedFile) {
    // Static, so the record takes no room on the very stack that is being captured.
    static CrashState state;
    // The address handed in must come back both as the exception's address and as the instruction
    // pointer.
    QN::platform::captureCurrentThread(state, QN::platform::kExceptionBreakpoint, 0x1234);
    EXPECT_EQ(state.exception.code, QN::platform::kExceptionBreakpoint);
    EXPECT_EQ(state.exception.address, 0x1234u);
    EXPECT_EQ(state.registers.rip, 0x1234u);
    EXPECT_EQ(state.processId, static_cast<uint32_t>(getpid()));
#if defined(__x86_64__)
    // The stack is a half-open range: the pointer may equal the bottom but not the top.
    EXPECT_GE(state.registers.rsp, state.stackBottom);
    EXPECT_LT(state.registers.rsp, state.stackTop);
#endif

    // Every file in the maps is one module, the tests program first.
    std::ifstream in("/proc/self/maps");
    std::string line;
    std::vector<std::string> expected;
    // Only serves the failure message at the end. The 1 added per line stands for the newline that
    // getline removes.
    size_t mapsSize = 0;
    // These maps are read after the capture, so no file may be mapped or unmapped in between, or
    // the two lists would differ.
    while (std::getline(in, line)) {
        mapsSize += line.size() + 1;
        // The path starts at the first blank followed by a slash. Anonymous mappings and names
        // such as [stack] have none and are passed over.
        size_t slash = line.find(" /");
        if (slash == std::string::npos) continue;
        // Cut to the table's length limit, so that a long path still equals its module entry.
        std::string path = line.substr(slash + 1).substr(0, QN::platform::kMaxModulePathLength);
        if (std::find(expected.begin(), expected.end(), path) == expected.end()) expected.push_back(path);
    }
    std::vector<std::string> seen;
    for (uint32_t i = 0; i < state.moduleCount; ++i) seen.push_back(state.modules[i].path);
    ASSERT_FALSE(seen.empty());
    // This function is linked into the test program, so the first module has to span its address.
    uintptr_t ownCode = reinterpret_cast<uintptr_t>(&QN::installCrashHandler);
    EXPECT_LE(state.modules[0].base, ownCode);
    EXPECT_GT(state.modules[0].end, ownCode);
    // The table puts the program first while the maps go by address, so the lists are compared
    // without regard to order.
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, expected) << "maps text of " << mapsSize << " bytes";
}

// ---------------------------------------------------------------------------
// The real thing, in child processes.

struct ChildResult : testsupport::ChildResult {
    // Standard error's lines, where the signal path writes the box and the report.
    std::vector<std::string> errLines() const {
        std::vector<std::string> lines;
        size_t at = 0;
        // Only text that ends in a newline counts as a line: "a\nb" gives just "a".
        for (size_t end; (end = err.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(err.substr(at, end - at));
        return lines;
    }
    // Collects what the child wrote through its log, where an entry stands between log tags. An
    // entry may span several lines, as the assert message does, so splitting at newlines would not
    // do.
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        size_t at = 0;
        while ((at = err.find("<log>", at)) != std::string::npos) {
            size_t end = err.find("</log>\n", at);
            // An entry without its closing tag ends the search, as when the child died while
            // writing it.
            if (end == std::string::npos) break;
            // 5 is the length of the opening tag.
            lines.push_back(err.substr(at + 5, end - at - 5));
            at = end;
        }
        return lines;
    }
};

std::string readFile(const std::string& path) {
    // A file that cannot be opened gives an empty string, which then fails the checks on its
    // content.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of the headless box with this caption: its first line.
std::string boxLine(const std::string& err, const std::string& caption) {
    size_t at = err.find("[" + caption + "]\n");
    if (at == std::string::npos) return std::string();
    // The 3 stands for the two brackets and the newline: behind "[Dump]" the text begins 4 + 3 = 7
    // characters further on.
    at += caption.size() + 3;
    return err.substr(at, err.find('\n', at) - at);
}

// Reads upper-case hex of at least eight digits, as the reports print pointers.
bool readPointerHex(const std::string& text, size_t& at, uint64_t& value) {
    // Reading stops at the first character that is no upper-case hex digit, such as the full stop
    // behind an address. "00401000." gives 0x401000 and true, while seven digits give false. at
    // has moved past the digits in either case.
    size_t start = at;
    value = 0;
    while (at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])) &&
           !std::islower(static_cast<unsigned char>(text[at]))) {
        value = value * 16 + std::stoull(text.substr(at, 1), nullptr, 16);
        ++at;
    }
    return at - start >= 8;
}

// Moves at past the expected text only when it stands there. at must not lie beyond the end of
// text, since compare throws for such a start.
bool skipText(const std::string& text, size_t& at, const std::string& expected) {
    if (text.compare(at, expected.size(), expected) != 0) return false;
    at += expected.size();
    return true;
}

// "Unhandled exception at 0x<address>. Exception code 0x<code>"
bool parseDumpBox(const std::string& line, uint64_t& address, uint64_t& code) {
    // The parts are joined by &&, so the first one that fails stops the reading. Asking for the
    // end of the line also refuses trailing text.
    size_t at = 0;
    return skipText(line, at, "Unhandled exception at 0x") && readPointerHex(line, at, address) &&
           skipText(line, at, ". Exception code 0x") && readPointerHex(line, at, code) && at == line.size();
}

// "0x<address>: " and seven words "0x%08x" apart by single blanks.
bool isFullStackLine(const std::string& line) {
    size_t at = 0;
    uint64_t address = 0;
    if (!skipText(line, at, "0x") || !readPointerHex(line, at, address) || !skipText(line, at, ":")) return false;
    for (int word = 0; word < 7; ++word) {
        // The length check comes before the loop, so line[at] stays inside the line.
        if (!skipText(line, at, " 0x") || at + 8 > line.size()) return false;
        for (size_t i = 0; i < 8; ++i, ++at) {
            char c = line[at];
            // Words are printed in lower case and the address before them in upper case, so
            // upper-case letters are refused here.
            if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
        }
    }
    // A shorter last line ends in a blank and has unpadded words, so it does not pass for a full
    // one.
    return at == line.size();
}

std::string helperPath() { return std::string(QN_TEST_BINARY_DIR) + "/test_helpers/crash_child"; }

// Tells AddressSanitizer to leave the fatal signals to the program's own handlers. With its usual
// settings it would catch some of them first and print its own report.
const char* const kChildAsanOptions =
    "detect_leaks=0:allow_user_segv_handler=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
    "handle_abort=0";

struct ChildOptions {
    // Must stay the first member, as the cancel test sets it by position with
    // ChildOptions{"cancel"}.
    std::string answer = "ok";
    bool ownAsanOptions = true;   // false: keep the sanitizer options the tests run with
    // RLIM_INFINITY leaves the limit as the tests have it.
    rlim_t fileSizeLimit = RLIM_INFINITY;
    rlim_t stackLimit = 1024 * 1024;  // an overflow comes soon and its report stays short
};

// Runs the helper in folder with its output captured in files beside it.
ChildResult runChild(const std::string& folder, const std::vector<std::string>& args, const ChildOptions& options = {}) {
    testsupport::ChildSpec spec;
    spec.program = helperPath();
    spec.args = args;
    spec.folder = folder;
    spec.messageBoxAnswer = options.answer.c_str();
    if (options.ownAsanOptions) spec.environment.push_back({"ASAN_OPTIONS", kChildAsanOptions});
    // This hook runs in the child before the helper starts. Resource limits and ignored signals
    // survive the exec, and the test process keeps its own.
    spec.beforeStart = [&options] {
        // A core file could end up in the folder, where TearDown would count it as left behind.
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        struct rlimit stack = {options.stackLimit, options.stackLimit};
        setrlimit(RLIMIT_STACK, &stack);
        if (options.fileSizeLimit != RLIM_INFINITY) {
            // Writing past this size normally raises SIGXFSZ, which kills the process. With the
            // signal ignored the write returns EFBIG, the error the failed-write test looks for.
            struct rlimit fileSize = {options.fileSizeLimit, options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &fileSize);
            signal(SIGXFSZ, SIG_IGN);  // the write fails instead
        }
    };
    ChildResult result;
    // Fills the base part of the local type, which adds errLines and logLines to the captured
    // output.
    static_cast<testsupport::ChildResult&>(result) = testsupport::runChild(spec);
    return result;
}

// Little-endian reads from the dump bytes; 0 past the end.
uint64_t readLe(const std::string& bytes, uint64_t offset, int size) {
    // Returning 0 lets parseDump go on over a short file and fail its checks instead of reading
    // out of bounds.
    if (offset + static_cast<uint64_t>(size) > bytes.size()) return 0;
    uint64_t value = 0;
    // Starts with the highest byte and shifts it up: the bytes 34 12 give 0x1234.
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

std::string readDumpString(const std::string& bytes, uint64_t rva) {
    // A minidump string starts with its length in bytes, without a closing zero, followed by
    // UTF-16 units of two bytes. A length of 8 therefore means four characters.
    uint64_t length = readLe(bytes, rva, 4);
    if (rva + 4 + length > bytes.size()) return "<string past the end>";
    std::string text;
    for (uint64_t i = 0; i < length / 2; ++i) {
        uint64_t unit = readLe(bytes, rva + 4 + 2 * i, 2);
        // Characters beyond ASCII turn into a question mark, so a module name compares equal to a
        // path only when it is plain ASCII.
        text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return text;
}

// What parseDump read, kept as stored so that tests can hold one part of the dump against another.
// An rva is an offset from the start of the file.
struct ParsedDump {
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> streams;  // type -> (size, rva)
    uint32_t exceptionCode = 0;
    uint64_t exceptionAddress = 0;
    uint32_t exceptionThread = 0;
    // Read on x86-64 only; elsewhere this and contextRsp stay 0.
    uint64_t contextRip = 0;
    uint64_t contextRsp = 0;
    uint32_t threadCount = 0;
    uint32_t threadId = 0;
    uint64_t stackStart = 0;
    uint32_t stackSize = 0;
    uint32_t moduleCount = 0;
    // moduleNames, moduleRanges and moduleBuildIds share one index. Module 0 is expected to be the
    // program.
    std::vector<std::string> moduleNames;
    std::vector<std::pair<uint64_t, uint32_t>> moduleRanges;
    uint16_t architecture = 0;
    uint32_t platformId = 0;
    uint32_t stackRva = 0;
    struct Range {
        uint64_t start;
        uint32_t size;
        uint32_t rva;
    };
    std::vector<Range> memory;  // the memory list
    uint32_t miscFlags = 0;
    uint32_t miscProcessId = 0;
    std::vector<std::string> moduleBuildIds;  // hex; "" without a build-id record
    std::string maps;
    // The offset just behind the maps text, which equals the file's size when the text comes last.
    uint64_t mapsEnd = 0;
};

std::string hexOf(const std::string& bytes) {
    std::string hex;
    // The loop variable has to be unsigned: a signed 0x89 would be widened to a negative int and
    // print as ffffff89.
    for (unsigned char c : bytes) hex += QN::formatString("%02x", c);
    return hex;
}

// The build id as the binary tools print it ("" when the file has none).
std::string readelfBuildId(const std::string& path) {
    // The quotes keep a path with blanks in one piece for the shell that popen starts.
    std::string command = "readelf -n '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "<no readelf>";
    std::string text;
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof(chunk), pipe)) > 0;) text.append(chunk, got);
    pclose(pipe);
    size_t at = text.find("Build ID: ");
    if (at == std::string::npos) return "";
    // 10 is the length of "Build ID: ". The id then ends at the first character that is no
    // lower-case hex digit.
    at += 10;
    return text.substr(at, text.find_first_not_of("0123456789abcdef", at) - at);
}

// Checks the dump's structure and returns its main fields.
ParsedDump parseDump(const std::string& bytes) {
    // The checks use EXPECT because a fatal gtest assertion needs a function that returns void.
    // After a failure the parse goes on with the zeros from readLe.
    ParsedDump dump;
    EXPECT_EQ(bytes.substr(0, 4), "MDMP");
    // Only the low 16 bits hold the format's version; the high ones are the writer's own.
    EXPECT_EQ(readLe(bytes, 4, 4) & 0xFFFF, 0xA793u);
    uint32_t count = static_cast<uint32_t>(readLe(bytes, 8, 4));
    uint32_t directory = static_cast<uint32_t>(readLe(bytes, 12, 4));
    for (uint32_t i = 0; i < count; ++i) {
        // A directory entry has 12 bytes, for type, size and rva, so entry 2 starts 24 bytes into
        // the directory.
        uint64_t entry = directory + 12 * i;
        uint32_t type = static_cast<uint32_t>(readLe(bytes, entry, 4));
        uint32_t size = static_cast<uint32_t>(readLe(bytes, entry + 4, 4));
        uint32_t rva = static_cast<uint32_t>(readLe(bytes, entry + 8, 4));
        // The sum is made in 64 bits, so a huge rva cannot wrap around and seem to fit.
        EXPECT_LE(uint64_t(rva) + size, bytes.size()) << "stream " << type;
        dump.streams[type] = {size, rva};
    }
    // Threads, modules, memory, exception, system, misc info (the process id) and the maps text.
    for (uint32_t type : {3u, 4u, 5u, 6u, 7u, 15u, 0x47670009u}) EXPECT_EQ(dump.streams.count(type), 1u) << "stream " << type;

    // The stream starts with the thread id and 4 bytes of padding, then the exception record at 8
    // with its address at 8 + 16 = 24. The record has 152 bytes, so the context's size and rva
    // follow at 160. A stream that is absent reads as size 0 at rva 0.
    uint32_t exception = dump.streams[6].second;
    dump.exceptionThread = static_cast<uint32_t>(readLe(bytes, exception, 4));
    dump.exceptionCode = static_cast<uint32_t>(readLe(bytes, exception + 8, 4));
    dump.exceptionAddress = readLe(bytes, exception + 24, 8);
    uint32_t contextSize = static_cast<uint32_t>(readLe(bytes, exception + 160, 4));
    uint32_t context = static_cast<uint32_t>(readLe(bytes, exception + 164, 4));
#if defined(__x86_64__)
    // 1232 bytes is the size of the x86-64 CONTEXT structure. Its flags at 0x30 must mark the
    // control and integer registers as valid, or a reader may ignore rsp and rip.
    EXPECT_EQ(contextSize, 1232u);
    EXPECT_EQ(readLe(bytes, context + 0x30, 4) & 0x00100003u, 0x00100003u);
    dump.contextRsp = readLe(bytes, context + 0x98, 8);
    dump.contextRip = readLe(bytes, context + 0xF8, 8);
#endif
    EXPECT_LE(uint64_t(context) + contextSize, bytes.size());

    // A count comes first, then the thread entries, and only the first entry is read. Its stack
    // descriptor stands at 24 (start, size, rva) and its context's rva at 44.
    uint32_t threads = dump.streams[3].second;
    dump.threadCount = static_cast<uint32_t>(readLe(bytes, threads, 4));
    dump.threadId = static_cast<uint32_t>(readLe(bytes, threads + 4, 4));
    dump.stackStart = readLe(bytes, threads + 4 + 24, 8);
    dump.stackSize = static_cast<uint32_t>(readLe(bytes, threads + 4 + 32, 4));
    dump.stackRva = static_cast<uint32_t>(readLe(bytes, threads + 4 + 36, 4));
    EXPECT_LE(uint64_t(dump.stackRva) + dump.stackSize, bytes.size());
    // The thread and the exception must point at the same context, so a reader sees the registers
    // of the crash whichever way it comes.
    EXPECT_EQ(readLe(bytes, threads + 4 + 44, 4), context);

    uint32_t modules = dump.streams[4].second;
    dump.moduleCount = static_cast<uint32_t>(readLe(bytes, modules, 4));
    // A module entry has 108 bytes, so three modules need a stream of 4 + 324 = 328 bytes.
    EXPECT_EQ(dump.streams[4].first, 4 + 108 * dump.moduleCount);
    for (uint32_t i = 0; i < dump.moduleCount; ++i) {
        uint64_t module = modules + 4 + 108ull * i;
        dump.moduleRanges.push_back({readLe(bytes, module, 8), static_cast<uint32_t>(readLe(bytes, module + 8, 4))});
        dump.moduleNames.push_back(readDumpString(bytes, readLe(bytes, module + 20, 4)));
        // Size and rva of the module's debug record, which holds a 4-byte signature followed by
        // the build id. A record with the signature alone counts as no id.
        uint64_t cvSize = readLe(bytes, module + 76, 4);
        uint64_t cvRva = readLe(bytes, module + 80, 4);
        EXPECT_LE(cvRva + cvSize, bytes.size());
        bool elfBuildId = cvSize > 4 && readLe(bytes, cvRva, 4) == 0x4270454Cu;  // "LEpB"
        // Adds an entry without an id too, which keeps the index in step with the names.
        dump.moduleBuildIds.push_back(elfBuildId ? hexOf(bytes.substr(cvRva + 4, cvSize - 4)) : "");
    }

    uint32_t memory = dump.streams[5].second;
    uint32_t ranges = static_cast<uint32_t>(readLe(bytes, memory, 4));
    EXPECT_EQ(dump.streams[5].first, 4 + 16 * ranges);
    // The bound keeps a broken count from running the loop for billions of rounds.
    for (uint32_t i = 0; i < ranges && i < 1024; ++i) {
        uint64_t descriptor = memory + 4 + 16ull * i;
        dump.memory.push_back({readLe(bytes, descriptor, 8), static_cast<uint32_t>(readLe(bytes, descriptor + 8, 4)),
                               static_cast<uint32_t>(readLe(bytes, descriptor + 12, 4))});
    }

    uint32_t misc = dump.streams[15].second;
    EXPECT_GE(dump.streams[15].first, 24u);
    // The stream repeats its own size in its first field, and the two must agree. The flags at 4
    // tell which of the later fields are valid.
    EXPECT_EQ(readLe(bytes, misc, 4), dump.streams[15].first);
    dump.miscFlags = static_cast<uint32_t>(readLe(bytes, misc + 4, 4));
    dump.miscProcessId = static_cast<uint32_t>(readLe(bytes, misc + 8, 4));

    auto maps = dump.streams[0x47670009u];
    // substr throws when its start lies past the end, so a broken rva is cut back to the file's
    // size.
    dump.maps = bytes.substr(std::min<size_t>(maps.second, bytes.size()), maps.first);
    dump.mapsEnd = uint64_t(maps.second) + maps.first;

    uint32_t system = dump.streams[7].second;
    dump.architecture = static_cast<uint16_t>(readLe(bytes, system, 2));
    dump.platformId = static_cast<uint32_t>(readLe(bytes, system + 20, 4));
    return dump;
}

class CrashChild : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mTemp.made());
        mFolder = mTemp.path();
        char resolved[4096];
        // The maps show real paths, so links in the build folder's path have to be resolved before
        // module names can equal mHelper.
        ASSERT_NE(realpath(helperPath().c_str(), resolved), nullptr) << "helper not built: " << helperPath();
        mHelper = resolved;
    }
    // A test may leave the folder read-only; the folder itself goes with the fixture,
    // and nothing but the dump and a test's own target may be left in it.
    void TearDown() override {
        // Without write permission on the folder the unlink calls below would fail.
        chmod(mFolder.c_str(), 0700);
        for (const char* name : {"QN.dmp", "target"}) unlink((mFolder + "/" + name).c_str());
        // Catches temporary files that the dump writer failed to remove.
        EXPECT_EQ(folderEntries(), "") << "left behind";
    }
    std::string folderEntries() const {
        std::string names;
        if (DIR* dir = opendir(mFolder.c_str())) {
            while (dirent* entry = readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names += std::string(entry->d_name) + " ";
            }
            closedir(dir);
        }
        return names;
    }
    // A crash on the signal path: nothing used the heap after the crash, and the
    // thread sanitizer (in its builds) saw no signal-unsafe call.
    static void expectSignalSafe(const ChildResult& child) {
        EXPECT_EQ(child.err.find("crash_child: the heap was used after the crash"), std::string::npos) << child.err;
        EXPECT_EQ(child.err.find("ThreadSanitizer"), std::string::npos) << child.err;
    }
    std::string dumpPath() const { return mFolder + "/QN.dmp"; }
    // Compares whole lines, so padding and trailing blanks count.
    static bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    testfiles::TempDirectory mTemp;
    std::string mFolder;
    std::string mHelper;
};

// signal is what the dump stores and what kills the child, while code is what the box and the
// report show.
struct SignalCase {
    const char* mode;
    int signal;
    uint32_t code;
    bool ownAsanOptions;
    // Crashes by using up the stack, which leaves the stack pointer outside it and changes what
    // can be checked.
    bool overflow = false;
    bool worker = false;  // crashes on a thread of its own
};

// Runs the helper through the ways of crashing by signal, on the main thread and on a worker, and
// holds the box, the dump and the report against each other.
TEST_F(CrashChild, SignalsWriteTheDumpAndReport) {
    const SignalCase cases[] = {
        {"null", SIGSEGV, QN::platform::kExceptionAccessViolation, true},
        {"null", SIGSEGV, QN::platform::kExceptionAccessViolation, false},
        {"thread", SIGSEGV, QN::platform::kExceptionAccessViolation, true, false, true},
        {"raise", SIGSEGV, QN::platform::kExceptionAccessViolation, true},
        {"abort", SIGABRT, QN::platform::kExceptionFatalAppExit, true},
        {"divide", SIGFPE, QN::platform::kExceptionIntegerDivideByZero, true},
        {"trap", SIGILL, QN::platform::kExceptionIllegalInstruction, true},
        {"overflow", SIGSEGV, QN::platform::kExceptionAccessViolation, true, true},
        {"thread-overflow", SIGSEGV, QN::platform::kExceptionAccessViolation, true, true, true},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.ownAsanOptions ? "" : " with the tests' sanitizer options"));
        unlink(dumpPath().c_str());
        ChildOptions options;
        options.ownAsanOptions = c.ownAsanOptions;
        ChildResult child = runChild(mFolder, {c.mode}, options);
        // The handler must let the signal take its course, so that whoever started the program
        // sees a crash and not an ordinary exit.
        EXPECT_TRUE(child.killedBy(c.signal)) << "status " << child.status << "\n" << child.err;
        EXPECT_EQ(child.out, "QN dump created.\n");
        uint64_t boxAddress = 0;
        uint64_t boxCode = 0;
        ASSERT_TRUE(parseDumpBox(boxLine(child.err, "Dump"), boxAddress, boxCode)) << child.err;
        // The box and the report use the exception code, 0xC0000005 for SIGSEGV, whereas the dump
        // checked below holds the signal's number, 11.
        EXPECT_EQ(boxCode, c.code);

        std::string bytes = readFile(dumpPath());
        ParsedDump dump = parseDump(bytes);
        // Linux readers take the code for the signal.
        EXPECT_EQ(dump.exceptionCode, static_cast<uint32_t>(c.signal));
        EXPECT_EQ(dump.exceptionAddress, boxAddress);
        EXPECT_EQ(dump.miscFlags & 1u, 1u);
        EXPECT_EQ(dump.miscProcessId, static_cast<uint32_t>(child.pid));
        // The stack is the only memory, found by its address; the maps text ends the file.
        ASSERT_EQ(dump.memory.size(), 1u);
        // The memory list and the thread's stack descriptor name the same bytes of the file, so
        // the stack is stored once.
        EXPECT_EQ(dump.memory[0].start, dump.stackStart);
        EXPECT_EQ(dump.memory[0].size, dump.stackSize);
        EXPECT_EQ(dump.memory[0].rva, dump.stackRva);
        // The blank before and the newline behind make sure that the whole path matched and not a
        // part of a longer one.
        EXPECT_NE(dump.maps.find(" " + mHelper + "\n"), std::string::npos) << dump.maps;
        EXPECT_NE(dump.maps.find("[stack]\n"), std::string::npos);
        EXPECT_EQ(dump.mapsEnd, bytes.size());
        EXPECT_EQ(dump.moduleBuildIds.at(0), readelfBuildId(mHelper));
        EXPECT_FALSE(dump.moduleBuildIds[0].empty());
        EXPECT_EQ(dump.threadCount, 1u);
        EXPECT_EQ(dump.threadId, dump.exceptionThread);
        // On Linux the main thread's id equals the process id, so the two differ just when a
        // worker crashed.
        EXPECT_EQ(dump.threadId != static_cast<uint32_t>(child.pid), c.worker);
        EXPECT_GT(dump.stackSize, 0u);
#if defined(__x86_64__)
        EXPECT_EQ(dump.architecture, 9u);
        // The exception's address is that of the code that was running, not of the memory it tried
        // to reach.
        EXPECT_EQ(dump.contextRip, dump.exceptionAddress);
        if (c.overflow) {
            // The stack pointer stands at or below the stack's bottom; the dump keeps the stack above it.
            EXPECT_LE(dump.contextRsp, dump.stackStart);
            // A big frame can step some way past the bottom before it faults. The subtraction is
            // unsigned, so a pointer above the bottom would wrap to a huge distance and fail here
            // too.
            EXPECT_LE(dump.stackStart - dump.contextRsp, 64u * 1024u);
        } else {
            EXPECT_GE(dump.contextRsp, dump.stackStart);
            EXPECT_LT(dump.contextRsp, dump.stackStart + dump.stackSize);
        }
#endif
        EXPECT_EQ(dump.platformId, 0x8201u);
        // The checks on module 0 below rely on this: the program and at least one shared library.
        ASSERT_GE(dump.moduleCount, 2u);
        EXPECT_EQ(dump.moduleNames[0], mHelper);
        // Not asked of the other cases, since abort, for one, stops inside the C library.
        if (std::strcmp(c.mode, "null") == 0 || c.worker) {
            // The faulting store lies in the program itself.
            EXPECT_GE(dump.exceptionAddress, dump.moduleRanges[0].first);
            EXPECT_LT(dump.exceptionAddress, dump.moduleRanges[0].first + dump.moduleRanges[0].second);
        }

        expectSignalSafe(child);
        // The signal path writes its report on standard error, not through the log.
        EXPECT_TRUE(child.logLines().empty()) << child.err;
        std::vector<std::string> log = child.errLines();
        EXPECT_TRUE(hasLine(log, "* ERROR: Unhandled exception occured! *"));
        EXPECT_TRUE(hasLine(log, QN::formatString("ExceptionCode:                 %08X", c.code)));
        EXPECT_TRUE(hasLine(log, "Registers:"));
        // rfind with position 0 matches only at the start of the line; the values behind the
        // prefix differ from run to run.
        auto stack = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("Stack (top: 0x", 0) == 0; });
        ASSERT_NE(stack, log.end());
        ASSERT_NE(stack + 1, log.end());
        // After an overflow the stack pointer lies at or below the bottom, so a full line of words
        // cannot be expected.
        if (!c.overflow) {
            EXPECT_TRUE(isFullStackLine(*(stack + 1))) << *(stack + 1);
        }
        auto modules = std::find(log.begin(), log.end(), "Modules: ");
        ASSERT_NE(modules, log.end());
        ASSERT_NE(modules + 1, log.end());
        EXPECT_EQ((modules + 1)->rfind(mHelper + " Handle (0x", 0), 0u) << *(modules + 1);
    }
}

// The way without a signal: an assert shows the fatal box, and the answer ok leads on to the crash
// handler, which ends the process with an exit status of its own.
TEST_F(CrashChild, FatalBoxOkRunsTheCrashHandler) {
    ChildResult child = runChild(mFolder, {"assert", "something broke"});
    EXPECT_TRUE(child.exitedWith(QN::kAssertCrashExitStatus)) << "status " << child.status << "\n" << child.err;
    EXPECT_EQ(child.out, "QN dump created.\n");
    // The same text must stand in the box and, below a heading line, in the first log entry, which
    // therefore spans several lines.
    const std::string text = "Name:\n  QN\n\nDescription:\n  something broke\n\nFile:\n  crash_child\n\nLine:\n  40";
    EXPECT_NE(child.err.find("[An error was occured]\n" + text + "\n"), std::string::npos) << child.err;
    uint64_t boxAddress = 0;
    uint64_t boxCode = 0;
    EXPECT_TRUE(parseDumpBox(boxLine(child.err, "Dump"), boxAddress, boxCode)) << child.err;
    EXPECT_EQ(boxCode, QN::platform::kExceptionBreakpoint);
    // The fatal box comes before the dump box.
    EXPECT_LT(child.err.find("[An error was occured]"), child.err.find("[Dump]"));

    // No signal was raised here, so the report goes through the log and not straight to standard
    // error.
    std::vector<std::string> log = child.logLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "ERROR: Assert occured\n " + text);
    EXPECT_TRUE(hasLine(log, "ExceptionCode:                 80000003"));
    EXPECT_TRUE(hasLine(log, "ExceptionFlags:                00000000"));

    ParsedDump dump = parseDump(readFile(dumpPath()));
    // The dump stores a signal number here as well: the breakpoint code 80000003 becomes SIGTRAP.
    EXPECT_EQ(dump.exceptionCode, static_cast<uint32_t>(SIGTRAP));
    EXPECT_EQ(dump.exceptionAddress, boxAddress);
    EXPECT_EQ(dump.moduleNames.at(0), mHelper);
    // The breakpoint stands at the reporting call site, in the program.
    EXPECT_GE(dump.exceptionAddress, dump.moduleRanges[0].first);
    EXPECT_LT(dump.exceptionAddress, dump.moduleRanges[0].first + dump.moduleRanges[0].second);
    EXPECT_GT(dump.stackSize, 0u);
}

// Answering cancel ends the process at the fatal box, so there is no dump box, no output and no
// file. The description has been shown by then.
TEST_F(CrashChild, FatalBoxCancelWritesNoDump) {
    ChildResult child = runChild(mFolder, {"assert", "cancelled"}, ChildOptions{"cancel"});
    EXPECT_TRUE(child.exitedWith(255)) << "status " << child.status;
    EXPECT_EQ(child.out, "");
    EXPECT_NE(child.err.find("Description:\n  cancelled\n"), std::string::npos);
    EXPECT_EQ(child.err.find("[Dump]"), std::string::npos);
    EXPECT_NE(access(dumpPath().c_str(), F_OK), 0);
}

TEST_F(CrashChild, DumpIsPrivateAndReplacesAnOlderOne) {
    {
        // The older file is long and readable by others. The new dump must take over neither its
        // mode nor any of its bytes.
        std::ofstream old(dumpPath());
        old << std::string(100000, 'x');
    }
    ASSERT_EQ(chmod(dumpPath().c_str(), 0644), 0);
    ChildResult child = runChild(mFolder, {"null"});
    EXPECT_EQ(child.out, "QN dump created.\n");
    expectSignalSafe(child);
    struct stat info {};
    // lstat does not follow links, so the mode is that of the name itself.
    ASSERT_EQ(lstat(dumpPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    std::string bytes = readFile(dumpPath());
    EXPECT_EQ(bytes.substr(0, 4), "MDMP");
    EXPECT_EQ(bytes.find("xxxxxxxx"), std::string::npos);

    unlink(dumpPath().c_str());
    // Once more with no older file in place, since a newly made dump has to be private too.
    runChild(mFolder, {"raise"});
    ASSERT_EQ(lstat(dumpPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Whatever stands under the dump's name is replaced by a new private file; the file
// it named or linked to keeps its bytes and its mode.
TEST_F(CrashChild, ExistingNameIsReplacedNeverWrittenThrough) {
    struct Case {
        const char* what;
        bool symbolic;  // else a hard link
    };
    const Case cases[] = {{"hard link", false}, {"symbolic link", true}};
    const std::string target = mFolder + "/target";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream out(target, std::ios::trunc);
            out << "keep me";
        }
        // A mode other than the dump's 0600, so a change of mode made through the link would be
        // noticed.
        ASSERT_EQ(chmod(target.c_str(), 0664), 0);
        ASSERT_EQ(c.symbolic ? symlink(target.c_str(), dumpPath().c_str()) : link(target.c_str(), dumpPath().c_str()),
                  0);
        ChildResult child = runChild(mFolder, {"null"});
        EXPECT_TRUE(child.killedBy(SIGSEGV));
        EXPECT_EQ(child.out, "QN dump created.\n");
        expectSignalSafe(child);

        struct stat before {};
        struct stat dump {};
        ASSERT_EQ(lstat(target.c_str(), &before), 0);
        ASSERT_EQ(lstat(dumpPath().c_str(), &dump), 0);
        EXPECT_EQ(readFile(target), "keep me");
        EXPECT_EQ(before.st_mode & 07777, 0664u);
        // The hard link raised the count to 2, so 1 shows that the dump's name was taken off this
        // file.
        EXPECT_EQ(before.st_nlink, 1u);
        EXPECT_TRUE(S_ISREG(dump.st_mode));
        // A different inode proves that a new file was made and the old one not written through.
        EXPECT_NE(dump.st_ino, before.st_ino);
        EXPECT_EQ(dump.st_mode & 07777, 0600u);
        EXPECT_EQ(readFile(dumpPath()).substr(0, 4), "MDMP");
        // The next case could not make its link while the name is still taken.
        unlink(dumpPath().c_str());
    }
}

TEST_F(CrashChild, AnotherUsersFileIsReplacedByOurOwn) {
    {
        std::ofstream out(dumpPath());
        out << "planted";
    }
    ASSERT_EQ(chmod(dumpPath().c_str(), 0666), 0);
    const uid_t other = 65534;  // nobody
    // Giving a file to another user takes root rights, so an ordinary user's run ends here as
    // skipped.
    if (chown(dumpPath().c_str(), other, other) != 0) GTEST_SKIP() << "only root can give a file away";
    ChildResult child = runChild(mFolder, {"null"});
    EXPECT_EQ(child.out, "QN dump created.\n");
    struct stat dump {};
    ASSERT_EQ(lstat(dumpPath().c_str(), &dump), 0);
    // Writing into the existing file would have kept user 65534 as its owner.
    EXPECT_EQ(dump.st_uid, getuid());
    EXPECT_EQ(dump.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile(dumpPath()).substr(0, 4), "MDMP");
}

TEST_F(CrashChild, UnwritableFolderStillShowsTheDumpBox) {
    // A removed working folder refuses new files for every user.
    std::string removed = mFolder + "/gone";
    ASSERT_EQ(mkdir(removed.c_str(), 0700), 0);
    // Builds its own spec because runChild offers no way to remove the folder between entering it
    // and starting the helper.
    testsupport::ChildSpec spec;
    spec.program = helperPath();
    spec.args = {"assert"};
    spec.folder = removed;  // the child enters the folder before it goes
    spec.messageBoxAnswer = "ok";
    spec.environment = {{"ASAN_OPTIONS", kChildAsanOptions}};
    spec.beforeStart = [&removed] {
        // With the folder still there the test would prove nothing, so the child ends with a
        // status of its own before the helper starts.
        if (rmdir(removed.c_str()) != 0) _exit(testsupport::kChildFolderFailed);
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    };
    testsupport::ChildResult child = testsupport::runChild(spec);
    const int status = child.status;
    const std::string& out = child.out;
    const std::string& err = child.err;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == QN::kAssertCrashExitStatus) << status << "\n" << err;
    // Creating a file in a removed folder fails with ENOENT. The message ends in a blank before
    // its newline.
    EXPECT_EQ(out, QN::formatString("CreateFile failed. Error: %u \n", static_cast<unsigned>(ENOENT)));
    EXPECT_NE(err.find("[Dump]\nUnhandled exception at 0x"), std::string::npos) << err;
    EXPECT_NE(err.find("<log>* ERROR: Unhandled exception occured! *</log>"), std::string::npos);
}

TEST_F(CrashChild, ReadOnlyFolderStillShowsTheDumpBox) {
    // Listing and entering stay allowed, but no file can be created, which gives EACCES below.
    ASSERT_EQ(chmod(mFolder.c_str(), 0500), 0);
    // Root passes this check despite the mode, and its dump would be written after all.
    if (access(mFolder.c_str(), W_OK) == 0) GTEST_SKIP() << "this user writes into read-only folders";
    ChildResult child = runChild(mFolder, {"raise"});
    EXPECT_TRUE(child.killedBy(SIGSEGV));
    EXPECT_EQ(child.out, QN::formatString("CreateFile failed. Error: %u \n", static_cast<unsigned>(EACCES)));
    EXPECT_NE(child.err.find("[Dump]\nUnhandled exception at 0x"), std::string::npos);
}

TEST_F(CrashChild, FailedDumpWriteIsReported) {
    ChildOptions options;
    options.fileSizeLimit = 1000;  // the dump is larger
    ChildResult child = runChild(mFolder, {"null"}, options);
    EXPECT_TRUE(child.killedBy(SIGSEGV));
    EXPECT_EQ(child.out, QN::formatString("QN MiniDumpWriteDump failed. Error: %u \n", static_cast<unsigned>(EFBIG)));
    EXPECT_NE(child.err.find("[Dump]\nUnhandled exception at 0x"), std::string::npos);
    // A dump that fails must hold up neither the box nor the report.
    EXPECT_TRUE(hasLine(child.errLines(), "Registers:"));
    // The partial dump is not left behind, under its own name or a temporary one.
    EXPECT_NE(access(dumpPath().c_str(), F_OK), 0);
    EXPECT_EQ(folderEntries(), "");
}

// ---------------------------------------------------------------------------
// A standard debugger opens the dump.

// lldb comes with the packages the test script installs (which sets QN_REQUIRE_LLDB);
// only a run by hand without it skips.
#define QN_FIND_LLDB_OR_SKIP(variable) QN_FIND_PROGRAM(variable, "lldb", "lldb", "QN_REQUIRE_LLDB")

// What lldb printed, as raw text for failure messages and picked apart into the first thread's
// line, the registers and the frames.
struct DebuggerView {
    bool finished = false;  // ended by itself within the time limit
    std::string text;       // standard output and error
    std::string threadLine;
    uint64_t threadId = 0;
    uint64_t pc = 0;
    std::map<std::string, uint64_t> registers;
    std::vector<std::string> frames;  // what follows each frame's address
};

// `lldb -b -c DUMP PROGRAM -o COMMAND...`, as a developer opens a dump, under a time limit
// (a reader that does not understand the dump waits for ever).
DebuggerView runDebugger(const std::string& lldb, const std::string& dump, const std::string& program,
                         const std::vector<std::string>& commands) {
    DebuggerView view;
    testsupport::ChildSpec spec;
    spec.program = testsupport::findOnPath("timeout");
    // timeout ends lldb after 120 seconds and kills it 10 seconds later if it is still there. -x
    // keeps a user's own lldb settings out, and -b makes it leave after the commands.
    spec.args = {"-k", "10", "120", lldb, "-x", "-b", "-c", dump, program};
    for (const std::string& command : commands) {
        spec.args.push_back("-o");
        spec.args.push_back(command);
    }
    spec.beforeStart = [] {
        // With /dev/null as standard input lldb cannot sit waiting for someone to type.
        int in = open("/dev/null", O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0) _exit(testsupport::kChildCaptureFailed);
    };
    testsupport::ChildResult child = testsupport::runChild(spec);
    // timeout exits with 124 when the time ran out and with 137, which is 128 + 9, when it had to
    // kill. Other statuses count as lldb having ended by itself.
    view.finished = WIFEXITED(child.status) && WEXITSTATUS(child.status) != 124 && WEXITSTATUS(child.status) != 137;
    view.text = child.out + child.err;

    std::istringstream lines(view.text);
    for (std::string line; std::getline(lines, line);) {
        size_t at = 0;
        if (line.rfind("* thread #1: tid = ", 0) == 0 && view.threadLine.empty()) {
            view.threadLine = line;
            // 19 is the length of the prefix matched above. The thread id is decimal, while the pc
            // behind the next ", 0x" is hexadecimal.
            view.threadId = std::strtoull(line.c_str() + 19, nullptr, 10);
            size_t pc = line.find(", 0x");
            if (pc != std::string::npos) view.pc = std::strtoull(line.c_str() + pc + 4, nullptr, 16);
        } else if ((at = line.find("frame #")) != std::string::npos && line.find(": 0x", at) != std::string::npos) {
            // Keeps what follows the address: "frame #0: 0x0000555500001234 crash_child`main + 4"
            // gives "crash_child`main + 4". Frames are added in the order printed.
            size_t address = line.find(": 0x", at) + 4;
            size_t after = line.find(' ', address);
            view.frames.push_back(after != std::string::npos ? line.substr(after + 1) : std::string());
        } else if ((at = line.find(" = 0x")) != std::string::npos && line.find_first_not_of(' ') != std::string::npos) {
            size_t name = line.find_first_not_of(' ');
            // The name is what stands between the indentation and the equals sign, so "     rip =
            // 0x10" sets rip to 16. A line without a name is left out.
            if (name < at) view.registers[line.substr(name, at - name)] = std::strtoull(line.c_str() + at + 5, nullptr, 16);
        }
    }
    return view;
}

bool anyFrameStartsWith(const DebuggerView& view, const std::string& symbol) {
    return std::any_of(view.frames.begin(), view.frames.end(),
                       [&](const std::string& frame) { return frame.rfind(symbol, 0) == 0; });
}

// Has lldb open the dumps of four kinds of crash and compares its thread, registers and backtrace
// with what parseDump read from the same file.
TEST_F(CrashChild, DebuggerShowsTheCrashedThreadAndItsBacktrace) {
    QN_FIND_LLDB_OR_SKIP(lldb);
    struct Case {
        const char* mode;
        const char* signalName;
        bool pcInProgram;
        std::vector<std::string> firstFrames;  // how the innermost frames' symbols begin
        const char* outerFrame;                // a frame further out, found by unwinding
    };
    // Symbols print as module, backquote and function. The blank behind main keeps longer names
    // that begin with main from matching, and the worker's outer frame is start_thread because
    // main is not on its stack.
    const Case cases[] = {
        {"null", "SIGSEGV", true, {"crash_child`(anonymous namespace)::storeThroughNull()", "crash_child`main "}, "libc.so.6`"},
        {"thread", "SIGSEGV", true, {"crash_child`(anonymous namespace)::storeThroughNull()"}, "libc.so.6`start_thread"},
        {"divide", "SIGFPE", true, {"crash_child`(anonymous namespace)::divideByZero()", "crash_child`main "}, "libc.so.6`"},
        // Stopped inside the C library: its frames are unwound with the library's own file.
        {"abort", "SIGABRT", false, {"libc.so.6`"}, "crash_child`main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        unlink(dumpPath().c_str());
        ChildResult child = runChild(mFolder, {c.mode});
        ASSERT_EQ(child.out, "QN dump created.\n") << child.err;
        ParsedDump dump = parseDump(readFile(dumpPath()));

        // The helper is handed over beside the dump because the symbols are in its file; the dump
        // only names its modules.
        DebuggerView view = runDebugger(lldb, dumpPath(), mHelper, {"thread list", "register read rip rsp", "bt"});
        ASSERT_TRUE(view.finished) << view.text;
        EXPECT_NE(view.text.find("Process " + std::to_string(child.pid) + " stopped\n"), std::string::npos) << view.text;
        EXPECT_NE(view.threadLine.find(std::string(", stop reason = signal ") + c.signalName), std::string::npos)
            << view.text;
        EXPECT_EQ(view.threadId, dump.threadId) << view.text;
        EXPECT_EQ(view.threadId == static_cast<uint64_t>(child.pid), std::strcmp(c.mode, "thread") != 0);
        // The thread list, the register command and the dump's own context have to agree on one
        // address.
        EXPECT_EQ(view.pc, dump.contextRip) << view.text;
        EXPECT_EQ(view.registers["rip"], dump.contextRip) << view.text;
        EXPECT_EQ(view.registers["rsp"], dump.contextRsp) << view.text;
        bool inProgram = view.pc >= dump.moduleRanges[0].first &&
                         view.pc < dump.moduleRanges[0].first + dump.moduleRanges[0].second;
        EXPECT_EQ(inProgram, c.pcInProgram) << view.text;
        ASSERT_GE(view.frames.size(), c.firstFrames.size()) << view.text;
        // Frame 0 is the innermost, so the order matters here, while the outer frame may stand at
        // any depth.
        for (size_t i = 0; i < c.firstFrames.size(); ++i)
            EXPECT_EQ(view.frames[i].rfind(c.firstFrames[i], 0), 0u) << "frame " << i << "\n" << view.text;
        EXPECT_TRUE(anyFrameStartsWith(view, c.outerFrame)) << view.text;
    }
}

// The game itself, sent SIGSEGV on its main thread once its crash handler is in place.
TEST_F(CrashChild, DebuggerShowsTheGameKilledBySegv) {
    QN_FIND_LLDB_OR_SKIP(lldb);
    // Separate from mFolder, since the game's data and output would be left behind there and fail
    // TearDown.
    testfiles::TempDirectory homeFolder;
    ASSERT_TRUE(homeFolder.made());
    const std::string home = homeFolder.path();
    std::string program = std::string(QN_TEST_BINARY_DIR) + "/quorvale";
    testsupport::ChildSpec spec;
    spec.program = program;
    spec.folder = mFolder;
    spec.messageBoxAnswer = "ok";
    // Runs the game without a screen or sound device and keeps its files away from the user's
    // home.
    spec.environment = {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"},
                        {"XDG_RUNTIME_DIR", home},        {"HOME", home},
                        {"XDG_DATA_HOME", home + "/data"}, {"ASAN_OPTIONS", kChildAsanOptions}};
    spec.beforeStart = [&home] {
        // The output goes to files because this test works with the child while it runs and reads
        // them after its end.
        int out = open((home + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open((home + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(testsupport::kChildCaptureFailed);
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    };
    // Returns while the game is still running, so from here on this test has to wait for the
    // process itself.
    pid_t pid = testsupport::startChild(spec);
    ASSERT_GT(pid, 0);
    // Once the game (not the forked copy of this process before its exec) catches
    // SIGSEGV: its crash handler is in place (the sanitizer is told to leave it alone).
    char resolved[4096];
    // /proc gives the real path of a running program, so the expected one needs its links resolved
    // as well.
    ASSERT_NE(realpath(program.c_str(), resolved), nullptr);
    const std::string proc = "/proc/" + std::to_string(pid);
    bool handled = false;
    int status = 0;
    // Looks up to 6000 times, 10 ms apart, so for about a minute. waitpid returns 0 while the game
    // runs, and if it ends early the loop stops. handled is tested first, so a game that is ready
    // is not reaped before the signal is sent.
    for (int attempt = 0; attempt < 6000 && !handled && waitpid(pid, &status, WNOHANG) == 0; ++attempt) {
        char exe[4096];
        // readlink adds no closing zero, so the string is built from the returned length.
        ssize_t length = readlink((proc + "/exe").c_str(), exe, sizeof(exe) - 1);
        if (length > 0 && std::string(exe, static_cast<size_t>(length)) == resolved) {
            std::ifstream in(proc + "/status");
            for (std::string line; std::getline(in, line);) {
                // SigCgt is a hex mask of the caught signals in which signal n has bit n - 1.
                // SIGSEGV is 11, so bit 10, or 0x400, must be set.
                if (line.rfind("SigCgt:", 0) == 0)
                    handled = (std::strtoull(line.c_str() + 7, nullptr, 16) >> (SIGSEGV - 1)) & 1;
            }
        }
        if (!handled) usleep(10000);
    }
    if (handled) {
        // tgkill aims at one thread, here the main one, whose id equals the process id. A plain
        // kill could reach any thread that does not block the signal.
        EXPECT_EQ(syscall(SYS_tgkill, pid, pid, SIGSEGV), 0);
        waitpid(pid, &status, 0);
    } else {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    std::string out = readFile(home + "/out");
    std::string err = readFile(home + "/err");
    // Checked only after the wait and after reading the output, so a failure shows what the game
    // wrote and leaves no process running.
    ASSERT_TRUE(handled) << err;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "status " << status << "\n" << err;
    ASSERT_EQ(out, "QN dump created.\n") << err;
    ParsedDump dump = parseDump(readFile(dumpPath()));

    DebuggerView view = runDebugger(lldb, dumpPath(), program, {"thread list", "register read rip rsp", "bt"});
    ASSERT_TRUE(view.finished) << view.text;
    EXPECT_NE(view.text.find("Process " + std::to_string(pid) + " stopped\n"), std::string::npos) << view.text;
    EXPECT_NE(view.threadLine.find(", stop reason = signal SIGSEGV"), std::string::npos) << view.text;
    EXPECT_EQ(view.threadId, static_cast<uint64_t>(pid)) << view.text;
    EXPECT_EQ(view.registers["rip"], dump.contextRip) << view.text;
    EXPECT_EQ(view.registers["rsp"], dump.contextRsp) << view.text;
    // With no frames at all the search below would fail without saying why, so this case is told
    // apart first.
    ASSERT_FALSE(view.frames.empty()) << view.text;
    // Wherever the signal found it, the main thread's frames lead back to the entry point.
    EXPECT_TRUE(anyFrameStartsWith(view, "quorvale`WinMain(")) << view.text;
}

}  // namespace
