// The demo's generated effect files, loaded from the built media folder through the
// particle system and run with a fixed step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "demo_effects.h"
#include "game_app_fixture.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "particles/particle_tail.h"
#include "foundation/random.h"
#include "drawing/sprite.h"

namespace {

using QN::ParticleEmitter;
using QN::ParticleFX;
using Particle = ParticleEmitter::Particle;
using V = QN::Vector2<float>;

// One step is a twentieth of a second, so run(fx, 0.5f) makes 10 updates and run(fx, 2.5f) makes
// 50.
constexpr float kStep = 0.05f;

class DemoEffectsTest : public testsupport::GameAppTest {
protected:
    // The release goes through the particle system's instance, so it has to come before the base
    // class tears down.
    void TearDown() override {
        for (ParticleFX* fx : mEffects) QN::ParticleSystem::getInstance()->releaseEffect(fx);
        GameAppTest::TearDown();
    }
    ParticleFX* create(const std::string& name) {
        ParticleFX* fx = QN::ParticleSystem::getInstance()->createEffect(name + "_xml", true);
        // A failed load is returned as null but not recorded, so TearDown releases only effects
        // that exist.
        if (fx != nullptr) mEffects.push_back(fx);
        return fx;
    }
    static void run(ParticleFX& fx, float seconds) {
        // Rounds the number of steps: a quotient just below a whole number, such as 11.9999, would
        // lose a step with a plain cast.
        for (int i = 0, steps = static_cast<int>(std::lround(seconds / kStep)); i < steps; ++i) fx.update(kStep);
    }
    // Calls check for every live particle of every emitter; returns how many there were.
    static int forEachLive(ParticleFX& fx, const std::function<void(const Particle&)>& check) {
        int live = 0;
        // Walks the whole capacity and skips free records, because free ones may lie between live
        // ones and the live count alone would not tell where to stop.
        for (ParticleEmitter* emitter : fx.getEmitters()) {
            for (int i = 0; i < emitter->getCapacity(); ++i) {
                if (emitter->getParticle(i).free) continue;
                ++live;
                check(emitter->getParticle(i));
            }
        }
        return live;
    }

    // The effects made by create, kept so that TearDown releases them even when an assertion ends
    // the test early.
    std::vector<ParticleFX*> mEffects;
};

TEST_F(DemoEffectsTest, EveryEffectLoadsRunsAndDraws) {
    for (const std::string& name : fxgen::effectNames()) {
        ParticleFX* fx = create(name);
        ASSERT_NE(fx, nullptr) << name;
        ASSERT_FALSE(fx->getEmitters().empty()) << name;
        for (ParticleEmitter* emitter : fx->getEmitters()) EXPECT_NE(emitter->getSprite(), nullptr) << name;
        fx->setPosition(V(683, 384));
        // Ten steps are enough for at least four live particles in each generated effect; the
        // empty check only makes forEachLive count them.
        run(*fx, 0.5f);
        EXPECT_GT(forEachLive(*fx, [](const Particle&) {}), 3) << name;
        // Draws one whole frame without reading pixels back: the drawing calls only have to run
        // through for the effect.
        mRender->beginFrame();
        fx->render();
        mRender->flush();
        mRender->endScene();
    }
}

TEST_F(DemoEffectsTest, ShapesAndAffectorsPutTheirParticlesWhereTheyShould) {
    const float turn = 30.0f * 3.14159265f / 180.0f;
    struct Case {
        const char* name;
        // Tells whether a live particle is where its effect may put it; it is asked once for each
        // live particle after 0.6 s.
        std::function<bool(const Particle&)> holds;
    };
    // The limits are half the size of the shape plus 0.01 for rounding. The fx_auto_rotate case
    // exempts ages under 0.075 s, which are particles that have been through a single step of 0.05
    // s.
    const Case cases[] = {
        {"fx_point", [](const Particle& p) { return p.position == V(0, 0); }},
        // The 120 x 40 box turned by 30 degrees: turned back, the point lies inside.
        {"fx_box",
         [turn](const Particle& p) {
             // The inverse turn. The box corner (60, 20) turned by 30 degrees lies near (41.96,
             // 47.32); here x becomes 41.96 * 0.866 + 47.32 * 0.5 = 60 and y becomes -41.96 * 0.5
             // + 47.32 * 0.866 = 20, so plain half sizes can be compared.
             const float x = p.position.x * std::cos(turn) + p.position.y * std::sin(turn);
             const float y = -p.position.x * std::sin(turn) + p.position.y * std::cos(turn);
             return std::fabs(x) <= 60.01f && std::fabs(y) <= 20.01f;
         }},
        {"fx_quad", [](const Particle& p) { return std::fabs(p.position.x) <= 70.01f && std::fabs(p.position.y) <= 30.01f; }},
        {"fx_circle", [](const Particle& p) { return p.position.length() <= 50.01f; }},
        {"fx_linear_movement", [](const Particle& p) { return p.position.y < 0.0f; }},
        {"fx_gravity", [](const Particle& p) { return p.position.x == 0.0f && p.position.y > 0.0f; }},
        // Turning about the origin keeps the distance the circle gave.
        {"fx_rotate", [](const Particle& p) { return p.position.length() <= 40.01f; }},
        {"fx_rotate_sprite", [](const Particle& p) { return p.position == V(0, 0) && p.angle != 0.0f; }},
        {"fx_graphic_move", [](const Particle& p) { return p.position.length() > 0.0f; }},
        {"fx_gravity_point", [](const Particle& p) { return p.position.length() < 80.0f; }},
        // Facing the motion (up and to a side, so between 180 and 360 degrees) plus 90.
        {"fx_auto_rotate",
         [](const Particle& p) { return p.age < kStep * 1.5f || (p.angle >= 270.0f && p.angle <= 450.0f); }},
    };
    for (const Case& c : cases) {
        // Seeded again for each case, so the draws of one effect do not depend on the cases before
        // it.
        QN::srand(7);
        ParticleFX* fx = create(c.name);
        ASSERT_NE(fx, nullptr) << c.name;
        run(*fx, 0.6f);
        int wrong = 0;
        const int live = forEachLive(*fx, [&](const Particle& p) {
            // Failures are counted instead of reported one by one, so a wrong effect gives one
            // message with its name.
            if (!c.holds(p)) ++wrong;
        });
        // Without this an effect that emitted nothing would pass, since no particle could be
        // wrong.
        EXPECT_GT(live, 5) << c.name;
        EXPECT_EQ(0, wrong) << c.name;
        // Two seconds of emission, one of life: then the effect is over.
        run(*fx, 2.5f);
        // The effect has now run 0.6 + 2.5 = 3.1 s, just past the 3 s it needs to finish.
        EXPECT_TRUE(fx->isDead()) << c.name;
    }
}

TEST_F(DemoEffectsTest, TailEffectGrowsTailsBehindItsParticles) {
    ParticleFX* fx = create("fx_tails");
    ASSERT_NE(fx, nullptr);
    ParticleEmitter* emitter = fx->getEmitters()[0];
    ASSERT_TRUE(emitter->mUseTails);
    ASSERT_TRUE(emitter->getSprite()->hasMesh());
    run(*fx, 1.0f);
    int withTails = 0;
    const int live = forEachLive(*fx, [&](const Particle& p) {
        // Inside the lambda a failed assertion leaves only this call, so the walk goes on with the
        // next particle and the null tail is not read.
        ASSERT_NE(p.tail, nullptr);
        // Young particles have had little time to lay a tail, so only those older than 0.3 s are
        // counted, and more than three of them must have a real one.
        if (p.age > 0.3f && p.tail->getCount() >= 3 && p.tail->getBodyLength() > 10.0f) ++withTails;
        EXPECT_LE(p.tail->getCount(), p.tail->getRingLength());
    });
    EXPECT_GT(live, 5);
    EXPECT_GT(withTails, 3);
}

TEST_F(DemoEffectsTest, PathEffectFollowsItsAnimationLeavingItsSparksBehind) {
    ParticleFX* fx = create("fx_path");
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->getAnimation(), nullptr);
    // The holder's position is overwritten by the animation.
    fx->setPosition(V(10, 10));
    run(*fx, 0.5f);
    EXPECT_NEAR(683.0f, fx->getPosition().x, 1.0f);
    EXPECT_NEAR(284.0f, fx->getPosition().y, 1.0f);
    // Sparks emitted along the top edge stay there.
    int onTop = forEachLive(*fx, [](const Particle& p) {
        EXPECT_NEAR(284.0f, p.position.y, 0.01f);
        // The sparks must lie on the stretch covered in the first half second, x from 483 to 683,
        // with half a unit of slack at the moving end.
        EXPECT_GE(p.position.x, 483.0f);
        EXPECT_LE(p.position.x, 683.5f);
    });
    EXPECT_GT(onTop, 5);
    run(*fx, 1.0f);
    // After 1.5 s in all the holder has left the top edge and is on its way down at x = 883, 100
    // short of the final y of 484.
    EXPECT_NEAR(883.0f, fx->getPosition().x, 1.0f);
    EXPECT_NEAR(384.0f, fx->getPosition().y, 1.0f);
    EXPECT_FALSE(fx->isDead());
    // The animation does not loop: at its end the effect is over, though its emitter loops.
    run(*fx, 0.6f);
    EXPECT_TRUE(fx->isDead());
    // At 2.1 s the animation is over and the holder rests on its last point, so the tolerance
    // drops from 1 to 0.01.
    EXPECT_NEAR(883.0f, fx->getPosition().x, 0.01f);
    EXPECT_NEAR(484.0f, fx->getPosition().y, 0.01f);
}

TEST_F(DemoEffectsTest, AmbientEffectNeverDies) {
    ParticleFX* fx = create("fx_ambient");
    ASSERT_NE(fx, nullptr);
    run(*fx, 1.0f);
    // Half a minute, across several wraps of the emitter's clock.
    for (int i = 0; i < 600; ++i) {
        fx->update(kStep);
        // Checked after each of the 600 steps, so a short gap at a wrap of the clock is caught
        // too; the message gives the total time, up to 31 s.
        ASSERT_FALSE(fx->isDead()) << "after " << 1.0f + (i + 1) * kStep << " s";
        ASSERT_GT(fx->getEmitters()[0]->getLiveCount(), 5) << "after " << 1.0f + (i + 1) * kStep << " s";
    }
    // After 31 s the time is still within 4 s, so the clock wraps and does not simply grow.
    EXPECT_GT(fx->getEmitters()[0]->getTime(), 0.0f);
    EXPECT_LE(fx->getEmitters()[0]->getTime(), 4.0f);
}

}  // namespace
