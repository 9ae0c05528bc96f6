#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/vector2.h"

namespace SG {
class ISceneNode;
}

namespace QN {

class UIController;

// What a scrolling helper reads and moves of the list it scrolls; the scene list
// implements it.
class IScrollingList {
public:
    virtual ~IScrollingList() = default;
    // The most negative list offset along the axis.
    virtual float getMinimumScroll() const = 0;
    // How far the list may be pulled past either end.
    virtual float getOutside() const = 0;
    // 0 horizontal, 1 vertical.
    virtual int getOrientation() const = 0;
    virtual SG::ISceneNode* getListNode() const = 0;
    virtual SG::ISceneNode* getMaskNode() const = 0;
    virtual Vector2<float> getMaskSize() const = 0;
    // Ends a running glide back into range.
    virtual void stopCorrection() = 0;
    virtual bool needsScrolling() const = 0;
    // Bit 0 enables wheel scrolling, bit 1 drag scrolling.
    virtual int getScrollingBits() const = 0;
    // The pointer went down outside an active item or travelled far enough.
    virtual bool isMoved() const = 0;
    virtual UIController* getController() const = 0;
};

// Decides how a scene list's "#list" node moves.
class ScrollingHelper {
public:
    explicit ScrollingHelper(IScrollingList* list) : mList(list) {}
    virtual ~ScrollingHelper() = default;
    ScrollingHelper(const ScrollingHelper&) = delete;
    ScrollingHelper& operator=(const ScrollingHelper&) = delete;

    virtual void update(float dt) = 0;
    virtual void scrollByWheel(bool /*forward*/) {}

    bool isScrolling() const { return mScrolling != 0; }

protected:
    float axisOf(const Vector2<float>& v) const { return mList->getOrientation() == 0 ? v.x : v.y; }
    // A vector with value along the list's axis and 0 across it.
    Vector2<float> alongAxis(float value) const;
    float maskLength() const { return axisOf(mList->getMaskSize()); }
    float listPosition() const;
    // Keeps 0 across the axis and [minimum scroll - outside, outside] along it, and moves
    // the "#list" node there.
    void clampListPosition(Vector2<float> position);

    IScrollingList* mList;
    uint8_t mScrolling = 0;
};

// A missing node hits nothing.
bool nodeHits(SG::ISceneNode* node, const Vector2<float>& point);

// Stops the node's markers and plays old ">" new from its start.
void playStateChange(SG::ISceneNode* node, const char* oldState, const char* newState);

// The state names of scene-made elements, by state number (0 regular, 1 select, 2 pressed).
const char* sceneStateName(int state);

// The leading decimal number of a marker's value: an optional sign, digits and a fraction,
// read without a length limit; 0 when there is none or it is not finite. used, when given,
// gets the count of characters read.
float readLeadingNumber(const char* text, size_t* used = nullptr);

// The number of the node's last marker whose name begins with key (the markers are read in
// order), or fallback when there is none.
float readMarkerNumber(const SG::ISceneNode* node, const std::string& key, float fallback);

}  // namespace QN
