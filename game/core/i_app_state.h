#pragma once

#include <cstdint>

namespace HOG {

// One application state: the logos, the main menu, the game or the credits.
class IAppState {
public:
    virtual const char* getName() const = 0;
    virtual ~IAppState() = default;
    virtual void update(float dt) = 0;
    virtual void render() = 0;
    virtual void load() = 0;
    virtual void unload() = 0;
    virtual void onActivate() = 0;
    virtual void onDeactivate() = 0;
    // Only the game state has one; nothing calls it.
    virtual void autosave() {}

    // Enters the state: loads it first unless it is loaded already.
    void activate();
    // Load, mark loaded, onActivate; on a job thread when the state loads in background.
    void loadingThreadFunc();

    uint8_t mLoaded = 0;
    // No state sets it; kept for states that would load on a job.
    uint8_t mLoadInBackground = 0;
};

}  // namespace HOG
