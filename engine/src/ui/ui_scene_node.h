#pragma once

#include "ui/ui_widget.h"

namespace SG {
class ISceneNode;
}

namespace QN {

// A scene-graph node in the widget tree, following the widget's alpha and position; each
// state the widget enters plays the node's marker of the same name. An owned node was
// loaded for the widget and is updated, drawn and deleted by it; a shared node belongs
// to an enclosing scene, which advances its time and draws it.
class UISceneNode : public UIWidget {
public:
    // The widget takes the node's size and starts its animation.
    UISceneNode(const std::string& name, SG::ISceneNode* node, UIWidget* parent, bool ownsNode);
    ~UISceneNode() override;

    int getType() const override { return kTypeSceneNode; }
    bool hitTest(const Vector2<float>& point) override;
    void setVisible(bool visible) override;
    void onUpdate(float dt) override;
    void onRender() override;
    void onStateChanged(UIState* newState) override;

    SG::ISceneNode* getNode() const { return mNode; }
    bool ownsNode() const { return mOwnsNode != 0; }
    void setScale(float x, float y);

private:
    SG::ISceneNode* mNode;
    uint8_t mOwnsNode;
};

// A window's scene: the node of the window itself when it is a scene-node widget, else of
// its first scene-node widget, breadth-first; null when it has none. Screens find their
// nodes by path from it ("/root_group/...").
SG::ISceneNode* findWindowScene(const UIWidget* window);

}  // namespace QN
