/*
 * Holds one effect's data and playback state, and owns its emitters and animation. The archive or
 * the setters fill the fields first, then init makes the effect ready, and update, render and
 * restart drive it from there. The copy constructor runs init itself.
 */
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "foundation/vector2.h"
#include "data_readers/visitor_archive.h"
#include "data_readers/xml_iarchive.h"
#include "data_readers/xml_oarchive.h"

namespace QN {

class Animation;
class ParticleEmitter;

// One particle effect: a position, its emitters in draw order and an optional key-frame
// animation that moves the position.
class ParticleFX {
public:
    // Leaves the new effect off the particle system's live list, unlike the copy constructor.
    ParticleFX();
    ParticleFX(const ParticleFX& other);
    ParticleFX& operator=(const ParticleFX&) = delete;
    virtual ~ParticleFX();

    virtual void init();
    virtual void serialize(VisitorArchive& a);
    virtual void load(XmlIArchive& a);
    virtual void save(XmlOArchive& a);

    void update(float dt);
    void render();
    void restart();
    bool isDead() const;

    void setPosition(const Vector2<float>& position) { mPosition = position; }
    const Vector2<float>& getPosition() const { return mPosition; }
    void setStarted(bool started) { mStarted = started; }
    bool isStarted() const { return mStarted; }
    void setEmitCoef(float coef);
    void setAlpha(float alpha);
    void setLooped(bool looped);
    void addEmitter(ParticleEmitter* emitter);

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    // Read by ParticleSystem::advance: a dead effect without this flag stays on the live list
    // until it is released.
    bool getDestroyIfDead() const { return mDestroyIfDead; }
    void setDestroyIfDead(bool destroy) { mDestroyIfDead = destroy; }
    const std::string& getAnimationFilename() const { return mAnimationFilename; }
    void setAnimationFilename(const std::string& name) { mAnimationFilename = name; }
    bool getLoopedAnimation() const { return mLoopedAnimation; }
    void setLoopedAnimation(bool looped) { mLoopedAnimation = looped; }
    const std::vector<ParticleEmitter*>& getEmitters() const { return mParticleEmitters; }
    Animation* getAnimation() const { return mAnimation; }

private:
    template <typename Visit>
    void forEachMember(Visit&& visit);

    // Bound to the animation by address, so it must stay in place as long as the animation exists.
    Vector2<float> mPosition;
    bool mDestroyIfDead = false;
    std::string mAnimationFilename;
    // Set by update alone, so a restart shows here only after the next update.
    bool mAnimationEnded = false;
    bool mLoopedAnimation = true;
    // Not archived: ParticleSystem sets it and caches released effects under it.
    std::string mName;
    // Read by the thread that streams views in.
    std::atomic<bool> mStarted{true};
    std::vector<ParticleEmitter*> mParticleEmitters;
    Animation* mAnimation = nullptr;
};

}  // namespace QN
