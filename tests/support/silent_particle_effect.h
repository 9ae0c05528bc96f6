#pragma once

// A particle effect file of one endless box emitter without a picture: it keeps time and
// draws nothing, for tests of what creates, restarts and releases effects.

#include <string>

#include "data_readers/xml_oarchive.h"
#include "particles/particle_emitter_shapes.h"
#include "particles/particle_fx.h"

namespace testsupport {

inline std::string silentParticleEffect() {
    QN::ParticleFX fx;
    auto* box = new QN::ParticleBoxEmitter();
    box->mEmitRate = QN::TimedValueInterval<float>(1, 10.0f, 10.0f);
    box->mInitialLifeTime = QN::TimedValueInterval<float>(1, 1.0f, 1.0f);
    box->mMaxParticlesCount = 10;
    box->mEmitterLifeTime = -1.0f;
    box->mLooped = true;
    fx.addEmitter(box);
    QN::XmlOArchive out;
    QN::ParticleFX* pointer = &fx;
    out << QN::makeNvp("ParticleFX", &pointer);
    return out.toString();
}

}  // namespace testsupport
