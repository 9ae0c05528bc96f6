#pragma once

#include "ui/ui_widget.h"

namespace QN {

class FastSprite;

// One fast sprite in the widget tree. The sprite's own position is an offset inside the
// widget; its colour is a base that the widget colour and alpha multiply when drawn.
class UISprite : public UIWidget {
public:
    UISprite(const std::string& name, FastSprite* sprite, UIWidget* parent, bool ownsSprite);
    ~UISprite() override;

    Vector2<float> getSize() const override { return mSize * mScale; }
    int getType() const override { return kTypeSprite; }
    void onRender() override;
    void load(LuaScript& script) override;

    // An owned present sprite that is replaced goes back to the fast-sprite manager.
    void setSprite(FastSprite* sprite, bool owns);
    FastSprite* getSprite() const { return mSprite; }
    bool ownsSprite() const { return mOwnsSprite != 0; }
    const Vector2<float>& getScale() const { return mScale; }
    void setScale(const Vector2<float>& scale) { mScale = scale; }
    Vector2<float>* scaleTarget() { return &mScale; }
    // The sprite's colour before the widget's look is applied.
    const Color& getBaseColor() const { return mBaseColor; }
    void setBaseColor(const Color& color) { mBaseColor = color; }

private:
    FastSprite* mSprite;
    uint8_t mOwnsSprite;
    Vector2<float> mScale{1.0f, 1.0f};
    Color mBaseColor{255, 255, 255, 255};
};

}  // namespace QN
