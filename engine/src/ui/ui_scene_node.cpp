#include "ui/ui_scene_node.h"

#include <algorithm>
#include <deque>

#include "scene/scene_node.h"
#include "ui/ui_state.h"

namespace QN {

UISceneNode::UISceneNode(const std::string& name, SG::ISceneNode* node, UIWidget* parent, bool ownsNode)
    : UIWidget(name, parent), mNode(node), mOwnsNode(ownsNode ? 1 : 0) {
    if (mNode == nullptr) return;
    mSize = mNode->getSize();
    // A scene file's root has no key frames of its own: the whole tree plays.
    mNode->play(true);
}

UISceneNode::~UISceneNode() {
    if (mOwnsNode) delete mNode;
}

void UISceneNode::setScale(float x, float y) {
    if (mNode == nullptr) return;
    mNode->setScaleX(x);
    mNode->setScaleY(y);
}

bool UISceneNode::hitTest(const Vector2<float>& point) {
    if (mNode == nullptr || mNotSelectable || !mNode->isEnabled()) return false;
    if (mClipEnabled && !mClipRect.contains(point)) return false;
    // The scene's own test works on whole workspace units.
    return mNode->hitTest(static_cast<float>(static_cast<int>(point.x)), static_cast<float>(static_cast<int>(point.y)),
                          false);
}

void UISceneNode::setVisible(bool visible) {
    UIWidget::setVisible(visible);
    if (mNode != nullptr) mNode->setEnabled(visible);
}

void UISceneNode::onUpdate(float dt) {
    if (mNode == nullptr) return;
    const Color& colour = mNode->getColor();
    mNode->setColor(colour.getRedF(), colour.getGreenF(), colour.getBlueF(), std::clamp(mAlpha, 0.0f, 1.0f));
    if (mOwnsNode) {
        mNode->setPosition(getAbsolutePosition());
        mNode->update(dt);
        return;
    }
    // The owner's scene advances the time; only the transforms see the state offset, and
    // the node keeps its own place for that scene.
    const Vector2<float> own = mNode->getPosition();
    mNode->setPosition(own + mOffset);
    mNode->update(0.0f);
    mNode->setPosition(own);
}

void UISceneNode::onRender() {
    if (mNode != nullptr && mOwnsNode) mNode->renderTree();
}

void UISceneNode::onStateChanged(UIState* newState) {
    if (mNode != nullptr && newState != nullptr) mNode->playMarkerIfPresent(newState->getName(), true);
}

SG::ISceneNode* findWindowScene(const UIWidget* window) {
    if (window == nullptr) return nullptr;
    std::deque<const UIWidget*> queue{window};
    while (!queue.empty()) {
        const UIWidget* widget = queue.front();
        queue.pop_front();
        if (widget->getType() == UIWidget::kTypeSceneNode) {
            if (SG::ISceneNode* node = static_cast<const UISceneNode*>(widget)->getNode()) return node;
        }
        for (const UIWidget* child : widget->getChildren()) queue.push_back(child);
    }
    return nullptr;
}

}  // namespace QN
