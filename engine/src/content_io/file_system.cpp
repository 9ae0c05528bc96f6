/*
 * Turns a logical name and a package into an open file, and reads whole files on top of that.
 * mLocations owns the path strings, mIndex holds hashed entries that point at them, and
 * mDefaultNames is a shortcut to the default package, which serves names other packages lack. A
 * location found in the packed archive is opened by its offset; the rest are offered to the
 * readers in turn. mMutex guards these tables, and the last function builds and creates the
 * per-user data folder.
 */
#include "content_io/file_system.h"

#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <new>
#include <string_view>

#include "foundation/fatal_error.h"
#include "content_io/local_reader.h"
#include "foundation/log_system.h"
#include "platform/program_path.h"
#include "content_io/qnp_reader.h"
#include "content_io/zip_reader.h"

namespace QN {

namespace {

constexpr std::string_view kDefaultPackage = "default";

// Shared by the two static methods below under its own lock, so they work without a FileSystem
// object. known separates a path already set or derived from one still to be worked out.
struct ContentDirectory {
    std::mutex lock;
    bool known = false;
    std::string path;
};

ContentDirectory& contentDirectory() {
    static ContentDirectory directory;
    return directory;
}

}  // namespace

// Derives the default once, on first use: a program directory of "/opt/game" gives
// "/opt/game/media/", an empty one "./media/". The reference is to the shared string, so a later
// setContentDirectory() changes what its holder sees.
const std::string& FileSystem::getContentDirectory() {
    ContentDirectory& directory = contentDirectory();
    std::lock_guard<std::mutex> guard(directory.lock);
    if (!directory.known) {
        std::string program = platform::getProgramDirectory();
        directory.path = (program.empty() ? std::string(".") : program) + "/media/";
        directory.known = true;
    }
    return directory.path;
}

void FileSystem::setContentDirectory(const std::string& path) {
    ContentDirectory& directory = contentDirectory();
    std::lock_guard<std::mutex> guard(directory.lock);
    directory.path = path;
    if (directory.path.empty() || directory.path.back() != '/') directory.path += '/';
    directory.known = true;
}

FileSystem::FileSystem() {
    // The mutexes must be ready before addReader() locks one. mPackage must be set before the
    // built-in locations are added, because addLocation() asks it for packed entries. Readers are
    // tried by open() in the order they are added, and the destructor deletes them, mPackage
    // included.
    mMutex.init(1);
    mProviderMutex.init(0);
    mPackage = new QNPReader();
    addReader(mPackage);
    addReader(new ZipReader());
    addReader(new LocalReader());
    addBuiltInLocations();
}

FileSystem::~FileSystem() {
    ScopedLock lock(&mMutex);
    for (FileReader* reader : mReaders) delete reader;
    mReaders.clear();
}

void FileSystem::addBuiltInLocations() {
    ScopedLock lock(&mMutex);
    addLocation("default", "config", "/config.lua");
    addLocation("default", "filelist.lua", "/filelist.lua");
}

// Called with mMutex held. The path string lives in mLocations and the index entry only points at
// it, so that map must keep its strings in place as it grows.
void FileSystem::addLocation(const char* package, const char* name, const char* path) {
    auto packageEntry = mLocations.try_emplace(package).first;
    auto nameEntry = packageEntry->second.insert_or_assign(name, path).first;
    Location location{&nameEntry->second};
    // The archive is searched once, when a name is added, so open() can go straight to the entry's
    // offset.
    if (const TableEntry* packed = mPackage->locate(path)) {
        location.packedOffset = packed->offset;
        location.packedSize = static_cast<int32_t>(packed->size);
    }
    mIndex[packageEntry->first][nameEntry->first] = location;
    // Adding a package may have moved every package's names.
    mDefaultNames = mIndex.find(kDefaultPackage);
}

void FileSystem::clearLocations() {
    ScopedLock lock(&mMutex);
    // Pointers go before what they point at: the shortcut into mIndex, then the index, then the
    // strings its locations refer to.
    mDefaultNames = nullptr;
    mIndex.clear();
    mLocations.clear();
}

void FileSystem::setCurrentLanguageProvider(LanguageProvider provider) {
    ScopedLock lock(&mProviderMutex);
    mLanguageProvider = std::move(provider);
}

std::string FileSystem::getCurrentLanguage() {
    LanguageProvider provider;
    {
        ScopedLock lock(&mProviderMutex);
        provider = mLanguageProvider;
    }
    // Called outside every file-system lock, so the provider may take locks of its own.
    if (!provider) return "en";
    return provider();
}

// The returned view may point into language, so the caller keeps that string alive as long as the
// view. Callers run this before locking mMutex, since it may call the language provider. A null
// package becomes an empty name.
std::string_view FileSystem::packageFor(const char* package, std::string& language) {
    std::string_view packageName = package != nullptr ? package : "";
    if (packageName == "localization") {
        language = getCurrentLanguage();
        packageName = language;
    }
    return packageName;
}

const NameIndex<FileSystem::Location>* FileSystem::namesOf(std::string_view package) const {
    return package == kDefaultPackage ? mDefaultNames : mIndex.find(package);
}

// Tries the requested package, then the default one. packageName is also an output: after a miss
// it becomes "default", so the warning in open() names the package that supplied the path.
const FileSystem::Location* FileSystem::findLocation(std::string_view name, std::string_view& packageName) const {
    // One hash serves both packages.
    const uint64_t hash = NameIndex<Location>::hashOf(name);
    if (packageName != kDefaultPackage) {
        const NameIndex<Location>* names = mIndex.find(packageName);
        if (const Location* location = names != nullptr ? names->find(name, hash) : nullptr) return location;
        packageName = kDefaultPackage;
    }
    return mDefaultNames != nullptr ? mDefaultNames->find(name, hash) : nullptr;
}

std::string FileSystem::getDisplayName(const char* name, const char* package) {
    if (name == nullptr) return std::string();
    std::string language;
    std::string_view packageName = packageFor(package, language);
    ScopedLock lock(&mMutex);
    const Location* location = findLocation(name, packageName);
    if (location == nullptr || location->path->empty()) return name;
    const std::string& path = *location->path;
    return path.substr(path[0] == '/' ? 1 : 0);
}

// The caller owns the returned file. An unregistered name gives null without a log line; the
// warning is for a registered path that no reader could open.
File* FileSystem::open(const char* name, const char* package) {
    if (name == nullptr) return nullptr;
    std::string language;
    std::string_view packageName = packageFor(package, language);
    ScopedLock lock(&mMutex);

    const Location* location = findLocation(name, packageName);
    if (location == nullptr) return nullptr;
    // Zero counts as packed too, so an empty packed file is opened here and not searched for by
    // path.
    if (location->packedSize >= 0) return mPackage->openEntry(location->packedOffset, location->packedSize);
    for (FileReader* reader : mReaders) {
        if (File* file = reader->open(location->path->c_str())) return file;
    }
    log("WARNING: Failed to find '%s' in package '%s'. Content directory: %s", name,
        std::string(packageName).c_str(), getContentDirectory().c_str());
    return nullptr;
}

// Checks only that the name is registered in exactly this package: no fallback to the default one,
// no translation of "localization" and no look at the disk.
bool FileSystem::hasFile(const char* package, const char* name) {
    if (package == nullptr || name == nullptr) return false;
    ScopedLock lock(&mMutex);
    const NameIndex<Location>* names = namesOf(package);
    return names != nullptr && names->find(name) != nullptr;
}

void FileSystem::setPath(const char* name, const char* path, const char* package) {
    if (name == nullptr || path == nullptr || package == nullptr) return;
    ScopedLock lock(&mMutex);
    addLocation(package, name, path);
}

void FileSystem::addReader(FileReader* reader) {
    if (reader == nullptr) return;
    ScopedLock lock(&mMutex);
    mReaders.push_back(reader);
}

// Returns 0 on success and 1 on failure. An empty file counts as a failure and leaves a null
// buffer and size 0.
int FileSystem::readFile(std::unique_ptr<char[]>& buffer, const char* name, const char*, int32_t* outSize) {
    buffer.reset();
    if (outSize != nullptr) *outSize = 0;
    WholeFile whole;
    if (readWhole(name, "default", whole) != WholeFileStatus::Read || whole.size <= 0) return 1;
    buffer = std::move(whole.data);
    if (outSize != nullptr) *outSize = whole.size;
    return 0;
}

WholeFileStatus FileSystem::readWhole(File& file, const char* name, const BlockAllocator& allocate,
                                      int32_t& outSize) {
    outSize = 0;
    auto damaged = [name](const std::string& reason) {
        log("ERROR: Damaged file '%s': %s", name != nullptr ? name : "", reason.c_str());
        return WholeFileStatus::Damaged;
    };
    // The size is the file's own claim (a zip directory, a package table): bound it
    // before it decides an allocation.
    const int32_t size = file.getSize();
    if (size < 0) return damaged(formatString("its size %d is negative", size));
    if (size > kMaxWholeFileSize) {
        return damaged(formatString("it claims %d bytes, more than the %d a content file may hold", size,
                                    kMaxWholeFileSize));
    }
    // The extra byte holds the terminator: a 10-byte file takes an 11-byte block with the zero at
    // index 10. If only 7 bytes arrive, the zero goes to index 7 and the file is reported as
    // damaged.
    char* block = allocate(static_cast<size_t>(size) + 1);
    if (block == nullptr) return damaged(formatString("no memory for its %d bytes", size));
    const int32_t total = readFully(file, block, size);
    block[total] = '\0';
    if (total != size) return damaged(formatString("it ends after %d of its %d bytes", total, size));
    outSize = size;
    return WholeFileStatus::Read;
}

WholeFileStatus FileSystem::readWhole(File& file, const char* name, WholeFile& out) {
    std::unique_ptr<char[]> data;
    const WholeFileStatus status = readWhole(
        file, name,
        [&data](size_t bytes) {
            // The nothrow form turns a failed allocation into null, which ends as a Damaged status
            // instead of an exception.
            data.reset(new (std::nothrow) char[bytes]);
            return data.get();
        },
        out.size);
    out.data = status == WholeFileStatus::Read ? std::move(data) : nullptr;
    return status;
}

WholeFileStatus FileSystem::readWhole(const char* name, const char* package, WholeFile& out) {
    out = WholeFile();
    std::unique_ptr<File> file(open(name, package));
    if (!file) return WholeFileStatus::Missing;
    return readWhole(*file, name, out);
}

// One read may deliver less than asked, so a 10-byte request can be met by 6 and then 4 bytes.
// Zero or a negative result ends the loop, and the caller sees the short total.
int32_t readFully(File& file, void* buffer, int32_t size) {
    int32_t total = 0;
    while (total < size) {
        int32_t got = file.read(static_cast<char*>(buffer) + total, size - total);
        if (got <= 0) break;
        total += got;
    }
    return total;
}

namespace {
constexpr size_t kMaxUserFolderPath = 4096;
}  // namespace

// outPath is filled in even when no data directory was found; the result is then 1 and no folder
// is created. With base "/home/u/.local/share", company "A\B" and subfolder "saves" it becomes
// "/home/u/.local/share/A/B/saves/".
int getUserDataPath(std::string& outPath, const char* subfolder, const char* company) {
    std::string base;
    const bool found = platform::getApplicationDataDirectory(base);
    // Linux opens no path this long either (the limit counts the terminator), so
    // nothing could ever be saved there.
    if (base.size() + 1 >= kMaxUserFolderPath) {
        reportAssert("QN",
                     formatString("The per-user data folder's path has %zu characters, more than a path may have "
                                  "(%zu); it comes from $XDG_DATA_HOME or $HOME",
                                  base.size(), kMaxUserFolderPath - 1),
                     "file_system", __LINE__);
    }

    std::string companyPart = company != nullptr ? company : "BrenmoorEntertainment/Dastrel";
    for (char& c : companyPart) {
        if (c == '\\') c = '/';
    }
    // An empty name becomes "/" here, so back() on the next line has a character to look at.
    if (companyPart.empty() || companyPart.front() != '/') companyPart.insert(companyPart.begin(), '/');
    if (companyPart.back() != '/') companyPart += '/';

    outPath = base + companyPart + (subfolder != nullptr ? subfolder : "") + "/";
    if (!found) return 1;

    // Every missing level is created, the data folder itself included (a fresh
    // account may not have ~/.local/share yet); existing ones are left alone.
    for (size_t slash = outPath.find('/', 1); slash != std::string::npos; slash = outPath.find('/', slash + 1)) {
        // The search starts after the root slash, and the closing slash of outPath makes the last
        // folder a level as well.
        std::string level = outPath.substr(0, slash);
        // Without a subfolder the path ends in two slashes, and the second would only repeat the
        // level before it.
        if (level.empty() || level.back() == '/') continue;
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
            // Not ours to create (or not allowed): the deeper levels will tell.
            continue;
        }
    }
    // Means that the data directory was found, not that each folder now exists: mkdir failures are
    // passed over.
    return 0;
}

}  // namespace QN
