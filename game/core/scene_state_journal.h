// Changes that scripts and cut scenes make to scene nodes, kept so that a view's scene
// shows them again after the streamer reloads it or a save game is loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SG {
class ISceneNode;
}

namespace HOG {

// One node change. The save game stores these 84 bytes as they are, so the layout is fixed.
struct SceneStateRecord {
    enum Kind : int32_t {
        kEnable = 1,
        kPlay = 2,
        kPlayReversed = 3,
        kRewindToBegin = 4,
        kRewindToEnd = 5,
    };
    static constexpr size_t kNameSize = 64;

    int32_t viewId = 0;
    int32_t kind = 0;
    char name[kNameSize] = {};
    uint8_t value = 0;
    uint8_t unused1[3] = {};
    uint8_t superseded = 0;
    uint8_t unused2[3] = {};
    uint32_t nameHash = 0;

    // The name is cut to 63 characters; the hash is that of the kept name. Kinds 4 and 5
    // carry no value.
    static SceneStateRecord make(int32_t viewId, int32_t kind, const char* name, bool value);
    // Same view, kind and node.
    bool sameTarget(const SceneStateRecord& other) const;
};
static_assert(sizeof(SceneStateRecord) == 84, "a journal record is 84 bytes in the save game");

// h := h * 65599 + c over the name's signed bytes, folded as h ^ (h >> 16).
uint32_t sceneNodeNameHash(const char* name);

class SceneStateJournal {
public:
    static constexpr int32_t kInitialCapacity = 1024;

    // 0 added, 1 not added.
    int32_t add(const SceneStateRecord& record);
    // 0 applied, 1 not applied.
    int32_t apply(const SceneStateRecord& record, SG::ISceneNode* scene);
    void replay(SG::ISceneNode* scene, int32_t viewId);
    void grow();
    void clear();
    // The save loader's records: capacity slots, the first count in use; the guard is down.
    void adopt(std::vector<SceneStateRecord>&& records, int32_t count);

    // Raised while triggers re-apply their own node states at a view's showing, so that
    // states already recorded are not recorded again.
    void raiseReplayGuard() { ++mReplayGuard; }
    void lowerReplayGuard() {
        if (mReplayGuard > 0) --mReplayGuard;
    }

    int32_t getCount() const { return mCount; }
    int32_t getCapacity() const { return static_cast<int32_t>(mRecords.size()); }
    int32_t getReplayGuard() const { return mReplayGuard; }
    const SceneStateRecord& getRecord(int32_t index) const { return mRecords[static_cast<size_t>(index)]; }

private:
    std::vector<SceneStateRecord> mRecords;
    int32_t mCount = 0;
    int32_t mReplayGuard = 0;
};

}  // namespace HOG
