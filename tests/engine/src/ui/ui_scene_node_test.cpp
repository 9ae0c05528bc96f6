// The scene-node widget: owned and shared nodes from UI scripts, the node following the
// widget's alpha, position and visibility, markers played by states, and the hit test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "log_capture.h"
#include "picture_node.h"
#include "render_system_fixture.h"
#include "scene/marker.h"
#include "scene/scene_node.h"
#include "ui/ui_scene_node.h"
#include "ui_fixture.h"

namespace {

using QN::UISceneNode;
using QN::UIWidget;
using V2 = QN::Vector2<float>;

// A panel with a knob and a wheel, and markers named after the window's states on the
// root. The wheel has key frames (constant values), so its time can be seen moving.
const char kPanelScene[] =
    "<Scene><Object name=\"panel\"><Parameters scaleX=\"1\" scaleY=\"1\" A=\"1\" Enable=\"1\"/><Childs>"
    "<Object name=\"knob\"><Parameters X=\"5\" Y=\"6\" scaleX=\"1\" scaleY=\"1\" A=\"1\" Enable=\"1\"/></Object>"
    "<Object name=\"wheel\"><Parameters scaleX=\"1\" scaleY=\"1\" A=\"1\" Enable=\"1\"/><frames>"
    "<frame StartFrame=\"0\"><Attributes scaleX=\"1\" scaleY=\"1\" A=\"1\" Enable=\"1\"/></frame>"
    "<frame StartFrame=\"1000\"><Attributes scaleX=\"1\" scaleY=\"1\" A=\"1\" Enable=\"1\"/></frame>"
    "</frames></Object></Childs></Object>"
    "<markers><m><name>onHide</name><playList><e path=\"panel_xml/panel/wheel\" from=\"0\" to=\"900\"/>"
    "</playList></m>"
    "<m><name>onIdle</name><playList><e path=\"panel_xml/panel/wheel\" from=\"0\" to=\"800\"/></playList></m>"
    "</markers></Scene>";
// Has a "panel" like the other scene but no markers and no knob. The shared name makes a lookup
// choose between two scenes, and the lack of markers gives the states nothing to play.
const char kPlainScene[] = "<Scene><Object name=\"panel\"/></Scene>";

// A node whose hit test records where it was asked and answers yes.
class ProbeNode : public SG::ISceneNode {
public:
    // Because the answer is yes at any point, a failed hit in a test must come from the widget. An
    // empty record also shows that the widget decided without asking the node.
    bool hitTest(float x, float y, bool /*alphaTest*/) override {
        asked.emplace_back(x, y);
        return true;
    }
    std::vector<V2> asked;
};

class UISceneNodeTest : public uitest::UITest {
protected:
    // The last argument is the name the scripts use in their scene key, so both scenes are ready
    // before a test loads a window.
    void SetUp() override {
        UITest::SetUp();
        mFiles.add("/panel_xml", kPanelScene, "panel_xml");
        mFiles.add("/plain_xml", kPlainScene, "plain_xml");
    }
    // Checks the type before the static cast, which would not notice a wrong class. The checks
    // don't stop the test, so for an unknown name the caller gets null back.
    UISceneNode* sceneNode(UIWidget* root, const char* name) {
        UIWidget* found = root->findChild(name);
        EXPECT_NE(found, nullptr) << name;
        EXPECT_EQ(found != nullptr ? found->getType() : -1, UIWidget::kTypeSceneNode) << name;
        return static_cast<UISceneNode*>(found);
    }
};

TEST_F(UISceneNodeTest, ScenesAreLoadedOwnedOrFoundSharedInEnclosingScenes) {
    // Has to exist before the window is loaded, since the failed scenes are reported during
    // loading.
    LogCapture log;
    UIWidget* w = loadWindow(R"({ id = "win", class = "UISceneNode", scene = "panel_xml", package = "other",
        childs = {
            { id = "group", class = "UIWidget", childs = {
                { id = "knob", class = "UISceneNode", scene = "@parent/panel/knob", scale = { 2, 3 } },
                { id = "lost", class = "UISceneNode", scene = "@parent/panel/door" } } },
            { id = "inner", class = "UISceneNode", scene = "plain_xml", childs = {
                { id = "near", class = "UISceneNode", scene = "@parent/panel" } } },
            { id = "missing", class = "UISceneNode", scene = "nothing_xml" },
            { id = "orphan", class = "UISceneNode" } } })");
    ASSERT_NE(w, nullptr);
    UISceneNode* root = sceneNode(w, "win");
    ASSERT_NE(root->getNode(), nullptr);
    // The expected nodes are taken from the two owning widgets, so the table below compares
    // identities and not just names.
    SG::ISceneNode* panel = root->getNode()->findChild("panel");
    SG::ISceneNode* plainPanel = sceneNode(w, "inner")->getNode()->findChild("panel");
    struct Case {
        const char* widget;
        SG::ISceneNode* node;
        bool owned;
    };
    // "knob" sits in a plain group, so the search passes over widgets that have no scene. "near"
    // could find "panel" in both scenes and gets the one of "inner". A widget that ends up without
    // a node doesn't own one either, even if it named a scene of its own, as "missing" did.
    const Case cases[] = {
        {"win", root->getNode(), true},
        {"knob", panel->findChild("knob"), false},
        {"lost", nullptr, false},
        // The nearest scene-node ancestor that has the path wins.
        {"near", plainPanel, false},
        {"missing", nullptr, false},
        {"orphan", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        UISceneNode* widget = sceneNode(w, c.widget);
        EXPECT_EQ(widget->getNode(), c.node);
        EXPECT_EQ(widget->ownsNode(), c.owned);
    }
    EXPECT_NE(plainPanel, panel);
    // The scale from the script is applied to a shared node as well, while the root, whose widget
    // has no scale key, stays at 1.
    EXPECT_EQ(panel->findChild("knob")->getScaleX(), 2.0f);
    EXPECT_EQ(panel->findChild("knob")->getScaleY(), 3.0f);
    EXPECT_EQ(root->getNode()->getScaleX(), 1.0f);
    EXPECT_TRUE(root->getNode()->isPlaying()) << "the widget starts the node's animation";
    EXPECT_TRUE(sceneNode(w, "knob")->getNode()->isPlaying());
    EXPECT_EQ(root->getSize(), V2(0, 0)) << "a scene root has no size of its own";
    // The message repeats the scene as the script gave it, whether a path was not found or a scene
    // did not load.
    for (const char* scene : {"@parent/panel/door", "nothing_xml", ""}) {
        EXPECT_TRUE(log.contains(std::string("ERROR: Can't load scene node from ") + scene + "!")) << scene;
    }
}

TEST_F(UISceneNodeTest, AWindowsSceneIsItsOwnOrItsFirstSceneNodeWidgetsBreadthFirst) {
    UIWidget* own = loadWindow(R"({ id = "own", class = "UISceneNode", scene = "panel_xml" })");
    UIWidget* nested = loadWindow(R"({ id = "nested", class = "UIWidget", childs = {
            { id = "deep", class = "UIWidget", childs = { { id = "far", class = "UISceneNode", scene = "panel_xml" } } },
            { id = "empty", class = "UISceneNode" },
            { id = "near", class = "UISceneNode", scene = "plain_xml" } } })");
    UIWidget* none = loadWindow(R"({ id = "none", class = "UIWidget", childs = { { id = "a", class = "UIWidget" } } })");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(QN::findWindowScene(own), sceneNode(own, "own")->getNode());
    // A scene-node widget without a node is passed over.
    EXPECT_EQ(QN::findWindowScene(nested), sceneNode(nested, "near")->getNode());
    EXPECT_EQ(QN::findWindowScene(none), nullptr);
    EXPECT_EQ(QN::findWindowScene(nullptr), nullptr);
}

TEST_F(UISceneNodeTest, StatesPlayTheMarkersOfTheirNames) {
    // The same window runs once with markers named after its states and once without, as a state
    // that has no marker must work too.
    for (const char* scene : {"panel_xml", "plain_xml"}) {
        SCOPED_TRACE(scene);
        LogCapture log;
        UIWidget* w =
            loadWindow(std::string(R"({ id = "win", class = "UISceneNode", initialState = "onIdle", scene = ")") +
                       scene + R"(", states = { { id = "onIdle", propertyChanges = {
                { target = "win", property = "transparency", value = 1 } } } } })");
        ASSERT_NE(w, nullptr);
        SG::ISceneNode* node = static_cast<UISceneNode*>(w)->getNode();
        ASSERT_NE(node, nullptr);
        const bool marked = node->getMarkerCount() != 0;
        if (marked) {
            EXPECT_TRUE(node->getMarker("onIdle")->isPlaying());
            // Silences what the idle state started, so after hiding the checks see only what
            // hiding itself began.
            node->stopMarkers(true, true);
        }
        w->hide();
        if (marked) {
            // The script defines no "onHide" state, yet hiding plays the marker of that name.
            EXPECT_TRUE(node->getMarker("onHide")->isPlaying());
            EXPECT_FALSE(node->getMarker("onIdle")->isPlaying());
        }
        // Without a marker the window only fades, and quietly.
        frame(0.1f);
        EXPECT_LT(w->getAlpha(), 1.0f);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list of lines.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        // The next pass loads a window of the same name, so this one is removed first.
        mUI->destroyWidget(w);
    }
}

TEST_F(UISceneNodeTest, OwnedNodesFollowTheWidgetAndAdvanceTheirTime) {
    UIWidget* w = loadWindow(R"({ id = "win", class = "UISceneNode", scene = "panel_xml", position = { 30, 40 },
        initialState = "onIdle", states = { { id = "onIdle", propertyChanges = {
            { target = "win", property = "transparency", value = 0.5 },
            { target = "win", property = "offset", value = { 1, 2 } } } } } })");
    ASSERT_NE(w, nullptr);
    SG::ISceneNode* node = static_cast<UISceneNode*>(w)->getNode();
    // Red, green and blue are set to values that can be told apart, to show below that the widget
    // replaces the alpha and leaves the rest.
    node->setColor(QN::Color(10, 20, 30, 255));
    SG::ISceneNode* wheel = node->findChild("wheel");
    EXPECT_TRUE(wheel->isPlaying()) << "the widget starts the whole scene";
    const float before = wheel->getAnimation()->getTime();
    frame(0.05f);
    // The position and the state's offset add up: (30 + 1, 40 + 2). The knob keeps its own (5, 6)
    // below that, which gives (36, 48) in the world.
    EXPECT_EQ(node->getPosition(), V2(31, 42));
    EXPECT_EQ(node->findChild("knob")->getWorldPosition(), V2(36, 48));
    EXPECT_FLOAT_EQ(wheel->getAnimation()->getTime(), before + 0.05f);
    const QN::Color colour = node->getColor();
    EXPECT_EQ(colour.getRed(), 10);
    EXPECT_EQ(colour.getGreen(), 20);
    EXPECT_EQ(colour.getBlue(), 30);
    // The expected alpha goes through the colour class's own conversion from 0.5, so the test
    // doesn't depend on how it rounds.
    EXPECT_EQ(colour.getAlpha(), QN::Color(0.0f, 0.0f, 0.0f, 0.5f).getAlpha());
}

TEST_F(UISceneNodeTest, SharedNodesTakeTheStateOffsetOnlyForTheirTransforms) {
    UIWidget* w = loadWindow(R"({ id = "win", class = "UISceneNode", scene = "panel_xml", initialState = "onIdle",
        childs = {
            { id = "knob", class = "UISceneNode", scene = "@parent/panel/knob", position = { 100, 100 },
              states = { { id = "onIdle", propertyChanges = {
                  { target = "knob", property = "offset", value = { 10, 20 } } } } } },
            { id = "wheel", class = "UISceneNode", scene = "@parent/panel/wheel" } } })");
    ASSERT_NE(w, nullptr);
    SG::ISceneNode* knob = sceneNode(w, "knob")->getNode();
    SG::ISceneNode* wheel = sceneNode(w, "wheel")->getNode();
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(wheel, nullptr);
    // Read before the frame so that the difference can be checked. Two widgets touch this node,
    // the window whose scene holds it and the one that shares it, and the time must still advance
    // once.
    const float before = wheel->getAnimation()->getTime();
    // The window's node (the scene that owns both) is updated first, then its children.
    frame(0.05f);
    // The position key of (100, 100) has no effect on a shared node. The state's offset goes in
    // only while the world transform is computed: (5 + 10, 6 + 20) gives (15, 26), while the
    // node's own position reads (5, 6) again.
    EXPECT_EQ(knob->getPosition(), V2(5, 6)) << "the node is put back at its own place";
    EXPECT_EQ(knob->getWorldPosition(), V2(15, 26));
    EXPECT_FLOAT_EQ(wheel->getAnimation()->getTime(), before + 0.05f) << "only the owner's scene advances the time";
}

TEST_F(UISceneNodeTest, HidingTheWidgetDisablesTheWholeSubtree) {
    UIWidget* w = loadWindow(R"({ id = "win", class = "UISceneNode", scene = "panel_xml" })");
    ASSERT_NE(w, nullptr);
    SG::ISceneNode* node = static_cast<UISceneNode*>(w)->getNode();
    // The descendants don't include the node itself, so it is added by hand to have the root
    // checked along with its subtree.
    std::vector<SG::ISceneNode*> all = node->getDescendants();
    all.push_back(node);
    // Hides first and then shows again, so the second pass proves that the whole subtree comes
    // back.
    for (bool visible : {false, true}) {
        w->setVisible(visible);
        EXPECT_EQ(w->isVisibleFlag(), visible);
        for (SG::ISceneNode* n : all) EXPECT_EQ(n->isEnabled(), visible) << n->getName();
    }
}

TEST_F(UISceneNodeTest, HitTestsAskTheNodeAtWholeCoordinates) {
    struct Case {
        const char* what;
        bool enabled;
        bool clip;
        bool selectable;
        V2 point;
        bool hit;
    };
    // Coordinates are cut towards zero and not rounded down: (12.7, -3.9) is asked as (12, -3).
    // The clip's numbers are edges, not a position and a size, which is why x = 25 falls outside
    // 10 to 20.
    const Case cases[] = {
        {"plain", true, false, true, V2(12.7f, -3.9f), true},
        {"disabled node", false, false, true, V2(12, 3), false},
        {"inside the clip", true, true, true, V2(15.5f, 15.5f), true},
        {"outside the clip", true, true, true, V2(25, 15), false},
        {"not selecting", true, false, false, V2(12, 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh node for each case keeps its record empty at the start. The widget is told to
        // own it, so the test doesn't delete it.
        auto* node = new ProbeNode();
        UISceneNode widget("probe", node, nullptr, true);
        node->setEnabled(c.enabled);
        if (c.clip) widget.setClipRect(QN::Rect(10, 10, 20, 20));
        widget.setSelectable(c.selectable);
        EXPECT_EQ(widget.hitTest(c.point), c.hit);
        if (c.hit) {
            // Exactly one question is expected, so a widget that asked twice, or asked before its
            // own checks, would fail.
            ASSERT_EQ(node->asked.size(), 1u);
            EXPECT_EQ(node->asked[0], V2(static_cast<float>(static_cast<int>(c.point.x)),
                                         static_cast<float>(static_cast<int>(c.point.y))));
        } else {
            // A disabled node, a point outside the clip and a widget that can't be selected are
            // all turned down before the node is asked.
            EXPECT_TRUE(node->asked.empty());
        }
    }
    // A widget can be left without a node when its scene doesn't load, so hiding, updating and
    // drawing it must all get by without one.
    UISceneNode empty("empty", nullptr, nullptr, true);
    EXPECT_FALSE(empty.hitTest(V2(0, 0)));
    empty.setVisible(false);
    empty.update(0.1f);
    empty.render(true);
}

// Drawn on the offscreen device (16 x 16 workspace): a red 2 x 2 picture under the node.
class UISceneNodeDrawTest : public rendertest::FrameRenderFixture {
protected:
    // One texel is enough, since the picture stretches it to 2 x 2. The value holds alpha in its
    // top byte; the pixels read back are compared without it, as 0xFF0000.
    void makeTextures() override { mRed = makeTexture(1, 1, {0xFFFF0000u}); }
    QN::Texture* mRed = nullptr;
};

TEST_F(UISceneNodeDrawTest, OnlyAVisibleOwnedNodeIsDrawnAtTheWidget) {
    struct Case {
        const char* what;
        bool owned;
        bool visible;
        bool drawn;
    };
    const Case cases[] = {
        {"owned", true, true, true},
        {"shared: its own scene draws it", false, true, false},
        {"invisible: the subtree is disabled", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* root = new SG::ISceneNode();
        root->addChild(new scenetest::PictureNode(mRed, V2(2, 2)), true);
        // Holds the root just when the widget doesn't own it, so it is deleted once in either
        // case. Declared before the widget, it is destroyed after it, and the widget never
        // outlives its node.
        std::unique_ptr<SG::ISceneNode> shared(c.owned ? nullptr : root);
        UISceneNode widget("scene", root, nullptr, c.owned);
        widget.setPosition(V2(5, 6));
        widget.setVisible(c.visible);
        // Position and visibility set on the widget reach the node in update, so drawing without
        // it would use the old place.
        widget.update(0.0f);
        widget.render(true);
        // The scene graph's own drawing skips a disabled subtree too.
        if (!c.visible) root->renderTree();
        // Drawing may still be waiting in the renderer, so it is flushed before pixels are read.
        mRender->flush();
        // The picture covers x 5 to 6 and y 6 to 7. Two opposite corners must be red, and the
        // pixel just left of it must stay black.
        EXPECT_EQ(pixel(5, 6), c.drawn ? 0xFF0000u : 0u);
        EXPECT_EQ(pixel(6, 7), c.drawn ? 0xFF0000u : 0u);
        EXPECT_EQ(pixel(4, 6), 0u);
        EXPECT_EQ(pixel(0, 0), 0u) << "a shared node stays where its scene has it";
        // Closes this frame and opens a new one, so that the red of the first case is not still
        // there when the next ones expect black.
        mRender->endScene();
        mRender->beginFrame();
    }
}

}  // namespace
