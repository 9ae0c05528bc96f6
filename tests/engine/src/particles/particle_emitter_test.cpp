/*
 * Drives emitters with hand-picked steps and checks when particles are born, which records they
 * take, how they read their curves, and when emitters loop, freeze or die. Most tests build an
 * emitter with makeEmitter, hand it to a ParticleFX, call init so that it has its records, and
 * then call update. A record is a slot found by its index and marked free or live, and the
 * capacity counts both kinds. Tests change the emitter's public fields between updates to see the
 * next update pick them up. The last tests read effects from XML text instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "log_capture.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "xml_test_files.h"

namespace {

using QN::ParticleEmitter;
using QN::ParticleFX;
using V = QN::Vector2<float>;

// A flat curve: one line at `value` everywhere.
QN::TimedValueInterval<float> flat(float value) { return QN::TimedValueInterval<float>(1, value, value); }

// An emitter that emits `rate` particles a second, each living `life` seconds.
ParticleEmitter* makeEmitter(float rate, float life, int maxParticles) {
    // Callers pass the emitter on to addEmitter and do not delete it themselves.
    ParticleEmitter* e = new ParticleEmitter();
    // Start and end of each curve are equal, which takes the random spread out and lets tests
    // count births exactly.
    e->mEmitRate = flat(rate);
    e->mInitialLifeTime = flat(life);
    e->mInitialScaleX = flat(1.0f);
    e->mInitialScaleY = flat(1.0f);
    e->mParticleColor = QN::TimedValueInterval<QN::Color>(1, QN::Color(255), QN::Color(255));
    e->mMaxParticlesCount = maxParticles;
    // A life time of -1 together with looping keeps the emitter running for as long as a test
    // steps it. Tests about loops or death replace these values before init.
    e->mEmitterLifeTime = -1.0f;
    e->mLooped = true;
    return e;
}

// Gives the indices in rising order, which BirthsTakeTheLowestFreeRecords relies on when it takes
// the front of the list as the lowest records.
std::vector<int> freeRecords(const ParticleEmitter& e) {
    std::vector<int> records;
    for (int i = 0; i < e.getCapacity(); ++i) {
        if (e.getParticle(i).free) records.push_back(i);
    }
    return records;
}

// Counts from the free flags and not from getLiveCount, so a test can compare the two.
int liveRecords(const ParticleEmitter& e) { return e.getCapacity() - static_cast<int>(freeRecords(e).size()); }

TEST(ParticleEmitterTest, EmitsOnlyWhenTheAccumulatorExceedsTheInterval) {
    ParticleFX fx;
    fx.addEmitter(makeEmitter(10.0f, 100.0f, 50));
    fx.init();
    ParticleEmitter& e = *fx.getEmitters()[0];
    // At 10 a second the interval is 0.1. The accumulator now equals the interval but does not
    // exceed it, so nothing is born; the next step brings it to 0.2 and one birth takes 0.1 off.
    fx.update(0.1f);
    EXPECT_EQ(0, e.getLiveCount());
    fx.update(0.1f);
    EXPECT_EQ(1, e.getLiveCount());
    EXPECT_NEAR(0.1f, e.getAccumulator(), 1e-6f);
    for (int i = 0; i < 10; ++i) fx.update(0.1f);
    // The 0.1 left over lets each of the ten further steps give one birth: 1 + 10 = 11.
    EXPECT_EQ(11, e.getLiveCount());
}

TEST(ParticleEmitterTest, FullEmitterClearsItsAccumulator) {
    ParticleFX fx;
    // The interval is 0.01, so a step of 0.1 offers about ten births to five records and the
    // emitter fills at once.
    fx.addEmitter(makeEmitter(100.0f, 0.5f, 5));
    fx.init();
    ParticleEmitter& e = *fx.getEmitters()[0];
    for (int i = 0; i < 4; ++i) fx.update(0.1f);
    EXPECT_EQ(5, e.getLiveCount());
    fx.update(0.1f);
    // A full emitter drops the time it could not use; if it were kept, it would come out as a
    // burst once records get free.
    EXPECT_FLOAT_EQ(0.0f, e.getAccumulator());
    // The first lives of 0.5 s run out at about this step, so only the upper limit is checked.
    EXPECT_LE(liveRecords(e), 5);
}

// Records are drawn in index order, so each birth must take the lowest free record even
// when lives of different lengths leave the free ones scattered between live ones, and
// after the records are resized.
TEST(ParticleEmitterTest, BirthsTakeTheLowestFreeRecords) {
    ParticleFX fx;
    fx.addEmitter(makeEmitter(100.0f, 1.0f, 60));
    fx.init();
    ParticleEmitter& e = *fx.getEmitters()[0];
    bool sawScattered = false;
    for (int step = 0; step < 300; ++step) {
        // One step in three gives lives of 0.12 s and the others 0.70 to 0.76 s, so records fall
        // free between ones that are still live.
        e.mInitialLifeTime = flat(step % 3 == 0 ? 0.12f : 0.7f + 0.01f * static_cast<float>(step % 7));
        const bool resizing = step == 100 || step == 200;
        if (step == 100) e.mMaxParticlesCount = 35;
        if (step == 200) e.mMaxParticlesCount = 80;
        const std::vector<int> freeBefore = freeRecords(e);
        // Detects gaps in the free list: the indices 2, 3 and 7 span 6 places but are only 3
        // records, while 2, 3 and 4 span exactly 3.
        if (!freeBefore.empty() && freeBefore.back() - freeBefore.front() + 1 > static_cast<int>(freeBefore.size()))
            sawScattered = true;
        fx.update(0.05f);
        // The indices in freeBefore belong to the old capacity. After the cut from 60 to 35 some
        // may lie past the last record, so this step is not compared.
        if (resizing) continue;
        std::vector<int> born;
        for (int i : freeBefore) {
            // Free before and live now means born in this update. The shortest life, 0.12 s,
            // outlasts the 0.05 s step, so no birth is missed by ending in the same update.
            if (!e.getParticle(i).free) born.push_back(i);
        }
        // As many entries as there were births, taken from the front of the rising list; equality
        // means no lower free record was passed over.
        const std::vector<int> lowest(freeBefore.begin(), freeBefore.begin() + static_cast<long>(born.size()));
        ASSERT_EQ(born, lowest) << "at step " << step;
    }
    // Makes sure the run met the hard case, since with free records in one block the order would
    // hardly be tested.
    EXPECT_TRUE(sawScattered);
    EXPECT_EQ(80, e.getCapacity());
    EXPECT_EQ(liveRecords(e), e.getLiveCount());
}

// Every pass reads the colour and scale of each record from line 0 of its curves at the
// record's whole life percentage, also below 0 (a negative life) and far past 100 (a step
// longer than what was left), and a curve changed between passes is read afresh; a birth
// takes the means over all lines at the emitter's progress.
TEST(ParticleEmitterTest, RecordsReadTheirCurvesAtTheirLifePercent) {
    using QN::Color;
    ParticleFX fx;
    ParticleEmitter* made = makeEmitter(40.0f, 1.0f, 40);
    made->mParticleColor = QN::TimedValueInterval<Color>(2, Color(0, 0, 0, 0), Color(200, 100, 50, 250));
    made->mParticleColor.addPoint(0, 40, Color(0, 255, 0, 128));
    made->mParticleColor.addPoint(0, 250, Color(10, 20, 30, 40));
    made->mParticleColor.addPoint(0, -20, Color(1, 2, 3, 4));
    made->mParticleColor.addPoint(1, 70, Color(90, 90, 90, 90));
    made->mInitialScaleX = flat(1.0f);
    made->mInitialScaleX.addPoint(0, 50, 3.0f);
    made->mInitialScaleX.addPoint(0, 200, 0.5f);
    made->mInitialScaleX.addPoint(0, -50, 2.0f);
    made->mInitialScaleY = QN::TimedValueInterval<float>(3, 0.5f, 4.0f);
    made->mInitialScaleY.addPoint(0, 10, 7.0f);
    made->mInitialScaleY.addPoint(0, 180, -1.0f);
    fx.addEmitter(made);
    fx.init();
    ParticleEmitter& e = *fx.getEmitters()[0];
    // The negative life gives percentages below 0, and the step of 0.3 against a life such as 0.12
    // gives ones past 100.
    const float lives[] = {0.7f, 0.12f, -0.3f, 2.0f, 0.45f};
    const float steps[] = {0.05f, 0.3f, 0.05f, 0.11f};
    int past100 = 0, below0 = 0, born = 0;
    for (int step = 0; step < 120; ++step) {
        e.mInitialLifeTime = QN::TimedValueInterval<float>(2, lives[step % 5], lives[(step + 2) % 5]);
        // The colour curve here and the scale curve at step 80 change in mid-run, so values
        // remembered from an earlier pass would fail the comparisons below.
        if (step == 60) e.mParticleColor.addPoint(0, 70, Color(250, 5, 5, 200));
        if (step == 80) e.mInitialScaleX.addPoint(0, 20, 9.0f);
        const std::vector<int> freeBefore = freeRecords(e);
        std::vector<ParticleEmitter::Particle> before;
        // Copies the records, because a reference would show the values after the update and
        // births could not be told from untouched records.
        for (int i = 0; i < e.getCapacity(); ++i) before.push_back(e.getParticle(i));
        const float dt = steps[step % 4];
        fx.update(dt);
        // Read after the update, so that it uses the progress at which this update's births took
        // their lives.
        const float startLife = e.mInitialLifeTime.getMeanValue(e.getLifeProgress());
        for (int i = 0; i < e.getCapacity(); ++i) {
            const ParticleEmitter::Particle& p = e.getParticle(i);
            if (p.age == 0.0f) continue;  // never born
            const float life = p.age + p.remaining;
            // Age over whole life, cut to a whole percent. A life of 0.12 after a step of 0.3 has
            // age 0.3 and remaining -0.18, about 250 percent; a life of -0.3 after a step of 0.05
            // gives -16. A whole life of 0 counts as 0 percent and avoids the division.
            const int pct = static_cast<int>((life != 0.0f ? p.age / life : 0.0f) * 100.0f);
            past100 += pct > 100;
            below0 += pct < 0;
            // Free records are not skipped here, so one whose life has run out must follow its
            // curves too, including the points added at steps 60 and 80.
            ASSERT_EQ(e.mParticleColor.getFirstLineValue(pct).argb, p.colour.argb) << "step " << step << " pct " << pct;
            ASSERT_EQ(e.mInitialScaleX.getFirstLineValue(pct), p.scale.x) << "step " << step << " pct " << pct;
            ASSERT_EQ(e.mInitialScaleY.getFirstLineValue(pct), p.scale.y) << "step " << step << " pct " << pct;
        }
        for (int i : freeBefore) {
            const ParticleEmitter::Particle& p = e.getParticle(i);
            // A free record that was not born again is left as it was.
            if (p.age == before[i].age && p.remaining == before[i].remaining) continue;
            ++born;
            // A particle is aged in the update that bears it: a life of 0.7 with a step of 0.05
            // leaves 0.65.
            ASSERT_EQ(startLife - dt, p.remaining) << "step " << step;
        }
    }
    // These counts show that the run reached both odd ranges and bore enough particles for the
    // checks above to mean something.
    EXPECT_GT(past100, 0);
    EXPECT_GT(below0, 0);
    EXPECT_GT(born, 100);
}

TEST(ParticleEmitterTest, NoBurstWhenEmissionResumes) {
    ParticleFX fx;
    fx.addEmitter(makeEmitter(10.0f, 100.0f, 500));
    fx.init();
    ParticleEmitter& e = *fx.getEmitters()[0];
    for (float coef : {0.0f, -1.0f}) {
        fx.setEmitCoef(coef);
        // Ten seconds without emission. If the accumulator went on growing, 100 births would be
        // waiting at 10 a second, and the capacity of 500 leaves room for them to show.
        for (int i = 0; i < 100; ++i) fx.update(0.1f);
        EXPECT_EQ(0, e.getLiveCount()) << coef;
    }
    fx.setEmitCoef(1.0f);
    fx.update(0.1f);
    fx.update(0.1f);
    // Two steps give one birth, just as for an emitter that has only now started.
    EXPECT_EQ(1, e.getLiveCount());
}

TEST(ParticleEmitterTest, HugeRateFillsTheRecordsAndEnds) {
    // With a rate of 1e30 the interval is 1e-30, and taking that from an accumulator near 0.1
    // changes nothing in a float. The interval for 3e38 is about 3.3e-39, below the smallest
    // normal float.
    for (float rate : {1e30f, 3e38f}) {
        ParticleFX fx;
        fx.addEmitter(makeEmitter(rate, 100.0f, 20));
        fx.init();
        ParticleEmitter& e = *fx.getEmitters()[0];
        // An interval too small to change the accumulator must not loop forever.
        fx.update(0.1f);
        // The emission loop therefore has to end because the 20 records are full, not because the
        // accumulator is used up.
        EXPECT_EQ(20, e.getLiveCount()) << rate;
        fx.update(0.1f);
        EXPECT_TRUE(std::isfinite(e.getAccumulator())) << rate;
    }
}

TEST(ParticleEmitterTest, LoopDelaySilencesTheStartOfEveryLoop) {
    ParticleFX fx;
    ParticleEmitter* e = makeEmitter(50.0f, 100.0f, 1000);
    e->mEmitterLifeTime = 1.0f;
    e->mEmitterDelay = 0.5f;
    fx.addEmitter(e);
    fx.init();
    int last = 0;
    // Sixty steps of 0.05 s are 3 s, or three loops of 1 s whose first half must be silent.
    for (int step = 1; step <= 60; ++step) {
        fx.update(0.05f);
        int live = e->getLiveCount();
        float t = e->getTime();
        if (t <= 0.5f) {
            // Particles live for 100 s, so none dies during the test, and an unchanged live count
            // means that nothing was born.
            EXPECT_EQ(last, live) << "emitted during the delay at step " << step;
        }
        last = live;
    }
    EXPECT_GT(last, 20);
}

TEST(ParticleEmitterTest, NonLoopingEmitterStopsAndDies) {
    ParticleFX fx;
    ParticleEmitter* e = makeEmitter(10.0f, 0.5f, 100);
    e->mLooped = false;
    e->mEmitterLifeTime = 1.0f;
    fx.addEmitter(e);
    fx.init();
    // An emitter that has no particles yet is not dead: it still has emission ahead of it.
    EXPECT_FALSE(fx.isDead());
    for (int i = 0; i < 10; ++i) fx.update(0.1f);
    EXPECT_GT(e->getLiveCount(), 0);
    // Emission is over after 1 s, but the particles still live keep the emitter from being dead.
    EXPECT_FALSE(e->isDead());
    // Another 0.6 s outlasts the particle life of 0.5 s, so the last ones run out.
    for (int i = 0; i < 6; ++i) fx.update(0.1f);
    EXPECT_EQ(0, e->getLiveCount());
    EXPECT_TRUE(e->isDead());
    EXPECT_TRUE(fx.isDead());
}

TEST(ParticleEmitterTest, GlobalCoordinatesKeepParticlesWhereTheyWereEmitted) {
    for (bool global : {false, true}) {
        ParticleFX fx;
        ParticleEmitter* e = makeEmitter(10.0f, 100.0f, 10);
        e->mPosition = V(1, 2);
        e->mGlobalCoords = global;
        fx.addEmitter(e);
        fx.init();
        fx.setPosition(V(10, 0));
        // With an interval of 0.1 this step bears one particle and leaves 0.05; the 0.01 of the
        // next update is too little for a second.
        fx.update(0.15f);
        // The effect moves after the birth. With global coordinates the stored position must still
        // hold the old place, x = 10 + 1 + 1 = 12; without them it holds only the emitter's own
        // (1, 2).
        fx.setPosition(V(50, 0));
        fx.update(0.01f);
        ASSERT_EQ(1, e->getLiveCount());
        // Placed at mPosition, then moved by the effect's and the emitter's position.
        V expected = global ? V(12, 4) : V(1, 2);
        EXPECT_FLOAT_EQ(expected.x, e->getParticle(0).position.x) << global;
        EXPECT_FLOAT_EQ(expected.y, e->getParticle(0).position.y) << global;
    }
}

TEST(ParticleEmitterTest, FrozenEffectKeepsItsParticles) {
    ParticleFX fx;
    ParticleEmitter* e = makeEmitter(20.0f, 1.0f, 100);
    e->mInitialScaleX = QN::TimedValueInterval<float>(1, 0.0f, 0.0f);
    // Removes the points the constructor made, then builds a scale that grows from 1 to 3 over the
    // life, so ageing would show in the scale.
    e->mInitialScaleX.clear();
    e->mInitialScaleX.addPoint(0, 0, 1.0f);
    e->mInitialScaleX.addPoint(0, 100, 3.0f);
    fx.addEmitter(e);
    fx.init();
    for (int i = 0; i < 5; ++i) fx.update(0.1f);
    int live = e->getLiveCount();
    float scale = e->getParticle(0).scale.x;
    float time = e->getTime();
    fx.setStarted(false);
    // Two seconds of updates, twice the particle life: if the effect were not frozen, the
    // particles would have been replaced.
    for (int i = 0; i < 20; ++i) fx.update(0.1f);
    EXPECT_EQ(live, e->getLiveCount());
    EXPECT_FLOAT_EQ(scale, e->getParticle(0).scale.x);
    EXPECT_FLOAT_EQ(time, e->getTime());
    fx.restart();
    // A restart frees the records, sets the clock back to 0 and starts the stopped effect again.
    EXPECT_EQ(0, liveRecords(*e));
    EXPECT_FLOAT_EQ(0.0f, e->getTime());
    EXPECT_TRUE(fx.isStarted());
}

TEST(ParticleEmitterTest, ParticleCountClaimsAreClampedBeforeAllocating) {
    struct Case {
        int claimed;
        int capacity;
    };
    // A negative claim gives no records and a huge one stops at kMaxParticles, so a count from a
    // file cannot ask for any amount of memory.
    const Case cases[] = {{-5, 0}, {0, 0}, {7, 7}, {2000000000, ParticleEmitter::kMaxParticles}};
    for (const Case& c : cases) {
        ParticleFX fx;
        fx.addEmitter(makeEmitter(10.0f, 1.0f, c.claimed));
        fx.init();
        EXPECT_EQ(c.capacity, fx.getEmitters()[0]->getCapacity()) << c.claimed;
        // The updates also run with a capacity of 0, where there is no record to emit into.
        for (int i = 0; i < 5; ++i) fx.update(0.1f);
    }
    // A count set below 0 after the start is restored to the capacity.
    ParticleFX fx;
    fx.addEmitter(makeEmitter(10.0f, 1.0f, 4));
    fx.init();
    ParticleEmitter& e = *fx.getEmitters()[0];
    e.mMaxParticlesCount = -1;
    fx.update(0.1f);
    EXPECT_EQ(4, e.mMaxParticlesCount);
    e.mMaxParticlesCount = 9;
    // A new count takes effect at the next update, which resizes the records from 4 to 9.
    fx.update(0.1f);
    EXPECT_EQ(9, e.getCapacity());
}

TEST(ParticleEmitterTest, CopyHasNoRecordsUntilStarted) {
    ParticleFX fx;
    fx.addEmitter(makeEmitter(10.0f, 1.0f, 30));
    fx.init();
    fx.update(0.5f);
    // The copy takes over the settings, such as the count of 30, but not the particles, so its
    // capacity stays 0 until start.
    ParticleEmitter copy(*fx.getEmitters()[0]);
    EXPECT_EQ(0, copy.getCapacity());
    copy.update(0.5f);  // Touches no record it does not have.
    copy.start();
    EXPECT_EQ(30, copy.getCapacity());
    EXPECT_EQ(0, copy.getLiveCount());
}

TEST(ParticleEmitterTest, DrawAlphaIsClampedNotWrapped) {
    struct Case {
        int colourAlpha;
        float alpha;
        int expected;
    };
    // The product is limited to 0 to 255: 200 x 2.0 is 400 and gives 255, where a byte would wrap
    // to 144; 100 x -1.0 gives 0.
    const Case cases[] = {{200, 1.0f, 200}, {200, 0.5f, 100}, {200, 2.0f, 255}, {255, 0.0f, 0}, {100, -1.0f, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, ParticleEmitter::drawAlpha(static_cast<uint8_t>(c.colourAlpha), c.alpha))
            << c.colourAlpha << " x " << c.alpha;
    }
}

TEST(ParticleEmitterTest, TailsFollowEveryRecord) {
    ParticleFX fx;
    ParticleEmitter* e = makeEmitter(50.0f, 2.0f, 8);
    e->mUseTails = true;
    fx.addEmitter(e);
    fx.init();
    // Free records have a tail as well: nothing has been emitted yet, and each of the eight must
    // already hold one.
    for (int i = 0; i < e->getCapacity(); ++i) {
        ASSERT_NE(nullptr, e->getParticle(i).tail);
        EXPECT_EQ(7, e->getParticle(i).tail->getRingLength());
    }
    for (int i = 0; i < 10; ++i) {
        fx.setPosition(V(i * 10.0f, 0));
        fx.update(0.1f);
    }
    EXPECT_GT(e->getParticle(0).tail->getCount(), 0);
    e->mUseTails = false;
    // The flag is followed by a restart, and after that the records no longer hold tails.
    fx.restart();
    EXPECT_EQ(nullptr, e->getParticle(0).tail);
}

TEST(ParticleFXTest, EffectWithoutEmittersIsDead) {
    ParticleFX fx;
    fx.init();
    EXPECT_TRUE(fx.isDead());
}

// Reads effects from XML text. Each test registers in the factory the classes it wants known, so a
// class name left out there is unknown to the reader.
class ParticleFileTest : public ::testing::Test {
protected:
    xmltest::XmlEnvironment env;
    QN::ObjectFactory factory;
    QN::LogSystem logs;
};

// The emitter list names an unregistered class, a registered class that is no emitter, and a real
// emitter; only the last may remain. The affector list inside it has the same two kinds of bad
// entry and must end up empty.
TEST_F(ParticleFileTest, UnknownOrWrongKindClassesAreSkipped) {
    factory.registerClass<ParticleEmitter>("ParticleEmitter");
    factory.registerClass<QN::ParticleAffector>("ParticleAffector");
    LogCapture capture;
    ParticleFX fx;
    ASSERT_TRUE(
        env.readObject("fx_xml",
                       "<root><ParticleFX><mPosition x=\"3\" y=\"4\"/>"
                       "<mParticleEmitters sz=\"3\">"
                       "<e0 class_name=\"NoSuchEmitter\"/>"
                       "<e1 class_name=\"ParticleAffector\"/>"
                       "<e2 class_name=\"ParticleEmitter\"><mMaxParticlesCount v=\"6\"/>"
                       "<mParticleAffectors sz=\"2\"><e0 class_name=\"ParticleEmitter\"/><e1 class_name=\"Nope\"/>"
                       "</mParticleAffectors></e2>"
                       "</mParticleEmitters><mDestroyIfDead v=\"Yes\"/></ParticleFX></root>",
                       "ParticleFX", fx));
    ASSERT_EQ(1u, fx.getEmitters().size());
    EXPECT_EQ(6, fx.getEmitters()[0]->mMaxParticlesCount);
    EXPECT_TRUE(fx.getEmitters()[0]->mParticleAffectors.empty());
    EXPECT_TRUE(fx.getDestroyIfDead());
    EXPECT_FALSE(fx.getLoopedAnimation());  // Missing reads as false.
    EXPECT_FLOAT_EQ(3.0f, fx.getPosition().x);
    // The lists are now shorter than their sz attributes say, and starting and stepping the effect
    // must cope with that.
    fx.init();
    fx.update(0.1f);
}

TEST_F(ParticleFileTest, CurvesWithoutLineCountAgeWithZeroValues) {
    // Only the emission members are present: the colour and scale curves count no line.
    ParticleFX fx;
    ASSERT_TRUE(env.readObject(
        "bare_xml",
        "<root><ParticleFX><mParticleEmitters sz=\"1\"><e0><mMaxParticlesCount v=\"5\"/>"
        "<mEmitRate><mValues sz=\"1\"><e0 sz=\"1\"><e0><time v=\"0\"/><value v=\"50\"/></e0></e0>"
        "</mValues><mLinesCount v=\"1\"/></mEmitRate><mInitialLifeTime><mValues sz=\"1\"><e0 sz=\"1\">"
        "<e0><time v=\"0\"/><value v=\"9\"/></e0></e0></mValues><mLinesCount v=\"1\"/></mInitialLifeTime>"
        "<mEmitterLifeTime v=\"-1\"/><mLooped v=\"true\"/></e0></mParticleEmitters></ParticleFX></root>",
        "ParticleFX", fx));
    fx.init();
    // At 50 a second the interval is 0.02, so particles are born in the first step, and their life
    // of 9 s keeps them live for the checks.
    for (int i = 0; i < 5; ++i) fx.update(0.1f);
    ParticleEmitter& e = *fx.getEmitters()[0];
    ASSERT_GT(e.getLiveCount(), 0);
    // A curve without lines reads as zero, so the particle ages normally but has a transparent
    // black colour and no size.
    EXPECT_EQ(0u, e.getParticle(0).colour.argb);
    EXPECT_FLOAT_EQ(0.0f, e.getParticle(0).scale.x);
}

}  // namespace
