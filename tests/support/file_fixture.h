/*
 * Reads files in small or alternating steps, and supplies repeatable bytes and a descriptor count
 * for before-and-after comparisons.
 */
#pragma once

#include <dirent.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content_io/file_system.h"
#include "memory_files.h"

using TempDir = testfiles::TempDirectory;

// Everything a file gives, read in small steps.
inline std::string readAll(QN::File* file, int32_t step = 7) {
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(step));
    for (;;) {
        int32_t got = file->read(buffer.data(), step);
        // A zero or negative result ends the loop, so a failed read looks like the end of the
        // file.
        if (got <= 0) break;
        out.append(buffer.data(), static_cast<size_t>(got));
    }
    return out;
}

// Reads a and b by turns, rounds reads of stepA and stepB bytes each, into what each gave.
inline void readByTurns(QN::File* a, int32_t stepA, std::string* gotA, QN::File* b, int32_t stepB, std::string* gotB,
                        int rounds) {
    std::vector<char> bufferA(static_cast<size_t>(stepA)), bufferB(static_cast<size_t>(stepB));
    for (int i = 0; i < rounds; ++i) {
        int32_t n = a->read(bufferA.data(), stepA);
        if (n > 0) gotA->append(bufferA.data(), static_cast<size_t>(n));
        n = b->read(bufferB.data(), stepB);
        if (n > 0) gotB->append(bufferB.data(), static_cast<size_t>(n));
    }
}

// Includes the dot entries and the descriptor opendir itself holds, so compare two calls; 0 means
// the folder could not be opened.
inline int countOpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++count;
        closedir(dir);
    }
    return count;
}

inline std::string patternBytes(size_t size, unsigned start) {
    std::string data(size, '\0');
    unsigned state = start;
    for (char& c : data) {
        // Unsigned overflow wraps, so equal starts give equal bytes: start 1 makes state
        // 1103527590, and bits 16 to 23 give 0xC6.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return data;
}
