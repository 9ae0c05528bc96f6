/*
 * Holds a text, its layout settings and one font reference, and passes them to the font when
 * drawn. A caller of setFont must bring a reference of its own, which giveBack later returns.
 */
#include "ui/ui_label.h"

#include <cmath>

#include "foundation/text_convert.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"

namespace QN {

namespace {

void giveBack(UIFont* font) {
    if (font == nullptr) return;
    if (UIFontManager* fonts = UIFontManager::getInstancePtr()) fonts->releaseFont(font);
}

}  // namespace

UILabel::~UILabel() { giveBack(mFont); }

void UILabel::setFont(UIFont* font) {
    // The caller's reference becomes the label's.
    if (font == mFont) {
        // The label already holds one reference to this font, so the second is surplus; a count of
        // 2 drops back to 1.
        giveBack(font);
        return;
    }
    giveBack(mFont);
    mFont = font;
}

void UILabel::setText(const std::string& text) {
    if (text.size() > 1 && text[0] == '#') {
        TextManager* texts = TextManager::getInstancePtr();
        mText = texts != nullptr ? texts->getText(text.substr(1)) : std::u16string(u"!ERROR!");
    } else {
        mText = toWideString(text);
    }
}

void UILabel::applyFontPreset(const FontPreset& preset) {
    mHAlign = preset.halign;
    mVAlign = preset.valign;
    mWordWrap = preset.wordWrap ? 1 : 0;
    mXCoeff = preset.xcoeff;
    mYCoeff = preset.ycoeff;
    mTextColor = preset.color;
    if (preset.font != nullptr) {
        // setFont below takes a reference over while the preset keeps its own, so one more is
        // needed first.
        if (UIFontManager* fonts = UIFontManager::getInstancePtr()) fonts->addRef(preset.font);
    }
    setFont(preset.font);
}

void UILabel::load(LuaScript& script) {
    UIManager::applyWidgetProperties(script, this);
    UIManager::applyLabelProperties(script, this);
}

void UILabel::onRender() {
    if (mFont == nullptr || mText.empty()) return;
    Color color = mTextColor;
    // The fade goes into a copy and is cut to a whole number: alpha 255 at 0.5 gives 127.
    color.set(color.getRed(), color.getGreen(), color.getBlue(),
              static_cast<uint8_t>(std::trunc(static_cast<float>(mTextColor.getAlpha()) * mAlpha)));
    // The font may be shared with other labels, so its colour is set right before drawing.
    mFont->setColor(color);
    mFont->drawText(getAbsolutePosition(), mText, mWordWrap != 0, mSize.x, mSize.y, mHAlign, mVAlign, mXCoeff, mYCoeff,
                    mClipEnabled != 0, mClipRect, mPixelPrecision != 0, 0);
}

}  // namespace QN
