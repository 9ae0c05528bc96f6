#include "ingame_ui/hint_panel.h"

#include "ingame_ui/hint_ribbons.h"

namespace HOG {

HintPanel::HintPanel(InGameUIHost* host, HintWorld* world) : mHost(host), mWorld(world) {}

HintPanel::~HintPanel() = default;

void HintPanel::loadConfig() {}
void HintPanel::update(float) {}
void HintPanel::onMessage(const GameMessage&) {}
void HintPanel::onMarkerFinished(SG::Marker*) {}
void HintPanel::render() {}
bool HintPanel::isSkipMode() { return false; }
void HintPanel::hintBtnClicked() {}
void HintPanel::mapBtnClicked() {}
void HintPanel::backBtnClicked() {}
int HintPanel::aimAtTarget(QN::Vector2<float>&, const HintInfo&, QN::Vector2<float>&) { return 0; }
void HintPanel::setWorld(HintWorld* world) { mWorld = world; }
void HintPanel::resetCharge() {}

}  // namespace HOG
