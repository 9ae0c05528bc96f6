/*
 * Runs ParticleSystem on effect files held in a test XML environment and checks which effects it
 * hands out, takes back and deletes. The fixture serialises a small effect twice, once endless and
 * once short-lived, so the tests read what the output archive really writes. Asking for an effect
 * by file name leaves a prototype behind and makes the effect live; releasing it moves it to a
 * free list for that name, up to the cache limit, and the next request is served from there. Time
 * passes either through update on one effect or through advance on the system.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fatal_test.h"
#include "log_capture.h"
#include "particles/particle_affectors.h"
#include "particles/particle_emitter_shapes.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "foundation/random.h"
#include "data_readers/xml_iarchive.h"
#include "data_readers/xml_oarchive.h"
#include "xml_test_files.h"

namespace {

using QN::ParticleEmitter;
using QN::ParticleFX;
using QN::ParticleSystem;
using V = QN::Vector2<float>;

// Both ends of the range are equal, so the single line starts at value + (value - value) / 2 and
// keeps that value at whatever time is asked for.
QN::TimedValueInterval<float> flat(float value) { return QN::TimedValueInterval<float>(1, value, value); }

// An effect file as the output archive writes it: every member present.
std::string writeEffect(bool destroyIfDead, float emitterLife) {
    ParticleFX fx;
    auto* box = new QN::ParticleBoxEmitter();
    box->mRect = QN::Rect(-5, -5, 5, 5);
    box->mEmitRate = flat(30.0f);
    box->mInitialLifeTime = flat(0.5f);
    box->mInitialScaleX = flat(1.0f);
    box->mInitialScaleY = flat(1.0f);
    box->mMaxParticlesCount = 40;
    box->mEmitterLifeTime = emitterLife;
    // A negative life goes with a looping emitter: -1 gives the endless effect, 0.2 one that runs
    // out and can die.
    box->mLooped = emitterLife < 0.0f;
    auto* gravity = new QN::ParticleGravityAffector();
    gravity->mForce = flat(10.0f);
    box->mParticleAffectors.push_back(gravity);
    auto* linear = new QN::ParticleLinearMovementAffector();
    linear->mInitialDirection = QN::ValueRange<V>(V(-1, 0), V(1, 0));
    linear->mInitialVelocity = flat(4.0f);
    box->mParticleAffectors.push_back(linear);
    fx.addEmitter(box);
    fx.setDestroyIfDead(destroyIfDead);
    QN::XmlOArchive out;
    ParticleFX* pointer = &fx;
    out << QN::makeNvp("ParticleFX", &pointer);
    return out.toString();
}

class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystemTest() {
        env.addFile("ambient.xml", writeEffect(false, -1.0f));
        env.addFile("burst.xml", writeEffect(true, 0.2f));
    }
    // Members are built in this order and destroyed in reverse, so the environment, factory and
    // log exist before the system is built and outlive it. Keep the system last.
    xmltest::XmlEnvironment env;
    QN::ObjectFactory factory;
    QN::LogSystem logs;
    ParticleSystem system;
};

TEST_F(ParticleSystemTest, RegistersTheElevenClasses) {
    const char* names[] = {"ParticlePointEmitter",
                           "ParticleBoxEmitter",
                           "ParticleQuadEmitter",
                           "ParticleCircleEmitter",
                           "ParticleLinearMovementAffector",
                           "ParticleGraphicMoveAffector",
                           "ParticleRotateAffector",
                           "ParticleRotateSpriteAffector",
                           "ParticleGravityAffector",
                           "ParticleGravityPointAffector",
                           "ParticleAutoRotateAffector"};
    for (const char* name : names) {
        EXPECT_TRUE(factory.isRegistered(name)) << name;
        std::unique_ptr<QN::FactoryObject> made(factory.create<QN::FactoryObject>(name));
        EXPECT_NE(nullptr, made) << name;
    }
    EXPECT_FALSE(factory.isRegistered("ParticleEmitter"));
    EXPECT_FALSE(factory.isRegistered("ParticleAffector"));
    // Created objects name their own class.
    std::unique_ptr<ParticleEmitter> quad(factory.create<ParticleEmitter>("ParticleQuadEmitter"));
    EXPECT_EQ("ParticleQuadEmitter", quad->getClassName());
    std::unique_ptr<QN::ParticleAffector> grav(factory.create<QN::ParticleAffector>("ParticleGravityAffector"));
    EXPECT_EQ("ParticleGravityAffector", grav->getClassName());
}

TEST_F(ParticleSystemTest, FileIsReadOnceAndCopiesKeepTheClasses) {
    ParticleFX* a = system.createEffect("ambient.xml", true);
    ASSERT_NE(nullptr, a);
    EXPECT_TRUE(system.hasPrototype("ambient.xml"));
    // The first effect is still out, so the free list is empty and this request must be met with a
    // second copy.
    ParticleFX* b = system.createEffect("ambient.xml", true);
    ASSERT_NE(a, b);
    EXPECT_EQ(2u, system.getLiveCount());
    ASSERT_EQ(1u, b->getEmitters().size());
    // A copy made through the base class alone would lose the derived part, and the cast would
    // give null.
    auto* box = dynamic_cast<QN::ParticleBoxEmitter*>(b->getEmitters()[0]);
    ASSERT_NE(nullptr, box);
    EXPECT_FLOAT_EQ(5.0f, box->mRect.right);
    ASSERT_EQ(2u, box->mParticleAffectors.size());
    EXPECT_EQ("ParticleGravityAffector", box->mParticleAffectors[0]->getClassName());
    EXPECT_EQ("ParticleLinearMovementAffector", box->mParticleAffectors[1]->getClassName());
    EXPECT_EQ(0, box->getLiveCount());
    system.releaseEffect(a);
    system.releaseEffect(b);
}

TEST_F(ParticleSystemTest, ReleasedEffectComesBackRestarted) {
    ParticleFX* a = system.createEffect("ambient.xml", true);
    // Ten steps of 0.1 run the effect for 1.0, long enough for particles to exist; the check after
    // it makes sure that the later count of zero is the work of a restart.
    for (int i = 0; i < 10; ++i) a->update(0.1f);
    EXPECT_GT(a->getEmitters()[0]->getLiveCount(), 0);
    system.releaseEffect(a);
    EXPECT_FALSE(system.isLive(a));
    EXPECT_EQ(1u, system.getFreeCount("ambient.xml"));
    ParticleFX* again = system.createEffect("ambient.xml", true);
    EXPECT_EQ(a, again);
    EXPECT_TRUE(system.isLive(again));
    EXPECT_EQ(0, again->getEmitters()[0]->getLiveCount());
    EXPECT_FLOAT_EQ(0.0f, again->getEmitters()[0]->getTime());
    system.releaseEffect(again);
}

TEST_F(ParticleSystemTest, ReleaseTakesBackOnlyLiveEffects) {
    ParticleFX* a = system.createEffect("ambient.xml", true);
    ParticleFX* b = system.createEffect("ambient.xml", true);
    system.releaseEffect(nullptr);
    system.releaseEffect(a);
    system.releaseEffect(a);  // Twice: cached once.
    EXPECT_EQ(1u, system.getFreeCount("ambient.xml"));
    // A stack object: caching it would leave a dangling pointer behind, and deleting it would be
    // undefined behaviour.
    ParticleFX outside;
    system.releaseEffect(&outside);  // Never handed out: neither cached nor deleted.
    EXPECT_EQ(1u, system.getFreeCount("ambient.xml"));
    // Handed out twice would mean two holders of one effect.
    ParticleFX* c = system.createEffect("ambient.xml", true);
    // The free list held one entry, a. The request for c used it up, so d has to be a fresh copy;
    // had the double release stored a twice, d would be a as well.
    ParticleFX* d = system.createEffect("ambient.xml", true);
    EXPECT_EQ(a, c);
    EXPECT_NE(c, d);
    system.releaseEffect(b);
    system.releaseEffect(c);
    system.releaseEffect(d);
    // With the live list empty, nothing is taken.
    ParticleFX stray;
    system.releaseEffect(&stray);
    EXPECT_EQ(3u, system.getFreeCount("ambient.xml"));
}

TEST_F(ParticleSystemTest, CacheLimits) {
    struct Case {
        int limit;
        size_t kept;
    };
    // With three effects released, a limit of 0 keeps none, 1 keeps one, and -1 means no limit, so
    // all three stay.
    const Case cases[] = {{0, 0}, {1, 1}, {-1, 3}};
    for (const Case& c : cases) {
        system.clearFreeEffects();
        system.setCacheLimit(c.limit);
        ParticleFX* fx[3];
        // All three must be out before the first release; creating and releasing in turn would
        // reuse one effect and never bring the list above one.
        for (ParticleFX*& f : fx) f = system.createEffect("ambient.xml", true);
        for (ParticleFX* f : fx) system.releaseEffect(f);
        EXPECT_EQ(c.kept, system.getFreeCount("ambient.xml")) << c.limit;
    }
}

TEST_F(ParticleSystemTest, MissingFileIsNullWhenNotFatal) {
    LogCapture capture;
    EXPECT_EQ(nullptr, system.createEffect("missing.xml", false));
    EXPECT_FALSE(system.hasPrototype("missing.xml"));
    // The failure must not be remembered: once the file exists, the same name loads.
    env.addFile("missing.xml", writeEffect(false, -1.0f));
    ParticleFX* later = system.createEffect("missing.xml", false);
    EXPECT_NE(nullptr, later);
    system.releaseEffect(later);
}

// A file without a document is a broken effect file like one that does not parse, whether
// the effect is required or not; a file that does not parse is the row that shows the text.
TEST_F(ParticleSystemTest, EmptyDocumentsAreBrokenEffectFiles) {
    const std::pair<const char*, const char*> files[] = {
        {"empty.xml", ""},
        {"spaces.xml", " \n\t\r\n "},
        {"declaration.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"},
        {"broken.xml", "<root><ParticleFX"},
    };
    for (const auto& file : files) env.addFile(file.first, file.second);
    for (const auto& file : files) {
        for (bool fatalIfMissing : {true, false}) {
            QN_EXPECT_FATAL(system.createEffect(file.first, fatalIfMissing),
                            "Description:\n  Failed to parse xml\n\nFile:\n  xml_iarchive")
                << file.first;
        }
    }
    // Other readers of serialised objects still take an empty document as one without values.
    QN::XmlIArchive archive("empty.xml", "default", true);
    EXPECT_TRUE(archive.isOpened());
}

TEST_F(ParticleSystemTest, DeadEffectsAreDeletedOnlyWhenMarkedAndAutoUpdating) {
    ParticleFX* keep = system.createEffect("ambient.xml", true);
    ParticleFX* burst = system.createEffect("burst.xml", true);
    system.setAutoUpdate(false);
    // Twenty steps of 0.1 are 2.0, well past the emitter life of 0.2 and the particle life of 0.5,
    // yet without auto update no time reaches the effects.
    for (int i = 0; i < 20; ++i) system.advance(0.1f);
    EXPECT_TRUE(system.isLive(burst));
    EXPECT_FLOAT_EQ(0.0f, burst->getEmitters()[0]->getTime());
    system.setAutoUpdate(true);
    for (int i = 0; i < 20; ++i) system.advance(0.1f);
    // From here burst is a dangling pointer. It can be passed on for comparison but must not be
    // dereferenced.
    EXPECT_FALSE(system.isLive(burst));
    EXPECT_TRUE(system.isLive(keep));
    // The holder's late release of the deleted effect is ignored.
    system.releaseEffect(burst);
    EXPECT_EQ(0u, system.getFreeCount("burst.xml"));
    system.releaseEffect(keep);
}

TEST_F(ParticleSystemTest, CloneIsLiveAndRestarted) {
    ParticleFX* a = system.createEffect("ambient.xml", true);
    // The source runs for 0.5 first, so that a clone which copied its running state would show
    // particles below.
    for (int i = 0; i < 5; ++i) a->update(0.1f);
    ParticleFX* copy = system.cloneEffect(*a);
    EXPECT_TRUE(system.isLive(copy));
    EXPECT_EQ(0, copy->getEmitters()[0]->getLiveCount());
    EXPECT_EQ("ambient.xml", copy->getName());
    system.releaseEffect(a);
    system.releaseEffect(copy);
}

TEST_F(ParticleSystemTest, RoundTripGivesTheSameSimulation) {
    // The prototype written back and read again runs the same particles from the same random start.
    ParticleFX* first = system.createEffect("ambient.xml", true);
    QN::XmlOArchive out;
    out << QN::makeNvp("ParticleFX", &first);
    env.addFile("again.xml", out.toString());
    ParticleFX* second = system.createEffect("again.xml", true);
    // Seeding comes before restart, so random draws in the restart and in the updates follow the
    // same sequence for both effects. The 15 steps of 0.05 make 0.75, longer than the particle
    // life of 0.5, so the run also covers particles that expire.
    auto run = [](ParticleFX* fx) {
        QN::srand(42);
        fx->restart();
        for (int i = 0; i < 15; ++i) fx->update(0.05f);
        return fx->getEmitters()[0];
    };
    ParticleEmitter* a = run(first);
    ParticleEmitter* b = run(second);
    ASSERT_GT(a->getLiveCount(), 3);
    ASSERT_EQ(a->getLiveCount(), b->getLiveCount());
    // Goes by slot over the full capacity, free slots included, so both emitters must also have
    // placed their particles in the same slots.
    for (int i = 0; i < a->getCapacity(); ++i) {
        EXPECT_EQ(a->getParticle(i).free, b->getParticle(i).free);
        EXPECT_FLOAT_EQ(a->getParticle(i).position.x, b->getParticle(i).position.x) << i;
        EXPECT_FLOAT_EQ(a->getParticle(i).position.y, b->getParticle(i).position.y) << i;
    }
    system.releaseEffect(first);
    system.releaseEffect(second);
}

TEST_F(ParticleSystemTest, FileVocabulary) {
    struct Case {
        const char* name;
        const char* body;
        size_t emitters;
        bool destroy;
        bool looped;
    };
    // For a flag, 1 and Yes count as true, while 2 and no count as false; an absent flag stays
    // false. The sz attribute sets the number of emitters even when the file holds fewer elements,
    // and a negative sz gives none although an element is there.
    const Case cases[] = {
        {"members in any order",
         "<mLoopedAnimation v=\"1\"/><mDestroyIfDead v=\"2\"/><mParticleEmitters sz=\"1\">"
         "<e0 class_name=\"ParticlePointEmitter\"/></mParticleEmitters>",
         1, false, true},
        {"sz promises more than the file has",
         "<mParticleEmitters sz=\"2\"><e0 class_name=\"ParticleCircleEmitter\"/></mParticleEmitters>"
         "<mDestroyIfDead v=\"Yes\"/>",
         2, true, false},
        {"negative sz", "<mParticleEmitters sz=\"-4\"><e0/></mParticleEmitters><mDestroyIfDead v=\"no\"/>", 0, false,
         false},
    };
    for (const Case& c : cases) {
        // The address of c minus the array start is the row index. Each row needs its own file
        // name, since prototypes are kept by name and a repeated one would give the first row's
        // effect.
        std::string file = std::string("vocab_") + std::to_string(&c - cases) + ".xml";
        env.addFile(file, std::string("<root><ParticleFX>") + c.body + "</ParticleFX></root>");
        ParticleFX* fx = system.createEffect(file, true);
        ASSERT_NE(nullptr, fx) << c.name;
        EXPECT_EQ(c.emitters, fx->getEmitters().size()) << c.name;
        EXPECT_EQ(c.destroy, fx->getDestroyIfDead()) << c.name;
        EXPECT_EQ(c.looped, fx->getLoopedAnimation()) << c.name;
        // One update must get through whatever the reader put in the slot that has no element in
        // the file.
        fx->update(0.1f);
        system.releaseEffect(fx);
    }
}

}  // namespace
