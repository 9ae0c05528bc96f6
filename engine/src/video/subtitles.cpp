/*
 * Loads timed texts from an XML reader, finds the one due at the current time and draws it in a
 * box at the bottom of the workspace. load sets the box, takes the font and fills the entries;
 * setTime then moves the clock and render draws. An entry is measured at its first render and
 * keeps that layout. One font reference is held through mFont, with the preset's font as a mere
 * alias, and both moves and clear depend on that.
 */
#include "video/subtitles.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/config_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"
#include "data_readers/xml_data_reader.h"

namespace QN {

namespace {

constexpr char kSystemFont[] = "system_font_fnt";

}  // namespace

Subtitles::~Subtitles() { clear(); }

Subtitles::Subtitles(Subtitles&& other) noexcept { takeFrom(other); }

Subtitles& Subtitles::operator=(Subtitles&& other) noexcept {
    // Moving onto itself would otherwise release the font and drop the entries before taking them.
    if (this != &other) {
        clear();
        takeFrom(other);
    }
    return *this;
}

void Subtitles::takeFrom(Subtitles& other) {
    mEntries = std::move(other.mEntries);
    other.mEntries.clear();
    mTime = other.mTime;
    // The box travels with the entries, whose stored layouts were computed from it.
    mBoxPosition = other.mBoxPosition;
    mBoxSize = other.mBoxSize;
    mFont = other.mFont;
    mPreset = other.mPreset;
    mUsePreset = other.mUsePreset;
    mBoxHeightPercent = other.mBoxHeightPercent;
    // Both pointers stand for the same single reference, so both are cleared; the source's clear
    // then has nothing to release.
    other.mFont = nullptr;
    other.mPreset.font = nullptr;
    other.mUsePreset = false;
    other.mTime = 0.0f;
}

void Subtitles::clear() {
    if (mFont != nullptr) {
        UIFontManager* fonts = UIFontManager::getInstancePtr();
        // Released once, through mFont only; releasing the preset's font as well would give back a
        // reference that was never taken.
        if (fonts != nullptr) fonts->releaseFont(mFont);
    }
    mFont = nullptr;
    mPreset.font = nullptr;
    mEntries.clear();
}

int Subtitles::load(XmlDataReader& reader) {
    // The old font must be given back before the pointers are overwritten below.
    clear();
    const Vector2<float> resolution = getWorkspaceResolution();
    const float boxHeight = resolution.y * mBoxHeightPercent * 0.01f;
    // At 1200x800 with 12.5 percent the box is 800x100 and its corner lies at (200, 700), centred
    // and touching the bottom edge.
    mBoxSize = Vector2<float>(resolution.x / 1.5f, boxHeight);
    mBoxPosition = Vector2<float>((resolution.x - resolution.x / 1.5f) / 2.0f, resolution.y - boxHeight);

    UIFontManager* fonts = UIFontManager::getInstancePtr();
    if (reader.openTable("FontProperties")) {
        std::string file;
        std::string table;
        reader.getString("FontPresetFile", &file);
        reader.getString("FontPresetTable", &table);
        if (fonts != nullptr) fonts->loadFontPreset(file.c_str(), table.c_str(), &mPreset);
        mFont = mPreset.font;
        // Wrapping is forced on whatever the preset says, since the box has a fixed width.
        mPreset.wordWrap = true;
        reader.closeTable();
        mUsePreset = true;
    } else {
        mFont = fonts != nullptr ? fonts->getFont(kSystemFont) : nullptr;
        mPreset.font = nullptr;
        mUsePreset = false;
    }

    if (reader.openTable("Subtitles")) {
        size_t count = 0;
        // A first pass only counts, so the entries are allocated once and filled in place.
        for (XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) ++count;
        mEntries.assign(count, Entry());
        const TextManager* texts = TextManager::getInstancePtr();
        size_t index = 0;
        for (XmlDataReader::Iterator it = reader.begin(); it != reader.end() && index < count; ++it, ++index) {
            Entry& entry = mEntries[index];
            reader.getFloat("beg", &entry.beg);
            reader.getFloat("end", &entry.end);
            std::string key;
            reader.getString("text", &key);
            // Without a text manager the entry keeps its times and shows a visible marker.
            entry.text = texts != nullptr ? texts->getText(key) : u"!ERROR!";
        }
        reader.closeTable();
    }
    return 0;
}

int Subtitles::findCurrentEntry() const {
    for (size_t i = 0; i < mEntries.size(); ++i) {
        // The end is exclusive, so back-to-back entries do not overlap. With 1 to 3 and 2 to 4,
        // time 2.5 gives the first and time 3 the second; an entry ending at or before its
        // beginning is never found.
        if (mEntries[i].beg <= mTime && mTime < mEntries[i].end) return static_cast<int>(i);
    }
    return -1;
}

void Subtitles::layOut(Entry& entry) const {
    if (mUsePreset) {
        entry.layoutRect = mFont->getTextRect(mBoxPosition, entry.text, mPreset.wordWrap, mBoxSize.x, mBoxSize.y,
                                              mPreset.halign, mPreset.valign, mPreset.xcoeff, mPreset.ycoeff, true, -1);
    } else {
        entry.layoutRect = mFont->getTextRect(mBoxPosition, entry.text, true, mBoxSize.x, mBoxSize.y, 1, 1, 0.0f,
                                              0.0f, true, -1);
    }
    // A text larger than the box grows up and to the left, keeping the box's bottom right.
    entry.layoutSize = Vector2<float>(std::max(std::fabs(entry.layoutRect.getWidth()), mBoxSize.x),
                                      std::max(std::fabs(entry.layoutRect.getHeight()), mBoxSize.y));
    // With the box above, a 900x140 text moves to (100, 660), so its bottom right stays at (1000,
    // 800). A smaller text takes the box's size and the shift is zero.
    entry.layoutPosition = mBoxPosition - (entry.layoutSize - mBoxSize);
    entry.laidOut = true;
}

void Subtitles::render() {
    const int current = findCurrentEntry();
    if (current < 0 || mFont == nullptr) return;
    Entry& entry = mEntries[static_cast<size_t>(current)];
    // Measured once per entry; box and font change only in load, which builds new entries.
    if (!entry.laidOut) layOut(entry);
    const Rect noClip;
    if (mUsePreset) {
        // Set before each draw because the font object comes from the shared manager.
        mFont->setColor(mPreset.color);
        mFont->drawText(entry.layoutPosition, entry.text, mPreset.wordWrap, entry.layoutSize.x, entry.layoutSize.y,
                        mPreset.halign, mPreset.valign, mPreset.xcoeff, mPreset.ycoeff, false, noClip, true, -1);
    } else {
        mFont->setColor(Color(255, 255, 255, 255));
        mFont->drawText(entry.layoutPosition, entry.text, true, entry.layoutSize.x, entry.layoutSize.y, 1, 1, 0.0f,
                        0.0f, false, noClip, true, -1);
    }
}

}  // namespace QN
