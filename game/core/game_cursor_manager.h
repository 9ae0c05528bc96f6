#pragma once

#include <cstdint>
#include <vector>

#include "foundation/singleton.h"

namespace SG {
class ISceneNode;
}

namespace HOG {

// What the cursor asks of the player profiles: whether they exist yet and whether the
// current profile wants the system cursor.
class CursorProfileSource {
public:
    virtual ~CursorProfileSource() = default;
    virtual bool hasProfileSystem() const = 0;
    virtual bool wantsSystemCursor() const = 0;
};

// The game's own animated cursors: one small scene per cursor kind from
// "custom_cursors_xml", drawn at the pointer over everything else.
class GameCursorManager : public QN::Singleton<GameCursorManager> {
public:
    GameCursorManager();
    ~GameCursorManager() override;

    // True on failure; the cursors loaded so far stay.
    bool load();
    void setCursor(int32_t index) {
        mPreviousCursor = mCurrentCursor;
        mCurrentCursor = index;
    }
    int32_t getCursor() const { return mCurrentCursor; }
    int32_t getPreviousCursor() const { return mPreviousCursor; }
    // The current cursor's scene, or null when the index is not a valid one.
    SG::ISceneNode* getCurrentScene() const;
    const std::vector<SG::ISceneNode*>& getCursorScenes() const { return mCursorScenes; }

    // Draws the current cursor at the pointer with the workspace scale.
    void draw(float scale);

    // Not owned; null until the profiles exist.
    void setProfileSource(const CursorProfileSource* source) { mProfiles = source; }

protected:
    // The system arrow over the window.
    virtual void showSystemArrow();

private:
    int32_t mCurrentCursor = 0;
    int32_t mPreviousCursor = 0;
    std::vector<SG::ISceneNode*> mCursorScenes;
    const CursorProfileSource* mProfiles = nullptr;
};

}  // namespace HOG
