// What a found hidden-object item does on screen: its sprite breaks into a grid of pieces
// that fly off sideways toward the item's middle line, shrink and fade out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/color.h"
#include "foundation/rect.h"
#include "foundation/singleton.h"
#include "foundation/vector2.h"

namespace QN {
class ParticleFX;
class Sprite;
}  // namespace QN

namespace HOG {

class HOSItemDisapperenceEffectManager : public QN::Singleton<HOSItemDisapperenceEffectManager> {
public:
    static constexpr int32_t kSlotCount = 8;
    static constexpr uint32_t kMaxPieces = 4096;
    static constexpr float kDuration = 1.7f;

    struct Piece {
        QN::Vector2<float> position;
        // The piece's part of the sprite's frame 0, in texels.
        QN::Rect texRect;
        float delay = 0.0f;
        QN::Vector2<float> velocity;
        QN::Vector2<float> start;
        float age = 0.0f;
        float life = 0.0f;
        QN::Color colour;
        float angle = 0.0f;
    };

    struct Slot {
        // kMaxPieces of them, row-major; only columns x rows are used.
        Piece* pieces = nullptr;
        // A copy of the found item's sprite while the slot runs.
        QN::Sprite* sprite = nullptr;
        uint8_t active = 0;
        float time = 0.0f;
        float duration = 0.0f;
        QN::Vector2<float> pieceSize;
        QN::Vector2<float> pieceSize0;
        uint32_t columns = 0;
        uint32_t rows = 0;
        QN::Vector2<float> centre;
        QN::Vector2<float> itemSize;
        QN::ParticleFX* effect = nullptr;
    };

    // Reads "hos_item_disapperence_effect_manager_xml", then makes every slot's sprite and,
    // when the configuration names an effect file that exists, its effect.
    HOSItemDisapperenceEffectManager();
    ~HOSItemDisapperenceEffectManager() override;
    HOSItemDisapperenceEffectManager(const HOSItemDisapperenceEffectManager&) = delete;
    HOSItemDisapperenceEffectManager& operator=(const HOSItemDisapperenceEffectManager&) = delete;

    // The first free slot's index, or -1 when itemSprite is null, narrower or shorter than
    // one unit, or every slot runs. position is the item's world position (its sprite's
    // top-left), pivot its world pivot, rotation its world rotation in degrees.
    int32_t start(const QN::Sprite* itemSprite, const QN::Vector2<float>& position, const QN::Vector2<float>& pivot,
                  float rotation);
    void update(float dt);
    // The running slots' pieces, each slot followed by its effect.
    void render();

    // 1: the coarse grid (16 x 16); anything else the fine one (64 x 64).
    void setQuality(int32_t quality) { mQuality = quality; }
    int32_t getQuality() const { return mQuality; }

    const Slot& getSlot(int32_t index) const { return mSlots[index]; }
    const std::string& getParticleFXFilename() const { return mParticleFXFilename; }
    float getWindPower() const { return mWindPower; }

private:
    void loadConfig();
    QN::ParticleFX* createSlotEffect() const;
    void placePieces(Slot& slot, const QN::Vector2<float>& position, const QN::Vector2<float>& pivot, float rotation);
    void movePieces(Slot& slot, float dt);
    void renderPieces(Slot& slot);

    Slot mSlots[kSlotCount];
    std::unique_ptr<Piece[]> mPieces;
    std::string mParticleFXFilename;
    // Read, kept, used by no rule.
    float mWindPower = 512.0f;
    int32_t mQuality = 0;
    // Whether the slot sprites are the sprite manager's (it was there at construction).
    bool mSpritesManaged = false;
};

}  // namespace HOG
