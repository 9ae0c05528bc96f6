// What a found hidden-object item does on screen: its sprite breaks into a grid of pieces
// that fly off sideways toward the item's middle line, shrink and fade out.
#pragma once

#include <cstdint>

#include "foundation/singleton.h"
#include "foundation/vector2.h"

namespace QN {
class Sprite;
}

namespace HOG {

class HOSItemDisapperenceEffectManager : public QN::Singleton<HOSItemDisapperenceEffectManager> {
public:
    static constexpr int32_t kSlotCount = 8;

    HOSItemDisapperenceEffectManager();
    ~HOSItemDisapperenceEffectManager() override;

    // The first free slot's index, or -1 when itemSprite is null or every slot runs.
    // position is the item's world position (its sprite's top-left), pivot its world
    // pivot, rotation its world rotation in degrees.
    int32_t start(const QN::Sprite* itemSprite, const QN::Vector2<float>& position, const QN::Vector2<float>& pivot,
                  float rotation);
    void update(float dt);
    void render();

    // 1: the coarse grid (16 x 16); anything else the fine one (64 x 64).
    void setQuality(int32_t quality) { mQuality = quality; }
    int32_t getQuality() const { return mQuality; }

private:
    int32_t mQuality = 0;
};

}  // namespace HOG
