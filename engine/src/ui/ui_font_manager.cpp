/*
 * Keeps one UIFont per name in a map, so that requests for the same name share it and it lives
 * until its count drops below one. getFont finds or makes the entry and hands out a reference,
 * releaseFont takes one back, and loadFontPreset uses both to fill a preset from a Lua table.
 * Loading goes through getFontPackage, which reads the settings once and keeps the answer.
 */
#include "ui/ui_font_manager.h"

#include <pugixml.hpp>

#include "foundation/fatal_error.h"
#include "content_io/file_system.h"
#include "data_readers/lua_data_file.h"
#include "ui/ui_font.h"

namespace QN {

namespace {
const char* const kSource = "ui_font_manager.cpp";
}

UIFontManager::UIFontManager() { mLock.init(1); }

UIFontManager::~UIFontManager() {
    ScopedLock lock(&mLock);
    for (auto& entry : mFonts) delete entry.second;
    mFonts.clear();
}

UIFont* UIFontManager::getFont(const std::string& name) {
    if (name.empty()) return nullptr;
    // Read before the lock is taken, since getFontPackage takes the same lock itself.
    const std::string package = getFontPackage();
    ScopedLock lock(&mLock);
    auto it = mFonts.find(name);
    if (it != mFonts.end()) {
        it->second->addRef();
        return it->second;
    }
    UIFont* font = new UIFont(name.c_str(), package.c_str());
    mFonts[name] = font;
    font->addRef();
    return font;
}

void UIFontManager::releaseFont(UIFont* font) {
    if (font == nullptr) return;
    ScopedLock lock(&mLock);
    // The map is keyed by name, so the pointer is searched for and compared before it is used; one
    // that is not in the map is left untouched.
    for (auto it = mFonts.begin(); it != mFonts.end(); ++it) {
        if (it->second != font) continue;
        if (font->release() < 1) {
            delete font;
            mFonts.erase(it);
        }
        return;
    }
}

void UIFontManager::addRef(UIFont* font) {
    if (font == nullptr) return;
    ScopedLock lock(&mLock);
    font->addRef();
}

size_t UIFontManager::getFontCount() {
    ScopedLock lock(&mLock);
    return mFonts.size();
}

std::string UIFontManager::getFontPackage() {
    ScopedLock lock(&mLock);
    if (mFontPackageKnown) return mFontPackage;
    WholeFile file;
    FileSystem* files = FileSystem::getInstancePtr();
    if (files != nullptr && files->readWhole("font_settings_xml", "localization", file) == WholeFileStatus::Read) {
        pugi::xml_document document;
        if (!document.load_buffer(file.data.get(), static_cast<size_t>(file.size))) {
            reportAssert("QN", "Failed to parse XML", kSource, __LINE__);
        }
        // A missing element or attribute gives "", which the file system reads as "default".
        mFontPackage = document.child("root").child("package").attribute("value").value();
    } else {
        mFontPackage = "default";
    }
    // Set on the fallback path as well: a first call without a file system settles on "default",
    // and later calls do not look again.
    mFontPackageKnown = true;
    return mFontPackage;
}

int UIFontManager::loadFontPreset(const char* file, const char* table, FontPreset* preset) {
    if (preset == nullptr) return 1;
    const std::string package = getFontPackage();
    LuaScript script;
    if (!script.load(file, package.c_str()) || !script.openTable(table)) return 1;
    int32_t value = 0;
    // Keys missing from the table write defaults, so nothing of an earlier load shows through; a
    // failure above leaves the preset as it was.
    preset->halign = script.getInt("halign", &value) ? value : 0;
    preset->valign = script.getInt("valign", &value) ? value : 0;
    float number = 0.0f;
    preset->xcoeff = script.getFloat("xcoeff", &number) ? number : 0.0f;
    preset->ycoeff = script.getFloat("ycoeff", &number) ? number : 0.0f;
    bool flag = false;
    preset->wordWrap = script.getBool("wordWrap", &flag) && flag;
    Color color;
    preset->color = script.getColor("color", &color) ? color : Color(255, 255, 255, 255);
    std::string font;
    if (!script.getString("font", &font)) font = "system_font_fnt";
    script.closeTable();
    // A preset loaded twice gives its old font back first.
    UIFont* previous = preset->font;
    // Taken before the old one is released: when both are the same font, its count goes from 1 to
    // 2 to 1 instead of reaching 0 and deleting it.
    preset->font = getFont(font);
    releaseFont(previous);
    return 0;
}

}  // namespace QN
