// A scripted animation over the current view, with letterbox bars, subtitles and a "SKIP"
// caption whose click moves it on by a stage, while the rest of the game stands still.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/color.h"
#include "foundation/vector2.h"
#include "ui/ui_font.h"
#include "video/subtitles.h"

namespace QN {
class IFunction;
class Sprite;
}  // namespace QN

namespace SG {
class ISceneNode;
}

namespace HOG {

class SceneStateJournal;
struct InputSnapshot;

class CutScene {
public:
    static constexpr int kMaxTargets = 16;
    // 254 characters and the terminator.
    static constexpr size_t kNameCapacity = 255;
    static constexpr float kBarOverhang = 8.0f;
    // Without a configuration it plays this long; a configuration without "duration" 5 s.
    static constexpr float kDefaultDuration = 10.0f;
    static constexpr float kDurationWhenMissing = 5.0f;
    static constexpr float kMusicFadeIn = 3.0f;
    static constexpr float kCaptionTop = 64.0f;
    // Where a finished cut scene leaves its nodes: past the end of any animation.
    static constexpr float kEndTime = 1000.0f;
    static constexpr int kMusicGroup = 1;

    CutScene();
    ~CutScene();
    CutScene(const CutScene&) = delete;
    CutScene& operator=(const CutScene&) = delete;

    // Sizes the bar sprite to the workspace width and overhang + height.
    void setBarHeight(float height);
    // 0 read; 1 the file or its "CutScene" section is missing, and the defaults play.
    int init(int32_t viewId, const char* name);
    void start();
    void update(float dt);
    void render();
    void processInput(const InputSnapshot& snapshot);
    void skipStage();
    void finish();
    void reset();
    // The sum of the first n stage durations, all of them when n exceeds the count.
    float stageStart(int32_t n) const;

    // The top view's scene, not owned; a scene the cut scene loaded for itself goes first.
    void setScene(SG::ISceneNode* scene);
    // Not owned: called once the cut scene has finished.
    void setFinishedCall(QN::IFunction* call) { mFinishedCall = call; }
    void setJournal(SceneStateJournal* journal) { mJournal = journal; }
    // The view id and configuration name a loaded save game names, to be started again.
    void setSaved(int32_t viewId, const char* name);

    bool isActive() const { return mActive != 0; }
    bool acceptsInput() const { return isActive(); }
    float getElapsed() const { return mElapsed; }
    float getDuration() const { return mDuration; }
    int32_t getStageCount() const { return mStageCount; }
    int32_t getCurrentStage() const { return mCurrentStage; }
    int getTargetCount() const { return mTargetCount; }
    SG::ISceneNode* getTarget(int index) const { return mTargets[index]; }
    SG::ISceneNode* getScene() const { return mScene; }
    bool ownsScene() const { return mOwnsScene != 0; }
    bool stopsMusicOnPlay() const { return mStopMusicOnPlay != 0; }
    int32_t getViewId() const { return mViewId; }
    const char* getName() const { return mName; }
    float getBarHeight() const { return mBarHeight; }
    QN::Sprite* getBarSprite() const { return mBarSprite; }
    const QN::Subtitles& getSubtitles() const { return mSubtitles; }
    const QN::FontPreset& getCaptionPreset() const { return mCaptionPreset; }
    const std::u16string& getCaptionText() const { return mCaptionText; }
    const QN::Vector2<float>& getCaptionPosition() const { return mCaptionPosition; }
    const QN::Vector2<float>& getCaptionSize() const { return mCaptionSize; }
    // The colour the caption was last drawn in.
    const QN::Color& getCaptionColor() const { return mCaptionColor; }
    bool isCaptionHovered() const { return mHover != 0; }

private:
    void releaseCaptionFont();
    // Top right, by the window's letterbox offset.
    void placeCaption();
    // Every target node at that time, recursively.
    void setTargetsTime(float seconds);
    void record(int32_t kind, const SG::ISceneNode* node, bool value);

    uint8_t mActive = 0;
    QN::Subtitles mSubtitles;
    float mElapsed = 0.0f;
    float mDuration = 0.0f;
    QN::IFunction* mFinishedCall = nullptr;
    float mBarHeight = 0.0f;
    float mBarOverhang = kBarOverhang;
    QN::Sprite* mBarSprite = nullptr;
    uint8_t mStopMusicOnPlay = 1;
    SG::ISceneNode* mScene = nullptr;
    SG::ISceneNode* mTargets[kMaxTargets] = {};
    int mTargetCount = 0;
    uint8_t mOwnsScene = 0;
    int32_t mStageCount = 0;
    int32_t mCurrentStage = 0;
    std::unique_ptr<float[]> mStageDurations;
    QN::FontPreset mCaptionPreset;
    std::u16string mCaptionText;
    QN::Vector2<float> mCaptionPosition;
    QN::Vector2<float> mCaptionSize;
    QN::Color mCaptionColor;
    uint8_t mHover = 0;
    int32_t mViewId = 0;
    char mName[kNameCapacity] = {};
    SceneStateJournal* mJournal = nullptr;
};

}  // namespace HOG
