#pragma once

#include <string>
#include <vector>

#include "foundation/rect.h"
#include "ui/ui_font.h"
#include "foundation/vector2.h"

namespace QN {

class XmlDataReader;

// A timed subtitle track: translated texts shown between their begin and end times, laid
// out in a box along the bottom of the workspace with a font preset or the system font.
// A track owns its entries and its font reference; moving a track hands both over and
// leaves the source empty, so no two tracks ever share them.
class Subtitles {
public:
    struct Entry {
        std::u16string text;  // the translation of the entry's key
        float beg = 0.0f;     // seconds; shown from here ...
        float end = 0.0f;     // ... up to, not including, here
        Rect layoutRect;      // the text's extent as laid out in the box
        bool laidOut = false;
        Vector2<float> layoutSize;
        Vector2<float> layoutPosition;
    };

    static constexpr float kBoxHeightPercent = 12.5f;

    Subtitles() = default;
    ~Subtitles();
    Subtitles(const Subtitles&) = delete;
    Subtitles& operator=(const Subtitles&) = delete;
    Subtitles(Subtitles&& other) noexcept;
    Subtitles& operator=(Subtitles&& other) noexcept;

    // Reads "FontProperties" and "Subtitles" inside the reader's current element; 0.
    int load(XmlDataReader& reader);
    // Releases the font and frees the entries.
    void clear();

    void setTime(float seconds) { mTime = seconds; }
    float getTime() const { return mTime; }
    void render();

    // The first entry in file order with beg <= time < end, or -1.
    int findCurrentEntry() const;

    size_t getEntryCount() const { return mEntries.size(); }
    const Entry& getEntry(size_t index) const { return mEntries[index]; }
    const Vector2<float>& getBoxPosition() const { return mBoxPosition; }
    const Vector2<float>& getBoxSize() const { return mBoxSize; }
    UIFont* getFont() const { return mFont; }
    bool usesPreset() const { return mUsePreset; }
    const FontPreset& getPreset() const { return mPreset; }

private:
    void layOut(Entry& entry) const;
    void takeFrom(Subtitles& other);

    std::vector<Entry> mEntries;
    float mTime = 0.0f;
    Vector2<float> mBoxPosition;
    Vector2<float> mBoxSize;
    UIFont* mFont = nullptr;  // one reference from the font manager, also the preset's font
    FontPreset mPreset;
    bool mUsePreset = false;
    float mBoxHeightPercent = kBoxHeightPercent;
};

}  // namespace QN
