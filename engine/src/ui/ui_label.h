#pragma once

#include <string>

#include "ui/ui_widget.h"

namespace QN {

class UIFont;
struct FontPreset;

// A wide text drawn with a UI font in the box of the widget size. It never consumes
// events. Without a colour it draws fully transparent text.
class UILabel : public UIWidget {
public:
    UILabel(const std::string& name, UIWidget* parent) : UIWidget(name, parent) {}
    ~UILabel() override;

    int getType() const override { return kTypeLabel; }
    int processMessage(uint32_t /*code*/) override { return 0; }
    void onRender() override;
    void load(LuaScript& script) override;

    // "#key" (longer than the '#') is a translation key; other texts are widened.
    void setText(const std::string& text);
    void setWideText(const std::u16string& text) { mText = text; }
    const std::u16string& getText() const { return mText; }

    void setHAlign(int align) { mHAlign = align; }
    int getHAlign() const { return mHAlign; }
    void setVAlign(int align) { mVAlign = align; }
    int getVAlign() const { return mVAlign; }
    void setWordWrap(bool wrap) { mWordWrap = wrap ? 1 : 0; }
    bool getWordWrap() const { return mWordWrap != 0; }
    void setXCoeff(float value) { mXCoeff = value; }
    float getXCoeff() const { return mXCoeff; }
    void setYCoeff(float value) { mYCoeff = value; }
    float getYCoeff() const { return mYCoeff; }
    void setPixelPrecision(bool snap) { mPixelPrecision = snap ? 1 : 0; }
    bool getPixelPrecision() const { return mPixelPrecision != 0; }
    void setTextColor(const Color& color) { mTextColor = color; }
    const Color& getTextColor() const { return mTextColor; }
    UIFont* getFont() const { return mFont; }
    // Takes one reference of the font; the one held before is given back.
    void setFont(UIFont* font);
    void applyFontPreset(const FontPreset& preset);

private:
    UIFont* mFont = nullptr;
    std::u16string mText;
    int mHAlign = 0;
    int mVAlign = 0;
    uint8_t mWordWrap = 0;
    float mXCoeff = 0.0f;
    float mYCoeff = 0.0f;
    uint8_t mPixelPrecision = 1;
    Color mTextColor;
};

}  // namespace QN
