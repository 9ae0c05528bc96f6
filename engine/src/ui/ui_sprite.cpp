/*
 * Draws a fast sprite as a widget. Each render multiplies a remembered base colour by the widget's
 * colour, hands clip, offset and scale to the sprite, draws it and restores its position. The base
 * colour is taken at construction or replacement because rendering overwrites the sprite's own
 * colour.
 */
#include "ui/ui_sprite.h"

#include <algorithm>

#include "drawing/fast_sprite.h"
#include "drawing/sprite_manager.h"
#include "ui/ui_manager.h"

namespace QN {

namespace {

// Owned sprites belong to the fast-sprite manager's list; once the manager is gone it
// has deleted them itself.
void releaseOwned(FastSprite* sprite) {
    if (auto* manager = SpriteManager<FastSprite>::getInstancePtr()) manager->releaseSprite(sprite);
}

float unit(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

UISprite::UISprite(const std::string& name, FastSprite* sprite, UIWidget* parent, bool ownsSprite)
    : UIWidget(name, parent), mSprite(sprite), mOwnsSprite(ownsSprite ? 1 : 0) {
    if (mSprite != nullptr) {
        mSize = mSprite->getSize();
        mBaseColor = mSprite->getColor();
    }
}

UISprite::~UISprite() {
    if (mOwnsSprite && mSprite != nullptr) releaseOwned(mSprite);
}

void UISprite::setSprite(FastSprite* sprite, bool owns) {
    if (mOwnsSprite && mSprite != nullptr && sprite != mSprite) releaseOwned(mSprite);
    // Passing the sprite already held keeps the old base and changes just the ownership flag,
    // because its present colour may already carry the tint of an earlier render.
    if (sprite != nullptr && sprite != mSprite) mBaseColor = sprite->getColor();
    mSprite = sprite;
    mOwnsSprite = owns ? 1 : 0;
}

void UISprite::load(LuaScript& script) {
    UIManager::applyWidgetProperties(script, this);
    UIManager::applySpriteProperties(script, this);
}

void UISprite::onRender() {
    if (mSprite == nullptr) return;
    // Drawn from the base colour every frame, so the tint never accumulates.
    mSprite->setColor(Color(unit(mBaseColor.getRedF() * mColor.getRedF()), unit(mBaseColor.getGreenF() * mColor.getGreenF()),
                            unit(mBaseColor.getBlueF() * mColor.getBlueF()), unit(mColor.getAlphaF() * mAlpha)));
    mSprite->setClipEnabled(mClipEnabled != 0);
    if (mClipEnabled) mSprite->setClipRect(mClipRect);
    const Vector2<float> own = mSprite->getPosition();
    // The sprite's own position is its offset inside the widget, so it is restored after drawing;
    // otherwise the absolute position would be added again each frame.
    mSprite->setPosition(own + getAbsolutePosition());
    mSprite->setScale(mScale);
    mSprite->render();
    mSprite->setPosition(own);
}

}  // namespace QN
