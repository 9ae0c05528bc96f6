// What the zooming screens share: their scenes and scene-node windows follow the zoom.
#pragma once

#include "foundation/matrix3.h"
#include "scene/scene_node.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_widget.h"

namespace HOG {

// Placed at the zoom's translation and scaled by it.
inline void followZoom(SG::ISceneNode* node, const QN::Matrix3& zoom) {
    if (node == nullptr) return;
    const QN::Vector2<float> scale = zoom.getScale();
    node->setPosition(zoom.getTranslation());
    node->setScaleX(scale.x);
    node->setScaleY(scale.y);
}

// A window follows only when it is a scene-node widget: its node moves.
inline void followZoom(QN::UIWidget* window, const QN::Matrix3& zoom) {
    if (window == nullptr || window->getType() != QN::UIWidget::kTypeSceneNode) return;
    followZoom(static_cast<QN::UISceneNode*>(window)->getNode(), zoom);
}

}  // namespace HOG
