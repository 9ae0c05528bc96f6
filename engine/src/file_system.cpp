/*
 * Maps a package and a logical name to a path, then asks a list of readers to open that path.
 * Lookups fall back to the "default" package, and "localization" is replaced by the current
 * language before the lookup. mMutex guards the locations and readers, while the language provider
 * and the content directory have locks of their own. The language is resolved before mMutex is
 * taken, because the provider is outside code. Free functions at the end read a file to its full
 * length and build the per-user data path.
 */
#include "file_system.h"

#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <new>

#include "fatal_error.h"
#include "local_reader.h"
#include "log_system.h"
#include "platform/program_path.h"
#include "qnp_reader.h"
#include "zip_reader.h"

namespace QN {

namespace {

struct ContentDirectory {
    std::mutex lock;
    bool known = false;
    std::string path;
};

ContentDirectory& contentDirectory() {
    // A function-local static is built on first use, so the directory can be set or read before
    // any FileSystem exists.
    static ContentDirectory directory;
    return directory;
}

}  // namespace

const std::string& FileSystem::getContentDirectory() {
    ContentDirectory& directory = contentDirectory();
    std::lock_guard<std::mutex> guard(directory.lock);
    // The default is worked out once, on the first call, unless setContentDirectory has already
    // supplied a path.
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
    // The stored path must end in a slash, as the default does; an empty path becomes "/".
    if (directory.path.empty() || directory.path.back() != '/') directory.path += '/';
    directory.known = true;
}

FileSystem::FileSystem() {
    // Both mutexes are set up first because addReader and addBuiltInLocations lock mMutex.
    mMutex.init(1);
    mProviderMutex.init(0);
    // The order is the search order: open returns the file of the first reader that has the path,
    // so a path found by QNPReader hides the same path in the later two.
    addReader(new QNPReader());
    addReader(new ZipReader());
    addReader(new LocalReader());
    addBuiltInLocations();
}

FileSystem::~FileSystem() {
    ScopedLock lock(&mMutex);
    // The readers belong to the file system from addReader on, so callers must not delete them.
    for (FileReader* reader : mReaders) delete reader;
    mReaders.clear();
}

void FileSystem::addBuiltInLocations() {
    ScopedLock lock(&mMutex);
    mLocations["default"]["config"] = "/config.lua";
    mLocations["default"]["filelist.lua"] = "/filelist.lua";
}

void FileSystem::clearLocations() {
    ScopedLock lock(&mMutex);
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
        // Copying the provider lets it run after the lock is released, even if another thread
        // replaces it meanwhile.
        provider = mLanguageProvider;
    }
    // Called outside every file-system lock, so the provider may take locks of its own.
    if (!provider) return "en";
    return provider();
}

std::string FileSystem::packageFor(const char* package) {
    std::string packageName = package != nullptr ? package : "";
    // Calls the provider, so it must run before mMutex is taken, as open and getDisplayName do.
    if (packageName == "localization") packageName = getCurrentLanguage();
    return packageName;
}

// The caller must hold mMutex and keep it while using the result, which points into mLocations. On
// a miss packageName is changed to "default", so the caller knows which package was searched last.
const std::string* FileSystem::findLocation(const char* name, std::string& packageName) {
    auto findPath = [&](const std::string& packageKey) -> const std::string* {
        auto packageEntry = mLocations.find(packageKey);
        if (packageEntry == mLocations.end()) return nullptr;
        auto nameEntry = packageEntry->second.find(name);
        return nameEntry == packageEntry->second.end() ? nullptr : &nameEntry->second;
    };
    const std::string* path = findPath(packageName);
    if (path == nullptr) {
        packageName = "default";
        path = findPath(packageName);
    }
    return path;
}

std::string FileSystem::getDisplayName(const char* name, const char* package) {
    // A null name gives an empty string, and a name with no location, or an empty one, is returned
    // unchanged. Otherwise one leading slash is dropped: "config" in "default" gives "config.lua".
    if (name == nullptr) return std::string();
    std::string packageName = packageFor(package);
    ScopedLock lock(&mMutex);
    const std::string* path = findLocation(name, packageName);
    if (path == nullptr || path->empty()) return name;
    return path->substr((*path)[0] == '/' ? 1 : 0);
}

File* FileSystem::open(const char* name, const char* package) {
    if (name == nullptr) return nullptr;
    std::string packageName = packageFor(package);
    ScopedLock lock(&mMutex);

    const std::string* path = findLocation(name, packageName);
    // A name with no location fails silently; the warning below is for a registered path that none
    // of the readers could open. The caller owns the returned File, as readFile shows.
    if (path == nullptr) return nullptr;
    for (FileReader* reader : mReaders) {
        if (File* file = reader->open(path->c_str())) return file;
    }
    log("WARNING: Failed to find '%s' in package '%s'. Content directory: %s", name, packageName.c_str(),
        getContentDirectory().c_str());
    return nullptr;
}

// Tells whether a location is registered under exactly this package. Neither the "default"
// fallback nor the "localization" replacement applies, and the file itself is not looked for.
bool FileSystem::hasFile(const char* package, const char* name) {
    if (package == nullptr || name == nullptr) return false;
    ScopedLock lock(&mMutex);
    auto packageEntry = mLocations.find(package);
    return packageEntry != mLocations.end() && packageEntry->second.count(name) != 0;
}

void FileSystem::setPath(const char* name, const char* path, const char* package) {
    if (name == nullptr || path == nullptr || package == nullptr) return;
    ScopedLock lock(&mMutex);
    // Creates the package if it is new and replaces an earlier path for the same name.
    mLocations[package][name] = path;
}

void FileSystem::addReader(FileReader* reader) {
    if (reader == nullptr) return;
    ScopedLock lock(&mMutex);
    mReaders.push_back(reader);
}

// Returns 0 on success and 1 on failure. The outputs are cleared first and filled only after a
// complete read, so a failure leaves a null buffer and a size of 0. The package argument is
// unnamed and has no effect: the lookup uses "default".
int FileSystem::readFile(std::unique_ptr<char[]>& buffer, const char* name, const char*, int32_t* outSize) {
    buffer.reset();
    if (outSize != nullptr) *outSize = 0;
    std::unique_ptr<File> file(open(name, "default"));
    if (!file) return 1;
    const int32_t size = file->getSize();
    // An empty file counts as a failure too.
    if (size <= 0) return 1;
    // The size comes from the file: fail softly when it cannot be had.
    std::unique_ptr<char[]> data(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
    if (!data) return 1;
    const int32_t total = readFully(*file, data.get(), size);
    // A short or failed read is not a whole file.
    if (total != size) return 1;
    // The extra byte ends the data for callers that treat it as a C string; outSize does not count
    // it.
    data[static_cast<size_t>(size)] = '\0';
    buffer = std::move(data);
    if (outSize != nullptr) *outSize = size;
    return 0;
}

int32_t readFully(File& file, void* buffer, int32_t size) {
    int32_t total = 0;
    while (total < size) {
        // A read may deliver less than asked, so each pass continues behind the bytes already
        // stored: for 10 bytes, a read of 6 is followed by a request for 4. Zero or a negative
        // result ends the loop, and the caller compares the total with the size.
        int32_t got = file.read(static_cast<char*>(buffer) + total, size - total);
        if (got <= 0) break;
        total += got;
    }
    return total;
}

namespace {
constexpr size_t kMaxUserFolderPath = 4096;
}  // namespace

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

    // The company part is brought to the form "/A/B/": backslashes become slashes, and a slash is
    // added at either end where there is none.
    std::string companyPart = company != nullptr ? company : "BrenmoorEntertainment/Dastrel";
    for (char& c : companyPart) {
        if (c == '\\') c = '/';
    }
    if (companyPart.empty() || companyPart.front() != '/') companyPart.insert(companyPart.begin(), '/');
    if (companyPart.back() != '/') companyPart += '/';

    // With base "/home/u/.local/share", company "A\B" and subfolder "saves" this gives
    // "/home/u/.local/share/A/B/saves/". The path is filled in even when no data folder was found;
    // the result is then 1 and nothing is created.
    outPath = base + companyPart + (subfolder != nullptr ? subfolder : "") + "/";
    if (!found) return 1;

    // Every missing level is created, the data folder itself included (a fresh
    // account may not have ~/.local/share yet); existing ones are left alone.
    for (size_t slash = outPath.find('/', 1); slash != std::string::npos; slash = outPath.find('/', slash + 1)) {
        std::string level = outPath.substr(0, slash);
        // Without a subfolder the path ends in two slashes, and the prefix up to the second one
        // names a level already handled.
        if (level.empty() || level.back() == '/') continue;
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
            // Not ours to create (or not allowed): the deeper levels will tell.
            continue;
        }
    }
    return 0;
}

}  // namespace QN
