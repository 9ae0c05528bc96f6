// Files the game writes into the per-user folder.
#pragma once

#include <cstddef>
#include <string>

namespace HOG {

// Replaces path with the bytes so that a crash or a failed write never leaves a cut file:
// the bytes go into a temporary file in the same folder, which is flushed to the disk and
// then renamed over path. False on any failure, with the old file left as it was.
bool writeUserFile(const std::string& path, const void* data, size_t size);

// Reads a whole file of at most maxSize bytes. False when it cannot be opened or read;
// tooLarge is set (and false returned) for a bigger one.
bool readUserFile(const std::string& path, size_t maxSize, std::string* out, bool* tooLarge);

// Removes a file; a missing one is no error.
void removeUserFile(const std::string& path);

}  // namespace HOG
