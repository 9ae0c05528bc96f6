/*
 * Drives views through load, activate, deactivate and unload against memory files and a fake host,
 * and checks their effect on scripts, triggers, windows, scenes and particle effects. Most tests
 * write a view as XML text, have the factory read it and then step it by hand; the window, scale
 * and text tests build a view straight from a description. Scripts, triggers, host and extension
 * append to one shared event list, so a single comparison proves the order across them. That list
 * outlives a test, so it is emptied when the world is built and again after each factory load.
 */
#include "game_state/view.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config_manager.h"
#include "scene/scene_node.h"
#include "log_capture.h"
#include "foundation/object_factory.h"
#include "data_readers/nvp.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "data_readers/xml_oarchive.h"
#include "ui/ui_scene_node.h"
#include "view_test_support.h"

namespace {

using viewtest::key;
using viewtest::list;
using viewtest::triggerEntry;
using viewtest::viewEntry;

// Scripts call this as record(text). The text must be a string or a number, since lua_tostring
// gives null for other types. Returning 0 tells Lua that no result was pushed.
int recordFromLua(lua_State* state) {
    viewtest::events().push_back(std::string("lua ") + lua_tostring(state, 1));
    return 0;
}

// Records the four lifecycle calls only. Rendering and updating stay silent so that they add
// nothing to the event lists being compared.
struct RecordingExtension : HOG::IViewExtension {
    void render() override {}
    void update(float) override {}
    void onActivate() override { viewtest::events().push_back("extension onActivate"); }
    void onDeactivate() override { viewtest::events().push_back("extension onDeactivate"); }
    void onLoad() override { viewtest::events().push_back("extension onLoad"); }
    void onUnload() override { viewtest::events().push_back("extension onUnload"); }
    int32_t getKind() override { return 1; }
    void loadConfig(const char*) override {}
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        lua_register(world.host.lua->getState(), "record", recordFromLua);
    }
    // Returns the first view, or null when the factory built none, so each test passes a single
    // entry. The check inside is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value. Events are cleared last, so a test sees only what it sets off itself.
    HOG::View* load(const std::vector<std::string>& views, const std::string& script) {
        world.addViews(views, script);
        EXPECT_EQ(world.factory.loadViews(), 0);
        viewtest::events().clear();
        return world.factory.getViews().empty() ? nullptr : world.factory.getViews()[0];
    }
    // An effect file with no emitters: enough to be handed out and taken back.
    void addEffect(const std::string& name) {
        QN::ParticleFX fx;
        // The archive is given the address of this pointer, so both it and the object must live
        // until toString has produced the text.
        QN::ParticleFX* pointer = &fx;
        QN::XmlOArchive out;
        out << QN::makeNvp("ParticleFX", &pointer);
        world.files.addFile(name, out.toString());
    }

    // Declared first, so the files and the host exist before the object factory and the particle
    // system are built, and are still there while those two are destroyed.
    viewtest::ViewWorld world;
    QN::ObjectFactory objects;
    QN::ParticleSystem particles;
};

TEST_F(ViewTest, ActivationRunsInOrderAndDeactivationUndoesIt) {
    world.factory.setExtensionClass<RecordingExtension>("TestViewExtension");
    // The id 3 ties the script to the view: the handlers it calls are named __Generated_L3_ plus
    // the event. The trigger types 0 and 2 both build a TestTrigger, which records its id and not
    // its type.
    HOG::View* view = load({viewEntry("town", 3,
                                      key("extensionName", "TestViewExtension") +
                                          list("areaTriggers", {triggerEntry(0, 1), triggerEntry(2, 2)}))},
                           "function __Generated_L3_onActivate() record('onActivate') end\n"
                           "function __Generated_L3_onDeactivate() record('onDeactivate') end\n");
    ASSERT_NE(view, nullptr);
    view->load();
    EXPECT_TRUE(view->isLoaded());
    view->activate();
    EXPECT_TRUE(view->isActive());
    // Only the first entry comes from load; activate adds the rest. The script runs before the
    // triggers, and the extension hears of the activation last, after the message has gone out.
    EXPECT_EQ(viewtest::events(), (std::vector<std::string>{"extension onLoad", "lua onActivate", "trigger 1",
                                                            "trigger 2", "message 14", "extension onActivate"}));
    ASSERT_EQ(world.host.messages.size(), 1u);
    EXPECT_EQ(world.host.messages[0].object, view->getExtension());
    viewtest::events().clear();
    // Set by hand so that the check below shows deactivate clearing it.
    view->setActivationPending(true);
    view->deactivate();
    EXPECT_FALSE(view->isActive());
    EXPECT_FALSE(view->isActivationPending());
    // Not the reverse of activation: the script again comes first and the extension last, and no
    // trigger is called.
    EXPECT_EQ(viewtest::events(), (std::vector<std::string>{"lua onDeactivate", "message 14", "extension onDeactivate"}));
    // The activation message carried the extension; this one carries null, which is how a receiver
    // can tell the two apart although both have type 14.
    EXPECT_EQ(world.host.messages.back().object, nullptr);
}

TEST_F(ViewTest, AnExtensionWithoutHintsSendsNoMessages) {
    world.factory.setExtensionClass<RecordingExtension>("TestViewExtension");
    HOG::View* view = load({viewEntry("quiet", 1, key("extensionName", "TestViewExtension"))}, "");
    // The extension already exists once the factory has read the view, so the flag can be cleared
    // before either transition would send its message.
    view->getExtension()->mEnableHint = 0;
    view->load();
    view->activate();
    view->deactivate();
    EXPECT_TRUE(world.host.messages.empty());
}

TEST_F(ViewTest, OnActivateRunsOnceAfterALateLoadOnAnotherThread) {
    HOG::View* view = load({viewEntry("forest", 2)}, "function __Generated_L2_onActivate() record('onActivate') end\n");
    view->setActivationPending(true);
    view->countVisit();
    // The view is not loaded yet, so the activation stays pending: the call returns false and no
    // script runs.
    EXPECT_FALSE(view->runPendingActivation());
    EXPECT_TRUE(viewtest::events().empty());
    // Joined at once, so nothing runs in parallel here. The point is that a load done on another
    // thread lets this thread run the activation afterwards.
    std::thread streamer([view] { view->load(); });
    streamer.join();
    EXPECT_TRUE(view->runPendingActivation());
    // The first successful call used up the pending flag, so the second finds nothing to do and
    // the script is not run twice.
    EXPECT_FALSE(view->runPendingActivation());
    EXPECT_EQ(viewtest::events(), std::vector<std::string>{"lua onActivate"});
    EXPECT_EQ(view->getVisitCount(), 1);
    std::thread unloader([view] { view->unload(); });
    unloader.join();
    // Unloading leaves nothing active.
    EXPECT_FALSE(view->isLoaded());
    EXPECT_FALSE(view->isActive());
}

TEST_F(ViewTest, GlowEffectsAreCappedAtSixteenAndAllGoBack) {
    addEffect("glow_xml");
    std::vector<std::string> triggers;
    for (int i = 0; i < 20; ++i) {
        // Trigger 1 gets no effect name, and trigger 2 gets one but is disabled. The disabled one
        // still takes a slot, as the check on slot 1 shows.
        const std::string more = i == 1 ? std::string() : key("backlightParticleFX", "glow_xml") + key("enabled", i == 2 ? "0" : "1");
        triggers.push_back(triggerEntry(0, i, more));
    }
    HOG::View* view = load({viewEntry("lit", 1, list("areaTriggers", triggers))}, "");
    view->load();
    // Of 20 triggers 19 name an effect. Slot 0 goes to trigger 0 and slot k to trigger k + 1 from
    // there on, so slot 15 holds trigger 16, and triggers 17 to 19 get none.
    ASSERT_EQ(view->getTriggerEffectCount(), 16);
    // The trigger without a name is passed over; the sixteenth effect is trigger 16's.
    EXPECT_EQ(view->getTriggerEffect(0).trigger->getTriggerId(), 0);
    EXPECT_EQ(view->getTriggerEffect(1).trigger->getTriggerId(), 2);
    EXPECT_EQ(view->getTriggerEffect(15).trigger->getTriggerId(), 16);
    for (int i = 0; i < 16; ++i) ASSERT_NE(view->getTriggerEffect(i).effect, nullptr);
    view->activate();
    EXPECT_EQ(particles.getLiveCount(), 16u);
    view->unload();
    EXPECT_EQ(particles.getLiveCount(), 0u);
    // The effects are kept for reuse under their file name, so sixteen free ones mean that each
    // one handed out came back.
    EXPECT_EQ(particles.getFreeCount("glow_xml"), 16u);
    // Walks the whole array instead of the current count, so that a pointer left behind in any
    // slot is noticed.
    for (int i = 0; i < HOG::View::kMaxTriggerEffects; ++i) {
        EXPECT_EQ(view->getTriggerEffect(i).effect, nullptr);
        EXPECT_EQ(view->getTriggerEffect(i).trigger, nullptr);
    }
}

TEST_F(ViewTest, TheWindowIsBuiltEnabledDisabledAndAFailedDestructionLogged) {
    // Only the address matters: the host hands it out and never reads through it. The alignment
    // keeps the cast pointer suitably aligned.
    alignas(8) static unsigned char standIn[8];
    world.host.window = reinterpret_cast<QN::UIWidget*>(standIn);
    struct Case {
        const char* uiTable;
        bool destroys;
        const char* name;
        std::vector<std::string> events;
        // The log line expected when the host refuses the destruction. With null the log is not
        // checked.
        const char* line;
    };
    const Case cases[] = {
        {"panel", true, "panel", {"window town_ui panel", "window enabled", "window disabled", "window destroyed"}, nullptr},
        {"panel", false, "panel", {"window town_ui panel", "window enabled", "window disabled", "window destroyed"},
         "Failed to delete widget: panel"},
        {"panel", false, "", {"window town_ui panel", "window enabled", "window disabled", "window destroyed"},
         "Failed to delete widget: <EMPTY>"},
        // Script without table: no window at all.
        {"", true, "", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line != nullptr ? c.line : c.uiTable);
        // All cases share one host, so both settings are written anew for each of them.
        world.host.windowDestroys = c.destroys;
        world.host.windowName = c.name;
        HOG::View view;
        HOG::ViewDescription description;
        description.uiFile = "town_ui";
        description.uiTable = c.uiTable;
        view.initFromDescription(description);
        viewtest::events().clear();
        LogCapture log;
        view.load();
        view.activate();
        view.deactivate();
        view.unload();
        std::vector<std::string> got;
        for (const std::string& event : viewtest::events()) {
            // Drops script entries and keeps the window's: "lua onActivate" is left out, "window
            // enabled" stays.
            if (event.compare(0, 4, "lua ") != 0) got.push_back(event);
        }
        EXPECT_EQ(got, c.events);
        // Holds for the refused destructions too: the view forgets its window whether or not the
        // host could destroy it.
        EXPECT_EQ(view.getWindow(), nullptr);
        if (c.line != nullptr) {
            EXPECT_TRUE(log.contains(c.line));
        }
    }
}

// A window that is a scene-node widget follows the view's camera: the widget stands at the
// view's position, its scene where the transform shows that position, at its scale.
TEST_F(ViewTest, ASceneWindowFollowsThePositionAndTheScaleOfTheTransform) {
    auto* node = new SG::ISceneNode();
    QN::UISceneNode window("scene_window", node, nullptr, true);
    world.host.window = &window;
    HOG::View* view = load({viewEntry("lookout", 4,
                                      key("uiFile", "lookout_ui") + key("uiTable", "scene_window") +
                                          viewtest::vectorKey("position", 30, 40))},
                           "");
    ASSERT_NE(view, nullptr);
    view->load();
    ASSERT_EQ(view->getWindow(), &window);
    struct Case {
        float zoom;
        QN::Vector2<float> pan;
    };
    const Case cases[] = {{1.0f, {0, 0}}, {2.0f, {0, 0}}, {2.5f, {-100, 60}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        view->setZoom(c.zoom);
        view->setPanPosition(c.pan);
        // The window is moved during update, so the new zoom and pan show only after this call.
        // Zero seconds keeps time from playing a part.
        view->update(0.0f);
        const QN::Matrix3& transform = view->getTransform();
        // The widget stays at 30, 40 in every case; only the scene node below it follows the
        // transform.
        EXPECT_EQ(window.getPosition(), QN::Vector2<float>(30, 40));
        const QN::Vector2<float> shown = transform.transform(QN::Vector2<float>(30, 40));
        EXPECT_EQ(node->getPosition(), shown);
        EXPECT_FLOAT_EQ(node->getScaleX(), transform.getScale().x);
        EXPECT_FLOAT_EQ(node->getScaleY(), transform.getScale().y);
        // Compares with the inputs and not with the transform, so a transform that ignored the
        // zoom would fail here even if the two checks above passed.
        EXPECT_FLOAT_EQ(node->getScaleX(), c.zoom * view->getCloseupScale());
    }
    // Relies on the last case still being in effect, zoom 2.5 with pan -100, 60. A last case that
    // left the point in place would break this check.
    EXPECT_FALSE(node->getPosition() == QN::Vector2<float>(30, 40)) << "the zoomed transform moves the scene";
    // The window is a local object while the world outlives the test body, so the view and the
    // host both have to let go of it here.
    view->unload();
    world.host.window = nullptr;
}

TEST_F(ViewTest, ActivationReplaysTheJournalOntoTheLoadedScene) {
    world.files.addFile("street_xml",
                        "<Scene><Object name=\"door\"><Parameters X=\"5\" Y=\"6\" Z=\"1\" Enable=\"1\"/></Object>"
                        "<Object name=\"sky\"><Parameters X=\"0\" Y=\"0\" Z=\"-1\" Enable=\"1\"/></Object></Scene>");
    HOG::View* view = load({viewEntry("street", 9, key("sceneFile", "street_xml") + viewtest::vectorKey("position", 30, 40))}, "");
    // View 9 is the one under test. The record for view 8 names an object that does exist in this
    // scene, so it would show if the ids were ignored.
    world.host.journal.add(HOG::SceneStateRecord::make(9, HOG::SceneStateRecord::kEnable, "door", false));
    world.host.journal.add(HOG::SceneStateRecord::make(8, HOG::SceneStateRecord::kEnable, "sky", false));
    view->load();
    SG::ISceneNode* scene = view->getScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->isPlaying());
    EXPECT_EQ(scene->getPosition().x, 30.0f);
    EXPECT_EQ(scene->getPosition().y, 40.0f);
    SG::ISceneNode* door = scene->findChild("door");
    SG::ISceneNode* sky = scene->findChild("sky");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(sky, nullptr);
    // Loading alone leaves the door as the file has it; the journal is replayed by activate.
    EXPECT_TRUE(door->isEnabled());
    view->activate();
    // Only this view's records reach its scene.
    EXPECT_FALSE(door->isEnabled());
    EXPECT_TRUE(sky->isEnabled());
    view->unload();
    EXPECT_EQ(view->getScene(), nullptr);
}

TEST_F(ViewTest, MissingResourcesLeaveTheirMembersNull) {
    // Neither file was added to the memory files and no window is named. The view still counts as
    // loaded, so callers must check each of these members for null.
    HOG::View* view = load({viewEntry("bare", 1, key("backgroundFile", "bg_lua") + key("sceneFile", "no_scene_xml"))}, "");
    view->load();
    EXPECT_TRUE(view->isLoaded());
    EXPECT_EQ(view->getBackgroundSprite(), nullptr);
    EXPECT_EQ(view->getScene(), nullptr);
    EXPECT_EQ(view->getWindow(), nullptr);
}

TEST_F(ViewTest, CloseupScaleFitsAboveTheInventoryPanel) {
    // The usable height is 768 less the host's panel height of 150, which gives 618. The file has
    // to be in place before the configuration object below is built.
    world.files.addFile("config", "config = { platforms = { { name = \"pc\", directories = {}, resolution = { 1024, 768 } } }, "
                                  "currentPlatform = \"pc\" }");
    QN::ConfigManager config;
    struct Case {
        int type;
        float height;
        float systemScale;
        float expected;
    };
    // For type 1 the scale is 618 / height, at most the system scale and at least 1. Height 700
    // gives 0.88 and is raised to 1, height 200 gives 3.09 and is cut to 2. Type 0 stays at 1.
    const Case cases[] = {
        {1, 400.0f, 2.0f, 618.0f / 400.0f},  // 1.545
        {1, 700.0f, 2.0f, 1.0f},
        {1, 200.0f, 2.0f, 2.0f},
        {1, 400.0f, 1.0f, 1.0f},
        {0, 400.0f, 2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        world.host.closeupScale = c.systemScale;
        HOG::View view;
        HOG::ViewDescription description;
        description.type = c.type;
        // The width sets no limit: 1024 / 600 is about 1.71, yet the case with height 200 expects
        // 2.
        description.size = QN::Vector2<float>(600.0f, c.height);
        view.initFromDescription(description);
        EXPECT_FLOAT_EQ(view.getCloseupScale(), c.expected) << c.type << " " << c.height;
    }
    // Checks only the arithmetic noted beside the first case, not the view.
    EXPECT_NEAR(618.0f / 400.0f, 1.545f, 1e-6f);
}

TEST_F(ViewTest, DescriptionTextsAreCutAndEmptyOnesKeepTheField) {
    HOG::View view;
    HOG::ViewDescription description;
    description.name = std::string(80, 'n');
    description.sceneFile = "scene_xml";
    view.initFromDescription(description);
    EXPECT_EQ(std::string(view.getName()), std::string(63, 'n'));
    EXPECT_STREQ(view.getSceneFile(), "scene_xml");
    // An empty text means "leave as it is", so a view that is set up again keeps its old scene
    // file, and a description cannot clear one.
    description.sceneFile.clear();
    view.initFromDescription(description);
    EXPECT_STREQ(view.getSceneFile(), "scene_xml");
}

}  // namespace
