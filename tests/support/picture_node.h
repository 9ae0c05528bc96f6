#pragma once

#include "scene/scene_node.h"
#include "drawing/sprite.h"

namespace scenetest {

// A plain node whose picture is a sprite at the node's world position, drawn with the
// scene's camera. Without a texture the picture is a rectangle of the sprite's colour.
class PictureNode : public SG::ISceneNode {
public:
    PictureNode(QN::Texture* texture, const QN::Vector2<float>& size) {
        mSprite.initWithTexture(texture);
        mSprite.setSize(size);
    }
    void setColor(const QN::Color& color) { mSprite.setColor(color); }
    void render() override {
        if (!mEnabled) return;
        applyCamera();
        mSprite.setPosition(mWorldPosition);
        mSprite.render();
    }

private:
    QN::Sprite mSprite;
};

}  // namespace scenetest
