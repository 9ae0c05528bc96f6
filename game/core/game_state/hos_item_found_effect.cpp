#include "game_state/hos_item_found_effect.h"

namespace HOG {

HOSItemDisapperenceEffectManager::HOSItemDisapperenceEffectManager() = default;

HOSItemDisapperenceEffectManager::~HOSItemDisapperenceEffectManager() = default;

int32_t HOSItemDisapperenceEffectManager::start(const QN::Sprite*, const QN::Vector2<float>&,
                                                const QN::Vector2<float>&, float) {
    return -1;
}

void HOSItemDisapperenceEffectManager::update(float) {}

void HOSItemDisapperenceEffectManager::render() {}

}  // namespace HOG
