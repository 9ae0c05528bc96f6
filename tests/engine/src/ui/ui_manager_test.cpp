// The UI manager: building from UI scripts, instances and related windows, states and
// events, the window lists, reachability, destruction and the show and hide commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fatal_test.h"
#include "foundation/lex_binder.h"
#include "ui/callback_list.h"
#include "ui/ui_button.h"
#include "ui_fixture.h"
#include "ui/ui_label.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_state.h"

namespace {

using QN::UIWidget;
using QN::Vector2;

// The tests build widget trees from Lua tables written inline, drive them through the manager, and
// check the widgets, the log and the recorded calls. A click only queues its commands, so a test
// has to run the controller's queue or a frame before it looks for the effect. Destruction is
// split in a similar way: a widget leaves its parent and the window list at once but stays
// readable until the next update frees it. The class adds nothing to the shared fixture and only
// gives these tests a suite of their own.
class UIManagerTest : public uitest::UITest {};

// Loading puts a window in the window list only. Without an initialState it rests in onHide with
// alpha 0 and stays out of the shown list until show() is called.
TEST_F(UIManagerTest, AWindowWithoutInitialStateLoadsHidden) {
    UIWidget* w = loadWindow(R"({ id = "win", class = "UIWidget", position = { 10, 20 },
        childs = { { id = "a", class = "UIWidget" }, { id = "b", class = "UIWidget", enabled = 0 } } })");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getName(), "win");
    EXPECT_EQ(w->getPosition(), Vector2<float>(10, 20));
    EXPECT_EQ(mUI->getWindows(), std::vector<UIWidget*>{w});
    EXPECT_TRUE(mUI->getShownWindows().empty());
    EXPECT_EQ(w->getCurrentStateName(), "onHide");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->getAlpha(), 0.0f);
    ASSERT_EQ(w->getChildren().size(), 2u);
    EXPECT_EQ(w->getChildren()[0]->getName(), "a");
    EXPECT_FALSE(w->findChild("b")->isEnabled());
    // Being in the shown list and having a current state are separate: show() enters the window in
    // the list even when it has no state to move to.
    w->show();
    EXPECT_EQ(mUI->getShownWindows(), std::vector<UIWidget*>{w});
    EXPECT_EQ(w->getCurrentStateName(), "onHide");  // no onIdle: nothing to enter
}

// No frame runs after the load, yet the values of changes with a duration of 1 are already
// reached. An initial state is therefore applied with its end values and not animated from the
// hidden ones.
TEST_F(UIManagerTest, InitialStatesAndDefaultsOfTheCommonKeys) {
    UIWidget* w = loadWindow(R"({ id = "win", class = "UIWidget", initialState = "onIdle", modal = 0,
        hideStateDuration = 2, notSelecting = 1, tabOrder = 3, hotkey = 65, processMessageReturnValue = 4,
        customClientRect = { 1, 2, 3, 4 },
        states = { { id = "onIdle", propertyChanges = {
            { target = "win", property = "transparency", value = 0.5, duration = 1 },
            { target = "inner", property = "offset", value = { 3, 4 }, duration = 1 },
            { target = "missing", property = "transparency", value = 1 },
            { target = "win", property = "spin", value = 1 } } },
          { id = "noChanges", propertyChanges = { { target = "missing" } } },
          { propertyChanges = {} } },
        childs = { { id = "inner", class = "UIWidget",
                     states = { { id = "onIdle", propertyChanges = {
                         { target = "inner", property = "transparency", value = 0.25 } } } } } } })");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->getCurrentStateName(), "onIdle");
    EXPECT_FLOAT_EQ(w->getAlpha(), 0.5f);
    UIWidget* inner = w->findChild("inner");
    // The children still reach their own idle state.
    EXPECT_EQ(inner->getCurrentStateName(), "onIdle");
    // Two states meet in this child: its own onIdle gives the alpha 0.25, while the window's
    // onIdle gives the offset (3, 4). Entering the one must not undo the other.
    EXPECT_FLOAT_EQ(inner->getAlpha(), 0.25f);
    EXPECT_EQ(inner->getOffset(), Vector2<float>(3, 4));
    // The only change of this state names a widget that does not exist, so nothing usable is left
    // and the state itself is not kept.
    EXPECT_EQ(w->getStates().count("noChanges"), 0u);
    // Four changes are written and two survive: the one for the missing target and the one for the
    // unknown property spin are dropped, which leaves the window's transparency and the child's
    // offset.
    EXPECT_EQ(w->getState("onIdle")->getChanges().size(), 2u);
    EXPECT_FALSE(w->isModal());
    EXPECT_FLOAT_EQ(w->getHideStateDuration(), 2.0f);
    // The child's table has no hideStateDuration, so the 2 it reports comes from its window.
    EXPECT_FLOAT_EQ(inner->getHideStateDuration(), 2.0f);
    // The key is the inverse of the getter: notSelecting = 1 makes isSelectable() false.
    EXPECT_FALSE(w->isSelectable());
    EXPECT_EQ(w->getTabOrder(), 3);
    EXPECT_EQ(w->getHotkey(), 65);
    EXPECT_EQ(w->getProcessMessageReturnValue(), 4);
    EXPECT_TRUE(w->isCustomContentRectEnabled());
    // The four numbers are edges, not a position and a size: { 1, 2, 3, 4 } gives a right edge of
    // 3, where a width of 3 starting at 1 would give 4.
    EXPECT_EQ(w->getCustomContentRect().right, 3.0f);
    EXPECT_EQ(mUI->getShownWindows(), std::vector<UIWidget*>{w});
}

TEST_F(UIManagerTest, BadStateEntriesAreLoggedAndTheOthersLoad) {
    // The capture has to exist before the load, because the errors are written while the table is
    // being built.
    LogCapture log;
    loadWindow(R"({ id = "win", class = "UIWidget", states = { { id = "s", propertyChanges = {
        { target = "nobody", property = "transparency", value = 1 },
        { target = "win", property = "scale", value = { 2, 2 } },
        { target = "win", property = "color", value = { 1, 2, 3, 4 } } } } } })");
    EXPECT_TRUE(log.contains("ERROR: UIManager::createState bad target widget specified 'nobody', widget 'win'"));
    EXPECT_TRUE(log.contains("ERROR: UIManager::createState bad property change specified 'scale', widget 'win'"));
    UIWidget* w = mUI->getWindows().front();
    ASSERT_NE(w->getState("s"), nullptr);
    // Three changes are written; the unknown target and the unknown property scale are dropped, so
    // only color is left. One bad entry costs neither its neighbours nor the state.
    EXPECT_EQ(w->getState("s")->getChanges().size(), 1u);
}

// An initialState that matches no state ends like a missing key: the window stays in onHide and no
// error stops the load.
TEST_F(UIManagerTest, InitialStateNamingAMissingStateLeavesTheWidgetHidden) {
    UIWidget* w = loadWindow(R"({ id = "win", class = "UIWidget", initialState = "nothing" })");
    EXPECT_EQ(w->getCurrentStateName(), "onHide");
    EXPECT_FALSE(w->isVisible());
}

TEST_F(UIManagerTest, EventCommandsAreParsedIntoArguments) {
    struct Case {
        const char* command;
        std::vector<std::string> calls;  // what one click records
    };
    // After the first colon, commas separate the arguments, spaces are removed even inside an
    // argument, and empty pieces are skipped: " a b,,c" becomes "ab" and "c". An expected {""}
    // means that the command ran without an argument, while {} means that it never ran.
    const Case cases[] = {
        {"record: a b,,c", {"ab"}},  // the first argument goes to the command
        {"record:,, x ,", {"x"}},
        {"record", {""}},
        {"r", {}},                    // too short a name
        {"unknown:1", {}},            // not registered: nothing connected
        {" record:q", {}},            // the name is taken as written
    };
    for (const Case& c : cases) {
        // The recorder is shared by the cases, so calls left from the one before would be counted
        // again.
        mRecorder.calls.clear();
        std::string table = std::string("{ id = \"b\", class = \"UIButton\", events = { { element = \"b\", ") +
                            "slot = \"clicked\", command = \"" + c.command + "\" } } }";
        auto* button = static_cast<QN::UIButton*>(loadWindow(table));
        button->click();
        controller()->runQueuedCommands();
        EXPECT_EQ(mRecorder.calls, c.calls) << c.command;
        // Every case loads a button with the same id, so the old one is taken out of the window
        // list before the next is built.
        mUI->destroyWidget(button);
    }
    std::string name;
    std::vector<std::string> arguments;
    // The recorder shows only the first argument, so the splitter is called directly to prove that
    // the second one, "c", is kept as well.
    QN::splitCommand("x: a b,,c", name, arguments);
    EXPECT_EQ(arguments, (std::vector<std::string>{"ab", "c"}));
}

TEST_F(UIManagerTest, EventsOfOtherSlotsOrMissingElementsConnectNothing) {
    auto* button = static_cast<QN::UIButton*>(loadWindow(R"({ id = "b", class = "UIButton", events = {
        { element = "b", slot = "pressed", command = "record:1" },
        { element = "nobody", slot = "clicked", command = "record:2" },
        { element = "caption", slot = "clicked", command = "record:3" },
        { element = "b", slot = "clicked", command = "record:4" } } })"));
    // Only the last of the four entries connects to this button: the first asks for another slot,
    // and the second and third name other elements. The recorded "4" below confirms which one it
    // is.
    EXPECT_EQ(button->getListeners()->size(), 1u);
    button->click();
    controller()->runQueuedCommands();
    EXPECT_EQ(mRecorder.calls, std::vector<std::string>{"4"});
}

TEST_F(UIManagerTest, AnInstanceTakesTheTableKeysOverTheSharedTree) {
    addScript("shared_ui", R"(panel = { id = "panel", class = "UIWidget", position = { 1, 1 },
        childs = { { id = "part", class = "UILabel", text = "x" } } })");
    // An instance is written as "#script:table". The shared table is the base and the keys beside
    // instance win, so the id becomes mine and the position (50, 60) replaces (1, 1).
    UIWidget* w = loadWindow(R"({ id = "win", class = "UIWidget", childs = {
        { id = "mine", class = "UIWidget", instance = "#shared_ui:panel", position = { 50, 60 },
          childs = { { id = "extra", class = "UIWidget" } } } } })");
    UIWidget* mine = w->findChild("mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->getParent(), w);
    // The shared tree becomes the child itself and is not hung below it as a further level, so the
    // window has exactly one child.
    EXPECT_EQ(w->getChildren().size(), 1u);
    EXPECT_EQ(mine->getPosition(), Vector2<float>(50, 60));
    // The child lists are joined, not replaced: the shared children come first and those of the
    // instancing table follow.
    ASSERT_EQ(mine->getChildren().size(), 2u);
    EXPECT_EQ(mine->getChildren()[0]->getName(), "part");
    EXPECT_EQ(mine->getChildren()[1]->getName(), "extra");
    // The shared panel is a top-level table in its own script, but built as an instance it must
    // not be registered as a window.
    EXPECT_EQ(mUI->getWindows().size(), 1u);
}

TEST_F(UIManagerTest, RelatedWindowsLoadFirstAsWindowsOfTheirOwn) {
    addScript("other_ui", R"(side = { id = "side", class = "UIWidget" })");
    // Only the first related entry is complete. The one with an empty filename and the one without
    // an id are skipped without an error, so two windows exist in the end, the related one ahead
    // of the window that asked for it.
    UIWidget* w = loadWindow(R"({ id = "win", class = "UIWidget", related = {
        { filename = "other_ui", id = "side" }, { filename = "", id = "side" }, { filename = "other_ui" } } })");
    ASSERT_EQ(mUI->getWindows().size(), 2u);
    EXPECT_EQ(mUI->getWindows()[0]->getName(), "side");
    EXPECT_EQ(mUI->getWindows()[1], w);
}

TEST_F(UIManagerTest, FatalFormsOfScriptsAndTables) {
    struct Case {
        const char* table;
        const char* pattern;
    };
    // An instance needs both a script and a table name, so leaving out either is a bad url. The
    // last two cases point back at test_ui:window, the very table being loaded, once through
    // instance and once through related; both routes must be caught, or the load would never end.
    const Case cases[] = {
        {R"({ class = "UIWidget" })", "Failed to read UI identity"},
        {R"({ id = "w" })", "Failed to read UI class name"},
        {R"({ id = "w", class = "UIWidget", instance = "#shared_ui" })", "Bad url specified in UI"},
        {R"({ id = "w", class = "UIWidget", instance = "#:panel" })", "Bad url specified in UI"},
        {R"({ id = "w", class = "UIWidget", instance = "#shared_ui:" })", "Bad url specified in UI"},
        {R"({ id = "w", class = "UIWidget", instance = "#nowhere_ui:panel" })", "Failed to load ui script nowhere_ui"},
        {R"({ id = "w", class = "UIWidget", instance = "#test_ui:nothing" })",
         "Failed to load UI table nothing from test_ui"},
        {R"({ id = "w", class = "UIWidget", instance = "#test_ui:window" })", "UI table window of test_ui includes itself"},
        {R"({ id = "w", class = "UIWidget", related = { { filename = "test_ui", id = "window" } } })",
         "UI table window of test_ui includes itself"},
    };
    for (const Case& c : cases) {
        // All cases reuse one script name, so each load has to read the text just added and not
        // one kept from the case before.
        addScript("test_ui", std::string("window = ") + c.table);
        QN_EXPECT_FATAL(load("test_ui", "window"), c.pattern);
    }
    QN_EXPECT_FATAL(load("missing_ui", "window"),
                    "Failed to load ui script missing_ui: missing_ui: the file cannot be read");
}

// A script that does not load says why, with Lua's message and line, whether the load is
// required or only tried.
TEST_F(UIManagerTest, ScriptsThatFailToLoadGiveLuasMessage) {
    struct Case {
        const char* text;
        const char* error;  // after the script's name
    };
    const Case cases[] = {
        {"window = { id = = 1 }", ":1: unexpected symbol near '='"},
        {"window = {}\n\nerror('no panel here')", ":3: no panel here"},
        {"window = {}\nwhile true do end", ":2: stopped after 20000000 instructions \\(an endless loop\\?\\)"},
    };
    for (const Case& c : cases) {
        addScript("failing_ui", c.text);
        // The pattern runs from the Description heading to the File heading, so it also fails if
        // anything is added after Lua's message.
        QN_EXPECT_FATAL(load("failing_ui", "window"),
                        std::string("Description:\n  Failed to load ui script failing_ui: ui/failing_ui\\.lua") +
                            c.error + "\n\nFile:");
        LogCapture log;
        // The same script through the optional load gives null and goes on. The failure has to be
        // the last line logged, and rfind with position 0 checks that the line starts with the
        // text.
        EXPECT_EQ(mUI->tryLoadUI("failing_ui", "window", nullptr, "default"), nullptr);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().back().rfind("Failed to load ui script failing_ui: ", 0), 0u) << log.lines().back();
    }
}

// The loop closes only at the third step: a_ui:t has a child that instances b_ui:t, which
// instances a_ui:t again. Comparing a table with its direct parent would miss it, so the check has
// to cover the whole chain of tables being built.
TEST_F(UIManagerTest, ScriptsThatIncludeEachOtherStopWithAFatalError) {
    addScript("a_ui", R"(t = { id = "a", class = "UIWidget", childs = { { id = "x", class = "UIWidget", instance = "#b_ui:t" } } })");
    addScript("b_ui", R"(t = { id = "b", class = "UIWidget", instance = "#a_ui:t" })");
    QN_EXPECT_FATAL(load("a_ui", "t"), "UI table t of a_ui includes itself");
}

TEST_F(UIManagerTest, AChainOfInstancesDeeperThanTheBoundIsFatal) {
    // Each script instances the next: 40 different scripts, no loop.
    for (int i = 0; i < 40; ++i) {
        // Script i points at script i + 1, so chain0 to chain39 each add a level and chain40 ends
        // the chain with a plain widget.
        addScript("chain" + std::to_string(i) + "_ui",
                  "t = { id = \"c\", class = \"UIWidget\", instance = \"#chain" + std::to_string(i + 1) + "_ui:t\" }");
    }
    addScript("chain40_ui", "t = { id = \"end\", class = \"UIWidget\" }");
    // Starting at chain0, the tables chain0 to chain31 fill the 32 allowed levels, so chain32 is
    // the first one too many and the one named. Starting at chain20 there are only 21 levels,
    // chain20 to chain40.
    QN_EXPECT_FATAL(load("chain0_ui", "t"), "UI scripts nest deeper than 32 levels at table t of chain32_ui");
    // Within the bound it builds.
    EXPECT_NE(load("chain20_ui", "t"), nullptr);
}

TEST_F(UIManagerTest, TryLoadLogsAndGivesNull) {
    LogCapture log;
    EXPECT_EQ(mUI->tryLoadUI("missing_ui", "t", nullptr, "default"), nullptr);
    // This script loads and has a window table, so the second failure is about the missing table
    // and not about the script.
    addScript("test_ui", "window = {}");
    EXPECT_EQ(mUI->tryLoadUI("test_ui", "nothing", nullptr, "default"), nullptr);
    EXPECT_TRUE(log.contains("Failed to load ui script missing_ui: missing_ui: the file cannot be read"));
    EXPECT_TRUE(log.contains("Failed to load UI table nothing from test_ui"));
    // A failed try must leave no half-built window behind.
    EXPECT_TRUE(mUI->getWindows().empty());
}

TEST_F(UIManagerTest, UnknownClassesSkipTheirSubtree) {
    LogCapture log;
    UIWidget* w = loadWindow(R"({ id = "win", class = "UIWidget", childs = {
        { id = "odd", class = "UIThing", childs = { { id = "lost", class = "UIWidget" } } },
        { id = "box", class = "UICheckBox" },
        { id = "list", class = "UIListView" },
        { id = "kept", class = "UIWidget" } } })");
    struct Expected {
        const char* name;
        int type;
    } expected[] = {
        {"box", UIWidget::kTypeCheckBox}, {"list", UIWidget::kTypeListView}, {"kept", UIWidget::kTypeWidget}};
    // Four children are written and the unknown one is left out, so three remain in their written
    // order. The size is asserted first because the loop below indexes up to 2.
    ASSERT_EQ(w->getChildren().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(w->getChildren()[i]->getName(), expected[i].name);
        EXPECT_EQ(w->getChildren()[i]->getType(), expected[i].type);
    }
    // The skipped widget's child is dropped with it and not moved up to the window, although its
    // own class is known.
    EXPECT_EQ(w->findChild("lost"), nullptr);
    EXPECT_TRUE(log.contains(
        "ERROR: UIManager: unknown class 'UIThing' of widget 'odd'; the widget and its children are skipped"));
}

TEST_F(UIManagerTest, ScrollAreasAndProgressBarsTakeTheirKeys) {
    UIWidget* w = loadWindow(R"({ id = "win", class = "UIWidget", childs = {
        { id = "list", class = "UIScrollArea", position = { 5, 6 }, progressBar = "sb", size = { 300, 120 },
          orientation = "hor", kinetic = 1, kineticSpeed = 250 },
        { id = "rows", class = "UIScrollArea", orientation = "vert" },
        { id = "plain", class = "UIScrollArea" },
        { id = "sb", class = "UIProgressBar", position = { 7, 8 }, bar = "fill", thumb = "knob", lrOffsets = { 4, 6 },
          orientation = 1, kinetic = 1, kineticSpeed = 3.5, step = 0.25, locked = 1 },
        { id = "level", class = "UIProgressBar" } } })");
    auto* list = static_cast<QN::UIScrollArea*>(w->findChild("list"));
    ASSERT_NE(list, nullptr);
    // A scroll area reports the plain widget type, so its type cannot tell it from an ordinary
    // widget; the cast here relies on the name used in the table.
    EXPECT_EQ(list->getType(), UIWidget::kTypeWidget);
    // The qualified call reads the position kept by the base widget and passes over any version
    // the scroll area has of its own.
    EXPECT_EQ(list->UIWidget::getPosition(), Vector2<float>(5, 6));
    EXPECT_EQ(list->getBarName(), "sb");
    EXPECT_EQ(list->getViewportSize(), Vector2<float>(300, 120));
    EXPECT_TRUE(list->isHorizontal());
    EXPECT_TRUE(list->isKinetic());
    EXPECT_FLOAT_EQ(list->getKineticSpeed(), 250);
    // Any orientation but "hor", or none, is vertical.
    for (const char* name : {"rows", "plain"}) {
        auto* area = static_cast<QN::UIScrollArea*>(w->findChild(name));
        ASSERT_NE(area, nullptr) << name;
        EXPECT_FALSE(area->isHorizontal()) << name;
        EXPECT_FALSE(area->isKinetic()) << name;
        EXPECT_EQ(area->getKineticSpeed(), 0.0f) << name;
        EXPECT_EQ(area->getViewportSize(), Vector2<float>()) << name;
    }
    auto* bar = static_cast<QN::UIProgressBar*>(w->findChild("sb"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getType(), UIWidget::kTypeProgressBar);
    EXPECT_EQ(bar->getPosition(), Vector2<float>(7, 8));
    EXPECT_EQ(bar->getBarName(), "fill");
    EXPECT_EQ(bar->getThumbName(), "knob");
    EXPECT_EQ(bar->getLrOffsets(), Vector2<float>(4, 6));
    // The key is read differently by the two classes: a bar takes a number, where 1 means not
    // horizontal, while a scroll area takes the text "hor". The defaults are opposite too, as a
    // bar without the key is horizontal and a scroll area vertical.
    EXPECT_FALSE(bar->isHorizontal());
    EXPECT_TRUE(bar->isKinetic());
    EXPECT_FLOAT_EQ(bar->getKineticSpeed(), 3.5f);
    EXPECT_FLOAT_EQ(bar->getStep(), 0.25f);
    EXPECT_TRUE(bar->isLocked());
    auto* level = static_cast<QN::UIProgressBar*>(w->findChild("level"));
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->isHorizontal());
    EXPECT_FALSE(level->isKinetic());
    // A bar without keys still has a kinetic speed of 10 and a step of 0.15, while a scroll area's
    // speed starts at 0.
    EXPECT_FLOAT_EQ(level->getKineticSpeed(), 10.0f);
    EXPECT_FLOAT_EQ(level->getStep(), 0.15f);
    EXPECT_FALSE(level->isLocked());
    // The area finds its bar beside it at its first update.
    w->update(0.0f);
    // The area is written before the bar it names, so the name is looked up at an update, when
    // both exist, and the order in the table does not matter.
    EXPECT_EQ(list->getBar(), bar);
}

TEST_F(UIManagerTest, ButtonsGetACaptionAtTheirCaptionOrder) {
    UIWidget* w = loadWindow(R"({ id = "win", class = "UIWidget", childs = {
        { id = "b1", class = "UIButton", text = "Go", captionOrder = 0,
          childs = { { id = "bg", class = "UIWidget" } } },
        { id = "b2", class = "UIButton", childs = { { id = "caption", class = "UILabel", text = "Mine" } } } } })");
    UIWidget* b1 = w->findChild("b1");
    ASSERT_EQ(b1->getChildren().size(), 2u);
    // captionOrder is the index among the button's children: 0 puts the caption ahead of the
    // declared bg, which moves to index 1.
    EXPECT_EQ(b1->getChildren()[0]->getName(), "caption");
    auto* caption = static_cast<QN::UILabel*>(b1->getChildren()[0]);
    EXPECT_EQ(caption->getText(), u"Go");
    EXPECT_EQ(caption->getHAlign(), 1);
    EXPECT_EQ(caption->getVAlign(), 1);
    UIWidget* b2 = w->findChild("b2");
    // A button that declares its own child named caption keeps it and gets no second one.
    EXPECT_EQ(b2->getChildren().size(), 1u);
    EXPECT_EQ(static_cast<QN::UILabel*>(b2->getChildren()[0])->getText(), u"Mine");
}

TEST_F(UIManagerTest, ReachabilityUnderAModalWindow) {
    addScript("test_ui", R"(
        below = { id = "below", class = "UIWidget", initialState = "onIdle", states = { { id = "onIdle",
            propertyChanges = { { target = "below", property = "transparency", value = 1 } } } },
            childs = { { id = "belowChild", class = "UIWidget" } } }
        top = { id = "top", class = "UIWidget", initialState = "onIdle", modal = 0, states = { { id = "onIdle",
            propertyChanges = { { target = "top", property = "transparency", value = 1 } } } } }
        dialog = { id = "dialog", class = "UIWidget", states = { { id = "onIdle",
            propertyChanges = { { target = "dialog", property = "transparency", value = 1 } } } } })");
    UIWidget* below = load("test_ui", "below");
    UIWidget* top = load("test_ui", "top");
    // The dialog has neither an initialState nor a modal key. It therefore loads unshown and
    // blocks nothing yet, but once shown it blocks the windows below it, since a window is modal
    // unless its table says modal = 0.
    UIWidget* dialog = load("test_ui", "dialog");
    UIWidget* belowChild = below->findChild("belowChild");
    // A window that is not modal blocks nothing.
    EXPECT_TRUE(mUI->isWidgetReachable(belowChild));
    EXPECT_TRUE(mUI->isWidgetReachable(top));
    EXPECT_FALSE(mUI->isWidgetReachable(dialog));  // never shown
    dialog->showForcibly();
    EXPECT_EQ(mUI->getTopShownWindow(), dialog);
    EXPECT_TRUE(mUI->isWidgetReachable(dialog));
    EXPECT_FALSE(mUI->isWidgetReachable(top));
    EXPECT_FALSE(mUI->isWidgetReachable(belowChild));
    // Hidden, it stays in the z-order but blocks no more.
    dialog->hide();
    EXPECT_EQ(mUI->getShownWindows().back(), dialog);
    EXPECT_TRUE(mUI->isWidgetReachable(belowChild));
    // The last entry of the shown list and the top shown window can differ: the hidden dialog
    // keeps its place at the end, and the query passes over it to the next visible window.
    EXPECT_EQ(mUI->getTopShownWindow(), top);
    // Showing again moves to the top.
    below->show();
    // The window was at the bottom of the order; showing it again moves it to the end even though
    // it was never hidden.
    EXPECT_EQ(mUI->getShownWindows().back(), below);
    EXPECT_EQ(mUI->getTopShownWindow(), below);
}

TEST_F(UIManagerTest, ShowingAChildDoesNotEnterTheWindowOrder) {
    UIWidget* w = loadWindow(R"({ id = "win", class = "UIWidget", childs = { { id = "kid", class = "UIWidget" } } })");
    // Only windows belong in the shown list: showing the child adds neither the child nor the
    // window that holds it.
    w->findChild("kid")->show();
    EXPECT_TRUE(mUI->getShownWindows().empty());
    // The commands find widgets by name in every window.
    std::unique_ptr<QN::ILexBinder> command(mBinders->findFunction("showForcibly")->clone({"win"}));
    command->call();
    EXPECT_EQ(mUI->getShownWindows(), std::vector<UIWidget*>{w});
}

TEST_F(UIManagerTest, ScriptCommandsShowAndHideByName) {
    addScript("test_ui", R"(
        a = { id = "a", class = "UIWidget", states = { { id = "onIdle", propertyChanges = {
            { target = "a", property = "transparency", value = 1, duration = 1 } } } } }
        b = { id = "b", class = "UIButton", events = { { element = "b", slot = "clicked", command = "show:a" },
                                                    { element = "b", slot = "clicked", command = "show" } } })");
    UIWidget* a = load("test_ui", "a");
    auto* b = static_cast<QN::UIButton*>(load("test_ui", "b"));
    // Both connected commands run from this one click. The second is show without a name, and it
    // must not disturb the first.
    b->click();
    controller()->runQueuedCommands();
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->getCurrentStateName(), "onIdle");
    EXPECT_EQ(a->getAlpha(), 0.0f);  // animating from hidden
    struct Case {
        const char* command;
        bool shown;
        float alpha;
    };
    // The cases run in order on the same widget. The forcible commands jump straight to the end
    // values, alpha 0 and then 1. The plain hide clears the visible flag at once, but no frame
    // runs afterwards, so the alpha is still the 1 left by the case before.
    const Case cases[] = {{"hideForcibly", false, 0.0f}, {"showForcibly", true, 1.0f}, {"hide", false, 1.0f}};
    for (const Case& c : cases) {
        QN::ILexBinder* binder = mBinders->findFunction(c.command)->clone({"a"});
        binder->call();
        delete binder;
        EXPECT_EQ(a->isVisible(), c.shown) << c.command;
        EXPECT_EQ(a->getAlpha(), c.alpha) << c.command;
    }
}

TEST_F(UIManagerTest, DestroyingDetachesAtOnceAndDeletesAtTheNextUpdate) {
    UIWidget* w = loadWindow(R"({ id = "win", class = "UIWidget", initialState = "onIdle",
        states = { { id = "pulse", propertyChanges = {
            { target = "kid", property = "transparency", value = 0.5, duration = 1 },
            { target = "win", property = "transparency", value = 0.5, duration = 1 } } } },
        childs = { { id = "kid", class = "UIButton" } } })");
    auto* kid = static_cast<QN::UIButton*>(w->findChild("kid"));
    kid->click();
    // The button holds the capture when it is destroyed, so destruction has to release it;
    // otherwise the manager would go on pointing at a freed widget.
    mUI->setCapture(kid);
    // The return value tells whether there was anything to destroy: 1 for null, 0 for a widget,
    // including one that is already waiting to be deleted.
    EXPECT_EQ(mUI->destroyWidget(nullptr), 1);
    EXPECT_EQ(mUI->destroyWidget(kid), 0);
    EXPECT_EQ(mUI->destroyWidget(kid), 0);  // already on its way: once
    EXPECT_EQ(kid->getParent(), nullptr);
    EXPECT_TRUE(w->getChildren().empty());
    EXPECT_EQ(mUI->getCapturedWidget(), nullptr);
    EXPECT_EQ(mUI->getQueuedCommandCount(), 0u);
    // The window's state keeps only the change of a value that still exists.
    EXPECT_EQ(w->getState("pulse")->getChanges().size(), 1u);
    w->setState("pulse");
    // The button was destroyed twice but waits only once, so it cannot be deleted twice.
    EXPECT_EQ(mUI->getPendingDestructionCount(), 1u);
    frame(0.5f);
    EXPECT_EQ(mUI->getPendingDestructionCount(), 0u);
    EXPECT_EQ(mUI->destroyWidget(w), 0);
    EXPECT_TRUE(mUI->getWindows().empty());
    EXPECT_TRUE(mUI->getShownWindows().empty());
}

TEST_F(UIManagerTest, AWindowMayDestroyItselfFromItsOwnClick) {
    struct Closer {
        QN::UIManager* ui;
        UIWidget* window;
        void close() { ui->destroyWidget(window); }
    };
    auto* button = static_cast<QN::UIButton*>(loadWindow(R"({ id = "b", class = "UIButton" })"));
    // The closer lives on the stack and the queued command points at it, so the frame that runs
    // the queue must come before the end of the test.
    Closer closer{mUI.get(), button};
    button->connect("clicked", new QN::Function<Closer>(&closer, &Closer::close));
    button->click();
    button->click();  // queued twice; the second run must not reach the freed list
    frame();
    EXPECT_TRUE(mUI->getWindows().empty());
    // The first command destroys the window whose second command is still in the queue, so the
    // queue must come out empty and not merely survive the run.
    EXPECT_EQ(mUI->getQueuedCommandCount(), 0u);
}

TEST_F(UIManagerTest, SetWidgetParentMovesBetweenParentsAndWindows) {
    UIWidget* a = loadWindow(R"({ id = "a", class = "UIWidget", childs = { { id = "kid", class = "UIWidget" } } })");
    UIWidget* b = loadWindow(R"({ id = "b", class = "UIWidget" })", "other_ui");
    UIWidget* kid = a->findChild("kid");
    mUI->setWidgetParent(a, kid);  // under its own parent again: still a child
    EXPECT_EQ(kid->getParent(), a);
    EXPECT_EQ(a->getChildren().size(), 1u);
    mUI->setWidgetParent(b, kid);
    EXPECT_EQ(kid->getParent(), b);
    EXPECT_TRUE(a->getChildren().empty());
    // A null parent turns the child into a window of its own, added at the end of the window list.
    mUI->setWidgetParent(nullptr, kid);
    EXPECT_EQ(kid->getParent(), nullptr);
    EXPECT_TRUE(b->getChildren().empty());
    EXPECT_EQ(mUI->getWindows().back(), kid);
    // Taking a window as a child removes it from the window list: a, b, kid becomes a, kid.
    mUI->setWidgetParent(a, b);
    EXPECT_EQ(mUI->getWindows(), (std::vector<UIWidget*>{a, kid}));
    EXPECT_EQ(b->getParent(), a);
    // Gone with a; nothing points at it afterwards.
    EXPECT_EQ(mUI->destroyWidget(a), 0);
    frame();
}

}  // namespace
