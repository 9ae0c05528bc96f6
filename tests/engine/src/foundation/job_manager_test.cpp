/*
 * Checks how jobs are started, run on threads, reaped and deleted. Two kinds of test body stand in
 * for real work: one blocks until its gate is opened, the other keeps its thread alive for a while
 * after the body has returned. Both record what happened in a State owned by the test, because the
 * manager deletes the body along with the job. Most tests add a job, start it, wait with a limit
 * for its body to return and then call update(), which is expected to remove finished jobs and
 * return how many are still running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/function.h"
#include "foundation/job_manager.h"
#include "foundation/thread.h"
#include "foundation/timer_manager.h"

namespace {

// A job body that waits until the test opens its gate.
class GatedCall : public QN::IFunction {
public:
    // Has to outlive the job, since the body's destructor still writes to it.
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool open = false;
        int calls = 0;
        bool deleted = false;
    };

    explicit GatedCall(State* state) : mState(state) {}
    ~GatedCall() override {
        std::lock_guard<std::mutex> guard(mState->lock);
        mState->deleted = true;
    }
    void call() override {}
    void callBound() override {
        std::unique_lock<std::mutex> guard(mState->lock);
        // Counted before the wait, so a body blocked at its gate has already been recorded as
        // called.
        ++mState->calls;
        // The predicate is tested before sleeping, so a gate opened ahead of the start lets the
        // body straight through; it also absorbs spurious wakeups.
        mState->changed.wait(guard, [this] { return mState->open; });
    }

    static void open(State& state) {
        std::lock_guard<std::mutex> guard(state.lock);
        state.open = true;
        // Notifying under the lock keeps the woken body from going on until the guard is released,
        // by which time notify_all is done with the state.
        state.changed.notify_all();
    }

private:
    State* mState;
};

// Waits (bounded) until the job's body has returned.
bool waitFinished(const QN::Job* job) {
    // The number of sleeps is limited, so a stuck job fails the test instead of hanging it.
    for (int i = 0; i < 5000 && !job->isFinished(); ++i) QN::sleep(1);
    return job->isFinished();
}

// A job body whose thread lingers after the body has returned: a thread-local
// object's destructor runs at thread exit, after the job's last own store.
class LingeringCall : public QN::IFunction {
public:
    struct State {
        std::atomic<bool> threadExited{false};
        // -1 means not deleted yet, 0 deleted while the thread was still alive, 1 deleted after
        // the thread's exit.
        std::atomic<int> deletedAfterExit{-1};
    };

    explicit LingeringCall(State* state) : mState(state) {}
    ~LingeringCall() override { mState->deletedAfterExit = mState->threadExited ? 1 : 0; }
    void call() override {}
    // Storing the state arms this thread's guard; its destructor then runs when the thread ends.
    void callBound() override { exitGuard.state = mState; }

private:
    struct ExitGuard {
        State* state = nullptr;
        ~ExitGuard() {
            if (state == nullptr) return;
            // Widens the gap between the body's return and the thread's end, so that deleting
            // without a join would record 0.
            QN::sleep(50);
            state->threadExited = true;
        }
    };
    static thread_local ExitGuard exitGuard;
    State* mState;
};

thread_local LingeringCall::ExitGuard LingeringCall::exitGuard;

class JobTest : public ::testing::Test {
protected:
    QN::JobManager manager;
};

TEST_F(JobTest, StartOnARunningJobDoesNothing) {
    GatedCall::State state;
    QN::Job* job = manager.addJob(new GatedCall(&state));
    job->start();
    // The second start must not run the body again: calls is still 1 at the end.
    job->start();
    EXPECT_TRUE(job->isRunning());
    EXPECT_EQ(manager.update(), 1);

    GatedCall::open(state);
    ASSERT_TRUE(waitFinished(job));
    EXPECT_EQ(manager.update(), 0);
    EXPECT_EQ(manager.getJobCount(), 0u);
    EXPECT_EQ(state.calls, 1);
    EXPECT_TRUE(state.deleted);
}

TEST_F(JobTest, NeverStartedJobIsNeitherReapedNorCounted) {
    GatedCall::State state;
    QN::Job* job = manager.addJob(new GatedCall(&state));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(manager.update(), 0);
    EXPECT_EQ(manager.getJobCount(), 1u);
    EXPECT_FALSE(job->isStarted());
    EXPECT_EQ(state.calls, 0);
    // The fixture's manager outlives this function but state does not, so the job has to go now.
    manager.deleteAll();
    EXPECT_TRUE(state.deleted);
}

TEST_F(JobTest, AdjacentFinishedJobsAreReapedInOneUpdate) {
    // The two finished jobs sit side by side between an idle and a busy one, so a removal loop
    // that skips the element after an erased one would leave the second behind. Of the two jobs
    // that remain, update() counts only the busy one.
    GatedCall::State idle, first, second, busy;
    GatedCall::open(first);
    GatedCall::open(second);
    manager.addJob(new GatedCall(&idle));
    QN::Job* a = manager.addJob(new GatedCall(&first));
    QN::Job* b = manager.addJob(new GatedCall(&second));
    QN::Job* running = manager.addJob(new GatedCall(&busy));
    a->start();
    b->start();
    running->start();
    ASSERT_TRUE(waitFinished(a));
    ASSERT_TRUE(waitFinished(b));

    EXPECT_EQ(manager.update(), 1);
    EXPECT_EQ(manager.getJobCount(), 2u);
    EXPECT_TRUE(first.deleted);
    EXPECT_TRUE(second.deleted);
    EXPECT_FALSE(idle.deleted);

    GatedCall::open(busy);
    ASSERT_TRUE(waitFinished(running));
    EXPECT_EQ(manager.update(), 0);
    EXPECT_EQ(manager.getJobCount(), 1u);
    manager.deleteAll();  // the idle job's state ends with this scope
    EXPECT_TRUE(idle.deleted);
}

TEST_F(JobTest, FinishedJobIsJoinedBeforeItIsDeleted) {
    LingeringCall::State state;
    QN::Job* job = manager.addJob(new LingeringCall(&state));
    job->start();
    ASSERT_TRUE(waitFinished(job));
    for (QN::QTimer timer; job->isRunning() && timer.getElapsed() < 10.0f;) std::this_thread::yield();
    EXPECT_EQ(manager.update(), 0);
    EXPECT_EQ(manager.getJobCount(), 0u);
    EXPECT_EQ(state.deletedAfterExit.load(), 1);
}

TEST_F(JobTest, RunsTheCallableWithItsStoredArguments) {
    static std::atomic<int> received{0};
    received = 0;
    // Only a capture-less lambda converts to a function pointer, which the unary plus below
    // forces; that is why received is static and is reset for repeated runs.
    auto store = [](int value) { received = value; };
    QN::Job* job = manager.addJob(new QN::Function1<int, QN::Dummy>(+store, 42));
    job->start();
    ASSERT_TRUE(waitFinished(job));
    EXPECT_EQ(received.load(), 42);
}

TEST_F(JobTest, AFinishedJobIsNeverRestarted) {
    GatedCall::State state;
    GatedCall::open(state);
    QN::Job* job = manager.addJob(new GatedCall(&state));
    job->start();
    ASSERT_TRUE(waitFinished(job));

    // Its thread is spent: the second start cannot run it, so the job stays finished
    // instead of counting as running for ever.
    job->start();
    EXPECT_FALSE(job->isRunning());
    EXPECT_TRUE(job->isFinished());
    EXPECT_EQ(manager.update(), 0);
    EXPECT_EQ(manager.getJobCount(), 0u);
    EXPECT_EQ(state.calls, 1);
}

TEST_F(JobTest, DeleteAllWaitsForRunningJobs) {
    GatedCall::State state;
    QN::Job* job = manager.addJob(new GatedCall(&state));
    job->start();
    std::thread opener([&] {
        QN::sleep(20);
        GatedCall::open(state);
    });
    // The body is blocked until the opener thread acts, so this call can return only after the
    // gate has been opened.
    manager.deleteAll();
    opener.join();
    EXPECT_EQ(manager.getJobCount(), 0u);
    EXPECT_EQ(state.calls, 1);
    EXPECT_TRUE(state.deleted);
}

TEST_F(JobTest, ManyShortJobsAreReapedWhileTheirThreadsExit) {
    static std::atomic<int> calls{0};
    calls = 0;
    auto count = [] { calls.fetch_add(1); };
    for (int i = 0; i < 64; ++i) manager.addJob(new QN::Function<QN::Dummy>(+count))->start();
    // Reaping races with the workers' last writes; every job is joined before it goes.
    for (QN::QTimer timer; manager.getJobCount() > 0 && timer.getElapsed() < 10.0f;) {
        manager.update();
        std::this_thread::yield();
    }
    EXPECT_EQ(manager.getJobCount(), 0u);
    EXPECT_EQ(calls.load(), 64);
}

TEST_F(JobTest, ManagerIsTheSingletonAndDeletesItsJobsAtTheEnd) {
    EXPECT_EQ(QN::JobManager::getInstance(), &manager);
    GatedCall::State state;
    {
        QN::JobManager local;
        QN::Job* job = local.addJob(new GatedCall(&state));
        GatedCall::open(state);
        job->start();
    }
    // Neither update() nor deleteAll() was called: the inner manager's destructor has waited for
    // the started job and deleted it.
    EXPECT_EQ(state.calls, 1);
    EXPECT_TRUE(state.deleted);
}

}  // namespace
