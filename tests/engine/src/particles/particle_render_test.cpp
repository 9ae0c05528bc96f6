// One effect drawn on the offscreen device (16 x 16 workspace and window).
#include <gtest/gtest.h>

#include "particles/particle_emitter_shapes.h"
#include "particles/particle_fx.h"
#include "render_system_fixture.h"

namespace {

QN::TimedValueInterval<float> flat(float value) { return QN::TimedValueInterval<float>(1, value, value); }

class ParticleRenderTest : public rendertest::RenderSystemFixture {
protected:
    void SetUp() override {
        RenderSystemFixture::SetUp();
        if (IsSkipped()) return;
        createRenderSystem();
        usePointFiltering();
        mWhite = makeTexture(2, 2, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
    }

    // A point emitter with one long-lived red particle, its effect at (8, 8).
    void build(QN::ParticleFX& fx, const QN::Vector2<float>& emitterPosition) {
        auto* point = new QN::ParticlePointEmitter();
        point->mEmitRate = flat(100.0f);
        point->mInitialLifeTime = flat(100.0f);
        point->mInitialScaleX = flat(1.0f);
        point->mInitialScaleY = flat(1.0f);
        point->mParticleColor =
            QN::TimedValueInterval<QN::Color>(1, QN::Color(255, 0, 0, 255), QN::Color(255, 0, 0, 255));
        point->mMaxParticlesCount = 1;
        point->mEmitterLifeTime = -1.0f;
        point->mLooped = true;
        point->mPosition = emitterPosition;
        point->setSprite(mSprites->createSprite(mWhite));
        fx.addEmitter(point);
        fx.init();
        fx.setPosition(QN::Vector2<float>(8, 8));
        fx.update(0.05f);
        ASSERT_EQ(1, point->getLiveCount());
    }

    void draw(QN::ParticleFX& fx) {
        mRender->beginFrame();
        fx.render();
        mRender->flush();
        mRender->endScene();
    }

    QN::Texture* mWhite = nullptr;
};

TEST_F(ParticleRenderTest, ParticleIsCentredOnItsPositionInItsColour) {
    QN::ParticleFX fx;
    build(fx, QN::Vector2<float>(0, 0));
    draw(fx);
    // 2 x 2 sprite centred on (8, 8).
    EXPECT_EQ(0xFF0000u, pixel(7, 7));
    EXPECT_EQ(0xFF0000u, pixel(8, 8));
    EXPECT_EQ(0u, pixel(6, 6));
    EXPECT_EQ(0u, pixel(9, 9));
}

TEST_F(ParticleRenderTest, PointEmitterParticleSitsAtTheEffectPositionPlusTheEmitterPosition) {
    QN::ParticleFX fx;
    build(fx, QN::Vector2<float>(3, 2));
    draw(fx);
    EXPECT_EQ(0xFF0000u, pixel(11, 10));
    EXPECT_EQ(0u, pixel(8, 8));
}

TEST_F(ParticleRenderTest, EffectAlphaFadesTheParticles) {
    QN::ParticleFX fx;
    build(fx, QN::Vector2<float>(0, 0));
    fx.setAlpha(0.0f);
    draw(fx);
    EXPECT_EQ(0u, pixel(8, 8));
    fx.setAlpha(4.0f);  // Clamped to opaque, not wrapped to a faint value.
    draw(fx);
    EXPECT_EQ(0xFF0000u, pixel(8, 8));
}

}  // namespace
