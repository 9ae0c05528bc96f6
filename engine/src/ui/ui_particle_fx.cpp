#include "ui/ui_particle_fx.h"

#include "particles/particle_fx.h"
#include "particles/particle_system.h"

namespace QN {

namespace {

// Below this the effect is invisible anyway, so it is not drawn.
constexpr float kMinDrawnAlpha = 0.01f;

}  // namespace

UIParticleFX::UIParticleFX(const std::string& name, ParticleFX* effect, UIWidget* parent)
    : UIWidget(name, parent), mEffect(effect) {}

UIParticleFX::~UIParticleFX() {
    // Once the particle system is gone it has deleted its live effects itself.
    if (mEffect == nullptr) return;
    if (ParticleSystem* system = ParticleSystem::getInstancePtr()) system->releaseEffect(mEffect);
}

void UIParticleFX::onUpdate(float dt) {
    if (mEffect != nullptr && mAlpha > 0.0f) mEffect->update(dt);
}

void UIParticleFX::onRender() {
    if (mEffect == nullptr || mAlpha <= kMinDrawnAlpha) return;
    mEffect->setAlpha(mColor.getAlphaF() * mAlpha);
    mEffect->setPosition(getAbsolutePosition());
    mEffect->render();
}

}  // namespace QN
