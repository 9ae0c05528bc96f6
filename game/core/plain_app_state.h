#pragma once

#include "i_app_state.h"
#include "foundation/singleton.h"

namespace HOG {

// An application state and the singleton of its class, whose operations do nothing
// until the state overrides them.
template <typename T>
class PlainAppState : public IAppState, public QN::Singleton<T> {
public:
    void update(float /*dt*/) override {}
    void render() override {}
    void load() override {}
    void unload() override {}
    void onActivate() override {}
    void onDeactivate() override {}
};

}  // namespace HOG
