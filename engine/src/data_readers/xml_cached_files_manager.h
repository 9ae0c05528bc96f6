#pragma once

#include <string>
#include <vector>

#include "foundation/mutex.h"
#include "foundation/singleton.h"
#include "data_readers/xml_data_reader.h"

namespace QN {

// Keeps XML sprite descriptions parsed and lends them out, one borrower per entry at a time;
// a second concurrent borrower of the same file gets an entry of its own.
class XmlCachedFilesManager : public Singleton<XmlCachedFilesManager> {
public:
    XmlCachedFilesManager();
    // Deletes every entry while the allocators still exist.
    ~XmlCachedFilesManager() override;

    // Never null: a file that does not load is cached as a reader whose getters fail.
    XmlDataReader* acquireFile(const char* file, const char* package);
    void releaseFile(XmlDataReader* reader);

    // The logical name loaded for a file: cut before the last "_sprites", then "_sxml".
    static std::string sxmlName(const std::string& file);

    size_t getEntryCount();

private:
    struct Entry {
        // Held as whole strings, so names of any length are stored and compared exactly.
        std::string file;
        std::string package;
        XmlDataReader reader;
        Mutex lock;   // held while the entry is lent out
        bool lent = false;
    };

    Mutex mListMutex;
    std::vector<Entry*> mEntries;
};

}  // namespace QN
