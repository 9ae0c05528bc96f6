#include "demo_effects.h"

#include <functional>

#include "particles/particle_affectors.h"
#include "particles/particle_emitter_shapes.h"
#include "particles/particle_fx.h"
#include "data_readers/xml_oarchive.h"

namespace fxgen {

namespace {

using QN::Color;
using QN::ParticleEmitter;
using QN::ParticleFX;
using QN::TimedValueInterval;
using V = QN::Vector2<float>;

template <typename T>
TimedValueInterval<T> flat(T value) {
    return TimedValueInterval<T>(1, value, value);
}

// One line from `from` at the start of the axis to `to` at its end.
template <typename T>
TimedValueInterval<T> ramp(T from, T to) {
    TimedValueInterval<T> curve(1, from, to);
    curve.clear();
    curve.addPoint(0, 0, from);
    curve.addPoint(0, 100, to);
    return curve;
}

// How an emitter looks and lives; each effect starts from these and changes a few.
struct Look {
    const char* spriteTable = "spark";
    float rate = 20.0f;
    float life = 1.0f;
    Color from = Color(255, 255, 255, 255);
    Color to = Color(255, 255, 255, 0);
    int maxParticles = 40;
    // Seconds of emission; negative with looped for an endless emitter.
    float emitterLife = 2.0f;
    bool looped = false;
};

template <typename Emitter>
Emitter* emitter(const Look& look) {
    auto* e = new Emitter();
    e->mMinParticlesCount = 0;
    e->mMaxParticlesCount = look.maxParticles;
    e->mEmitRate = flat(look.rate);
    e->mSpriteFileName = "fx_sprites_lua";
    e->mSpriteTableName = look.spriteTable;
    e->mInitialLifeTime = flat(look.life);
    e->mParticleColor = ramp(look.from, look.to);
    e->mInitialScaleX = flat(1.0f);
    e->mInitialScaleY = flat(1.0f);
    e->mEmitterLifeTime = look.emitterLife;
    e->mLooped = look.looped;
    return e;
}

QN::ParticleLinearMovementAffector* linearMovement(V from, V to, float speed) {
    auto* a = new QN::ParticleLinearMovementAffector();
    a->mInitialDirection = QN::ValueRange<V>(from, to);
    a->mInitialVelocity = flat(speed);
    return a;
}

ParticleEmitter* withAffector(QN::ParticleAffector* affector, Look look = Look()) {
    ParticleEmitter* e = emitter<QN::ParticlePointEmitter>(look);
    e->mParticleAffectors.push_back(affector);
    return e;
}

// The demo room's window glow and drifting sparks: a steady box of 80 tinted sparks.
ParticleEmitter* roomBox(Color colour) {
    auto* box = new QN::ParticleBoxEmitter();
    box->mRect = QN::Rect(-20, -20, 20, 20);
    box->mMaxParticlesCount = 80;
    box->mEmitRate = flat(40.0f);
    box->mSpriteFileName = "room_sprites_lua";
    box->mSpriteTableName = "spark";
    box->mInitialLifeTime = flat(1.5f);
    box->mParticleColor = flat(colour);
    box->mInitialScaleX = flat(1.0f);
    box->mInitialScaleY = flat(1.0f);
    box->mEmitterLifeTime = -1.0f;
    box->mLooped = true;
    return box;
}

// The HUD's book, where a journal record is announced, and the short bursts that announce
// it: over within a second, so they never stay over what the player looks at.
const V kBookMiddle(160, 698);
Look bookBurst(float rate, float life, Color from, Color to, float emitterLife) {
    Look look;
    look.rate = rate;
    look.life = life;
    look.from = from;
    look.to = to;
    look.maxParticles = 24;
    look.emitterLife = emitterLife;
    return look;
}

using Builder = std::function<void(ParticleFX&)>;

const std::vector<std::pair<std::string, Builder>>& builders() {
    static const std::vector<std::pair<std::string, Builder>> list = {
        {"room_glow", [](ParticleFX& fx) { fx.addEmitter(roomBox(Color(255, 255, 0, 255))); }},
        {"room_drift",
         [](ParticleFX& fx) {
             ParticleEmitter* box = roomBox(Color(0, 255, 255, 255));
             box->mParticleAffectors.push_back(linearMovement(V(0, -1), V(0, -1), 10.0f));
             fx.addEmitter(box);
         }},
        // The four shapes, particles left where they were placed.
        {"fx_point", [](ParticleFX& fx) { fx.addEmitter(emitter<QN::ParticlePointEmitter>(Look())); }},
        {"fx_box",
         [](ParticleFX& fx) {
             auto* box = emitter<QN::ParticleBoxEmitter>(Look());
             box->mRect = QN::Rect(-60, -20, 60, 20);
             box->mRectAngle = 30.0f;
             fx.addEmitter(box);
         }},
        {"fx_quad",
         [](ParticleFX& fx) {
             auto* quad = emitter<QN::ParticleQuadEmitter>(Look());
             quad->mPointLeftTop = V(-40, -30);
             quad->mPointRightTop = V(40, -30);
             quad->mPointLeftBottom = V(-70, 30);
             quad->mPointRightBottom = V(70, 30);
             fx.addEmitter(quad);
         }},
        {"fx_circle",
         [](ParticleFX& fx) {
             auto* circle = emitter<QN::ParticleCircleEmitter>(Look());
             circle->mRadius = 50.0f;
             fx.addEmitter(circle);
         }},
        // One affector each, on a point emitter.
        {"fx_linear_movement",
         [](ParticleFX& fx) { fx.addEmitter(withAffector(linearMovement(V(-1, -1), V(1, -1), 60.0f))); }},
        {"fx_graphic_move",
         [](ParticleFX& fx) {
             auto* a = new QN::ParticleGraphicMoveAffector();
             a->mAngleGraphic = ramp(0.0f, 180.0f);
             a->mVelocityGraphic = flat(80.0f);
             fx.addEmitter(withAffector(a));
         }},
        {"fx_rotate",
         [](ParticleFX& fx) {
             auto* a = new QN::ParticleRotateAffector();
             a->mInitialAngleVelocity = flat(1.5f);
             a->mInitialRotateCoeffMin = 0.5f;
             a->mInitialRotateCoeffMax = 1.5f;
             auto* circle = emitter<QN::ParticleCircleEmitter>(Look());
             circle->mRadius = 40.0f;
             circle->mParticleAffectors.push_back(a);
             fx.addEmitter(circle);
         }},
        {"fx_rotate_sprite",
         [](ParticleFX& fx) {
             auto* a = new QN::ParticleRotateSpriteAffector();
             a->mInitialMinAngle = 0.0f;
             a->mInitialMaxAngle = 360.0f;
             a->mInitialRotateCoeffMin = 1.0f;
             a->mInitialRotateCoeffMax = 2.0f;
             a->mInitialAngleVelocity = flat(180.0f);
             fx.addEmitter(withAffector(a));
         }},
        {"fx_gravity",
         [](ParticleFX& fx) {
             auto* a = new QN::ParticleGravityAffector();
             a->mForce = flat(100.0f);
             a->mDirection = V(0, 1);
             fx.addEmitter(withAffector(a));
         }},
        {"fx_gravity_point",
         [](ParticleFX& fx) {
             auto* a = new QN::ParticleGravityPointAffector();
             a->mForce = flat(60.0f);
             a->mMaxVelocity = 100.0f;
             auto* circle = emitter<QN::ParticleCircleEmitter>(Look());
             circle->mRadius = 80.0f;
             circle->mParticleAffectors.push_back(a);
             fx.addEmitter(circle);
         }},
        {"fx_auto_rotate",
         [](ParticleFX& fx) {
             auto* a = new QN::ParticleAutoRotateAffector();
             a->mDiffAngle = 90.0f;
             ParticleEmitter* e = withAffector(linearMovement(V(-1, -1), V(1, -1), 60.0f));
             e->mParticleAffectors.push_back(a);
             fx.addEmitter(e);
         }},
        // Streaks flying right, drawn as tails through a meshed sprite.
        {"fx_tails",
         [](ParticleFX& fx) {
             Look look;
             look.spriteTable = "streak";
             look.rate = 10.0f;
             look.life = 1.5f;
             look.maxParticles = 20;
             ParticleEmitter* e = withAffector(linearMovement(V(1, -0.3f), V(1, 0.3f), 120.0f), look);
             e->mUseTails = true;
             QN::ParticleTailSettings& tail = e->getTailSettings();
             tail.mHeadSizeTex = 2;
             tail.mHeadSize = 6;
             tail.mMaxSegments = 12;
             tail.mFadeSpeed = 20.0f;
             tail.mMinDistSegments = 4.0f;
             fx.addEmitter(e);
         }},
        // Sparks left behind in the workspace by a point that its animation carries along.
        {"fx_path",
         [](ParticleFX& fx) {
             Look look;
             look.rate = 30.0f;
             look.emitterLife = -1.0f;
             look.looped = true;
             ParticleEmitter* e = emitter<QN::ParticlePointEmitter>(look);
             e->mGlobalCoords = true;
             fx.addEmitter(e);
             fx.setAnimationFilename("fx_path_lua");
             fx.setLoopedAnimation(false);
         }},
        // Slow motes rising in a wide circle for as long as the effect is held; the clock
        // wraps every four seconds.
        {"fx_ambient",
         [](ParticleFX& fx) {
             Look look;
             look.rate = 15.0f;
             look.life = 2.0f;
             look.from = Color(180, 220, 255, 200);
             look.to = Color(180, 220, 255, 0);
             look.emitterLife = 4.0f;
             look.looped = true;
             auto* circle = emitter<QN::ParticleCircleEmitter>(look);
             circle->mRadius = 120.0f;
             auto* rise = new QN::ParticleGravityAffector();
             rise->mForce = flat(5.0f);
             rise->mDirection = V(0, -1);
             circle->mParticleAffectors.push_back(rise);
             circle->mBlendMode = 2;
             fx.addEmitter(circle);
         }},
        // The burst of warm sparks at a found hidden-object item's middle: half a second
        // of emission each time an item is found, gone before its pieces are.
        {"hos_item_found_sparkle",
         [](ParticleFX& fx) {
             Look look;
             look.rate = 48.0f;
             look.life = 0.6f;
             look.from = Color(255, 230, 150, 255);
             look.to = Color(255, 180, 60, 0);
             look.maxParticles = 24;
             look.emitterLife = 0.5f;
             fx.addEmitter(withAffector(linearMovement(V(-1, -1), V(1, 1), 50.0f), look));
         }},
        // The hint's flash where its first ribbon arrives: a bright, quick burst all round.
        {"hint_flash",
         [](ParticleFX& fx) {
             Look look;
             look.rate = 90.0f;
             look.life = 0.7f;
             look.from = Color(255, 250, 210, 255);
             look.to = Color(255, 200, 90, 0);
             look.maxParticles = 48;
             look.emitterLife = 0.4f;
             ParticleEmitter* e = withAffector(linearMovement(V(-1, -1), V(1, 1), 90.0f), look);
             e->mBlendMode = 2;
             fx.addEmitter(e);
         }},
        // Sparks left behind by each hint ribbon's head: in the workspace, so they stay
        // where the head passed while it flies on.
        {"hint_trail_head",
         [](ParticleFX& fx) {
             Look look;
             look.rate = 40.0f;
             look.life = 0.4f;
             look.from = Color(255, 240, 180, 220);
             look.to = Color(255, 240, 180, 0);
             look.maxParticles = 24;
             look.emitterLife = -1.0f;
             look.looped = true;
             ParticleEmitter* e = emitter<QN::ParticlePointEmitter>(look);
             e->mGlobalCoords = true;
             e->mBlendMode = 2;
             fx.addEmitter(e);
         }},
        // A journal record announced at the HUD's book: a ring of soft light about the book
        // under it, and warm sparks rising from it over it.
        {"notebook_bottom_fx",
         [](ParticleFX& fx) {
             auto* ring = emitter<QN::ParticleCircleEmitter>(
                 bookBurst(60.0f, 0.5f, Color(255, 240, 200, 200), Color(255, 220, 150, 0), 0.3f));
             ring->mRadius = 36.0f;
             ring->mBlendMode = 2;
             fx.addEmitter(ring);
             fx.setPosition(kBookMiddle);
         }},
        {"notebook_top_fx",
         [](ParticleFX& fx) {
             const Look look = bookBurst(50.0f, 0.6f, Color(255, 230, 150, 255), Color(255, 180, 60, 0), 0.4f);
             fx.addEmitter(withAffector(linearMovement(V(-0.5f, -1), V(0.5f, -1), 60.0f), look));
             fx.setPosition(kBookMiddle);
         }},
    };
    return list;
}

}  // namespace

const std::vector<std::string>& effectNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& item : builders()) out.push_back(item.first);
        return out;
    }();
    return names;
}

bool buildEffect(const std::string& name, ParticleFX& fx) {
    for (const auto& item : builders()) {
        if (item.first != name) continue;
        item.second(fx);
        return true;
    }
    return false;
}

std::string writeEffect(const std::string& name) {
    ParticleFX fx;
    if (!buildEffect(name, fx)) return "";
    QN::XmlOArchive out;
    ParticleFX* pointer = &fx;
    out << QN::makeNvp("ParticleFX", &pointer);
    return out.toString();
}

}  // namespace fxgen
