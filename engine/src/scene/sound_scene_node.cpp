/*
 * Turns a scene node's keyed play and volume values into one running source of the sound manager.
 * updateDerived compares mPlay with mHandle on each update and starts or stops the source when the
 * two disagree. The sound id is a reference that findOrLoad takes and the destructor gives back,
 * while the handle names a single playback of that sound. Because handles are recycled, stopping
 * or changing a source first goes through ownsSource. The key frame, node data and stream methods
 * extend the base class versions with the sound's own fields.
 */
#include "scene/sound_scene_node.h"

#include "foundation/log_system.h"
#include "scene/frame_data.h"
#include "scene/node_stream.h"
#include "scene/scene_node_data.h"
#include "sound_system/sound_manager.h"

namespace SG {
namespace {

// The result can be null, so callers test it or go through ownsSource, which covers that case.
QN::SoundManager* sounds() { return QN::SoundManager::getInstancePtr(); }

}  // namespace

SoundSceneNode::SoundSceneNode() { bindSoundParameters(); }

// The copy shares the settings but not the playback: its handle starts at 0, so its own update
// starts a separate source. Parameters are bound again because a binding holds the address of this
// object's members.
SoundSceneNode::SoundSceneNode(const SoundSceneNode& other)
    : ISceneNode(other),
      mPlay(other.mPlay),
      mVolume(other.mVolume),
      mHandle(0),
      mGroup(other.mGroup),
      mFading(other.mFading),
      mPriority(other.mPriority) {
    findOrLoad();
    bindSoundParameters();
}

SoundSceneNode::~SoundSceneNode() {
    // The source is stopped while the node still holds its sound reference.
    stopSource();
    // A node that never got a sound holds no reference.
    if (QN::SoundManager* manager = sounds(); manager != nullptr && mSoundId > 0) manager->releaseSound(mSoundId);
}

void SoundSceneNode::bindSoundParameters() {
    // Play is a switch and steps from key to key, while volume is interpolated between keys.
    mAnimation->bindParameter<int32_t>("play", &mPlay, false);
    mAnimation->bindParameter<float>("volume", &mVolume, true);
}

void SoundSceneNode::findOrLoad() {
    QN::SoundManager* manager = sounds();
    if (manager == nullptr) return;
    // An id of 0 means the manager does not know the name yet. Group and priority are handed over
    // only in the load that follows, so a sound that is found keeps the ones it has.
    mSoundId = manager->findSound(mFileName);
    if (mSoundId == 0) mSoundId = manager->loadSound(QN::SoundParams(mFileName, mGroup, 1.0f, false, mPriority));
}

bool SoundSceneNode::ownsSource() const {
    QN::SoundManager* manager = sounds();
    // The generation was recorded when the source started. If the manager has since reused the
    // handle for another source, the numbers differ and this node leaves that source alone.
    return mHandle != 0 && manager != nullptr && mHandleGeneration != 0 &&
           manager->getSourceGeneration(mHandle) == mHandleGeneration;
}

void SoundSceneNode::stopSource() {
    if (ownsSource()) sounds()->stop(mHandle);
}

void SoundSceneNode::stopIfSounding(const char* format) {
    // A source that already ended by itself changes nothing here: mPlay and mHandle stay set,
    // which keeps updateDerived from starting it again.
    if (mHandle != 0 && ownsSource() && sounds()->isPlaying(mHandle)) {
        QN::log(format, mHandle);
        sounds()->stop(mHandle);
        mPlay = 0;
        mHandle = 0;
    }
}

void SoundSceneNode::setSound(const std::string& name, int group) {
    mGroup = group;
    mFileName = name;
    findOrLoad();
}

void SoundSceneNode::setPriority(int priority) {
    // Reloading for the same priority would only drop and take the same reference.
    if (priority == mPriority) return;
    mPriority = priority;
    stopSource();
    if (QN::SoundManager* manager = sounds(); manager != nullptr && mSoundId > 0) manager->releaseSound(mSoundId);
    findOrLoad();
}

void SoundSceneNode::setVolume(float volume) {
    if (ownsSource()) sounds()->setSourceVolume(mHandle, volume);
    mVolume = volume;
}

void SoundSceneNode::updateDerived(float dt) {
    ISceneNode::updateDerived(dt);
    float v = mVolume;
    // With fading on, volume follows the world alpha: 0.8 at alpha 128 gives about 0.4, and alpha
    // 0 is silent. mVolume itself stays unscaled.
    if (mFading != 0) v *= static_cast<float>(mWorldColor.getAlpha()) / 255.0f;
    QN::SoundManager* manager = sounds();
    if (manager == nullptr) return;
    if (!(mPlaying && mEnabled)) {
        stopIfSounding("SoundSceneNode::updateDerived, stop(mHandle %i); C ");
        return;
    }
    if (ownsSource()) manager->setSourceVolume(mHandle, v);
    if (mPlay == 0) {
        if (mHandle != 0) {
            QN::log("SoundSceneNode::updateDerived, stop(mHandle %i); A", mHandle);
            stopSource();
            mHandle = 0;
        }
    } else if (mHandle == 0) {
        // A handle of 0 would leave this branch open, so the next update would try again. The
        // generation must be read right after the start, since ownsSource compares against it.
        mHandle = manager->createAndPlay(mSoundId);
        mHandleGeneration = manager->getSourceGeneration(mHandle);
        manager->setSourceVolume(mHandle, v);
        // Looping is set by sound id, not by handle.
        manager->setSoundLooped(mSoundId, mLooped);
        QN::log("SoundSceneNode::updateDerived, createAndPlay(mID %i); handle = %i B ", mSoundId, mHandle);
    }
    // While play stays non-zero a source that ended by itself is not started again.
}

void SoundSceneNode::updateDisabled() {
    // A disabled node falls silent on its next update.
    if (sounds() != nullptr) stopIfSounding("SoundSceneNode::updateDerived, stop(mHandle %i); C ");
}

void SoundSceneNode::setPlaying(bool play, bool recursive) {
    if (!play) {
        // mPlay is left as it is, so clearing the handle lets the sound start afresh once the node
        // plays again.
        stopSource();
        mHandle = 0;
    }
    ISceneNode::setPlaying(play, recursive);
}

void SoundSceneNode::stopDerived() {
    if (mHandle != 0 && ownsSource() && sounds()->isPlaying(mHandle)) {
        sounds()->stop(mHandle);
        QN::log("SoundSceneNode::stopDerived, stop(mHandle %i); ", mHandle);
        mPlay = 0;
    }
    mHandle = 0;
}

void SoundSceneNode::setKeyFrameValues(int play, float volume, int frame) {
    SceneNodeAnimation& a = *mAnimation;
    // The key's index is needed before any value can be stored. Color and shear come from the
    // node's present state, and scale is fixed at 1.
    const int k = addKeyFrameIndex(frame);
    a.getParameterValue<int32_t>("play", k) = play;
    a.getParameterValue<float>("volume", k) = volume;
    a.getParameterValue<QN::Color>("color", k) = mColor;
    a.getParameterValue<float>("scaleX", k) = 1.0f;
    a.getParameterValue<float>("scaleY", k) = 1.0f;
    setShearKey(k, mShear);
}

void SoundSceneNode::captureKeyFrame(int frame) { setKeyFrameValues(mPlay, mVolume, frame); }

void SoundSceneNode::applyFrameData(int frame, IFrameData* data) {
    ISceneNode::applyFrameData(frame, data);
    int k = 0;
    mAnimation->findKeyFrame(frame, &k);
    auto* sound = dynamic_cast<SoundFrameData*>(data);
    applyFrameDataKey<int32_t>("play", k, sound != nullptr ? &sound->play : nullptr, mPlay);
    applyFrameDataKey<float>("volume", k, sound != nullptr ? &sound->volume : nullptr, mVolume);
}

ISceneNode* SoundSceneNode::clone(ISceneNode* parent) const {
    return (new SoundSceneNode(*this))->finishClone(*this, parent);
}

void SoundSceneNode::writeKeysFrom(int keyIndex, int frame) {
    SceneNodeAnimation& a = *mAnimation;
    // Both values are passed by value, so adding the new key cannot disturb them even if it moves
    // the index of the source key.
    setKeyFrameValues(a.getParameterValue<int32_t>("play", keyIndex), a.getParameterValue<float>("volume", keyIndex),
                      frame);
}

void SoundSceneNode::copyKeyFrame(int from, int to) {
    int index = 0;
    if (findKeyToCopy(from, to, &index)) writeKeysFrom(index, to);
}

void SoundSceneNode::insertKeyFrame(int frame) {
    int current = 0;
    if (!findKeyToInsert(frame, &current)) return;
    // A negative index means there is no key to copy from, so the node's current values are used.
    if (current < 0) {
        setKeyFrameValues(mPlay, mVolume, frame);
        return;
    }
    writeKeysFrom(current, frame);
}

IFrameData* SoundSceneNode::createFrameData(int frame, bool world) { return new SoundFrameData(this, frame, world); }

void SoundSceneNode::applyNodeData(ISceneNodeData* data) {
    ISceneNode::applyNodeData(data);
    if (auto* sound = dynamic_cast<SoundSceneNodeData*>(data)) {
        mPlay = sound->play;
        mVolume = sound->volume;
        mGroup = sound->group;
    }
}

ISceneNodeData* SoundSceneNode::createNodeData(bool relative) {
    return createFilledNodeData<SoundSceneNodeData>(relative);
}

void SoundSceneNode::fillNodeData(ISceneNodeData* data, bool relative) {
    ISceneNode::fillNodeData(data, relative);
    if (auto* sound = dynamic_cast<SoundSceneNodeData*>(data)) {
        sound->play = mPlay;
        sound->volume = mVolume;
        sound->group = mGroup;
    }
}

// The order and types of these writes must match the reads in load.
void SoundSceneNode::save(NodeOutputStream& out, bool relative) {
    ISceneNode::save(out, relative);
    out.writeInt(mPlay);
    out.writeFloat(mVolume);
    out.writeInt(mGroup);
    out.writeByte(mFading);
}

bool SoundSceneNode::load(NodeInputStream& in) {
    if (!ISceneNode::load(in)) return false;
    mPlay = in.readInt();
    mVolume = in.readFloat();
    mGroup = in.readInt();
    mFading = in.readByte();
    // A failed read leaves here before the old source and sound reference are touched, although
    // the four fields above may already have changed.
    if (in.failed()) return false;
    stopSource();
    mHandle = 0;
    if (QN::SoundManager* manager = sounds(); manager != nullptr && mSoundId > 0) manager->releaseSound(mSoundId);
    // With -1 an empty file name leaves the node without a sound, and later code has nothing to
    // release. Priority is not in the stream, so it is reset before findOrLoad uses it.
    mSoundId = -1;
    mPriority = 0;
    if (!mFileName.empty()) findOrLoad();
    return true;
}

}  // namespace SG
