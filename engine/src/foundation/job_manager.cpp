#include "foundation/job_manager.h"

namespace QN {

Job::Job(IFunction* function) : mFunction(function) {}

Job::~Job() {
    // Even a finished job's thread may still be between its last store and its exit;
    // joining it keeps the worker off freed memory and leaves no thread unjoined.
    mThread.join();
    delete mFunction;
}

void Job::start() {
    if (isRunning()) return;
    mFinished.store(false, std::memory_order_release);
    mRunning.store(true, std::memory_order_release);
    mStarted = true;
    if (mThread.start(&Job::threadFunc, this, 0) != 0) {
        mFinished.store(true, std::memory_order_release);
        mRunning.store(false, std::memory_order_release);
    }
}

void Job::threadFunc(void* argument) {
    Job* job = static_cast<Job*>(argument);
    if (job->mFunction != nullptr) job->mFunction->callBound();
    // Finished goes first so that a job seen as not running is always seen as finished.
    job->mFinished.store(true, std::memory_order_release);
    job->mRunning.store(false, std::memory_order_release);
}

JobManager::~JobManager() { deleteAll(); }

Job* JobManager::addJob(IFunction* function) {
    Job* job = new Job(function);
    mJobs.push_back(job);
    return job;
}

int JobManager::update() {
    int running = 0;
    for (auto it = mJobs.begin(); it != mJobs.end();) {
        Job* job = *it;
        if (job->isRunning()) {
            ++running;
            ++it;
        } else if (job->isStarted()) {
            delete job;
            it = mJobs.erase(it);
        } else {
            ++it;
        }
    }
    return running;
}

void JobManager::deleteAll() {
    for (Job* job : mJobs) delete job;
    mJobs.clear();
}

}  // namespace QN
