// The toolkit's showcase in the running application, used with the mouse and the keyboard
// as a player does: the demo window's scene-node widget and sparks, the settings' text
// edit, check box and list view, and the lists window's strip and book. Every click goes to
// a fixed workspace point read off the UI scripts (content/zip/ui/demo_window.lua).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "demo_play.h"
#include "drawing/texture.h"
#include "ui/ui_check_box.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_text_edit.h"
#include "ui/ui_widget.h"

namespace {

// Where the player clicks, in workspace units: the middle of each button or element.
constexpr int kSettingsButtonX = 503, kListsButtonX = 683, kDemoButtonsY = 604;
constexpr int kSettingsOkX = 683, kSettingsOkY = 590;
constexpr int kListsOkX = 683, kListsOkY = 578;
constexpr int kTickX = 707, kTickY = 314;
// The settings' list: rows 28 high from y 346, their left margin free of text.
constexpr int kListLeft = 470, kListTop = 346, kRowHeight = 28;
// The pictures' colours (content/textures.cmake, content/zip/sprites/demo_ui_sprites.lua).
constexpr int kRed[3] = {224, 64, 64};
constexpr int kGreeting[3] = {255, 208, 64};
constexpr int kBadgeInner[3] = {64, 224, 160};
constexpr int kSpark[3] = {255, 255, 0};
constexpr int kStripCard[3] = {224, 160, 64};
constexpr int kBookCard[3] = {96, 192, 224};

// A row of cards across a scene list's mask: where the list's position puts a card the
// card's colour shows, where it puts a gap the window shows through.
struct CardRow {
    int maskLeft, maskWidth, y;
    int padding, pitch, cardWidth, count;
};
constexpr CardRow kStrip{283, 800, 284, 10, 120, 100, 10};
constexpr CardRow kBook{533, 300, 454, 10, 150, 130, 8};
// The strip's cards run past its mask by 420 units and may be pulled 60 past either end.
constexpr float kStripMinimum = -420.0f;
constexpr float kStripOutside = 60.0f;

class DemoToolkitTest : public testsupport::DemoPlayTest {
protected:
    static constexpr int kTransitionFrames = 60;  // every show and hide fades in 0.25 s

    // The one place the demo window is opened: the main menu's Toolkit button, clicked
    // once the menu is up for a player already created.
    void openDemoWindow() {
        mApp->onInit();
        ASSERT_TRUE(HOG::Game::getInstance()->getProfiles().createProfile(u"Ann"));
        ASSERT_TRUE(reachMainMenu());
        clickOn(kMenuToolkitX, kMenuToolkitY);
        QN::UIWidget* demo = window("demo_window");
        ASSERT_NE(demo, nullptr);
        ASSERT_TRUE(demo->isVisible());
        ASSERT_EQ(QN::UIManager::getInstance()->getTopShownWindow(), demo);
    }
    QN::UIWidget* window(const char* name) {
        for (QN::UIWidget* w : QN::UIManager::getInstance()->getWindows()) {
            if (w->getName() == name) return w;
        }
        return nullptr;
    }
    template <typename T>
    T* widget(const char* windowName, const char* name) {
        QN::UIWidget* w = window(windowName);
        return w != nullptr ? dynamic_cast<T*>(w->findChild(name)) : nullptr;
    }
    void rest(int frames = kTransitionFrames) {
        for (int i = 0; i < frames; ++i) frame(10, 10, false);
    }
    // The pointer comes to the point, presses, lets go, and the transitions play out.
    void clickOn(int x, int y) {
        frame(x, y, false);
        click(x, y);
        rest();
    }
    // The demo window opened and the window its button at (x, y) shows.
    void openFromDemoWindow(int x, int y, const char* name) {
        openDemoWindow();
        if (HasFatalFailure()) return;
        clickOn(x, y);
        QN::UIWidget* opened = window(name);
        ASSERT_NE(opened, nullptr);
        ASSERT_TRUE(opened->isVisible()) << name;
        ASSERT_EQ(QN::UIManager::getInstance()->getTopShownWindow(), opened) << name;
    }
    bool shows(int x, int y, const int (&colour)[3], int tolerance = 12) {
        return rgbNear(scenePixel(x, y), colour, tolerance);
    }

    // The sampled pixels of the row that disagree with the list's position, away from the
    // cards' edges; -1 when the row cannot be read.
    int cardMismatches(const CardRow& row, float listX, const int (&card)[3]) {
        std::vector<uint32_t> pixels;
        QN::platform::Surface* surface = mRender->getSceneTexture()->getHandle()->getSurfaceLevel(0);
        if (!mRender->getDevice()->readPixels(surface, row.maskLeft, row.y, row.maskWidth, 1, pixels)) return -1;
        int mismatches = 0;
        for (int dx = 3; dx < row.maskWidth - 3; dx += 5) {
            const float local = static_cast<float>(dx) - listX - static_cast<float>(row.padding);
            const int index = static_cast<int>(std::floor(local / static_cast<float>(row.pitch)));
            const float within = local - static_cast<float>(index * row.pitch);
            const bool real = index >= 0 && index < row.count;
            const bool onCard = real && within >= 3.0f && within < static_cast<float>(row.cardWidth) - 3.0f;
            const bool inGap = !real || (within > static_cast<float>(row.cardWidth) + 3.0f &&
                                         within < static_cast<float>(row.pitch) - 3.0f);
            if (!onCard && !inGap) continue;
            if (rgbNear(pixels[static_cast<size_t>(dx)] & 0x00FFFFFFu, card, 12) != onCard) ++mismatches;
        }
        return mismatches;
    }
    static float listX(QN::UISceneList* list) { return list->getListNode()->getPosition().x; }
};

// The demo window holds a scene of its own and a particle effect, both drawn and moving.
TEST_F(DemoToolkitTest, TheDemoWindowDrawsItsSceneNodeAndItsSparks) {
    openDemoWindow();
    ASSERT_FALSE(HasFatalFailure());
    auto* badge = widget<QN::UISceneNode>("demo_window", "badge");
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(badge->getNode(), nullptr);
    EXPECT_TRUE(badge->ownsNode());
    // The badge breathes about its middle: the rings' inner colour stays there.
    EXPECT_TRUE(sceneHas(821, 598, 12, 12, kBadgeInner, 12));
    EXPECT_EQ(badge->getNode()->getPosition(), QN::Vector2<float>(803, 580));
    EXPECT_TRUE(sceneHas(893, 584, 40, 40, kSpark, 60)) << "no spark near the effect";
}

// Settings: a name typed into the text edit and Return greet the player by it; the check
// box shows its tick while it is on; a click on a row selects it under the selection bar.
TEST_F(DemoToolkitTest, ANameTypedAndReturnGreetTheCheckBoxTicksAndARowIsSelected) {
    openFromDemoWindow(kSettingsButtonX, kDemoButtonsY, "demo_settings");
    ASSERT_FALSE(HasFatalFailure());
    auto* edit = widget<QN::UITextEdit>("demo_settings", "name_edit");
    auto* greeting = widget<QN::UILabel>("demo_settings", "greeting");
    auto* sound = widget<QN::UICheckBox>("demo_settings", "sound_box");
    auto* months = widget<QN::UIListView>("demo_settings", "month_list");
    ASSERT_TRUE(edit != nullptr && greeting != nullptr && sound != nullptr && months != nullptr);

    // No keyboard focus: with the pointer anywhere, the keys reach the edit.
    EXPECT_FALSE(sceneHas(463, 246, 440, 40, kGreeting, 40));
    typeText(u"Ada");
    EXPECT_EQ(edit->getText(), u"Ada");
    EXPECT_EQ(greeting->getText(), u"");
    pressKey(13);
    EXPECT_EQ(greeting->getText(), u"Hello, Ada");
    // Backspace edits; a second Return greets by the new name.
    pressKey(8);
    typeText(u"am");
    pressKey(13);
    EXPECT_EQ(edit->getText(), u"Adam");
    EXPECT_EQ(greeting->getText(), u"Hello, Adam");
    rest(2);
    EXPECT_TRUE(sceneHas(463, 246, 440, 40, kGreeting, 40)) << "the greeting is not drawn";
    EXPECT_TRUE(sceneHas(613, 198, 220, 40, {255, 255, 255}, 40)) << "the name is not drawn";

    // The check box: its tick shows while it is on.
    EXPECT_FALSE(sound->isChecked());
    EXPECT_FALSE(shows(kTickX, kTickY, kRed));
    clickOn(kTickX, kTickY);
    EXPECT_TRUE(sound->isChecked());
    EXPECT_TRUE(shows(kTickX, kTickY, kRed)) << std::hex << scenePixel(kTickX, kTickY);
    clickOn(kTickX, kTickY);
    EXPECT_FALSE(sound->isChecked());
    EXPECT_FALSE(shows(kTickX, kTickY, kRed));

    // The list: twelve months, none chosen until the player clicks one.
    EXPECT_EQ(months->getRowCount(), 12);
    EXPECT_EQ(months->getSelectedIndex(), -1);
    const auto rowY = [](int row) { return kListTop + row * kRowHeight + kRowHeight / 2; };
    EXPECT_FALSE(shows(kListLeft, rowY(2), kRed));
    clickOn(683, rowY(2));
    EXPECT_EQ(months->getSelectedIndex(), 2);
    for (int row = 0; row < 7; ++row) EXPECT_EQ(shows(kListLeft, rowY(row), kRed), row == 2) << "row " << row;
    clickOn(683, rowY(5));
    EXPECT_EQ(months->getSelectedIndex(), 5);
    EXPECT_TRUE(shows(kListLeft, rowY(5), kRed));
    EXPECT_FALSE(shows(kListLeft, rowY(2), kRed));

    clickOn(kSettingsOkX, kSettingsOkY);
    EXPECT_FALSE(window("demo_settings")->isVisible());
    EXPECT_EQ(QN::UIManager::getInstance()->getTopShownWindow(), window("demo_window"));
}

// Lists: a flick sends the strip gliding on after the release, and past its end it comes
// back to the last card; the book's next button turns a page in a fixed glide.
TEST_F(DemoToolkitTest, AFlickedStripGlidesAndTheBookTurnsItsPages) {
    openFromDemoWindow(kListsButtonX, kDemoButtonsY, "demo_lists");
    ASSERT_FALSE(HasFatalFailure());
    auto* strip = widget<QN::UISceneList>("demo_lists", "strip_list");
    auto* book = widget<QN::UISceneList>("demo_lists", "book_list");
    ASSERT_TRUE(strip != nullptr && book != nullptr);
    EXPECT_EQ(strip->getItems().size(), 10u);
    EXPECT_EQ(book->getItems().size(), 8u);
    EXPECT_FLOAT_EQ(strip->getMinimumScroll(), kStripMinimum);
    EXPECT_EQ(listX(strip), 0.0f);
    EXPECT_EQ(cardMismatches(kStrip, 0.0f, kStripCard), 0);

    // Pressed, dragged left 25 units a frame and let go while still moving.
    const int y = kStrip.y;
    frame(900, y, false);
    frame(900, y, true);
    int x = 900;
    for (int i = 0; i < 8; ++i) frame(x -= 25, y, true);
    const float dragged = listX(strip);
    EXPECT_LT(dragged, -100.0f);
    frame(x -= 25, y, false);
    const float released = listX(strip);
    EXPECT_LT(released, dragged);
    // A frame shows the list where its scene was updated, before its helper moved it: at
    // the position of the frame before.
    float drawn = released;
    for (int i = 0; i < 10; ++i) {
        drawn = listX(strip);
        frame(x, y, false);
    }
    const float gliding = listX(strip);
    EXPECT_LT(gliding, released - 50.0f) << "no glide after the release";
    EXPECT_GE(gliding, kStripMinimum - kStripOutside);
    EXPECT_EQ(cardMismatches(kStrip, drawn, kStripCard), 0);
    // It ends at the last card, however far the flick pulled it past.
    rest(120);
    EXPECT_NEAR(listX(strip), kStripMinimum, 0.5f);
    EXPECT_EQ(cardMismatches(kStrip, listX(strip), kStripCard), 0);

    // The book's next button: a page, 300 units, in 0.18 s.
    EXPECT_EQ(listX(book), 0.0f);
    EXPECT_EQ(cardMismatches(kBook, 0.0f, kBookCard), 0);
    frame(873, 454, false);
    frame(873, 454, true);
    const float drawnMidway = listX(book);
    frame(873, 454, true);
    const float midway = listX(book);
    EXPECT_LT(drawnMidway, 0.0f);
    EXPECT_LT(midway, drawnMidway);
    EXPECT_GT(midway, -300.0f);
    EXPECT_EQ(cardMismatches(kBook, drawnMidway, kBookCard), 0);
    frame(873, 454, false);
    rest(20);
    EXPECT_NEAR(listX(book), -300.0f, 0.01f);
    EXPECT_EQ(cardMismatches(kBook, listX(book), kBookCard), 0);
    clickOn(873, 454);
    EXPECT_NEAR(listX(book), -600.0f, 0.01f);
    // And back a page with the previous button.
    clickOn(493, 454);
    EXPECT_NEAR(listX(book), -300.0f, 0.01f);
    EXPECT_EQ(cardMismatches(kBook, listX(book), kBookCard), 0);

    clickOn(kListsOkX, kListsOkY);
    EXPECT_FALSE(window("demo_lists")->isVisible());
}

}  // namespace
