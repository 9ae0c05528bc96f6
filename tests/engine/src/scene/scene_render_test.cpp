// Scene trees drawn through renderTree on the offscreen device (16 x 16 workspace).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render_system_fixture.h"
#include "picture_node.h"
#include "scene/movie_camera.h"
#include "scene/scene_globals.h"
#include "scene/scene_node.h"
#include "drawing/sprite.h"

namespace {

using SG::ISceneNode;
using V2 = QN::Vector2<float>;

// Colours are 0xAARRGGBB. The checks mask them with 0xFFFFFF because pixel() returns a colour
// without its alpha.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

using scenetest::PictureNode;

// Writes its name, and the view it draws with, to a shared log; may draw another tree.
class RecordingNode : public ISceneNode {
public:
    // The log is borrowed and must outlive the node. The tests declare it before the tree, so the
    // tree is destroyed first.
    RecordingNode(const std::string& name, float z, std::vector<std::string>* log) : mLog(log) {
        setName(name);
        setPosZ(z);
    }
    // applyCamera() has to come first: it sets the view for this node, and a view read earlier
    // would be the one in force before it. The name is logged before the inner tree is drawn, so
    // the inner names follow it.
    void render() override {
        applyCamera();
        mView = QN::RenderSystem::getInstance()->getViewTransform().mPosition;
        mLog->push_back(getName());
        if (mInner != nullptr) mInner->renderTree();
    }
    // Root of a second tree to draw from inside render(), or null for none. It is not owned.
    ISceneNode* mInner = nullptr;
    V2 mView;

private:
    std::vector<std::string>* mLog;
};

// A camera looking from where its view says: each update takes the view from the position.
class TestCamera : public SG::MovieCamera {
public:
    explicit TestCamera(const V2& view) {
        // View and position are set as a pair of opposites, so an update that derives the view
        // from the position yields the same value: view (8, 0) goes with position (-8, 0). Setting
        // the view directly also serves trees rendered without an update.
        mViewTransform.mPosition = view;
        mPosition = -view;
    }
};

class SceneRenderTest : public rendertest::FrameRenderFixture {
protected:
    void makeTextures() override {
        // One texel is enough: a picture stretched over its size then has one flat colour, and any
        // pixel inside it identifies the node.
        mRedTexture = makeTexture(1, 1, {kRed});
        mGreenTexture = makeTexture(1, 1, {kGreen});
        mBlueTexture = makeTexture(1, 1, {kBlue});
    }
    // The tree as one draw.
    void draw(ISceneNode& root) {
        // World places come from the update, so it precedes the drawing. The flush sends batched
        // quads to the device before a test reads pixels.
        root.update(0.0f);
        root.renderTree();
        mRender->flush();
    }

    QN::Texture* mRedTexture = nullptr;
    QN::Texture* mGreenTexture = nullptr;
    QN::Texture* mBlueTexture = nullptr;
};

// Positions add up along the tree: root 2 plus green's 3 inside red gives 5, and root 2 plus
// blue's 10 gives 12. Pixel (6, 6) lies in both red and green, so it tells which of them was
// painted last.
TEST_F(SceneRenderTest, SpritePicturesDrawInDepthOrderAtTheirWorldPlaces) {
    ISceneNode root;
    root.setPosition(V2(2, 2));
    auto* red = new PictureNode(mRedTexture, V2(6, 6));     // 2..8
    auto* green = new PictureNode(mGreenTexture, V2(6, 6)); // 5..11, child of red
    auto* blue = new PictureNode(mBlueTexture, V2(2, 2));   // 12..14, drawn under nobody
    root.addChild(red, true);
    red->addChild(green, true);
    root.addChild(blue, true);
    green->setPosition(V2(3, 3));
    blue->setPosition(V2(10, 10));
    // Green keeps its own depth 0 although its parent is now at 1. If depths were added down the
    // tree, the two would tie and green would cover red.
    red->setPosZ(1);  // the child comes first: red on top where they overlap
    draw(root);
    EXPECT_EQ(pixel(2, 2), kRed & 0xFFFFFF);
    EXPECT_EQ(pixel(6, 6), kRed & 0xFFFFFF);
    EXPECT_EQ(pixel(9, 9), kGreen & 0xFFFFFF);
    EXPECT_EQ(pixel(12, 12), kBlue & 0xFFFFFF);
    EXPECT_EQ(pixel(1, 1), 0u);

    red->setPosZ(0);  // equal depths keep the tree order: green over red
    draw(root);
    EXPECT_EQ(pixel(6, 6), kGreen & 0xFFFFFF);

    green->setEnabled(false);
    // A new frame clears the picture. Without it the green of the earlier draws would still be at
    // (9, 9) and hide whether the disabled node was skipped.
    mRender->endScene();
    mRender->beginFrame();
    draw(root);
    EXPECT_EQ(pixel(6, 6), kRed & 0xFFFFFF);
    EXPECT_EQ(pixel(9, 9), 0u);
}

// The view offset (8, 0) is divided by depth: near has posZ 0, which counts as 1, and lands at x =
// 8, while far has posZ 2 and lands at x = 8 / 2 = 4. Pixels (0, 0) and (8, 8) would be lit by an
// offset not applied at all and by one not divided.
TEST_F(SceneRenderTest, CameraParallaxMovesDeeperPicturesLess) {
    ISceneNode root;
    auto* camera = new TestCamera(V2(8, 0));
    camera->setParallax(true);
    root.addChild(camera, true);
    auto* near = new PictureNode(mRedTexture, V2(2, 2));
    auto* far = new PictureNode(mGreenTexture, V2(2, 2));
    root.addChild(near, true);
    root.addChild(far, true);
    far->setPosition(V2(0, 8));
    far->setPosZ(2);
    root.setActiveCamera(camera);
    const QN::ViewTransform before = mRender->getViewTransform();
    draw(root);
    EXPECT_EQ(pixel(8, 0), kRed & 0xFFFFFF) << "posZ 0 takes the whole offset";
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(4, 8), kGreen & 0xFFFFFF) << "posZ 2 takes half of it";
    EXPECT_EQ(pixel(8, 8), 0u);
    EXPECT_EQ(mRender->getViewTransform().mPosition, before.mPosition) << "the caller's view comes back";
}

// Even nodes get depth 1 and odd ones depth 0, so the expected order is n1, n3 ... n39 and then
// n0, n2 ... n38. An unstable sort could mix the names within a half.
TEST_F(SceneRenderTest, EqualDepthsKeepTreeOrderInLongLists) {
    std::vector<std::string> log;
    ISceneNode root;
    std::vector<std::string> expected;
    // 40 nodes, more than a small-list insertion sort would cover, half of them on depth 1.
    for (int i = 0; i < 40; ++i) {
        auto* n = new RecordingNode("n" + std::to_string(i), i % 2 == 0 ? 1.0f : 0.0f, &log);
        root.addChild(n, true);
    }
    for (int i = 1; i < 40; i += 2) expected.push_back("n" + std::to_string(i));
    for (int i = 0; i < 40; i += 2) expected.push_back("n" + std::to_string(i));
    root.renderTree();
    EXPECT_EQ(log, expected);

    log.clear();
    // The depths in use are 0 and 1. The range 0.5 to 1 therefore finds nothing, while 1 to 2
    // takes its lower bound and finds the 20 even nodes.
    root.renderLayer(0.5f, 1.0f);
    EXPECT_TRUE(log.empty()) << "the upper bound is left out";
    root.renderLayer(1.0f, 2.0f);
    EXPECT_EQ(log.size(), 20u);
}

// Rendering is nested here: the widget starts renderTree on a second root while the outer tree is
// still being walked. If both walks shared one sorted list, the inner one would overwrite it and
// "z" would be lost or misplaced.
TEST_F(SceneRenderTest, ANodeThatDrawsAnotherTreeKeepsItsCallersList) {
    std::vector<std::string> log;
    ISceneNode outer;
    outer.setName("outer");
    auto* first = new RecordingNode("a", 0, &log);
    auto* widget = new RecordingNode("widget", 1, &log);
    auto* last = new RecordingNode("z", 2, &log);
    outer.addChild(first, true);
    outer.addChild(widget, true);
    outer.addChild(last, true);
    ISceneNode inner;
    inner.setName("inner");
    inner.addChild(new RecordingNode("inner1", 0, &log), true);
    inner.addChild(new RecordingNode("inner2", 0, &log), true);
    widget->mInner = &inner;
    outer.renderTree();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "widget", "inner1", "inner2", "z"}));
}

TEST_F(SceneRenderTest, ApplyCameraDividesTheViewByDepthAndCoefficient) {
    struct Case {
        const char* what;
        float posZ;
        float coef;
        bool cameraParallax;
        bool nodeParallax;
        V2 view;
    };
    // The divisor is the size of posZ times the coefficient, with a zero in either counted as 1.
    // For posZ -4 and 0.5 it is 4 * 0.5 = 2, so (100, -20) becomes (50, -10) with its signs kept.
    // Parallax must be on in both camera and node, otherwise the whole view applies.
    const Case cases[] = {
        {"posZ 2, coefficient 1", 2, 1, true, true, V2(50, -10)},
        {"posZ -4, coefficient 0.5", -4, 0.5f, true, true, V2(50, -10)},
        {"posZ 0 counts as 1", 0, 1, true, true, V2(100, -20)},
        {"coefficient 0 counts as 1", 2, 0, true, true, V2(50, -10)},
        {"camera without parallax", 2, 1, false, true, V2(100, -20)},
        {"node without parallax", 2, 1, true, false, V2(100, -20)},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        ISceneNode root;
        auto* camera = new TestCamera(V2(100, -20));
        camera->setParallax(c.cameraParallax);
        camera->setParallaxCoef(c.coef);
        root.addChild(camera, true);
        auto* node = new RecordingNode("n", c.posZ, &log);
        node->setParallax(c.nodeParallax);
        // The group puts the node two levels below the root, so the camera set on the root has to
        // be found through a parent that has none set itself.
        ISceneNode* group = new ISceneNode();
        root.addChild(group, true);
        group->addChild(node, true);
        root.setActiveCamera(camera);
        root.renderTree();
        EXPECT_EQ(node->mView, c.view) << c.what;
        EXPECT_EQ(node->getActiveCamera(), camera) << c.what;
    }
}

TEST_F(SceneRenderTest, PlayingMovieCameraMovesDeeperNodesLess) {
    std::vector<std::string> log;
    ISceneNode root;
    auto* camera = new SG::MovieCamera();
    camera->setParallax(true);
    root.addChild(camera, true);
    auto* near = new RecordingNode("near", 0, &log);
    auto* far = new RecordingNode("far", 2, &log);
    auto* fixed = new RecordingNode("fixed", 2, &log);
    fixed->setParallax(false);
    root.addChild(near, true);
    root.addChild(far, true);
    root.addChild(fixed, true);
    camera->setPosition(V2(100, 0));
    // No setActiveCamera() here: playing the camera and updating the tree is what makes it the
    // active one, which the assertion below confirms. Position (100, 0) gives view (-100, 0), and
    // half of that at depth 2.
    camera->play(false);
    root.update(0.0f);
    ASSERT_EQ(root.getActiveCamera(), camera);
    const QN::ViewTransform before = mRender->getViewTransform();
    root.renderTree();
    EXPECT_EQ(near->mView, V2(-100, 0)) << "depth 0 counts as 1";
    EXPECT_EQ(far->mView, V2(-50, 0));
    EXPECT_EQ(fixed->mView, V2(-100, 0));
    EXPECT_EQ(mRender->getViewTransform().mPosition, before.mPosition) << "the view comes back";
}

TEST_F(SceneRenderTest, RenderTreeStartsWithoutAMask) {
    ISceneNode root;
    // currentMask is global and may still point at a node of an earlier tree. Here the root merely
    // serves as some non-null value that renderTree has to reset.
    SG::currentMask = &root;
    root.renderTree();
    EXPECT_EQ(SG::currentMask, nullptr);
}

}  // namespace
