#pragma once

#include <map>
#include <string>

#include "foundation/mutex.h"
#include "foundation/singleton.h"

namespace QN {

class UIFont;
struct FontPreset;

// Shares the UI fonts of the whole program, counted by references, and knows which
// package holds the current language's fonts. Text nodes are made on the streaming
// thread too, so the map and the counts are kept under a lock.
class UIFontManager : public Singleton<UIFontManager> {
public:
    UIFontManager();
    ~UIFontManager() override;
    UIFontManager(const UIFontManager&) = delete;
    UIFontManager& operator=(const UIFontManager&) = delete;

    // Null for an empty name; otherwise the shared font with one more reference.
    UIFont* getFont(const std::string& name);
    // Gives one reference back; the last one deletes the font. Unknown fonts are ignored.
    void releaseFont(UIFont* font);
    // A reference more, for holders that keep a font beside the one they asked for.
    void addRef(UIFont* font);
    // From "font_settings_xml" of package "localization" on the first call, "default"
    // without that file; fixed for the run afterwards.
    std::string getFontPackage();
    // 0 when the table was read into the preset, 1 otherwise.
    int loadFontPreset(const char* file, const char* table, FontPreset* preset);

    size_t getFontCount();

private:
    std::map<std::string, UIFont*> mFonts;
    std::string mFontPackage;
    bool mFontPackageKnown = false;
    Mutex mLock;
};

}  // namespace QN
