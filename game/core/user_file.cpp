/*
 * Replaces, reads and removes whole files through POSIX calls, giving the outcome as a return
 * value and the cause in an optional string. New bytes go into a temporary beside the target and
 * reach its name by rename alone, so the name leads to the old contents or the new, not to a
 * mixture. A process that dies in between leaves its temporary behind, and openUserFolder later
 * finds it by the form of its name. Atomics carry the faults from setUserFileFaults to the write
 * path, and a mutex guards the lines already said on standard error.
 */
#include "user_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "foundation/log_system.h"

namespace HOG {

namespace {

// mkostemp needs the six X characters at the very end of the pattern; the size below counts the
// dot with them.
constexpr const char* kTemporarySuffix = ".XXXXXX";
constexpr size_t kTemporarySuffixSize = 7;

std::atomic<int> gCreateFault{0};
std::atomic<int> gWriteFault{0};
std::atomic<long long> gWriteLimit{-1};

// Finds the folder to flush after a rename: "a/b" gives "a", "/b" gives "/", and a bare name gives
// ".", the working folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The error comes in as a number because cleanup calls such as close can overwrite errno before
// the message is built.
void setWhy(std::string* why, int error, const char* step) {
    if (why != nullptr) *why = QN::formatString("%s (%s)", std::strerror(error), step);
}

// errno is set on failure.
bool writeAll(int fd, const char* data, size_t size) {
    if (const int fault = gWriteFault.load(); fault != 0 && size > 0) {
        errno = fault;
        return false;
    }
    // Read once per call, so each file gets the whole limit. With a limit of 10 and 25 bytes to
    // write, the first chunk is at most 10; once 10 bytes are in, allowed is 0 and the next turn
    // fails with ENOSPC.
    long long allowed = gWriteLimit.load();
    while (size > 0) {
        const size_t chunk = allowed >= 0 ? std::min(size, static_cast<size_t>(allowed)) : size;
        if (chunk == 0) {
            errno = ENOSPC;
            return false;
        }
        // write may take fewer bytes than asked, so the loop moves on by what was taken. An
        // interrupted call that wrote nothing is repeated.
        const ssize_t written = ::write(fd, data, chunk);
        if (written > 0 && allowed >= 0) allowed -= written;
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = EIO;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The pattern must be writable and end in a null: mkostemp puts the name it chose in place of the
// X characters.
int makeTemporary(std::vector<char>& pattern) {
    if (const int fault = gCreateFault.load(); fault != 0) {
        errno = fault;
        return -1;
    }
    return ::mkostemp(pattern.data(), O_CLOEXEC);
}

// NAME.XXXXXX as mkostemp makes it: six letters or digits after the dot.
bool isTemporaryName(const std::string& name, std::string* base) {
    // A bare suffix has no base name: ".abc123" is 7 characters long and is refused, while
    // "a.abc123" gives the base "a".
    if (name.size() <= kTemporarySuffixSize) return false;
    const size_t dot = name.size() - kTemporarySuffixSize;
    if (name[dot] != '.') return false;
    for (size_t i = dot + 1; i < name.size(); ++i) {
        const char c = name[i];
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric) return false;
    }
    base->assign(name, 0, dot);
    return true;
}

}  // namespace

bool writeUserFile(const std::string& path, const void* data, size_t size, std::string* why) {
    std::string temporary = path + kTemporarySuffix;
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    const int fd = makeTemporary(pattern);
    if (fd < 0) {
        setWhy(why, errno, "creating the temporary file");
        return false;
    }
    temporary.assign(pattern.data());
    const char* step = "setting its permissions";
    bool ok = ::fchmod(fd, 0600) == 0;
    if (ok) {
        step = "writing";
        ok = writeAll(fd, static_cast<const char*>(data), size);
    }
    // The bytes must be on the disk before the rename, or a crash could leave the target's name on
    // a file whose contents never arrived.
    if (ok) {
        step = "flushing to the disk";
        ok = ::fsync(fd) == 0;
    }
    // Saved before close, which may set errno itself. A failing close counts only when nothing
    // failed earlier, so the first cause is the one reported.
    int error = errno;
    if (::close(fd) != 0 && ok) {
        error = errno;
        step = "closing";
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        step = "renaming over the old file";
        ok = false;
    }
    if (!ok) {
        setWhy(why, error, step);
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so trouble with flushing the folder does not turn the
    // result into a failure.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

UserFileRead readUserFile(const std::string& path, size_t maxSize, std::string* out, std::string* why) {
    out->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return UserFileRead::Missing;
        setWhy(why, errno, "opening");
        return UserFileRead::Failed;
    }
    UserFileRead result = UserFileRead::Read;
    struct stat info;
    // A folder can be opened read-only without an error, so the type is checked before reading. A
    // file of exactly maxSize bytes passes.
    if (::fstat(fd, &info) != 0) {
        setWhy(why, errno, "reading its size");
        result = UserFileRead::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        if (why != nullptr) *why = "not a regular file";
        result = UserFileRead::Failed;
    } else if (static_cast<unsigned long long>(info.st_size) > maxSize) {
        result = UserFileRead::TooLarge;
    }
    char block[4096];
    while (result == UserFileRead::Read) {
        const ssize_t got = ::read(fd, block, sizeof(block));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            setWhy(why, errno, "reading");
            result = UserFileRead::Failed;
        }
        if (got <= 0) break;
        out->append(block, static_cast<size_t>(got));
        // The file may have grown since it was measured.
        if (out->size() > maxSize) result = UserFileRead::TooLarge;
    }
    if (result == UserFileRead::TooLarge && why != nullptr) *why = QN::formatString("larger than %zu bytes", maxSize);
    ::close(fd);
    // The caller gets the whole file or an empty string, not the part read before a failure.
    if (result != UserFileRead::Read) out->clear();
    return result;
}

bool removeUserFile(const std::string& path, std::string* why) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    setWhy(why, errno, "removing");
    return false;
}

// lstat does not follow links, so a link whose target is gone still counts as existing.
bool userFileExists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// For "save.dat.a1B2c3" isOwnFile is asked about "save.dat". Call this while no write is running:
// a temporary still in use has the same form and would be removed too.
bool openUserFolder(const std::string& folder, bool (*isOwnFile)(const std::string& name)) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        reportUserFileTrouble(
            QN::formatString("Cannot open the per-user folder %s: %s", folder.c_str(), std::strerror(errno)));
        return false;
    }
    const int fd = ::dirfd(dir);
    std::string base;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name, &base) || !isOwnFile(base)) continue;
        // Only files: a folder or a link of that name is not ours.
        struct stat info;
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) {
            reportUserFileTrouble(QN::formatString("Cannot remove the stale temporary file %s%s: %s", folder.c_str(),
                                                   name.c_str(), std::strerror(errno)));
        }
    }
    ::closedir(dir);
    return true;
}

void reportUserFileTrouble(const std::string& line) {
    QN::log("%s", line.c_str());
    // A run meets a few troubles; past this many the terminal has heard enough.
    constexpr size_t kMaxSaid = 64;
    static std::mutex lock;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> guard(lock);
    // insert gives false for a line already said. The 64th different line is printed with the
    // closing notice after it; later calls return here, so the notice comes once.
    if (said.size() >= kMaxSaid || !said.insert(line).second) return;
    std::fprintf(stderr, "%s\n", line.c_str());
    if (said.size() == kMaxSaid) std::fprintf(stderr, "Further trouble with the player files goes to the log only.\n");
}

// These are three separate stores, so a write running meanwhile could see a mixture of old and new
// faults.
void setUserFileFaults(const UserFileFaults& faults) {
    gCreateFault.store(faults.create);
    gWriteFault.store(faults.write);
    gWriteLimit.store(faults.writeLimit);
}

}  // namespace HOG
