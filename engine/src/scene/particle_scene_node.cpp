/*
 * Ties a particle effect owned by the particle system to a scene node's life, animation and
 * drawing. The node holds a raw pointer that the system may invalidate, so code that uses the
 * effect fetches it through getEffect and copes with null. updateDerived places and advances the
 * effect, render draws it, and setTime replays it from the start. Key frames go through
 * setKeyFrameValues, whether their values come from the live node or from another key.
 */
#include "scene/particle_scene_node.h"

#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "drawing/render_system.h"
#include "scene/frame_data.h"
#include "scene/node_stream.h"
#include "scene/scene_globals.h"
#include "scene/scene_node_data.h"
#include "scene/sprite_scene_node.h"

namespace SG {
namespace {

// Null when the particle system does not exist, so callers test it before use.
QN::ParticleSystem* particles() { return QN::ParticleSystem::getInstancePtr(); }

// Nodes drive their own effects; effects nobody updates stand still.
void takeOverUpdates() {
    if (QN::ParticleSystem* system = particles()) system->setAutoUpdate(false);
}

}  // namespace

ParticleSceneNode::ParticleSceneNode() {
    mPosition = QN::Vector2<float>(0.0f, 0.0f);
    mRotation = 0.0f;
    // Hands the animation the addresses of mEmitCoef and mPlay, through which keyed values reach
    // the node.
    bindParticleParameters();
    takeOverUpdates();
    mPlay = 1;
}

// The copy gets an effect of its own by cloning, because each node releases the effect it holds.
// If the source's effect is gone or the system is missing, mEffect stays null and the copy draws
// nothing.
ParticleSceneNode::ParticleSceneNode(const ParticleSceneNode& other)
    : ISceneNode(other), mEmitCoef(other.mEmitCoef), mStencil(other.mStencil), mDistortion(other.mDistortion) {
    QN::ParticleSystem* system = particles();
    if (QN::ParticleFX* source = other.getEffect(); source != nullptr && system != nullptr) {
        mEffect = system->cloneEffect(*source);
        if (mEffect != nullptr) mEffect->setPosition(mWorldPosition);
    }
    // The binding passes addresses of this object's fields, so the copy has to bind its own.
    bindParticleParameters();
    takeOverUpdates();
    // Any non-zero play value is reduced to 1 in the copy.
    mPlay = other.mPlay != 0 ? 1 : 0;
}

ParticleSceneNode::~ParticleSceneNode() { releaseEffect(); }

void ParticleSceneNode::bindParticleParameters() {
    mAnimation->bindParameter<float>("emitCoef", &mEmitCoef, true);
    mAnimation->bindParameter<int32_t>("play", &mPlay, false);
}

QN::ParticleFX* ParticleSceneNode::getEffect() const {
    if (mEffect == nullptr) return nullptr;
    // The system may have deleted the effect (dead and destroy-if-dead) or be gone itself.
    QN::ParticleSystem* system = particles();
    // The system is asked about the pointer before anyone uses the effect, and a dead one is
    // forgotten so that later calls return at the first test.
    if (system == nullptr || !system->isLive(mEffect)) mEffect = nullptr;
    return mEffect;
}

void ParticleSceneNode::releaseEffect() {
    QN::ParticleSystem* system = particles();
    if (system != nullptr && mEffect != nullptr) system->releaseEffect(mEffect);
    // Cleared whether or not the system still exists, so a second call does nothing.
    mEffect = nullptr;
}

bool ParticleSceneNode::loadEffect(const std::string& name) {
    // The old effect goes back first, so a failed load leaves the node with none. releaseEffect
    // does not touch mFileName, which matters because load passes that very string as name.
    releaseEffect();
    if (QN::ParticleSystem* system = particles()) mEffect = system->createEffect(name, true);
    // The name is kept even when no effect was created.
    mFileName = name;
    return mEffect != nullptr;
}

void ParticleSceneNode::updateDerived(float dt) {
    // The base update runs first, since the world matrix and mPlay are read right after it.
    ISceneNode::updateDerived(dt);
    QN::ParticleFX* effect = getEffect();
    if (effect == nullptr) return;
    // Comes before the enabled test, so a disabled or stopped node still passes its play state on.
    effect->setStarted(mPlay != 0);
    if (!(mEnabled && mPlaying)) return;
    effect->setPosition(mWorldMatrix.getTranslation());
    effect->update(dt);
}

void ParticleSceneNode::render() {
    QN::ParticleFX* effect = getEffect();
    if (effect == nullptr || !mEnabled) return;
    const uint8_t alpha = mWorldColor.getAlpha();
    // In the game a node with alpha 0 or 1 out of 255 is skipped as invisible; in tools it is
    // drawn.
    if (runtimeMode != 0 && (alpha == 0 || alpha == 1)) return;
    QN::RenderSystem& renderSystem = *QN::RenderSystem::getInstance();
    SavedStencil stencilBefore;
    // The mask stays null when the node uses no stencil or no masked draw was begun, and then
    // there is no test to end.
    SpriteSceneNode* mask = mStencil != 0 ? SpriteSceneNode::beginMaskedDraw(this, &stencilBefore) : nullptr;
    if (mDistortion != 0) renderSystem.beginDistortionPass();
    applyCamera();
    // Alpha goes from 0..255 to 0..1, so 128 becomes about 0.502. In tools the effect's own alpha
    // is left alone.
    if (runtimeMode > 0) effect->setAlpha(static_cast<float>(alpha) / 255.0f);
    effect->setEmitCoef(mEmitCoef);
    effect->render();
    // Only a test begun here is ended, so a clip around the tree stays in force.
    if (mask != nullptr) endMaskStencilTest(stencilBefore);
    if (mDistortion != 0) renderSystem.endDistortionPass();
}

void ParticleSceneNode::setTime(float t, bool recursive) {
    ISceneNode::setTime(t, recursive);
    if (QN::ParticleFX* effect = getEffect()) {
        // The restart makes the result depend on t alone and not on what the effect had simulated
        // before. Unlike updateDerived, this does not look at mPlay or mEnabled.
        effect->restart();
        effect->update(t);
    }
}

void ParticleSceneNode::setKeyFrameValues(float posX, float posY, float posZ, float emitCoef,
                                          const QN::Vector2<float>& pivot, int play, int frame) {
    SceneNodeAnimation& a = *mAnimation;
    // One key index serves all parameters of the frame, so they are written to the same key.
    const int k = addKeyFrameIndex(frame);
    a.getParameterValue<float>("posX", k) = posX;
    a.getParameterValue<float>("posY", k) = posY;
    a.getParameterValue<float>("emitCoef", k) = emitCoef;
    a.getParameterValue<QN::Vector2<float>>("pivotPoint", k) = pivot;
    a.getParameterValue<float>("posZ", k) = posZ;
    a.getParameterValue<int32_t>("play", k) = play;
    // The effect ignores scale, so the keys hold a neutral 1.
    a.getParameterValue<float>("scaleX", k) = 1.0f;
    a.getParameterValue<float>("scaleY", k) = 1.0f;
    setShearKey(k, mShear);
}

void ParticleSceneNode::captureKeyFrame(int frame) {
    ISceneNode::captureKeyFrame(frame);
    // Runs after the base capture at the same frame, so these values are the last ones written.
    setKeyFrameValues(mPosition.x, mPosition.y, mPosZ, mEmitCoef, mPivotPoint, mPlay, frame);
}

void ParticleSceneNode::captureKeyFrameAt(float frame) {
    // The conversion drops the fraction: 12.9 is captured at frame 12.
    setKeyFrameValues(mPosition.x, mPosition.y, mPosZ, mEmitCoef, mPivotPoint, mPlay, static_cast<int>(frame));
}

void ParticleSceneNode::applyFrameData(int frame, IFrameData* data) {
    ISceneNode::applyFrameData(frame, data);
    int k = 0;
    // The index is looked up after the base call, which may have changed the keys.
    mAnimation->findKeyFrame(frame, &k);
    // A record of another kind gives null here; the two calls below then get no record value, only
    // the node's current one.
    auto* particle = dynamic_cast<ParticleFrameData*>(data);
    applyFrameDataKey<float>("emitCoef", k, particle != nullptr ? &particle->emitCoef : nullptr, mEmitCoef);
    applyFrameDataKey<int32_t>("play", k, particle != nullptr ? &particle->play : nullptr, mPlay);
}

ISceneNode* ParticleSceneNode::clone(ISceneNode* parent) const {
    // The copy constructor takes over the particle state; finishClone does the rest, including the
    // parent.
    return (new ParticleSceneNode(*this))->finishClone(*this, parent);
}

void ParticleSceneNode::writeKeysFrom(int keyIndex, int frame) {
    SceneNodeAnimation& a = *mAnimation;
    setKeyFrameValues(a.getParameterValue<float>("posX", keyIndex), a.getParameterValue<float>("posY", keyIndex),
                      a.getParameterValue<float>("posZ", keyIndex), a.getParameterValue<float>("emitCoef", keyIndex),
                      a.getParameterValue<QN::Vector2<float>>("pivotPoint", keyIndex),
                      a.getParameterValue<int32_t>("play", keyIndex), frame);
}

void ParticleSceneNode::copyKeyFrame(int from, int to) {
    int index = 0;
    // Nothing is written when findKeyToCopy finds no key to take.
    if (findKeyToCopy(from, to, &index)) writeKeysFrom(index, to);
}

void ParticleSceneNode::insertKeyFrame(int frame) {
    int current = 0;
    if (!findKeyToInsert(frame, &current)) return;
    // Without an earlier key to repeat, the new key takes the node's live values.
    if (current < 0) {
        setKeyFrameValues(mPosition.x, mPosition.y, mPosZ, mEmitCoef, mPivotPoint, mPlay, frame);
        return;
    }
    writeKeysFrom(current, frame);
}

IFrameData* ParticleSceneNode::createFrameData(int frame, bool world) {
    return new ParticleFrameData(this, frame, world);
}

void ParticleSceneNode::applyNodeData(ISceneNodeData* data) {
    ISceneNode::applyNodeData(data);
    // Data of another kind still sets the base values and leaves the particle fields as they are.
    if (auto* particle = dynamic_cast<ParticleSceneNodeData*>(data)) {
        mEmitCoef = particle->emitCoef;
        mPlay = particle->play;
        mStencil = particle->stencil ? 1 : 0;
        mDistortion = particle->distortion ? 1 : 0;
    }
}

ISceneNodeData* ParticleSceneNode::createNodeData(bool relative) {
    return createFilledNodeData<ParticleSceneNodeData>(relative);
}

void ParticleSceneNode::fillNodeData(ISceneNodeData* data, bool relative) {
    ISceneNode::fillNodeData(data, relative);
    if (auto* particle = dynamic_cast<ParticleSceneNodeData*>(data)) {
        particle->emitCoef = mEmitCoef;
        particle->play = mPlay;
        particle->stencil = mStencil != 0;
        particle->distortion = mDistortion != 0;
    }
}

void ParticleSceneNode::save(NodeOutputStream& out, bool relative) {
    // The base record comes first, then 10 bytes: a float, an int and two flag bytes. load reads
    // them in the same order, so a change here needs the same change there.
    ISceneNode::save(out, relative);
    out.writeFloat(mEmitCoef);
    out.writeInt(mPlay);
    out.writeByte(mStencil);
    out.writeByte(mDistortion);
}

bool ParticleSceneNode::load(NodeInputStream& in) {
    if (!ISceneNode::load(in)) return false;
    mEmitCoef = in.readFloat();
    mPlay = in.readInt();
    mStencil = in.readByte();
    mDistortion = in.readByte();
    // Tested before the effect is touched: a short record leaves the old effect in place, though
    // the fields above may already be zeros.
    if (in.failed()) return false;
    // A node that never had an effect names none.
    if (mFileName.empty()) {
        releaseEffect();
    } else {
        // The result is not passed on, so a node without an effect still counts as loaded.
        loadEffect(mFileName);
    }
    return true;
}

}  // namespace SG
