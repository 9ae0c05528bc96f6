#pragma once

#include <cstdint>
#include <string>

#include "scene/scene_node.h"

namespace SG {

// Lets a scene's key frames start, stop and mix a sound: "play" switches a source on
// and off, "volume" sets its volume (optionally faded with the world alpha).
class SoundSceneNode : public ISceneNode {
public:
    SoundSceneNode();
    ~SoundSceneNode() override;

    int getType() const override { return static_cast<int>(SceneNodeType::Sound); }
    void updateDerived(float dt) override;
    void setPlaying(bool play, bool recursive) override;
    void captureKeyFrame(int frame) override;
    void applyFrameData(int frame, IFrameData* data) override;
    ISceneNode* clone(ISceneNode* parent) const override;
    void copyKeyFrame(int from, int to) override;
    void insertKeyFrame(int frame) override;
    IFrameData* createFrameData(int frame, bool world) override;
    void applyNodeData(ISceneNodeData* data) override;
    ISceneNodeData* createNodeData(bool relative) override;
    void fillNodeData(ISceneNodeData* data, bool relative) override;
    void stopDerived() override;
    void save(NodeOutputStream& out, bool relative) override;
    // Takes the sound again by file name and group, at priority 0.
    bool load(NodeInputStream& in) override;
    void updateDisabled() override;
    void render() override {}
    virtual bool reservedF(int, int) { return false; }

    void setKeyFrameValues(int play, float volume, int frame);
    // For a node that holds no sound yet (creation).
    void setSound(const std::string& name, int group);
    void setPriority(int priority);
    void setVolume(float volume);
    void setPlayValue(bool play) { mPlay = play ? 1 : 0; }
    void setFading(bool fading) { mFading = fading ? 1 : 0; }
    bool getFading() const { return mFading != 0; }
    int getPriority() const { return mPriority; }
    int getPlay() const { return mPlay; }
    float getVolume() const { return mVolume; }
    int getSoundId() const { return mSoundId; }
    int getHandle() const { return mHandle; }
    int getGroup() const { return mGroup; }

protected:
    SoundSceneNode(const SoundSceneNode& other);

private:
    void bindSoundParameters();
    // setKeyFrameValues at frame with the values of key keyIndex.
    void writeKeysFrom(int keyIndex, int frame);
    void findOrLoad();
    // The handle still names the source this node started (handles are recycled).
    bool ownsSource() const;
    void stopSource();
    void stopIfSounding(const char* format);

    int32_t mPlay = 0;
    float mVolume = 1.0f;
    int32_t mSoundId = -1;
    int32_t mHandle = 0;
    int32_t mGroup = 0;
    uint8_t mFading = 0;
    int32_t mPriority = 0;
    uint32_t mHandleGeneration = 0;
};

}  // namespace SG
