// One effect drawn on the offscreen device (16 x 16 workspace and window).
#include <gtest/gtest.h>

#include "particles/particle_affectors.h"
#include "particles/particle_emitter_shapes.h"
#include "particles/particle_fx.h"
#include "render_system_fixture.h"
#include "texture_fixture.h"

namespace {

QN::TimedValueInterval<float> flat(float value) { return QN::TimedValueInterval<float>(1, value, value); }

class ParticleRenderTest : public rendertest::PointFilteredRenderFixture {
protected:
    void makeTextures() override { mWhite = makeTexture(2, 2, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}); }

    // A point emitter of one long-lived red particle, emitted at once.
    static QN::ParticlePointEmitter* redPoint() {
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
        return point;
    }

    // redPoint's particle drawn with a 2 x 2 white sprite, its effect at (8, 8).
    void build(QN::ParticleFX& fx, const QN::Vector2<float>& emitterPosition) {
        QN::ParticlePointEmitter* point = redPoint();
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

// A tail drawn through a one-cell meshed sprite from a sprite file: the particle flies
// right along y = 8 from x = 2; its ribbon, 4 high (the frame is 2 high, the tail spreads
// that far to each side), lies behind it and nowhere else.
TEST_F(ParticleRenderTest, TailIsARibbonBehindTheParticle) {
    mTextures->createTexture(new RawImage(1, 1, QN::PF_RGBA, std::vector<uint8_t>(4, 0xFF)), "white_png", "default");
    mTextures->uploadTextures();
    mFiles.add("/streak.lua", "streak = { Image0 = 'white_png', Size = { 4, 2 }, Mesh = { sizeX = 1, sizeY = 1 } }",
               "streak_lua");
    QN::ParticleFX fx;
    QN::ParticlePointEmitter* point = redPoint();
    point->mSpriteFileName = "streak_lua";
    point->mSpriteTableName = "streak";
    point->mUseTails = true;
    QN::ParticleTailSettings& tail = point->getTailSettings();
    tail.mHeadSize = 2;
    tail.mHeadSizeTex = 1;
    tail.mMaxSegments = 8;
    tail.mMinDistSegments = 1.0f;
    auto* move = new QN::ParticleLinearMovementAffector();
    move->mInitialDirection = QN::ValueRange<QN::Vector2<float>>(QN::Vector2<float>(1, 0), QN::Vector2<float>(1, 0));
    move->mInitialVelocity = flat(40.0f);
    point->mParticleAffectors.push_back(move);
    // A turned particle: its angle must not turn the ribbon, whose corners already lie
    // along the path.
    auto* turn = new QN::ParticleRotateSpriteAffector();
    turn->mInitialMinAngle = 45.0f;
    turn->mInitialMaxAngle = 45.0f;
    turn->mInitialRotateCoeffMin = 1.0f;
    turn->mInitialRotateCoeffMax = 1.0f;
    turn->mInitialAngleVelocity = flat(0.0f);
    point->mParticleAffectors.push_back(turn);
    fx.addEmitter(point);
    fx.init();
    ASSERT_TRUE(point->getSprite()->hasMesh());
    fx.setPosition(QN::Vector2<float>(2, 8));
    // A quarter of a second at 40 per second: the particle reaches x = 12.
    for (int i = 0; i < 25; ++i) fx.update(0.01f);
    ASSERT_EQ(1, point->getLiveCount());
    ASSERT_GE(point->getParticle(0).tail->getCount(), 3);
    ASSERT_FLOAT_EQ(45.0f, point->getParticle(0).angle);
    draw(fx);
    for (int x : {4, 7, 10}) {
        for (int y : {7, 8}) EXPECT_EQ(0xFF0000u, pixel(x, y)) << "on the ribbon at " << x << "," << y;
        for (int y : {3, 12}) EXPECT_EQ(0u, pixel(x, y)) << "beside the ribbon at " << x << "," << y;
    }
    EXPECT_EQ(0u, pixel(15, 8)) << "ahead of the particle";
    EXPECT_EQ(0u, pixel(0, 8)) << "behind where it started";
}

}  // namespace
