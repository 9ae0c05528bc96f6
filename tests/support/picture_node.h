#pragma once

#include "scene/scene_node.h"
#include "sprite.h"

namespace scenetest {

// A plain node whose picture is a sprite at the node's world position, drawn with the
// scene's camera.
class PictureNode : public SG::ISceneNode {
public:
    PictureNode(QN::Texture* texture, const QN::Vector2<float>& size) {
        mSprite.initWithTexture(texture);
        mSprite.setSize(size);
    }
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
