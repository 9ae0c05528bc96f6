// The inventory panel: its slides and their reversal, hiding itself after a quiet time and
// coming back under the pointer, the lock, the behaviour that follows the extension in
// effect, and what a bad or missing configuration leaves.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game_state/view_extension.h"
#include "panel_fixture.h"

namespace {

using HOG::GameMessage;
using HOG::InventoryPanelUI;

// Tops of the panel's window at the two ends of its slide. Y grows downwards, so the hidden place
// is 120 further down and a panel sliding in has a falling y.
constexpr float kShownY = 648.0f;
constexpr float kHiddenY = 768.0f;
// Tests that need a finished slide run ten frames of an eighth of this, 0.5 s against 0.4 s, which
// still leaves the quiet time far from over.
constexpr float kSlideTime = 0.4f;
constexpr float kQuietTime = 3.0f;

// Records what the panel hands it.
class FakeBehaviour : public HOG::InventoryPanelBehaviour {
public:
    FakeBehaviour(InventoryPanelUI* panel, std::string name) : InventoryPanelBehaviour(panel), mName(std::move(name)) {}
    void onMessage(const GameMessage& message) override { heard.push_back(message.type); }
    bool loadConfig(const char*) override { return true; }
    void update(float) override {}
    void activate() override { ++activations; }
    void deactivate() override { ++deactivations; }
    void renderOverlay() override {}
    void render() override {}
    // Lets a test have the behaviour take the input wherever the pointer is, so that the panel's
    // own result can be told apart from the behaviour's.
    int processInput(const HOG::InputSnapshot&) override { return consumes ? 1 : 0; }
    std::string getName() const override { return mName; }
    void setVisible(bool) override {}

    // Message types in the order they came. The lock test compares the whole list, so an extra,
    // lost or swapped message fails it.
    std::vector<int> heard;
    // A count and not a flag, so that a second activation without a change of behaviour would be
    // seen.
    int activations = 0;
    int deactivations = 0;
    bool consumes = false;

private:
    std::string mName;
};

class Extension : public HOG::TestViewExtension {
public:
    explicit Extension(HOG::ViewExtensionKind kind) : mKind(kind) {}
    int32_t getKind() override { return static_cast<int32_t>(mKind); }

private:
    HOG::ViewExtensionKind mKind;
};

// Sets just the pointer and the valid flag and leaves the buttons at the snapshot's defaults, so
// it works as a plain pointer move.
HOG::InputSnapshot pointerAt(int x, int y) {
    HOG::InputSnapshot input;
    input.pointerX = x;
    input.pointerY = y;
    input.valid = 1;
    return input;
}

// The demo's panel configuration with the objects list as its only behaviour, so that
// stand-ins can take the other slots.
std::string objectsListOnly() {
    // If the file cannot be opened, getline fails at once and the text comes back empty;
    // loadWithFakes catches that when it looks for the objects list in it.
    std::ifstream in(std::string(QN_TEST_SOURCE_DIR) + "/content/zip/config/inventory_panel_config.xml");
    std::string text;
    std::string line;
    while (std::getline(in, line)) {
        // The filter works on whole lines: a line with a class tag that does not name the objects
        // list goes, together with whatever else stands on it.
        if (line.find("<class") != std::string::npos && line.find("ObjectsListPanelBehaviour") == std::string::npos)
            continue;
        text += line + "\n";
    }
    return text;
}

class InventoryPanelTest : public paneltest::PanelTest {
protected:
    // The real configuration with its objects list, and stand-in behaviours after it.
    void loadWithFakes() {
        const std::string configuration = objectsListOnly();
        // A failed ASSERT leaves this helper alone and not the test that called it, so the test's
        // later steps still run and may report failures that follow from this one.
        ASSERT_NE(configuration.find("ObjectsListPanelBehaviour"), std::string::npos);
        replace("inventory_panel_config_xml", configuration);
        ASSERT_TRUE(mPanel->loadConfig());
        // The one configured behaviour is active as soon as loading is done. Its pointer is kept
        // because the extension test expects the panel to fall back to it.
        objects = mPanel->getActiveBehaviour();
        ASSERT_NE(objects, nullptr);
        EXPECT_EQ(objects->getName(), "ObjectsListPanelBehaviour");
    }
    FakeBehaviour* addFake(const char* name) {
        // The panel is handed the fake and the tests do not delete it; the returned pointer is for
        // reading its records and setting its answer.
        auto* fake = new FakeBehaviour(mPanel.get(), name);
        EXPECT_TRUE(mPanel->addBehaviour(fake));
        return fake;
    }
    // Activated and slid fully in.
    void activateShown() {
        mPanel->activate();
        frames(10, kSlideTime / 8.0f);
        ASSERT_FLOAT_EQ(windowAt().y, kShownY);
    }
    void pointer(int x, int y) { mPanel->processInput(pointerAt(x, y)); }

    HOG::InventoryPanelBehaviour* objects = nullptr;
};

TEST_F(InventoryPanelTest, SlidesInAtActivationAndReversesFromWhereItIs) {
    loadWithFakes();
    EXPECT_FLOAT_EQ(windowAt().x, 220.0f);
    mPanel->activate();
    EXPECT_TRUE(mPanel->isShown());
    // A frame of no length places the window without moving the slide on, so this reads the very
    // start of it.
    frame(0.0f);
    EXPECT_FLOAT_EQ(windowAt().y, kHiddenY);
    // After 0.2 s of 0.4 s the window has to be clearly between the two ends. The check asks for
    // no exact middle, so it holds for an eased slide too.
    frame(kSlideTime / 2.0f);
    const float halfway = windowAt().y;
    EXPECT_GT(halfway, kShownY + 1.0f);
    EXPECT_LT(halfway, kHiddenY - 1.0f);
    EXPECT_FALSE(mPanel->isShowFinished());

    // Out from halfway: no jump, and back down in the part of the slide that had run.
    mPanel->setShown(false);
    // Turning round must not move the window by itself, so the place is compared before any time
    // passes.
    frame(0.0f);
    EXPECT_NEAR(windowAt().y, halfway, 0.01f);
    frame(kSlideTime / 4.0f);
    EXPECT_GT(windowAt().y, halfway);
    // The slide had run 0.2 s, so the way back takes 0.2 s as well: 0.1 s above and 0.1 s here.
    // The extra millisecond keeps rounding from leaving the window just short of the end.
    frame(kSlideTime / 4.0f + 0.001f);
    EXPECT_FLOAT_EQ(windowAt().y, kHiddenY);

    // In again from the bottom takes the whole slide.
    mPanel->setShown(true);
    // 0.39 s is not yet enough, and the 0.02 s that follow carry it past 0.4 s. A slide that had
    // kept its shortened length from the reversal would already be finished here.
    frame(kSlideTime - 0.01f);
    EXPECT_GT(windowAt().y, kShownY);
    frame(0.02f);
    EXPECT_FLOAT_EQ(windowAt().y, kShownY);
    EXPECT_TRUE(mPanel->isShowFinished());
}

TEST_F(InventoryPanelTest, HidesAfterTheQuietTimeAndComesBackUnderThePointer) {
    loadWithFakes();
    activateShown();
    // This point is off the panel, so the quiet time is free to run. No frame follows it before
    // the next check; the idle time read there was built up in activateShown.
    pointer(600, 300);
    // Showing a shown panel starts its quiet time again.
    EXPECT_GT(mPanel->getIdleTime(), 0.0f);
    mPanel->setShown(true);
    EXPECT_FLOAT_EQ(mPanel->getIdleTime(), 0.0f);
    // Five frames of 0.59 s make 2.95 s, just short of the 3 s quiet time; the two of 0.05 s after
    // the check bring it to 3.05 s and the panel hides.
    frames(5, kQuietTime / 5.0f - 0.01f);
    EXPECT_TRUE(mPanel->isShown());
    frames(2, 0.05f);
    EXPECT_FALSE(mPanel->isShown());
    frames(10, kSlideTime / 8.0f);
    EXPECT_FLOAT_EQ(windowAt().y, kHiddenY);

    struct Case {
        const char* what;
        int x;
        int y;
        bool over;
    };
    // The line that brings the panel back lies between y 700 and y 740. The last point is 2 below
    // the top of the hidden window, which stands at 768.
    const Case cases[] = {
        {"above the appear line and off the band", 600, 700, false},
        {"below the appear line", 10, 740, true},
        {"on the back element", 400, 770, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPanel->setShown(false);
        // Each case has to start from a fully hidden panel, since a case that counts as over
        // leaves it shown for the next one.
        frames(10, kSlideTime / 8.0f);
        EXPECT_EQ(mPanel->processInput(pointerAt(c.x, c.y)), c.over ? 1 : 0);
        frame(0.05f);
        EXPECT_EQ(mPanel->isShown(), c.over);
    }

    // While the pointer stays over it, the shown panel waits without counting.
    frames(40, 0.1f);
    // Forty frames of 0.1 s make 4 s, longer than the quiet time. No new input came, so the
    // pointer is still where the last case put it; that case has to stay one that counts as over.
    EXPECT_TRUE(mPanel->isShown());
    EXPECT_FLOAT_EQ(mPanel->getIdleTime(), 0.0f);
}

TEST_F(InventoryPanelTest, AfterTheDisableMessageItStaysUntilHiddenOnPurpose) {
    loadWithFakes();
    activateShown();
    pointer(600, 300);
    send(GameMessage(HOG::GMT_DISABLE_INVENTORY_PANEL));
    EXPECT_FALSE(mPanel->isAutoHide());
    // Ten seconds with the pointer off the panel, over three times the quiet time, would have
    // hidden it before the message.
    frames(50, 0.2f);
    EXPECT_TRUE(mPanel->isShown());
    // Message 7 still moves it, and the pointer no longer brings it back.
    send(GameMessage::withFlag(HOG::GMT_SHOW_INVENTORY_PANEL, 0));
    EXPECT_FALSE(mPanel->isShown());
    // At y 760 the pointer is below the line that brought the panel back in the previous test, so
    // here the message alone keeps it away.
    pointer(10, 760);
    frames(10, kSlideTime / 8.0f);
    EXPECT_FALSE(mPanel->isShown());
    EXPECT_FLOAT_EQ(windowAt().y, kHiddenY);
    send(GameMessage::withFlag(HOG::GMT_SHOW_INVENTORY_PANEL, 1));
    EXPECT_TRUE(mPanel->isShown());
}

TEST_F(InventoryPanelTest, LockedItHoldsItsSlidesButItsBehaviourStillHearsTheMessages) {
    loadWithFakes();
    FakeBehaviour* fake = addFake("BriefPanelBehaviour");
    mPanel->setActiveBehaviour("BriefPanelBehaviour");
    activateShown();

    mPanel->setLocked(true);
    // Locking hides the panel at once, without a frame in between, and the window stops being
    // selectable.
    EXPECT_FALSE(mPanel->isShown());
    EXPECT_FALSE(mPanel->getWindow()->isSelectable());
    // Three ways to bring the panel back are tried under the lock: the show message, the pointer
    // below the appear line and a direct call of slide.
    send(GameMessage::withFlag(HOG::GMT_SHOW_INVENTORY_PANEL, 1));
    pointer(10, 760);
    frames(10, kSlideTime / 8.0f);
    EXPECT_FALSE(mPanel->isShown());
    EXPECT_FLOAT_EQ(windowAt().y, kHiddenY);
    mPanel->slide(true);
    EXPECT_FALSE(mPanel->isShown());

    send(GameMessage(HOG::GMT_REFRESH_INVENTORY_PANEL));
    send(GameMessage(HOG::GMT_ITEM_REMOVED));
    // The show message had no effect on the locked panel and yet reached the behaviour. The list
    // also starts empty, so activating the panel passed the fake no message.
    EXPECT_EQ(fake->heard, (std::vector<int>{HOG::GMT_SHOW_INVENTORY_PANEL, HOG::GMT_REFRESH_INVENTORY_PANEL,
                                             HOG::GMT_ITEM_REMOVED}));

    mPanel->setLocked(false);
    EXPECT_TRUE(mPanel->getWindow()->isSelectable());
    // No message or input comes after the unlock. One frame is enough for the panel to show again,
    // with the pointer last reported at (10, 760), below the appear line.
    frame(0.05f);
    EXPECT_TRUE(mPanel->isShown());
}

TEST_F(InventoryPanelTest, TheExtensionInEffectChoosesTheBehaviour) {
    loadWithFakes();
    FakeBehaviour* hos = addFake("HOSPanelBehaviour");
    FakeBehaviour* brief = addFake("BriefPanelBehaviour");
    Extension minigame(HOG::ViewExtensionKind::VEK_MINIGAME);
    Extension scene(HOG::ViewExtensionKind::VEK_HOS);
    Extension dialog(HOG::ViewExtensionKind::VEK_DIALOG);
    Extension suspended(HOG::ViewExtensionKind::VEK_MINIGAME);
    // Its kind is the same as that of the minigame above; with both flags set the panel has to
    // treat it as if no extension were in effect.
    suspended.mSuspendable = 1;
    suspended.mSuspended = 1;
    minigame.mSuspended = 0;
    scene.mSuspended = 0;
    dialog.mSuspended = 0;

    struct Case {
        const char* what;
        HOG::IViewExtension* extension;
        HOG::InventoryPanelBehaviour* active;
        bool forwarded;
    };
    // The order matters, as each case starts from the behaviour the one before left active. The
    // dialog case follows the scene to show that it keeps what it finds, and the minigame comes
    // back after none to show a second activation.
    const Case cases[] = {
        {"a hidden-object scene", &scene, hos, true},
        {"a dialog keeps the current one", &dialog, hos, true},
        {"a minigame", &minigame, brief, true},
        {"none", nullptr, objects, false},
        {"a minigame again", &minigame, brief, true},
        {"a suspended minigame", &suspended, objects, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t hosHeard = hos->heard.size();
        const size_t briefHeard = brief->heard.size();
        send(GameMessage::withObject(HOG::GMT_VIEW_EXTENSION_CHANGED, c.extension));
        EXPECT_EQ(mPanel->getActiveBehaviour(), c.active);
        // The sum runs over both fakes: 1 means that exactly one of them got the message, and 0
        // that neither did, as when the objects list takes over.
        const size_t heard = (hos->heard.size() - hosHeard) + (brief->heard.size() - briefHeard);
        EXPECT_EQ(heard, c.forwarded ? 1u : 0u);
    }
    // The scene activates hos and the first minigame ends it, with no second activation at the
    // dialog. Brief starts at both minigame cases and ends at none and at the suspended one, which
    // makes two of each.
    EXPECT_EQ(hos->activations, 1);
    EXPECT_EQ(hos->deactivations, 1);
    EXPECT_EQ(brief->activations, 2);
    EXPECT_EQ(brief->deactivations, 2);

    // An unconfigured name leaves none active.
    mPanel->setActiveBehaviour("NoSuchBehaviour");
    EXPECT_EQ(mPanel->getActiveBehaviour(), nullptr);
}

TEST_F(InventoryPanelTest, TheBehavioursInputCountsAsThePanels) {
    loadWithFakes();
    FakeBehaviour* fake = addFake("HOSPanelBehaviour");
    mPanel->setActiveBehaviour("HOSPanelBehaviour");
    EXPECT_EQ(mPanel->processInput(pointerAt(600, 300)), 0);
    fake->consumes = true;
    EXPECT_EQ(mPanel->processInput(pointerAt(600, 300)), 1);
    // The pointer is off the panel, so the 1 returned above came from the behaviour and does not
    // mark the pointer as over the panel.
    EXPECT_FALSE(mPanel->isPointerOver());
}

TEST_F(InventoryPanelTest, ABadBehaviourListStopsWithItsLogLine) {
    const std::string head =
        "<root><InventoryPanelConfig><UIfilename v=\"inventory_panel_ui\"/><UItable v=\"InventoryPanel\"/>"
        "<Behaviours>";
    const std::string tail = "</Behaviours></InventoryPanelConfig></root>";
    const std::string objectsList =
        "<class v=\"ObjectsListPanelBehaviour\"/><config v=\"objects_list_panel_config_xml\"/>";
    struct Case {
        const char* what;
        std::string entries;
        const char* logged;
    };
    // The unknown class stands before a good entry, so a panel that skipped it and went on would
    // end up with the objects list active. The second case uses a valid name throughout, so it is
    // the number of entries that is refused.
    const Case cases[] = {
        {"an unknown class", "<v0><class v=\"NoSuchBehaviour\"/></v0><v1>" + objectsList + "</v1>", "NoSuchBehaviour"},
        {"a fourth behaviour",
         "<v0>" + objectsList + "</v0><v1>" + objectsList + "</v1><v2>" + objectsList + "</v2><v3>" + objectsList +
             "</v3>",
         "ObjectsListPanelBehaviour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh panel for each case, so that no behaviour from the one before takes up a slot or
        // answers to a name.
        mPanel = std::make_unique<InventoryPanelUI>(mInventory.get());
        replace("inventory_panel_config_xml", head + c.entries + tail);
        LogCapture log;
        EXPECT_FALSE(mPanel->loadConfig());
        // The line is compared letter for letter, spelling and newline included, so a change to
        // the panel's log text has to be made here too.
        EXPECT_TRUE(log.contains(std::string("ERORO: Bad panel behaviour name specified: ") + c.logged + "\n"))
            << ::testing::PrintToString(log.lines());
        EXPECT_EQ(mPanel->getActiveBehaviour(), nullptr);
        EXPECT_EQ(mPanel->getBehaviour("NoSuchBehaviour"), nullptr);
    }
}

TEST_F(InventoryPanelTest, WithoutItsConfigurationThePanelDoesNothingAndNeverFails) {
    const char* const configurations[] = {"<root><Other/></root>", nullptr};
    for (const char* text : configurations) {
        SCOPED_TRACE(text != nullptr ? "no section" : "no file");
        mPanel = std::make_unique<InventoryPanelUI>(mInventory.get());
        // The new panel has to be registered itself, or the messages sent below would not reach it
        // and the test would show nothing about them.
        mDispatcher.addListener(mPanel.get());
        if (text != nullptr) {
            replace("inventory_panel_config_xml", text);
        } else {
            // Points the name at a path with no file behind it, while the other case has a file
            // that lacks the panel's section.
            mFileSystem->setPath("inventory_panel_config_xml", "/panel_test/none.xml", "default");
        }
        EXPECT_FALSE(mPanel->loadConfig());
        EXPECT_EQ(mPanel->getWindow(), nullptr);
        // From here to the end of the loop the calls run with no window. Most have no result to
        // check; getting through them is the test.
        mPanel->activate();
        mPanel->setLocked(true);
        mPanel->setLocked(false);
        send(GameMessage::withFlag(HOG::GMT_SHOW_INVENTORY_PANEL, 0));
        send(GameMessage::withObject(HOG::GMT_VIEW_EXTENSION_CHANGED, nullptr));
        frames(3, 0.5f);
        mPanel->jumpToShown();
        // It has no area, so it takes the pointer nowhere.
        EXPECT_EQ(mPanel->processInput(pointerAt(10, 760)), 0);
        // The two points differ for a configured panel: the first is below its appear line and the
        // second is off it. Without an area both give 0.
        EXPECT_EQ(mPanel->processInput(pointerAt(400, 300)), 0);
        EXPECT_FALSE(mPanel->isPointerOver());
        EXPECT_EQ(mPanel->getActiveBehaviour(), nullptr);
    }
}

}  // namespace
