// Files the game writes into the per-user folder.
#pragma once

#include <cstddef>
#include <string>

namespace HOG {

// Replaces path with the bytes so that a crash or a failed write never leaves a cut file:
// the bytes go into a temporary file in the same folder (path + ".XXXXXX"), which is
// flushed to the disk and then renamed over path. False on any failure, with the old file
// left as it was and the reason in why.
bool writeUserFile(const std::string& path, const void* data, size_t size, std::string* why = nullptr);

enum class UserFileRead { Read, Missing, TooLarge, Failed };

// Reads a whole file of at most maxSize bytes; the reason in why unless it was read.
UserFileRead readUserFile(const std::string& path, size_t maxSize, std::string* out, std::string* why = nullptr);

// Removes a file; a missing one is no error. False, with the reason, when it stays.
bool removeUserFile(const std::string& path, std::string* why = nullptr);

// True when something of that name is there.
bool userFileExists(const std::string& path);

// Checks the per-user folder and removes the temporaries (NAME.XXXXXX) that writes cut
// short left of the files whose names isOwnFile accepts; the rest stays. Trouble is
// reported. False when the folder cannot be read.
bool openUserFolder(const std::string& folder, bool (*isOwnFile)(const std::string& name));

// Logs a line about trouble with a player file and says it on standard error, each line
// once per run, so a disk that stays full does not fill the terminal.
void reportUserFileTrouble(const std::string& line);

// Stand-ins for a full disk or a read-only folder, for tests: while set, creating the
// temporary file or writing into it fails with that errno value (0: no fault). A write
// limit of 0 or more lets that many bytes of each file reach the temporary file before
// the disk is full (ENOSPC); -1 has no limit.
struct UserFileFaults {
    int create = 0;
    int write = 0;
    long long writeLimit = -1;
};
void setUserFileFaults(const UserFileFaults& faults);

}  // namespace HOG
