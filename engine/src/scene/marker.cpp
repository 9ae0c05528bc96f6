/*
 * Plays a set of nodes over frame ranges against one marker clock. Starting the marker sets the
 * nodes going and gives each bounded range a deadline on that clock; updates advance the clock,
 * rewind looped ranges, halt the others on their last frame and report once none is pending. The
 * marker owns its entries but not their nodes. Markers and listeners point at each other, and
 * whichever is destroyed first removes itself from the other.
 */
#include "scene/marker.h"

#include <algorithm>
#include <cmath>

#include "scene/scene_node.h"

namespace SG {

namespace {

// Walks up the parent chain, so top itself counts as part of its subtree.
bool isInSubtree(const ISceneNode* node, const ISceneNode* top) {
    for (; node != nullptr; node = node->getParent()) {
        if (node == top) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Listener

MarkerListener::~MarkerListener() {
    while (!mMarkers.empty()) mMarkers.back()->removeListener(this);
}

void MarkerListener::onMarkerFinished(Marker*) {}

// ---------------------------------------------------------------------------------------
// Marker

Marker::Marker(const std::string& name) : mName(name) {}

Marker::~Marker() {
    // Reaches through every entry's node, so nodes that die earlier must have been taken out with
    // removeNode.
    stop(true);
    for (PlayListEntry* entry : mEntries) delete entry;
    // Unlinks from the listener's side only; removeListener would erase from mListeners while this
    // loop walks it.
    for (MarkerListener* listener : mListeners) {
        auto& markers = listener->mMarkers;
        markers.erase(std::remove(markers.begin(), markers.end(), this), markers.end());
    }
}

// Node time of a frame: frame 12 at 0.05 seconds a frame is 0.6.
float Marker::frameTime(const PlayListEntry& entry, int frame) const {
    return static_cast<float>(frame) * entry.node->getAnimation()->getFrameDuration();
}

void Marker::addEntry(ISceneNode* node, int from, int to, bool recursive, bool looped) {
    if (node == nullptr) return;
    // The first range given for a node is kept and later ones are ignored.
    for (const PlayListEntry* entry : mEntries) {
        if (entry->node == node) return;
    }
    PlayListEntry* entry = new PlayListEntry();
    entry->node = node;
    entry->from = from;
    entry->to = to;
    entry->recursive = recursive;
    entry->looped = looped;
    mEntries.push_back(entry);
}

void Marker::removeNode(ISceneNode* node) {
    // remove_if asks once per element, so each matching entry is deleted exactly once. The test
    // climbs from the entry's node, so call this while the subtree is still linked to node.
    auto gone = [node](PlayListEntry* entry) {
        if (!isInSubtree(entry->node, node)) return false;
        delete entry;
        return true;
    };
    mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), gone), mEntries.end());
}

void Marker::play(bool restart) {
    // Starts afresh from the entries' ranges; in any other state the branch below resumes without
    // touching the clock or the deadlines.
    if (restart || mState == Stopped) {
        mElapsed = 0.0f;
        for (PlayListEntry* e : mEntries) {
            e->next = 0.0f;
            ISceneNode* node = e->node;
            const bool rec = e->recursive;
            if (e->from < 0 && e->to < 0) continue;
            // Both ends given: from 30 to 10 plays backwards, and at 0.05 seconds a frame its
            // deadline is 20 * 0.05 = 1.0. With equal ends the node is just put on that frame and
            // not played.
            if (e->from >= 0 && e->to >= 0) {
                node->stop(rec);
                node->setTime(frameTime(*e, e->from), rec);
                if (e->from != e->to) {
                    node->playInDirection(e->from > e->to, rec);
                    e->next = static_cast<float>(std::abs(e->to - e->from)) * node->getAnimation()->getFrameDuration();
                }
            } else if (e->to >= 0) {
                // Only an end given: the range begins wherever the node stands, so its time is
                // read before the stop and set again after it. The direction follows from which
                // side of that time the end lies.
                const float current = node->getAnimation()->getTime();
                node->stop(rec);
                node->setTime(current, rec);
                const float end = frameTime(*e, e->to);
                node->playInDirection(end < current, rec);
                e->next = std::fabs(end - current);
            } else {
                // Only a start given: the node plays on with no deadline, and update passes over
                // it.
                node->setTime(frameTime(*e, e->from), rec);
                node->play(rec);
            }
        }
    } else {
        for (PlayListEntry* e : mEntries) {
            // Ranges that have already ended stay on their last frame.
            if (e->to >= 0 && e->next == -1.0f) continue;
            ISceneNode* node = e->node;
            if (e->from == e->to) {
                node->setTime(frameTime(*e, e->from), e->recursive);
            } else if (e->from >= 0) {
                node->playInDirection(e->to >= 0 && e->from > e->to, e->recursive);
            } else {
                node->playInDirection(frameTime(*e, e->to) < node->getAnimation()->getTime(), e->recursive);
            }
        }
    }
    mState = Playing;
}

// Without all, looped and open-ended entries keep running. The clock is not reset: once it has
// moved the marker counts as paused and play(false) resumes it, otherwise as stopped and
// play(false) starts it from the beginning.
void Marker::stop(bool all) {
    for (PlayListEntry* e : mEntries) {
        if (all || (e->to >= 0 && !e->looped)) e->node->setPlaying(false, e->recursive);
    }
    mState = mElapsed != 0.0f ? Paused : Stopped;
}

// A marker whose clock has not moved is started first, so looped and open-ended nodes run as they
// would after a normal play. Listeners are not told, because update reports only on leaving
// Playing.
void Marker::skipToEnd() {
    if (mElapsed == 0.0f) play(true);
    for (PlayListEntry* e : mEntries) {
        if (e->to < 0 || e->looped) continue;
        e->node->setTime(frameTime(*e, e->to), e->recursive);
        e->node->pause(e->recursive);
        e->next = -1.0f;
    }
    mState = Finished;
}

void Marker::update(float dt) {
    // The flag turns away a nested call from a node update or a listener. Paused and finished
    // markers still go on, since their loops may be running.
    if (mUpdating || mState == Stopped) return;
    mUpdating = true;
    mElapsed += dt;
    bool pending = false;
    for (size_t i = 0; i < mEntries.size(); ++i) {
        PlayListEntry* e = mEntries[i];
        if (e->to < 0 || e->next < 0.0f) continue;
        // A range whose deadline falls within this update no longer counts as pending, so the
        // marker can finish in the same call.
        if (e->next > mElapsed && !e->looped) pending = true;
        ISceneNode* node = e->node;
        // The clock runs during a pause too. Moving the deadline by the same dt keeps the
        // remaining time: 2.0 against 1.5 becomes 2.1 against 1.6.
        if (!node->isPlaying() && mState == Paused) {
            e->next += dt;  // the deadline waits out the pause
            continue;
        }
        if (e->from == e->to || mElapsed < e->next) continue;
        const float frameDuration = node->getAnimation()->getFrameDuration();
        if (e->looped) {
            // Carries the overshoot into the next round: 0.03 past the deadline restarts the node
            // 0.03 after its first frame, or 0.03 before it when playing backwards.
            float over = mElapsed - e->next;
            if (e->from > e->to) over = -over;
            node->setTime(frameTime(*e, e->from) + over, e->recursive);
            node->update(0.0f);
            e->next = mElapsed + static_cast<float>(std::abs(e->to - e->from)) * frameDuration;
        } else if (mState == Playing) {
            node->setPlaying(false, e->recursive);
            node->setTime(static_cast<float>(e->to) / node->getFrameRate(), e->recursive);
            e->next = -1.0f;
        }
    }
    // Loops and open-ended entries never hold this back, so a marker made only of them finishes at
    // its first update while its nodes play on.
    if (mState == Playing && !pending) {
        mState = Finished;
        // A listener may remove itself or others while being told; only those still
        // registered are called.
        const std::vector<MarkerListener*> listeners = mListeners;
        // hasListener compares addresses only, so a listener destroyed meanwhile is skipped
        // untouched. The marker itself must survive the calls, as its members are used after each
        // one.
        for (MarkerListener* listener : listeners) {
            if (hasListener(listener)) listener->onMarkerFinished(this);
        }
    }
    mUpdating = false;
}

// Takes node time, not marker time; the clock and the deadlines stay as they are.
void Marker::setTime(float t) {
    for (PlayListEntry* e : mEntries) e->node->setTime(t, e->recursive);
}

float Marker::getDuration() const {
    float longest = 0.0f;
    for (const PlayListEntry* e : mEntries) {
        const SceneNodeAnimation* animation = e->node->getAnimation();
        // An open-ended entry counts with its whole animation, a range with its length in either
        // direction.
        const float d = e->to < 0 ? animation->getDuration()
                                  : static_cast<float>(std::abs(e->to - e->from)) * animation->getFrameDuration();
        longest = std::max(longest, d);
    }
    return longest;
}

void Marker::addListener(MarkerListener* listener) {
    if (listener == nullptr || hasListener(listener)) return;
    mListeners.push_back(listener);
    listener->mMarkers.push_back(this);
}

void Marker::removeListener(MarkerListener* listener) {
    auto found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found == mListeners.end()) return;
    mListeners.erase(found);
    // The listener's destructor loops until this list is empty, so the back link has to go here.
    auto& markers = listener->mMarkers;
    markers.erase(std::remove(markers.begin(), markers.end(), this), markers.end());
}

bool Marker::hasListener(const MarkerListener* listener) const {
    return std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end();
}

// The caller owns the copy. Entries without a namesake below newRoot are dropped, and if two
// resolve to the same node the first wins.
Marker* Marker::clone(ISceneNode* newRoot) const {
    Marker* copy = new Marker(mName);
    for (const PlayListEntry* e : mEntries) {
        if (e->node == nullptr || (e->from < 0 && e->to < 0)) continue;
        ISceneNode* found = newRoot->findChild(e->node->getName());
        if (found != nullptr) copy->addEntry(found, e->from, e->to, e->recursive, e->looped);
    }
    return copy;
}

}  // namespace SG
