/*
 * Serves effects by name from three sources in turn: a released effect, a copy of a prototype, or
 * the file, which then becomes the prototype. An effect leaves the live list through
 * releaseEffect, which caches or deletes it, or through advance, which deletes it when it is dead
 * and flagged for that. One lock guards the three containers. It must be re-entrant, because
 * copying an effect under it calls addLiveEffect, which takes it again.
 */
#include "particles/particle_system.h"

#include <algorithm>

#include "foundation/object_factory.h"
#include "particles/particle_affectors.h"
#include "particles/particle_emitter_shapes.h"
#include "particles/particle_fx.h"
#include "foundation/timer_manager.h"
#include "data_readers/xml_iarchive.h"

namespace QN {

ParticleSystem::ParticleSystem() {
    mLock.init(1);
    // Registering in the constructor makes the classes known before createEffect can read a file.
    ObjectFactory* factory = ObjectFactory::getInstance();
    factory->registerClass<ParticlePointEmitter>("ParticlePointEmitter");
    factory->registerClass<ParticleBoxEmitter>("ParticleBoxEmitter");
    factory->registerClass<ParticleQuadEmitter>("ParticleQuadEmitter");
    factory->registerClass<ParticleCircleEmitter>("ParticleCircleEmitter");
    factory->registerClass<ParticleLinearMovementAffector>("ParticleLinearMovementAffector");
    factory->registerClass<ParticleGraphicMoveAffector>("ParticleGraphicMoveAffector");
    factory->registerClass<ParticleRotateAffector>("ParticleRotateAffector");
    factory->registerClass<ParticleRotateSpriteAffector>("ParticleRotateSpriteAffector");
    factory->registerClass<ParticleGravityAffector>("ParticleGravityAffector");
    factory->registerClass<ParticleGravityPointAffector>("ParticleGravityPointAffector");
    factory->registerClass<ParticleAutoRotateAffector>("ParticleAutoRotateAffector");
}

ParticleSystem::~ParticleSystem() {
    clearFreeEffects();
    clearPrototypes();
    ScopedLock lock(&mLock);
    // An effect's destructor does not touch the list; take it whole first.
    std::vector<ParticleFX*> live;
    live.swap(mLiveEffects);
    for (ParticleFX* effect : live) delete effect;
}

ParticleFX* ParticleSystem::createEffect(const std::string& name, bool fatalIfMissing) {
    {
        ScopedLock lock(&mLock);
        auto cached = mFreeEffects.find(name);
        if (cached != mFreeEffects.end()) {
            ParticleFX* effect = cached->second;
            mFreeEffects.erase(cached);
            // This rewinds the effect, but its position and destroy flag stay as the last holder
            // left them.
            effect->restart();
            mLiveEffects.push_back(effect);
            return effect;
        }
        auto prototype = mPrototypes.find(name);
        // The copy constructor puts the copy on the live list, so there is no push here.
        if (prototype != mPrototypes.end()) return new ParticleFX(*prototype->second);
    }
    // The file is read without the lock, so another thread may read the same file.
    ParticleFX* read = nullptr;
    {
        // An effect file without a document is as broken as one that does not parse.
        XmlIArchive archive(name.c_str(), "default", fatalIfMissing, true);
        if (!archive.isOpened()) return nullptr;
        archive >> makeNvp("ParticleFX", &read);
    }
    if (read == nullptr) return nullptr;
    ScopedLock lock(&mLock);
    // The name is set before copying: copies take it over, and releaseEffect caches them under it.
    read->setName(name);
    read->init();
    auto entered = mPrototypes.emplace(name, read);
    if (!entered.second) {
        // Another thread's prototype stays; ours was only ever a prototype.
        delete read;
        read = entered.first->second;
    }
    return new ParticleFX(*read);
}

// The lock keeps advance from updating or deleting the source while it is being copied.
ParticleFX* ParticleSystem::cloneEffect(const ParticleFX& effect) {
    ScopedLock lock(&mLock);
    ParticleFX* copy = new ParticleFX(effect);
    copy->restart();
    return copy;
}

void ParticleSystem::releaseEffect(ParticleFX* effect) {
    ScopedLock lock(&mLock);
    if (effect == nullptr) return;
    // The search compares addresses only, so the effect is not read until it is known to be live.
    auto found = std::find(mLiveEffects.begin(), mLiveEffects.end(), effect);
    // A double release, an effect already deleted here, or a prototype: never cached or
    // deleted twice.
    if (found == mLiveEffects.end()) return;
    mLiveEffects.erase(found);
    // A negative limit means no limit and 0 caches nothing. With 2, a release that finds two
    // cached under the same name deletes the effect.
    if (mCacheLimit >= 0 && mFreeEffects.count(effect->getName()) >= static_cast<size_t>(mCacheLimit)) {
        delete effect;
        return;
    }
    mFreeEffects.emplace(effect->getName(), effect);
}

// A second entry would have the effect updated twice a step and deleted twice.
void ParticleSystem::addLiveEffect(ParticleFX* effect) {
    ScopedLock lock(&mLock);
    if (std::find(mLiveEffects.begin(), mLiveEffects.end(), effect) == mLiveEffects.end())
        mLiveEffects.push_back(effect);
}

void ParticleSystem::update() { advance(TimerManager::getInstance()->getDelta()); }

void ParticleSystem::advance(float dt) {
    ScopedLock lock(&mLock);
    if (!mAutoUpdate) return;
    // Erasing moves the next effect into slot i, so i stays put: when B of A, B, C is removed from
    // slot 1, C is visited there next.
    for (size_t i = 0; i < mLiveEffects.size();) {
        ParticleFX* effect = mLiveEffects[i];
        effect->update(dt);
        if (effect->isDead() && effect->getDestroyIfDead()) {
            mLiveEffects.erase(mLiveEffects.begin() + static_cast<std::ptrdiff_t>(i));
            delete effect;
        } else {
            ++i;
        }
    }
}

// Lowering the limit deletes nothing already cached; it applies from the next release.
void ParticleSystem::setCacheLimit(int limit) {
    ScopedLock lock(&mLock);
    mCacheLimit = limit;
}

void ParticleSystem::clearFreeEffects() {
    ScopedLock lock(&mLock);
    for (auto& item : mFreeEffects) delete item.second;
    mFreeEffects.clear();
}

// Live and cached copies have their own emitters and stay valid. A later createEffect that finds
// no cached effect reads the file again.
void ParticleSystem::clearPrototypes() {
    ScopedLock lock(&mLock);
    for (auto& item : mPrototypes) delete item.second;
    mPrototypes.clear();
}

bool ParticleSystem::isLive(const ParticleFX* effect) const {
    ScopedLock lock(&mLock);
    return std::find(mLiveEffects.begin(), mLiveEffects.end(), effect) != mLiveEffects.end();
}

size_t ParticleSystem::getLiveCount() const {
    ScopedLock lock(&mLock);
    return mLiveEffects.size();
}

size_t ParticleSystem::getFreeCount(const std::string& name) const {
    ScopedLock lock(&mLock);
    return mFreeEffects.count(name);
}

bool ParticleSystem::hasPrototype(const std::string& name) const {
    ScopedLock lock(&mLock);
    return mPrototypes.count(name) != 0;
}

}  // namespace QN
