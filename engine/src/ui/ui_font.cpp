/*
 * Loads a font's glyph tables from a Lua file, lays UTF-16 text out into aligned lines and draws
 * it glyph by glyph through one sprite. Level 0 supplies the metrics for layout, while the level
 * whose scale is nearest the workspace scale supplies the image. Drawing goes through startRun,
 * which picks the level and prepares its sprite, then layOutGlyphs, which hands each glyph's
 * offset to a callback; getTextRect uses the same walk to measure. Ink boxes read from the
 * uploaded texture let the draw calls skip transparent glyph area. The level's sprite is shared by
 * successive runs, so each run sets the state it depends on.
 */
#include "ui/ui_font.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "foundation/config_manager.h"
#include "drawing/fast_sprite.h"
#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "data_readers/lua_data_file.h"
#include "drawing/render_system.h"
#include "drawing/sprite_manager.h"
#include "foundation/text_convert.h"
#include "drawing/texture.h"

namespace QN {

namespace {
const char* const kSource = "ui_font.cpp";

// Falls back to 1 so that fonts can be loaded and measured before a render system exists.
float workspaceScale() {
    RenderSystem* render = RenderSystem::getInstancePtr();
    return render != nullptr ? render->getWorkspaceScale() : 1.0f;
}

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// East Asian text may break after any wide character, but never before these marks.
bool breaksAnywhere() {
    ConfigManager* config = ConfigManager::getInstancePtr();
    if (config == nullptr) return false;
    const std::string& language = config->getCurrentLanguage();
    // The language must equal one of these strings exactly; anything longer or in mixed case
    // breaks at spaces and newlines only.
    for (const char* name : {"ja", "JA", "ko", "KO", "ch", "CH"}) {
        if (language == name) return true;
    }
    return false;
}

bool endsWord(char16_t c, char16_t next, bool eastAsian) {
    const bool space = c == 0x20 || c == 0x0A;
    if (!eastAsian) return space;
    if (next == 0x3001 || next == 0x3002 || next == 0xFF1F || next == 0xFF01) return false;
    // Codes up to 0xFF still break at spaces only, so Latin words inside East Asian text stay
    // whole. For U+65E5 followed by U+3002, the first does not end a word but U+3002 then does,
    // which keeps the mark on the same line.
    return space || c > 0xFF;
}

// The byte of a locked texel that holds its alpha, or -1 when every texel samples opaque
// (or the format cannot be read texel by texel).
int alphaByte(platform::DeviceFormat format, int* bytesPerTexel) {
    // The offsets follow the little-endian layout in memory: A8R8G8B8 is stored as B, G, R, A, and
    // A8L8 as L, A.
    switch (format) {
    case platform::DeviceFormat::A8R8G8B8:
        *bytesPerTexel = 4;
        return 3;
    case platform::DeviceFormat::A8L8:
        *bytesPerTexel = 2;
        return 1;
    default:
        return -1;
    }
}

// The part of a glyph's box whose pixels can get any ink: a texel that samples fully
// transparent fails the render system's alpha test (a reference of 1), and a bilinear
// sample takes the texels on either side of it, so the box keeps one texel around each
// inked texel, counting the texels just outside the box (on the atlas's edges both where
// wrapping and where clamping takes them).
UIFont::Glyph inkBox(const UIFont::Glyph& box, const uint8_t* bits, int pitch, int bytesPerTexel, int alpha, int width,
                     int height) {
    // A box reaching past the atlas keeps all of it (wrapped samples may come from anywhere).
    if (width <= 0 || height <= 0 ||
        !(box.x >= 0.0f && box.y >= 0.0f && box.width >= 0.0f && box.height >= 0.0f &&
          box.x + box.width <= static_cast<float>(width) && box.y + box.height <= static_cast<float>(height))) {
        // The test is written as a negation so that a NaN coordinate also ends here, before the
        // conversions to int below.
        return box;
    }
    const int x0 = static_cast<int>(std::floor(box.x));
    const int y0 = static_cast<int>(std::floor(box.y));
    const int x1 = static_cast<int>(std::ceil(box.x + box.width));
    const int y1 = static_cast<int>(std::ceil(box.y + box.height));
    const auto inked = [&](int x, int y) {
        // Each coordinate is tried both clamped and wrapped. In an atlas 256 wide, x = -1 reads
        // column 0 and column 255; adding the width before the second modulo keeps a negative x in
        // range.
        const int xs[2] = {std::clamp(x, 0, width - 1), ((x % width) + width) % width};
        const int ys[2] = {std::clamp(y, 0, height - 1), ((y % height) + height) % height};
        for (int ty : ys) {
            for (int tx : xs) {
                if (bits[static_cast<ptrdiff_t>(ty) * pitch + tx * bytesPerTexel + alpha] != 0) return true;
            }
        }
        return false;
    };
    // The bounds start inside out, so the first inked texel replaces all four, and right < left
    // afterwards means that none was found.
    int left = x1 + 1, right = x0 - 2, top = y1 + 1, bottom = y0 - 2;
    for (int y = y0 - 1; y <= y1; ++y) {
        for (int x = x0 - 1; x <= x1; ++x) {
            if (!inked(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    UIFont::Glyph ink;
    // The default glyph has width 0, which the draw calls take as nothing to draw.
    if (right < left) return ink;
    // One texel is kept on each side, and right + 2 is the far edge of the texel after the last
    // inked one. For a box from 10 to 18 with ink in texels 12 to 14, the result runs from 11 to
    // 16, a width of 5.
    ink.x = std::max(box.x, static_cast<float>(left - 1));
    ink.y = std::max(box.y, static_cast<float>(top - 1));
    ink.width = std::max(0.0f, std::min(box.x + box.width, static_cast<float>(right + 2)) - ink.x);
    ink.height = std::max(0.0f, std::min(box.y + box.height, static_cast<float>(bottom + 2)) - ink.y);
    return ink;
}

// Expects the table on top of the stack and leaves the stack as it was. A missing or non-numeric
// field reads as 0.
double numberAt(lua_State* L, int index) {
    lua_rawgeti(L, -1, index);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

// A glyph code: the low 16 bits of the number truncated. Numbers past the integers (and
// not a number, as 0) wrap the same way instead of converting out of range.
uint16_t glyphCode(double value) {
    // 65601.7 truncates to 65601 and wraps to 65; -1 becomes 65535. An infinity makes fmod return
    // NaN, the one value that differs from itself, and gives 0. The step through int32_t is needed
    // because converting a negative double straight to uint16_t is undefined.
    const double wrapped = std::fmod(std::trunc(value), 65536.0);
    return wrapped == wrapped ? static_cast<uint16_t>(static_cast<int32_t>(wrapped)) : 0;
}
}  // namespace

UIFont::UIFont(const char* name, const char* package)
    : mName(name != nullptr ? name : ""), mPackage(package != nullptr ? package : ""), mCodes(kCodeCount, kNoGlyph) {
    load();
}

UIFont::~UIFont() { releaseSprites(); }

// If the sprite manager is already gone, the pointers are simply dropped. Forgetting inkTexture
// makes inkOf read the texture again for the next sprite, even if a new one turns up at the same
// address.
void UIFont::releaseSprites() {
    SpriteManager<FastSprite>* sprites = SpriteManager<FastSprite>::getInstancePtr();
    for (Level& level : mLevels) {
        if (sprites != nullptr && level.sprite != nullptr) sprites->releaseSprite(level.sprite);
        level.sprite = nullptr;
        level.inkTexture = nullptr;
    }
}

void UIFont::load() {
    releaseSprites();
    mLevels.clear();
    LuaScript script;
    if (!script.load(mName.c_str(), mPackage.c_str())) {
        reportAssert("QN", formatString("Failed to load %s in %s package", mName.c_str(), mPackage.c_str()), kSource,
                     __LINE__);
    }
    for (int i = 0; i < kMaxLevels; ++i) {
        std::string image;
        script.getString(i == 0 ? "Image" : formatString("MIP%i", i).c_str(), &image);
        // An absent image takes no slot, so mLevels stays dense and an index into it need not
        // equal the MIP number.
        if (image.empty()) continue;
        Level level;
        level.image = image;
        level.package = mPackage;
        if (!script.getFloat(formatString("MIP%iScale", i).c_str(), &level.scale)) level.scale = 1.0f;
        mLevels.push_back(level);
    }
    selectLevel();

    lua_State* L = script.getLuaState();
    if (!script.openTable("CharList")) {
        reportAssert("QN",
                     formatString("Font %s in %s package: no table \"CharList\"", mName.c_str(), mPackage.c_str()),
                     kSource, __LINE__);
    }
    // The length of "CharList" fixes the record count for all levels, so one glyph index fits
    // every level's vector.
    mGlyphCount = lua_objlen(L, -1);
    script.closeTable();

    for (size_t n = 0; n < mLevels.size(); ++n) {
        Level& level = mLevels[n];
        // Filling with empty glyphs first means that a level with a shorter list still has a
        // record, of zero size, for each index.
        level.glyphs.assign(mGlyphCount, Glyph());
        const std::string list = n == 0 ? std::string("CharList") : formatString("CharList%i", static_cast<int>(n));
        if (!script.openTable(list.c_str())) reportAssert("QN", "Failed to open font CharList table!", kSource, __LINE__);
        // A further level's list longer than "CharList" has nowhere to put its extra entries.
        const size_t entries = lua_objlen(L, -1);
        for (size_t k = 0; k < entries && k < mGlyphCount; ++k) {
            // Lua lists count from 1, the records from 0.
            lua_rawgeti(L, -1, static_cast<int>(k + 1));
            if (!lua_istable(L, -1)) {
                reportAssert("QN",
                             formatString("Font %s in %s package: entry %zu of \"%s\" is not a table", mName.c_str(),
                                          mPackage.c_str(), k + 1, list.c_str()),
                             kSource, __LINE__);
            }
            const uint16_t code = glyphCode(numberAt(L, 1));
            // This code would also index one past the end of mCodes, which has 65535 entries.
            if (code == kNoGlyph) {
                reportAssert(
                    "QN",
                    formatString("Font %s in %s package: entry %zu of \"%s\" has the code 65535, which marks no glyph",
                                 mName.c_str(), mPackage.c_str(), k + 1, list.c_str()),
                    kSource, __LINE__);
            }
            Glyph& glyph = level.glyphs[k];
            glyph.x = static_cast<float>(numberAt(L, 2));
            glyph.y = static_cast<float>(numberAt(L, 3));
            glyph.width = static_cast<float>(numberAt(L, 4));
            glyph.height = static_cast<float>(numberAt(L, 5));
            // The code table is shared by all levels, so entry k has to stand for the same
            // character in every list. When a code occurs twice, the last entry read wins.
            mCodes[code] = static_cast<uint16_t>(k);
            // Takes the entry off the stack so that the list is on top again for the next one.
            lua_pop(L, 1);
        }
        script.closeTable();
    }

    // Level-0 metrics, with the first code that points at each record.
    if (mLevels.empty() || mGlyphCount == 0) return;
    size_t widest = 0;
    size_t tallest = 0;
    const std::vector<Glyph>& glyphs = mLevels[0].glyphs;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        // A strict comparison keeps the first record among equals.
        if (glyphs[k].width > glyphs[widest].width) widest = k;
        if (glyphs[k].height > glyphs[tallest].height) tallest = k;
    }
    mMaxWidth = glyphs[widest].width;
    mMaxHeight = glyphs[tallest].height;
    for (size_t code = 0; code < kCodeCount; ++code) {
        // kNoGlyph doubles as "not found yet", so only the lowest matching code is stored.
        if (mWidestCode == kNoGlyph && mCodes[code] == widest) mWidestCode = static_cast<uint16_t>(code);
        if (mTallestCode == kNoGlyph && mCodes[code] == tallest) mTallestCode = static_cast<uint16_t>(code);
    }
}

// Runs at load and again at the start of each drawn run, so a changed workspace scale takes effect
// with the next text. Only the chosen level keeps a sprite. With scales 1 and 0.5 and a workspace
// scale of 0.75, both are 0.25 away and the second is taken.
int UIFont::selectLevel() {
    if (mLevels.empty()) {
        mCurrentLevel = -1;
        return -1;
    }
    const float s = workspaceScale();
    int best = 0;
    for (int i = 1; i < static_cast<int>(mLevels.size()); ++i) {
        // A later level wins a tie.
        if (std::fabs(mLevels[static_cast<size_t>(i)].scale - s) <= std::fabs(mLevels[static_cast<size_t>(best)].scale - s)) {
            best = i;
        }
    }
    SpriteManager<FastSprite>* sprites = SpriteManager<FastSprite>::getInstancePtr();
    for (int i = 0; i < static_cast<int>(mLevels.size()); ++i) {
        Level& level = mLevels[static_cast<size_t>(i)];
        if (i == best) {
            // A sprite that could not be made earlier is tried again here on each call.
            if (level.sprite == nullptr && sprites != nullptr) {
                level.sprite = sprites->createSprite(level.image.c_str(), level.package.c_str());
            }
        } else if (level.sprite != nullptr) {
            if (sprites != nullptr) sprites->releaseSprite(level.sprite);
            level.sprite = nullptr;
            level.inkTexture = nullptr;
        }
    }
    mCurrentLevel = best;
    return best;
}

const UIFont::Glyph* UIFont::getGlyph(uint32_t character, int level) const {
    // This check has to precede the table access: 65535 itself is already past the end of mCodes.
    if (character >= kCodeCount) return nullptr;
    if (level < 0 || level >= static_cast<int>(mLevels.size())) return nullptr;
    const uint16_t index = mCodes[character];
    const std::vector<Glyph>& glyphs = mLevels[static_cast<size_t>(level)].glyphs;
    if (index == kNoGlyph || index >= glyphs.size()) return nullptr;
    // The pointer leads into the level's own vector. Run::inkOf relies on that, since it recovers
    // the glyph's index from the address, so a copy of the glyph must not be passed to it.
    return &glyphs[index];
}

// Halves of a pair above U+FFFF are never looked up, so such a character is skipped
// whole instead of showing whatever glyphs its halves happen to map to.
const UIFont::Glyph* UIFont::lookup(char16_t character, int level) const {
    return isSurrogate(character) ? nullptr : getGlyph(character, level);
}

float UIFont::getCharHeight(uint32_t character, int level) const {
    const Glyph* glyph = getGlyph(character, level);
    return glyph != nullptr ? glyph->height : 0.0f;
}

// The bare glyph width at level 0, without the spacing that getTextWidth adds.
float UIFont::getCharAdvance(uint32_t character) const {
    const Glyph* glyph = getGlyph(character, 0);
    return glyph != nullptr ? glyph->width : 0.0f;
}

float UIFont::getTextWidth(const char16_t* begin, const char16_t* end, float xcoeff) const {
    float width = 0.0f;
    for (const char16_t* p = begin; p < end; ++p) {
        const Glyph* glyph = lookup(*p, 0);
        // Spacing is added after every glyph, the last one included, just as layOutGlyphs moves
        // its pen. With xcoeff 0.2, three glyphs 10 wide measure 3 * (5 * 0.2 + 10) = 33.
        // Characters without a glyph add nothing, not even spacing.
        if (glyph != nullptr) width += kSpacingUnit * xcoeff + glyph->width;
    }
    return width;
}

float UIFont::getTextWidth(const std::u16string& text, float xcoeff) const {
    return getTextWidth(text.data(), text.data() + text.size(), xcoeff);
}

float UIFont::getTextWidth(const std::string& text, float xcoeff) const {
    return getTextWidth(utf8ToUtf16(text.data(), text.data() + text.size()), xcoeff);
}

float UIFont::getLineHeight(float ycoeff) const {
    // The height comes from the first record of level 0, not from the tallest glyph, so the order
    // of "CharList" affects line spacing.
    const float glyph0 = !mLevels.empty() && mGlyphCount > 0 ? mLevels[0].glyphs[0].height : 0.0f;
    return kSpacingUnit * ycoeff + glyph0;
}

float UIFont::getTextHeight(int lines, float ycoeff) const {
    const float line = getLineHeight(ycoeff);
    // Several lines drop the spacing after the last one, while a single line keeps it. With ycoeff
    // 1 and a glyph height of 20, one line is 25 high and three are 3 * 25 - 5 = 70.
    return lines < 2 ? line : static_cast<float>(lines) * line - kSpacingUnit * ycoeff;
}

// Greedy wrapping: each completed word is measured together with the line so far, then kept, or
// moved to a new line. The caller's array must hold kMaxLines entries, and first and last are both
// inclusive. With glyphs and spaces 10 wide, no spacing and a box of 55, "aa bb cc" first keeps
// "aa " (30), moves "bb " down because "aa bb " is 60, then takes "bb cc" at 50, giving two lines.
int UIFont::layout(const char16_t* text, size_t length, bool wordWrap, float boxWidth, float xcoeff,
                   Line* lines) const {
    if (length > kMaxTextLength) length = kMaxTextLength;
    if (length == 0) return 0;
    if (!wordWrap) {
        // Without wrapping, a newline does not start a line; the whole text is one line.
        lines[0] = Line{0, static_cast<uint16_t>(length - 1), getTextWidth(text, text + length, xcoeff)};
        return 1;
    }
    const bool eastAsian = breaksAnywhere();
    int current = 0;
    int words = 0;
    lines[0] = Line{0, 0, 0.0f};
    for (size_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        const char16_t d = i + 1 < length ? text[i + 1] : 0;
        const bool last = i + 1 == length;
        // The last character always completes a word, so the tail of the text is never left
        // unmeasured.
        if (!last && !endsWord(c, d, eastAsian)) continue;
        ++words;
        Line& line = lines[current];
        // Measured afresh from the start of the line, trailing space included. A width exactly
        // equal to the box counts as too wide.
        const float w = getTextWidth(text + line.first, text + i + 1, xcoeff);
        bool close = false;
        if (w < boxWidth) {
            line.last = static_cast<uint16_t>(i);
            line.width = w;
            close = c == 0x0A;
        } else if (words == 1) {
            // The first word of a line has nowhere better to go, so it stays whole and may stick
            // out of the box.
            line.last = static_cast<uint16_t>(i);
            line.width = w;
            close = true;
        } else {
            // The word moves down to a line of its own.
            const uint16_t start = static_cast<uint16_t>(line.last + 1);
            if (current + 1 >= kMaxLines) return kMaxLines;
            ++current;
            // The moved word is not compared with the box here. If it is too wide, it overflows
            // alone, because the next word finds words at 2 and moves down in turn.
            lines[current] = Line{start, static_cast<uint16_t>(i), getTextWidth(text + start, text + i + 1, xcoeff)};
            words = 1;
            close = c == 0x0A;
        }
        if (close) {
            // Extra lines past the table are dropped.
            if (current + 1 >= kMaxLines || last) return current + 1;
            ++current;
            // A placeholder until the first word is completed; words restarts at 0 so that this
            // word is recognised as the line's first.
            lines[current] = Line{static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 1), 0.0f};
            words = 0;
        }
    }
    return words > 0 ? current + 1 : current;
}

float UIFont::snap(float value, float scale) {
    const float scaled = value * scale;
    const float magnitude = std::fabs(scaled);
    float whole = std::floor(magnitude);
    if (magnitude - whole > 0.5f) whole += 1.0f;
    return (scaled < 0.0f ? -whole : whole) / scale;
}

// The one walk behind both drawing and measuring, so the two cannot drift apart. Offsets are
// relative to the text's origin and use level-0 sizes whichever level is drawn, which keeps the
// layout the same when the level changes.
template <typename Emit>
void UIFont::layOutGlyphs(const std::u16string& text, bool wordWrap, float boxWidth, float boxHeight, int halign,
                          int valign, float xcoeff, float ycoeff, int maxChar, int level, Emit emit) const {
    Line lines[kMaxLines];
    const int count = layout(text.data(), text.size(), wordWrap, boxWidth, xcoeff, lines);
    if (count == 0) return;
    const float lineHeight = getLineHeight(ycoeff);
    const float textHeight = getTextHeight(count, ycoeff);
    // 1 centres, 2 aligns to the far edge and any other value to the near edge. Text taller than
    // its box gets a negative offset and spills over.
    const float voffset = valign == 1 ? (boxHeight - textHeight) / 2.0f : valign == 2 ? boxHeight - textHeight : 0.0f;
    float lineY = 0.0f;
    int drawn = 0;
    for (int n = 0; n < count; ++n) {
        const Line& line = lines[n];
        const float hoffset = halign == 1 ? (boxWidth - line.width) / 2.0f : halign == 2 ? boxWidth - line.width : 0.0f;
        float pen = 0.0f;
        for (size_t i = line.first; i <= line.last && i < text.size(); ++i) {
            // The limit counts emitted glyphs across all lines, and zero or less means no limit.
            // Lines were laid out from the full text, so raising maxChar step by step does not
            // shift the glyphs already shown.
            if (maxChar > 0 && drawn >= maxChar) return;
            const Glyph* g0 = lookup(text[i], 0);
            const Glyph* gs = level == 0 ? g0 : lookup(text[i], level);
            // A character missing from either level is skipped without moving the pen or using up
            // the limit.
            if (g0 == nullptr || gs == nullptr) continue;
            emit(Vector2<float>(hoffset + pen, voffset + lineY), *g0, *gs);
            // Must match the sum in getTextWidth, or centred and right-aligned lines would be off.
            pen += kSpacingUnit * xcoeff + g0->width;
            ++drawn;
        }
        lineY += lineHeight;
    }
}

const std::vector<UIFont::Glyph>* UIFont::inkOf(Level& level) {
    Texture* texture = level.sprite != nullptr ? level.sprite->getTexture(0) : nullptr;
    platform::DeviceTexture* handle = texture != nullptr && texture->isReady() ? texture->getHandle() : nullptr;
    // The texture may not be uploaded yet. Nothing is cached in that case, so the next run asks
    // again.
    if (handle == nullptr) return nullptr;
    if (level.inkTexture != handle) {
        // Recorded before the read is attempted, so an unreadable format or a failed lock is not
        // retried on every draw of the same texture.
        level.inkTexture = handle;
        level.ink.clear();
        int bytesPerTexel = 0;
        const int alpha = alphaByte(handle->getFormat(), &bytesPerTexel);
        platform::LockedRect locked;
        if (alpha >= 0 && handle->lockRect(0, locked, platform::LOCK_READONLY) == platform::DeviceResult::Ok) {
            if (locked.bits != nullptr) {
                level.ink.reserve(level.glyphs.size());
                for (const Glyph& glyph : level.glyphs) {
                    // Exactly one box per glyph, in the same order, because Run::inkOf uses the
                    // glyph's index for this vector.
                    level.ink.push_back(inkBox(glyph, locked.bits, locked.pitch, bytesPerTexel, alpha,
                                               handle->getWidth(), handle->getHeight()));
                }
            }
            handle->unlockRect(0);
        }
    }
    // Null tells the callers to draw whole glyph boxes.
    return level.ink.empty() ? nullptr : &level.ink;
}

UIFont::Run UIFont::startRun(const std::u16string& text, bool clip, const Rect& clipRect) {
    Run run;
    if (text.empty() || mColor.getAlpha() == 0) return run;
    // Comes before the sprite is fetched, since it may create this level's sprite and release
    // another's.
    const int index = selectLevel();
    if (index < 0) return run;
    Level& level = mLevels[static_cast<size_t>(index)];
    FastSprite* sprite = level.sprite;
    if (sprite == nullptr) return run;
    run.ink = inkOf(level);
    // The level image may have been loaded after its sprite was made.
    sprite->updateTexelScale();
    sprite->setColor(mColor);
    // The clip is the same for the whole run.
    sprite->setClipEnabled(clip);
    if (clip) sprite->setClipRect(clipRect);
    // Set only once everything has succeeded: each early return leaves level null, which is how
    // callers know to draw nothing.
    run.level = &level;
    run.index = index;
    return run;
}

void UIFont::drawText(const Vector2<float>& position, const std::u16string& text, bool wordWrap, float boxWidth,
                      float boxHeight, int halign, int valign, float xcoeff, float ycoeff, bool clip,
                      const Rect& clipRect, bool pixelSnap, int maxChar) {
    const Run run = startRun(text, clip, clipRect);
    if (run.level == nullptr) return;
    FastSprite* sprite = run.level->sprite;
    const float scale = workspaceScale();
    layOutGlyphs(text, wordWrap, boxWidth, boxHeight, halign, valign, xcoeff, ycoeff, maxChar, run.index,
                 [&](const Vector2<float>& offset, const Glyph& g0, const Glyph& gs) {
                     Vector2<float> at(position.x + offset.x, position.y + offset.y);
                     // Snaps the corner of the whole glyph before the move to its inked part, so
                     // trimming does not change where the glyph lands.
                     if (pixelSnap) at = Vector2<float>(snap(at.x, scale), snap(at.y, scale));
                     Glyph part = gs;
                     Vector2<float> size(g0.width, g0.height);
                     if (const Glyph* inked = run.inkOf(gs)) {
                         // Only the glyph's inked part: the rest of its box would be
                         // rasterised and shaded to change no pixel.
                         part = *inked;
                         // Leaves only the callback; the walk goes on and the pen still advances
                         // past this glyph.
                         if (part.width <= 0.0f || part.height <= 0.0f) return;
                         // Converts the level's texels to level-0 units. With g0 20 wide and gs 40
                         // wide, sx is 0.5: ink that begins 4 texels in shifts by 2, and 30 inked
                         // texels are drawn 15 wide.
                         const float sx = gs.width != 0.0f ? g0.width / gs.width : 0.0f;
                         const float sy = gs.height != 0.0f ? g0.height / gs.height : 0.0f;
                         at = Vector2<float>(at.x + (part.x - gs.x) * sx, at.y + (part.y - gs.y) * sy);
                         size = Vector2<float>(part.width * sx, part.height * sy);
                     }
                     sprite->setSize(size);
                     sprite->setFrameRect(Rect(part.x, part.y, part.x + part.width, part.y + part.height), 0);
                     sprite->setPosition(at);
                     sprite->render();
                 });
}

void UIFont::drawText(const Vector2<float>& position, const std::string& text, bool wordWrap, float boxWidth,
                      float boxHeight, int halign, int valign, float xcoeff, float ycoeff, bool clip,
                      const Rect& clipRect, bool pixelSnap, int maxChar) {
    drawText(position, utf8ToUtf16(text.data(), text.data() + text.size()), wordWrap, boxWidth, boxHeight, halign,
             valign, xcoeff, ycoeff, clip, clipRect, pixelSnap, maxChar);
}

void UIFont::drawTextTransformed(const Matrix3& matrix, const std::u16string& text, bool wordWrap,
                                 const Vector2<float>& boxSize, int halign, int valign, float xcoeff, float ycoeff,
                                 bool clip, const Rect& clipRect, bool pixelSnap, int maxChar) {
    const Run run = startRun(text, clip, clipRect);
    if (run.level == nullptr) return;
    FastSprite* sprite = run.level->sprite;
    const float levelScale = run.level->scale;
    // Clears the position that drawText leaves on the shared sprite; here the matrix alone places
    // each glyph.
    sprite->setPosition(Vector2<float>(0.0f, 0.0f));
    sprite->setRotationCenter(Vector2<float>(0.0f, 0.0f));
    sprite->setAngle(0.0f);
    const float scale = workspaceScale();
    // Truncates towards zero where snap rounds: at scale 1, 2.75 becomes 2 here and 3 there.
    const auto cut = [scale](float v) { return std::trunc(v * scale) / scale; };
    // The glyphs turn, scale and shear with the matrix; each has its own translation.
    Matrix3 local = matrix;
    const Vector2<float> origin = matrix.getTranslation();
    layOutGlyphs(text, wordWrap, boxSize.x, boxSize.y, halign, valign, xcoeff, ycoeff, maxChar, run.index,
                 [&](const Vector2<float>& offset, const Glyph&, const Glyph& gs) {
                     // A glyph without ink changes no pixel.
                     const Glyph* inked = run.inkOf(gs);
                     // Ink only decides whether to skip the glyph. One that has any ink is drawn
                     // with its whole box.
                     if (inked != nullptr && inked->width <= 0.0f) return;
                     // The offset is multiplied as a row vector, so matrix[0] and matrix[1] are
                     // the images of the x and y axes and matrix[2] holds the translation.
                     Vector2<float> at(origin.x + matrix[0][0] * offset.x + matrix[1][0] * offset.y,
                                       origin.y + matrix[0][1] * offset.x + matrix[1][1] * offset.y);
                     if (pixelSnap) at = Vector2<float>(cut(at.x), cut(at.y));
                     local[2][0] = at.x;
                     local[2][1] = at.y;
                     // Dividing by the level's scale brings its texels to layout units: 40 texels
                     // at scale 2 are drawn 20 wide.
                     Vector2<float> size(gs.width / levelScale, gs.height / levelScale);
                     if (pixelSnap && levelScale != 1.0f) size = Vector2<float>(cut(size.x), cut(size.y));
                     sprite->setSize(size);
                     sprite->setFrameRect(Rect(gs.x, gs.y, gs.x + gs.width, gs.y + gs.height), 0);
                     sprite->renderTransformed(local);
                 });
}

// Measures with level 0 and touches no sprite, so it can be called without drawing. It joins whole
// glyph boxes, including their transparent margins.
Rect UIFont::getTextRect(const Vector2<float>& position, const std::u16string& text, bool wordWrap, float boxWidth,
                         float boxHeight, int halign, int valign, float xcoeff, float ycoeff, bool pixelSnap,
                         int maxChar) const {
    // Starts as an empty rectangle at the position, so that point is always inside the result,
    // even when alignment puts the text elsewhere.
    Rect rect(position.x, position.y, position.x, position.y);
    if (mLevels.empty()) return rect;
    const float scale = workspaceScale();
    layOutGlyphs(text, wordWrap, boxWidth, boxHeight, halign, valign, xcoeff, ycoeff, maxChar, 0,
                 [&](const Vector2<float>& offset, const Glyph& g0, const Glyph&) {
                     Vector2<float> at(position.x + offset.x, position.y + offset.y);
                     // The same snapping as in drawText, so the rectangle fits the text as drawn.
                     if (pixelSnap) at = Vector2<float>(snap(at.x, scale), snap(at.y, scale));
                     rect.left = std::min(rect.left, at.x);
                     rect.top = std::min(rect.top, at.y);
                     rect.right = std::max(rect.right, at.x + g0.width);
                     rect.bottom = std::max(rect.bottom, at.y + g0.height);
                 });
    return rect;
}

void FontPreset::drawText(const Vector2<float>& position, const std::u16string& text, float boxWidth,
                          float boxHeight, bool clip, const Rect& clipRect, bool pixelSnap, int maxChar) const {
    // A preset without a font draws nothing.
    if (font == nullptr) return;
    font->drawText(position, text, wordWrap, boxWidth, boxHeight, halign, valign, xcoeff, ycoeff, clip, clipRect,
                   pixelSnap, maxChar);
}

}  // namespace QN
