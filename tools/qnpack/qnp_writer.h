#pragma once

#include <string>
#include <vector>

namespace qnpack {

// One file to pack: its name inside the archive and its bytes.
struct Entry {
    std::string name;
    std::string data;
};

// The bytes of a package archive: the 12-byte header (A, B, count), the name table
// in hash order (signed-byte hash, home slot = hash % count, linear probing) and the
// data. Names must be 1..127 bytes; at least one entry; duplicates are refused.
bool buildQnp(const std::vector<Entry>& entries, std::string& outImage, std::string& outError);
bool writeQnp(const std::string& path, const std::vector<Entry>& entries, std::string& outError);

// A zip archive through minizip, entries deflated (or stored when store is set),
// dated 2000-01-01 so the output depends on the inputs only.
bool writeZip(const std::string& path, const std::vector<Entry>& entries, std::string& outError,
              bool store = false);

// Every regular file below root, named "/" + its path relative to root (the form the
// file lists give); files and folders whose names begin with '.' are left out. Sorted.
bool collectTree(const std::string& root, std::vector<Entry>& outEntries, std::string& outError);

// Reads a manifest: one "name<TAB>source file" per line.
bool readManifest(const std::string& manifestPath, std::vector<Entry>& outEntries, std::string& outError);

bool readWholeFile(const std::string& path, std::string& outData);

}  // namespace qnpack
