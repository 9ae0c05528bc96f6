/*
 * Lends out parsed readers from a list that grows on demand and shrinks only at destruction. The
 * list mutex guards the entries and their lent flags, while an entry's own lock marks it as
 * borrowed from acquireFile until releaseFile.
 */
#include "data_readers/xml_cached_files_manager.h"

#include "foundation/log_system.h"

namespace QN {

XmlCachedFilesManager::XmlCachedFilesManager() { mListMutex.init(0); }

XmlCachedFilesManager::~XmlCachedFilesManager() {
    // Readers still on loan are deleted too, so borrowers must be done with their pointers by now.
    ScopedLock guard(&mListMutex);
    for (Entry* entry : mEntries) {
        if (entry->lent) entry->lock.unlock();
        delete entry;
    }
    mEntries.clear();
}

std::string XmlCachedFilesManager::sxmlName(const std::string& file) {
    size_t cut = file.rfind("_sprites");
    // Text after the marker goes as well: "hero_sprites_2" and "hero" both give "hero_sxml".
    std::string base = cut == std::string::npos ? file : file.substr(0, cut);
    return base + "_sxml";
}

XmlDataReader* XmlCachedFilesManager::acquireFile(const char* file, const char* package) {
    ScopedLock guard(&mListMutex);
    for (Entry* entry : mEntries) {
        if (entry->file != file || entry->package != package) continue;
        // Waiting here would deadlock, since releaseFile needs the list mutex held by this call.
        if (entry->lock.tryLock() != 0) continue;
        entry->lent = true;
        entry->reader.resetToRoot();
        return &entry->reader;
    }

    Entry* entry = new Entry;
    entry->file = file;
    entry->package = package;
    entry->lock.init(0);
    // Parsing runs under the list mutex, so other acquires and releases wait for it.
    entry->reader.load(sxmlName(entry->file).c_str(), package);
    // Nobody else knows the new entry yet, so this cannot wait; a try keeps the entry
    // locks out of the list lock's order, as for the entries above.
    entry->lock.tryLock();
    entry->lent = true;
    log(">>> XML Cache %s: %s (%i)", package, file, static_cast<int>(mEntries.size()));
    mEntries.push_back(entry);
    return &entry->reader;
}

void XmlCachedFilesManager::releaseFile(XmlDataReader* reader) {
    ScopedLock guard(&mListMutex);
    for (Entry* entry : mEntries) {
        // A reader that is unknown or already returned matches nothing, so its lock is not
        // unlocked twice.
        if (&entry->reader != reader || !entry->lent) continue;
        entry->lent = false;
        entry->lock.unlock();
    }
}

size_t XmlCachedFilesManager::getEntryCount() {
    ScopedLock guard(&mListMutex);
    return mEntries.size();
}

}  // namespace QN
