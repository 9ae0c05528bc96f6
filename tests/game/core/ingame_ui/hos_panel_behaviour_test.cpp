// The inventory panel's hidden-object list on the demo's panel window over a scene of real
// item triggers: one line per item or group with its count, the colours of lines that can
// and cannot be found or lie off the screen, the fade of a found line and the slot it
// frees for the next, the caption with the count left, the lines written to standard
// output, and the configuration's errors.
#include "ingame_ui/hos_panel_behaviour.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../game_state/view_test_support.h"
#include "drawing/animation.h"
#include "foundation/text_convert.h"
#include "game_state/hos_view_extension.h"
#include "game_state/triggers.h"
#include "game_state/view.h"
#include "log_capture.h"
#include "panel_fixture.h"
#include "ui/ui_label.h"

namespace {

using HOG::GameMessage;
using HOG::HOSPanelBehaviour;
using viewtest::key;
using viewtest::list;
using viewtest::triggerEntry;
using viewtest::vectorKey;
using viewtest::viewEntry;
using Lines = std::vector<std::string>;

// A power of two, so that frames add up to whole seconds exactly.
constexpr float kFrame = 1.0f / 64.0f;
constexpr int32_t kViewId = 3;
// The demo's colours (hos_panel_behaviour_config.xml).
const QN::Color kRegular(250, 240, 210, 255);
const QN::Color kLuminous(150, 140, 120, 255);

struct Item {
    int32_t id;
    const char* node;
    int32_t group;
    bool enabled;
    float x;
    float y;
};

// A 40 x 40 hidden-object item.
std::string item(const Item& i) {
    std::string keys = key("enabled", i.enabled ? "1" : "0") + key("HOSItemTriggerItemSceneNode", i.node) +
                       vectorKey("center", i.x, i.y) + vectorKey("size", 40, 40);
    if (i.group >= 0) keys += key("HOSItemTriggerPartOfGroup", std::to_string(i.group));
    return triggerEntry(5, i.id, keys);
}

std::string strings(const std::vector<std::pair<std::string, std::string>>& texts) {
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>";
    for (const auto& t : texts)
        body += "<string><text>" + t.first + "</text><translate>" + t.second + "</translate></string>";
    return body + "</root>";
}

std::string narrow(const QN::UIWidget* label) {
    return QN::toNarrowString(static_cast<const QN::UILabel*>(label)->getText());
}

class HOSPanelTest : public paneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        HOG::HOSViewExtension::forgetBaseValues();
        mHost.factory = &mFactory;
        mHost.dispatcher = &mDispatcher;
        HOG::registerTriggerClasses(mFactory);
        replace("hos_panel_test_strings_xml", strings({{"t_key", "Key"},
                                                       {"t_lamp", "Lamp"},
                                                       {"t_cup", "Cup"},
                                                       {"t_nail", "Nail"},
                                                       {"t_cog", "Cog"},
                                                       {"t_pin", "Pin"},
                                                       {"t_bell", "Bell"}}));
        mTexts.loadFile("hos_panel_test_strings_xml", "default");
    }
    void TearDown() override {
        mGame->topView = nullptr;
        PanelTest::TearDown();
        HOG::HOSViewExtension::forgetBaseValues();
    }

    // The demo's panel with its behaviours, and view 3 a scene of these items listing up to
    // maxActive units, entered and on top of the stack.
    void enter(const std::vector<Item>& items, int maxActive) {
        std::vector<std::string> triggers;
        for (const Item& i : items) triggers.push_back(item(i));
        replace("hall_hos_xml",
                viewtest::document("<HOSConfig>" + key("maxActiveItems", std::to_string(maxActive)) + "</HOSConfig>"));
        replace("views_xml",
                viewtest::document(list("views", {viewEntry("hall", kViewId,
                                                            key("extensionName", "HOSViewExtension") +
                                                                key("extensionConfigFile", "hall_hos_xml") +
                                                                list("areaTriggers", triggers))})));
        replace("views_lua", "");
        mFactory.loadViews();
        ASSERT_EQ(mFactory.getViews().size(), 1u);
        mView = mFactory.getViews()[0];
        mScene = dynamic_cast<HOG::HOSViewExtension*>(mView->getExtension());
        ASSERT_NE(mScene, nullptr);
        if (!mPanelLoaded) {
            ASSERT_TRUE(mPanel->loadConfig());
            mPanel->activate();
            mPanelLoaded = true;
        }
        mList = dynamic_cast<HOSPanelBehaviour*>(mPanel->getBehaviour("HOSPanelBehaviour"));
        ASSERT_NE(mList, nullptr);
        mGame->topView = mView;
        mScene->mSuspended = 0;
        mView->load();
        mView->activate();
        ASSERT_EQ(mPanel->getActiveBehaviour(), mList);
    }
    HOG::HOSItemTrigger* trigger(int32_t id) { return dynamic_cast<HOG::HOSItemTrigger*>(mView->findTrigger(id)); }
    // The trigger found, as its click does.
    void find(int32_t id) {
        HOG::HOSItemTrigger* t = trigger(id);
        ASSERT_NE(t, nullptr);
        t->onClick();
        ASSERT_TRUE(t->isDead());
    }
    // What the slots show, in slot order; a hidden slot as "-".
    Lines shown() const {
        Lines out;
        for (int i = 0; i < mList->getSlotCount(); ++i) {
            out.push_back(mList->getSlot(i)->isVisibleFlag() ? narrow(mList->getSlotLabel(i)) : "-");
        }
        return out;
    }
    int slotShowing(const std::string& text) const {
        for (int i = 0; i < mList->getSlotCount(); ++i) {
            if (mList->getSlot(i)->isVisibleFlag() && narrow(mList->getSlotLabel(i)) == text) return i;
        }
        return -1;
    }
    const QN::Color& colourOf(int slot) const {
        return static_cast<const QN::UILabel*>(mList->getSlotLabel(slot))->getTextColor();
    }
    void step(int count) {
        for (int i = 0; i < count; ++i) frame(kFrame);
    }

    viewtest::TestHost mHost;
    HOG::ViewFactory mFactory;
    HOG::View* mView = nullptr;
    HOG::HOSViewExtension* mScene = nullptr;
    HOSPanelBehaviour* mList = nullptr;
    bool mPanelLoaded = false;
};

TEST_F(HOSPanelTest, TheDemoElementHasFourSlotsAndItsCount) {
    ASSERT_TRUE(mPanel->loadConfig());
    auto* list = dynamic_cast<HOSPanelBehaviour*>(mPanel->getBehaviour("HOSPanelBehaviour"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getSlotCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->getSlot(i)->getName(), "item_" + std::to_string(i));
        ASSERT_NE(list->getSlotLabel(i), nullptr);
        EXPECT_EQ(list->getSlotLabel(i)->getType(), QN::UIWidget::kTypeLabel);
    }
    ASSERT_NE(list->getCountLabel(), nullptr);
    EXPECT_FALSE(list->getElement()->isVisibleFlag());
    EXPECT_EQ(list->getRegularColor().argb, kRegular.argb);
    EXPECT_EQ(list->getLuminousColor().argb, kLuminous.argb);
}

// A group of three is one line; each member found counts it down, the last fades it out
// over half a second, and a second later the slot takes the line that waited.
TEST_F(HOSPanelTest, AGroupCountsDownFadesOutAndItsSlotGoesToTheNextLine) {
    enter({{1, "t_key", -1, true, 100, 100},
           {2, "t_lamp", 4, true, 200, 100},
           {3, "t_lamp", 4, true, 300, 100},
           {4, "t_lamp", 4, true, 400, 100},
           {5, "t_cup", -1, true, 500, 100},
           {6, "t_nail", -1, true, 600, 100},
           {7, "t_cog", -1, true, 700, 100}},
          4);
    ASSERT_FALSE(HasFatalFailure());
    // Four units in four slots, the group's last.
    EXPECT_EQ(shown(), (Lines{"Key", "Cup", "Nail", "Lamp x3"}));
    EXPECT_EQ(narrow(mList->getCountLabel()), "Left: 7");

    find(3);
    EXPECT_EQ(shown(), (Lines{"Key", "Cup", "Nail", "Lamp x2"}));
    EXPECT_EQ(narrow(mList->getCountLabel()), "Left: 6");
    find(2);
    EXPECT_EQ(shown(), (Lines{"Key", "Cup", "Nail", "Lamp"}));
    step(64);

    // The last lamp: the scene lists the cog at once, whose line waits for the slot.
    find(4);
    ASSERT_EQ(mList->getEntries().size(), 5u);
    EXPECT_EQ(mList->getEntries()[4].slot, nullptr);
    const int slot = 3;
    const QN::UIWidget* label = mList->getSlotLabel(slot);
    struct Moment {
        int frames;
        float alpha;
        const char* line;
    };
    // Frames since the fade began, 64 a second.
    const Moment moments[] = {
        {16, 0.5f, "Lamp"}, {32, 0.0f, "Lamp"}, {63, 0.0f, "Lamp"},
        {64, 0.0f, "Cog"},  {80, 0.5f, "Cog"},  {96, 1.0f, "Cog"},
    };
    int done = 0;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.frames);
        step(m.frames - done);
        done = m.frames;
        EXPECT_NEAR(label->getAlpha(), m.alpha, 0.05f);
        EXPECT_EQ(shown()[slot], m.line);
    }
    EXPECT_EQ(mList->getEntries()[3].state, HOSPanelBehaviour::kFound);
    EXPECT_EQ(mList->getEntries()[3].slot, nullptr);
    EXPECT_EQ(shown(), (Lines{"Key", "Cup", "Nail", "Cog"}));
    EXPECT_EQ(colourOf(slot).argb, kRegular.argb);
    EXPECT_EQ(narrow(mList->getCountLabel()), "Left: 4");
}

// Lines are light while one of their items can be found and lies wholly on the screen,
// light at 40 % when every findable one reaches past an edge, dim when none can be found.
TEST_F(HOSPanelTest, ColoursFollowWhetherTheItemsCanBeFoundAndAreOnTheScreen) {
    enter({{1, "t_key", -1, false, 100, 100},
           {2, "t_lamp", 4, false, 200, 100},
           {3, "t_lamp", 4, false, 300, 100},
           {4, "t_cup", -1, true, 1356, 300},
           {5, "t_nail", -1, true, 500, 8},
           {6, "t_cog", 7, true, 1356, 400},
           {7, "t_cog", 7, true, 600, 400}},
          8);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(shown(), (Lines{"Key", "Cup", "Nail", "Lamp x2"}));
    const QN::Color faint = kRegular * QN::Color(1.0f, 1.0f, 1.0f, 0.4f);
    // A line's colour is set as it is shown, then measured every frame once it has faded in.
    EXPECT_EQ(colourOf(0).argb, kLuminous.argb);
    EXPECT_EQ(colourOf(1).argb, kRegular.argb);
    step(40);
    struct Case {
        int slot;
        const char* what;
        QN::Color colour;
    };
    const Case cases[] = {
        {0, "disabled", kLuminous},
        {1, "past the right edge", faint},
        {2, "past the top edge", faint},
        {3, "a group all disabled", kLuminous},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(colourOf(c.slot).argb, c.colour.argb);
    }
    // The key enabled: the panel hears of it and lights the line at once.
    trigger(1)->setEnabled(true);
    mDispatcher.dispatchMessage(GameMessage::withObject(HOG::GMT_TRIGGER_STATE_CHANGED, trigger(1)));
    EXPECT_EQ(colourOf(0).argb, kRegular.argb);

    // One member of a group on the screen is enough to light it.
    find(1);
    find(4);
    find(5);
    step(120);
    EXPECT_EQ(shown(), (Lines{"Cog x2", "-", "-", "Lamp x2"}));
    EXPECT_EQ(colourOf(0).argb, kRegular.argb);
    find(7);
    step(2);
    EXPECT_EQ(shown()[0], "Cog");
    EXPECT_EQ(colourOf(0).argb, faint.argb);
}

TEST_F(HOSPanelTest, OnScreenMeansAllFourCornersAfterTheViewsTransformWithinTheWorkspace) {
    enter({{1, "t_key", -1, true, 100, 100}}, 4);
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        float x;
        float y;
        float angle;
        bool onScreen;
    };
    const Case cases[] = {
        {20, 20, 0.0f, true},
        {1346, 748, 0.0f, true},
        {1347, 300, 0.0f, false},
        {19, 300, 0.0f, false},
        {300, 19, 0.0f, false},
        {300, 749, 0.0f, false},
        {25, 300, 0.0f, true},
        // Turned by 45 degrees its corners reach 28 units from the middle.
        {25, 300, 45.0f, false},
        {30, 300, 45.0f, true},
    };
    HOG::HOSItemTrigger* t = trigger(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " turned " << c.angle);
        t->setCenter(QN::Vector2<float>(c.x, c.y));
        t->setAngle(c.angle);
        EXPECT_EQ(HOSPanelBehaviour::isFullyOnScreen(mView, t), c.onScreen);
    }
    EXPECT_FALSE(HOSPanelBehaviour::isFullyOnScreen(nullptr, t));

    // Zoomed in twice about the middle of the screen, what lay well inside reaches out.
    t->setAngle(0.0f);
    mView->setZoom(2.0f);
    mView->update(0.0f);
    t->setCenter(QN::Vector2<float>(683, 384));
    EXPECT_TRUE(HOSPanelBehaviour::isFullyOnScreen(mView, t));
    t->setCenter(QN::Vector2<float>(200, 384));
    EXPECT_FALSE(HOSPanelBehaviour::isFullyOnScreen(mView, t));
}

TEST_F(HOSPanelTest, WithoutACountLabelTheListStillFollowsTheScene) {
    enter({{1, "t_key", -1, true, 100, 100}, {2, "t_cup", -1, true, 200, 100}}, 4);
    ASSERT_FALSE(HasFatalFailure());
    // The demo's element without its caption.
    QN::UIWidget* count = mList->getCountLabel();
    ASSERT_NE(count, nullptr);
    mList->getElement()->removeChild(count);
    mUI->destroyWidget(count);
    auto fresh = std::make_unique<HOSPanelBehaviour>(mPanel.get());
    ASSERT_TRUE(fresh->loadConfig("hos_panel_behaviour_config_xml"));
    EXPECT_EQ(fresh->getCountLabel(), nullptr);
    fresh->activate();
    fresh->onMessage(GameMessage(HOG::GMT_HOS_LIST_CHANGED));
    EXPECT_EQ(fresh->getEntries().size(), 2u);
    EXPECT_EQ(narrow(fresh->getSlotLabel(0)), "Key");
}

TEST_F(HOSPanelTest, TheListIsWrittenToStandardOutputAsItIsBuilt) {
    testing::internal::CaptureStdout();
    enter({{1, "t_key", -1, true, 100, 100}, {2, "t_lamp", 4, false, 200, 100}, {3, "t_lamp", 4, true, 300, 100}}, 4);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(HasFatalFailure());
    const std::string build =
        "------------------------------\nget items\n"
        "--item 0 t_key\n--item 1 t_lamp\n--item 2 t_lamp\n"
        "push t_key alive, enabled\n"
        "push t_lamp alive, disabled\n"
        "+count = 2  t_lamp  alive, enabled\n";
    EXPECT_NE(out.find(build), std::string::npos) << out;
}

TEST_F(HOSPanelTest, AnItemFoundWhileItsLineWaitsIsSaidAndTheLineLeftWhenNothingRemains) {
    enter({{1, "t_key", -1, true, 100, 100},
           {2, "t_cup", -1, true, 200, 100},
           {3, "t_nail", -1, true, 300, 100},
           {4, "t_cog", -1, true, 400, 100},
           {5, "t_bell", 2, true, 500, 100},
           {6, "t_bell", 2, true, 600, 100},
           {7, "t_pin", -1, true, 700, 100}},
          6);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(shown(), (Lines{"Key", "Cup", "Nail", "Cog"}));
    LogCapture log;
    find(5);
    EXPECT_TRUE(log.contains("WARNING: Bad widget or anim in hos panel behaviour!"))
        << testing::PrintToString(log.lines());
    // The bells still wait with the one left; the pin alone is done with.
    find(7);
    find(1);
    step(70);
    EXPECT_EQ(shown(), (Lines{"Bell", "Cup", "Nail", "Cog"}));
}

TEST_F(HOSPanelTest, ConfigurationErrorsAreSaidAndBuildNothing) {
    ASSERT_TRUE(mPanel->loadConfig());
    expectConfigRefused<HOSPanelBehaviour>("HOGPanelBehaviour", [](const HOSPanelBehaviour& list) {
        EXPECT_EQ(list.getSlotCount(), 0);
        EXPECT_EQ(list.getElement(), nullptr);
    });
}

}  // namespace
