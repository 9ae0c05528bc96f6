#pragma once

#include <atomic>
#include <vector>

#include "foundation/function.h"
#include "foundation/singleton.h"
#include "foundation/thread.h"

namespace QN {

// Runs one callable once on a thread of its own.
class Job {
public:
    // Takes ownership of the callable.
    explicit Job(IFunction* function);
    // Joins the thread whenever one was started, then deletes the callable.
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Starts the job's thread; a running job is left alone. A job whose thread cannot
    // be created is marked finished so that it is reaped instead of running for ever.
    void start();

    bool isRunning() const { return mRunning.load(std::memory_order_acquire); }
    bool isFinished() const { return mFinished.load(std::memory_order_acquire); }
    bool isStarted() const { return mStarted; }

private:
    static void threadFunc(void* job);

    Thread mThread;
    std::atomic<bool> mFinished{false};
    std::atomic<bool> mRunning{false};
    bool mStarted = false;
    IFunction* mFunction;
};

// Owns the jobs and reaps the finished ones once per frame.
class JobManager : public Singleton<JobManager> {
public:
    JobManager() = default;
    ~JobManager() override;

    // A new job over the callable (owned by the job), not started yet.
    Job* addJob(IFunction* function);
    // Deletes the finished jobs and returns how many still run.
    int update();
    // Deletes every job, waiting for the running ones.
    void deleteAll();

    size_t getJobCount() const { return mJobs.size(); }

private:
    std::vector<Job*> mJobs;
};

}  // namespace QN
