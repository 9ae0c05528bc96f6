#pragma once

#include <cstdint>
#include <string>

#include "scene/scene_node.h"

namespace QN {
class ParticleFX;
}

namespace SG {

// Places a particle effect in a scene: it follows the node's world position, "emitCoef"
// scales its emission, it moves on only while "play" is non-zero and fades with the
// node's world alpha.
class ParticleSceneNode : public ISceneNode {
public:
    ParticleSceneNode();
    ~ParticleSceneNode() override;

    int getType() const override { return static_cast<int>(SceneNodeType::Particle); }
    void updateDerived(float dt) override;
    // The effect ignores rotation and scale: no immediate transform pass.
    void setRotation(float degrees) override { mRotation = degrees; }
    void setScaleX(float scale) override { mScaleX = scale; }
    void setScaleY(float scale) override { mScaleY = scale; }
    QN::Vector2<float> getSize() const override { return QN::Vector2<float>(64.0f, 64.0f); }
    void captureKeyFrame(int frame) override;
    void applyFrameData(int frame, IFrameData* data) override;
    // Restarts the effect and simulates it up to t in one step.
    void setTime(float t, bool recursive) override;
    ISceneNode* clone(ISceneNode* parent) const override;
    void copyKeyFrame(int from, int to) override;
    void insertKeyFrame(int frame) override;
    IFrameData* createFrameData(int frame, bool world) override;
    void applyNodeData(ISceneNodeData* data) override;
    ISceneNodeData* createNodeData(bool relative) override;
    void fillNodeData(ISceneNodeData* data, bool relative) override;
    void render() override;
    void save(NodeOutputStream& out, bool relative) override;
    // Takes a new effect from the file name (a missing file is fatal).
    bool load(NodeInputStream& in) override;

    virtual void setKeyFrameValues(float posX, float posY, float posZ, float emitCoef,
                                   const QN::Vector2<float>& pivot, int play, int frame);
    virtual void captureKeyFrameAt(float frame);
    virtual bool reservedF(int, int) { return false; }

    // Hands back the current effect and takes a new one (a missing file is fatal).
    bool loadEffect(const std::string& name);
    // Null once the particle system has deleted the effect (or is gone).
    QN::ParticleFX* getEffect() const;
    void setEmitCoef(float coef) { mEmitCoef = coef; }
    float getEmitCoef() const { return mEmitCoef; }
    void setPlayValue(int play) { mPlay = play; }
    int getPlay() const { return mPlay; }
    void setStencil(bool stencil) { mStencil = stencil ? 1 : 0; }
    bool getStencil() const { return mStencil != 0; }
    void setDistortion(bool distortion) { mDistortion = distortion ? 1 : 0; }
    bool getDistortion() const { return mDistortion != 0; }

protected:
    ParticleSceneNode(const ParticleSceneNode& other);

private:
    void bindParticleParameters();
    // setKeyFrameValues at frame with the values of key keyIndex.
    void writeKeysFrom(int keyIndex, int frame);
    void releaseEffect();

    // Mutable: a read that finds the effect gone forgets it.
    mutable QN::ParticleFX* mEffect = nullptr;
    float mEmitCoef = 1.0f;
    int32_t mPlay = 1;
    uint8_t mStencil = 0;
    uint8_t mDistortion = 0;
};

}  // namespace SG
