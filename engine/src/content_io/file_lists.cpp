// The location tables of the file system, filled from "filelist.lua" and the package
// file lists of the current platform's directories.

#include <string>

#include "foundation/config_manager.h"
#include "foundation/fatal_error.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "data_readers/lua_data_file.h"
#include "foundation/timer_manager.h"

namespace QN {

namespace {
constexpr char kSource[] = "file_lists";
}

// Rebuilds the tables under one lock, so lookups from other threads wait until they are complete.
// The methods called from here lock mMutex again, so it has to stay re-entrant.
void FileSystem::reloadLocations() {
    ScopedLock lock(&mMutex);
    QTimer timer;

    clearLocations();
    // The built-in entries come first because loadFilelist() loads "filelist.lua" by that name
    // from the default package.
    addBuiltInLocations();
    ConfigManager* config = ConfigManager::getInstancePtr();
    const std::vector<std::string>* directories = config != nullptr ? config->getCurrentDirectories() : nullptr;
    if (directories != nullptr) {
        // Order matters: when two directories give the same package and name, the later one
        // replaces the path.
        for (const std::string& directory : *directories) loadFilelist(directory.c_str());
    }

    log("Filesystem:: load files location info in %.2f msec", static_cast<double>(timer.getElapsed() * 1000.0f));
}

// One directory of "filelist.lua": a list of one-element lists naming package file lists.
void FileSystem::loadFilelist(const char* directory) {
    ScopedLock lock(&mMutex);
    LuaScript script;
    if (!script.load("filelist.lua", "default")) reportAssert("QN", "Failed to load filelist.lua", kSource, __LINE__);
    if (!script.openTable("directories"))
        reportAssert("QN", "filelist.lua: no table \"directories\"", kSource, __LINE__);
    // Tables nest: "directories" is already open and the named one opens inside it, so two tables
    // are closed at the end.
    if (!script.openTable(directory)) {
        reportAssert("QN", formatString("filelist.lua: no table \"directories.%s\"", directory), kSource, __LINE__);
    }

    int entry = 0;
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        // Counts from 1, as Lua lists do, so the number in a message matches the entry's position.
        ++entry;
        if (!script.openCurrentTable()) {
            reportAssert("QN",
                         formatString("filelist.lua: entry %d of \"directories.%s\" is not a table", entry, directory),
                         kSource, __LINE__);
        }
        std::string listName;
        if (!script.getStringAt(1, &listName)) {
            reportAssert("QN",
                         formatString("filelist.lua: entry %d of \"directories.%s\" has no file list name as its [1]",
                                      entry, directory),
                         kSource, __LINE__);
        }
        // Returns to the list level before the iterator moves on; the entry's string is already in
        // listName.
        script.closeTable();

        // A package file list is addressed by its own path.
        setPath(listName.c_str(), listName.c_str(), "default");
        loadPackageFilelist(listName.c_str());
    }
    script.closeTable();
    script.closeTable();
}

// A package file list: the global string "name" and the list "filelist" of
// { name = logical name, filename = path }. Later entries replace earlier ones.
void FileSystem::loadPackageFilelist(const char* name) {
    ScopedLock lock(&mMutex);
    LuaScript script;
    // A package list that fails to load is skipped and adds no locations, whereas a failed load of
    // filelist.lua raises an assert.
    if (!script.load(name, "default")) return;

    std::string package;
    // Read before "filelist" is opened: at the top level "name" is the package, while inside an
    // entry the same key is the logical name.
    if (!script.getString("name", &package)) {
        reportAssert("QN", formatString("%s: no string \"name\" (the package)", name), kSource, __LINE__);
    }
    if (!script.openTable("filelist"))
        reportAssert("QN", formatString("%s: no table \"filelist\"", name), kSource, __LINE__);

    int entry = 0;
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        ++entry;
        if (!script.openCurrentTable()) {
            reportAssert("QN", formatString("%s: entry %d of \"filelist\" is not a table", name, entry), kSource,
                         __LINE__);
        }
        std::string logicalName;
        std::string path;
        if (!script.getString("name", &logicalName)) {
            reportAssert("QN", formatString("%s: entry %d of \"filelist\" has no string \"name\"", name, entry),
                         kSource, __LINE__);
        }
        if (!script.getString("filename", &path)) {
            reportAssert("QN",
                         formatString("%s: entry %d of \"filelist\" (\"%s\") has no string \"filename\"", name, entry,
                                      logicalName.c_str()),
                         kSource, __LINE__);
        }
        // With package "ui" and the entry { name = "logo", filename = "/img/logo.png" },
        // open("logo", "ui") then looks for "/img/logo.png".
        setPath(logicalName.c_str(), path.c_str(), package.c_str());
        script.closeTable();
    }
    script.closeTable();
}

}  // namespace QN
