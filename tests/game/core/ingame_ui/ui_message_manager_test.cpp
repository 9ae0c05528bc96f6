#include "ingame_ui/ui_message_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "drawing/sprite.h"
#include "foundation/engine_allocators.h"
#include "render_system_fixture.h"
#include "text_fixture.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

namespace {

using V2 = QN::Vector2<float>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(UIMessageAlpha, FadesInAndOutOverAQuarterSecondAndStaysBetweenZeroAndOne) {
    const struct {
        float duration, elapsed, alpha;
    } cases[] = {
        // A 0.4 s message never reaches full alpha: both fades meet at 0.2 s.
        {0.4f, 0.2f, 0.64f},
        {0.4f, 0.1f, 0.4f * 1.0f},
        {0.4f, 0.0f, 0.0f},
        {0.4f, 0.4f, 0.0f},
        // From 0.5 s on a message reaches 1 between its fades.
        {0.5f, 0.25f, 1.0f},
        {3.0f, 0.125f, 0.5f},
        {3.0f, 1.5f, 1.0f},
        {3.0f, 2.875f, 0.5f},
        // Numbers no frame of a positive duration gives still fade to nothing or to 1.
        {3.0f, -1.0f, 0.0f},
        {0.1f, -1.0f, 0.0f},
        {0.1f, 5.0f, 0.0f},
        {-1.0f, -2.0f, 0.0f},
        {kNaN, 0.1f, 0.0f},
        {3.0f, kNaN, 0.0f},
        {kInf, 1.0f, 1.0f},
        {kInf, kInf, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(UIMessageManager::computeAlpha(c.elapsed, c.duration), c.alpha, 1e-6f)
            << c.duration << " s at " << c.elapsed;
    }
}

TEST(UIMessageLayout, TheTextKeepsItsMarginFromTheEdgesTheWindowShows) {
    const V2 workspace(1366.0f, 768.0f);
    const struct {
        V2 offset;
        float scale;
        float x, width;
    } cases[] = {
        {V2(0.0f, 0.0f), 1.0f, 64.0f, 1238.0f},
        // A 4:3 window filled in height cuts 171 units off each side.
        {V2(-171.0f, 0.0f), 1.0f, 235.0f, 896.0f},
        // The same at twice the size: the offset is in pixels.
        {V2(-342.0f, 0.0f), 2.0f, 235.0f, 896.0f},
        // Bars beside the workspace: the text reaches into them.
        {V2(277.0f, 0.0f), 1.0f, -213.0f, 1792.0f},
        // Bars above and below move nothing sideways.
        {V2(0.0f, 96.0f), 0.75f, 64.0f, 1238.0f},
    };
    for (const auto& c : cases) {
        V2 position, box;
        UIMessageManager::computeLayout(workspace, c.offset, c.scale, &position, &box);
        EXPECT_FLOAT_EQ(position.x, c.x) << c.offset.x << " at " << c.scale;
        EXPECT_FLOAT_EQ(position.y, 0.0f);
        EXPECT_FLOAT_EQ(box.x, c.width) << c.offset.x << " at " << c.scale;
        EXPECT_FLOAT_EQ(box.y, 115.2f);
    }
}

// The manager with the test font as "font02_fnt", a square workspace of 400 units in a
// window of the same size, and two translated texts.
class UIMessageManagerTest : public texttest::TextRenderFixture {
protected:
    UIMessageManagerTest() : TextRenderFixture(kSide) {}
    static constexpr int kSide = 400;

    void SetUp() override {
        TextRenderFixture::SetUp();
        if (IsSkipped()) return;
        mAllocators.createAllocators();
        useSkipFontWorkspace(kSide, kSide, "font02_fnt");
        addFile("strings_xml",
                "<root><string><text>NEED_KEY</text><translate>AAAA</translate></string>"
                "<string><text>NEED_OIL</text><translate>SKIP</translate></string></root>");
        mFonts = std::make_unique<QN::UIFontManager>();
        mTexts = std::make_unique<QN::TextManager>();
        mTexts->loadFile("strings_xml", "default");
        mMessages = std::make_unique<UIMessageManager>();
    }
    void TearDown() override {
        mMessages.reset();
        mTexts.reset();
        mFonts.reset();
        TextRenderFixture::TearDown();
    }
    void updateFor(float seconds, float step) {
        for (float t = 0.0f; t < seconds; t += step) mMessages->update(step);
    }
    // One frame: an orange ground, then the message; its pixels are read until the next
    // frame ends it.
    void draw() {
        if (mGround != nullptr) mRender->endScene();
        if (mGround == nullptr) {
            mGround = mSprites->createSprite(static_cast<QN::Texture*>(nullptr));
            mGround->setSize(V2(kSide, kSide));
            mGround->setColor(QN::Color(200, 100, 40, 255));
        }
        begin();
        mGround->render();
        mMessages->render();
        finish();
    }
    // The first pixel of the band, row by row, that is white: where the text is drawn.
    bool findWhite(int* x, int* y) {
        std::vector<uint32_t> out;
        if (!device().readPixels(mRender->getFrameSurface(), 0, 0, kSide, 60, out)) return false;
        for (size_t i = 0; i < out.size(); ++i) {
            if ((out[i] & 0x00FFFFFFu) != 0x00FFFFFFu) continue;
            *x = static_cast<int>(i % kSide);
            *y = static_cast<int>(i / kSide);
            return true;
        }
        return false;
    }
    static bool near(uint32_t rgb, int r, int g, int b) {
        const int expected[3] = {r, g, b};
        const int got[3] = {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                            static_cast<int>(rgb & 0xFF)};
        for (int i = 0; i < 3; ++i) {
            if (std::abs(got[i] - expected[i]) > 3) return false;
        }
        return true;
    }

    QN::EngineAllocators mAllocators;
    std::unique_ptr<QN::UIFontManager> mFonts;
    std::unique_ptr<QN::TextManager> mTexts;
    std::unique_ptr<UIMessageManager> mMessages;
    QN::Sprite* mGround = nullptr;
};

TEST_F(UIMessageManagerTest, AMessageLastsItsDurationAndGoesInTheFirstUpdatePastIt) {
    if (IsSkipped()) return;
    EXPECT_EQ(mMessages->getFreeCount(), UIMessageManager::kSlotCount);
    mMessages->showMessage("NEED_KEY", 1.0f);
    EXPECT_EQ(mMessages->getShownText(), u"AAAA");
    EXPECT_EQ(mMessages->getQueuedCount(), 1u);
    EXPECT_EQ(mMessages->getFreeCount(), UIMessageManager::kSlotCount - 1);
    // Exactly at its duration it is still there, faded out.
    mMessages->update(0.5f);
    EXPECT_FLOAT_EQ(mMessages->getShownAlpha(), 1.0f);
    mMessages->update(0.5f);
    EXPECT_EQ(mMessages->getQueuedCount(), 1u);
    EXPECT_FLOAT_EQ(mMessages->getShownAlpha(), 0.0f);
    mMessages->update(0.001f);
    EXPECT_EQ(mMessages->getQueuedCount(), 0u);
    EXPECT_EQ(mMessages->getFreeCount(), UIMessageManager::kSlotCount);
    EXPECT_EQ(mMessages->getShownText(), u"");
    // Updates with nothing shown change nothing; unknown keys show the error text.
    mMessages->update(1.0f);
    mMessages->showMessage("NO_SUCH_KEY", 2.0f);
    EXPECT_EQ(mMessages->getShownText(), u"!ERROR!");
}

TEST_F(UIMessageManagerTest, ANewMessageReplacesTheShownOneAtOnceAndHidingFreesEverySlot) {
    if (IsSkipped()) return;
    mMessages->showMessage("NEED_KEY", 3.0f);
    mMessages->update(1.0f);
    // Shown at full alpha at once, from its own start, and not faded in from the old one.
    mMessages->showNonLocalizedMessage("caf\xC3\xA9", 2.0f);
    EXPECT_EQ(mMessages->getQueuedCount(), 1u);
    EXPECT_EQ(mMessages->getShownText(), u"caf\u00E9");
    EXPECT_FLOAT_EQ(mMessages->getShownElapsed(), 0.0f);
    EXPECT_FLOAT_EQ(mMessages->getShownDuration(), 2.0f);
    // Many more never run the pool out: each gives the last one's slot back.
    for (int i = 0; i < 3 * UIMessageManager::kSlotCount; ++i) {
        if (i % 2 == 0) {
            mMessages->showMessage("NEED_OIL", 1.0f);
        } else {
            mMessages->showNonLocalizedMessage("literal", 1.0f);
        }
        EXPECT_EQ(mMessages->getFreeCount(), UIMessageManager::kSlotCount - 1);
    }
    EXPECT_EQ(mMessages->getShownText(), u"literal");
    mMessages->hideAllMessages();
    EXPECT_EQ(mMessages->getQueuedCount(), 0u);
    EXPECT_EQ(mMessages->getFreeCount(), UIMessageManager::kSlotCount);
    mMessages->hideAllMessages();
    EXPECT_EQ(mMessages->getFreeCount(), UIMessageManager::kSlotCount);
}

TEST_F(UIMessageManagerTest, DurationsThatAreNotPositiveNumbersAndMissingTextsAreRefused) {
    if (IsSkipped()) return;
    mMessages->showMessage("NEED_KEY", 3.0f);
    mMessages->update(1.0f);
    for (float seconds : {0.0f, -0.0f, -3.0f, kNaN, kInf, -kInf}) {
        mMessages->showMessage("NEED_OIL", seconds);
        mMessages->showNonLocalizedMessage("literal", seconds);
        // The shown message goes on as it was.
        EXPECT_EQ(mMessages->getShownText(), u"AAAA") << seconds;
        EXPECT_FLOAT_EQ(mMessages->getShownElapsed(), 1.0f) << seconds;
        EXPECT_EQ(mMessages->getFreeCount(), UIMessageManager::kSlotCount - 1) << seconds;
    }
    mMessages->showMessage(nullptr, 3.0f);
    mMessages->showNonLocalizedMessage(nullptr, 3.0f);
    EXPECT_EQ(mMessages->getShownText(), u"AAAA");
    // Frame times that are not time passing leave the message where it was.
    for (float dt : {kNaN, kInf, -kInf, -1.0f}) {
        mMessages->update(dt);
        EXPECT_FLOAT_EQ(mMessages->getShownElapsed(), 1.0f) << dt;
        EXPECT_FLOAT_EQ(mMessages->getShownAlpha(), 1.0f) << dt;
    }
    // The smallest duration that is one still shows, and goes in the next update.
    mMessages->showMessage("NEED_OIL", std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(mMessages->getShownText(), u"SKIP");
    mMessages->update(1.0f / 60.0f);
    EXPECT_EQ(mMessages->getQueuedCount(), 0u);
}

TEST_F(UIMessageManagerTest, TheLayoutFollowsTheWindowsLetterboxOffset) {
    if (IsSkipped()) return;
    // The backdrop spans the workspace's width over the band.
    ASSERT_NE(mMessages->getBackdrop(), nullptr);
    EXPECT_FLOAT_EQ(mMessages->getBackdrop()->getSize().x, kSide);
    EXPECT_FLOAT_EQ(mMessages->getBackdrop()->getSize().y, 60.0f);
    const struct {
        int width, height;
        float x, boxWidth;
    } cases[] = {
        {kSide, kSide, 64.0f, 272.0f},
        // A window twice as wide shows the workspace between bars of 200 pixels.
        {2 * kSide, kSide, -136.0f, 672.0f},
        // Twice as high: bars above and below, nothing moves sideways.
        {kSide, 2 * kSide, 64.0f, 272.0f},
        // Twice the size: the scale takes the offset back to units.
        {4 * kSide, 2 * kSide, -136.0f, 672.0f},
    };
    for (const auto& c : cases) {
        mWindow.mWndWidth = c.width;
        mWindow.mWndHeight = c.height;
        mMessages->update(0.0f);
        EXPECT_FLOAT_EQ(mMessages->getTextPosition().x, c.x) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(mMessages->getTextPosition().y, 0.0f);
        EXPECT_FLOAT_EQ(mMessages->getTextBoxSize().x, c.boxWidth) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(mMessages->getTextBoxSize().y, 60.0f);
    }
}

TEST_F(UIMessageManagerTest, TheBackdropDarkensTheBandByHalfAndTheTextIsWhiteAtTheMessagesAlpha) {
    if (IsSkipped()) return;
    const int belowBand = 100;
    // Nothing shown: the ground everywhere.
    draw();
    EXPECT_TRUE(near(pixel(10, 30), 200, 100, 40));
    int x = -1, y = -1;
    const struct {
        float elapsed;
        int backdrop[3];
        int text[3];
    } cases[] = {
        // Full alpha: the backdrop stops at one half, the text is white.
        {1.0f, {100, 50, 20}, {255, 255, 255}},
        // A quarter into the fade-in: both at alpha 0.25.
        {0.0625f, {150, 75, 30}, {176, 120, 86}},
    };
    for (const auto& c : cases) {
        mMessages->showMessage("NEED_KEY", 3.0f);
        mMessages->update(c.elapsed);
        draw();
        // Found in the text box, in the first frame at full alpha.
        if (x < 0) {
            ASSERT_TRUE(findWhite(&x, &y));
            EXPECT_GT(x, 64);
            EXPECT_LT(x, kSide - 64);
        }
        EXPECT_TRUE(near(pixel(10, 30), c.backdrop[0], c.backdrop[1], c.backdrop[2]))
            << c.elapsed << ": " << std::hex << pixel(10, 30);
        EXPECT_TRUE(near(pixel(x, y), c.text[0], c.text[1], c.text[2])) << c.elapsed << ": " << std::hex << pixel(x, y);
        EXPECT_TRUE(near(pixel(10, belowBand), 200, 100, 40)) << c.elapsed;
    }
    // Gone after its time: the ground again.
    updateFor(3.0f, 0.5f);
    EXPECT_EQ(mMessages->getQueuedCount(), 0u);
    draw();
    EXPECT_TRUE(near(pixel(10, 30), 200, 100, 40));
    EXPECT_TRUE(near(pixel(x, y), 200, 100, 40));
}

}  // namespace
