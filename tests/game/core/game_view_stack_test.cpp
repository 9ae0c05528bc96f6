// The game's view stack over a real view database: opening, pushing and closing views,
// the fade with its sound dip, the carried object and held item, and the input road.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config_manager.h"
#include "game.h"
#include "game_state/view.h"
#include "game_state/view_extension.h"
#include "foundation/lex_binder.h"
#include "log_capture.h"
#include "message_recorder.h"
#include "scene/scene_node.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "user_data_folder.h"
#include "game_state/view_test_support.h"

namespace {

using HOG::Game;
using HOG::GameMessage;
using viewtest::key;
using viewtest::list;
using viewtest::triggerEntry;
using viewtest::vectorKey;
using viewtest::viewEntry;

using Recorder = testsupport::SeenMessages;

// Counts what reaches the top view; answers every press inside with `result`.
class ViewInput : public HOG::GameViewInput {
public:
    // Keeps a copy of the newest snapshot, so a test can tell a view that was handed an empty
    // snapshot from one that was not called, by looking at `last` and `calls` together.
    int32_t processInput(HOG::View*, const HOG::InputSnapshot& snapshot) override {
        ++calls;
        last = snapshot;
        return result;
    }
    // Taking and dropping do nothing here, so the drop messages and the reset of mTakenObjectId
    // that the tests see come from the game itself.
    void takeObject(HOG::View*, HOG::IBaseAreaTrigger*) override {}
    void dropTakenObject(HOG::View*, HOG::IBaseAreaTrigger*, bool) override {}
    int calls = 0;
    int32_t result = 0;
    HOG::InputSnapshot last;
};

// A location fills the whole workspace and gives no type, while the close-ups add type 1 and a
// position of their own.
std::string locationEntry(const std::string& name, int id) {
    return viewEntry(name, id, vectorKey("size", 1024.0f, 768.0f));
}

// A 1024 x 768 workspace; locations "town", "forest", "v3" to "v6", and the close-ups
// "desk" (closes on an outside click, trigger 7) and "safe" (does not).
class GameViewStackTest : public ::testing::Test {
protected:
    // The views are loaded before the game is made, and the recorder is attached last, so a test
    // starts with an empty stack and no messages seen.
    void SetUp() override {
        config = viewtest::workspaceConfig(world.files, 1024, 768);
        // The close-up covers x from 200 to 600 and y from 100 to 400. The input tests rely on
        // this: (300, 200) falls inside it and (50, 50) outside. Moving the rectangle means
        // choosing those points again.
        const std::string closeup = vectorKey("position", 200.0f, 100.0f) + vectorKey("size", 400.0f, 300.0f) + key("type", "1");
        world.addViews({locationEntry("town", 1), locationEntry("forest", 2), locationEntry("v3", 3), locationEntry("v4", 4),
                        locationEntry("v5", 5), locationEntry("v6", 6),
                        viewEntry("desk", 7,
                                  closeup + key("CloseViewOnOutsideAreaClick", "true") +
                                      list("areaTriggers", {triggerEntry(0, 7, vectorKey("center", 100.0f, 100.0f))})),
                        viewEntry("safe", 8, closeup)});
        ASSERT_EQ(world.factory.loadViews(), 0);
        // getViews() has views to give once loadViews() has read the entries, so the order of
        // these two steps matters.
        for (HOG::View* v : world.factory.getViews()) v->load();
        game = std::make_unique<Game>();
        game->setViewFactory(&world.factory);
        game->setViewInput(&input);
        game->getDispatcher().addListener(&recorder);
    }
    // The game works with pointers to the factory, the input and the recorder, which are members
    // of this fixture. It is taken down here while they still exist.
    void TearDown() override {
        game->getDispatcher().removeListener(&recorder);
        game.reset();
    }

    // Names run from the bottom of the stack to the top, so back() is the view shown on top.
    std::vector<std::string> stackNames() {
        std::vector<std::string> names;
        for (HOG::View* view : game->getViewStack()) names.push_back(view->getName());
        return names;
    }
    HOG::View* view(const char* name) { return world.factory.findView(name); }
    // The left release goes to button slot 1 and the right press to slot 3. click(50, 50) sets
    // slot 1 alone, and click(300, 200, false, true) sets slot 3 alone.
    static HOG::InputSnapshot click(int x, int y, bool released = true, bool right = false) {
        const uint8_t buttons[6] = {0, static_cast<uint8_t>(released ? 1 : 0), 0, static_cast<uint8_t>(right ? 1 : 0), 0, 0};
        const uint8_t keys[3] = {0, 0, 0};
        return HOG::InputSnapshot::make(x, y, x, y, buttons, keys);
    }
    // Tasks wait for the top view's activation, which its first update runs.
    void activateTop() { game->getTopView()->update(0.0f); }
    // The views on the stack take their geometry from their transforms.
    void updateTransforms() {
        // Views opened afterwards are not reached, so call this after the last openView and before
        // sending input that depends on a position.
        for (HOG::View* v : game->getViewStack()) v->updateTransform();
    }

    // Declared first, so it is constructed before the world and the log capture and destroyed
    // after them.
    testfiles::UserDataFolder home;
    // Its file environment brings the log system.
    viewtest::ViewWorld world;
    LogCapture log;
    std::unique_ptr<QN::ConfigManager> config;
    ViewInput input;
    Recorder recorder;
    std::unique_ptr<Game> game;
};

TEST_F(GameViewStackTest, OpeningTheTopAgainOrAnUnknownNameChangesNothing) {
    game->openView("town");
    EXPECT_EQ(stackNames(), std::vector<std::string>({"town"}));
    // There is no deactivation message because the stack was empty and no view had to be left.
    EXPECT_EQ(recorder.types(), std::vector<int>({HOG::GMT_VIEW_ACTIVATED, HOG::GMT_ACTIVE_VIEW_CHANGED}));
    EXPECT_TRUE(log.contains("Game::openView, CURRENT VIEW town"));
    EXPECT_EQ(view("town")->getVisitCount(), 1);
    // Opening counts the visit at once, but activation stays pending until the view's first
    // update, which this test does not run.
    EXPECT_TRUE(view("town")->isActivationPending());

    recorder.seen.clear();
    // Both kinds of task are added up, because requestOpenView works through the task manager: a
    // request wrongly accepted would show here even though the stack had not changed yet.
    const int tasks = game->getTaskManager().getTaskCount() + game->getTaskManager().getImmediateTaskCount();
    game->openView("town");
    game->requestOpenView("town");
    game->openView("nowhere");
    game->requestOpenView("nowhere");
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(view("town")->getVisitCount(), 1);
    EXPECT_EQ(stackNames(), std::vector<std::string>({"town"}));
    EXPECT_EQ(game->getTaskManager().getTaskCount() + game->getTaskManager().getImmediateTaskCount(), tasks);
    EXPECT_FALSE(game->isBusy());
    EXPECT_TRUE(log.contains("[***GAME ERROR***]: Failed to open view: nowhere"));

    // While view changes are locked nothing opens.
    game->mViewChangeLock = 1;
    // The lock is checked with a name that exists and is not on top, so nothing but the lock can
    // be what stops the opening.
    game->openView("forest");
    EXPECT_EQ(stackNames(), std::vector<std::string>({"town"}));
}

TEST_F(GameViewStackTest, OnlyAViewThatOpensHidesTheShownMessage) {
    UIMessageManager& messages = game->getUIMessageManager();
    game->openView("town");
    messages.showNonLocalizedMessage("shown", 3.0f);
    // The top again, an unknown name or a locked change open nothing and hide nothing.
    game->openView("town");
    game->openView("nowhere");
    game->mViewChangeLock = 1;
    game->openView("forest");
    // The lock has to be lifted before the opening below, or the message would stay for the wrong
    // reason.
    game->mViewChangeLock = 0;
    EXPECT_EQ(messages.getQueuedCount(), 1u);
    game->openView("forest");
    EXPECT_EQ(stackNames(), std::vector<std::string>({"town", "forest"}));
    EXPECT_EQ(messages.getQueuedCount(), 0u);
    // Counting the free slots as well shows that the hidden message gave its slot back, and did
    // not merely leave the queue.
    EXPECT_EQ(messages.getFreeCount(), UIMessageManager::kSlotCount);
}

// The stack holds five views. Opening v6 pushes town off the bottom, and that removal must not
// send a change message of its own: six openings give six messages, not seven.
TEST_F(GameViewStackTest, SixthViewDropsTheBottomOneWithOneChangeMessageEach) {
    const char* names[] = {"town", "forest", "v3", "v4", "v5", "v6"};
    for (const char* name : names) game->openView(name);
    EXPECT_EQ(stackNames(), std::vector<std::string>({"forest", "v3", "v4", "v5", "v6"}));
    int changes = 0;
    for (int type : recorder.types()) changes += type == HOG::GMT_ACTIVE_VIEW_CHANGED ? 1 : 0;
    EXPECT_EQ(changes, 6);
    // Each view but the last was left when the next covered it.
    for (const char* name : names) EXPECT_EQ(view(name)->isActivationPending(), std::string(name) == "v6") << name;
}

TEST_F(GameViewStackTest, ChangeOfLocationFadesAndDipsEffectsAndVoicesButNotMusic) {
    // The game is never handed this object, yet its filters change below: the game reaches the
    // sound manager by itself, so one has to exist before the fade starts.
    QN::SoundManager sounds;
    game->openView("town");
    activateTop();
    game->getTaskManager().update();  // the entering sound
    // Town's own fade-in is stopped so that the active fade-in found later can belong only to
    // forest.
    game->getFadeInEffect().stop();
    recorder.seen.clear();

    // The request itself makes the game busy and sets the lock timer to half a second. The
    // fade-out and the sound dip are tasks and start with the next task update.
    game->requestOpenView("forest");
    EXPECT_TRUE(game->isBusy());
    EXPECT_FLOAT_EQ(game->getLockTimer().get(), 0.5f);
    EXPECT_FALSE(game->getFadeOutEffect().isActive());
    game->getTaskManager().update();
    // The fade ran at once; the opening waits for the lock timer.
    EXPECT_TRUE(game->getFadeOutEffect().isActive());
    // Groups 0 and 2 are the effects and the voices, and group 1 is the music. The dip takes half
    // a second to go down, the same time as the lock timer, then rises over one second with no
    // hold between.
    for (int group : {0, 2}) {
        SCOPED_TRACE(group);
        const QN::SoundManager::VolumeFilter& filter = sounds.getVolumeFilter(group);
        EXPECT_TRUE(filter.active);
        EXPECT_FLOAT_EQ(filter.fadeOut, 0.5f);
        EXPECT_FLOAT_EQ(filter.hold, 0.0f);
        EXPECT_FLOAT_EQ(filter.fadeIn, 1.0f);
    }
    EXPECT_FALSE(sounds.getVolumeFilter(1).active);
    EXPECT_EQ(stackNames(), std::vector<std::string>({"town"}));

    // 0.3 of the 0.5 seconds pass, which leaves 0.2, so the task update must not open forest yet.
    // The second step of 0.3 uses up the rest and lets the opening run.
    game->getLockTimer().update(0.3f);
    game->getTaskManager().update();
    EXPECT_EQ(stackNames(), std::vector<std::string>({"town"}));
    game->getFadeOutEffect().update(0.3f);
    game->getLockTimer().update(0.3f);
    game->getTaskManager().update();
    EXPECT_EQ(stackNames(), std::vector<std::string>({"town", "forest"}));
    activateTop();
    EXPECT_TRUE(game->getFadeInEffect().isActive());
    // Activation ran with a time step of zero, so the fade-in has begun but not advanced.
    EXPECT_FLOAT_EQ(game->getFadeInEffect().getElapsed(), 0.0f);
    // The fade-out goes on drawing black until its own second has passed.
    EXPECT_TRUE(game->getFadeOutEffect().isActive());
    // The fade-out has already been given 0.3 seconds, so this step brings it to 1.05, just past
    // its one second.
    game->getFadeOutEffect().update(0.75f);
    EXPECT_FALSE(game->getFadeOutEffect().isActive());
    // The recorder was cleared before the request, so this is the whole sequence: the old view is
    // left before the new one is entered, and the change is announced last.
    EXPECT_EQ(recorder.types(), std::vector<int>({HOG::GMT_VIEW_DEACTIVATED, HOG::GMT_VIEW_ACTIVATED, HOG::GMT_ACTIVE_VIEW_CHANGED}));

    // A close-up opens at once, without a fade.
    game->requestOpenView("desk");
    EXPECT_FALSE(game->isBusy());
    // The opening is still a task, but one update is enough as there is no lock timer to wait for.
    // It depends on forest having been activated above.
    game->getTaskManager().update();
    EXPECT_EQ(stackNames().back(), "desk");
}

TEST_F(GameViewStackTest, OnlyAMinigameOpenedFromAMinigameSkipsTheFadeInAndKeepsTheOldScene) {
    // The fixture's views have no scene. This test reads isPlaying() on the view that was left, so
    // its views need one, and a single object is enough.
    world.files.addFile("scene_xml", "<Scene><Object name=\"n\"><Parameters X=\"0\" Y=\"0\"/></Object></Scene>");
    const std::string withScene = vectorKey("size", 1024.0f, 768.0f) + key("sceneFile", "scene_xml");
    world.addViews({viewEntry("town", 1, withScene), viewEntry("puzzle1", 2, withScene), viewEntry("puzzle2", 3, withScene),
                    viewEntry("hos", 4, withScene)});
    ASSERT_EQ(world.factory.loadViews(), 0);
    // Minigames of kind 1, and a hidden-object scene.
    view("puzzle1")->setExtension(world.factory.allocateExtension<HOG::TestViewExtension>());
    view("puzzle2")->setExtension(world.factory.allocateExtension<HOG::TestViewExtension>());
    // Only the kind differs from the minigame extension, so a different result for this view shows
    // that the game decides by getKind() and not by the mere presence of an extension.
    class HiddenObjects : public HOG::TestViewExtension {
    public:
        int32_t getKind() override { return static_cast<int32_t>(HOG::ViewExtensionKind::VEK_HOS); }
    };
    view("hos")->setExtension(world.factory.allocateExtension<HiddenObjects>());
    for (HOG::View* v : world.factory.getViews()) v->load();

    struct Case {
        const char* from;
        const char* to;
        bool fadesOut;
        bool fadesIn;
    };
    // The fade-out is skipped whenever the view being left has an extension, whatever comes next.
    // The fade-in is skipped only from one minigame to another: puzzle1 to town has no fade-out
    // but still fades in.
    const Case cases[] = {
        {"puzzle1", "puzzle2", false, false},
        {"town", "puzzle1", true, true},
        {"puzzle1", "town", false, true},
        {"hos", "puzzle1", false, true},
        {"puzzle1", "hos", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        game->clearViewStack();
        game->openView(c.from);
        // Activation plays the view's scene again; the tasks wait for it.
        activateTop();
        // Tasks left from entering the first view are run off and its fade-in is stopped, so the
        // checks below see the effects of the request alone.
        game->getTaskManager().update();
        game->getFadeInEffect().stop();
        ASSERT_TRUE(view(c.from)->getScene()->isPlaying());

        game->requestOpenView(c.to);
        EXPECT_EQ(game->isBusy(), c.fadesOut);
        game->getTaskManager().update();
        // One second is more than the half-second lock, so an opening that waits for the fade runs
        // in the next task update.
        game->getLockTimer().update(1.0f);
        game->getTaskManager().update();
        ASSERT_EQ(stackNames().back(), c.to);
        EXPECT_EQ(game->getFadeInEffect().isActive(), c.fadesIn);
        // The old scene goes on playing exactly where the fade-in is skipped, as from puzzle1 to
        // puzzle2. In the other cases it has been stopped by now.
        EXPECT_EQ(view(c.from)->getScene()->isPlaying(), !c.fadesIn);
        // The mark for skipping serves one opening. If it stayed set, the next change of view
        // would lose its fade-in too.
        EXPECT_EQ(game->mSkipNextFadeIn, 0);
    }
}

// The streamer holds a view's lock while it loads or unloads it: the location left under the
// new one is stopped only when its lock is free, never while its scene may be going away.
TEST_F(GameViewStackTest, ALocationTheStreamerHoldsIsCoveredWithoutTouchingItsScene) {
    world.files.addFile("scene_xml", "<Scene><Object name=\"n\"><Parameters X=\"0\" Y=\"0\"/></Object></Scene>");
    const std::string withScene = vectorKey("size", 1024.0f, 768.0f) + key("sceneFile", "scene_xml");
    world.addViews({viewEntry("town", 1, withScene), viewEntry("forest", 2, withScene), viewEntry("cave", 3, withScene)});
    ASSERT_EQ(world.factory.loadViews(), 0);
    for (HOG::View* v : world.factory.getViews()) v->load();
    game->openView("town");
    activateTop();
    ASSERT_TRUE(view("town")->getScene()->isPlaying());

    // The first promise tells the test that the lock is taken, the second tells the thread to give
    // it up. Without the first, the push below could run before the thread had the lock and prove
    // nothing.
    std::promise<void> held;
    std::promise<void> release;
    std::thread streamer([&] {
        // The lock is taken on a second thread, so the game meets a lock held by someone else, as
        // it does with the real streamer.
        QN::ScopedLock lock(&view("town")->getMutex());
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    // This has to return while the lock is still held. If the game waited for the lock here the
    // test would hang, because the release comes after this call.
    game->pushView(view("forest"));
    EXPECT_EQ(stackNames().back(), "forest");
    EXPECT_TRUE(view("town")->getScene()->isPlaying());
    release.set_value();
    streamer.join();

    // With the lock free the covered location stops as before.
    game->getTopView()->update(0.0f);
    ASSERT_TRUE(view("forest")->getScene()->isPlaying());
    // Forest's lock is free, so the same call now takes the other way and stops the covered scene.
    game->pushView(view("cave"));
    EXPECT_FALSE(view("forest")->getScene()->isPlaying());
}

TEST_F(GameViewStackTest, ClickDuringTheFadeIsLost) {
    game->openView("town");
    // No task update is needed: the request alone makes the game busy, and input is refused from
    // that moment.
    game->requestOpenView("forest");
    ASSERT_TRUE(game->isBusy());
    // While the game is busy it captures an invalid snapshot, so the click is discarded and not
    // kept for the view that opens next.
    EXPECT_EQ(game->captureInput().valid, 0);
    EXPECT_EQ(game->processInput(), 0);
    EXPECT_EQ(game->getInputSnapshot().valid, 0);
    // The top view hears an empty snapshot: no click reaches it.
    EXPECT_EQ(input.last.valid, 0);
    EXPECT_EQ(input.last.anyInput, 0);
}

TEST_F(GameViewStackTest, ClosingACloseUpDropsTheObjectAndItemThenReentersTheLocation) {
    game->openView("town");
    game->openView("desk");
    EXPECT_EQ(view("desk")->getType(), 1);
    // The 7 is the trigger's id inside desk. The view has the same number, but it is looked up by
    // name.
    game->takeTriggerObject(7);
    EXPECT_EQ(game->mTakenObjectId, 7);
    // Only the address of this int is used, as an item pointer that is not null. It must never be
    // read as an item, so the test can follow only paths that store, compare or clear the pointer.
    int item = 0;
    game->setActiveInventoryItem(reinterpret_cast<HOG::InventoryItem*>(&item));
    recorder.seen.clear();
    log.clear();

    game->closeActiveView();
    // What the player holds is let go while the close-up is still the active view. Only then is
    // desk left and town entered, with the change announced last.
    EXPECT_EQ(recorder.types(), std::vector<int>({HOG::GMT_OBJECT_DROPPED, HOG::GMT_ACTIVE_ITEM_CLEARED,
                                                  HOG::GMT_VIEW_DEACTIVATED, HOG::GMT_VIEW_ACTIVATED,
                                                  HOG::GMT_ACTIVE_VIEW_CHANGED}));
    EXPECT_EQ(recorder.seen[0].sender, game.get());
    EXPECT_EQ(recorder.seen[2].object, view("desk"));
    EXPECT_EQ(recorder.seen[3].object, view("town"));
    EXPECT_EQ(stackNames(), std::vector<std::string>({"town"}));
    // Coming back from a close-up counts as a visit: one for the first opening and one for the
    // return.
    EXPECT_EQ(view("town")->getVisitCount(), 2);
    EXPECT_EQ(game->mTakenObjectId, -1);
    EXPECT_EQ(game->mSelectedItem, nullptr);
    EXPECT_TRUE(log.contains("Game::closeActiveView()"));
    EXPECT_TRUE(log.contains("Game::dropTakedObject"));

    // The last view stays.
    recorder.seen.clear();
    game->closeActiveView();
    EXPECT_EQ(stackNames(), std::vector<std::string>({"town"}));
    EXPECT_TRUE(recorder.seen.empty());
}

// An extension's request to close its view (the dialog's, from inside the view's update)
// is carried out after the views' update, only while that view is on top, and refused
// while the game is busy, so the extension asks again.
TEST_F(GameViewStackTest, AViewsCloseRequestClosesOnlyThatViewOnTopOnceTheGameIsFree) {
    game->openView("town");
    game->openView("desk");
    // Town lies under desk, so its request is dropped by the update and closes neither view.
    game->requestCloseActiveView(view("town"));
    game->updateViews(0.0f);
    EXPECT_EQ(stackNames(), std::vector<std::string>({"town", "desk"})) << "not the top view";
    game->setBusy(HOG::Game::kBusyMenu, true);
    // The busy state is looked at when the request is made. That is why clearing it below and
    // updating again still closes nothing: a new request is needed.
    game->requestCloseActiveView(view("desk"));
    game->updateViews(0.0f);
    EXPECT_EQ(stackNames(), std::vector<std::string>({"town", "desk"})) << "refused while busy";
    game->setBusy(HOG::Game::kBusyMenu, false);
    game->updateViews(0.0f);
    EXPECT_EQ(stackNames(), std::vector<std::string>({"town", "desk"})) << "a refused request is not kept";
    game->requestCloseActiveView(view("desk"));
    game->updateViews(0.0f);
    EXPECT_EQ(stackNames(), std::vector<std::string>({"town"}));
}

TEST_F(GameViewStackTest, RightPressDropsAndReleasesAnywhere) {
    game->openView("town");
    game->openView("desk");
    updateTransforms();
    struct Case {
        const char* what;
        int x;
        int y;
        bool carrying;
        std::vector<int> expected;
    };
    // The second and third cases carry no object, but an item is selected in all three, so the
    // item message is always expected. The last point lies outside the workspace on both axes and
    // must clear the item just the same.
    const Case cases[] = {
        {"inside, carrying", 300, 200, true, {HOG::GMT_OBJECT_DROPPED, HOG::GMT_ACTIVE_ITEM_CLEARED}},
        {"inside, nothing held", 300, 200, false, {HOG::GMT_ACTIVE_ITEM_CLEARED}},
        {"outside the workspace", -5, 2000, false, {HOG::GMT_ACTIVE_ITEM_CLEARED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.carrying) game->takeTriggerObject(7);
        int item = 0;
        game->mSelectedItem = reinterpret_cast<HOG::InventoryItem*>(&item);
        // Cleared after the object is taken and the item set, so that only messages caused by the
        // press are compared.
        recorder.seen.clear();
        game->processViewInput(click(c.x, c.y, false, true));
        EXPECT_EQ(recorder.types(), c.expected);
        EXPECT_EQ(game->mSelectedItem, nullptr);
        EXPECT_EQ(game->mTakenObjectId, -1);
        // A right press never closes the close-up, not even from outside it, although desk closes
        // on an outside click.
        EXPECT_EQ(stackNames().size(), 2u);
    }
}

TEST_F(GameViewStackTest, OutsideClickClosesOnlyAnOpenToItCloseUpWhenUnlocked) {
    struct Case {
        const char* what;
        const char* closeup;
        HOG::InputSnapshot snapshot;
        int32_t lock;
        bool closes;
    };
    // Each refusal differs from the first case in one respect. The last point, x = 1024, is one
    // past the workspace's final column 1023, so it counts as no click at all and not as one
    // beside the close-up.
    const Case cases[] = {
        {"released outside", "desk", click(50, 50), 0, true},
        {"released inside", "desk", click(300, 200), 0, false},
        {"pressed, not released", "desk", click(50, 50, false), 0, false},
        {"view changes locked", "desk", click(50, 50), 1, false},
        {"view without the flag", "safe", click(50, 50), 0, false},
        {"outside the workspace", "desk", click(1024, 50), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->clearViewStack();
        game->openView("town");
        game->openView(c.closeup);
        updateTransforms();
        input.calls = 0;
        // The lock is set only around the input. Set earlier, it would refuse the openings above,
        // and left on, it would refuse those of the next case.
        game->mViewChangeLock = c.lock;
        game->processViewInput(c.snapshot);
        game->mViewChangeLock = 0;
        EXPECT_EQ(stackNames().back(), c.closes ? "town" : c.closeup);
        // Only the click at x = 300 is inside the close-up, and only that one may reach the view's
        // input. A click that closes the view is not passed on as well.
        EXPECT_EQ(input.calls, c.snapshot.pointerX == 300 ? 1 : 0);
    }
}

TEST_F(GameViewStackTest, TheInterfaceWindowIsHoveredOnlyWhenItExistsAndThePointerIsOnIt) {
    // The same reference is asked before and after the window exists, so the answer has to be
    // looked up at each call and not remembered.
    const HOG::TriggerWorld& triggers = game->getTriggerWorld();
    // With no UI manager at all the answer is simply no.
    EXPECT_FALSE(triggers.isInterfaceHovered());
    // Declared before the UI manager, so it is destroyed after it.
    QN::LexBindedFunctionManager binders;
    QN::UIManager ui;
    auto* other = new QN::UIWidget("inventory_ui", nullptr);
    ui.addWindow(other);
    // A hovered window of another name must not count, as the interface window is recognised by
    // its name.
    other->setHovered(true);
    EXPECT_FALSE(triggers.isInterfaceHovered());
    auto* hud = new QN::UIWidget(Game::kInterfaceWindowName, nullptr);
    ui.addWindow(hud);
    for (bool hovered : {false, true}) {
        hud->setHovered(hovered);
        EXPECT_EQ(triggers.isInterfaceHovered(), hovered);
    }
}

TEST_F(GameViewStackTest, OneStopwatchTimesTheDoubleClicksOfEveryView) {
    viewtest::FakeStopwatch clock;
    game->setViewStopwatch(&clock);
    HOG::View* town = view("town");
    town->updateTransform();
    town->processInput(click(500, 400));
    // One click processed by a view takes one lap, so the lap count shows which clock was asked.
    EXPECT_EQ(clock.laps, 1);
    // A view loaded later takes the same clock from the game.
    HOG::View* forest = view("forest");
    // SetUp had already loaded forest, so it is unloaded first to make the load below a real one
    // that happens after the clock was set.
    forest->unload();
    forest->load();
    forest->updateTransform();
    forest->processInput(click(500, 400));
    EXPECT_EQ(clock.laps, 2);
    // The host that the views were created with has a clock of its own, which must stay unused
    // once a game supplies one.
    EXPECT_EQ(world.host.stopwatch.laps, 0);
    // The clock is local to this test and is gone before TearDown destroys the game, so it is
    // taken back here. The click that follows shows that a view also works without one.
    game->setViewStopwatch(nullptr);
    town->processInput(click(500, 400));
    EXPECT_EQ(clock.laps, 2);
}

}  // namespace

namespace {

// Leaving a view runs Lua and the listeners; another thread (the streamer) must be able to
// take the stack's lock meanwhile.
class LockProbe : public HOG::GameMessageListener {
public:
    explicit LockProbe(QN::Mutex& mutex) : mMutex(mutex) {}
    void onMessage(const GameMessage& message) override {
        // Other messages are skipped, so results has one entry for each view left or entered.
        if (message.type != HOG::GMT_VIEW_DEACTIVATED && message.type != HOG::GMT_VIEW_ACTIVATED) return;
        // The attempt has to come from another thread: the question is whether someone other than
        // the game's own thread could get the lock at this moment.
        std::thread other([this] {
            // tryLock() returns 0 when it got the lock. It does not wait, so a held lock is
            // recorded as false and does not hang the test.
            const bool taken = mMutex.tryLock() == 0;
            if (taken) mMutex.unlock();
            results.push_back(taken);
        });
        // Joined before the listener returns, so the attempt falls within the notification and the
        // entries are added one after another.
        other.join();
    }
    std::vector<bool> results;

private:
    QN::Mutex& mMutex;
};

TEST_F(GameViewStackTest, StackLockIsFreeWhileViewsAreLeftAndEntered) {
    LockProbe probe(game->getViewStackMutex());
    game->getDispatcher().addListener(&probe);
    game->openView("town");
    game->openView("desk");
    game->closeActiveView();
    game->openView("forest");
    game->clearViewStack();
    // The probe is a local object, and the game outlives it until TearDown, so it must not stay
    // registered.
    game->getDispatcher().removeListener(&probe);
    // Town entered; left for desk; desk left for town; town left for forest; forest left.
    EXPECT_EQ(probe.results, std::vector<bool>(9, true));
}

TEST_F(GameViewStackTest, DisablingATriggerOfTheTopViewTellsEveryone) {
    game->openView("desk");
    HOG::IBaseAreaTrigger* trigger = view("desk")->findTrigger(7);
    ASSERT_NE(trigger, nullptr);
    recorder.seen.clear();
    // An id the view does not have changes nothing and sends no message.
    game->disableActiveViewTrigger(99);
    EXPECT_TRUE(recorder.seen.empty());
    game->disableActiveViewTrigger(7);
    EXPECT_FALSE(trigger->isEnabled());
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].type, HOG::GMT_TRIGGER_STATE_CHANGED);
    EXPECT_EQ(recorder.seen[0].object, trigger);
    // This message carries no sender, unlike the one for a dropped object, which names the game. A
    // listener has to go by the trigger in `object`.
    EXPECT_EQ(recorder.seen[0].sender, nullptr);
}

}  // namespace
