#pragma once

#include "ui/ui_widget.h"

namespace QN {

class ParticleFX;

// A particle effect in the widget tree, following the widget's alpha and position. The
// effect comes from the particle system and goes back to it with the widget.
class UIParticleFX : public UIWidget {
public:
    // A null effect (its file is missing) leaves a widget that updates and draws nothing.
    UIParticleFX(const std::string& name, ParticleFX* effect, UIWidget* parent);
    ~UIParticleFX() override;

    int getType() const override { return kTypeParticleFX; }
    void onUpdate(float dt) override;
    void onRender() override;

    ParticleFX* getEffect() const { return mEffect; }

private:
    ParticleFX* mEffect;
};

}  // namespace QN
