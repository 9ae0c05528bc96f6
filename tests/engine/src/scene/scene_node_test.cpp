/*
 * Checks the behaviour of scene-tree nodes: lookup, composed transforms and colours, hit tests,
 * key-frame playback and editing, camera choice, cloning, and leaving a tree. The usual pattern is
 * to build a small tree with makeNode, hold its root in a unique_ptr, set local values on the
 * nodes, and call update on the root, which carries matrices, world colours and animation time
 * down to the children before the checks read them. addRamp makes a node's x position equal to its
 * frame, so playback can be read from position as well as from time. Animation runs at 24 frames
 * per second, so an update of 0.5 moves a node 12 frames.
 */
#include "scene/scene_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "fatal_test.h"
#include "log_capture.h"
#include "scene/loaded_roots.h"
#include "scene/marker.h"
#include "scene/movie_camera.h"
#include "scene/scene_globals.h"
#include "scene/scene_node_data.h"

namespace {

using SG::ISceneNode;
using V2 = QN::Vector2<float>;

constexpr float kEps = 1e-4f;

// The result belongs to the caller only when no parent is given. The tests then put it in a
// unique_ptr or delete it by hand, while attached nodes are used through plain pointers.
ISceneNode* makeNode(const std::string& name, ISceneNode* parent = nullptr) {
    ISceneNode* node = new ISceneNode();
    node->setName(name);
    if (parent != nullptr) parent->addChild(node, true);
    return node;
}

// Key frames 0 and last holding the node's values, with posX 0 and last, so posX reads
// the frame.
void addRamp(ISceneNode* node, int last = 24) {
    // The node must have no key frames yet, because the lines below address the two new keys by
    // index, 0 and 1. That second argument is a key's position in the list, not its frame number:
    // with last = 48, index 1 is frame 48.
    node->captureKeyFrame(0);
    node->captureKeyFrame(last);
    SG::SceneNodeAnimation* a = node->getAnimation();
    a->getParameterValue<float>("posX", 0) = 0.0f;
    a->getParameterValue<float>("posX", 1) = static_cast<float>(last);
}

// Sets the global runtime mode for one scope and puts the previous value back on exit, also when a
// failed ASSERT returns early. Instances nest, as the inner one in each pass of PlayRangeEnds
// does.
class RuntimeMode {
public:
    explicit RuntimeMode(int mode) : mSaved(SG::runtimeMode) { SG::runtimeMode = mode; }
    ~RuntimeMode() { SG::runtimeMode = mSaved; }

private:
    int mSaved;
};

// A camera whose activation and view the test sets.
class TestCamera : public SG::MovieCamera {
public:
    // Takes effect on the choice of camera at the next update of the tree, not at once.
    void setActivation(float value) { mActivationValue = value; }
    void setView(const V2& position) { mViewTransform.mPosition = position; }
};

// ---------------------------------------------------------------------------------------
// Finders

TEST(SceneNode, FindChildIsBreadthFirstAndIncludesTheNodeItself) {
    std::unique_ptr<ISceneNode> root(makeNode("scene"));
    ISceneNode* a = makeNode("a", root.get());
    // "target" exists twice: here at level 3 under a, and below at level 2 under b. A depth-first
    // search would go down through a first and return this one, so the two orders give different
    // answers.
    ISceneNode* deep = makeNode("target", makeNode("a1", a));
    ISceneNode* b = makeNode("b", root.get());
    ISceneNode* shallow = makeNode("target", b);
    EXPECT_EQ(root->findChild("target"), shallow) << "level 2 before level 3";
    EXPECT_EQ(a->findChild("target"), deep);
    EXPECT_EQ(root->findChild("scene"), root.get());
    // A prefix is not enough here, unlike the inner elements of a path in findByPath.
    EXPECT_EQ(root->findChild("targe"), nullptr);
    EXPECT_EQ(SG::findNode("a1", root.get()), a->getChild(0));
    EXPECT_EQ(SG::findNode("a1", nullptr), nullptr);
    // Level order again, without the starting node itself: a and b, then a1 and shallow, then
    // deep.
    EXPECT_EQ(root->getDescendants(), (std::vector<ISceneNode*>{a, b, a->getChild(0), shallow, deep}));
}

TEST(SceneNode, FindByPathMatchesElementsByPrefix) {
    std::unique_ptr<ISceneNode> root(makeNode("scene"));
    ISceneNode* group = makeNode("root_group", root.get());
    ISceneNode* hint = makeNode("hint_progress", group);
    ISceneNode* other = makeNode("hint", group);
    struct Case {
        const char* path;
        ISceneNode* expected;
    };
    // The first element is matched against the starting node, so a leading slash is an empty
    // element that matches the root. "/root_group/hint" then passes over hint_progress, although
    // it is the earlier child, because the last element needs the whole name. In "//" the two
    // empty elements take scene and then its first child, and with nothing left after the slash
    // that child is returned.
    const Case cases[] = {
        {"/root_group/hint_progress", hint},
        {"scene/root_group/hint_progress", hint},
        {"/root_group/hint", other},  // the last element must match whole
        {"/root_group/hint_", nullptr},
        {"/root_group/hint_progress_x", nullptr},
        {"/root/hint_progress", hint},  // an element followed by '/' matches by prefix
        {"/root", nullptr},             // a prefix with nothing after it does not match
        {"/root/", group},              // a prefix followed by a slash returns the node
        {"/root_group/", group},
        {"/", root.get()},
        {"scene", root.get()},
        {"scen", nullptr},
        {"scenery", nullptr},
        {"/x/", nullptr},
        {"//", group},  // an empty element matches any node
    };
    for (const Case& c : cases) EXPECT_EQ(root->findByPath(c.path), c.expected) << c.path;
    // The path starts at group itself, not at its children, so "hint" is compared with
    // "root_group" and the child of that name is not found.
    EXPECT_EQ(group->findByPath("hint"), nullptr);  // names differ at the first character
}

// ---------------------------------------------------------------------------------------
// Transforms

TEST(SceneNode, MatricesAreRecomposedOnlyWhenAnInputMovesByMoreThanTheThreshold) {
    std::unique_ptr<ISceneNode> root(makeNode("root"));
    ISceneNode* child = makeNode("child", root.get());
    child->setPosition(V2(10, 0));
    // This first update composes the matrices that the cases below are measured against.
    root->update(0.0f);
    EXPECT_NEAR(child->getWorldPosition().x, 10.0f, kEps);

    struct Case {
        const char* what;
        void (*change)(ISceneNode*);
        bool recomposed;
    };
    // The cases run in order on the same child, so their changes add up. The 0.001 step is made in
    // y because y is still 0 there and the sum is exactly 0.001f; added to an x near 10 it would
    // be rounded. It shows that a move equal to 0.001 does not yet count.
    const Case cases[] = {
        {"0.0005 in x", [](ISceneNode* n) { n->setPosition(n->getPosition() + V2(0.0005f, 0)); }, false},
        {"0.001 in y", [](ISceneNode* n) { n->setPosition(n->getPosition() + V2(0, 0.001f)); }, false},
        {"0.002 in x", [](ISceneNode* n) { n->setPosition(n->getPosition() + V2(0.002f, 0)); }, true},
        {"pivot", [](ISceneNode* n) { n->setPivotPoint(0.01f, 0); }, true},
        {"shear", [](ISceneNode* n) {
             QN::Matrix3 s = n->getShear();
             s[1][0] = 0.5f;
             n->setShear(s);
         },
         true},
        {"posZ is no transform input", [](ISceneNode* n) { n->setPosZ(5); }, false},
    };
    for (const Case& c : cases) {
        // Held by value, so the update below cannot alter it.
        const QN::Matrix3 before = child->getLocalMatrix();
        c.change(child);
        root->update(0.0f);
        // The flag speaks of the latest update only, so it has to be read before the next one.
        EXPECT_EQ(child->isTransformChanged(), c.recomposed) << c.what;
        if (!c.recomposed) {
            for (int r = 0; r < 3; ++r) {
                // Exact comparison is right here: a matrix that was not recomposed keeps the very
                // same numbers, with no rounding to allow for.
                for (int k = 0; k < 3; ++k) EXPECT_EQ(before[r][k], child->getLocalMatrix()[r][k]) << c.what;
            }
        }
    }

    // A moved parent carries an unchanged child along.
    root->setPosition(V2(100, 0));
    root->update(0.0f);
    EXPECT_TRUE(child->isTransformChanged());
    // Row 2 of a matrix holds the translation, x in column 0 and y in column 1.
    EXPECT_NEAR(child->getWorldMatrix()[2][0], 100.0f + child->getPosition().x, kEps);
    // Nothing moved since the last update, so the flag falls back to false.
    root->update(0.0f);
    EXPECT_FALSE(child->isTransformChanged());
}

TEST(SceneNode, ReparentingKeepsTheWorldTransformUnlessToldToKeepLocalValues) {
    std::unique_ptr<ISceneNode> a(makeNode("a"));
    std::unique_ptr<ISceneNode> b(makeNode("b"));
    b->setPosition(V2(50, 0));
    b->setRotation(90);
    // Both trees are updated before the move, so that the world matrices agree with the values
    // just set.
    b->update(0.0f);
    ISceneNode* n = makeNode("n", a.get());
    n->setPosition(V2(60, 10));
    a->update(0.0f);
    // With false the local values are recalculated. Seen from b, n lies at (10, 10) in world axes;
    // b is turned by 90 degrees, which takes +x to +y, so the local position that gives this
    // offset is (10, -10).
    n->setParent(b.get(), false);
    b->update(0.0f);
    EXPECT_EQ(n->getParent(), b.get());
    EXPECT_EQ(a->getChildCount(), 0u);
    EXPECT_NEAR(n->getWorldMatrix()[2][0], 60.0f, kEps);
    EXPECT_NEAR(n->getWorldMatrix()[2][1], 10.0f, kEps);
    // The turn may come back as another angle with mirrored scales; the world is the same.
    EXPECT_NEAR(n->getWorldMatrix()[0][0], 1.0f, kEps);
    EXPECT_NEAR(n->getWorldMatrix()[0][1], 0.0f, kEps);
    EXPECT_NEAR(n->getWorldMatrix()[1][0], 0.0f, kEps);
    EXPECT_NEAR(n->getWorldMatrix()[1][1], 1.0f, kEps);

    // With true the local values stay as they are and the world transform may jump. Since a sits
    // at the origin unscaled, world x now equals local x.
    n->setParent(a.get(), true);
    a->update(0.0f);
    EXPECT_EQ(a->getChild(0), n);
    EXPECT_NEAR(n->getWorldMatrix()[2][0], n->getPosition().x, kEps);
}

TEST(SceneNode, AZeroScaleParentLeavesPositionsFinite) {
    std::unique_ptr<ISceneNode> root(makeNode("root"));
    // A scale of 0 flattens x, so the root's matrix has no inverse and no local position can be
    // worked out from a world position.
    root->setScaleX(0.0f);
    root->update(0.0f);
    ISceneNode* child = makeNode("child", root.get());
    child->setPosition(V2(3, 4));
    root->update(0.0f);
    // The request cannot be met under this parent, so the setter leaves the local position at (3,
    // 4) instead of writing infinity or NaN. The setter for x alone does the same.
    child->setWorldPosition(V2(10, 10));
    EXPECT_EQ(child->getPosition(), V2(3, 4));
    child->setWorldPositionX(7);
    EXPECT_EQ(child->getPosition(), V2(3, 4));

    std::unique_ptr<ISceneNode> other(makeNode("other"));
    other->setPosition(V2(5, 6));
    other->update(0.0f);
    // Keeping the world transform would need the missing inverse too, so the node falls back to
    // its old local position and scale.
    other->setParent(root.get(), false);
    EXPECT_TRUE(std::isfinite(other->getPosition().x) && std::isfinite(other->getPosition().y));
    EXPECT_EQ(other->getPosition(), V2(5, 6));
    EXPECT_EQ(other->getScaleX(), 1.0f);
    std::unique_ptr<SG::ISceneNodeData> data(child->createNodeData(true));
    EXPECT_EQ(data->position, V2(3, 4)) << "a relative snapshot keeps the local values";
    // Detached first, so that the reset below destroys a node which is no longer part of root's
    // tree.
    other->setParent(nullptr, true);
    other.reset();
}

TEST(SceneNode, WorldPositionSettersGoThroughTheParent) {
    std::unique_ptr<ISceneNode> root(makeNode("root"));
    root->setPosition(V2(10, 20));
    root->setScaleX(2.0f);
    ISceneNode* child = makeNode("child", root.get());
    root->update(0.0f);
    // The setter undoes the parent's offset and scale: x = (30 - 10) / 2 = 10 and y = 30 - 20 =
    // 10. The world position can be read back without another update.
    child->setWorldPosition(V2(30, 30));
    EXPECT_NEAR(child->getPosition().x, 10.0f, kEps);
    EXPECT_NEAR(child->getPosition().y, 10.0f, kEps);
    EXPECT_NEAR(child->getWorldPosition().x, 30.0f, kEps);
    // Setting one axis must keep the other, so world x is still 30 afterwards.
    child->setWorldPositionY(40);
    EXPECT_NEAR(child->getWorldPosition().x, 30.0f, kEps);
    EXPECT_NEAR(child->getWorldPosition().y, 40.0f, kEps);
    EXPECT_NEAR(child->getWorldRotation(), 0.0f, kEps);
}

TEST(SceneNode, SizesHitsAndExtent) {
    std::unique_ptr<ISceneNode> root(makeNode("root"));
    ISceneNode* child = makeNode("child", root.get());
    ISceneNode* leaf = makeNode("leaf", child);
    child->setScaleX(2.0f);
    leaf->setPosition(V2(-10, 5));
    root->update(0.0f);
    EXPECT_EQ(root->getSize(), V2(0, 0));
    // The default box is 64 by 64, and a node's own scale applies to its size: 64 * 2 by 64. The
    // root, in contrast, has no size of its own and adds nothing to the extents below.
    EXPECT_EQ(child->getSize(), V2(128, 64));
    // Leaf sits at (-20, 5) through the child's scale; its box reaches (44, 69).
    EXPECT_NEAR(root->getExtent().x, 128 + 20, kEps);
    EXPECT_NEAR(root->getExtent().y, 69, kEps);
    // A subtree far from the origin measures the same.
    root->setPosition(V2(300, 400));
    root->update(0.0f);
    // The extent is the distance between the outermost edges, here from -20 to 128 in x and from 0
    // to 69 in y, whatever the offset. Measuring from the origin would give 428 and 469 after this
    // move.
    EXPECT_NEAR(root->getExtent().x, 128 + 20, kEps);
    EXPECT_NEAR(root->getExtent().y, 69, kEps);
    EXPECT_NEAR(child->getExtent().y, 69, kEps);
}

// A node whose own hit test gives a fixed answer and keeps what it was asked.
class AnsweringNode : public ISceneNode {
public:
    explicit AnsweringNode(bool answer) : mAnswer(answer) {}
    bool hitTest(float x, float y, bool alphaTest) override {
        // Counted before answering, so a test can tell a child that missed from one that was never
        // reached.
        ++asked;
        askedAt = V2(x, y);
        askedAlpha = alphaTest;
        return mAnswer;
    }
    int asked = 0;
    V2 askedAt;
    bool askedAlpha = false;

private:
    bool mAnswer;
};

TEST(SceneNode, APlainNodeHitsWhenAChildDoesInChildOrder) {
    std::unique_ptr<ISceneNode> root(makeNode("root"));
    EXPECT_FALSE(root->hitTest(0, 0, false)) << "a node without children";
    auto* no = new AnsweringNode(false);
    auto* yes = new AnsweringNode(true);
    auto* later = new AnsweringNode(true);
    for (ISceneNode* child :
         {static_cast<ISceneNode*>(no), static_cast<ISceneNode*>(yes), static_cast<ISceneNode*>(later)}) {
        root->addChild(child, true);
    }
    root->update(0.0f);
    // The three children are asked in the order they were added: no misses, yes hits, and later is
    // skipped. The point and the alpha flag reach the child unchanged.
    EXPECT_TRUE(root->hitTest(12, 34, true));
    EXPECT_EQ(no->asked, 1);
    EXPECT_EQ(yes->asked, 1);
    EXPECT_EQ(later->asked, 0) << "the first child that hits ends the test";
    EXPECT_EQ(yes->askedAt, V2(12, 34));
    EXPECT_TRUE(yes->askedAlpha);

    // Only children that miss: a miss, each asked once more.
    std::unique_ptr<ISceneNode> misses(makeNode("misses"));
    auto* first = new AnsweringNode(false);
    auto* second = new AnsweringNode(false);
    misses->addChild(first, true);
    misses->addChild(second, true);
    EXPECT_FALSE(misses->hitTest(1, 2, false));
    EXPECT_EQ(first->asked + second->asked, 2);
}

// A node over a child that hits: its own scale and world alpha decide whether the child is
// asked at all.
TEST(SceneNode, ATinyOrTransparentNodeHitsNothing) {
    struct Case {
        const char* what;
        float scaleX, scaleY;
        int alpha, parentAlpha;
        bool alphaTest;
        bool hit;
    };
    // The scale limit applies with or without the alpha test, and a scale of exactly 0.0001 still
    // hits. Alpha counts only when alphaTest is set, and it is the world alpha: 255 under a parent
    // with 0 gives 0 and misses, while 1 under 255 stays above 0 and hits.
    const Case cases[] = {
        {"plain", 1.0f, 1.0f, 255, 255, true, true},
        {"x below the smallest scale", 0.00005f, 1.0f, 255, 255, false, false},
        {"y below the smallest scale", 1.0f, 0.00005f, 255, 255, false, false},
        {"the smallest scale itself", 0.0001f, 0.0001f, 255, 255, false, true},
        {"transparent, alpha tested", 1.0f, 1.0f, 0, 255, true, false},
        {"transparent, not alpha tested", 1.0f, 1.0f, 0, 255, false, true},
        {"transparent through its parent", 1.0f, 1.0f, 255, 0, true, false},
        {"nearly transparent", 1.0f, 1.0f, 1, 255, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case, so the child's count starts at 0 and no scale or colour
        // carries over.
        std::unique_ptr<ISceneNode> top(makeNode("top"));
        ISceneNode* node = makeNode("node", top.get());
        // This child hits whenever it is asked, so a miss can only come from the checks of the
        // node above it.
        auto* child = new AnsweringNode(true);
        node->addChild(child, true);
        top->setColor(QN::Color(255, 255, 255, c.parentAlpha));
        node->setColor(QN::Color(255, 255, 255, c.alpha));
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        top->update(0.0f);
        EXPECT_EQ(node->hitTest(5, 5, c.alphaTest), c.hit);
        EXPECT_EQ(child->asked, c.hit ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------------------
// Colour

TEST(SceneNode, ColourFormsAndTheWorldColour) {
    std::unique_ptr<ISceneNode> root(makeNode("root"));
    ISceneNode* child = makeNode("child", root.get());
    root->setColor(QN::Color(255, 128, 0, 255));
    child->setColor(QN::Color(128, 255, 255, 128));
    // World colour is the product of node and parent per channel, over 255: red 128 * 255 / 255 =
    // 128, green 255 * 128 / 255 = 128, blue 255 * 0 = 0. This form of setColor works it out
    // without an update.
    EXPECT_EQ(child->getWorldColor().argb, QN::Color(128, 128, 0, 128).argb) << "set at once";

    // The form with floats scales by 255 and cuts off the fraction, so 0.5 becomes 127, not 128.
    // It changes only the node's own colour; the world colour keeps its old value until the next
    // update.
    child->setColor(1.0f, 1.0f, 1.0f, 0.5f);
    EXPECT_EQ(child->getColor().argb, QN::Color(255, 255, 255, 127).argb);
    EXPECT_EQ(child->getWorldColor().argb, QN::Color(128, 128, 0, 128).argb) << "left to the update";
    root->update(0.0f);
    EXPECT_EQ(child->getWorldColor().argb, QN::Color(255, 128, 0, 127).argb);

    root->setColor(QN::Color(0, 0, 0, 0));
    root->update(0.0f);
    EXPECT_EQ(child->getWorldColor().argb, 0u);
}

// ---------------------------------------------------------------------------------------
// Playback

TEST(SceneNode, WholeAnimationPlaysForwardAndBackward) {
    std::unique_ptr<ISceneNode> n(makeNode("n"));
    addRamp(n.get());
    n->play(false);
    n->update(0.5f);
    EXPECT_NEAR(n->getPosition().x, 12.0f, kEps);
    // The time would reach 1.5, past the end of the one-second ramp. Playback without a range or
    // loop holds the last frame and still counts as playing.
    n->update(1.0f);
    EXPECT_NEAR(n->getPosition().x, 24.0f, kEps) << "held at the end";
    EXPECT_TRUE(n->isPlaying());

    n->setLooped(true, false);
    n->playInDirection(true, false);
    // Playing backwards from 0.25, a step of 0.5 leads to -0.25, which wraps by the length of 1.0
    // to 0.75, or frame 18.
    n->getAnimation()->setTime(0.25f);
    n->update(0.5f);  // wraps round from the end
    EXPECT_NEAR(n->getAnimation()->getTime(), 0.75f, kEps);
    EXPECT_NEAR(n->getPosition().x, 18.0f, kEps);
}

TEST(SceneNode, PlayRangeEnds) {
    RuntimeMode mode(1);
    struct Case {
        const char* what;
        int from, to;
        bool reverse, looped;
        int runtime;
        float dt;
        bool playing;
        float time;
    };
    // Forward play starts at the lower frame and reverse play at the upper one: 6..18 in reverse
    // starts at 0.75, so 0.25 leads to 0.5, and 0.5 leads to 0.25, which is frame 6. Reaching the
    // end exactly already counts: play stops there or, when looped, jumps to the other end. In
    // mode 0 a looped range stops like a plain one.
    const Case cases[] = {
        {"10..10 stops at once", 10, 10, false, false, 1, 0.01f, false, 10.0f / 24},
        {"forward inside", 0, 12, false, false, 1, 0.25f, true, 0.25f},
        {"forward end", 0, 12, false, false, 1, 0.5f, false, 0.5f},
        {"reverse inside", 6, 18, true, false, 1, 0.25f, true, 0.5f},
        {"reverse end", 6, 18, true, false, 1, 0.5f, false, 0.25f},
        {"looped wraps", 0, 12, false, true, 1, 0.5f, true, 0.0f},
        {"looped reverse wraps", 6, 18, true, true, 1, 0.5f, true, 0.75f},
        {"looped but tool mode halts", 0, 12, false, true, 0, 0.5f, false, 0.5f},
    };
    for (const Case& c : cases) {
        // Set before the node starts to play and restored at the end of each pass, so one case's
        // mode does not leak into the next.
        RuntimeMode inner(c.runtime);
        std::unique_ptr<ISceneNode> n(makeNode("n"));
        addRamp(n.get());
        n->setLooped(c.looped, false);
        n->playRange(c.to, c.from, c.reverse, false);  // given either way round
        EXPECT_EQ(n->getFromFrame(), c.from) << c.what;
        n->update(c.dt);
        EXPECT_EQ(n->isPlaying(), c.playing) << c.what;
        EXPECT_NEAR(n->getAnimation()->getTime(), c.time, kEps) << c.what;
        // The tolerance is wider than kEps because any error in time is multiplied by 24 here.
        EXPECT_NEAR(n->getPosition().x, c.time * 24, 1e-3f) << c.what;
        EXPECT_EQ(n->getAnimation()->isRunning(), c.playing) << c.what;
    }
}

TEST(SceneNode, PauseHaltsTheWholeSubtreeWhereItIsAndStopRewinds) {
    std::unique_ptr<ISceneNode> root(makeNode("root"));
    ISceneNode* child = makeNode("child", root.get());
    ISceneNode* leaf = makeNode("leaf", child);
    for (ISceneNode* n : {root.get(), child, leaf}) addRamp(n);
    root->play(true);
    root->update(0.25f);
    root->pause(true);
    // Time must not move in this update; each node should still stand at 0.25 after it.
    root->update(0.25f);
    for (ISceneNode* n : {root.get(), child, leaf}) {
        EXPECT_FALSE(n->isPlaying()) << n->getName();
        EXPECT_FALSE(n->getAnimation()->isRunning()) << n->getName();
        EXPECT_NEAR(n->getAnimation()->getTime(), 0.25f, kEps) << n->getName();
    }
    root->stop(true);
    for (ISceneNode* n : {root.get(), child, leaf}) EXPECT_EQ(n->getAnimation()->getTime(), 0.0f) << n->getName();
    EXPECT_EQ(root->getMaxTime(), 0.0f);

    root->setPlaying(true, true);
    root->update(0.5f);
    EXPECT_NEAR(leaf->getAnimation()->getTime(), 0.5f, kEps) << "setPlaying runs the animation";
    // Disabling child also holds back leaf, since the update from the root does not go down
    // through a disabled node.
    child->setEnabled(false);
    root->update(0.25f);
    EXPECT_NEAR(root->getAnimation()->getTime(), 0.75f, kEps);
    EXPECT_NEAR(leaf->getAnimation()->getTime(), 0.5f, kEps) << "disabled nodes keep their time in a tree";
    child->update(0.25f);
    EXPECT_NEAR(child->getAnimation()->getTime(), 0.75f, kEps) << "but move on when updated themselves";
    EXPECT_NEAR(root->getMaxTime(), 0.75f, kEps);
}

TEST(SceneNode, SetTimeAndRewinds) {
    std::unique_ptr<ISceneNode> root(makeNode("root"));
    ISceneNode* child = makeNode("child", root.get());
    addRamp(root.get(), 24);
    addRamp(child, 48);
    // Values are written to the nodes at once, so the positions can be checked without an update.
    root->setFrameRecursive(12);
    EXPECT_NEAR(root->getPosition().x, 12, kEps);
    EXPECT_NEAR(child->getPosition().x, 12, kEps);
    // Each node goes to its own last key, 24 for the root and 48 for the child, not to a shared
    // end. The child's world x is the sum, 72.
    root->rewindToEnd();
    EXPECT_NEAR(root->getPosition().x, 24, kEps);
    EXPECT_NEAR(child->getPosition().x, 48, kEps);
    EXPECT_NEAR(child->getWorldPosition().x, 72, kEps);
    root->rewindToBegin();
    EXPECT_EQ(child->getPosition().x, 0);
    EXPECT_EQ(root->getKeyFrame(1), 24u);
    // An index past the last key gives 0 and is not fatal, unlike getChild. As 0 is also a valid
    // frame, the result alone does not tell the two apart.
    EXPECT_EQ(root->getKeyFrame(2), 0u);
}

// ---------------------------------------------------------------------------------------
// Key-frame editing

TEST(SceneNode, KeyFramesAreCapturedCopiedInsertedAndDeleted) {
    std::unique_ptr<ISceneNode> n(makeNode("n"));
    n->insertKeyFrame(0);  // the first key frame takes the node's values
    n->setPosition(V2(5, 6));
    n->setRotation(30);
    n->setColor(QN::Color(1, 2, 3, 4));
    // Frame 10 stores the values set since the first key, which itself keeps the initial ones: its
    // colour is still opaque white.
    n->captureKeyFrame(10);
    EXPECT_EQ(n->getKeyFrames(), (std::vector<uint32_t>{0, 10}));
    EXPECT_EQ(n->getParameterValue<float>("posY", 1), 6.0f);
    EXPECT_EQ(n->getParameterValue<QN::Color>("color", 1).argb, QN::Color(1, 2, 3, 4).argb);
    EXPECT_EQ(n->getParameterValue<QN::Color>("color", 0).argb, 0xFFFFFFFFu);

    n->copyKeyFrame(10, 20);
    n->copyKeyFrame(0, 20);  // 20 exists: nothing
    n->copyKeyFrame(3, 30);  // 3 is no key frame: nothing
    EXPECT_EQ(n->getKeyFrames(), (std::vector<uint32_t>{0, 10, 20}));
    EXPECT_EQ(n->getParameterValue<float>("rotation", 2), 30.0f);

    n->setFrame(2);  // the key in force is frame 0
    // The new key copies the key in force and does not interpolate: posX is 0 from frame 0, where
    // a blend towards 5 at frame 10 would give 2.5.
    n->insertKeyFrame(5);
    EXPECT_EQ(n->getKeyFrames(), (std::vector<uint32_t>{0, 5, 10, 20}));
    EXPECT_EQ(n->getParameterValue<float>("posX", 1), 0.0f);

    n->deleteKeyFrame(10);
    // Frame 11 is no key, so nothing happens. With frame 10 gone, index 2 now means frame 20,
    // which still holds the copied posX of 5.
    n->deleteKeyFrame(11);
    EXPECT_EQ(n->getKeyFrames(), (std::vector<uint32_t>{0, 5, 20}));
    EXPECT_EQ(n->getParameterValue<float>("posX", 2), 5.0f);
    // Frame 5 is taken, so the key lands on the next frame, 6, and the call still reports success.
    EXPECT_TRUE(n->moveKeyFrame(20, 5));
    EXPECT_EQ(n->getKeyFrames(), (std::vector<uint32_t>{0, 5, 6}));
}

TEST(SceneNode, WorldMatrixAtFrameUsesTheKeysInForce) {
    std::unique_ptr<ISceneNode> root(makeNode("root"));
    ISceneNode* child = makeNode("child", root.get());
    addRamp(root.get());
    root->getParameterValue<float>("rotation", 1) = 90.0f;
    child->setPosition(V2(1, 0));
    // Keys are used without blending, and past the last one it stays in force. The child has no
    // keys, so its own position (1, 0) counts: turned by 90 degrees it is (0, 1), and moved by 24
    // it ends at (24, 1).
    const QN::Matrix3 at30 = child->getWorldMatrixAtFrame(30);  // root's key 24: turned, at x 24
    EXPECT_NEAR(at30[2][0], 24.0f, kEps);
    EXPECT_NEAR(at30[2][1], 1.0f, kEps);
    // Blending would put the root at x 10 and partly turned; the key at frame 0 leaves it at the
    // origin, so the child stays at (1, 0).
    const QN::Matrix3 at10 = child->getWorldMatrixAtFrame(10);  // root's key 0
    EXPECT_NEAR(at10[2][0], 1.0f, kEps);
    EXPECT_NEAR(at10[2][1], 0.0f, kEps);
}

// ---------------------------------------------------------------------------------------
// Cameras

TEST(SceneNode, PlayingCameraWithTheGreatestActivationIsChosenLaterChildOnTies) {
    std::unique_ptr<ISceneNode> root(makeNode("root"));
    auto* first = new TestCamera();
    auto* second = new TestCamera();
    auto* idle = new TestCamera();
    root->addChild(first, true);
    root->addChild(second, true);
    root->addChild(idle, true);
    // The highest value of the three, yet it never wins, because only cameras that play are
    // compared.
    idle->setActivation(9);
    root->update(0.0f);
    EXPECT_EQ(root->getActiveCamera(), nullptr) << "no camera plays";
    first->play(false);
    second->play(false);
    root->update(0.0f);
    // Both playing cameras have the same activation, so the later child wins.
    EXPECT_EQ(root->getActiveCamera(), second);
    first->setActivation(2);
    root->update(0.0f);
    EXPECT_EQ(root->getActiveCamera(), first);
    // Asked on any node in the tree, here a camera that is not chosen, this gives the root's
    // choice.
    EXPECT_EQ(idle->findActiveCamera(), first);
    first->stop(false);
    second->stop(false);
    root->update(0.0f);
    EXPECT_EQ(root->getActiveCamera(), first) << "kept when none plays";
    root->setChoosesCamera(false);
    EXPECT_FALSE(idle->isCameraChooserRoot());
    EXPECT_FALSE(first->getParallax());
}

// ---------------------------------------------------------------------------------------
// Ownership, clones, the loaded-roots list

TEST(SceneNode, CloneCopiesTheSubtreeRebindsTracksAndResolvesMarkers) {
    std::unique_ptr<ISceneNode> root(makeNode("root"));
    ISceneNode* child = makeNode("child", root.get());
    addRamp(child);
    child->setColor(QN::Color(10, 20, 30, 40));
    child->play(false);
    auto* marker = new SG::Marker("open");
    marker->addEntry(child, 0, 24, false, false);
    marker->addEntry(root.get(), -1, -1, false, false);  // no range: not copied
    root->addMarker(marker);

    std::unique_ptr<ISceneNode> holder(makeNode("holder"));
    ISceneNode* copy = root->clone(holder.get());
    // ASSERT and not EXPECT, since the lines below rely on the child, and an index out of range in
    // getChild is fatal.
    ASSERT_EQ(copy->getParent(), holder.get());
    ASSERT_EQ(copy->getChildCount(), 1u);
    ISceneNode* childCopy = copy->getChild(0);
    EXPECT_EQ(childCopy->getName(), "child");
    EXPECT_FALSE(childCopy->isPlaying());
    EXPECT_EQ(childCopy->getColor().argb, QN::Color(10, 20, 30, 40).argb);
    ASSERT_EQ(copy->getMarkerCount(), 1u);
    ASSERT_EQ(copy->getMarkerAt(0)->getEntryCount(), 1u);
    // The copied entry must refer to the counterpart inside the copy; still pointing at child, the
    // copy's marker would play the original tree.
    EXPECT_EQ(copy->getMarkerAt(0)->getEntry(0).node, childCopy);

    childCopy->setFrame(12);
    EXPECT_NEAR(childCopy->getPosition().x, 12.0f, kEps) << "the copy's tracks write the copy";
    EXPECT_EQ(child->getPosition().x, 0.0f);
    // Changes the last key of the copy only. The original must still reach 24 at its own frame 24.
    childCopy->getParameterValue<float>("posX", 1) = 48.0f;
    child->setFrame(24);
    EXPECT_NEAR(child->getPosition().x, 24.0f, kEps) << "keys are not shared";
}

TEST(SceneNode, RemovingAChildDropsItsPlayListEntriesFromEveryAncestor) {
    std::unique_ptr<ISceneNode> root(makeNode("root"));
    ISceneNode* mid = makeNode("mid", root.get());
    ISceneNode* leaf = makeNode("leaf", mid);
    ISceneNode* keep = makeNode("keep", root.get());
    auto* rootMarker = new SG::Marker("r");
    rootMarker->addEntry(leaf, 0, 10, false, false);
    rootMarker->addEntry(mid, 0, 10, false, false);
    rootMarker->addEntry(keep, 0, 10, false, false);
    root->addMarker(rootMarker);
    auto* midMarker = new SG::Marker("m");
    midMarker->addEntry(leaf, 0, 10, false, false);
    mid->addMarker(midMarker);

    // The leaf leaves its parent's list and also the markers of mid and root, which refer to nodes
    // by pointer and would otherwise point at a deleted node. The root's marker goes from 3
    // entries to 2.
    delete leaf;
    EXPECT_EQ(mid->getChildCount(), 0u);
    EXPECT_EQ(midMarker->getEntryCount(), 0u);
    ASSERT_EQ(rootMarker->getEntryCount(), 2u);
    // Detaching without deleting drops the entry for mid as well. From here on the test owns mid,
    // hence the delete at the end.
    mid->setParent(nullptr, true);
    ASSERT_EQ(rootMarker->getEntryCount(), 1u);
    EXPECT_EQ(rootMarker->getEntry(0).node, keep);
    delete mid;
}

TEST(SceneNode, DestroyedRootsLeaveTheLoadedRootsList) {
    // The list is global and may already hold entries, so the counts are compared with this
    // starting value.
    const size_t before = SG::getLoadedRootCount();
    ISceneNode* a = makeNode("a");
    ISceneNode* b = makeNode("b");
    SG::addLoadedRoot(a);
    SG::addLoadedRoot(b);
    EXPECT_TRUE(SG::isLoadedRoot(a));
    EXPECT_EQ(SG::getLoadedRootCount(), before + 2);
    // Deleting a node takes it off the list without a separate call, and leaves the entry of b
    // alone.
    delete a;
    EXPECT_FALSE(SG::isLoadedRoot(a));
    EXPECT_TRUE(SG::isLoadedRoot(b));
    delete b;
    EXPECT_EQ(SG::getLoadedRootCount(), before);
}

TEST(SceneNode, MissingMarkersAreLogged) {
    QN::LogSystem logSystem;
    LogCapture capture;
    std::unique_ptr<ISceneNode> n(makeNode("door"));
    n->addMarker(new SG::Marker("open"));
    EXPECT_EQ(n->getMarker("open"), n->getMarkerAt(0));
    n->playMarker("close", true);
    n->stopMarker("shut", false);
    // This variant stays silent when the marker is absent. The exact comparison below would fail
    // on a third line.
    n->playMarkerIfPresent("gone", true);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"ERROR: Can't find marker 'close' in node 'door'",
                                                         "ERROR: Can't find marker 'shut' in node 'door'"}));
    n->playMarkerIfPresent("open", true);
    EXPECT_TRUE(n->getMarkerAt(0)->isPlaying());
}

TEST(SceneNodeDeathTest, IndexesOutOfRangeAreFatal) {
    // With one child, index 1 is the first one out of range. The pattern allows line breaks
    // between the message and the source name, so the two may be on different lines of the output.
    QN_EXPECT_FATAL(
        {
            ISceneNode root;
            root.setName("panel");
            root.addChild(new ISceneNode(), true);
            root.getChild(1);
        },
        "Child index 1 out of range: node 'panel' has 1 children(.|\n)*scene_node");
    QN_EXPECT_FATAL(
        {
            ISceneNode root;
            root.getMarkerAt(0);
        },
        "Marker index 0 out of range");
}

}  // namespace
