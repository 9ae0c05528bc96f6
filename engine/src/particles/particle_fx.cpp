/*
 * Runs one effect by passing calls on to its emitters in list order. A loaded or copied effect
 * becomes usable through init, which builds the animation, claims the emitters and starts them. In
 * update the animation moves the position before the emitters advance, and render then draws at
 * that position. The emitters and the animation belong to the effect and are deleted with it.
 */
#include "particles/particle_fx.h"

#include "drawing/animation.h"
#include "foundation/object_factory.h"
#include "particles/particle_emitter.h"
#include "particles/particle_system.h"

namespace QN {

ParticleFX::ParticleFX() = default;

// The copy gets its own emitters and, through init, an animation bound to its own mPosition. It
// joins the live list last, when it is complete, because it can be advanced from then on.
ParticleFX::ParticleFX(const ParticleFX& other) {
    ObjectFactory* factory = ObjectFactory::getInstancePtr();
    for (ParticleEmitter* emitter : other.mParticleEmitters) {
        addEmitter(factory != nullptr ? factory->cloneObject(*emitter) : new ParticleEmitter(*emitter));
    }
    mPosition = other.mPosition;
    mDestroyIfDead = other.mDestroyIfDead;
    mAnimationFilename = other.mAnimationFilename;
    mLoopedAnimation = other.mLoopedAnimation;
    mName = other.mName;
    init();
    if (ParticleSystem* system = ParticleSystem::getInstancePtr()) system->addLiveEffect(this);
}

// The effect must be off the live list before this runs; nothing here removes it.
ParticleFX::~ParticleFX() {
    for (ParticleEmitter* emitter : mParticleEmitters) delete emitter;
    delete mAnimation;
}

// One list serves all three archive methods, which keeps names and order equal between them.
template <typename Visit>
void ParticleFX::forEachMember(Visit&& visit) {
    visit(makeNvp("mPosition", &mPosition));
    visit(makeNvp("mParticleEmitters", &mParticleEmitters));
    visit(makeNvp("mDestroyIfDead", &mDestroyIfDead));
    visit(makeNvp("mAnimationFilename", &mAnimationFilename));
    visit(makeNvp("mLoopedAnimation", &mLoopedAnimation));
}

void ParticleFX::serialize(VisitorArchive& a) {
    forEachMember([&a](auto pair) { a << pair; });
}

void ParticleFX::load(XmlIArchive& a) {
    forEachMember([&a](auto pair) { a >> pair; });
}

void ParticleFX::save(XmlOArchive& a) {
    forEachMember([&a](auto pair) { a << pair; });
}

// May be called again, since the old animation is dropped first. If the animation fails to load,
// the effect goes on without one.
void ParticleFX::init() {
    delete mAnimation;
    mAnimation = nullptr;
    if (!mAnimationFilename.empty()) {
        mAnimation = new Animation();
        mAnimation->bindParameter<Vector2<float>>("pos", &mPosition, true);
        if (!mAnimation->load(mAnimationFilename.c_str(), "", "default")) {
            delete mAnimation;
            mAnimation = nullptr;
        }
    }
    for (ParticleEmitter* emitter : mParticleEmitters) {
        // Emitters read from an archive have not passed through addEmitter, so they get their
        // owner here.
        emitter->setOwner(this);
        emitter->start();
    }
}

// A stopped effect is still updated, but with a step of 0.
void ParticleFX::update(float dt) {
    float step = mStarted ? dt : 0.0f;
    if (mAnimation != nullptr) {
        mAnimation->setLooped(mLoopedAnimation);
        mAnimation->update(step);
    }
    for (ParticleEmitter* emitter : mParticleEmitters) emitter->update(step);
    if (mAnimation != nullptr) mAnimationEnded = mAnimation->isFinished();
}

void ParticleFX::render() {
    for (ParticleEmitter* emitter : mParticleEmitters) emitter->render(mPosition);
}

void ParticleFX::restart() {
    if (mAnimation != nullptr) mAnimation->setTime(0.0f);
    for (ParticleEmitter* emitter : mParticleEmitters) emitter->restart();
    mStarted = true;
}

// An ended animation outranks emitters that are still alive, and an effect without emitters counts
// as dead.
bool ParticleFX::isDead() const {
    if (mAnimationEnded) return true;
    for (const ParticleEmitter* emitter : mParticleEmitters) {
        if (!emitter->isDead()) return false;
    }
    return true;
}

void ParticleFX::setEmitCoef(float coef) {
    for (ParticleEmitter* emitter : mParticleEmitters) emitter->setEmitCoef(coef);
}

void ParticleFX::setAlpha(float alpha) {
    for (ParticleEmitter* emitter : mParticleEmitters) emitter->setAlpha(alpha);
}

void ParticleFX::setLooped(bool looped) {
    for (ParticleEmitter* emitter : mParticleEmitters) emitter->mLooped = looped;
}

// Takes ownership, so the same emitter must not be added twice. It is started by init, not here.
void ParticleFX::addEmitter(ParticleEmitter* emitter) {
    emitter->setOwner(this);
    mParticleEmitters.push_back(emitter);
}

}  // namespace QN
