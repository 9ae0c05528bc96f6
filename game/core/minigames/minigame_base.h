// What every puzzle minigame shares: the common keys of its "MinigameConfig" section, node
// lookup on the view's scene, hit rectangles, the click sound, the digit lists of its
// configuration and the finishing sequence that hands control back to the scripts once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game_state/view_extension.h"
#include "foundation/rect.h"

namespace QN {
class Animation;
class XmlDataReader;
}

namespace SG {
class ISceneNode;
}

namespace HOG {

// The common keys a minigame class reads, and the finishTime its reader sets when the key
// is missing.
struct MinigameCommonKeys {
    enum : uint32_t {
        kSuspendable = 1u << 0,
        kBriefing = 1u << 1,
        kFinish = 1u << 2,
        kEnableHint = 1u << 3,
        kClickSound = 1u << 4,
    };
    const char* className;
    uint32_t keys;
    float finishTimeDefault;
    // The finish node's key ("finish"; one class names it otherwise).
    const char* finishKey;
};

// The row of a minigame class; null for a name that is not a minigame.
const MinigameCommonKeys* findMinigameCommonKeys(const char* className);

class MinigameViewExtension : public IViewExtension {
public:
    static constexpr size_t kFinishNameSize = 32;
    static constexpr size_t kClickSoundNameSize = 16;

    // The class's row of common keys; an unknown name reads every key with no defaults.
    explicit MinigameViewExtension(const char* className);

    // An angle in degrees within [0, 360).
    static float normalizedAngle(float degrees);

    int32_t getKind() override { return static_cast<int32_t>(ViewExtensionKind::VEK_MINIGAME); }
    const std::u16string* getBriefing() override { return &mBriefing; }
    void render() override {}
    void onLoad() override {}
    void onUnload() override {}
    void onDeactivate() override {}
    // The file's "MinigameConfig": the common keys, then the class's own; a missing file or
    // section keeps every constructor value. A successful read clears mFinished.
    void loadConfig(const char* configurationFile) override;
    // Looks up the nodes on the view's scene; nothing without a scene.
    void onActivate() override;
    // The class's own frame, then the finishing sequence.
    void update(float dt) override;

    // The nodes by name on the scene root, breadth-first; a missing one is logged.
    SG::ISceneNode* findNode(const char* name);
    // Left-top at the node's world position, right-bottom that plus its size; every edge
    // is inside.
    static QN::Rect hitRect(const SG::ISceneNode* node);
    // Every accepted click restarts the click-sound node.
    void playClickSound();
    // One value at every even character position, as written: "1,3,2" gives 1, 3, 2 and
    // "12,3" gives 12, 0.
    static std::vector<int32_t> parseDigitList(const std::string& text);
    // Solved (or skipped with hints on): the finish node plays once and is then held at its
    // end; finish is called once when the timer reaches finishTime.
    void updateFinish(float dt, bool solved);
    // A list whose entries carry their own values (<v0 v="2"/>...), a missing one read as 0;
    // empty when the key is missing.
    template <typename T>
    static std::vector<T> readValueList(QN::XmlDataReader& reader, const char* key);

    const char* getFinishName() const { return mFinishName; }
    const char* getClickSoundName() const { return mClickSoundName; }
    float getFinishTime() const { return mFinishTime; }
    float getFinishTimer() const { return mFinishTimer; }
    bool isFinishStarted() const { return mFinishStarted != 0; }
    SG::ISceneNode* getFinishNode() const { return mFinishNode; }
    SG::ISceneNode* getClickSoundNode() const { return mClickSoundNode; }

protected:
    // Plays the node's frames from one to another; a range of frame 0 to 0 would play the
    // whole animation, so that one only shows frame 0.
    static void playFrames(SG::ISceneNode* node, int32_t from, int32_t to, bool reverse);
    // Whether the finishing runs this frame: solved, or a skip asked with hints on.
    bool isFinishing(bool solved) const { return solved || (mSkipRequested != 0 && mEnableHint != 0); }
    // The finish node, when it exists and is not playing: held at its end once started, else
    // started; true when it was started now (the caller marks it started).
    bool playOrHoldFinishNode();
    // Once solved: the finish timer grows by dt and, on reaching finishTime, finish is
    // called once. Classes with a finishing of their own end with it too.
    void advanceFinishTimer(float dt);
    // The class's own keys of the section.
    virtual void readConfig(QN::XmlDataReader& /*reader*/) {}
    // The class's own nodes, after the common ones were looked up.
    virtual void onSceneActivated(SG::ISceneNode* /*root*/) {}
    // The class's own frame; true when the puzzle is solved.
    virtual bool updateGame(float /*dt*/) { return false; }
    // The view's scene root.
    virtual SG::ISceneNode* getSceneRoot() const;
    // At activation: the finish node enabled and at rest, the click sound silent.
    void restFinishAndClickNodes();
    // A value's frame, value x frameStep; both come from the file, so it is kept in range.
    static int32_t frameOf(int64_t value, int32_t frameStep);
    // A sum or product of values from the file, kept within an int rather than overflowing.
    static int32_t saturated(int64_t value);
    // A frame number from the file, kept where a whole frame number can hold it (nan is 0).
    static float frameInReach(float value);
    // The texts of the list the reader stands on, each entry's own "v" (<v0 v="name"/>...).
    static std::vector<std::string> readTextList(QN::XmlDataReader& reader);
    // A node played again from its start; nothing without a node.
    static void restartNode(SG::ISceneNode* node);
    // As findNode, a miss logged with the class's own complaint ("Can't open node").
    SG::ISceneNode* findNodeOrComplain(const char* name, const char* complaint);
    // A glide of the position ("pos") from its first key to its second over the seconds
    // given, at rest until started; no time (or less) arrives at once.
    static std::unique_ptr<QN::Animation> makeGlide(QN::Vector2<float>* position, float seconds);
    // The glide from one place to another, from its start.
    static void startGlide(QN::Animation& glide, const QN::Vector2<float>& from, const QN::Vector2<float>& to);

    const MinigameCommonKeys* mKeys;
    char mFinishName[kFinishNameSize] = {};
    SG::ISceneNode* mFinishNode = nullptr;
    float mFinishTime = 0.0f;
    float mFinishTimer = 0.0f;
    uint8_t mFinishStarted = 0;
    char mClickSoundName[kClickSoundNameSize] = {};
    SG::ISceneNode* mClickSoundNode = nullptr;
    std::u16string mBriefing;
};

}  // namespace HOG
