#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "foundation/mutex.h"
#include "foundation/singleton.h"

namespace QN {

class ParticleFX;

// Reads each effect file once into a prototype, hands out copies, keeps released effects
// per name for reuse and advances the live ones each frame.
class ParticleSystem : public Singleton<ParticleSystem> {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    // A ready, started effect; null when the file is missing and that is not fatal.
    ParticleFX* createEffect(const std::string& name, bool fatalIfMissing);
    ParticleFX* cloneEffect(const ParticleFX& effect);
    // Only an effect on the live list is taken back; anything else is ignored.
    void releaseEffect(ParticleFX* effect);
    void addLiveEffect(ParticleFX* effect);
    // Advances the live effects by the frame time.
    void update();
    // The same with a given step.
    void advance(float dt);
    void setAutoUpdate(bool autoUpdate) { mAutoUpdate = autoUpdate; }
    bool getAutoUpdate() const { return mAutoUpdate; }
    void setCacheLimit(int limit);
    void clearFreeEffects();
    void clearPrototypes();

    bool isLive(const ParticleFX* effect) const;
    size_t getLiveCount() const;
    size_t getFreeCount(const std::string& name) const;
    bool hasPrototype(const std::string& name) const;

private:
    std::multimap<std::string, ParticleFX*> mFreeEffects;
    std::vector<ParticleFX*> mLiveEffects;
    std::map<std::string, ParticleFX*> mPrototypes;
    // Switched from other threads than the one that updates.
    std::atomic<bool> mAutoUpdate{true};
    int mCacheLimit = -1;
    mutable Mutex mLock;
};

}  // namespace QN
