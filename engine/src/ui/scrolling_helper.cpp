/*
 * Turns list vectors into one number along the scrolling axis and back, and reads states and
 * numbers from scene markers. Positions pass through clampListPosition, which drops movement
 * across the axis before it moves the list node. The free functions keep no state; they serve the
 * scene-made elements that a helper hit-tests and animates.
 */
#include "ui/scrolling_helper.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "scene/marker.h"
#include "scene/scene_node.h"

namespace QN {

Vector2<float> ScrollingHelper::alongAxis(float value) const {
    return mList->getOrientation() == 0 ? Vector2<float>(value, 0.0f) : Vector2<float>(0.0f, value);
}

float ScrollingHelper::listPosition() const { return axisOf(mList->getListNode()->getPosition()); }

void ScrollingHelper::clampListPosition(Vector2<float> position) {
    const float outside = mList->getOutside();
    const float low = mList->getMinimumScroll() - outside;
    // max before min, so a range turned over by a positive minimum still ends at outside.
    const float along = std::min(std::max(axisOf(position), low), outside);
    // With a minimum of -400 and an outside of 50 the range is [-450, 50]: -500 ends at -450 and
    // 80 at 50.
    mList->getListNode()->setPosition(alongAxis(along));
}

bool nodeHits(SG::ISceneNode* node, const Vector2<float>& point) {
    return node != nullptr && node->hitTest(point.x, point.y, false);
}

void playStateChange(SG::ISceneNode* node, const char* oldState, const char* newState) {
    node->stopMarkers(true, false);
    node->playMarker(std::string(oldState) + ">" + newState, true);
}

const char* sceneStateName(int state) {
    static const char* const kNames[] = {"regular", "select", "pressed"};
    // A number outside 0 to 2 counts as "regular", so the table is never read past its ends.
    return state >= 0 && state < 3 ? kNames[state] : kNames[0];
}

float readLeadingNumber(const char* text, size_t* used) {
    size_t i = 0;
    if (text[i] == '-' || text[i] == '+') ++i;
    const size_t digitsStart = i;
    while (std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    size_t digits = i - digitsStart;
    if (text[i] == '.') {
        ++i;
        const size_t fractionStart = i;
        while (std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        digits += i - fractionStart;
    }
    // "-12.5px" uses 5 characters; a lone "-" or "." has no digits and uses 0.
    if (used != nullptr) *used = digits == 0 ? 0 : i;
    if (digits == 0) return 0.0f;
    // Just the scanned characters are copied, which keeps strtof from reading on into an exponent
    // or a hex number: "1e5" gives 1.
    const float value = std::strtof(std::string(text, i).c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0f;
}

float readMarkerNumber(const SG::ISceneNode* node, const std::string& key, float fallback) {
    float value = fallback;
    for (unsigned i = 0; i < node->getMarkerCount(); ++i) {
        const std::string& name = node->getMarkerAt(i)->getName();
        // A matching marker without a number gives 0, not the fallback.
        if (name.compare(0, key.size(), key) == 0) value = readLeadingNumber(name.c_str() + key.size());
    }
    return value;
}

}  // namespace QN
