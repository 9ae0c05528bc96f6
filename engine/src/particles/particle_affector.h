#pragma once

#include <string>

#include "foundation/object_factory.h"
#include "data_readers/visitor_archive.h"
#include "data_readers/xml_iarchive.h"
#include "data_readers/xml_oarchive.h"

namespace QN {

class ParticleEmitter;

// Changes the particles of one emitter after they are born; keeps per-particle state in
// arrays indexed like the emitter's records. The base does nothing.
class ParticleAffector : public FactoryObject {
public:
    ParticleAffector() = default;
    ParticleAffector(const ParticleAffector&) : mEmitter(nullptr) {}
    ParticleAffector& operator=(const ParticleAffector&) = delete;
    ~ParticleAffector() override = default;

    virtual void update(float dt) { (void)dt; }
    virtual void onEmit(int index) { (void)index; }
    virtual void attach(ParticleEmitter* emitter) { mEmitter = emitter; }
    virtual void resize(int count) { (void)count; }
    virtual void serialize(VisitorArchive& a) { (void)a; }
    virtual void load(XmlIArchive& a) { (void)a; }
    virtual void save(XmlOArchive& a) { (void)a; }
    virtual std::string getClassName() const { return "ParticleAffector"; }

    ParticleEmitter* getEmitter() const { return mEmitter; }

protected:
    ParticleEmitter* mEmitter = nullptr;
};

}  // namespace QN
