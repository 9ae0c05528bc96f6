// Game tasks: the run order of the two lists, what holds them back (busy game, top view
// still activating), the pool and list limits with their warnings, owned texts, runAll
// and clear.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game_task_manager.h"
#include "log_capture.h"
#include "foundation/log_system.h"

namespace {

using HOG::GameTaskManager;

// Logged lines are compared in full, so these texts must match the manager's letter for letter.
const char kPoolWarning[] = "WARINIG: GameTaskManager::allocTask(), failed to allocate memory for task on pool";
const char kListWarning[] = "WARNING: GameTaskManager::addTask(...) not enough space for task";

// Stands in for the game: busy on request, and a top view that activates on request.
class FakeGame : public HOG::GameTaskGate {
public:
    bool isBusy() const override { return busy; }
    // The address of the flag serves as the view's identity. It is only compared, never read as a
    // view.
    HOG::View* getTopView() override { return hasTopView ? reinterpret_cast<HOG::View*>(&viewActive) : nullptr; }
    bool isViewActive(const HOG::View* view) const override {
        // A view counts as active only if it is the one handed out above and the flag is set.
        return view == reinterpret_cast<const HOG::View*>(&viewActive) && viewActive;
    }
    // The defaults describe a free game with an active top view, so queued tasks run unless a test
    // changes something.
    bool busy = false;
    bool hasTopView = true;
    bool viewActive = true;
};

// Counts the live copies of a stored argument.
struct Counted {
    static int live;
    Counted() { ++live; }
    Counted(const Counted&) { ++live; }
    // Moving counts as well, because the moved-from object is still destroyed later. Without it
    // the count would fall below zero. Assignment creates no object and leaves the count alone.
    Counted(Counted&&) noexcept { ++live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
};
int Counted::live = 0;
// The object the tasks call; it records each call and may queue more from inside one.
class World {
public:
    explicit World(GameTaskManager* tasks) : mTasks(tasks) {}
    void mark(const char* name) { ran.push_back(name); }
    void markTwo(const char* first, int second) { ran.push_back(std::string(first) + std::to_string(second)); }
    // Joins the sum and the text, so 1, 2, 3 and "four" give "6four", which shows that all four
    // arguments arrived.
    void markFour(int a, int b, int c, const char* d) {
        ran.push_back(std::to_string(a + b + c) + d);
    }
    void nothing() { ran.push_back("nothing"); }
    // Queues "A" then "B" while running.
    void queueAB() {
        // Recorded before queueing, so the list shows this task ahead of the two it adds. Where
        // those two land depends on whether other tasks still wait behind this one.
        ran.push_back("queueAB");
        mTasks->queueCall(this, &World::mark, "A");
        mTasks->queueCall(this, &World::mark, "B");
    }
    // Leaves the top view, as opening another view does.
    void leaveView() {
        ran.push_back("leaveView");
        game->viewActive = false;
    }
    // Resets the world, as a new game does, and queues its first task.
    void reset() {
        ran.push_back("reset");
        // Clears while its own task is still running, so the manager must keep that task alive
        // until the call returns. The task queued next has to survive, as it comes after the
        // clearing.
        mTasks->clear();
        mTasks->queueCall(this, &World::mark, "after reset");
    }
    // What the save writer and the loader's reset do from inside a task.
    void runEverything() {
        ran.push_back("runAll");
        // Drains the lists from inside a pass that is itself walking one of them.
        mTasks->runAll();
    }
    void clearEverything() {
        ran.push_back("clear");
        mTasks->clear();
    }
    // The second argument is there only to be stored in the task, so that Counted::live shows
    // whether stored arguments are destroyed exactly once.
    void markCounted(const char* name, Counted) { ran.push_back(name); }
    void becomeBusy() {
        ran.push_back("becomeBusy");
        game->busy = true;
    }
    std::vector<std::string> ran;
    // Null until the fixture's SetUp sets it; leaveView and becomeBusy need it.
    FakeGame* game = nullptr;

private:
    GameTaskManager* mTasks;
};

// Free functions have no World to record into. This list outlives a test, so a test that reads it
// must clear it first.
std::vector<std::string> gFreeRuns;
void freeTask() { gFreeRuns.push_back("free"); }
void freeTaskWithText(const char* text) { gFreeRuns.push_back(text); }

void takeCounted(Counted) {}

class GameTaskManagerTest : public ::testing::Test {
protected:
    void SetUp() override { world.game = &game; }
    // The order matters: the manager takes the game's address and the world takes the manager's,
    // so each must be declared after what it points to.
    QN::LogSystem logSystem;
    FakeGame game;
    GameTaskManager tasks{&game};
    World world{&tasks};
};

TEST_F(GameTaskManagerTest, TasksQueuedByARunningTaskRunNextInReverseOrder) {
    tasks.queueCall(&world, &World::mark, "first");
    tasks.queueCall(&world, &World::queueAB);
    tasks.queueCall(&world, &World::mark, "C");
    tasks.update();
    // C is still waiting when queueAB runs. Each new task goes directly behind the running one:
    // first A, C, then B, A, C.
    EXPECT_EQ(world.ran, (std::vector<std::string>{"first", "queueAB", "B", "A", "C"}));
    EXPECT_EQ(tasks.getImmediateTaskCount(), 0);
    EXPECT_EQ(tasks.getFreeCount(), GameTaskManager::kPoolSlots);
}

TEST_F(GameTaskManagerTest, TasksQueuedByTheLastTaskRunInTheirOrder) {
    tasks.queueCall(&world, &World::mark, "first");
    tasks.queueCall(&world, &World::queueAB);
    tasks.update();
    // With nothing waiting behind queueAB, the two new tasks keep the order in which they were
    // queued.
    EXPECT_EQ(world.ran, (std::vector<std::string>{"first", "queueAB", "A", "B"}));
}

TEST_F(GameTaskManagerTest, WhileBusyTasksWaitInTheDeferredListUntilTheGameIsFree) {
    game.busy = true;
    tasks.queueCall(&world, &World::mark, "deferred");
    // The list is chosen when a task is queued: a busy game sends it to the deferred one.
    // getTaskCount covers that list alone, not both.
    EXPECT_EQ(tasks.getTaskCount(), 1);
    EXPECT_EQ(tasks.getImmediateTaskCount(), 0);
    tasks.update();
    EXPECT_TRUE(world.ran.empty());
    game.busy = false;
    tasks.update();
    EXPECT_EQ(world.ran, (std::vector<std::string>{"deferred"}));
    EXPECT_EQ(tasks.getTaskCount(), 0);
}

TEST_F(GameTaskManagerTest, ATaskThatMakesTheGameBusyStopsTheDeferredListAndRunsImmediateOnes) {
    game.busy = true;
    tasks.queueCall(&world, &World::becomeBusy);
    tasks.queueCall(&world, &World::mark, "after");
    game.busy = false;
    // Queued while free: the immediate list runs even after the game turns busy.
    tasks.queueCall(&world, &World::becomeBusy);
    tasks.queueCall(&world, &World::mark, "immediate");
    tasks.update();
    // The first immediate task makes the game busy, yet the second still runs. The two deferred
    // ones are held back and stay counted.
    EXPECT_EQ(world.ran, (std::vector<std::string>{"becomeBusy", "immediate"}));
    EXPECT_EQ(tasks.getTaskCount(), 2);
    game.busy = false;
    tasks.update();
    // Now the deferred becomeBusy runs and closes the gate behind itself, so "after" is left as
    // the one remaining task.
    EXPECT_EQ(world.ran, (std::vector<std::string>{"becomeBusy", "immediate", "becomeBusy"}));
    EXPECT_EQ(tasks.getTaskCount(), 1);
}

TEST_F(GameTaskManagerTest, NothingRunsWhileTheTopViewIsNotActive) {
    game.viewActive = false;
    tasks.queueCall(&world, &World::mark, "immediate");
    game.busy = true;
    tasks.queueCall(&world, &World::mark, "deferred");
    game.busy = false;
    tasks.update();
    EXPECT_TRUE(world.ran.empty());
    game.viewActive = true;
    tasks.update();
    // Both lists run in the same pass, the immediate one first.
    EXPECT_EQ(world.ran, (std::vector<std::string>{"immediate", "deferred"}));

    // Without a top view nothing holds the tasks back.
    world.ran.clear();
    game.hasTopView = false;
    // Cleared as well, to show that the flag no longer counts once getTopView returns null.
    game.viewActive = false;
    tasks.queueCall(&world, &World::mark, "no view");
    tasks.update();
    EXPECT_EQ(world.ran, (std::vector<std::string>{"no view"}));
}

TEST_F(GameTaskManagerTest, ATaskThatLeavesTheTopViewHoldsBackTheRestUntilTheNextViewIsActive) {
    tasks.queueCall(&world, &World::leaveView);
    tasks.queueCall(&world, &World::mark, "waits");
    tasks.update();
    // The top view is checked again between tasks, not just at the start of a pass, so "waits"
    // stays queued.
    EXPECT_EQ(world.ran, (std::vector<std::string>{"leaveView"}));
    EXPECT_EQ(tasks.getImmediateTaskCount(), 1);
    game.viewActive = true;
    tasks.update();
    EXPECT_EQ(world.ran, (std::vector<std::string>{"leaveView", "waits"}));
}

TEST_F(GameTaskManagerTest, EveryShapeRunsWithItsStoredArguments) {
    gFreeRuns.clear();
    tasks.queueCall(&world, &World::nothing);
    tasks.queueCall(&world, &World::markTwo, "two", 2);
    tasks.queueCall(&world, &World::markFour, 1, 2, 3, "four");
    tasks.queueCall(&freeTask);
    tasks.queueCall(&freeTaskWithText, "free text");
    tasks.update();
    EXPECT_EQ(world.ran, (std::vector<std::string>{"nothing", "two2", "6four"}));
    EXPECT_EQ(gFreeRuns, (std::vector<std::string>{"free", "free text"}));
}

TEST_F(GameTaskManagerTest, TextArgumentsAreCopiedWhenQueued) {
    std::string name = "view_hall";
    tasks.queueCall(&world, &World::mark, name.c_str());
    // The new text is longer than the old, so the string may overwrite its buffer or move to
    // another. Either way the pointer passed above no longer gives "view_hall", and only a copy
    // can.
    name.assign("overwritten and longer than before");
    tasks.update();
    EXPECT_EQ(world.ran, (std::vector<std::string>{"view_hall"}));
}

TEST_F(GameTaskManagerTest, FullListRefusesTheTaskAndGivesItsSlotBack) {
    // Fills the immediate list only. The pool still has slots, so the next refusal comes from the
    // list limit.
    for (int i = 0; i < GameTaskManager::kListSize; ++i) ASSERT_NE(tasks.queueCall(&world, &World::nothing), nullptr);
    const int freeBefore = tasks.getFreeCount();
    LogCapture log;
    tasks.queueCall(&takeCounted, Counted());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{kListWarning}));
    EXPECT_EQ(tasks.getFreeCount(), freeBefore);
    // Both the temporary and the copy stored in the refused task must be gone.
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(tasks.getImmediateTaskCount(), GameTaskManager::kListSize);
}

TEST_F(GameTaskManagerTest, ExhaustedPoolRefusesTheTaskAndClearGivesEverySlotBack) {
    for (int i = 0; i < GameTaskManager::kListSize; ++i) tasks.queueCall(&world, &World::mark, "immediate");
    game.busy = true;
    // The second full list takes the rest of the pool, which therefore holds twice kListSize.
    // Another task fails for want of a slot before any list limit is reached.
    for (int i = 0; i < GameTaskManager::kListSize; ++i) tasks.queueCall(&world, &World::mark, "deferred");
    EXPECT_EQ(tasks.getFreeCount(), 0);
    LogCapture log;
    EXPECT_EQ(tasks.queueCall(&world, &World::mark, "one too many"), nullptr);
    EXPECT_EQ(tasks.allocTask(), nullptr);
    // One warning from queueCall and one from the direct allocTask call.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{kPoolWarning, kPoolWarning}));

    tasks.clear();
    EXPECT_EQ(tasks.getFreeCount(), GameTaskManager::kPoolSlots);
    EXPECT_EQ(tasks.getTaskCount(), 0);
    EXPECT_EQ(tasks.getImmediateTaskCount(), 0);
    game.busy = false;
    tasks.update();
    // The cleared tasks were dropped, not run.
    EXPECT_TRUE(world.ran.empty());
    // Every slot can be taken again.
    for (int i = 0; i < GameTaskManager::kPoolSlots; ++i) ASSERT_NE(tasks.allocTask(), nullptr) << i;
}

TEST_F(GameTaskManagerTest, RunAllEmptiesBothListsWhateverTheGameSays) {
    tasks.queueCall(&world, &World::mark, "immediate");
    game.busy = true;
    tasks.queueCall(&world, &World::mark, "deferred");
    tasks.queueCall(&world, &World::queueAB);
    // Together with the busy flag this closes both gates, and either one would stop update. runAll
    // asks neither.
    game.viewActive = false;
    tasks.runAll();
    // Tasks queued during the drain are run too: queueAB is the last one waiting, so A and B
    // follow in their order before runAll returns.
    EXPECT_EQ(world.ran, (std::vector<std::string>{"immediate", "deferred", "queueAB", "A", "B"}));
    EXPECT_EQ(tasks.getTaskCount(), 0);
    EXPECT_EQ(tasks.getImmediateTaskCount(), 0);
    EXPECT_EQ(tasks.getFreeCount(), GameTaskManager::kPoolSlots);
}

TEST_F(GameTaskManagerTest, ATaskThatClearsTheListsDropsTheOthersButNotItself) {
    tasks.queueCall(&world, &World::reset);
    tasks.queueCall(&world, &World::mark, "dropped");
    game.busy = true;
    tasks.queueCall(&world, &World::mark, "dropped too");
    game.busy = false;
    tasks.update();
    // Clearing drops the waiting task in each list, and the task queued afterwards still runs in
    // the same pass.
    EXPECT_EQ(world.ran, (std::vector<std::string>{"reset", "after reset"}));
    EXPECT_EQ(tasks.getTaskCount(), 0);
    EXPECT_EQ(tasks.getImmediateTaskCount(), 0);
    EXPECT_EQ(tasks.getFreeCount(), GameTaskManager::kPoolSlots);
}

// A task that is not the first of its pass clears or drains the lists: the tasks run
// before it are out of the lists, every task runs and is destroyed once, and every slot
// comes back.
TEST_F(GameTaskManagerTest, ClearOrRunAllFromInsideATaskOfAPass) {
    struct Case {
        const char* name;
        // The task placed between "A" and "x". One task has already run when it starts, so the
        // lists are changed in the middle of a pass.
        void (World::*middle)();
        bool deferred;
        std::vector<std::string> ran;
    };
    // After clear nothing follows. After runAll the nested drain runs "x" and queueAB with its two
    // tasks, and the outer pass must not run them again.
    const Case cases[] = {
        {"clear, immediate list", &World::clearEverything, false, {"A", "clear"}},
        {"clear, deferred list", &World::clearEverything, true, {"A", "clear"}},
        {"runAll, immediate list", &World::runEverything, false, {"A", "runAll", "x", "queueAB", "A", "B"}},
        {"runAll, deferred list", &World::runEverything, true, {"A", "runAll", "x", "queueAB", "A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.ran.clear();
        // Being busy while queueing puts all four tasks in the deferred list; the game is freed
        // again before the update so that they can run.
        game.busy = c.deferred;
        tasks.queueCall(&world, &World::markCounted, "A", Counted());
        tasks.queueCall(&world, c.middle);
        tasks.queueCall(&world, &World::markCounted, "x", Counted());
        tasks.queueCall(&world, &World::queueAB);
        game.busy = false;
        tasks.update();
        EXPECT_EQ(world.ran, c.ran);
        EXPECT_EQ(tasks.getImmediateTaskCount(), 0);
        EXPECT_EQ(tasks.getTaskCount(), 0);
        EXPECT_EQ(tasks.getFreeCount(), GameTaskManager::kPoolSlots);
        // "A" and "x" each store a Counted. A value above zero would mean a lost copy, one below
        // zero a copy destroyed twice.
        EXPECT_EQ(Counted::live, 0);
    }
}

TEST(GameTaskManagerLifetime, QueuedTasksAreDestroyedOnceWithTheManager) {
    QN::LogSystem logSystem;
    {
        // Built without a game and never updated, so the tasks are still queued when the scope
        // ends and the destructor has to release them.
        GameTaskManager tasks;
        tasks.queueCall(&takeCounted, Counted());
        tasks.queueCall(&freeTaskWithText, "owned text");
        // The temporary is gone by now; the one left is the copy stored in the task.
        EXPECT_EQ(Counted::live, 1);
    }
    EXPECT_EQ(Counted::live, 0);
}

}  // namespace
