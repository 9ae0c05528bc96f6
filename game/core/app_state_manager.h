#pragma once

#include <string>
#include <vector>

#include "i_app_state.h"
#include "foundation/singleton.h"

namespace QN {
class ILexBinder;
}

namespace HOG {

// Keeps the application states, knows the current one and switches between them by
// name, from code or from the UI command "setState:<name>".
class AppStateManager : public QN::Singleton<AppStateManager> {
public:
    AppStateManager();
    ~AppStateManager() override;

    // Takes ownership. The first state added becomes current and is entered at once.
    void addState(IAppState* state);
    // Leaves the current state (unloading it) and enters the named one; the current
    // state asked for again only runs its onActivate once more. Unknown names are ignored.
    void setState(std::string name);
    IAppState* findState(const std::string& name) const;
    IAppState* getAuthorsMovieState() const { return findState("AuthorsMovie"); }
    // Leaves the current state without unloading it and deletes every state.
    void clear();

    IAppState* getCurrentState() const { return mCurrentState; }
    IAppState* getPreviousState() const { return mPreviousState; }
    IAppState* getNextState() const { return mNextState; }
    const std::vector<IAppState*>& getStates() const { return mStates; }

private:
    void deleteStates();

    std::vector<IAppState*> mStates;
    IAppState* mCurrentState = nullptr;
    IAppState* mPreviousState = nullptr;
    IAppState* mNextState = nullptr;
    // Ours when the registration was accepted.
    const QN::ILexBinder* mSetStateBinder = nullptr;
};

}  // namespace HOG
