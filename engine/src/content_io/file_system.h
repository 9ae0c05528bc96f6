#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/mutex.h"
#include "content_io/name_index.h"
#include "foundation/singleton.h"

namespace QN {

class QNPReader;

// An opened file. Sizes and positions are signed 32-bit.
class File {
public:
    virtual ~File() = default;
    // Bytes read; negative on an error, after which the file has closed itself.
    virtual int32_t read(void* buffer, int32_t count) = 0;
    // Always 0.
    virtual int32_t close() = 0;
    virtual int32_t getSize() = 0;
    // Bytes read or seeked so far.
    virtual int32_t getPosition() = 0;
    virtual bool open(const char* name) = 0;
};

// A file that can also seek (loose files and package entries). seek returns 0.
class SeekableFile : public File {
public:
    virtual int32_t seek(int32_t position) = 0;
};

// One source of files: returns a new file owned by the caller, or null.
class FileReader {
public:
    virtual ~FileReader() = default;
    virtual File* open(const char* path) = 0;
};

// What a whole-file read gave.
enum class WholeFileStatus {
    Read,
    Missing,
    // Opened, but its size cannot be had or it did not read whole (logged with its name).
    Damaged,
};

// A whole file in heap memory, with a zero byte after its size bytes.
struct WholeFile {
    std::unique_ptr<char[]> data;
    int32_t size = 0;
};

// Turns a (logical name, package) address into an opened file through its readers:
// the package archive, the zip archive and loose files, asked in that order.
class FileSystem : public Singleton<FileSystem> {
public:
    // Gives the current language, which package "localization" stands for.
    using LanguageProvider = std::function<std::string()>;

    FileSystem();
    ~FileSystem() override;

    // A new file owned by the caller, or null.
    File* open(const char* name, const char* package);
    bool hasFile(const char* package, const char* name);
    // How messages name a file: the path that open would hand to the readers, relative
    // to the content folder ("config.lua"), or the logical name when it is unknown.
    std::string getDisplayName(const char* name, const char* package);
    void setPath(const char* name, const char* path, const char* package);
    // The file system owns the reader from then on.
    void addReader(FileReader* reader);

    // Reads a whole file of package "default" (the package argument is not used) into
    // a new buffer with a zero byte after the data. 0 on success; 1 (and no buffer)
    // for a missing, empty or unreadable file.
    int readFile(std::unique_ptr<char[]>& buffer, const char* name, const char* package,
                 int32_t* outSize = nullptr);

    // The largest file read whole: far above every content file, far below what a
    // damaged size field can claim.
    static constexpr int32_t kMaxWholeFileSize = 256 << 20;
    // Gives a block of at least the given bytes, or null.
    using BlockAllocator = std::function<char*(size_t bytes)>;

    // The one whole-file reader: reads an opened file into a block of size + 1 bytes
    // from allocate, the last one zero. The size is checked against the cap before
    // anything is allocated; name is only for the log line of a damaged file.
    static WholeFileStatus readWhole(File& file, const char* name, const BlockAllocator& allocate,
                                     int32_t& outSize);
    // The same into heap memory.
    static WholeFileStatus readWhole(File& file, const char* name, WholeFile& out);
    // Opens (name, package) and reads it whole into heap memory.
    WholeFileStatus readWhole(const char* name, const char* package, WholeFile& out);

    // Rebuilds the location tables from "filelist.lua" and the package file lists of
    // the current platform.
    void reloadLocations();

    // The configuration manager installs this once it knows the current language;
    // until then (or with an empty provider) the language is "en". The provider is
    // called without any file-system lock held.
    void setCurrentLanguageProvider(LanguageProvider provider);
    std::string getCurrentLanguage();

    // The content folder ("media/" beside the executable), with a trailing '/'.
    static const std::string& getContentDirectory();
    static void setContentDirectory(const std::string& directory);

private:
    // A path of mLocations, and where the package archive holds its bytes when it does
    // (packedSize >= 0): the archive is asked first and its table never changes, so its
    // answer is kept, in the slot the lookup reads anyway.
    struct Location {
        const std::string* path = nullptr;
        uint32_t packedOffset = 0;
        int32_t packedSize = -1;
    };

    void addBuiltInLocations();
    // Package "localization" stands for the current language, whose name is kept in
    // `language` so the view stays valid.
    std::string_view packageFor(const char* package, std::string& language);
    // The location of name in packageName, else in "default" (packageName then says so);
    // null when neither holds it. The caller holds the lock.
    const Location* findLocation(std::string_view name, std::string_view& packageName) const;
    // The names of a package, or null. The caller holds the lock.
    const NameIndex<Location>* namesOf(std::string_view package) const;
    void clearLocations();
    // The file-list readers of reloadLocations.
    void loadFilelist(const char* directory);
    void loadPackageFilelist(const char* name);

    Mutex mMutex;
    std::vector<FileReader*> mReaders;
    // Records one location in both tables below. The caller holds the lock.
    void addLocation(const char* package, const char* name, const char* path);

    // Owns the names and paths; its nodes never move, so the index can view them.
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> mLocations;
    // Every location by package and name, hashed: open looks a name up for every file it
    // opens, which a walk down the ordered tree and a second lookup in the archive's
    // table made dearer than the read itself.
    NameIndex<NameIndex<Location>> mIndex;
    // The names of "default" in mIndex, which nearly every open asks for: kept so the
    // package needs no lookup of its own. Refreshed whenever mIndex changes.
    const NameIndex<Location>* mDefaultNames = nullptr;
    // The first reader, made with the file system.
    QNPReader* mPackage = nullptr;
    Mutex mProviderMutex;
    LanguageProvider mLanguageProvider;
};

// Reads up to size bytes, looping over short reads; the number of bytes read.
int32_t readFully(File& file, void* buffer, int32_t size);

// The per-user folder: $XDG_DATA_HOME (or ~/.local/share) + "/" + company + "/" +
// subfolder + "/", every level created (mode 0700). The company defaults to
// "BrenmoorEntertainment/Dastrel"; '\' in it counts as '/'. 0 on success, 1 when no
// data folder could be found (the path is still built, from an empty folder part).
int getUserDataPath(std::string& outPath, const char* subfolder, const char* company);

}  // namespace QN
