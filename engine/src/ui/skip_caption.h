// The "SKIP" caption that movies and cut scenes show at the top right: both read it from the
// same keys, measure it in its preset's font and darken it while the pointer is over it.
#pragma once

#include <string>

#include "foundation/color.h"
#include "foundation/vector2.h"
#include "ui/ui_font.h"

namespace QN {

class XmlDataReader;

constexpr float kSkipCaptionMargin = 64.0f;

// Loads the preset named by "fontPresetFile" and "fontPresetTable" in the reader's current
// element, aligned top left (the caption is placed by its own position), and the caption
// text, the translation of "SKIP". Returns the text's size in the preset's font: its width
// and the height of 'A'; (0, 0) without a font.
Vector2<float> loadSkipCaption(XmlDataReader& reader, FontPreset* preset, std::u16string* text);

// kSkipCaptionMargin in from the workspace's right edge, moved by the window's horizontal
// letterbox offset in workspace units.
float skipCaptionLeft(float width);

// Strictly inside the caption's box: its edges do not count.
bool isOverSkipCaption(const Vector2<float>& position, const Vector2<float>& size, const Vector2<float>& point);

// The preset's colour, 0.85 of every channel while the pointer is over the caption.
Color skipCaptionColor(const FontPreset& preset, bool hovered);

// In the given colour at its place; nothing without a font.
void drawSkipCaption(const FontPreset& preset, const Color& color, const Vector2<float>& position,
                     const std::u16string& text, const Vector2<float>& size);

}  // namespace QN
