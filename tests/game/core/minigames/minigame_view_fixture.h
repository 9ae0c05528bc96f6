// A minigame on a real view: the view database builds view 9 "puzzle" and its extension
// from the class name and a configuration the test writes, the scene holds pieces of fixed
// sizes, and the input goes through the view as the game's frame hands it on, one frame of
// 1/60 s at a time.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../game_state/trigger_world_recorder.h"
#include "game_state/view.h"
#include "game_state/view_extension.h"
#include "scene/scene_node.h"

namespace minigametest {

using viewtest::document;
using viewtest::events;
using viewtest::key;
using viewtest::list;

// A node of a fixed size: a piece's hit rectangle without a picture.
class SizedNode : public SG::ISceneNode {
public:
    SizedNode(float width, float height) : mSize(width, height) {}
    QN::Vector2<float> getSize() const override { return mSize; }

private:
    QN::Vector2<float> mSize;
};

// A piece of the scene at (x, y) in its parent (the scene root when parent is empty). Its
// animation keys each of keyFrames with a turn of that many degrees, so shownFrame tells
// which frame is shown.
struct Piece {
    std::string name;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    std::vector<int> keyFrames;
    std::string parent;
};

// Which button an input step moves: the left one going down, held or let go, or the right
// one clicked.
enum class Button { kPress, kHold, kRelease, kRight };
inline HOG::InputSnapshot buttonInput(float x, float y, Button button);

class MinigameViewTest : public ::testing::Test {
protected:
    static constexpr int32_t kViewId = 9;
    static constexpr float kFrame = 1.0f / 60.0f;

    // The view with an extension of className configured by body (the keys inside
    // "MinigameConfig"), and the pieces its scene gets when it is entered.
    void load(const std::string& className, const std::string& body, const std::vector<Piece>& pieces,
              const std::string& moreViewKeys = std::string()) {
        fixture.views.files.addFile("puzzle_config_xml", document("<MinigameConfig>" + body + "</MinigameConfig>"));
        fixture.views.files.addFile("puzzle_scene_xml", "<Scene></Scene>");
        fixture.load({viewtest::viewEntry("puzzle", kViewId,
                                          key("extensionName", className) +
                                              key("extensionConfigFile", "puzzle_config_xml") +
                                              key("sceneFile", "puzzle_scene_xml") + moreViewKeys)});
        view = fixture.views.factory.getViews()[0];
        mPieces = pieces;
        ASSERT_NE(view->getExtension(), nullptr) << className << " built no extension";
    }
    // Loaded with its pieces and activated, as the game enters the view; what that recorded
    // is forgotten. Entering again (after leave) keeps the extension's model.
    void enter() {
        view->load();
        SG::ISceneNode* root = view->getScene();
        ASSERT_NE(root, nullptr);
        root->setFileName("puzzle_scene");
        for (const Piece& piece : mPieces) addPiece(root, piece);
        // As a loaded scene: every node plays, and the world places are known.
        root->play(true);
        root->update(0.0f);
        events().clear();
        fixture.views.host.messages.clear();
        view->activate();
    }
    void leave() {
        view->deactivate();
        view->unload();
    }
    template <typename T>
    T* minigame() {
        return dynamic_cast<T*>(view->getExtension());
    }

    // One frame: the view takes the input, then updates.
    int32_t frame(const HOG::InputSnapshot& input) {
        const int32_t result = view->processInput(input);
        view->update(kFrame);
        return result;
    }
    // The left button going down, held, and let go at (x, y); a click is a press and a
    // release at one place, each in a frame of its own.
    int32_t press(float x, float y) {
        // The press is where the pointer is, or the view would see a drag from the last one.
        mPressX = x;
        mPressY = y;
        HOG::InputSnapshot input = pointer(x, y);
        input.leftPressed = 1;
        input.leftDown = 1;
        input.anyInput = 1;
        return frame(input);
    }
    int32_t hold(float x, float y) {
        HOG::InputSnapshot input = pointer(x, y);
        input.leftDown = 1;
        input.anyInput = 1;
        return frame(input);
    }
    int32_t release(float x, float y) {
        HOG::InputSnapshot input = pointer(x, y);
        input.leftReleased = 1;
        input.anyInput = 1;
        return frame(input);
    }
    int32_t click(float x, float y) {
        press(x, y);
        return release(x, y);
    }
    // From (x0, y0) to (x1, y1) with the button held, over steps frames, then let go there.
    int32_t drag(float x0, float y0, float x1, float y1, int steps = 10) {
        press(x0, y0);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            hold(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
        }
        return release(x1, y1);
    }
    void idle(int frames) {
        for (int i = 0; i < frames; ++i) frame(pointer(0.0f, 0.0f));
    }
    // Frames of no input until done, at most maxFrames; false when it never came.
    template <typename Condition>
    bool idleUntil(Condition done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            idle(1);
        }
        return done();
    }

    SG::ISceneNode* node(const std::string& name) const {
        return view->getScene() != nullptr ? SG::findNode(name, view->getScene()) : nullptr;
    }
    // The frame a piece shows: its turn in whole degrees.
    int shownFrame(const std::string& name) const {
        SG::ISceneNode* piece = node(name);
        return piece != nullptr ? static_cast<int>(std::lround(piece->getRotation())) : -1;
    }
    // How often the view's finished handler has run.
    int finishCalls() const {
        int count = 0;
        for (const std::string& e : events()) {
            count += e == "lua __GeneratedL" + std::to_string(kViewId) + "_onViewExtensionFinished" ? 1 : 0;
        }
        return count;
    }
    // Each raise of the lock timer, "lock N" in tenths of a second; the total is
    // fixture.world.lockTime.
    std::vector<std::string> lockRaises() const {
        std::vector<std::string> out;
        for (const std::string& e : events()) {
            if (e.rfind("lock ", 0) == 0) out.push_back(e);
        }
        return out;
    }

    viewtest::TriggerWorldFixture fixture;
    HOG::View* view = nullptr;

private:
    HOG::InputSnapshot pointer(float x, float y) const {
        return viewtest::pointerSnapshot(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                         static_cast<int32_t>(mPressX), static_cast<int32_t>(mPressY));
    }
    static void addPiece(SG::ISceneNode* root, const Piece& piece) {
        SG::ISceneNode* parent = piece.parent.empty() ? root : SG::findNode(piece.parent, root);
        ASSERT_NE(parent, nullptr) << "no parent " << piece.parent << " for " << piece.name;
        auto* node = new SizedNode(piece.width, piece.height);
        node->setName(piece.name);
        parent->addChild(node, true);
        node->setPosition(QN::Vector2<float>(piece.x, piece.y));
        for (int f : piece.keyFrames) {
            node->setKeyFrameValues(f, piece.x, piece.y, 0.0f, static_cast<float>(f), 1.0f, 1.0f,
                                    QN::Color(1.0f, 1.0f, 1.0f, 1.0f), QN::Vector2<float>(0.0f, 0.0f), QN::Matrix3());
        }
    }

    std::vector<Piece> mPieces;
    float mPressX = 0.0f, mPressY = 0.0f;

protected:
    // One frame of the left button at (x, y) through the view, for tables of input steps.
    int32_t button(Button step, float x, float y) {
        switch (step) {
            case Button::kPress:
                return press(x, y);
            case Button::kHold:
                return hold(x, y);
            case Button::kRelease:
                return release(x, y);
            case Button::kRight:
                break;
        }
        return frame(buttonInput(x, y, Button::kRight));
    }
    // For a puzzle solved on this frame that finishes framesAfterSolved frames on, counted
    // from the solving frame: no finish a frame early, one on time, and no second later.
    void expectFinishOnceAfter(int framesAfterSolved, int framesLater = 100) {
        if (framesAfterSolved > 1) {
            idle(framesAfterSolved - 2);
            EXPECT_EQ(finishCalls(), 0) << "a frame early";
            idle(2);
        }
        EXPECT_EQ(finishCalls(), 1);
        idle(framesLater);
        EXPECT_EQ(finishCalls(), 1);
    }
};

// One frame's buttons at (x, y) as the view hands them to its extension, for asking an
// extension's own answer: the left button going down, held or let go, or the right one
// clicked.
inline HOG::InputSnapshot buttonInput(float x, float y, Button button) {
    HOG::InputSnapshot input = viewtest::pointerSnapshot(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                                         static_cast<int32_t>(x), static_cast<int32_t>(y));
    input.leftPressed = button == Button::kPress ? 1 : 0;
    input.leftDown = button == Button::kPress || button == Button::kHold ? 1 : 0;
    input.leftReleased = button == Button::kRelease ? 1 : 0;
    input.rightPressed = input.rightReleased = button == Button::kRight ? 1 : 0;
    input.anyInput = 1;
    return input;
}

// A "rect" key as the data reader stores a rectangle: top, left, bottom, right.
inline std::string rectKey(float left, float top, float right, float bottom) {
    return "<rect v0=\"" + std::to_string(top) + "\" v1=\"" + std::to_string(left) + "\" v2=\"" +
           std::to_string(bottom) + "\" v3=\"" + std::to_string(right) + "\"/>";
}

}  // namespace minigametest
