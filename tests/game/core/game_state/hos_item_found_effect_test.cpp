// The item-found effect: the grid by quality, where pieces start, their delays and
// velocities, how they move, shrink and fade, the slots' 1.7 s, the configuration and the
// slot effects; then the pieces drawn on the offscreen device.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "allocation_watch.h"
#include "data_readers/xml_oarchive.h"
#include "drawing/render_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "foundation/object_factory.h"
#include "foundation/random.h"
#include "game_state/hos_item_found_effect.h"
#include "particles/particle_emitter_shapes.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "render_system_fixture.h"
#include "xml_test_files.h"

namespace {

using HOG::HOSItemDisapperenceEffectManager;
using Manager = HOSItemDisapperenceEffectManager;
using Piece = Manager::Piece;
using Slot = Manager::Slot;
using V2 = QN::Vector2<float>;

// The configuration test adds its document under this name before it builds a manager, because the
// values are read back straight after construction.
constexpr char kConfigName[] = "hos_item_disapperence_effect_manager_xml";

// An item sprite without a texture (frame 0 is 32 x 32 texels) of the given size.
std::unique_ptr<QN::Sprite> itemOfSize(float width, float height) {
    auto sprite = std::make_unique<QN::Sprite>();
    // A null texture is enough here: the tests that use this item look at grids, times and
    // positions, and draw nothing.
    sprite->initWithTexture(nullptr);
    sprite->setSize(V2(width, height));
    return sprite;
}

// The pieces lie row by row with the slot's own column count as the stride, not the 64 of the
// widest grid. In a 40-column slot, row 1, column 2 is piece 42. Nothing is checked, so row and
// column must be inside the slot's present grid.
const Piece& pieceAt(const Slot& slot, uint32_t row, uint32_t column) {
    return slot.pieces[row * slot.columns + column];
}

// The environment is a member so that it stands before a test body builds its first manager, which
// reads its configuration while being constructed. googletest makes a new fixture object per test,
// so files added by one test go with it.
class HosItemFoundEffectTest : public ::testing::Test {
protected:
    xmltest::XmlEnvironment mEnv;
};

// The fine grid has one piece per whole unit up to 64 a side, the coarse one up to 16. The
// fraction cut off in counting is spread over the pieces instead of lost: 64.9 x 2.5 gives 64 x 2
// pieces of about 1.014 x 1.25 units.
TEST_F(HosItemFoundEffectTest, GridByQualityAndEachPiecesShareOfTheFrame) {
    struct Case {
        float width, height;
        int32_t quality;
        uint32_t columns, rows;
    };
    const Case cases[] = {
        {40, 10, 0, 40, 10},
        {40, 10, 1, 16, 10},
        {100, 100, 0, 64, 64},
        {100, 100, 1, 16, 16},
        // Any quality but 1 is the fine grid; sizes are truncated to whole units.
        {40, 10, 2, 40, 10},
        {64.9f, 2.5f, 0, 64, 2},
        {1, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " quality " << c.quality);
        // A new manager for the case has its slots free, so the start must return 0 and slot 0 can
        // be read below.
        Manager effects;
        effects.setQuality(c.quality);
        auto item = itemOfSize(c.width, c.height);
        ASSERT_EQ(effects.start(item.get(), V2(10, 20), V2(), 0.0f), 0);
        const Slot& slot = effects.getSlot(0);
        EXPECT_EQ(slot.columns, c.columns);
        EXPECT_EQ(slot.rows, c.rows);
        EXPECT_FLOAT_EQ(slot.pieceSize0.x, c.width / static_cast<float>(c.columns));
        EXPECT_FLOAT_EQ(slot.pieceSize0.y, c.height / static_cast<float>(c.rows));
        // Two sizes are kept: pieceSize0 stays as the start made it, while pieceSize shrinks as
        // the pieces fly. They agree only at first.
        EXPECT_EQ(slot.pieceSize, slot.pieceSize0);
        EXPECT_FLOAT_EQ(slot.duration, 1.7f);
        // The pieces' texel rectangles cover the 32 x 32 frame exactly.
        const Piece& first = pieceAt(slot, 0, 0);
        // The last piece shows whether the shares add up to the whole item. At 100 units and 16
        // columns a piece is 6.25 wide, so the last one begins at 10 + 100 - 6.25 = 103.75.
        const Piece& last = pieceAt(slot, c.rows - 1, c.columns - 1);
        EXPECT_FLOAT_EQ(first.texRect.left, 0.0f);
        EXPECT_FLOAT_EQ(first.texRect.top, 0.0f);
        EXPECT_FLOAT_EQ(first.texRect.getWidth(), 32.0f / static_cast<float>(c.columns));
        EXPECT_FLOAT_EQ(first.texRect.getHeight(), 32.0f / static_cast<float>(c.rows));
        EXPECT_NEAR(last.texRect.right, 32.0f, 1e-4f);
        EXPECT_NEAR(last.texRect.bottom, 32.0f, 1e-4f);
        EXPECT_NEAR(last.position.x, 10.0f + c.width - slot.pieceSize0.x, 1e-4f);
        EXPECT_NEAR(last.position.y, 20.0f + c.height - slot.pieceSize0.y, 1e-4f);
        EXPECT_EQ(last.colour.argb, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(last.life, 1.7f);
    }
}

// A side under one unit truncates to no columns or no rows, and the piece size is a division by
// those counts, so such items are turned away with -1. Negative and NaN sides are refused as well.
TEST_F(HosItemFoundEffectTest, RefusesNoSpriteAndItemsWithoutAWholeUnit) {
    Manager effects;
    EXPECT_EQ(effects.start(nullptr, V2(), V2(), 0.0f), -1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const V2 sizes[] = {{0, 10}, {10, 0}, {0.99f, 10}, {10, 0.5f}, {-5, 10}, {nan, 10}, {10, nan}};
    for (const V2& size : sizes) {
        auto item = itemOfSize(size.x, size.y);
        EXPECT_EQ(effects.start(item.get(), V2(), V2(), 0.0f), -1) << size.x << " x " << size.y;
    }
    // A refused start must not use up a slot; the smallest item that is accepted, 1 x 1, then
    // still gets slot 0.
    for (int32_t i = 0; i < Manager::kSlotCount; ++i) EXPECT_EQ(effects.getSlot(i).active, 0) << i;
    auto item = itemOfSize(1, 1);
    EXPECT_EQ(effects.start(item.get(), V2(), V2(), 0.0f), 0);
}

// The delay is half the sum of a row term and a column term. For 40 x 10 the bottom-left piece
// waits (1 + 39/40) * 0.5 = 0.9875 s, and for 40 x 1 the left-hand piece waits 0.4875 s.
TEST_F(HosItemFoundEffectTest, DelaysGoFromTopRightToBottomLeftAndOneRowOrColumnStaysFinite) {
    struct Case {
        float width, height;
    };
    const Case cases[] = {{40, 10}, {40, 1}, {1, 10}, {1, 1}, {100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Manager effects;
        auto item = itemOfSize(c.width, c.height);
        ASSERT_EQ(effects.start(item.get(), V2(), V2(), 0.0f), 0);
        const Slot& slot = effects.getSlot(0);
        const float columns = static_cast<float>(slot.columns);
        float highest = 0.0f;
        for (uint32_t i = 0; i < slot.rows; ++i) {
            for (uint32_t j = 0; j < slot.columns; ++j) {
                // The row term divides by rows - 1, which for a single row would be 0/0 and give
                // NaN. A piece with a NaN delay would never compare as due, so one row counts as
                // 0.
                const float rowTerm = slot.rows > 1 ? static_cast<float>(i) / static_cast<float>(slot.rows - 1) : 0.0f;
                // The column term divides by the full column count, so it needs no special case
                // for one column, and it stays just under 1 where the row term reaches 1.
                const float expected = (rowTerm + static_cast<float>(slot.columns - j - 1) / columns) * 0.5f;
                const float delay = pieceAt(slot, i, j).delay;
                ASSERT_TRUE(std::isfinite(delay)) << i << "," << j;
                ASSERT_FLOAT_EQ(delay, expected) << i << "," << j;
                highest = std::max(highest, delay);
            }
        }
        EXPECT_EQ(pieceAt(slot, 0, slot.columns - 1).delay, 0.0f);
        // Exact equality holds for 1 x 1 too, where the two corners are the same piece and the
        // highest delay is 0.
        EXPECT_EQ(pieceAt(slot, slot.rows - 1, 0).delay, highest);
    }
}

TEST_F(HosItemFoundEffectTest, PiecesTileTheItemTurnedAboutThePivot) {
    Manager effects;
    auto item = itemOfSize(40, 20);
    // A quarter turn about (0, 0): (x, y) goes to (-y, x).
    ASSERT_EQ(effects.start(item.get(), V2(100, 50), V2(0, 0), 90.0f), 0);
    const Slot& slot = effects.getSlot(0);
    // The unturned middle is (100 + 20, 50 + 10) = (120, 60), which the quarter turn takes to
    // (-60, 120).
    EXPECT_NEAR(slot.centre.x, -60.0f, 1e-3f);
    EXPECT_NEAR(slot.centre.y, 120.0f, 1e-3f);
    // The item's size is kept unturned; the turn shows only in the positions, the centre and the
    // angle of the pieces.
    EXPECT_EQ(slot.itemSize, V2(40, 20));
    // Three corners and one inner piece. Piece (7, 13) has its unturned top-left corner at (113,
    // 57) and so must start at (-57, 113).
    for (const auto& [row, column] : {std::pair<uint32_t, uint32_t>{0, 0}, {0, 39}, {19, 0}, {7, 13}}) {
        const Piece& piece = pieceAt(slot, row, column);
        const V2 unturned(100.0f + static_cast<float>(column), 50.0f + static_cast<float>(row));
        EXPECT_NEAR(piece.position.x, -unturned.y, 1e-3f) << row << "," << column;
        EXPECT_NEAR(piece.position.y, unturned.x, 1e-3f) << row << "," << column;
        EXPECT_EQ(piece.start, piece.position);
        EXPECT_FLOAT_EQ(piece.angle, 90.0f);
    }
}

TEST_F(HosItemFoundEffectTest, VelocitiesComeFromTheEngineGeneratorTowardTheMiddleLine) {
    Manager effects;
    auto item = itemOfSize(20, 30);
    // Seeded after the manager and the item are made, so that the draws made by the start are the
    // first of the sequence.
    QN::srand(7);
    ASSERT_EQ(effects.start(item.get(), V2(5, 5), V2(), 0.0f), 0);
    const Slot& slot = effects.getSlot(0);
    // The same sequence again: one draw per piece, in row-major order.
    QN::srand(7);
    for (uint32_t n = 0; n < slot.columns * slot.rows; ++n) {
        const Piece& piece = slot.pieces[n];
        // The draw is scaled by 32767 to 0..1 and then to 256..382 units a second; a draw of 16384
        // gives about 319. The loop has to visit the pieces in the order of the start, or the
        // draws would belong to other pieces.
        const float expected = static_cast<float>(QN::rand()) / 32767.0f * 126.0f + 256.0f;
        ASSERT_FLOAT_EQ(piece.velocity.x, expected) << n;
        ASSERT_GE(piece.velocity.x, 256.0f);
        ASSERT_LE(piece.velocity.x, 382.0f);
        // At this speed a piece covers its vertical distance to the middle line in half of 1.7 s.
        // The top row starts at 5 with the middle at 20, so it moves 15 * 2 / 1.7, about 17.6
        // units a second downward.
        ASSERT_FLOAT_EQ(piece.velocity.y, (slot.centre.y - piece.start.y) * 2.0f / 1.7f) << n;
    }
    // Rows above the middle line go down and rows below it go up, so the pieces close in on the
    // line from both sides.
    EXPECT_GT(pieceAt(slot, 0, 0).velocity.y, 0.0f);
    EXPECT_LT(pieceAt(slot, slot.rows - 1, 0).velocity.y, 0.0f);
}

TEST_F(HosItemFoundEffectTest, MovingPiecesFadeWhileWaitingOnesStayPutAndOpaque) {
    Manager effects;
    // Tall enough that the top row is always further from the middle line than a wobble reaches.
    auto item = itemOfSize(40, 40);
    ASSERT_EQ(effects.start(item.get(), V2(0, 0), V2(), 0.0f), 0);
    const Slot& slot = effects.getSlot(0);
    // Copies, not references: the update writes into the slot's pieces, and the values from before
    // are needed for comparison.
    const Piece first = pieceAt(slot, 0, 39);  // delay 0
    const Piece waiting = pieceAt(slot, 39, 0);
    effects.update(0.1f);
    const Piece& moved = pieceAt(slot, 0, 39);
    // The delay runs on below zero, and a negative delay marks a piece as moving. This piece
    // begins at 0, so the whole first step already counts as movement.
    EXPECT_FLOAT_EQ(moved.delay, -0.1f);
    EXPECT_FLOAT_EQ(moved.age, 0.1f);
    EXPECT_FLOAT_EQ(moved.position.x, first.start.x + first.velocity.x * 0.1f);
    EXPECT_FLOAT_EQ(moved.position.y, first.start.y + first.velocity.y * 0.1f);
    QN::Color faded;
    // Opacity falls by 1.2 / 1.7 a second: after 0.1 s it is 1 - 0.0706, about 0.929.
    faded.set(1.0f, 1.0f, 1.0f, 1.0f - 0.1f * 1.2f / 1.7f);
    EXPECT_EQ(moved.colour.argb, faded.argb);
    const Piece& still = pieceAt(slot, 39, 0);
    EXPECT_EQ(still.position, waiting.start);
    // Age also grows while a piece waits; only its position and colour are held back. This one
    // waits 0.9875 s.
    EXPECT_FLOAT_EQ(still.age, 0.1f);
    EXPECT_EQ(still.colour.argb, 0xFFFFFFFFu);

    // At 1.2 / 1.7 of its life a moving piece is gone: age 1.5 s.
    for (int i = 0; i < 14; ++i) effects.update(0.1f);
    ASSERT_EQ(slot.active, 1);
    EXPECT_EQ(pieceAt(slot, 0, 39).colour.getAlpha(), 0);
    // This piece has moved for only about half a second, yet it is gone as well, since fading goes
    // by the age, waiting included. At 1.5 s the formula gives about -0.06, which has to end as
    // alpha 0 and not wrap round.
    EXPECT_EQ(pieceAt(slot, 39, 0).colour.getAlpha(), 0);
}

TEST_F(HosItemFoundEffectTest, PiecesNearerTheMiddleLineThanARandomReachWobble) {
    // A 20 x 10 item: the top row is 5 units from the middle line, and a tenth of a second
    // moves only its two right-hand pieces, (0, 18) and then (0, 19).
    int wobbled = 0;
    int kept = 0;
    // One seed decides for one outcome only. Forty of them let both occur, and the two counts at
    // the end make sure of it.
    for (unsigned int start = 1; start <= 40; ++start) {
        Manager effects;
        auto item = itemOfSize(20, 10);
        QN::srand(start);
        ASSERT_EQ(effects.start(item.get(), V2(0, 0), V2(), 0.0f), 0);
        const Piece before = pieceAt(effects.getSlot(0), 0, 19);
        // The step of 0.05 s passes the delay 0 of piece (0, 19) and the 0.025 s of (0, 18), but
        // not the 0.0556 s of (1, 19). The number of draws replayed below depends on this.
        effects.update(0.05f);
        // The same draws again: one per piece at the start, then one per moving piece.
        QN::srand(start);
        // The start made 200 draws for the 20 x 10 pieces, and piece (0, 18), updated first, made
        // one more. The next draw is the one that belongs to (0, 19).
        for (int n = 0; n < 200 + 1; ++n) QN::rand();
        const float reach = QN::randomUnit() * 100.0f * 10.0f / 100.0f;
        const Piece& piece = pieceAt(effects.getSlot(0), 0, 19);
        // With a reach of 5 or more the velocity is replaced: 64 units a second across, and up or
        // down by at most 50, set by the sine of the starting x, which is 19 for this piece.
        const V2 velocity = 5.0f > reach ? before.velocity : V2(64.0f, 50.0f * std::sin(3.14f * before.start.x));
        (5.0f > reach ? kept : wobbled) += 1;
        EXPECT_EQ(piece.velocity, velocity) << start;
        // The replaced velocity already applies in the step that chose it, so the position follows
        // from the new value and not the old one.
        EXPECT_EQ(piece.position, before.start + velocity * 0.05f) << start;
    }
    EXPECT_GT(wobbled, 0);
    EXPECT_GT(kept, 0);
}

TEST_F(HosItemFoundEffectTest, PiecesFarFromTheirStartShrinkTheSlotToHalfAtMostOneStepBelow) {
    Manager effects;
    auto item = itemOfSize(100, 100);
    ASSERT_EQ(effects.start(item.get(), V2(), V2(), 0.0f), 0);
    const Slot& slot = effects.getSlot(0);
    const V2 size0 = slot.pieceSize0;
    const float dt = 1.0f / 60.0f;
    // What a single far piece takes off the slot's shared width in one update. With 100 / 64 =
    // 1.5625 that is about 0.0000153 units, so the shrinking shows only because hundreds of pieces
    // add to it.
    const float step = size0.x / (1.7f * 0.5f * 10000.0f) * 5.0f * dt;
    float smallest = size0.x;
    int stepped = 0;
    while (true) {
        const V2 before = slot.pieceSize;
        effects.update(dt);
        // The update that ends the slot moves and shrinks nothing, so the checks below do not
        // apply to it.
        if (slot.active == 0) break;
        // One step for every moving piece now more than 10 units from its start (each
        // step rounded once).
        int far = 0;
        for (uint32_t n = 0; n < slot.columns * slot.rows; ++n) {
            const Piece& piece = slot.pieces[n];
            // Only the horizontal distance counts, and waiting pieces are left out because they
            // are still at their start.
            if (piece.delay < 0.0f && std::fabs(piece.position.x - piece.start.x) > 10.0f) ++far;
        }
        // Near the half size the shrinking stops partway through the pieces, so the full sum is
        // compared only while it would leave the size above half.
        if (before.x - static_cast<float>(far) * step > size0.x * 0.5f) {
            EXPECT_NEAR(slot.pieceSize.x, before.x - static_cast<float>(far) * step,
                        1.2e-7f * static_cast<float>(far) + 1e-6f);
            stepped += far > 0 ? 1 : 0;
        }
        // Both sides shrink in proportion, so a piece keeps its shape.
        EXPECT_FLOAT_EQ(slot.pieceSize.x / size0.x, slot.pieceSize.y / size0.y);
        smallest = std::min(smallest, slot.pieceSize.x);
    }
    // Without this the loop could pass with no shrinking ever compared.
    EXPECT_GT(stepped, 3);
    EXPECT_LE(smallest, size0.x * 0.5f);
    // The last step may start just above half and end below it, by no more than that one step; the
    // extra hundredth allows for rounding.
    EXPECT_GE(smallest, size0.x * 0.5f - step * 1.01f);
}

TEST_F(HosItemFoundEffectTest, SlotsEndAfterOnePointSevenSecondsAndTheLowestFreeOneIsReused) {
    Manager effects;
    auto item = itemOfSize(8, 8);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(effects.start(item.get(), V2(), V2(), 0.0f), i);
    // Half a second lies between the first four slots and the rest, so that later one group can
    // end while the other runs on.
    effects.update(0.5f);
    for (int32_t i = 4; i < Manager::kSlotCount; ++i) EXPECT_EQ(effects.start(item.get(), V2(), V2(), 0.0f), i);
    // With no slot free a start is refused; a running effect is not cut short for it.
    EXPECT_EQ(effects.start(item.get(), V2(), V2(), 0.0f), -1);

    // Exactly 1.7 s is still running.
    effects.update(1.2f);
    EXPECT_FLOAT_EQ(effects.getSlot(0).time, 1.7f);
    for (int32_t i = 0; i < Manager::kSlotCount; ++i) ASSERT_EQ(effects.getSlot(i).active, 1) << i;
    EXPECT_EQ(effects.start(item.get(), V2(), V2(), 0.0f), -1);

    // Past it the first four stop, and no piece of theirs moves in that call.
    const V2 before = effects.getSlot(0).pieces[3].position;
    // The first four slots are now at 1.71 s and over, the others at about 1.21 s. An ended slot
    // keeps its pieces as they were, which the comparison of piece 3 relies on.
    effects.update(0.01f);
    for (int32_t i = 0; i < Manager::kSlotCount; ++i) EXPECT_EQ(effects.getSlot(i).active, i < 4 ? 0 : 1) << i;
    EXPECT_EQ(effects.getSlot(0).pieces[3].position, before);
    EXPECT_EQ(effects.start(item.get(), V2(), V2(), 0.0f), 0);
    EXPECT_EQ(effects.start(item.get(), V2(), V2(), 0.0f), 1);
    // A reused slot counts from zero again; with the old time left in it, it would end at the next
    // update.
    EXPECT_FLOAT_EQ(effects.getSlot(0).time, 0.0f);
}

TEST_F(HosItemFoundEffectTest, StartingAllocatesNoPieces) {
    // The manager and the item are made outside the watched call, so only the start's own
    // allocations count. Even the full 64 x 64 grid must fit into storage the slots already have.
    Manager effects;
    auto item = itemOfSize(100, 100);
    std::string detail;
    // 4,096 pieces would be far more than this in one block.
    EXPECT_TRUE(testfiles::runsWithinMemory(
        4096, [&] { EXPECT_EQ(effects.start(item.get(), V2(), V2(), 0.0f), 0); }, detail))
        << detail;
}

TEST_F(HosItemFoundEffectTest, SlotSpritesBelongToTheSpriteManagerForTheManagersLife) {
    // Declared ahead of the manager and outliving it, so the count can be read again once the
    // manager's destructor has given the slot sprites back.
    QN::SpriteManager<QN::Sprite> sprites;
    const size_t before = sprites.getSpriteCount();
    {
        Manager effects;
        EXPECT_EQ(sprites.getSpriteCount(), before + Manager::kSlotCount);
        for (int32_t i = 0; i < Manager::kSlotCount; ++i) EXPECT_TRUE(sprites.ownsSprite(effects.getSlot(i).sprite));
    }
    EXPECT_EQ(sprites.getSpriteCount(), before);
}

// An effect file as the output archive writes it: one point emitter.
std::string effectFile() {
    QN::ParticleFX fx;
    auto* point = new QN::ParticlePointEmitter();
    // Both ends of each interval are equal, so the rate and the lifetime have no random spread.
    point->mEmitRate = QN::TimedValueInterval<float>(1, 20.0f, 20.0f);
    point->mInitialLifeTime = QN::TimedValueInterval<float>(1, 0.5f, 0.5f);
    point->mMaxParticlesCount = 10;
    point->mEmitterLifeTime = 0.5f;
    fx.addEmitter(point);
    QN::XmlOArchive out;
    QN::ParticleFX* pointer = &fx;
    out << QN::makeNvp("ParticleFX", &pointer);
    return out.toString();
}

TEST_F(HosItemFoundEffectTest, ConfigurationAndTheSlotEffectsItNames) {
    struct Case {
        const char* config;  // nullptr: no file
        const char* filename;
        float windPower;
        bool effects;
    };
    // Each setting has its own default: an empty name and a wind power of 512. A name whose file
    // is missing is still reported, but the slots are then left without effects.
    const Case cases[] = {
        {nullptr, "", 512.0f, false},
        {"<root><Other/></root>", "", 512.0f, false},
        {"<root><Config><WindPower v=\"300\"/></Config></root>", "", 300.0f, false},
        {"<root><Config><ParticleFXFilename v=\"missing_xml\"/></Config></root>", "missing_xml", 512.0f, false},
        {"<root><Config><ParticleFXFilename v=\"sparks_xml\"/><WindPower v=\"64\"/></Config></root>", "sparks_xml",
         64.0f, true},
    };
    QN::ObjectFactory factory;
    QN::ParticleSystem particles;
    particles.setAutoUpdate(false);
    mEnv.addFile("sparks_xml", effectFile());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config != nullptr ? c.config : "no file");
        // The file-less case comes first: a file once added stays.
        if (c.config != nullptr) mEnv.addFile(kConfigName, c.config);
        // Taken before the manager exists, to be compared again after the inner block has
        // destroyed it.
        const size_t live = particles.getLiveCount();
        {
            Manager effects;
            EXPECT_EQ(effects.getParticleFXFilename(), c.filename);
            EXPECT_FLOAT_EQ(effects.getWindPower(), c.windPower);
            for (int32_t i = 0; i < Manager::kSlotCount; ++i) {
                EXPECT_EQ(effects.getSlot(i).effect != nullptr, c.effects) << i;
            }
            if (!c.effects) continue;
            EXPECT_EQ(particles.getLiveCount(), live + Manager::kSlotCount);
            QN::ParticleFX* effect = effects.getSlot(0).effect;
            // Idle effects stand still; a found item starts its slot's at the item's middle.
            EXPECT_FALSE(effect->isStarted());
            auto item = itemOfSize(40, 20);
            ASSERT_EQ(effects.start(item.get(), V2(10, 10), V2(), 0.0f), 0);
            EXPECT_TRUE(effect->isStarted());
            // The middle of the 40 x 20 item placed at (10, 10) is (10 + 20, 10 + 10).
            EXPECT_EQ(effect->getPosition(), V2(30, 20));
            EXPECT_FALSE(effects.getSlot(1).effect->isStarted());
            // After the first second the slot is still running; the second brings it to 2.0 s,
            // past 1.7, and ending the slot also stops its effect.
            effects.update(1.0f);
            effects.update(1.0f);
            EXPECT_EQ(effects.getSlot(0).active, 0);
            EXPECT_FALSE(effect->isStarted());
        }
        // Handed back to the particle system.
        EXPECT_EQ(particles.getLiveCount(), live);
    }
}

// Drawn on a 256 x 256 workspace: a 128 x 128 item of a 16 x 16 texture, one colour per
// texel, at the coarse grid, so every piece is 8 x 8 pixels of one texel.
class HosItemFoundEffectRenderTest : public rendertest::PointFilteredRenderFixture {
protected:
    // The item covers 16..144 across and 32..160 down, which leaves 112 pixels on the right for
    // the pieces to fly into. Each texel is 128 / 16 = 8 pixels wide.
    static constexpr int kWindow = 256;
    static constexpr int kTexels = 16;
    static constexpr float kItem = 128.0f;
    static constexpr float kLeft = 16.0f;
    static constexpr float kTop = 32.0f;

    HosItemFoundEffectRenderTest() : PointFilteredRenderFixture(kWindow) {}

    // The manager goes first because its slot sprites belong to the sprite manager, which must
    // still be there to take them back.
    void TearDown() override {
        mEffects.reset();
        PointFilteredRenderFixture::TearDown();
    }
    void makeTextures() override {
        std::vector<uint32_t> texels;
        for (int y = 0; y < kTexels; ++y) {
            for (int x = 0; x < kTexels; ++x) texels.push_back(texel(x, y));
        }
        mTexture = makeTexture(kTexels, kTexels, texels);
        mItem = mSprites->createSprite(mTexture);
        mItem->setSize(V2(kItem, kItem));
        // Made here and not in the constructor, since the slots' sprites need the sprite manager
        // that is already in use on the lines above.
        mEffects = std::make_unique<Manager>();
        mEffects->setQuality(1);
    }
    // Red tells the column and green the row: texel (3, 5) is 0xFF385880. Neighbours differ by 16
    // in a channel, far more than the tolerance of near(), so a piece in the wrong place cannot
    // pass for the right one.
    static uint32_t texel(int x, int y) {
        return 0xFF000000u | static_cast<uint32_t>(x * 16 + 8) << 16 | static_cast<uint32_t>(y * 16 + 8) << 8 | 0x80u;
    }
    // The frame as drawn by the effects alone, over black.
    void drawFrame() {
        // The scene is left open so that the caller can read pixels; the caller then ends it with
        // endScene(). The flush is needed because the pieces are collected in a batch first.
        mRender->beginFrame();
        mRender->clear(0, 0, 0, 255);
        mEffects->render();
        mRender->flush();
    }
    // What the pieces, drawn in order over black, leave at the pixel: empty when an edge
    // of a piece passes too near its centre to say.
    bool expectedAt(const Slot& slot, int x, int y, uint32_t& colour) const {
        float channels[3] = {0, 0, 0};
        const float px = static_cast<float>(x);
        const float py = static_cast<float>(y);
        for (uint32_t n = 0; n < slot.columns * slot.rows; ++n) {
            const Piece& piece = slot.pieces[n];
            const float left = piece.position.x;
            const float top = piece.position.y;
            const float right = left + slot.pieceSize.x;
            const float bottom = top + slot.pieceSize.y;
            // A piece from 100 to 108 surely covers pixels 101 to 107. Pixels 100 and 108 lie on
            // its edges, where the rasterizer's rounding decides, so they give no answer.
            constexpr float kMargin = 0.25f;
            const bool nearby =
                px > left - kMargin && px < right + kMargin && py > top - kMargin && py < bottom + kMargin;
            const bool inside =
                px >= left + kMargin && px < right - kMargin && py >= top + kMargin && py < bottom - kMargin;
            if (nearby && !inside) return false;
            if (!inside) continue;
            // At the coarse grid a piece shows exactly one texel, so its rectangle's corner is
            // enough to find the colour.
            const uint32_t source = texel(static_cast<int>(piece.texRect.left), static_cast<int>(piece.texRect.top));
            const float alpha = piece.colour.getAlphaF();
            for (int k = 0; k < 3; ++k) {
                const float value = static_cast<float>((source >> (16 - 8 * k)) & 0xFFu);
                // Ordinary alpha blending, piece after piece in drawing order: 200 at alpha 0.5
                // over 100 leaves 150. Where pieces overlap, another order would give another
                // colour.
                channels[k] = value * alpha + channels[k] * (1.0f - alpha);
            }
        }
        colour = 0;
        for (int k = 0; k < 3; ++k) colour |= static_cast<uint32_t>(std::lround(channels[k])) << (16 - 8 * k);
        return true;
    }
    // Two steps of difference a channel are allowed, because the device may round after each
    // blended piece while expectedAt() rounds once at the end. The top byte is not compared.
    static bool near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
            if (d < -2 || d > 2) return false;
        }
        return true;
    }

    QN::Texture* mTexture = nullptr;
    QN::Sprite* mItem = nullptr;
    std::unique_ptr<Manager> mEffects;
};

TEST_F(HosItemFoundEffectRenderTest, WholeBeforeAnyPieceMovesThenPiecesWhereTheNumbersSayFaded) {
    // A fixed seed keeps the flight, and with it the counts checked at the end, the same from run
    // to run.
    QN::srand(3);
    ASSERT_EQ(mEffects->start(mItem, V2(kLeft, kTop), V2(), 0.0f), 0);
    const Slot& slot = mEffects->getSlot(0);
    ASSERT_EQ(slot.columns, 16u);
    drawFrame();
    for (int y = 0; y < kTexels; ++y) {
        for (int x = 0; x < kTexels; ++x) {
            // The middle of the texel's 8 x 8 pixels, away from the edges: texel (0, 0) is read at
            // (20, 36).
            const int px = static_cast<int>(kLeft) + x * 8 + 4;
            const int py = static_cast<int>(kTop) + y * 8 + 4;
            ASSERT_EQ(pixel(px, py), texel(x, y) & 0x00FFFFFFu) << x << "," << y;
        }
    }
    EXPECT_EQ(pixel(static_cast<int>(kLeft) - 2, static_cast<int>(kTop) + 4), 0u);
    EXPECT_EQ(pixel(static_cast<int>(kLeft + kItem) + 2, static_cast<int>(kTop) + 4), 0u);
    mRender->endScene();

    // A fifth of a second on: the top-right pieces are off and fading, the rest still whole.
    for (int i = 0; i < 12; ++i) mEffects->update(1.0f / 60.0f);
    drawFrame();
    int moved = 0;
    int checked = 0;
    for (uint32_t n = 0; n < slot.columns * slot.rows; ++n) {
        const Piece& piece = slot.pieces[n];
        // After 0.2 s only pieces with a shorter delay have left their start, roughly 27 of the
        // 256, well inside the loose bounds below.
        const bool hasMoved = !(piece.position == piece.start);
        moved += hasMoved ? 1 : 0;
        const int px = static_cast<int>(std::floor(piece.position.x + slot.pieceSize.x * 0.5f));
        const int py = static_cast<int>(std::floor(piece.position.y + slot.pieceSize.y * 0.5f));
        uint32_t expected = 0;
        // The window check comes first, as a piece may have flown out and its pixel could not be
        // read. Pixels too near an edge are skipped too.
        if (px < 0 || py < 0 || px >= kWindow || py >= kWindow || !expectedAt(slot, px, py, expected)) continue;
        ++checked;
        EXPECT_TRUE(near(pixel(px, py), expected))
            << "piece " << n << (hasMoved ? " (moved)" : "") << " at " << px << "," << py << ": " << std::hex
            << pixel(px, py) << " for " << expected;
    }
    EXPECT_GT(moved, 8);
    EXPECT_LT(moved, 128);
    // Guards against the skipping above leaving too few pieces compared.
    EXPECT_GT(checked, 200);
    mRender->endScene();
}

TEST_F(HosItemFoundEffectRenderTest, ATurnedItemLooksWholeWhateverItsSpritesScaleAndRotationCentre) {
    // A quarter turn about the item's top-left corner: (x, y) goes to (-y, x) about it.
    const V2 corner(144.0f, 32.0f);
    // These settings belong to the item's sprite alone. If the start took them over, the picture
    // would come out twice as large or turned about another point.
    mItem->setRotationCenter(V2(kItem * 0.5f, kItem * 0.5f));
    mItem->setScale(V2(2.0f, 2.0f));
    ASSERT_EQ(mEffects->start(mItem, corner, corner, 90.0f), 0);
    drawFrame();
    for (int y = 0; y < kTexels; ++y) {
        for (int x = 0; x < kTexels; ++x) {
            // Rows now run leftward from the corner and columns downward: the middle of texel (0,
            // 0), 4 right and 4 down, lands 4 left and 4 down, at (140, 36).
            const int px = static_cast<int>(corner.x) - (y * 8 + 4);
            const int py = static_cast<int>(corner.y) + x * 8 + 4;
            ASSERT_EQ(pixel(px, py), texel(x, y) & 0x00FFFFFFu) << x << "," << y;
        }
    }
    mRender->endScene();
}

TEST_F(HosItemFoundEffectRenderTest, PiecesGoIntoTheBatchNotADrawEach) {
    struct Case {
        int32_t quality;
        int pieces;
    };
    const Case cases[] = {{1, 16 * 16}, {0, 64 * 64}};
    const int capacity = static_cast<int>(QN::RenderSystemDX8::kQuadCapacity);
    // Read before any start, while no slot holds the texture.
    const int references = mTexture->getRefCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces);
        mEffects->setQuality(c.quality);
        const int32_t slot = mEffects->start(mItem, V2(kLeft, kTop), V2(), 0.0f);
        ASSERT_GE(slot, 0);
        mRender->beginFrame();
        const int before = device().statistics().drawCalls;
        mEffects->render();
        mRender->flush();
        // The division rounds up, for a last batch that is only partly full: with room for 1,000
        // quads, 4,096 pieces would need 5 draws.
        EXPECT_EQ(device().statistics().drawCalls - before, (c.pieces + capacity - 1) / capacity);
        mRender->endScene();
        // Two seconds end the slot, so the next case draws only its own pieces and the texture's
        // count can fall back.
        mEffects->update(2.0f);
    }
    // A stopped slot gives its copy of the item's texture back.
    EXPECT_EQ(mTexture->getRefCount(), references);
}

}  // namespace
