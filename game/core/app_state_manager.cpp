/*
 * Owns a list of states and moves the game between them by name. Adding the first state enters it;
 * after that setState looks the name up, takes the old state down and activates the new one. The
 * constructor registers that same method as a UI command, so scripts and code share one path. The
 * current, previous and next pointers point into the list and own nothing, which is why
 * deleteStates nulls them together with it.
 */
#include "app_state_manager.h"

#include "foundation/lex_binder.h"

namespace HOG {

AppStateManager::AppStateManager() {
    QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr();
    if (binders != nullptr) {
        auto* binder = new QN::LexBinder1<std::string, AppStateManager>(this, &AppStateManager::setState);
        // Remembered only when the registration is accepted, so the destructor unregisters nothing
        // it did not put there.
        if (binders->registerFunction("setState", binder)) mSetStateBinder = binder;
    }
}

AppStateManager::~AppStateManager() {
    if (mCurrentState != nullptr) mCurrentState->onDeactivate();
    deleteStates();
    // The command must not outlive the manager it calls.
    QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr();
    if (binders != nullptr && mSetStateBinder != nullptr) binders->unregisterFunction("setState", mSetStateBinder);
}

void AppStateManager::addState(IAppState* state) {
    if (state == nullptr) return;
    // Read before push_back, after which the list is no longer empty.
    const bool first = mStates.empty();
    mStates.push_back(state);
    if (first) {
        mCurrentState = state;
        state->activate();
    }
}

void AppStateManager::setState(std::string name) {
    IAppState* found = findState(name);
    if (found == nullptr) return;
    if (mCurrentState != nullptr && mCurrentState != found) {
        mPreviousState = mCurrentState;
        mNextState = found;
        // The load flag guards these calls: a state whose flag is already 0 is left without
        // onDeactivate or unload.
        if (mCurrentState->mLoaded != 0) {
            mCurrentState->onDeactivate();
            mCurrentState->unload();
            mCurrentState->mLoaded = 0;
        }
    }
    mCurrentState = found;
    found->activate();
}

IAppState* AppStateManager::findState(const std::string& name) const {
    for (IAppState* state : mStates) {
        if (name == state->getName()) return state;
    }
    return nullptr;
}

void AppStateManager::clear() {
    if (mCurrentState != nullptr) mCurrentState->onDeactivate();
    deleteStates();
}

void AppStateManager::deleteStates() {
    // The list is emptied first, so a state's destructor never sees itself listed.
    std::vector<IAppState*> states;
    states.swap(mStates);
    mCurrentState = nullptr;
    mPreviousState = nullptr;
    mNextState = nullptr;
    for (IAppState* state : states) delete state;
}

}  // namespace HOG
