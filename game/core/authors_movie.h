/*
 * Declares an application state that answers to the name "AuthorsMovie", the key
 * AppStateManager::getAuthorsMovieState looks up; its singleton base also makes it reachable
 * without the manager.
 */
#pragma once

#include "i_app_state.h"
#include "singleton.h"

namespace HOG {

// The credits. PENDING(credits): nothing is shown yet.
class AuthorsMovie : public IAppState, public QN::Singleton<AuthorsMovie> {
public:
    AuthorsMovie() = default;
    ~AuthorsMovie() override = default;

    const char* getName() const override { return "AuthorsMovie"; }
    void update(float dt) override;
    void render() override;
    void load() override;
    void unload() override;
    void onActivate() override;
    void onDeactivate() override;
};

}  // namespace HOG
