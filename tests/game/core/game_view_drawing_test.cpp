// A location with a close-up over it, drawn by the real game on the demo: "town" with
// "town-desk" opened over it. The darkening around the close-up, the close-up's mask over
// its back part, its two passes split at depth 0, and a view's own window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_state_manager.h"
#include "demo_pictures.h"
#include "foundation/color.h"
#include "game.h"
#include "demo_play.h"
#include "game_state/view.h"
#include "game_state/view_factory.h"
#include "foundation/mutex.h"
#include "picture_node.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

using HOG::View;

bool near(uint32_t actual, uint32_t expected) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > 2) return false;
    }
    return true;
}

// The demo's colours: the town's background, half of it under the darkening, the
// close-up's background.
constexpr uint32_t kTown = 0x507090u;
constexpr uint32_t kTownDarkened = 0x283848u;
constexpr uint32_t kDesk = 0x806040u;
constexpr uint32_t kBlack = 0x000000u;
// The test's own nodes of the close-up, one on each side of depth 0.
constexpr uint32_t kBackNode = 0x0000FFu;
constexpr uint32_t kFrontNode = 0xFF00FFu;

class GameViewDrawingTest : public testsupport::DemoPlayTest {
protected:
    void SetUp() override {
        DemoPlayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        enterGame();
        if (HasFatalFailure()) return;
        mGame->openView("town");
        ASSERT_TRUE(settleDrawn("town"));
        mTown = mGame->getTopView();
        mGame->openView("town-desk");
        ASSERT_TRUE(settleDrawn("town-desk"));
        mDesk = mGame->getTopView();
        ASSERT_TRUE(mDesk->isCloseup());
        ASSERT_NE(mDesk->getScene(), nullptr);
        // The close-up is not scaled in the demo: view point q shows at q.
        ASSERT_EQ(mDesk->getCloseupScale(), 1.0f);
    }

    // Frames until the named view is the top one and active, every view drawn with it
    // loaded, and no fade or loading indicator left on the picture.
    bool settleDrawn(const char* name) {
        if (!settleOn(name)) return false;
        return playUntil([&] {
            View* top = mGame->getTopView();
            if (top == nullptr || std::string(top->getName()) != name || !top->isActive() || mGame->isBusy()) {
                return false;
            }
            const std::vector<View*>& stack = mGame->getViewStack();
            for (size_t k = stack.size(); k > 0; --k) {
                if (!stack[k - 1]->isLoaded()) return false;
                if (!stack[k - 1]->isCloseup()) break;
            }
            const HOG::ViewFadeInEffect& fade = mGame->getFadeInEffect();
            return (!fade.isActive() || fade.getOverlayAlpha() <= 0.0f) && mGame->getIndicatorAlpha() <= 0.0f;
        });
    }

    // A node of the close-up's scene at a place in the close-up's own coordinates.
    void addDeskNode(float x, float y, float width, float height, float depth, uint32_t rgb) {
        QN::ScopedLock lock(&mDesk->getMutex());
        auto* node = new scenetest::PictureNode(nullptr, QN::Vector2<float>(width, height));
        node->setColor(QN::Color(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                                 static_cast<int>(rgb & 0xFF), 255));
        node->setPosition(QN::Vector2<float>(x, y));
        node->setPosZ(depth);
        mDesk->getScene()->addChild(node, true);
    }
    // Screen pixel of a point of the close-up.
    QN::Vector2<int> onDesk(float x, float y) const {
        const QN::Vector2<float>& origin = mDesk->getPosition();
        return QN::Vector2<int>(static_cast<int>(origin.x + x), static_cast<int>(origin.y + y));
    }
    uint32_t deskPixel(float x, float y) {
        const QN::Vector2<int> p = onDesk(x, y);
        return scenePixel(p.x, p.y);
    }
    // The scene texture's pixels of a block, as 0xRRGGBB.
    std::vector<uint32_t> sceneBlock(int x, int y, int width, int height) {
        std::vector<uint32_t> out;
        QN::platform::Surface* surface = mRender->getSceneTexture()->getHandle()->getSurfaceLevel(0);
        EXPECT_TRUE(mRender->getDevice()->readPixels(surface, x, y, width, height, out));
        for (uint32_t& pixel : out) pixel &= 0x00FFFFFFu;
        return out;
    }
    // One drawing pass of a view alone, on the cleared scene target.
    void drawPassAlone(View* view, int32_t pass) {
        mRender->beginFrame();
        view->applyZoomViewport();
        view->draw(pass);
        view->restoreViewport();
        mRender->flush();
    }
    void drawDeskPassAlone(int32_t pass) { drawPassAlone(mDesk, pass); }
    // How many pixels of the screen block at (x, y) differ from the same block of a
    // picture the content tool paints, the picture's (0, 0) at screen point origin.
    int pixelsOtherThanPainted(int x, int y, int width, int height, const imagegen::RgbaImage& painted,
                               const QN::Vector2<int>& origin) {
        const std::vector<uint32_t> block = sceneBlock(x, y, width, height);
        int other = 0;
        for (size_t i = 0; i < block.size(); ++i) {
            const uint8_t* p = painted.at(static_cast<uint32_t>(x - origin.x + static_cast<int>(i % width)),
                                          static_cast<uint32_t>(y - origin.y + static_cast<int>(i / width)));
            other += near(block[i], static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2])) ? 0 : 1;
        }
        return other;
    }
    static imagegen::RgbaImage paintedBackground(const View* view, uint32_t rgb) {
        imagegen::RgbaImage painted;
        std::string error;
        const uint8_t colour[4] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                   static_cast<uint8_t>(rgb), 0xFF};
        std::string name = std::string(view->getName()) + "_background";
        std::replace(name.begin(), name.end(), '-', '_');
        const QN::Vector2<float>& size = view->getSize();
        EXPECT_TRUE(imagegen::paintPicture(name, static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y), colour,
                                           painted, error))
            << error;
        return painted;
    }

    View* mTown = nullptr;
    View* mDesk = nullptr;
};

// The glow particles are yellow: much red and green, little blue.
bool isGlow(uint32_t rgb) {
    const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return r > 0x30 && g > 0x30 && b * 2 < r && b * 2 < g;
}

TEST_F(GameViewDrawingTest, TheCloseUpDarkensTheTownAroundItAndShowsItsBackgroundInsideItsRectangle) {
    EXPECT_EQ(mGame->getViewStack().back(), mDesk);
    ASSERT_NE(mGame->getCloseupMaskSprite(), nullptr);
    frame();
    const QN::Vector2<float>& position = mDesk->getPosition();
    const QN::Vector2<float>& size = mDesk->getSize();
    const int left = static_cast<int>(position.x), top = static_cast<int>(position.y);
    const int right = left + static_cast<int>(size.x), bottom = top + static_cast<int>(size.y);
    struct Case {
        int x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        {160, 120, kTownDarkened},
        {1360, 130, kTownDarkened},
        {left - 1, top + 200, kTownDarkened},
        {left, top + 200, kDesk},
        {right - 1, top + 200, kDesk},
        {right, top + 200, kTownDarkened},
        {left + 450, top, kDesk},
        {left + 450, top - 1, kTownDarkened},
        {left + 450, bottom - 1, kDesk},
        {left + 450, bottom, kTownDarkened},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(scenePixel(c.x, c.y), c.expected))
            << c.x << "," << c.y << ": 0x" << std::hex << scenePixel(c.x, c.y) << " not 0x" << c.expected;
    }

    // Closed again, the town is shown as it is.
    mGame->closeActiveView();
    ASSERT_TRUE(settleDrawn("town"));
    EXPECT_TRUE(near(scenePixel(160, 120), kTown)) << std::hex << scenePixel(160, 120);
    EXPECT_TRUE(near(scenePixel(left + 450, top + 200), kTown)) << std::hex << scenePixel(left + 450, top + 200);
}

TEST_F(GameViewDrawingTest, TheBackPartStaysInsideTheCloseUpWhileTheFrontPartReachesOutOfIt) {
    // Both reach 100 units out of the close-up's left edge.
    addDeskNode(-100.0f, 250.0f, 200.0f, 30.0f, 0.5f, kBackNode);
    addDeskNode(-100.0f, 300.0f, 200.0f, 30.0f, -0.5f, kFrontNode);
    frame();
    frame();
    struct Case {
        float x, y;  // in the close-up
        uint32_t expected;
    };
    const Case cases[] = {
        {50.0f, 265.0f, kBackNode},       // inside
        {-20.0f, 265.0f, kTownDarkened},  // outside, clear of the town's door: masked off
        {-1.0f, 265.0f, kTownDarkened},
        {0.0f, 265.0f, kBackNode},
        {50.0f, 315.0f, kFrontNode},
        {-50.0f, 315.0f, kFrontNode},     // outside too
    };
    for (const Case& c : cases) {
        const uint32_t seen = deskPixel(c.x, c.y);
        EXPECT_TRUE(near(seen, c.expected)) << c.x << "," << c.y << ": 0x" << std::hex << seen << " not 0x" << c.expected;
    }
}

TEST_F(GameViewDrawingTest, TheBackPassDrawsTheBackgroundAndTheNodesAtOrAboveDepthZeroTheFrontPassTheRestAndTheGlows) {
    addDeskNode(20.0f, 250.0f, 100.0f, 30.0f, 0.0f, kBackNode);
    addDeskNode(20.0f, 300.0f, 100.0f, 30.0f, -0.5f, kFrontNode);
    frame();
    frame();
    // The glowing trigger of the close-up is centred on (300, 200); its particles stay
    // within 20 units of it, each 8 units wide.
    const QN::Vector2<int> glow = onDesk(272.0f, 172.0f);
    const int glowSide = 56;

    drawDeskPassAlone(View::kPassBack);
    EXPECT_TRUE(near(deskPixel(70.0f, 265.0f), kBackNode)) << std::hex << deskPixel(70.0f, 265.0f);
    EXPECT_TRUE(near(deskPixel(70.0f, 315.0f), kDesk)) << std::hex << deskPixel(70.0f, 315.0f);
    EXPECT_TRUE(near(deskPixel(450.0f, 100.0f), kDesk)) << std::hex << deskPixel(450.0f, 100.0f);
    // The close-up's background there as the content tool paints it (the note on the desk).
    const imagegen::RgbaImage painted = paintedBackground(mDesk, kDesk);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(pixelsOtherThanPainted(glow.x, glow.y, glowSide, glowSide, painted, onDesk(0.0f, 0.0f)), 0)
        << "pixels other than the background around the glowing trigger";
    mRender->endScene();

    drawDeskPassAlone(View::kPassFront);
    EXPECT_TRUE(near(deskPixel(70.0f, 265.0f), kBlack)) << std::hex << deskPixel(70.0f, 265.0f);
    EXPECT_TRUE(near(deskPixel(70.0f, 315.0f), kFrontNode)) << std::hex << deskPixel(70.0f, 315.0f);
    EXPECT_TRUE(near(deskPixel(450.0f, 100.0f), kBlack)) << std::hex << deskPixel(450.0f, 100.0f);
    int glowPixels = 0;
    for (uint32_t pixel : sceneBlock(glow.x, glow.y, glowSide, glowSide)) glowPixels += isGlow(pixel) ? 1 : 0;
    EXPECT_GT(glowPixels, 0) << "no glow around the glowing trigger";
    mRender->endScene();
}

// Above their nodes and glows the demo's views show nothing but their painted backgrounds:
// the scenes' depth layers draw nothing of their own.
TEST_F(GameViewDrawingTest, AViewsSceneShowsNothingAboveItsNodesButItsBackground) {
    struct Case {
        const char* name;
        View* view;
        uint32_t colour;
        int32_t pass;
        int bandHeight;  // from the view's top, clear of its nodes and glows
    };
    const Case cases[] = {
        {"the town whole", mTown, kTown, View::kPassWhole, 140},
        {"the close-up's back", mDesk, kDesk, View::kPassBack, 130},
        {"the close-up's front", mDesk, kDesk, View::kPassFront, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawPassAlone(c.view, c.pass);
        const QN::Vector2<int> origin(static_cast<int>(c.view->getPosition().x),
                                      static_cast<int>(c.view->getPosition().y));
        const int width = static_cast<int>(c.view->getSize().x);
        if (c.pass == View::kPassFront) {
            // Nothing but the nodes in front is drawn: the band stays cleared.
            int other = 0;
            for (uint32_t pixel : sceneBlock(origin.x, origin.y, width, c.bandHeight))
                other += near(pixel, kBlack) ? 0 : 1;
            EXPECT_EQ(other, 0);
        } else {
            const imagegen::RgbaImage painted = paintedBackground(c.view, c.colour);
            if (!HasFailure()) {
                EXPECT_EQ(pixelsOtherThanPainted(origin.x, origin.y, width, c.bandHeight, painted, origin), 0);
            }
        }
        mRender->endScene();
    }
}

TEST_F(GameViewDrawingTest, AViewsOwnWindowIsDrawnByTheGameAfterTheViewAndNotByTheUiManager) {
    // A location of its own window only, the demo's info panel, over the close-up.
    HOG::ViewDescription description;
    description.name = "panelled";
    description.id = 950;
    description.uiFile = "demo_panel_ui";
    description.uiTable = "info_panel";
    description.size = QN::Vector2<float>(1366.0f, 768.0f);
    View panelled;
    panelled.initFromDescription(description);
    panelled.load();
    QN::UIWidget* window = panelled.getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isOwnerDrawn());
    mGame->pushView(&panelled);
    ASSERT_TRUE(settleDrawn("panelled"));
    // Left of the panel's text.
    const QN::Vector2<float> at = window->getAbsolutePosition();
    const int x = static_cast<int>(at.x) + 4, y = static_cast<int>(at.y) + 60;
    // Frame after frame: the view has no background, so the panel is all there is.
    for (int i = 0; i < 2; ++i) {
        frame();
        EXPECT_NE(scenePixel(x, y), kBlack) << "frame " << i;
    }

    mRender->beginFrame();
    QN::UIManager::getInstance()->render();
    mRender->flush();
    EXPECT_EQ(scenePixel(x, y), kBlack);
    mRender->endScene();

    mRender->beginFrame();
    mGame->drawViews();
    mRender->flush();
    EXPECT_NE(scenePixel(x, y), kBlack);
    mRender->endScene();

    {
        QN::ScopedLock lock(&mGame->getViewStackMutex());
        mGame->getViewStack().pop_back();
    }
    // Unloading gives the window back to the UI manager.
    panelled.unload();
    EXPECT_EQ(panelled.getWindow(), nullptr);
    const std::vector<QN::UIWidget*>& windows = QN::UIManager::getInstance()->getWindows();
    EXPECT_EQ(std::find(windows.begin(), windows.end(), window), windows.end());
}

}  // namespace
