/*
 * Breaks a found item's picture into a grid of pieces that fly off, shrink and fade, along with a
 * particle effect at the item's centre. start claims a free slot, copies the item's sprite into it
 * and lays out the pieces; update moves them and frees the slot when its time is up; render draws
 * the active slots. The pieces of all slots share one array allocated by the constructor, and each
 * slot keeps one sprite and effect that successive items reuse.
 */
#include "game_state/hos_item_found_effect.h"

#include <algorithm>
#include <cmath>

#include "content_io/file_system.h"
#include "data_readers/xml_data_reader.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "foundation/random.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"

namespace HOG {

namespace {

// Cells along one axis at most. kMaxPieces must be no less than 64 * 64 = 4096, since placePieces
// fills columns * rows entries without checking.
constexpr uint32_t kFineGrid = 64;
constexpr uint32_t kCoarseGrid = 16;
// Pieces nearer the middle line than a random 0..10 units wobble along it.
constexpr float kWobbleSpeed = 64.0f;
constexpr float kWobbleHeight = 50.0f;
// A piece this far from its start shrinks the slot's pieces.
constexpr float kShrinkDistance = 10.0f;

// An item's size along one axis as grid cells: the whole units, at most the grid's.
uint32_t cellsAlong(float size, uint32_t grid) {
    // On a grid of 64, a size of 40.7 gives 40 cells and a size of 200 gives 64. start refuses
    // sizes below 1, so the count is never 0.
    return size >= static_cast<float>(grid) ? grid : static_cast<uint32_t>(size);
}

// The factors reduce to size0 * dt / (life * 1000) per call, until half the first size is reached.
// With size0 10, life 1 and dt 0.02 one call takes off only 0.0002, but movePieces calls this for
// every piece that has gone far enough, all on the slot's shared size: 4096 such pieces take off
// about 0.8 in one update.
void shrinkAxis(float& size, float size0, float life, float dt) {
    if (size > size0 * 0.5f) size -= size0 / (life * 0.5f * 10000.0f) * 5.0f * dt;
}

}  // namespace

HOSItemDisapperenceEffectManager::HOSItemDisapperenceEffectManager()
    : mPieces(new Piece[static_cast<size_t>(kSlotCount) * kMaxPieces]) {
    // Must come before the loop, as createSlotEffect reads the file name set here.
    loadConfig();
    auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr();
    // Remembered for the destructor, which deletes sprites made with new but hands managed ones
    // back to their manager.
    mSpritesManaged = sprites != nullptr;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        Slot& slot = mSlots[i];
        // Slot i uses the block starting at i * kMaxPieces. The slot only points into it; mPieces
        // owns the memory.
        slot.pieces = mPieces.get() + static_cast<size_t>(i) * kMaxPieces;
        if (sprites != nullptr) {
            slot.sprite = sprites->createSprite(static_cast<QN::Texture*>(nullptr));
        } else {
            slot.sprite = new QN::Sprite();
            slot.sprite->initWithTexture(nullptr);
        }
        slot.effect = createSlotEffect();
    }
}

HOSItemDisapperenceEffectManager::~HOSItemDisapperenceEffectManager() {
    auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr();
    QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr();
    for (Slot& slot : mSlots) {
        // A sprite or effect whose manager is gone went with it.
        if (!mSpritesManaged) {
            delete slot.sprite;
        } else if (sprites != nullptr) {
            sprites->releaseSprite(slot.sprite);
        }
        slot.sprite = nullptr;
        if (particles != nullptr && slot.effect != nullptr) particles->releaseEffect(slot.effect);
        slot.effect = nullptr;
    }
}

void HOSItemDisapperenceEffectManager::loadConfig() {
    QN::XmlDataReader reader;
    if (!reader.load("hos_item_disapperence_effect_manager_xml", "default") || !reader.openTable("Config")) return;
    std::string name;
    // Read into a local first, so the member keeps its earlier value when the entry is missing.
    if (reader.getString("ParticleFXFilename", &name)) mParticleFXFilename = name;
    reader.getKept("WindPower", &mWindPower);
}

QN::ParticleFX* HOSItemDisapperenceEffectManager::createSlotEffect() const {
    QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr();
    QN::FileSystem* files = QN::FileSystem::getInstancePtr();
    // A null effect is a normal outcome: the code tests for it at each use, and the pieces fly
    // without particles.
    if (mParticleFXFilename.empty() || particles == nullptr || files == nullptr ||
        !files->hasFile("default", mParticleFXFilename.c_str())) {
        return nullptr;
    }
    QN::ParticleFX* effect = particles->createEffect(mParticleFXFilename, false);
    // It stands still until an item is found.
    if (effect != nullptr) effect->setStarted(false);
    return effect;
}

int32_t HOSItemDisapperenceEffectManager::start(const QN::Sprite* itemSprite, const QN::Vector2<float>& position,
                                                const QN::Vector2<float>& pivot, float rotation) {
    if (itemSprite == nullptr) return -1;
    const QN::Vector2<float> itemSize = itemSprite->getSize();
    // Less than a unit gives no cell to divide by (NaN included).
    if (!(itemSize.x >= 1.0f) || !(itemSize.y >= 1.0f)) return -1;
    int32_t index = 0;
    while (index < kSlotCount && mSlots[index].active != 0) ++index;
    // With all slots busy the new item gets no effect; a running one is not cut short.
    if (index == kSlotCount) return -1;

    Slot& slot = mSlots[index];
    // Quality 1 limits an item to 16 * 16 = 256 pieces instead of 4096.
    const uint32_t grid = mQuality == 1 ? kCoarseGrid : kFineGrid;
    slot.columns = cellsAlong(itemSize.x, grid);
    slot.rows = cellsAlong(itemSize.y, grid);
    slot.itemSize = itemSize;
    // The position is the item's unrotated top-left corner. Position (100, 100) and size (40, 20)
    // give (120, 110), which is then turned about the same pivot as the pieces, so the centre
    // stays in their middle.
    slot.centre = position + itemSize * 0.5f;
    slot.centre.rotate(rotation, pivot);
    // The copy comes before the scale and rotation centre are reset, so that it cannot undo those
    // settings.
    slot.sprite->copyFrom(*itemSprite);
    // Each piece is placed by its own rotated corner, so it turns about that corner and at
    // the item's drawn size, and the pieces at rest tile the item.
    slot.sprite->setScale(QN::Vector2<float>(1.0f, 1.0f));
    slot.sprite->setRotationCenter(QN::Vector2<float>());
    // A 100 by 30 item on the fine grid has 64 columns and 30 rows, so each piece measures 1.5625
    // by 1.
    slot.pieceSize =
        QN::Vector2<float>(itemSize.x / static_cast<float>(slot.columns), itemSize.y / static_cast<float>(slot.rows));
    slot.pieceSize0 = slot.pieceSize;
    slot.active = 1;
    slot.time = 0.0f;
    slot.duration = kDuration;
    if (slot.effect != nullptr) {
        slot.effect->restart();
        slot.effect->setPosition(slot.centre);
    }
    // Called once the grid, item size, sprite and centre are set, because the layout reads all of
    // them.
    placePieces(slot, position, pivot, rotation);
    return index;
}

void HOSItemDisapperenceEffectManager::placePieces(Slot& slot, const QN::Vector2<float>& position,
                                                   const QN::Vector2<float>& pivot, float rotation) {
    const QN::Rect frame = slot.sprite->getFrameRect(0);
    const float frameWidth = frame.getWidth();
    const float frameHeight = frame.getHeight();
    const float columns = static_cast<float>(slot.columns);
    const float rows = static_cast<float>(slot.rows);
    const QN::Vector2<float> texels(frameWidth / columns, frameHeight / rows);
    for (uint32_t i = 0; i < slot.rows; ++i) {
        const float v = static_cast<float>(i) / rows;
        // Top-right pieces go first, bottom-left last; one row has no row term.
        const float rowTerm = slot.rows > 1 ? static_cast<float>(i) / (rows - 1.0f) : 0.0f;
        for (uint32_t j = 0; j < slot.columns; ++j) {
            const float u = static_cast<float>(j) / columns;
            Piece& piece = slot.pieces[i * slot.columns + j];
            const QN::Vector2<float> corner(frame.left + u * frameWidth, frame.top + v * frameHeight);
            piece.texRect = QN::Rect(corner, corner + texels);
            piece.position = position + QN::Vector2<float>(u * slot.itemSize.x, v * slot.itemSize.y);
            piece.position.rotate(rotation, pivot);
            piece.start = piece.position;
            piece.angle = rotation;
            // The delay grows from 0 at the top right and stays below 1. With 4 columns and 3
            // rows, the top-left piece waits 0.75 * 0.5 = 0.375 and the bottom-left one (1 + 0.75)
            // * 0.5 = 0.875.
            piece.delay = (rowTerm + static_cast<float>(slot.columns - j - 1) / columns) * 0.5f;
            // The pieces set off to the right at varied speeds. The vertical speed below would
            // bring a piece to the middle line in half of kDuration: one that starts 40 units away
            // gets 80 / kDuration.
            piece.velocity.x = QN::randomUnit() * 126.0f + 256.0f;
            // Toward the middle line: down above it, up below it.
            piece.velocity.y = (slot.centre.y - piece.start.y) * 2.0f / kDuration;
            piece.age = 0.0f;
            piece.life = kDuration;
            piece.colour = QN::Color(255, 255, 255, 255);
        }
    }
}

void HOSItemDisapperenceEffectManager::update(float dt) {
    for (Slot& slot : mSlots) {
        if (slot.active == 0) continue;
        slot.time += dt;
        if (slot.time > slot.duration) {
            // The slot can be claimed again from here on. Its sprite object is kept for the next
            // item and gives up only its textures.
            slot.active = 0;
            slot.sprite->releaseTextures();
        } else {
            movePieces(slot, dt);
        }
        if (slot.effect != nullptr) {
            slot.effect->update(dt);
            if (slot.active == 0) slot.effect->setStarted(false);
        }
    }
}

void HOSItemDisapperenceEffectManager::movePieces(Slot& slot, float dt) {
    const uint32_t count = slot.columns * slot.rows;
    const float middle = slot.centre.y;
    for (uint32_t n = 0; n < count; ++n) {
        Piece& piece = slot.pieces[n];
        piece.delay -= dt;
        // Age runs during the delay too, while the colour changes only once the piece moves. A
        // piece delayed by a quarter of its life therefore drops to an opacity of about 0.7 on its
        // first move.
        piece.age += dt;
        if (!(piece.delay < 0.0f)) continue;
        const float distance = std::fabs(piece.position.y - middle);
        const float reach = QN::randomUnit() * 100.0f * 10.0f / 100.0f;
        // The reach is drawn again for each piece on each update, so pieces switch to the wobble
        // at scattered moments. The new velocity then stays, as nothing restores the first one,
        // and its vertical part depends on x, so pieces in different columns move differently.
        if (!(distance > reach)) {
            piece.velocity = QN::Vector2<float>(kWobbleSpeed, kWobbleHeight * std::sin(3.14f * piece.position.x));
        }
        piece.position += piece.velocity * dt;
        if (std::fabs(piece.position.x - piece.start.x) > kShrinkDistance) {
            shrinkAxis(slot.pieceSize.x, slot.pieceSize0.x, piece.life, dt);
            shrinkAxis(slot.pieceSize.y, slot.pieceSize0.y, piece.life, dt);
        }
        // The factor 1.2 makes a piece fully transparent at about 83 percent of its life, before
        // the slot ends; min keeps the opacity from going below 0.
        const float opacity = 1.0f - std::min(piece.age * 1.2f / piece.life, 1.0f);
        piece.colour.set(1.0f, 1.0f, 1.0f, opacity);
    }
}

void HOSItemDisapperenceEffectManager::render() {
    for (Slot& slot : mSlots) {
        if (slot.active == 0) continue;
        // The pieces are drawn first, so the particles come after them.
        renderPieces(slot);
        if (slot.effect != nullptr) slot.effect->render();
    }
}

void HOSItemDisapperenceEffectManager::renderPieces(Slot& slot) {
    // One sprite drawn once per piece: every quad goes into the render system's open batch.
    // The size is the same for every piece of a slot.
    QN::Sprite& sprite = *slot.sprite;
    sprite.setSize(slot.pieceSize);
    const uint32_t count = slot.columns * slot.rows;
    for (uint32_t n = 0; n < count; ++n) {
        const Piece& piece = slot.pieces[n];
        // The angle is still the item's rotation from start, since movePieces does not turn the
        // pieces. All four values are set for each piece because the one sprite still carries
        // those of the piece before.
        sprite.setAngle(piece.angle);
        sprite.setPosition(piece.position);
        sprite.setColor(piece.colour);
        sprite.setFrameRect(piece.texRect, 0, true);
        sprite.render();
    }
}

}  // namespace HOG
