#pragma once

#include "scene/scene_node.h"
#include "view_transform.h"

namespace SG {

// A scene node that does not draw: a 2D camera whose view transform the drawing nodes of
// its scene take. The base node chooses among playing cameras by activation value and
// applies the chosen one while drawing.
class MovieCamera : public ISceneNode {
public:
    MovieCamera() { mParallax = false; }

    int getType() const override { return static_cast<int>(SceneNodeType::MovieCamera); }

    QN::ViewTransform getViewTransform() const { return mViewTransform; }
    float getActivationValue() const { return mActivationValue; }
    float getParallaxCoef() const { return mParallaxCoef; }
    void setParallaxCoef(float coef) { mParallaxCoef = coef; }

protected:
    QN::ViewTransform mViewTransform;
    float mTime = 0.0f;
    float mNextActivationTime = 0.0f;
    float mActivationIndex = 0.0f;
    float mActivationValue = 0.0f;
    std::vector<int32_t> mActivationFrames;
    float mParallaxCoef = 1.0f;
};

}  // namespace SG
