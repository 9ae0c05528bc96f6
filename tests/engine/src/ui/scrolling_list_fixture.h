#pragma once

// A list for the scrolling helpers: a scene of "#list" and "#mask" under a root, the
// list's settings as plain fields and a controller whose pointer the test sets per frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/color.h"
#include "foundation/log_system.h"
#include "foundation/matrix3.h"
#include "scene/marker.h"
#include "scene/scene_node.h"
#include "ui/scrolling_helper.h"
#include "ui/ui_controller.h"

namespace scrolltest {

using QN::Vector2;

// A node hit inside a fixed world rectangle.
class BoxNode : public SG::ISceneNode {
public:
    BoxNode(float x0, float y0, float x1, float y1) : mLow(x0, y0), mHigh(x1, y1) {}
    bool hitTest(float x, float y, bool /*alphaTest*/) override {
        return x >= mLow.x && x < mHigh.x && y >= mLow.y && y < mHigh.y;
    }

private:
    Vector2<float> mLow, mHigh;
};

inline SG::ISceneNode* addNode(SG::ISceneNode* parent, SG::ISceneNode* node, const std::string& name) {
    node->setName(name);
    parent->addChild(node, true);
    return node;
}

// A key frame at frame holding only a position.
inline void keyPosition(SG::ISceneNode* node, int frame, float x, float y) {
    node->setKeyFrameValues(frame, x, y, 0.0f, 0.0f, 1.0f, 1.0f, QN::Color(255, 255, 255, 255),
                            Vector2<float>(0.0f, 0.0f), QN::Matrix3());
}

// A marker on node playing a one-second range of its own, so its elapsed time shows
// whether it was restarted.
inline SG::Marker* addTimedMarker(SG::ISceneNode* node, const std::string& name) {
    auto* marker = new SG::Marker(name);
    marker->addEntry(node, 0, 24, false, false);
    node->addMarker(marker);
    return marker;
}

class FakeList : public QN::IScrollingList {
public:
    float getMinimumScroll() const override { return minimum; }
    float getOutside() const override { return outside; }
    int getOrientation() const override { return orientation; }
    SG::ISceneNode* getListNode() const override { return list; }
    SG::ISceneNode* getMaskNode() const override { return mask; }
    Vector2<float> getMaskSize() const override { return maskSize; }
    void stopCorrection() override { ++correctionStops; }
    bool needsScrolling() const override { return needs; }
    int getScrollingBits() const override { return bits; }
    bool isMoved() const override { return moved; }
    QN::UIController* getController() const override { return const_cast<QN::UIPCController*>(&controller); }

    float minimum = -1600.0f;
    float outside = 0.0f;
    int orientation = 1;
    SG::ISceneNode* list = nullptr;
    SG::ISceneNode* mask = nullptr;
    Vector2<float> maskSize{100.0f, 400.0f};
    int correctionStops = 0;
    bool needs = true;
    int bits = 3;
    bool moved = false;
    QN::UIPCController controller;
};

// The root owns the scene; missing markers are logged; the mask covers (0, 0) to (100, 400).
class ScrollingSceneTest : public ::testing::Test {
protected:
    ScrollingSceneTest() : mRoot(new SG::ISceneNode()) {
        mRoot->setName("root");
        mList.list = addNode(mRoot.get(), new SG::ISceneNode(), "#list");
        mList.mask = addNode(mRoot.get(), new BoxNode(0, 0, 100, 400), "#mask");
    }
    float along() const { return mList.orientation == 0 ? mList.list->getPosition().x : mList.list->getPosition().y; }
    void setAlong(float value) {
        mList.list->setPosition(mList.orientation == 0 ? Vector2<float>(value, 0) : Vector2<float>(0, value));
    }
    void point(float x, float y, bool down) { mList.controller.setPointer(Vector2<float>(x, y), down); }
    void press(float x, float y) {
        mList.controller.setPressPosition(Vector2<float>(x, y));
        point(x, y, true);
    }

    QN::LogSystem mLog;
    std::unique_ptr<SG::ISceneNode> mRoot;
    FakeList mList;
};

}  // namespace scrolltest
