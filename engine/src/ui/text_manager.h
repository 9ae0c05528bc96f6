#pragma once

#include <map>
#include <string>

#include "foundation/singleton.h"
#include "foundation/text_convert.h"

namespace QN {

// Every text the player sees, by key, from the translation files of the current language.
class TextManager : public Singleton<TextManager> {
public:
    TextManager() = default;
    ~TextManager() override = default;

    // Empties the table, then reads "strings_xml" and "strings0_xml", "strings1_xml", ...
    // until one cannot be opened. The package is the current language unless given.
    void load(const char* package = "localization");
    // 0 when read, 1 when the file could not be opened. Broken XML or a translation that is
    // not UTF-8 is fatal. The first entry of a key wins.
    int loadFile(const char* name, const char* package);

    // The translation, or "!ERROR!" for a key that is not loaded.
    const std::u16string& getText(const std::string& key) const;
    bool hasText(const std::string& key) const { return mTexts.count(key) != 0; }

    size_t getTextCount() const { return mTexts.size(); }

private:
    std::map<std::string, std::u16string> mTexts;
};

}  // namespace QN
