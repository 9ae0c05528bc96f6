/*
 * Turns a Lua list of character rectangles into a table indexed by byte code minus the first code,
 * and draws text by pointing one sprite at each glyph's rectangle in turn. The first and last
 * usable list entries fix the table's range. Drawing changes the sprite, which keeps the last
 * glyph's frame, place, size and colour afterwards.
 */
#include "drawing/font.h"

#include <lua.hpp>

#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "data_readers/lua_data_file.h"
#include "foundation/rect.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"

namespace QN {

namespace {
const char* const kSource = "font.cpp";

// A list item as read, before it gets its slot in the glyph table.
struct Entry {
    int code;
    float x, y, width, height;
};
}  // namespace

Font::Font(const char* name) {
    LuaState state;
    if (!state.load(name)) {
        reportAssert("QN", formatString("Failed to load font %s: %s", name, state.getError().c_str()), kSource,
                     __LINE__);
    }
    LuaStackGuard guard(state);
    // The glyphs always come from the one shared image; "Image" only has to be there.
    if (!state.getGlobal("Image").isString()) {
        reportAssert("QN", formatString("Font %s: no string \"Image\"", name), kSource, __LINE__);
    }
    mSprite = SpriteManager<Sprite>::getInstance()->createSprite("font2_image", "default");

    LuaValue list = state.getGlobal("CharList");
    if (!list.isTable()) reportAssert("QN", formatString("Font %s: no table \"CharList\"", name), kSource, __LINE__);
    std::vector<Entry> entries;
    lua_State* L = state.getLuaState();
    const size_t length = lua_objlen(L, list.getIndex());
    for (size_t i = 1; i <= length; ++i) {
        LuaStackGuard itemGuard(L);
        LuaValue item = list.getItem(static_cast<int>(i));
        Entry entry{};
        // An item that is not a table or cannot be read is passed over without an error.
        if (item.isTable() && item.getCodeAndRect(&entry.code, &entry.x, &entry.y, &entry.width, &entry.height)) {
            entries.push_back(entry);
        }
    }
    // An empty list leaves the table empty, so getGlyph returns null for every byte and drawText
    // draws nothing.
    if (entries.empty()) return;

    mFirst = entries.front().code;
    mLast = entries.back().code;
    // Codes 32 to 126 give 95 slots. The sum is done in long long because the difference of two
    // ints can overflow. Repeated codes can fail the test below: 65, 65, 66 span 2 slots but are 3
    // entries.
    const long long size = static_cast<long long>(mLast) - mFirst + 1;
    if (size < static_cast<long long>(entries.size())) {
        reportAssert(
            "QN",
            formatString("Font %s: the %zu codes of \"CharList\" do not rise from its first (%d) to its last (%d)",
                         name, entries.size(), mFirst, mLast),
            kSource, __LINE__);
    }
    // Codes are bytes; a wider claimed range can only hold empty slots past 255.
    const long long kept = size > 256 ? 256 : size;
    mGlyphs.assign(static_cast<size_t>(kept), Glyph());
    for (size_t slot = 0; slot < mGlyphs.size(); ++slot) {
        // The first entry with a code wins. A slot that no entry matches keeps index -1, which
        // getGlyph reports as null.
        for (const Entry& entry : entries) {
            if (entry.code != mFirst + static_cast<int>(slot)) continue;
            mGlyphs[slot] = Glyph{entry.x, entry.y, entry.width, entry.height, static_cast<int>(slot)};
            break;
        }
    }
}

Font::~Font() = default;

// With first code 32 and 95 slots, byte 65 gives slot 33, while byte 31 gives -1, masked to 255,
// and so null.
const Font::Glyph* Font::getGlyph(uint8_t code) const {
    // Unsigned bytes: a code below the first wraps to a slot past the table.
    const unsigned slot = static_cast<unsigned>(code - mFirst) & 0xFFu;
    if (slot >= mGlyphs.size() || mGlyphs[slot].index < 0) return nullptr;
    return &mGlyphs[slot];
}

void Font::drawText(const Vector2<float>& position, const char* text, float spacing, const Color& color) {
    if (text == nullptr || mSprite == nullptr) return;
    // The image may have been loaded after the sprite was made: texel rectangles need
    // its real size.
    mSprite->updateTexelScale();
    float advance = 0.0f;
    for (const char* p = text; *p != '\0'; ++p) {
        const Glyph* glyph = getGlyph(static_cast<uint8_t>(*p));
        // A byte without a glyph takes no width either.
        if (glyph == nullptr) continue;
        // The rectangle takes corners, not a size: a glyph at (10, 20) of 8 by 12 becomes (10, 20,
        // 18, 32).
        mSprite->setFrameRect(Rect(glyph->x, glyph->y, glyph->x + glyph->width, glyph->y + glyph->height), 0, true);
        mSprite->setPosition(position.x + advance, position.y);
        mSprite->setSize(Vector2<float>(glyph->width, glyph->height));
        mSprite->setColor(color);
        mSprite->render();
        // A width of 10 with spacing 1.5 moves the next glyph by 15.
        advance += spacing == 1.0f ? glyph->width : glyph->width * spacing;
    }
}

}  // namespace QN
