// The hint ribbons: their frames, the keys of a launch, the arrival and its flash, a set
// that skips its drawing, launches that once divided by zero, and stopping.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "data_readers/xml_oarchive.h"
#include "drawing/animation.h"
#include "drawing/trail.h"
#include "foundation/object_factory.h"
#include "foundation/random.h"
#include "ingame_ui/hint_ribbons.h"
#include "particles/particle_emitter_shapes.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "xml_test_files.h"

namespace {

using HOG::HintRibbons;
using HOG::HintRibbonsConfig;
using V2 = QN::Vector2<float>;

// An effect of one pictureless emitter that lives for the given seconds.
std::string effectLasting(float seconds) {
    // The effect is built in code and returned as XML text, so SetUp can register it under the
    // names the configurations use.
    QN::ParticleFX fx;
    auto* emitter = new QN::ParticlePointEmitter();
    emitter->mEmitRate = QN::TimedValueInterval<float>(1, 30.0f, 30.0f);
    emitter->mInitialLifeTime = QN::TimedValueInterval<float>(1, seconds, seconds);
    emitter->mMaxParticlesCount = 8;
    emitter->mEmitterLifeTime = seconds;
    fx.addEmitter(emitter);
    QN::XmlOArchive out;
    QN::ParticleFX* pointer = &fx;
    // The archive is given the address of a pointer to the effect, so that pointer needs a
    // variable of its own.
    out << QN::makeNvp("ParticleFX", &pointer);
    return out.toString();
}

// Each test makes its ribbons as locals, so they are destroyed before the fixture's file
// environment, object factory and particle system, which therefore outlive them.
class HintRibbonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mParticles.setAutoUpdate(false);
        mEnv.addFile("flash_xml", effectLasting(0.5f));
        mEnv.addFile("head_xml", effectLasting(2.0f));
        // A launch draws random numbers for its delays, and a fixed seed makes each test repeat
        // the same flight.
        QN::srand(1);
    }
    // The values not set here keep their defaults, among them 5 ribbons and a flying time of 0.7
    // s. The short delay keeps the flights brief.
    static HintRibbonsConfig config() {
        HintRibbonsConfig c;
        c.flashEffect = "flash_xml";
        c.effect = "head_xml";
        c.randomStartingDelay = 0.5f;
        return c;
    }
    // Updates in steps of 1/60 s until the set has arrived; the steps taken, or -1.
    static int flyUntilArrived(HintRibbons& ribbons, int maxSteps = 600) {
        // Arrival is checked before each update, so a set that has already arrived gives 0. The
        // check after the loop covers the last update; with 600 steps the set has 10 s to arrive.
        for (int i = 0; i < maxSteps; ++i) {
            if (ribbons.isArrived()) return i;
            ribbons.update(1.0f / 60.0f);
        }
        return ribbons.isArrived() ? maxSteps : -1;
    }
    static bool finite(const V2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

    xmltest::XmlEnvironment mEnv;
    QN::ObjectFactory mFactory;
    QN::ParticleSystem mParticles;
};

// An animation has one waiting frame and then the flight frames, so 4 flight frames make 5. Each
// starts from 0.8 / 4 = 0.2 s and is shortened by its index: 0.2, 0.165, 0.13 and 0.095 s. Before
// any launch the set counts as active, with its target and flash at negative x.
TEST_F(HintRibbonsTest, EachTrailWaitsAFrameThenFliesFramesThatGrowShorter) {
    HintRibbonsConfig c = config();
    c.ribbonsCount = 3;
    c.animFramesCount = 4;
    c.flyingTime = 0.8f;
    HintRibbons ribbons(c);
    ASSERT_EQ(ribbons.getCount(), 3);
    EXPECT_TRUE(ribbons.isActive());
    EXPECT_EQ(ribbons.getTarget(), V2(-100.0f, 0.0f));
    ASSERT_NE(ribbons.getFlash(), nullptr);
    EXPECT_EQ(ribbons.getFlash()->getPosition(), V2(-1000.0f, 0.0f));
    EXPECT_FALSE(ribbons.getFlash()->isStarted());
    for (int i = 0; i < 3; ++i) {
        const QN::Animation& animation = *ribbons.getAnimation(i);
        ASSERT_EQ(animation.getFrameCount(), 5) << i;
        EXPECT_FLOAT_EQ(animation.mDurations[0], 1.0f);
        for (int j = 0; j < 4; ++j) {
            EXPECT_FLOAT_EQ(animation.mDurations[static_cast<size_t>(j) + 1], 0.2f * (1.0f - 0.7f * j / 4.0f)) << j;
        }
        EXPECT_FALSE(animation.isLooped());
        EXPECT_FALSE(animation.mPlaying);
        EXPECT_NE(ribbons.getTrailEffect(i), nullptr);
    }
    // Without an effect file the trails carry none.
    c.effect.clear();
    HintRibbons plain(c);
    EXPECT_EQ(plain.getTrailEffect(0), nullptr);
}

// The delays accumulate from trail to trail, so each waits longer than the one before and the last
// waits exactly the configured 2 s. Starting the comparison at 0 also requires the first trail to
// wait a little.
TEST_F(HintRibbonsTest, ALaunchRunsFromTheStartToTheTargetOneTrailAfterTheOther) {
    HintRibbonsConfig c = config();
    c.ribbonsCount = 4;
    c.randomStartingDelay = 2.0f;
    HintRibbons ribbons(c);
    const V2 start(1000.0f, 700.0f), target(200.0f, 100.0f);
    ribbons.launch(start, target);
    EXPECT_TRUE(ribbons.isActive());
    EXPECT_FALSE(ribbons.isArrived());
    EXPECT_EQ(ribbons.getTarget(), target);
    float previous = 0.0f;
    for (int i = 0; i < 4; ++i) {
        QN::Animation& animation = *ribbons.getAnimation(i);
        const int last = animation.getFrameCount() - 1;
        // Both position tracks must begin at the start point, and the trail's head is put there as
        // well, so nothing is left over from an earlier place.
        EXPECT_EQ(animation.getParameterValue<V2>("pos", 0), start);
        EXPECT_EQ(animation.getParameterValue<V2>("pos2", 0), start);
        // The last key has no jitter and no bend: it is the target.
        const V2 end = animation.getParameterValue<V2>("pos", last);
        EXPECT_NEAR(end.x, target.x, 0.01f);
        EXPECT_NEAR(end.y, target.y, 0.01f);
        EXPECT_GT(animation.mDurations[0], previous) << i;
        previous = animation.mDurations[0];
        EXPECT_TRUE(animation.mPlaying);
        EXPECT_EQ(ribbons.getTrail(i)->getHead(), start);
    }
    // The last trail starts the whole delay after the launch.
    EXPECT_NEAR(previous, 2.0f, 1e-5f);
}

TEST_F(HintRibbonsTest, TheFirstArrivalFlashesAtTheTargetOnce) {
    HintRibbons ribbons(config());
    const V2 target(300.0f, 200.0f);
    ribbons.launch(V2(1200.0f, 50.0f), target);
    ribbons.update(1.0f / 60.0f);
    // One step after the launch no trail has come near the target, so the flash must still be out.
    EXPECT_FALSE(ribbons.isFlashStarted());
    const int steps = flyUntilArrived(ribbons);
    // The last trail waits at most half a second, each flies 0.7 s.
    ASSERT_GE(steps, 0);
    // At most 0.5 s of waiting and 0.7 s of flight are 72 steps of 1/60 s, so 120 leaves some
    // room.
    EXPECT_LE(steps, 60 + 60);
    EXPECT_TRUE(ribbons.isFlashStarted());
    QN::ParticleFX* flash = ribbons.getFlash();
    EXPECT_TRUE(flash->isStarted());
    EXPECT_EQ(flash->getPosition(), target);
    // Later arrivals leave the burning flash alone.
    flash->setPosition(V2(1.0f, 1.0f));
    for (int i = 0; i < 120; ++i) ribbons.update(1.0f / 60.0f);
    // Two more seconds bring in the remaining trails. Had one of them started the flash again, it
    // would be back at the target instead of where the test moved it.
    EXPECT_EQ(flash->getPosition(), V2(1.0f, 1.0f));
    for (int i = 0; i < ribbons.getCount(); ++i) {
        EXPECT_LE(V2::distance(ribbons.getTrail(i)->getHead(), target), HintRibbons::kArrivalDistance) << i;
    }
}

// Skipping the drawing makes the flying time 0 whatever the configuration says, so a single update
// counts as the arrival. The trails' heads stay at the start, which shows that arrival here does
// not depend on their position.
TEST_F(HintRibbonsTest, WithoutDrawingTheFlashShowsAtOnceAndNoTrailMoves) {
    HintRibbonsConfig c = config();
    c.skipDrawing = true;
    HintRibbons ribbons(c);
    EXPECT_TRUE(ribbons.isSkipDrawing());
    EXPECT_FLOAT_EQ(ribbons.getFlyingTime(), 0.0f);
    const V2 start(1200.0f, 50.0f), target(300.0f, 200.0f);
    ribbons.launch(start, target);
    ribbons.update(1.0f / 60.0f);
    EXPECT_TRUE(ribbons.isArrived());
    EXPECT_EQ(ribbons.getFlash()->getPosition(), target);
    for (int i = 0; i < ribbons.getCount(); ++i) EXPECT_EQ(ribbons.getTrail(i)->getHead(), start) << i;
}

// Starts the engine's generator where its next number is 0: a launch of one ribbon then
// weighs every ribbon 0.
void startWhereTheNextNumberIsZero() {
    // Seeds are tried from 1 upwards until one gives 0 as its first number.
    unsigned start = 1;
    while (true) {
        QN::srand(start);
        if (QN::rand() == 0) break;
        ++start;
    }
    // The check above has already used up the 0, so the same seed is set again to make it the next
    // number drawn.
    QN::srand(start);
}

TEST_F(HintRibbonsTest, LaunchesThatWouldDivideByZeroStayFiniteAndArrive) {
    struct Case {
        const char* what;
        int ribbons, frames;
        V2 start, target;
        bool zeroWeights;
    };
    // Each row makes a different quantity zero: the distance from start to target, the number of
    // steps between the flight frames, the number of flight frames, and the sum of the ribbons'
    // random weights. The last uses a single ribbon, so one random 0 is enough to make the whole
    // sum 0.
    const Case cases[] = {
        {"from its own target", 5, 5, V2(400.0f, 300.0f), V2(400.0f, 300.0f), false},
        {"one flight frame", 5, 1, V2(1200.0f, 50.0f), V2(400.0f, 300.0f), false},
        {"no flight frame", 2, 0, V2(1200.0f, 50.0f), V2(400.0f, 300.0f), false},
        {"every weight 0", 1, 5, V2(1200.0f, 50.0f), V2(400.0f, 300.0f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The local variable has the same name as the fixture's function and hides it, hence the
        // qualified call.
        HintRibbonsConfig config = HintRibbonsTest::config();
        config.ribbonsCount = c.ribbons;
        config.animFramesCount = c.frames;
        HintRibbons ribbons(config);
        // The seed is set after the ribbons are built and right before the launch, so nothing
        // drawn during building can use up the 0.
        if (c.zeroWeights) startWhereTheNextNumberIsZero();
        ribbons.launch(c.start, c.target);
        for (int i = 0; i < c.ribbons; ++i) {
            QN::Animation& animation = *ribbons.getAnimation(i);
            EXPECT_TRUE(std::isfinite(animation.mDurations[0])) << i;
            for (int k = 0; k < animation.getFrameCount(); ++k) {
                EXPECT_TRUE(finite(animation.getParameterValue<V2>("pos", k))) << i << " key " << k;
            }
        }
        if (c.zeroWeights) {
            // With no weights to share out the delay by, the ribbon waits the whole configured 0.5
            // s.
            EXPECT_FLOAT_EQ(ribbons.getAnimation(0)->mDurations[0], config.randomStartingDelay);
        }
        EXPECT_GE(flyUntilArrived(ribbons), 0);
        for (int i = 0; i < c.ribbons; ++i) EXPECT_TRUE(finite(ribbons.getTrail(i)->getHead())) << i;
    }
}

// Stopping must last: the trails' heads are still within reach of the target, so a set that looked
// at their distance alone would flash again at the next update.
TEST_F(HintRibbonsTest, StoppingPutsOutTheFlashAndKeepsItOutUntilTheNextLaunch) {
    HintRibbons ribbons(config());
    const V2 target(300.0f, 200.0f);
    ribbons.launch(V2(1200.0f, 50.0f), target);
    ASSERT_GE(flyUntilArrived(ribbons), 0);
    ribbons.stop();
    EXPECT_FALSE(ribbons.isActive());
    EXPECT_FALSE(ribbons.isFlashStarted());
    EXPECT_FALSE(ribbons.getFlash()->isStarted());
    // The trails still stand on the target: a stopped set does not flash again.
    for (int i = 0; i < 30; ++i) ribbons.update(1.0f / 60.0f);
    EXPECT_FALSE(ribbons.getFlash()->isStarted());
    // The second launch aims elsewhere, so the final position check proves that the flash belongs
    // to this launch. It also has to take the heads off the old target, or the set would count as
    // arrived at once.
    ribbons.launch(V2(1200.0f, 50.0f), V2(600.0f, 400.0f));
    EXPECT_TRUE(ribbons.isActive());
    EXPECT_FALSE(ribbons.isArrived());
    ASSERT_GE(flyUntilArrived(ribbons), 0);
    EXPECT_EQ(ribbons.getFlash()->getPosition(), V2(600.0f, 400.0f));
}

}  // namespace
