/*
 * Fills one table of UTF-16 texts from a run of XML files and answers lookups by key. load empties
 * the table and calls loadFile for each name in turn; a file that cannot be opened ends the
 * numbered run. Files read earlier take precedence, as a key already in the table is not replaced.
 */
#include "ui/text_manager.h"

#include <memory>

#include <pugixml.hpp>

#include "foundation/fatal_error.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"

namespace QN {

// References returned by getText before this call dangle once the table is emptied.
void TextManager::load(const char* package) {
    mTexts.clear();
    loadFile("strings_xml", package);
    // The numbers must have no gap: without "strings2_xml", "strings3_xml" is not read. A missing
    // "strings_xml" does not stop the numbered files.
    for (int i = 0;; ++i) {
        std::string name = formatString("strings%i_xml", i);
        if (loadFile(name.c_str(), package) != 0) break;
    }
}

int TextManager::loadFile(const char* name, const char* package) {
    std::unique_ptr<File> file(FileSystem::getInstance()->open(name, package));
    if (!file) {
        log("Failed to load locale: %s", name);
        return 1;
    }
    WholeFile whole;
    const WholeFileStatus status = FileSystem::readWhole(*file, name, whole);
    file.reset();
    pugi::xml_document document;
    // A damaged file (logged by the reader) has nothing to parse.
    pugi::xml_parse_result result;
    if (status == WholeFileStatus::Read) {
        result = document.load_buffer(whole.data.get(), static_cast<size_t>(whole.size));
    }
    // A file without a root element is accepted and adds no texts.
    if (status != WholeFileStatus::Read || (!result && result.status != pugi::status_no_document_element)) {
        reportAssert("QN", "Failed to parse XML", "text_manager", __LINE__);
    }
    // load_buffer parsed its own copy, so the key and translation pointers below do not depend on
    // this buffer.
    whole.data.reset();

    for (pugi::xml_node entry = document.child("root").first_child(); entry; entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element) continue;
        const char* key = entry.child("text").text().get();
        const char* translation = entry.child("translate").text().get();
        const char* end = translation + std::char_traits<char>::length(translation);
        if (!isValidUtf8(translation, end)) {
            reportAssert("QN",
                         formatString("%s: the translation of key \"%s\" is not valid UTF-8",
                                      FileSystem::getInstance()->getDisplayName(name, package).c_str(), key),
                         "text_manager", __LINE__);
        }
        mTexts.emplace(key, utf8ToUtf16(translation, end));
    }
    return 0;
}

const std::u16string& TextManager::getText(const std::string& key) const {
    // Static, because a reference to it is returned.
    static const std::u16string kError = u"!ERROR!";
    auto found = mTexts.find(key);
    return found != mTexts.end() ? found->second : kError;
}

}  // namespace QN
