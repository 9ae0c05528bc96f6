// The inventory panel's briefing on the demo's panel window: the text of the minigame in
// effect in the panel and in the brief window, the window's buttons and the game's busy
// bit they hold, the window closed when its minigame goes, the panel's remembered and
// forced shown state, and the configuration's errors.
#include "ingame_ui/brief_panel_behaviour.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/text_convert.h"
#include "game.h"
#include "game_state/view.h"
#include "game_state/view_extension.h"
#include "log_capture.h"
#include "panel_fixture.h"
#include "ui/ui_button.h"
#include "ui/ui_label.h"

namespace {

using HOG::BriefPanelBehaviour;
using HOG::GameMessage;

// A minigame with a briefing, or none while the text is null.
class BriefedMinigame : public HOG::TestViewExtension {
public:
    explicit BriefedMinigame(const char16_t* text) {
        if (text != nullptr) briefing = std::make_unique<std::u16string>(text);
        mSuspended = 0;
    }
    const std::u16string* getBriefing() override { return briefing.get(); }
    std::unique_ptr<std::u16string> briefing;
};

std::string textOf(const QN::UIWidget* label) {
    return label != nullptr ? QN::toNarrowString(static_cast<const QN::UILabel*>(label)->getText()) : "(none)";
}

class BriefPanelTest : public paneltest::PanelTest {
protected:
    void load() {
        ASSERT_TRUE(mPanel->loadConfig());
        mPanel->activate();
        mBrief = dynamic_cast<BriefPanelBehaviour*>(mPanel->getBehaviour("BriefPanelBehaviour"));
        ASSERT_NE(mBrief, nullptr);
        ASSERT_NE(mBrief->getBriefWindow(), nullptr);
    }
    void inEffect(HOG::IViewExtension* extension) {
        send(GameMessage::withObject(HOG::GMT_VIEW_EXTENSION_CHANGED, extension));
    }
    // A button of the demo's windows clicked, and the UI's next frame running its command.
    void click(QN::UIWidget* root, const char* name) {
        auto* button = dynamic_cast<QN::UIButton*>(root->findChild(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
        frame(1.0f / 64.0f);
    }
    bool briefBusy() const { return (mGame->busyOwners & HOG::Game::kBusyBriefWindow) != 0; }

    BriefPanelBehaviour* mBrief = nullptr;
};

TEST_F(BriefPanelTest, TheBriefingShowsInThePanelAndInItsWindowAndStaysWithoutANewOne) {
    load();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(mBrief->getElement()->isVisibleFlag());
    EXPECT_FALSE(mBrief->getBriefWindow()->isVisible());
    EXPECT_EQ(mBrief->getBriefWindow()->getName(), "brief_window_ui");
    BriefedMinigame first(u"Turn the wheels until the lights agree.");
    BriefedMinigame silent(nullptr);
    inEffect(&first);
    EXPECT_EQ(mPanel->getActiveBehaviour(), mBrief);
    EXPECT_TRUE(mBrief->getElement()->isVisible());
    EXPECT_TRUE(mPanel->isShown());
    struct Step {
        const char* what;
        HOG::IViewExtension* extension;
        const char* text;
    };
    const Step steps[] = {
        {"a briefing", &first, "Turn the wheels until the lights agree."},
        {"a minigame without one keeps the text", &silent, "Turn the wheels until the lights agree."},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        inEffect(s.extension);
        EXPECT_EQ(textOf(mBrief->getTextLabel()), s.text);
        EXPECT_EQ(textOf(mBrief->getBriefTextLabel()), s.text);
    }
    // Leaving the minigame hides the element.
    inEffect(nullptr);
    EXPECT_NE(mPanel->getActiveBehaviour(), mBrief);
    EXPECT_FALSE(mBrief->getElement()->isVisibleFlag());
}

// The panel's button opens the window and holds the game busy; the window's button closes
// it and gives the game back.
TEST_F(BriefPanelTest, TheWindowsButtonsOpenAndCloseItAndHoldTheGameBusyMeanwhile) {
    load();
    ASSERT_FALSE(HasFatalFailure());
    BriefedMinigame minigame(u"Light every lamp.");
    inEffect(&minigame);
    QN::UIWidget* window = mBrief->getBriefWindow();
    EXPECT_FALSE(window->isVisible());
    click(mBrief->getElement(), "brief_btn");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(mBrief->isBriefWindowOpen());
    EXPECT_TRUE(briefBusy());
    EXPECT_TRUE(mGame->isBusy());
    click(window, "brief_close_btn");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(briefBusy());
    EXPECT_FALSE(mGame->isBusy());
    // Another owner's bit stays as it was.
    mGame->setBusy(HOG::Game::kBusyMenu, true);
    mBrief->showBriefWindow();
    mBrief->closeBriefWindow();
    EXPECT_EQ(mGame->busyOwners, HOG::Game::kBusyMenu);
}

// An open window never outlives its minigame: another one, none, or its view closing
// closes it at once and gives the game back.
TEST_F(BriefPanelTest, AnOpenWindowClosesWhenItsMinigameGoes) {
    load();
    ASSERT_FALSE(HasFatalFailure());
    HOG::View view;
    HOG::View otherView;
    BriefedMinigame minigame(u"One");
    BriefedMinigame next(u"Two");
    minigame.mView = &view;
    struct Case {
        const char* what;
        GameMessage message;
        bool closes;
    };
    const Case cases[] = {
        {"the same minigame again", GameMessage::withObject(HOG::GMT_VIEW_EXTENSION_CHANGED, &minigame), false},
        {"another view closing", GameMessage::withObject(HOG::GMT_VIEW_DEACTIVATED, &otherView), false},
        {"another minigame", GameMessage::withObject(HOG::GMT_VIEW_EXTENSION_CHANGED, &next), true},
        {"no minigame", GameMessage::withObject(HOG::GMT_VIEW_EXTENSION_CHANGED, nullptr), true},
        {"its view closing", GameMessage::withObject(HOG::GMT_VIEW_DEACTIVATED, &view), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inEffect(&minigame);
        mBrief->showBriefWindow();
        ASSERT_TRUE(briefBusy());
        send(c.message);
        EXPECT_EQ(mBrief->getBriefWindow()->isVisible(), !c.closes);
        EXPECT_EQ(briefBusy(), !c.closes);
        mBrief->closeBriefWindow();
    }
    // Deactivated by the panel itself.
    inEffect(&minigame);
    mBrief->showBriefWindow();
    mPanel->setActiveBehaviour("ObjectsListPanelBehaviour");
    EXPECT_FALSE(mBrief->getBriefWindow()->isVisible());
    EXPECT_FALSE(briefBusy());
    // Going with the panel gives the game back too.
    mPanel->setActiveBehaviour("BriefPanelBehaviour");
    mBrief->showBriefWindow();
    ASSERT_TRUE(briefBusy());
    mPanel.reset();
    EXPECT_FALSE(briefBusy());
}

TEST_F(BriefPanelTest, WithoutAWindowBothBindersDoNothing) {
    load();
    ASSERT_FALSE(HasFatalFailure());
    replace("brief_without_window_xml",
            "<root><Behaviour><UIElement v=\"brief_element\"/><UIText v=\"brief_text\"/>"
            "<UIBriefWindowFile v=\"no_such_window_ui\"/><UIBriefWindowTable v=\"BriefWindow\"/>"
            "</Behaviour></root>");
    BriefPanelBehaviour bare(mPanel.get());
    LogCapture log;
    ASSERT_TRUE(bare.loadConfig("brief_without_window_xml"));
    EXPECT_EQ(bare.getBriefWindow(), nullptr);
    EXPECT_NE(bare.getTextLabel(), nullptr);
    bare.showBriefWindow();
    EXPECT_FALSE(mGame->isBusy());
    EXPECT_FALSE(bare.isBriefWindowOpen());
    mGame->setBusy(HOG::Game::kBusyBriefWindow, true);
    bare.closeBriefWindow();
    EXPECT_TRUE(briefBusy());
}

TEST_F(BriefPanelTest, ThePanelsShownStateIsRememberedOrForced) {
    replace("brief_forced_xml",
            "<root><Behaviour><UIElement v=\"brief_element\"/><UIText v=\"brief_text\"/>"
            "<overridePanelVisibleState v=\"1\"/><panelVisibleState v=\"0\"/></Behaviour></root>");
    load();
    ASSERT_FALSE(HasFatalFailure());
    BriefedMinigame minigame(u"Three");
    // Activation slides the panel in and remembers it so; leaving restores that.
    mPanel->setShown(false);
    inEffect(&minigame);
    EXPECT_TRUE(mPanel->isShown());
    mPanel->setShown(false);
    inEffect(nullptr);
    EXPECT_TRUE(mPanel->isShown());

    BriefPanelBehaviour forced(mPanel.get());
    ASSERT_TRUE(forced.loadConfig("brief_forced_xml"));
    mPanel->setShown(true);
    forced.update(0.1f);
    EXPECT_FALSE(mPanel->isShown());
}

TEST_F(BriefPanelTest, ConfigurationErrorsAreSaidAndBuildNothing) {
    ASSERT_TRUE(mPanel->loadConfig());
    expectConfigRefused<BriefPanelBehaviour>("MinigameBriefPanelBehaviour", [this](BriefPanelBehaviour& brief) {
        EXPECT_EQ(brief.getElement(), nullptr);
        EXPECT_EQ(brief.getBriefWindow(), nullptr);
        // Its binders' work finds nothing to do.
        brief.activate();
        brief.showBriefWindow();
        EXPECT_FALSE(mGame->isBusy());
    });
}

}  // namespace
