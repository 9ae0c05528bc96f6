#include "notebook_and_map/locations_map.h"

namespace HOG {

// Stand-in: the map is built next.
LocationsMap::LocationsMap(InGameUIHost* host, HintWorld* world) : mHost(host), mWorld(world) {}
LocationsMap::~LocationsMap() = default;
void LocationsMap::createPlaces() {}
void LocationsMap::open() { mShown = 1; }
void LocationsMap::close() { mShown = 0; }
void LocationsMap::update(float) {}
int LocationsMap::processInput(const InputSnapshot&) { return 0; }

}  // namespace HOG
