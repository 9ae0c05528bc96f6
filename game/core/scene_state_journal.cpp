/*
 * Keeps an ordered list of node changes and plays it back onto a scene. add drops the older record
 * of the same view, kind and node and puts the new one last, so replay applies the changes in the
 * order they were last made. The vector's size is the capacity and mCount the number of leading
 * slots in use; adopt and clear set both together.
 */
#include "scene_state_journal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "foundation/log_system.h"
#include "scene/scene_node.h"

namespace HOG {

// A byte above 127 counts as negative, wrapped modulo 2^32, so unsigned bytes would give other
// hashes. "ab" makes 97 * 65599 + 98 = 6363201, and folding in 6363201 >> 16 = 97 gives 6363168.
uint32_t sceneNodeNameHash(const char* name) {
    uint32_t h = 0;
    for (const char* c = name; *c != '\0'; ++c)
        h = h * 65599u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
    return h ^ (h >> 16);
}

SceneStateRecord SceneStateRecord::make(int32_t viewId, int32_t kind, const char* name, bool value) {
    SceneStateRecord record;
    record.viewId = viewId;
    record.kind = kind;
    // The zeroed array supplies the terminator after 63 copied bytes. A null name leaves the
    // record nameless, and apply refuses such a record.
    if (name != nullptr) std::strncpy(record.name, name, kNameSize - 1);
    record.value = (kind == kRewindToBegin || kind == kRewindToEnd) ? 0 : static_cast<uint8_t>(value ? 1 : 0);
    record.nameHash = sceneNodeNameHash(record.name);
    return record;
}

bool SceneStateRecord::sameTarget(const SceneStateRecord& other) const {
    // The cheap fields first; the name only for likely matches.
    return viewId == other.viewId && kind == other.kind && nameHash == other.nameHash &&
           std::strncmp(name, other.name, kNameSize) == 0;
}

int32_t SceneStateJournal::add(const SceneStateRecord& record) {
    if (mCount >= getCapacity()) grow();
    if (mCount >= getCapacity()) return 1;
    // Without this check an unchanged state would still move to the end of the list and alter the
    // order of replay.
    if (mReplayGuard > 0) {
        for (int32_t i = 0; i < mCount; ++i) {
            const SceneStateRecord& held = mRecords[static_cast<size_t>(i)];
            // A state re-applied as it stands adds nothing; a changed value still replaces it.
            if (held.sameTarget(record) && held.value == record.value) return 1;
        }
    }
    SceneStateRecord& added = mRecords[static_cast<size_t>(mCount)];
    added = record;
    added.superseded = 0;
    added.name[SceneStateRecord::kNameSize - 1] = '\0';
    ++mCount;
    // Only the latest record per view, kind and node stays; the others close up in order.
    int32_t kept = 0;
    // A, B, C and a new B become A, C, B with mCount 3. The new record sits in the last slot,
    // which is not overwritten while the comparisons still need it.
    for (int32_t i = 0; i < mCount; ++i) {
        SceneStateRecord& held = mRecords[static_cast<size_t>(i)];
        if (i < mCount - 1 && held.sameTarget(added)) continue;
        if (kept != i) mRecords[static_cast<size_t>(kept)] = held;
        ++kept;
    }
    for (int32_t i = kept; i < mCount; ++i) mRecords[static_cast<size_t>(i)] = SceneStateRecord();
    mCount = kept;
    return 0;
}

int32_t SceneStateJournal::apply(const SceneStateRecord& record, SG::ISceneNode* scene) {
    if (record.name[0] == '\0' || scene == nullptr) return 1;
    // adopt takes records unchecked, so a name may fill all 64 bytes without a terminator; the
    // length is bounded for that.
    std::string name(record.name, strnlen(record.name, SceneStateRecord::kNameSize));
    SG::ISceneNode* node = SG::findNode(name, scene);
    if (node == nullptr) {
        QN::log("WARNING: Failed to find node: %s", name.c_str());
        return 1;
    }
    switch (record.kind) {
    case SceneStateRecord::kEnable:
        node->setEnabled(record.value != 0);
        break;
    case SceneStateRecord::kPlay:
    case SceneStateRecord::kPlayReversed:
        if (record.value == 0) {
            node->stop(true);
            break;
        }
        // A play shows its final frame: the end going forward, the beginning reversed.
        if (record.kind == SceneStateRecord::kPlay) {
            node->play(true);
            node->rewindToEnd();
        } else {
            node->playInDirection(true, true);
            node->rewindToBegin();
        }
        node->update(0.0f);
        break;
    case SceneStateRecord::kRewindToBegin:
        node->rewindToBegin();
        node->update(0.0f);
        break;
    case SceneStateRecord::kRewindToEnd:
        node->rewindToEnd();
        node->update(0.0f);
        break;
    default:
        return 1;
    }
    return 0;
}

void SceneStateJournal::replay(SG::ISceneNode* scene, int32_t viewId) {
    if (scene == nullptr) return;
    const auto start = std::chrono::steady_clock::now();
    // The result of apply is ignored, so a node that cannot be found does not keep the later
    // records from being applied.
    for (int32_t i = 0; i < mCount; ++i) {
        const SceneStateRecord& record = mRecords[static_cast<size_t>(i)];
        if (record.viewId == viewId) apply(record, scene);
    }
    const std::chrono::duration<double, std::milli> taken = std::chrono::steady_clock::now() - start;
    QN::log("Animation state restored in: %.2f msec", taken.count());
}

void SceneStateJournal::grow() {
    // Capacity goes 0, 1024, 2048 and so on. The resize can move the records, so a reference from
    // getRecord must not be held across an add.
    const size_t capacity = mRecords.empty() ? static_cast<size_t>(kInitialCapacity) : mRecords.size() * 2;
    mRecords.resize(capacity);
}

void SceneStateJournal::adopt(std::vector<SceneStateRecord>&& records, int32_t count) {
    mRecords = std::move(records);
    mCount = count < 0 ? 0 : std::min(count, getCapacity());
    mReplayGuard = 0;
}

void SceneStateJournal::clear() {
    // The swap gives the memory back and brings the capacity to 0; the next add starts again at
    // 1024.
    std::vector<SceneStateRecord>().swap(mRecords);
    mCount = 0;
    mReplayGuard = 0;
}

}  // namespace HOG
