#pragma once

#include <cstdint>
#include <vector>

#include "foundation/number_parse.h"
#include "scene/scene_node.h"
#include "drawing/view_transform.h"

namespace SG {

// A scene node that does not draw: a 2D camera whose view transform the drawing nodes of
// its scene take. Each camera lists the frames at which it takes over; the base node
// chooses among playing cameras by activation value, and setTime picks the camera whose
// activation came last. Cloning a camera makes a plain node (the base clone).
class MovieCamera : public ISceneNode {
public:
    MovieCamera();

    int getType() const override { return static_cast<int>(SceneNodeType::MovieCamera); }
    // The animated values become the view; the activation clock runs while playing.
    void updateDerived(float dt) override;
    void setRotation(float degrees) override;
    void setScaleX(float scale) override;
    void setScaleY(float scale) override;
    bool moveKeyFrame(int from, int to) override;
    QN::Vector2<float> getSize() const override { return QN::Vector2<float>(0.5f, 0.5f); }
    void captureKeyFrame(int frame) override;
    void deleteKeyFrame(int frame) override;
    void setPosition(const QN::Vector2<float>& position) override;
    void setTime(float t, bool recursive) override;
    void applyNodeData(ISceneNodeData* data) override;
    ISceneNodeData* createNodeData(bool relative) override;
    void fillNodeData(ISceneNodeData* data, bool relative) override;
    void save(NodeOutputStream& out, bool relative) override;
    bool load(NodeInputStream& in) override;
    virtual bool reservedF(int, int) { return false; }

    // Writes the camera's keys at frame; on the scene's active camera the frame also
    // becomes an activation frame.
    void setKeyFrameValues(const QN::Vector2<float>& position, float rotation, const QN::Vector2<float>& scale,
                           int frame);
    // Only key frames of the camera are taken, each once.
    void addActivationFrame(int frame);
    void removeActivationFrame(int frame);
    // Makes the camera that owns the current frame the parent's active camera.
    void chooseCameraAtTime();

    QN::ViewTransform getViewTransform() const { return mViewTransform; }
    float getActivationValue() const { return mActivationValue; }
    float getParallaxCoef() const { return mParallaxCoef; }
    void setParallaxCoef(float coef) { mParallaxCoef = coef; }
    std::vector<int32_t> getActivationFrames() const { return mActivationFrames; }
    float getTime() const { return mTime; }
    float getNextActivationTime() const { return mNextActivationTime; }
    // Saturated: a stream may hold any float there.
    int getActivationIndex() const { return QN::doubleToInt32(mActivationIndex); }

protected:
    float activationTime(size_t index) const;

    QN::ViewTransform mViewTransform;
    float mTime = 0.0f;
    float mNextActivationTime = 0.0f;
    float mActivationIndex = 0.0f;
    float mActivationValue = 0.0f;
    std::vector<int32_t> mActivationFrames;
    float mParallaxCoef = 1.0f;
};

}  // namespace SG
