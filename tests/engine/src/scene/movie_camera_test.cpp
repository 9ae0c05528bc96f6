// Movie cameras: activation order and ties, cuts by setTime, key-frame edits that carry
// their activations, the view from the animated values, node data, clones and the
// scene file's "MovieCamera" objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "memory_files.h"
#include "scene/movie_camera.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "scene/scene_node_data.h"

namespace {

using SG::ISceneNode;
using SG::MovieCamera;
using V2 = QN::Vector2<float>;

// A camera with a key frame (its position x the frame number) at each activation frame.
MovieCamera* addCamera(ISceneNode& parent, const std::string& name, const std::vector<int>& activations) {
    auto* camera = new MovieCamera();
    camera->setName(name);
    // The keys have to exist before the activations are added, because addActivationFrame ignores
    // a frame that has no key.
    for (int frame : activations) camera->setKeyFrameValues(V2(static_cast<float>(frame), 0), 0, V2(1, 1), frame);
    parent.addChild(camera, true);
    for (int frame : activations) camera->addActivationFrame(frame);
    return camera;
}

// B cuts in at frame 50, A at 0 and 100 (24 frames a second); B is the earlier child.
struct TwoCameras {
    // Order matters here: the initializers below use root, and creating B before A makes A the
    // later child, which wins ties.
    ISceneNode root;
    MovieCamera* b = addCamera(root, "B", {50});
    MovieCamera* a = addCamera(root, "A", {0, 100});
};

TEST(MovieCamera, PlayingCutsToTheLatestActivationAndTiesGoToTheLaterChild) {
    TwoCameras scene;
    scene.root.play(true);
    const float dt = 0.01f;
    struct Expect {
        int step;  // time = step * dt
        const char* camera;
    };
    // 50/24 = 2.083 s and 100/24 = 4.167 s; A wins the first update on the tie of 0.
    const Expect timeline[] = {{1, "A"}, {200, "A"}, {212, "B"}, {400, "B"}, {420, "A"}, {600, "A"}};
    // Steps through in small updates, so each cut happens during play. Step 200 is 2.00 s, just
    // before B's 2.083 s, and step 212 is 2.12 s, just after it; 400 and 420 do the same around
    // 4.167 s.
    int step = 0;
    for (const Expect& e : timeline) {
        while (step < e.step) {
            scene.root.update(dt);
            ++step;
        }
        ASSERT_NE(scene.root.getActiveCamera(), nullptr) << "step " << step;
        EXPECT_EQ(scene.root.getActiveCamera()->getName(), e.camera) << "step " << step;
    }
    // The activation value is the time in seconds of the latest activation passed. The index
    // points to the next one, so 2 means that both of A's are behind.
    EXPECT_FLOAT_EQ(scene.a->getActivationValue(), 100.0f / 24.0f);
    EXPECT_EQ(scene.a->getActivationIndex(), 2) << "every activation passed once";
    EXPECT_EQ(scene.b->getActivationIndex(), 1);
}

TEST(MovieCamera, CamerasDoNotRunTheirClockWhileStoppedOrWithoutCameraChoice) {
    TwoCameras scene;
    scene.root.update(1.0f);
    EXPECT_EQ(scene.a->getTime(), 0.0f) << "not playing";
    scene.root.setChoosesCamera(false);
    scene.root.play(true);
    // Three seconds would take a running clock past B's activation at 2.083 s.
    scene.root.update(3.0f);
    EXPECT_EQ(scene.b->getTime(), 0.0f) << "the root does not choose";
    EXPECT_EQ(scene.root.getActiveCamera(), nullptr);
}

TEST(MovieCamera, SetTimeCutsToTheCameraThatOwnsTheFrame) {
    struct Case {
        int frame;
        const char* camera;  // null: no camera
        // Zero is also what a camera holds before its first activation. At frame 10, A has passed
        // its frame 0 and B has passed nothing, yet both show 0, and the tie goes to A as the
        // later child.
        float activationA, activationB;
    };
    // A frame's time (frame x 1/24 in floats) lies just past the activation at that frame.
    const Case cases[] = {
        {75, "B", 0.0f, 50.0f / 24},
        {100, "A", 100.0f / 24, 50.0f / 24},
        {150, "A", 100.0f / 24, 50.0f / 24},
        {50, "B", 0.0f, 50.0f / 24},
        {10, "A", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // A new scene for each row, so activations passed in one row cannot decide the next.
        TwoCameras scene;
        scene.root.setFrameRecursive(c.frame);
        ASSERT_NE(scene.root.getActiveCamera(), nullptr);
        EXPECT_EQ(scene.root.getActiveCamera()->getName(), c.camera);
        EXPECT_NEAR(scene.a->getActivationValue(), c.activationA, 1e-5);
        EXPECT_NEAR(scene.b->getActivationValue(), c.activationB, 1e-5);
    }
    // Before every activation frame there is no camera, and one chosen before is dropped.
    ISceneNode root;
    addCamera(root, "late", {20, 60});
    root.setFrameRecursive(30);
    ASSERT_NE(root.getActiveCamera(), nullptr);
    // Going back from 30 to 10 puts the time before the first activation at 20, so the earlier
    // choice must be cleared and not just left in place.
    root.setFrameRecursive(10);
    EXPECT_EQ(root.getActiveCamera(), nullptr);
}

TEST(MovieCamera, SetTimeLeavesTheNextActivationAtOrAfterTheTime) {
    TwoCameras scene;
    scene.root.setTime(3.0f, true);
    // At 3.0 s A has passed its activation at 0 but not the one at 4.167 s, so index 1 is the next
    // to come.
    EXPECT_EQ(scene.a->getActivationIndex(), 1);
    EXPECT_FLOAT_EQ(scene.a->getNextActivationTime(), 100.0f / 24);
    EXPECT_FLOAT_EQ(scene.a->getTime(), 3.0f);
    // Playing on from there passes A's activation at 100 and cuts back to A.
    scene.root.play(true);
    // 130 steps of 0.01 s lead from 3.0 to 4.3 s, past the activation at 4.167 s.
    for (int i = 0; i < 130; ++i) scene.root.update(0.01f);
    EXPECT_EQ(scene.root.getActiveCamera(), scene.a);
}

TEST(MovieCamera, ActivationFramesFollowKeyFrameEdits) {
    ISceneNode root;
    MovieCamera* camera = addCamera(root, "cam", {10, 30, 50});
    camera->addActivationFrame(20);
    camera->addActivationFrame(30);
    EXPECT_EQ(camera->getActivationFrames(), (std::vector<int32_t>{10, 30, 50})) << "not a key frame; no duplicate";
    // Takes the key away together with its activation, since an activation without a key is not
    // allowed to remain.
    camera->deleteKeyFrame(30);
    EXPECT_EQ(camera->getActivationFrames(), (std::vector<int32_t>{10, 50}));
    EXPECT_EQ(camera->getKeyFrameCount(), 2u);
    // The key at 10 becomes the last one, so the activation has to change both its number and its
    // place in the list.
    camera->moveKeyFrame(10, 70);
    EXPECT_EQ(camera->getActivationFrames(), (std::vector<int32_t>{50, 70})) << "moved and sorted";
    // Writing a key frame on the scene's active camera makes it an activation frame.
    root.setActiveCamera(camera);
    camera->setPosition(V2(5, 6));
    // The key records the position just set. Frame 40 lies before 50 and 70, so it becomes index
    // 0, where posY is read below.
    camera->captureKeyFrame(40);
    EXPECT_EQ(camera->getActivationFrames(), (std::vector<int32_t>{40, 50, 70}));
    EXPECT_EQ(camera->getParameterValue<float>("posY", 0), 6.0f);
    root.setActiveCamera(nullptr);
    // This makes a key as before, but with no active camera the activation list stays at three.
    camera->captureKeyFrame(45);
    EXPECT_EQ(camera->getActivationFrames().size(), 3u) << "not the active camera";
}

TEST(MovieCamera, ViewTransformComesFromTheAnimatedValues) {
    ISceneNode root;
    auto* camera = new MovieCamera();
    root.addChild(camera, true);
    EXPECT_FALSE(camera->getParallax());
    EXPECT_EQ(camera->getSize(), V2(0.5f, 0.5f));
    camera->setPosition(V2(100, 0));
    camera->setRotation(30);
    camera->setScaleX(2);
    camera->setScaleY(3);
    root.update(0.0f);
    const QN::ViewTransform view = camera->getViewTransform();
    // The view moves opposite to the camera, so the position is negated while angle and scale are
    // taken over unchanged.
    EXPECT_EQ(view.mPosition, V2(-100, 0));
    EXPECT_EQ(view.mAngle, 30.0f);
    EXPECT_EQ(view.mScale, V2(2, 3));
    // Key frames drive it the same way.
    camera->setKeyFrameValues(V2(0, 0), 0, V2(1, 1), 0);
    camera->setKeyFrameValues(V2(-40, 20), 90, V2(1, 1), 24);
    camera->setFrame(12);
    // Frame 12 is halfway between the keys: the position is (-20, 10), negated to (20, -10), and
    // the angle is 45. setFrame alone refreshes the view, with no update in between.
    EXPECT_EQ(camera->getViewTransform().mPosition, V2(20, -10));
    EXPECT_EQ(camera->getViewTransform().mAngle, 45.0f);
}

TEST(MovieCamera, NodeDataCarriesTheCameraFields) {
    ISceneNode root;
    MovieCamera* camera = addCamera(root, "cam", {4, 8});
    camera->setParallaxCoef(0.25f);
    root.update(0.0f);
    std::unique_ptr<SG::ISceneNodeData> data(camera->createNodeData(false));
    auto* record = dynamic_cast<SG::CameraData*>(data.get());
    ASSERT_NE(record, nullptr);
    // The same size as an empty camera record, so the activation list does not add to it.
    EXPECT_EQ(record->getDataSize(), 152);
    EXPECT_EQ(record->activationFrameCount, 2);
    EXPECT_EQ(record->activationFrames, (std::vector<int32_t>{4, 8}));
    // The time is 0 and the first key is at frame 4. Before its first key a track holds that key's
    // value, so x is 4 and the view has -4.
    EXPECT_EQ(record->viewTransform.mPosition, V2(-4, 0)) << "the first key's position";
    MovieCamera other;
    // This camera has no keys of its own. The record's activations are taken over as they are,
    // without the check for a key that addActivationFrame makes, and the view is in force without
    // an update.
    other.applyNodeData(record);
    EXPECT_EQ(other.getActivationFrames(), (std::vector<int32_t>{4, 8}));
    EXPECT_EQ(other.getParallaxCoef(), 0.25f);
    EXPECT_EQ(other.getViewTransform().mPosition, V2(-4, 0));
}

TEST(MovieCamera, ACloneIsAPlainNodeThatTakesNoPartInCameraChoice) {
    ISceneNode root;
    MovieCamera* camera = addCamera(root, "cam", {0});
    ISceneNode* copy = camera->clone(&root);
    // A movie camera's type is 5, as the loader test below checks, so the copy has lost both the
    // type and the class.
    EXPECT_EQ(copy->getType(), 0);
    EXPECT_EQ(copy->getName(), "cam");
    EXPECT_EQ(dynamic_cast<MovieCamera*>(copy), nullptr);
    // With the original detached and deleted, only the copy could still be chosen. Playing and
    // jumping to a frame are both tried, as each can pick a camera.
    camera->setParent(nullptr, true);
    delete camera;
    root.play(true);
    root.update(0.1f);
    EXPECT_EQ(root.getActiveCamera(), nullptr);
    root.setFrameRecursive(5);
    EXPECT_EQ(root.getActiveCamera(), nullptr);
}

class MovieCameraLoaderTest : public testing::Test {
protected:
    std::unique_ptr<ISceneNode> load(const std::string& objects) {
        // The scene is found by the name given as the last argument. CameraDefaults loads several
        // times under the same path and name, so a later add has to take the place of the earlier
        // contents.
        files.add("/scene.xml", "<Scene>" + objects + "</Scene>", "scene_xml");
        return std::unique_ptr<ISceneNode>(SG::loadScene("scene_xml"));
    }
    testfiles::MemoryFileSystem files;
};

TEST_F(MovieCameraLoaderTest, CameraObjectsBecomeCamerasWithTheirKeysAndActivations) {
    std::unique_ptr<ISceneNode> root = load(R"(
      <Object type="MovieCamera" name="cam" filename="ignored">
        <Parameters X="10" Y="20" Z="3" angle="15" PivotPointX="1" PivotPoint.y="2" Enable="1"
                    parallaxCoef="0.5" scaleX="2" scaleY="4" parallaxEnable="1"/>
        <frames loop="1">
          <frame StartFrame="0"><Attributes X="-5" Y="6" Z="9" angle="10" scaleX="2" scaleY="2"/></frame>
          <frame StartFrame="24"><Attributes X="50" Y="6" angle="20"/></frame>
        </frames>
        <Activationframes><Attribute startFrame="24"/><Attribute startFrame="12"/>
          <Attribute startFrame="0"/></Activationframes>
      </Object>)");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 1u);
    auto* camera = dynamic_cast<MovieCamera*>(root->getChild(0));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getType(), 5);
    EXPECT_EQ(camera->getName(), "cam");
    EXPECT_EQ(camera->getFileName(), "");
    EXPECT_EQ(camera->getParallaxCoef(), 0.5f);
    EXPECT_TRUE(camera->getParallax());
    EXPECT_TRUE(camera->isLooped());
    // The file lists 24, 12 and 0, so the loader has to sort them as well as drop the one without
    // a key.
    EXPECT_EQ(camera->getActivationFrames(), (std::vector<int32_t>{0, 24})) << "12 is no key frame";
    // After the load the first key is in force; a frame without scale keeps scale 1.
    EXPECT_EQ(camera->getViewTransform().mPosition, V2(5, -6));
    // The key at 0 wins over the Parameters element, whose scale is (2, 4) and whose position is
    // (10, 20).
    EXPECT_EQ(camera->getViewTransform().mScale, V2(2, 2));
    // Neither the 2 of the key before nor the 2 in Parameters carries over to the second key.
    EXPECT_EQ(camera->getParameterValue<float>("scaleX", 1), 1.0f);
    EXPECT_EQ(camera->getParameterValue<float>("posZ", 0), 9.0f) << "the base keys";
    EXPECT_EQ(camera->getParameterValue<float>("rotation", 1), 20.0f);
}

TEST_F(MovieCameraLoaderTest, CameraDefaults) {
    struct Case {
        // Attributes placed inside the Parameters element. The objects have no frames, so the
        // values below come from these attributes or from the defaults.
        const char* parameters;
        bool parallax;
        V2 scale;
        float coef;
        V2 pivot;
    };
    // Where two spellings disagree, ParallaxEnabled beats parallaxEnable whether it is on or off,
    // and PivotPoint.y beats PivotPointY, giving 2 and not 7. A missing scale axis is 1 by itself,
    // so scaleX 3 alone gives (3, 1).
    const Case cases[] = {
        {"", false, V2(1, 1), 0.0f, V2(0, 0)},
        {"ParallaxEnabled=\"1\" parallaxEnable=\"0\" scaleX=\"3\"", true, V2(3, 1), 0.0f, V2(0, 0)},
        {"ParallaxEnabled=\"0\" parallaxEnable=\"1\" scaleY=\"0.5\" parallaxCoef=\"2\"", false, V2(1, 0.5f), 2.0f,
         V2(0, 0)},
        {"PivotPointX=\"1\" PivotPointY=\"7\" PivotPoint.y=\"2\"", false, V2(1, 1), 0.0f, V2(1, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        std::unique_ptr<ISceneNode> root =
            load(std::string("<Object type=\"MovieCamera\" name=\"c\"><Parameters Enable=\"1\" ") + c.parameters +
                 "/></Object>");
        ASSERT_NE(root, nullptr);
        auto* camera = dynamic_cast<MovieCamera*>(root->getChild(0));
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->getParallax(), c.parallax);
        EXPECT_EQ(V2(camera->getScaleX(), camera->getScaleY()), c.scale);
        // Without keys the view has to take its scale straight from the node, so both are checked
        // against the same value.
        EXPECT_EQ(camera->getViewTransform().mScale, c.scale);
        EXPECT_EQ(camera->getParallaxCoef(), c.coef);
        EXPECT_EQ(camera->getPivotPoint(), c.pivot);
        EXPECT_EQ(camera->getActivationFrames().size(), 0u);
    }
}

}  // namespace
