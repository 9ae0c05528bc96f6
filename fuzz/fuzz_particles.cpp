// Feeds arbitrary bytes to the particle effect reader through the file system, then runs
// and copies what was read. Sprites and animations are external files, left out here.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "data_readers/xml_iarchive.h"
#include "foundation/object_factory.h"
#include "fuzz_target.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "xml_fuzz_input.h"

namespace {

std::string gInput;

struct Environment : fuzzxml::SingleFileEnvironment {
    Environment() : SingleFileEnvironment("fuzz_particles", "/__fuzz_input__.xml", &gInput) {}
    QN::ObjectFactory factory;
    QN::ParticleSystem particles;
};

}  // namespace

QN_FUZZ_TARGET(particles, data, size) {
    static Environment* environment = new Environment;
    (void)environment;
    if (size > 64 * 1024) return 0;
    std::string copy;
    pugi::xml_document check;
    if (!fuzzxml::readerTakes(data, size, copy, check)) return 0;

    gInput.assign(reinterpret_cast<const char*>(data), size);
    QN::ParticleFX* effect = nullptr;
    {
        QN::XmlIArchive archive("fuzz_particles", "default", false);
        if (!archive.isOpened()) return 0;
        archive >> QN::makeNvp("ParticleFX", &effect);
    }
    if (effect == nullptr) return 0;
    effect->setAnimationFilename("");
    for (QN::ParticleEmitter* emitter : effect->getEmitters()) {
        emitter->mSpriteFileName.clear();
        // Records for every claimed particle of every emitter would only measure memory.
        emitter->mMaxParticlesCount = std::min(emitter->mMaxParticlesCount, 256);
    }
    effect->init();
    for (int i = 0; i < 8; ++i) effect->update(0.05f * static_cast<float>(i % 3));
    QN::ParticleFX* clone = environment->particles.cloneEffect(*effect);
    clone->update(0.1f);
    environment->particles.releaseEffect(clone);
    environment->particles.clearFreeEffects();
    delete effect;
    return 0;
}
