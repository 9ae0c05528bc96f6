#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "foundation/matrix3.h"
#include "foundation/rect.h"
#include "foundation/vector2.h"

namespace QN {

class FastSprite;

// A font of wide (UTF-16) text: glyphs from up to four image levels drawn through one
// fast sprite, with word wrap, alignment, clipping, pixel snap and a character limit.
class UIFont {
public:
    struct Glyph {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };
    static constexpr int kMaxLevels = 4;
    static constexpr int kMaxLines = 128;
    static constexpr size_t kCodeCount = 65535;
    static constexpr uint16_t kNoGlyph = 0xFFFF;
    // Character indexes are 16-bit: longer texts are cut here.
    static constexpr size_t kMaxTextLength = 65535;
    static constexpr float kSpacingUnit = 5.0f;

    // Loads the Lua font file `name` of `package`; load errors are fatal.
    UIFont(const char* name, const char* package);
    ~UIFont();
    UIFont(const UIFont&) = delete;
    UIFont& operator=(const UIFont&) = delete;

    void setColor(const Color& color) { mColor = color; }
    const Color& getColor() const { return mColor; }

    // Null for a character without a glyph (codes of 65535 and above never have one).
    const Glyph* getGlyph(uint32_t character, int level = 0) const;
    float getCharHeight(uint32_t character, int level = 0) const;
    float getCharAdvance(uint32_t character) const;
    float getMaxCharHeight() const { return mMaxHeight; }
    uint16_t getWidestChar() const { return mWidestCode; }
    uint16_t getTallestChar() const { return mTallestCode; }

    float getTextWidth(const char16_t* begin, const char16_t* end, float xcoeff) const;
    float getTextWidth(const std::u16string& text, float xcoeff) const;
    // Narrow text is UTF-8.
    float getTextWidth(const std::string& text, float xcoeff) const;

    void drawText(const Vector2<float>& position, const std::u16string& text, bool wordWrap, float boxWidth,
                  float boxHeight, int halign, int valign, float xcoeff, float ycoeff, bool clip, const Rect& clipRect,
                  bool pixelSnap, int maxChar);
    void drawText(const Vector2<float>& position, const std::string& text, bool wordWrap, float boxWidth,
                  float boxHeight, int halign, int valign, float xcoeff, float ycoeff, bool clip, const Rect& clipRect,
                  bool pixelSnap, int maxChar);
    void drawTextTransformed(const Matrix3& matrix, const std::u16string& text, bool wordWrap,
                             const Vector2<float>& boxSize, int halign, int valign, float xcoeff, float ycoeff,
                             bool clip, const Rect& clipRect, bool pixelSnap, int maxChar);
    Rect getTextRect(const Vector2<float>& position, const std::u16string& text, bool wordWrap, float boxWidth,
                     float boxHeight, int halign, int valign, float xcoeff, float ycoeff, bool pixelSnap,
                     int maxChar) const;

    // The layout, exposed for measuring: lines of {first, last, width}.
    struct Line {
        uint16_t first;
        uint16_t last;
        float width;
    };
    // Fills at most kMaxLines lines (the rest of the text is dropped); returns the count.
    int layout(const char16_t* text, size_t length, bool wordWrap, float boxWidth, float xcoeff, Line* lines) const;
    float getLineHeight(float ycoeff) const;
    float getTextHeight(int lines, float ycoeff) const;

    // Chooses the level nearest to the workspace scale; -1 without levels.
    int selectLevel();
    int getLevelCount() const { return static_cast<int>(mLevels.size()); }
    float getLevelScale(int level) const { return mLevels[static_cast<size_t>(level)].scale; }
    FastSprite* getLevelSprite(int level) const { return mLevels[static_cast<size_t>(level)].sprite; }
    int getCurrentLevel() const { return mCurrentLevel; }
    size_t getGlyphCount() const { return mGlyphCount; }

    // Counted by the font manager and by holders that keep an extra reference.
    void addRef() { ++mRefCount; }
    int release() { return --mRefCount; }
    int getRefCount() const { return mRefCount; }

    const std::string& getName() const { return mName; }

    // Rounds to the pixel grid: a fraction above one half goes away from zero, anything
    // else towards it, the same on both sides of zero.
    static float snap(float value, float scale);

private:
    struct Level {
        FastSprite* sprite = nullptr;
        float scale = 1.0f;
        std::vector<Glyph> glyphs;
        std::string image;
        std::string package;
        // Per glyph, the part of its box that can show: its inked texels and one texel
        // around them (width 0: nothing to draw). Empty until read from the device
        // texture, and when the format keeps no alpha to read.
        std::vector<Glyph> ink;
        const void* inkTexture = nullptr;
    };

    void load();
    void releaseSprites();
    // The level's ink boxes, read once from its uploaded texture; null while there are none.
    const std::vector<Glyph>* inkOf(Level& level);
    // The level one run of glyphs draws with, and its ink boxes.
    struct Run {
        Level* level = nullptr;
        int index = -1;
        const std::vector<Glyph>* ink = nullptr;
        // The glyph's ink box; null while the level has none.
        const Glyph* inkOf(const Glyph& glyph) const {
            return ink != nullptr ? &(*ink)[static_cast<size_t>(&glyph - level->glyphs.data())] : nullptr;
        }
    };
    // The run's level with its sprite given the font's colour and the run's clip; no level
    // when the run would show nothing.
    Run startRun(const std::u16string& text, bool clip, const Rect& clipRect);
    const Glyph* lookup(char16_t character, int level) const;
    template <typename Emit>
    void layOutGlyphs(const std::u16string& text, bool wordWrap, float boxWidth, float boxHeight, int halign,
                      int valign, float xcoeff, float ycoeff, int maxChar, int level, Emit emit) const;

    std::string mName;
    std::string mPackage;
    size_t mGlyphCount = 0;
    std::vector<uint16_t> mCodes;
    Color mColor;
    int mRefCount = 0;
    float mMaxWidth = 0.0f;
    float mMaxHeight = 0.0f;
    uint16_t mWidestCode = kNoGlyph;
    uint16_t mTallestCode = kNoGlyph;
    std::vector<Level> mLevels;
    int mCurrentLevel = -1;
};

// A font with layout settings, read from a Lua table by the font manager.
struct FontPreset {
    float xcoeff = 0.0f;
    float ycoeff = 0.0f;
    int halign = 0;
    int valign = 0;
    bool wordWrap = false;
    UIFont* font = nullptr;  // a reference from the font manager
    Color color;

    // Draws with the preset's font and layout; the caller sets the font's colour.
    void drawText(const Vector2<float>& position, const std::u16string& text, float boxWidth, float boxHeight,
                  bool clip, const Rect& clipRect, bool pixelSnap, int maxChar) const;
};

}  // namespace QN
