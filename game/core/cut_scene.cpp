/*
 * Plays one timed animation at a time over a view. init reads the configuration and collects the
 * nodes to animate, start rewinds and plays them and mutes the music, and update counts mElapsed
 * towards mDuration. Running out of time and skipping the last stage both end in finish, which
 * puts the nodes at their end, resets and calls the owner back. The scene is either borrowed
 * through setScene or loaded here, and mOwnsScene decides who deletes it. What is done to the
 * nodes is also written to the journal.
 */
#include "cut_scene.h"

#include <cstring>
#include <string>

#include "data_readers/xml_data_reader.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "foundation/config_manager.h"
#include "foundation/function.h"
#include "foundation/log_system.h"
#include "game.h"
#include "game_cursor_manager.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "scene_state_journal.h"
#include "sound_system/sound_manager.h"
#include "ui/skip_caption.h"
#include "ui/ui_font_manager.h"

namespace HOG {

CutScene::CutScene() {
    if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) {
        mBarSprite = sprites->createSprite(static_cast<QN::Texture*>(nullptr));
    }
    // The bars are as high as the subtitles' box, which they frame.
    setBarHeight(QN::getWorkspaceResolution().y * QN::Subtitles::kBoxHeightPercent / 100.0f);
}

CutScene::~CutScene() {
    reset();
    if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) sprites->releaseSprite(mBarSprite);
    mBarSprite = nullptr;
    releaseCaptionFont();
}

void CutScene::setBarHeight(float height) {
    mBarHeight = height;
    if (mBarSprite == nullptr) return;
    // With a height of 100 and the overhang of 8 the sprite is 108 high: render places it at -8
    // for the top bar and at the workspace height minus 100 for the bottom one, so 100 shows on
    // each side and 8 lie outside.
    mBarSprite->setSize(QN::Vector2<float>(QN::getWorkspaceResolution().x, mBarOverhang + height));
    mBarSprite->setColor(QN::Color(0.0f, 0.0f, 0.0f, 1.0f));
}

void CutScene::releaseCaptionFont() {
    QN::UIFontManager* fonts = QN::UIFontManager::getInstancePtr();
    if (mCaptionPreset.font != nullptr && fonts != nullptr) fonts->releaseFont(mCaptionPreset.font);
    mCaptionPreset.font = nullptr;
}

// Clears the running state but keeps mScene when it is borrowed: Game::startCutScene calls
// setScene before init, and the reset in init must not lose that scene. The name, duration,
// caption and finished call also stay.
void CutScene::reset() {
    mActive = 0;
    if (mOwnsScene != 0) {
        delete mScene;
        mScene = nullptr;
        mOwnsScene = 0;
    }
    for (SG::ISceneNode*& target : mTargets) target = nullptr;
    mTargetCount = 0;
    mStageDurations.reset();
    mStageCount = 0;
    mCurrentStage = 0;
    mElapsed = 0.0f;
    mViewId = 0;
}

void CutScene::setScene(SG::ISceneNode* scene) {
    if (mOwnsScene != 0) delete mScene;
    mOwnsScene = 0;
    mScene = scene;
}

void CutScene::setSaved(int32_t viewId, const char* name) {
    mViewId = viewId;
    // Zeroing the whole buffer first leaves a terminator behind the at most 254 characters strncpy
    // copies. A name pointing into mName would be wiped here, so a caller passes a copy.
    std::memset(mName, 0, sizeof(mName));
    if (name != nullptr) std::strncpy(mName, name, kNameCapacity - 1);
}

int CutScene::init(int32_t viewId, const char* name) {
    reset();
    mDuration = kDefaultDuration;
    mActive = 1;
    mStopMusicOnPlay = 1;
    setSaved(viewId, name);
    // Nothing of the cut scene before shows in this one.
    releaseCaptionFont();
    mCaptionText.clear();
    mCaptionSize = QN::Vector2<float>(0.0f, 0.0f);
    mHover = 0;
    mSubtitles = QN::Subtitles();

    QN::XmlDataReader reader;
    // mActive is already 1 here, so after this early return start and update still run for the
    // default duration, without stages, nodes or caption text.
    if (!reader.load(mName, "default") || !reader.openTable("CutScene")) return 1;
    if (!reader.getFloat("duration", &mDuration)) mDuration = kDurationWhenMissing;
    std::string animationFile;
    reader.getString("animationFile", &animationFile);
    bool stopMusic = true;
    if (!reader.getBool("stopMusicOnPlay", &stopMusic)) stopMusic = true;
    mStopMusicOnPlay = stopMusic ? 1 : 0;

    // The size has to be known before placeCaption, which derives the left edge from the width.
    mCaptionSize = QN::loadSkipCaption(reader, &mCaptionPreset, &mCaptionText);
    placeCaption();
    mSubtitles.load(reader);

    if (reader.openTable("Stages")) {
        int32_t count = 0;
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) ++count;
        mStageDurations = std::make_unique<float[]>(static_cast<size_t>(count));
        int32_t index = 0;
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end() && index < count; ++it, ++index) {
            reader.getFloat("duration", &mStageDurations[static_cast<size_t>(index)]);
        }
        mStageCount = count;
        reader.closeTable();
    }

    if (!animationFile.empty()) {
        setScene(SG::loadScene(animationFile.c_str()));
        mOwnsScene = mScene != nullptr ? 1 : 0;
    }

    if (mScene != nullptr && reader.openTable("animationNodes")) {
        int found = 0;
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            std::string nodeName;
            reader.getString(&nodeName);
            SG::ISceneNode* node = SG::findNode(nodeName, mScene);
            // Names without a node are skipped and not counted; a seventeenth node found is logged
            // as 17 and left out of mTargets.
            if (node == nullptr) continue;
            ++found;
            // Sixteen are kept; a configuration naming more still plays with those.
            if (mTargetCount == kMaxTargets) {
                QN::log("int CutScene::init(), Bad mAnimationTargetNodeNum specified! %i", found);
                continue;
            }
            mTargets[mTargetCount++] = node;
        }
        reader.closeTable();
    }
    return 0;
}

void CutScene::record(int32_t kind, const SG::ISceneNode* node, bool value) {
    // The record carries mViewId, so it has to be made before reset sets that to 0.
    if (mJournal != nullptr) mJournal->add(SceneStateRecord::make(mViewId, kind, node->getName().c_str(), value));
}

void CutScene::start() {
    if (mActive == 0) return;
    mElapsed = 0.0f;
    // A scene loaded for this cut scene is set playing as a whole; in a borrowed one just the
    // listed nodes are started.
    if (mOwnsScene != 0 && mScene != nullptr) mScene->setPlaying(true, true);
    for (int i = 0; i < mTargetCount; ++i) {
        SG::ISceneNode* node = mTargets[i];
        node->rewindToBegin();
        node->play(true);
        node->setEnabled(true);
        node->update(0.0f);
        // The view shows them in their final state when it is shown again.
        record(SceneStateRecord::kPlay, node, true);
        record(SceneStateRecord::kEnable, node, true);
    }
    if (mStopMusicOnPlay != 0) {
        if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) {
            // Volume 0 is held for the duration and then fades in over 3 s: with 10 s the music is
            // fully back at 13 s, unless finish starts the fade earlier.
            sounds->startVolumeFilter(kMusicGroup, 0.0f, mDuration, kMusicFadeIn);
        }
    }
}

void CutScene::update(float dt) {
    if (mActive == 0) return;
    mElapsed += dt;
    if (mElapsed > mDuration) {
        finish();
        // finish has reset the playback and may have led to a new start through its callback, so
        // this step must not go on.
        return;
    }
    if (mScene != nullptr) mScene->update(dt);
    mSubtitles.setTime(mElapsed);
    if (GameCursorManager* cursors = GameCursorManager::getInstancePtr()) cursors->setCursor(0);
}

void CutScene::render() {
    if (mActive == 0) return;
    // Drawn from back to front: the bars cover the scene's edges, and the subtitles and caption
    // lie over the bars.
    if (mScene != nullptr) mScene->renderTree();
    if (mBarSprite != nullptr) {
        mBarSprite->setPosition(0.0f, -mBarOverhang);
        mBarSprite->render();
        mBarSprite->setPosition(0.0f, QN::getWorkspaceResolution().y - mBarHeight);
        mBarSprite->render();
    }
    mSubtitles.render();
    mCaptionColor = QN::skipCaptionColor(mCaptionPreset, mHover != 0);
    QN::drawSkipCaption(mCaptionPreset, mCaptionColor, mCaptionPosition, mCaptionText, mCaptionSize);
}

void CutScene::placeCaption() {
    mCaptionPosition = QN::Vector2<float>(QN::skipCaptionLeft(mCaptionSize.x), kCaptionTop);
}

void CutScene::processInput(const InputSnapshot& snapshot) {
    placeCaption();
    const QN::Vector2<float> pointer(static_cast<float>(snapshot.pointerX), static_cast<float>(snapshot.pointerY));
    mHover = QN::isOverSkipCaption(mCaptionPosition, mCaptionSize, pointer) ? 1 : 0;
    if (mHover != 0 && snapshot.leftPressed != 0) skipStage();
}

float CutScene::stageStart(int32_t n) const {
    float sum = 0.0f;
    // With durations 2, 3 and 4, stageStart(0) is 0, stageStart(2) is 5 and stageStart(7) is 9, as
    // the second condition stops at the count.
    for (int32_t i = 0; i < n && i < mStageCount; ++i) sum += mStageDurations[static_cast<size_t>(i)];
    return sum;
}

void CutScene::setTargetsTime(float seconds) {
    for (int i = 0; i < mTargetCount; ++i) mTargets[i]->setTime(seconds, true);
}

void CutScene::skipStage() {
    // A stage holds its start, not its end: a skip on a boundary moves on to the next one.
    int32_t stage = mStageCount - 1;
    // If no stage holds mElapsed, because it lies past the sum or there are no stages, stage keeps
    // its initial value and the skip finishes the cut scene.
    for (int32_t i = 0; i < mStageCount; ++i) {
        if (stageStart(i) <= mElapsed && mElapsed < stageStart(i + 1)) {
            stage = i;
            break;
        }
    }
    // With durations 2, 3 and 4 and mElapsed at 2, stage 1 matches (2 <= 2 < 5), so time jumps to
    // 5 and mCurrentStage becomes 2. In the last stage it jumps to 9 and finishes.
    mElapsed = stageStart(stage + 1);
    mCurrentStage = stage + 1;
    setTargetsTime(mElapsed);
    mSubtitles.setTime(mElapsed);
    if (mStageCount == 0 || stage == mStageCount - 1) finish();
}

void CutScene::finish() {
    for (int i = 0; i < mTargetCount; ++i) {
        mTargets[i]->setTime(kEndTime, true);
        record(SceneStateRecord::kRewindToEnd, mTargets[i], false);
    }
    // The music comes back with its fade-in now rather than after the whole hold.
    if (mActive != 0 && mStopMusicOnPlay != 0) {
        if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) {
            sounds->startVolumeFilter(kMusicGroup, 0.0f, 0.0f, kMusicFadeIn);
        }
    }
    reset();
    // Called after reset, so the callback finds the cut scene inactive and can start another one.
    if (mFinishedCall != nullptr) mFinishedCall->call();
}

}  // namespace HOG
