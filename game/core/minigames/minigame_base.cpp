/*
 * Runs the part of a minigame that does not depend on its puzzle. A table row chosen by class name
 * tells loadConfig which common keys to read; the same open reader then goes to the class's
 * readConfig. onActivate turns the names read there into scene nodes, so it needs loadConfig to
 * have run first, and then calls onSceneActivated. Per frame, update hands the result of
 * updateGame to updateFinish, which drives the finish node and a timer until finish is called. The
 * static helpers keep frame numbers, angles and glides within usable bounds for the subclasses.
 */
#include "minigames/minigame_base.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "drawing/animation.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view.h"
#include "foundation/log_system.h"
#include "foundation/number_parse.h"
#include "scene/scene_node.h"
#include "foundation/text_convert.h"
#include "data_readers/xml_data_reader.h"

namespace HOG {

namespace {

constexpr uint32_t kS = MinigameCommonKeys::kSuspendable;
constexpr uint32_t kB = MinigameCommonKeys::kBriefing;
constexpr uint32_t kF = MinigameCommonKeys::kFinish;
constexpr uint32_t kH = MinigameCommonKeys::kEnableHint;
constexpr uint32_t kC = MinigameCommonKeys::kClickSound;

// The mask decides which members loadConfig may write: a key whose bit is absent from the row is
// not looked at, and its member keeps the value it had. The CircleMinigameViewExtension row has no
// kB, so a briefing in its file is ignored, and its finish node is named under "finishNode".
const MinigameCommonKeys kCommonKeys[] = {
    {"BQueueMinigameViewExtension", kS | kB | kF | kH | kC, 3.0f, "finish"},
    {"ButtonsMinigameViewExtension", kS | kB | kF | kC, 5.0f, "finish"},
    {"ChainsMinigameViewExtension", kS | kB | kF | kC, 3.0f, "finish"},
    {"CircleMinigameViewExtension", kS | kF, 0.0f, "finishNode"},
    {"ColorMinigameViewExtension", kS | kB | kF, 3.0f, "finish"},
    {"CombPuzzleMinigameViewExtension", kS | kB | kF, 5.0f, "finish"},
    {"CombSliderMinigameViewExtension", kS | kB | kF, 5.0f, "finish"},
    {"KeyMinigameViewExtension", kS | kB | kF | kH | kC, 0.0f, "finish"},
    {"LinkViewExtension", kS | kB | kF, 3.0f, "finish"},
    {"PairesMinigameViewExtension", kS | kB | kF | kH | kC, 0.0f, "finish"},
    {"RPairesMinigameViewExtension", kS | kB | kF, 5.0f, "finish"},
    {"PatnashkiViewExtension", kS | kB | kF, 5.0f, "finish"},
    {"PuzzleMinigameViewExtension", kS | kB | kF | kH | kC, 0.0f, "finish"},
    {"QueueMinigameViewExtension", kS | kB | kF | kH | kC, 2.0f, "finish"},
    {"RightPlaceMinigameViewExtension", kS | kB | kF, 5.0f, "finish"},
    {"RightZoneViewExtension", kS | kB | kF, 5.0f, "finish"},
    {"RotationMiniGameViewExtension", kS | kB | kF | kH | kC, 0.0f, "finish"},
    {"RPuzzleMinigameViewExtension", kS | kB | kF, 3.0f, "finish"},
    {"SliderMinigameViewExtension", kS | kB | kF | kC, 5.0f, "finish"},
    {"SuperSwapMinigameViewExtension", kS | kB | kF, 5.0f, "finish"},
    {"SwapTypeMinigameViewExtension", kS | kB | kF | kC, 3.0f, "finish"},
    {"SwapGroupsViewExtension", kS | kB | kF | kH, 5.0f, "finish"},
    {"TelescopeMinigameViewExtension", kS | kB | kF, 3.0f, "finish"},
};

// Stands outside kCommonKeys, so findMinigameCommonKeys still answers null for an unknown name
// while the constructor has a row to fall back on.
const MinigameCommonKeys kEveryKey = {"", kS | kB | kF | kH | kC, 0.0f, "finish"};

}  // namespace

// The match is exact and case-sensitive. The pointer returned leads into a static table, so
// callers may keep it and must not free it.
const MinigameCommonKeys* findMinigameCommonKeys(const char* className) {
    if (className == nullptr) return nullptr;
    for (const MinigameCommonKeys& row : kCommonKeys) {
        if (std::strcmp(row.className, className) == 0) return &row;
    }
    return nullptr;
}

// mKeys is never null after this, which is why loadConfig uses it unchecked.
MinigameViewExtension::MinigameViewExtension(const char* className) : mKeys(findMinigameCommonKeys(className)) {
    if (mKeys == nullptr) mKeys = &kEveryKey;
}

void MinigameViewExtension::loadConfig(const char* configurationFile) {
    QN::XmlDataReader reader;
    if (configurationFile == nullptr || !reader.load(configurationFile, "default") || !reader.openTable("MinigameConfig")) {
        return;
    }
    const uint32_t keys = mKeys->keys;
    bool flag = false;
    if ((keys & MinigameCommonKeys::kSuspendable) != 0) {
        // Missing counts as off here, the reverse of enableHint below.
        mSuspendable = reader.getBool("suspendable", &flag) && flag ? 1 : 0;
    }
    std::string text;
    if ((keys & MinigameCommonKeys::kBriefing) != 0) {
        mBriefing = reader.getString("briefing", &text) ? briefingText(text) : std::u16string();
    }
    if ((keys & MinigameCommonKeys::kFinish) != 0) {
        // The same text variable serves several keys, so it is cleared when this one is missing;
        // otherwise the briefing just read could end up as the finish node's name. An empty name
        // makes onActivate skip the lookup.
        if (!reader.getString(mKeys->finishKey, &text)) text.clear();
        copyFixedText(mFinishName, sizeof(mFinishName), text.c_str());
        float seconds = 0.0f;
        mFinishTime = reader.getFloat("finishTime", &seconds) ? seconds : mKeys->finishTimeDefault;
    }
    if ((keys & MinigameCommonKeys::kEnableHint) != 0) {
        // Missing counts as on: the result is 0 only when the key is read and says false.
        flag = true;
        mEnableHint = !reader.getBool("enableHint", &flag) || flag ? 1 : 0;
    }
    if ((keys & MinigameCommonKeys::kClickSound) != 0) {
        if (!reader.getString("clickSound", &text)) text.clear();
        copyFixedText(mClickSoundName, sizeof(mClickSoundName), text.c_str());
    }
    // The section is still open here, so readConfig has to close each table it opens, or the
    // closeTable below would close the wrong one.
    readConfig(reader);
    reader.closeTable();
    mFinished = 0;
}

SG::ISceneNode* MinigameViewExtension::getSceneRoot() const { return mView != nullptr ? mView->getScene() : nullptr; }

SG::ISceneNode* MinigameViewExtension::findNode(const char* name) { return findNodeOrComplain(name, "Can't find node"); }

SG::ISceneNode* MinigameViewExtension::findNodeOrComplain(const char* name, const char* complaint) {
    SG::ISceneNode* root = getSceneRoot();
    if (root == nullptr || name == nullptr) return nullptr;
    SG::ISceneNode* node = SG::findNode(name, root);
    if (node == nullptr) QN::log("MINIGAME %s. %s %s", root->getFileName().c_str(), complaint, name);
    return node;
}

void MinigameViewExtension::onActivate() {
    SG::ISceneNode* root = getSceneRoot();
    if (root == nullptr) return;
    // An empty name gives null without a log line; a name that is set but not found is logged by
    // findNode.
    mFinishNode = mFinishName[0] != '\0' ? findNode(mFinishName) : nullptr;
    mClickSoundNode = mClickSoundName[0] != '\0' ? findNode(mClickSoundName) : nullptr;
    onSceneActivated(root);
}

void MinigameViewExtension::restFinishAndClickNodes() {
    if (mFinishNode != nullptr) {
        if (!mFinishNode->isEnabled()) mFinishNode->setEnabled(true);
        mFinishNode->stop(true);
    }
    if (mClickSoundNode != nullptr) mClickSoundNode->stop(true);
}

// The puzzle's frame runs first, as the argument, so the frame that solves it already counts
// towards the finish time.
void MinigameViewExtension::update(float dt) { updateFinish(dt, updateGame(dt)); }

// The rectangle is a snapshot; for a node that moves it must be taken again.
QN::Rect MinigameViewExtension::hitRect(const SG::ISceneNode* node) {
    const QN::Vector2<float> corner = node->getWorldPosition();
    const QN::Vector2<float> size = node->getSize();
    QN::Rect rect;
    rect.left = corner.x;
    rect.top = corner.y;
    rect.right = corner.x + size.x;
    rect.bottom = corner.y + size.y;
    return rect;
}

void MinigameViewExtension::playClickSound() {
    if (mClickSoundNode == nullptr) return;
    mClickSoundNode->stop(true);
    mClickSoundNode->play(true);
}

std::vector<int32_t> MinigameViewExtension::parseDigitList(const std::string& text) {
    std::vector<int32_t> values;
    // The stride steps over the separator without looking at it. In "12,3" the read at 0 gives 12
    // and the read at 2 starts on the comma, hence the 0.
    for (size_t i = 0; i < text.size(); i += 2) {
        values.push_back(QN::strtol32(text.c_str() + i));
    }
    return values;
}

void MinigameViewExtension::updateFinish(float dt, bool solved) {
    if (!isFinishing(solved)) return;
    // mFinishStarted is set only when the node began to play, so the next frame that finds it
    // stopped holds its end instead of playing it again. Without a finish node the timer below
    // still runs.
    if (playOrHoldFinishNode()) mFinishStarted = 1;
    advanceFinishTimer(dt);
}

void MinigameViewExtension::playFrames(SG::ISceneNode* node, int32_t from, int32_t to, bool reverse) {
    // Only the pair 0 and 0 is special; other equal frames go on to playRange.
    if (from == 0 && to == 0) {
        node->stop(true);
        node->setFrameRecursive(0);
        return;
    }
    node->playRange(from, to, reverse, true);
}

bool MinigameViewExtension::playOrHoldFinishNode() {
    if (mFinishNode == nullptr || mFinishNode->isPlaying()) return false;
    if (mFinishStarted != 0) {
        // Reached on each finishing frame after the animation has run out, so the node stays on
        // its last frame.
        mFinishNode->rewindToEnd();
        return false;
    }
    mFinishNode->play(true);
    return true;
}

void MinigameViewExtension::advanceFinishTimer(float dt) {
    if (mFinished != 0) return;
    mFinishTimer += dt;
    // With a finishTime of 0 the first finishing frame already passes this test.
    if (mFinishTimer < mFinishTime) return;
    mFinishTimer = 0.0f;
    // Set before finish, so a call that led back here would return at the top.
    mFinished = 1;
    finish();
}

// Value 3 with a step of 5 gives frame 15; 1000000000 with the same step would be 5000000000 and
// is held at 2147483647.
int32_t MinigameViewExtension::frameOf(int64_t value, int32_t frameStep) {
    // Both factors fit 32 bits, so their product fits 64.
    return saturated(value * frameStep);
}

int32_t MinigameViewExtension::saturated(int64_t value) {
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value)));
}

std::vector<std::string> MinigameViewExtension::readTextList(QN::XmlDataReader& reader) {
    std::vector<std::string> texts;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        std::string text;
        // A missing text still takes its place as an empty string, so list positions keep matching
        // the entries.
        if (!(*it).getString(&text)) text.clear();
        texts.push_back(std::move(text));
    }
    return texts;
}

void MinigameViewExtension::restartNode(SG::ISceneNode* node) {
    if (node == nullptr) return;
    node->stop(true);
    node->play(true);
}

// Infinity becomes 0 as well, not the limit. Whole numbers up to the limit of one million are
// exact in a float.
float MinigameViewExtension::frameInReach(float value) {
    constexpr float kFrameLimit = 1.0e6f;
    return std::isfinite(value) ? std::max(-kFrameLimit, std::min(kFrameLimit, value)) : 0.0f;
}

float MinigameViewExtension::normalizedAngle(float degrees) {
    // fmod keeps the sign of its input: 725 gives 5, while -90 stays -90 and needs the added turn
    // to become 270.
    float angle = std::fmod(degrees, 360.0f);
    if (angle < 0.0f) angle += 360.0f;
    // A tiny negative remainder rounds up to a whole turn.
    return angle >= 360.0f ? 0.0f : angle;
}

// The animation is bound to the address passed in, so the position must outlive the glide and must
// not move in memory. The two frames added are keys 0 and 1, which startGlide fills.
std::unique_ptr<QN::Animation> MinigameViewExtension::makeGlide(QN::Vector2<float>* position, float seconds) {
    std::unique_ptr<QN::Animation> glide(new QN::Animation());
    glide->bindParameter<QN::Vector2<float>>("pos", position);
    // Written as a test for greater than zero so that nan also becomes 0.
    glide->addFrame(seconds > 0.0f ? seconds : 0.0f);
    glide->addFrame(0.0f);
    glide->mPlaying = false;
    return glide;
}

void MinigameViewExtension::startGlide(QN::Animation& glide, const QN::Vector2<float>& from,
                                       const QN::Vector2<float>& to) {
    glide.getParameterValue<QN::Vector2<float>>("pos", 0) = from;
    glide.getParameterValue<QN::Vector2<float>>("pos", 1) = to;
    glide.setTime(0.0f);
    glide.mPlaying = true;
    // A glide of no time shows its end at once.
    glide.update(0.0f);
}

template <typename T>
std::vector<T> MinigameViewExtension::readValueList(QN::XmlDataReader& reader, const char* key) {
    std::vector<T> values;
    if (!reader.openTable(key)) return values;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        T value = 0;
        if constexpr (std::is_same_v<T, float>) {
            reader.getFloat(nullptr, &value, false);
        } else {
            reader.getInt(nullptr, &value, false);
        }
        values.push_back(value);
    }
    reader.closeTable();
    return values;
}

// The template's body is in this source file, so other files can link only the types instantiated
// here; a class needing another type has to add its line.
template std::vector<int32_t> MinigameViewExtension::readValueList<int32_t>(QN::XmlDataReader&, const char*);
template std::vector<float> MinigameViewExtension::readValueList<float>(QN::XmlDataReader&, const char*);

}  // namespace HOG
