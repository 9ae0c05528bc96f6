#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "foundation/vector2.h"

namespace QN {

class Sprite;

// The engine's bitmap font for single-byte text: one glyph rectangle per code, all in
// the image "font2_image", drawn glyph by glyph through one sprite.
class Font {
public:
    struct Glyph {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        int index = -1;  // -1: no glyph for this code
    };

    // Loads the Lua data file `name` of package "default"; every load error is fatal.
    explicit Font(const char* name);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // One line of glyphs from the top-left corner `position`; spacing scales the
    // distance between glyphs, never their size. Codes outside the font are left out.
    void drawText(const Vector2<float>& position, const char* text, float spacing, const Color& color);

    // The table record of a byte, or null when the byte has no glyph.
    const Glyph* getGlyph(uint8_t code) const;
    int getFirstCode() const { return mFirst; }
    int getLastCode() const { return mLast; }
    int getTableSize() const { return static_cast<int>(mGlyphs.size()); }
    Sprite* getSprite() const { return mSprite; }

private:
    std::vector<Glyph> mGlyphs;
    Sprite* mSprite = nullptr;  // owned by the sprite manager
    int mFirst = 0;
    int mLast = 0;
};

}  // namespace QN
