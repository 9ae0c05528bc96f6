/*
 * Holds the installed TriggerWorld in one atomic pointer; set() neither copies nor deletes it.
 */
#include "game_state/trigger_world.h"

#include <atomic>

namespace HOG {

namespace {
std::atomic<TriggerWorld*> gWorld{nullptr};
}

TriggerWorld* TriggerWorld::get() { return gWorld.load(); }
void TriggerWorld::set(TriggerWorld* world) { gWorld.store(world); }

}  // namespace HOG
