#pragma once

#include <string>
#include <vector>

#include "foundation/color.h"
#include "foundation/object_factory.h"
#include "particles/particle_affector.h"
#include "particles/particle_tail.h"
#include "particles/timed_value_interval.h"
#include "foundation/vector2.h"

namespace QN {

class ParticleFX;
class Sprite;

// Emits particles at a rate read from a curve, ages, colours and scales them over their
// life and draws each live one with one shared sprite. Shapes override the placement.
class ParticleEmitter : public FactoryObject {
public:
    using TailSettings = ParticleTailSettings;

    struct Particle {
        bool free = true;
        Vector2<float> position;
        float angle = 0.0f;
        float remaining = 0.0f;
        float age = 0.0f;
        Color colour;
        Vector2<float> scale{1.0f, 1.0f};
        ParticleTail* tail = nullptr;
    };

    // Records one emitter allocates at most; larger claims are cut to it.
    static constexpr int kMaxParticles = 100000;

    ParticleEmitter();
    ParticleEmitter(const ParticleEmitter& other);
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;
    ~ParticleEmitter() override;

    virtual void start();
    virtual void serialize(VisitorArchive& a);
    virtual void load(XmlIArchive& a);
    virtual void save(XmlOArchive& a);
    virtual std::string getClassName() const { return "ParticleEmitter"; }
    // Sets the position of a newly emitted record; the base leaves it at mPosition.
    virtual void placeParticle(int index) { (void)index; }
    virtual void applyMaxParticlesCount();

    void update(float dt);
    void render(const Vector2<float>& effectPosition);
    void restart();
    bool isDead() const;
    int getLifeProgress() const;
    Vector2<float> getWorldOffset() const;
    void setEmitCoef(float coef) { mEmitCoef = coef; }
    void setAlpha(float alpha) { mAlpha = alpha; }
    // The opacity a particle is drawn with: its colour's alpha times the emitter's.
    static uint8_t drawAlpha(uint8_t colourAlpha, float alpha);

    void setOwner(ParticleFX* owner) { mOwner = owner; }
    ParticleFX* getOwner() const { return mOwner; }
    Particle& getParticle(int index) { return mParticles[static_cast<size_t>(index)]; }
    const Particle& getParticle(int index) const { return mParticles[static_cast<size_t>(index)]; }
    // Records allocated; affectors index no further.
    int getCapacity() const { return static_cast<int>(mParticles.size()); }
    int getLiveCount() const { return mLiveCount; }
    float getTime() const { return mTime; }
    float getAccumulator() const { return mAccumulator; }
    Sprite* getSprite() const { return mSprite; }
    void setSprite(Sprite* sprite) { mSprite = sprite; }
    const TailSettings& getTailSettings() const { return mTailSettings; }
    // The five tail members an effect file holds are set here.
    TailSettings& getTailSettings() { return mTailSettings; }
    std::vector<ParticleAffector*>& getAffectors() { return mParticleAffectors; }

    // The members an effect file holds.
    int mMinParticlesCount = 0;
    int mMaxParticlesCount = 0;
    Vector2<float> mPosition;
    TimedValueInterval<float> mEmitRate;
    std::string mSpriteFileName;
    std::string mSpriteTableName;
    TimedValueInterval<float> mInitialLifeTime;
    TimedValueInterval<Color> mParticleColor;
    TimedValueInterval<float> mInitialScaleX;
    TimedValueInterval<float> mInitialScaleY;
    std::vector<ParticleAffector*> mParticleAffectors;
    float mEmitterLifeTime = 0.0f;
    bool mLooped = false;
    float mEmitterDelay = 0.0f;
    int mBlendMode = 0;
    bool mGlobalCoords = false;
    bool mUseTails = false;

protected:
    template <typename Visit>
    void forEachMember(Visit&& visit);

    std::vector<Particle> mParticles;
    int mLiveCount = 0;
    Sprite* mSprite = nullptr;
    float mEmitCoef = 1.0f;
    float mTime = 0.0f;
    // The count the records were last sized for.
    int mCapacity = 0;
    ParticleFX* mOwner = nullptr;
    TailSettings mTailSettings;
    int mAppliedSegments = 0;
    float mAlpha = 1.0f;
    float mAccumulator = 0.0f;
    // No record below it is free; births look for a free one from here.
    size_t mFirstFree = 0;

private:
    void emit(float dt);
    void ageParticles(float dt);
    // A record as a birth now leaves it, without its tail.
    Particle newbornParticle() const;
    void initParticle(Particle& particle, const Particle& newborn);
    void deleteParticles();
    void setupTails();
};

}  // namespace QN
