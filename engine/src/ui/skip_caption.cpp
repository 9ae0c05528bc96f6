/*
 * Prepares, places and draws the caption for its owners, which keep the preset, text and size
 * between calls. loadSkipCaption comes first: its width feeds skipCaptionLeft, and its size feeds
 * the hover test and the drawing. The hover result picks the colour that is handed to
 * drawSkipCaption.
 */
#include "ui/skip_caption.h"

#include "data_readers/xml_data_reader.h"
#include "foundation/config_manager.h"
#include "foundation/rect.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"

namespace QN {

Vector2<float> loadSkipCaption(XmlDataReader& reader, FontPreset* preset, std::u16string* text) {
    std::string presetFile;
    std::string presetTable;
    reader.getString("fontPresetFile", &presetFile);
    reader.getString("fontPresetTable", &presetTable);
    UIFontManager* fonts = UIFontManager::getInstancePtr();
    if (fonts != nullptr) fonts->loadFontPreset(presetFile.c_str(), presetTable.c_str(), preset);
    // Set after the load, so that an alignment from the preset table does not stay in force.
    preset->halign = 0;
    preset->valign = 0;
    const TextManager* texts = TextManager::getInstancePtr();
    *text = texts != nullptr ? texts->getText("SKIP") : u"!ERROR!";
    if (preset->font == nullptr) return Vector2<float>(0.0f, 0.0f);
    return Vector2<float>(preset->font->getTextWidth(*text, preset->xcoeff), preset->font->getCharHeight('A'));
}

float skipCaptionLeft(float width) {
    Vector2<float> size;
    Vector2<float> offset;
    float scale = 1.0f;
    // Without a platform the offset stays 0 and the scale 1, so the division below leaves the
    // position unmoved.
    if (ConfigManager::getInstancePtr() != nullptr && ConfigManager::getInstance()->getCurrentPlatform() != nullptr) {
        getWorkspaceViewport(&size, &offset, &scale);
    }
    // In a workspace 1024 wide, a caption of 60 with offset 20 and scale 2 starts at 1024 - 64 -
    // 60 + 10 = 910.
    return getWorkspaceResolution().x - kSkipCaptionMargin - width + offset.x / scale;
}

bool isOverSkipCaption(const Vector2<float>& position, const Vector2<float>& size, const Vector2<float>& point) {
    const Vector2<float> corner = position + size;
    // A caption measured as (0, 0) for lack of a font can never be hit, as no point lies strictly
    // between equal edges.
    return position.x < point.x && point.x < corner.x && position.y < point.y && point.y < corner.y;
}

Color skipCaptionColor(const FontPreset& preset, bool hovered) {
    return hovered ? preset.color * Color(0.85f, 0.85f, 0.85f, 0.85f) : preset.color;
}

void drawSkipCaption(const FontPreset& preset, const Color& color, const Vector2<float>& position,
                     const std::u16string& text, const Vector2<float>& size) {
    if (preset.font == nullptr) return;
    preset.font->setColor(color);
    preset.drawText(position, text, size.x, size.y, false, Rect(), true, -1);
}

}  // namespace QN
