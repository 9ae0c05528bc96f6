/*
 * Enters an application state: one already loaded only gets onActivate, while any other runs load,
 * the loaded flag and onActivate in that order, on the calling thread or on a job when
 * mLoadInBackground is set.
 */
#include "i_app_state.h"

#include "foundation/function.h"
#include "foundation/job_manager.h"
#include "foundation/log_system.h"

namespace HOG {

void IAppState::activate() {
    if (mLoaded != 0) {
        onActivate();
        return;
    }
    QN::log("void IAppState::activate()");
    if (mLoadInBackground == 0) {
        loadingThreadFunc();
        return;
    }
    QN::Job* job = QN::JobManager::getInstance()->addJob(
        new QN::Function<IAppState>(this, &IAppState::loadingThreadFunc));
    if (job != nullptr) job->start();
}

void IAppState::loadingThreadFunc() {
    load();
    mLoaded = 1;
    onActivate();
    QN::log("IAppState::loadingThreadFunc, IAppState: %p, loading done", static_cast<void*>(this));
}

}  // namespace HOG
