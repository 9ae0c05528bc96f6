/*
 * Runs one particle source: it births particles at a rate, ages them, lets the affectors change
 * them and draws them with one sprite. start creates the records, attaches the affectors and calls
 * restart; update then emits, ages and runs the affectors, in that order. A particle keeps its
 * index for life, which is how affectors find their own data for it. Each ageing pass recounts
 * mFirstFree and mLiveCount, and the next emit relies on both.
 */
#include "particles/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "particles/particle_fx.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"

namespace QN {

namespace {

int clampCount(int count) { return std::min(std::max(count, 0), ParticleEmitter::kMaxParticles); }

}  // namespace

ParticleEmitter::ParticleEmitter() = default;

// The copy has the settings but no records, so it emits nothing until start is called on it.
ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : FactoryObject(other),
      mMinParticlesCount(other.mMinParticlesCount),
      mMaxParticlesCount(other.mMaxParticlesCount),
      mPosition(other.mPosition),
      mEmitRate(other.mEmitRate),
      mSpriteFileName(other.mSpriteFileName),
      mSpriteTableName(other.mSpriteTableName),
      mInitialLifeTime(other.mInitialLifeTime),
      mParticleColor(other.mParticleColor),
      mInitialScaleX(other.mInitialScaleX),
      mInitialScaleY(other.mInitialScaleY),
      mEmitterLifeTime(other.mEmitterLifeTime),
      mLooped(other.mLooped),
      mEmitterDelay(other.mEmitterDelay),
      mBlendMode(other.mBlendMode),
      mGlobalCoords(other.mGlobalCoords),
      mUseTails(other.mUseTails),
      mTime(other.mTime),
      mCapacity(other.mMaxParticlesCount),
      mTailSettings(other.mTailSettings) {
    ObjectFactory* factory = ObjectFactory::getInstancePtr();
    for (ParticleAffector* affector : other.mParticleAffectors) {
        mParticleAffectors.push_back(factory != nullptr ? factory->cloneObject(*affector)
                                                        : new ParticleAffector(*affector));
    }
    if (other.mSprite != nullptr) {
        if (SpriteManager<Sprite>* sprites = SpriteManager<Sprite>::getInstancePtr())
            mSprite = sprites->cloneSprite(other.mSprite);
    }
}

ParticleEmitter::~ParticleEmitter() {
    for (ParticleAffector* affector : mParticleAffectors) delete affector;
    deleteParticles();
    // The sprite was made for this emitter alone.
    if (mSprite != nullptr) {
        if (SpriteManager<Sprite>* sprites = SpriteManager<Sprite>::getInstancePtr()) sprites->releaseSprite(mSprite);
    }
}

// The records hold their tails as raw pointers owned by this class, so the tails must be deleted
// before the records go.
void ParticleEmitter::deleteParticles() {
    for (Particle& particle : mParticles) delete particle.tail;
    mParticles.clear();
}

// The single list behind serialize, load and save: a setting left out here is missing from all
// three. The tail settings appear in it as if they were the emitter's own.
template <typename Visit>
void ParticleEmitter::forEachMember(Visit&& visit) {
    visit(makeNvp("mMinParticlesCount", &mMinParticlesCount));
    visit(makeNvp("mMaxParticlesCount", &mMaxParticlesCount));
    visit(makeNvp("mPosition", &mPosition));
    visit(makeNvp("mEmitRate", &mEmitRate));
    visit(makeNvp("mSpriteFileName", &mSpriteFileName));
    visit(makeNvp("mSpriteTableName", &mSpriteTableName));
    visit(makeNvp("mInitialLifeTime", &mInitialLifeTime));
    visit(makeNvp("mParticleColor", &mParticleColor));
    visit(makeNvp("mInitialScaleX", &mInitialScaleX));
    visit(makeNvp("mInitialScaleY", &mInitialScaleY));
    visit(makeNvp("mParticleAffectors", &mParticleAffectors));
    visit(makeNvp("mEmitterLifeTime", &mEmitterLifeTime));
    visit(makeNvp("mLooped", &mLooped));
    visit(makeNvp("mEmitterDelay", &mEmitterDelay));
    visit(makeNvp("mBlendMode", &mBlendMode));
    visit(makeNvp("mGlobalCoords", &mGlobalCoords));
    visit(makeNvp("mUseTails", &mUseTails));
    visit(makeNvp("mHeadSizeTex", &mTailSettings.mHeadSizeTex));
    visit(makeNvp("mMaxSegments", &mTailSettings.mMaxSegments));
    visit(makeNvp("mFadeSpeed", &mTailSettings.mFadeSpeed));
    visit(makeNvp("mMinDistSegments", &mTailSettings.mMinDistSegments));
    visit(makeNvp("mHeadSize", &mTailSettings.mHeadSize));
}

void ParticleEmitter::serialize(VisitorArchive& a) {
    forEachMember([&a](auto pair) { a << pair; });
}

void ParticleEmitter::load(XmlIArchive& a) {
    forEachMember([&a](auto pair) { a >> pair; });
}

void ParticleEmitter::save(XmlOArchive& a) {
    forEachMember([&a](auto pair) { a << pair; });
}

void ParticleEmitter::update(float dt) {
    mTime += dt;
    // The overshoot is dropped and the delay counts again after each wrap: with a lifetime of 5
    // and a delay of 1, each round emits between 1 and 5.
    if (mEmitterLifeTime > 0.0f && mLooped && mTime > mEmitterLifeTime) mTime = 0.0f;
    // A dead owner stops new births, while ageing and affectors carry on so that live particles
    // can finish.
    bool ownerDead = mOwner != nullptr && mOwner->isDead();
    if (!ownerDead && mTime > mEmitterDelay && (mLooped || mTime < mEmitterLifeTime)) emit(dt);
    // Runs before the affectors, so particles that ran out are already free and left alone.
    // Newborns age by dt in the same update.
    ageParticles(dt);
    for (ParticleAffector* affector : mParticleAffectors) affector->update(dt);
}

void ParticleEmitter::emit(float dt) {
    // A negative lifetime passes this test, so a looped emitter with one does not run out of time;
    // with 0 it emits nothing.
    if (mEmitterLifeTime >= 0.0f && mTime >= mEmitterLifeTime) return;
    float rate = mEmitRate.getMeanValue(getLifeProgress()) * mEmitCoef;
    // Without a rate nothing is owed, so resuming later starts from an empty accumulator
    // instead of bursting through every free record.
    if (!(rate > 0.0f)) return;
    mAccumulator += dt;
    float interval = 1.0f / rate;
    // Every birth of one call starts alike (the clock stands still meanwhile): the start
    // values are read from their curves once, at the first birth.
    Particle newborn;
    bool haveNewborn = false;
    // What is left over carries to the next call: at rate 4 the interval is 0.25, so 0.6 owed
    // gives two births and leaves 0.1.
    while (interval < mAccumulator) {
        // The count comes from the last ageing pass and births here do not raise it, so this
        // catches an emitter that was full when emit began. Running out of records midway ends in
        // the else branch.
        if (mLiveCount >= mMaxParticlesCount) {
            mAccumulator = 0.0f;
            break;
        }
        // Every record below the first free one is live: a birth takes the lowest free
        // record, as a scan from 0 would, without passing the live ones again.
        while (mFirstFree < mParticles.size() && !mParticles[mFirstFree].free) ++mFirstFree;
        if (mFirstFree < mParticles.size()) {
            const size_t i = mFirstFree++;
            if (!haveNewborn) {
                newborn = newbornParticle();
                haveNewborn = true;
            }
            initParticle(mParticles[i], newborn);
            placeParticle(static_cast<int>(i));
            // Called once the record is filled, since affectors may add to its start values, such
            // as the angle.
            for (ParticleAffector* affector : mParticleAffectors) affector->onEmit(static_cast<int>(i));
            // Global particles take the owner's position once, at birth, and stay behind when it
            // moves; local ones get it when drawn.
            if (mGlobalCoords) mParticles[i].position += getWorldOffset();
        } else {
            // No record frees up before the next ageing pass: the rest of the accumulator is
            // consumed at once, so a huge rate from a file cannot spin here (a tiny interval
            // would not even change the float it is subtracted from).
            mAccumulator = std::fmod(mAccumulator, interval);
            if (!std::isfinite(mAccumulator)) mAccumulator = 0.0f;
            break;
        }
        mAccumulator -= interval;
    }
}

ParticleEmitter::Particle ParticleEmitter::newbornParticle() const {
    Particle born;
    born.free = false;
    // The lifetime follows the emitter's progress, while colour and scale start at 0 because their
    // curves run over the particle's own life.
    born.remaining = mInitialLifeTime.getMeanValue(getLifeProgress());
    born.age = 0.0f;
    born.colour = mParticleColor.getMeanValue(0);
    born.scale = Vector2<float>(mInitialScaleX.getMeanValue(0), mInitialScaleY.getMeanValue(0));
    born.position = mPosition;
    born.angle = 0.0f;
    return born;
}

void ParticleEmitter::initParticle(Particle& particle, const Particle& newborn) {
    // Assigning the newborn would overwrite the pointer to this record's tail, so it is kept aside
    // and put back.
    ParticleTail* tail = particle.tail;
    particle = newborn;
    particle.tail = tail;
    if (mUseTails && tail != nullptr) tail->reset();
}

void ParticleEmitter::setupTails() {
    mTailSettings.ringLength = mTailSettings.mMaxSegments + 7;
    for (Particle& particle : mParticles) {
        if (particle.tail != nullptr) particle.tail->setup(mSprite, &mTailSettings);
    }
}

void ParticleEmitter::ageParticles(float dt) {
    // Must come before the loop, since it can resize mParticles.
    if (mCapacity != mMaxParticlesCount) applyMaxParticlesCount();
    if (mUseTails && mAppliedSegments != mTailSettings.mMaxSegments) setupTails();
    mLiveCount = 0;
    mFirstFree = mParticles.size();
    Vector2<float> offset = getWorldOffset();
    CurvePassMemo<Color> colours(mParticleColor, &TimedValueInterval<Color>::getFirstLineValue);
    CurvePassMemo<float> scalesX(mInitialScaleX, &TimedValueInterval<float>::getFirstLineValue);
    CurvePassMemo<float> scalesY(mInitialScaleY, &TimedValueInterval<float>::getFirstLineValue);
    for (size_t i = 0; i < mParticles.size(); ++i) {
        Particle& particle = mParticles[i];
        if (particle.free) {
            mFirstFree = std::min(mFirstFree, i);
            continue;
        }
        particle.age += dt;
        particle.remaining -= dt;
        float life = particle.age + particle.remaining;
        // Age 1 with 2 remaining gives pct 33; a life of 0 counts as the start of the curves.
        float t = life != 0.0f ? particle.age / life : 0.0f;
        int pct = static_cast<int>(t * 100.0f);
        particle.colour = colours.at(pct);
        particle.scale = Vector2<float>(scalesX.at(pct), scalesY.at(pct));
        // The record can be reused by emit from the next update on; its tail still gets this last
        // step.
        if (particle.remaining <= 0.0f) particle.free = true;
        if (mUseTails && particle.tail != nullptr) {
            particle.tail->setWidth(particle.scale.y * mTailSettings.frameSize.y);
            // Tails hold points in world space, because render draws them without any offset, so a
            // local particle's offset is added here.
            particle.tail->update(dt, mGlobalCoords ? particle.position : particle.position + offset);
        }
        if (particle.free)
            mFirstFree = std::min(mFirstFree, i);
        else
            ++mLiveCount;
    }
    mAppliedSegments = mTailSettings.mMaxSegments;
}

void ParticleEmitter::render(const Vector2<float>& effectPosition) {
    if (mSprite == nullptr) return;
    for (Particle& particle : mParticles) {
        if (particle.free) continue;
        Vector2<float> base =
            mUseTails || mGlobalCoords ? particle.position : particle.position + effectPosition + mPosition;
        // Half the drawn size, which puts base at the sprite's centre and turns it about that
        // point: a 32 by 16 sprite at scale 2 has the pivot (32, 16).
        Vector2<float> pivot = mUseTails ? Vector2<float>() : particle.scale * 0.5f * mSprite->getSize();
        Color colour(particle.colour.getRed(), particle.colour.getGreen(), particle.colour.getBlue(),
                     drawAlpha(particle.colour.getAlpha(), mAlpha));
        mSprite->setBlendMode(mBlendMode);
        mSprite->setColor(colour);
        mSprite->setRotationCenter(pivot);
        mSprite->setPosition(base - pivot);
        mSprite->setScale(particle.scale);
        mSprite->setAngle(particle.angle);
        if (!mUseTails) {
            mSprite->render();
            continue;
        }
        // The tail's corners are already in workspace units: the mesh is drawn where they
        // lie, neither moved to the particle a second time nor turned about the origin.
        mSprite->setScale(Vector2<float>(1.0f, 1.0f));
        mSprite->setPosition(Vector2<float>());
        mSprite->setAngle(0.0f);
        if (particle.tail != nullptr) {
            particle.tail->setSprite(mSprite);
            particle.tail->render();
        }
    }
}

void ParticleEmitter::start() {
    deleteParticles();
    // Clamped before anything is sized by it: the capacity, the records and the affectors' arrays
    // all take this value.
    mMaxParticlesCount = clampCount(mMaxParticlesCount);
    mCapacity = mMaxParticlesCount;
    mParticles.assign(static_cast<size_t>(mCapacity), Particle());
    mFirstFree = 0;
    if (mSprite == nullptr && !mSpriteFileName.empty() && !mSpriteTableName.empty()) {
        mSprite = SpriteManager<Sprite>::getInstance()->loadSprite(mSpriteFileName.c_str(), mSpriteTableName.c_str(),
                                                                   "default");
    }
    for (ParticleAffector* affector : mParticleAffectors) affector->attach(this);
    restart();
}

// Rewinds the clock and clears the particles, but keeps the record array, the affectors'
// attachment and, when tails are in use, the tails.
void ParticleEmitter::restart() {
    mTime = 0.0f;
    mAccumulator = 0.0f;
    if (mSprite != nullptr) mSprite->resetMeshVertices();
    for (Particle& particle : mParticles) {
        if (mUseTails && particle.tail != nullptr) particle.tail->reset();
        ParticleTail* tail = particle.tail;
        particle = Particle();
        particle.tail = tail;
    }
    if (mUseTails) {
        if (mSprite != nullptr) {
            Rect frame = mSprite->getFrameRect(0);
            mTailSettings.frameSize = Vector2<float>(frame.right - frame.left, frame.bottom - frame.top);
            mTailSettings.frameOrigin = Vector2<float>(frame.left, frame.top);
        }
        for (Particle& particle : mParticles) {
            if (particle.tail == nullptr) particle.tail = new ParticleTail();
        }
        setupTails();
    } else {
        for (Particle& particle : mParticles) {
            delete particle.tail;
            particle.tail = nullptr;
        }
    }
    mLiveCount = 0;
    // A step of 0 ages nothing, but it applies a changed maximum and recounts mFirstFree.
    ageParticles(0.0f);
}

void ParticleEmitter::applyMaxParticlesCount() {
    // A negative maximum is refused and the current capacity is put back.
    if (mMaxParticlesCount < 0) {
        mMaxParticlesCount = mCapacity;
        return;
    }
    mMaxParticlesCount = clampCount(mMaxParticlesCount);
    size_t wanted = static_cast<size_t>(mMaxParticlesCount);
    // The tails of dropped records go first, since resize would lose the only pointers to them.
    for (size_t i = wanted; i < mParticles.size(); ++i) delete mParticles[i].tail;
    mParticles.resize(wanted);
    mFirstFree = std::min(mFirstFree, wanted);
    mCapacity = mMaxParticlesCount;
    // The affectors' arrays follow the records in the same step, so indexes keep matching.
    // Particles past the new end vanish at once.
    for (ParticleAffector* affector : mParticleAffectors) affector->resize(mMaxParticlesCount);
}

// Above full opacity stays full opacity instead of wrapping through the low byte.
uint8_t ParticleEmitter::drawAlpha(uint8_t colourAlpha, float alpha) {
    // Colour alpha 255 with alpha 2 gives 510, returned as 255. The negated test below also turns
    // NaN into 0 before it can reach the cast.
    float a = std::trunc(colourAlpha / 255.0f * 255.0f * alpha);
    if (!(a > 0.0f)) return 0;
    return a >= 255.0f ? 255 : static_cast<uint8_t>(a);
}

bool ParticleEmitter::isDead() const {
    // A looped emitter does not count as dead; any other must have used up its time and lost its
    // last particle.
    if (mLooped || mTime < mEmitterLifeTime) return false;
    for (const Particle& particle : mParticles) {
        if (!particle.free) return false;
    }
    return true;
}

// Time 1 in a lifetime of 4 gives 25. Without a positive lifetime, progress counts ten per unit of
// time, so it passes 100 after time 10.
int ParticleEmitter::getLifeProgress() const {
    if (mEmitterLifeTime > 0.0f) return static_cast<int>(mTime * 100.0f / mEmitterLifeTime);
    return static_cast<int>(mTime * 10.0f);
}

Vector2<float> ParticleEmitter::getWorldOffset() const {
    return (mOwner != nullptr ? mOwner->getPosition() : Vector2<float>()) + mPosition;
}

}  // namespace QN
