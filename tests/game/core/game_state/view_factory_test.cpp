/*
 * Checks how the view factory turns XML into views, triggers, neighbours and extensions, and how
 * it gives them back. A test puts files into a ViewWorld, calls loadViews(), then looks at the
 * lists, the pools, the log and the return value, where 0 means success. Views and triggers sit in
 * pools of fixed size and each view's state slots in one shared arena, so a reload must return
 * everything before it builds again. Files, scale and extension classes have to be in place before
 * loadViews(). The last two tests run a pool dry and expect a fatal error.
 */
#include "game_state/view_factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <lua.hpp>

#include "fatal_test.h"
#include "log_capture.h"
#include "view_test_support.h"

namespace {

using viewtest::key;
using viewtest::list;
using viewtest::triggerEntry;
using viewtest::viewEntry;

// The time between prefix and suffix differs from run to run, so the line can't be compared as a
// whole.
bool hasTimingLine(const LogCapture& log, const std::string& prefix, const std::string& suffix) {
    for (const std::string& line : log.lines()) {
        if (isTimingLine(line, prefix, suffix)) return true;
    }
    return false;
}

class ViewFactoryTest : public ::testing::Test {
protected:
    viewtest::ViewWorld world;
    HOG::ViewFactory& factory = world.factory;
};

TEST_F(ViewFactoryTest, BuildsViewsTriggersAndStateSlotsInOrder) {
    // Set before loading, since the scale is applied while the triggers are built: 40 x 20 becomes
    // 60 x 30.
    world.host.triggersScale = 1.5f;
    world.addViews(
        {viewEntry("town", 1,
                   key("backgroundFile", "town_lua") + key("backgroundTable", "town") +
                       viewtest::vectorKey("position", 10, 20) + viewtest::vectorKey("size", 1024, 768) +
                       key("CloseViewOnOutsideAreaClick", "true") +
                       list("areaTriggers", {triggerEntry(2, 0, viewtest::vectorKey("center", 5, 6) +
                                                                    viewtest::vectorKey("size", 40, 20)),
                                             triggerEntry(9, 4), triggerEntry(0, 5)})),
         viewEntry("desk", 2, key("type", "1"))},
        "loaded = 1\n");
    LogCapture log;
    // The load still returns 0 although one trigger entry is bad and there is no neighbours file;
    // both only leave a line in the log.
    ASSERT_EQ(factory.loadViews(), 0);
    EXPECT_TRUE(factory.isLoaded());
    ASSERT_EQ(factory.getViews().size(), 2u);
    HOG::View* town = factory.getViews()[0];
    HOG::View* desk = factory.getViews()[1];
    EXPECT_STREQ(town->getName(), "town");
    EXPECT_EQ(town->getPosition().x, 10.0f);
    EXPECT_TRUE(town->getCloseViewOnOutsideAreaClick());
    // The preset does not survive a missing key.
    EXPECT_FALSE(desk->getCloseViewOnOutsideAreaClick());
    EXPECT_EQ(desk->getType(), 1);
    // The type-9 entry is skipped with its line; the one after it is built.
    EXPECT_TRUE(log.contains("ERROR: Bad trigger ID specified: location: 1, id 4, type 9 "));
    // Three entries give two triggers, so the list index and the id are different things: id 5
    // stands at index 1.
    ASSERT_EQ(town->getTriggers().size(), 2u);
    EXPECT_EQ(factory.getTriggers().size(), 2u);
    EXPECT_EQ(town->findTrigger(5), town->getTriggers()[1]);
    EXPECT_EQ(town->findTrigger(4), nullptr);
    HOG::IBaseAreaTrigger* transition = town->findTrigger(0);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getViewId(), 1);
    // The size is scaled, the centre is not.
    EXPECT_EQ(transition->getSize().x, 60.0f);
    EXPECT_EQ(transition->getSize().y, 30.0f);
    EXPECT_EQ(transition->getCenter().x, 5.0f);
    // State slots: 12 bytes each from the arena, in creation order, zeroed.
    EXPECT_EQ(town->getStateSlots().getData(), factory.getVariantArena());
    EXPECT_EQ(desk->getStateSlots().getData(), factory.getVariantArena() + 12);
    // Two views at 12 bytes each.
    EXPECT_EQ(factory.getVariantDataUsed(), 24u);
    EXPECT_TRUE(hasTimingLine(log, "Views loaded in ", " msecs"));
    EXPECT_TRUE(log.contains("Failed to load view neighbors list"));
    int loaded = 0;
    // Reads back the global set by the views script, to show that it ran in the host's Lua state.
    // A global that was never set would be nil and convert to 0.
    lua_getglobal(world.host.lua->getState(), "loaded");
    loaded = static_cast<int>(lua_tonumber(world.host.lua->getState(), -1));
    // lua_getglobal pushed the value, so it is popped to leave the stack as it was.
    lua_pop(world.host.lua->getState(), 1);
    EXPECT_EQ(loaded, 1);
}

TEST_F(ViewFactoryTest, FindViewGivesTheFirstOfTheName) {
    world.addViews({viewEntry("same", 1), viewEntry("same", 2), viewEntry("other", 3)});
    ASSERT_EQ(factory.loadViews(), 0);
    ASSERT_NE(factory.findView("same"), nullptr);
    // Two views share the name, and the one listed first wins. The match is exact, so "Same" finds
    // nothing, and neither does an empty name.
    EXPECT_EQ(factory.findView("same")->getId(), 1);
    EXPECT_EQ(factory.findView("Same"), nullptr);
    EXPECT_EQ(factory.findView(""), nullptr);
}

TEST_F(ViewFactoryTest, MissingFilesAndAFailingScript) {
    struct Case {
        const char* what;
        const char* viewsXml;
        const char* script;
        int32_t result;
        const char* line;
        size_t views;
    };
    // The last case shows the order of the work: the script runs after the views are built, so its
    // error makes the result 1 while the view remains in the list.
    const Case cases[] = {
        {"no views_xml", nullptr, "", 1, "Failed to load views.xml", 0},
        {"no views list", "<?xml version=\"1.0\"?><root><other/></root>", "", 1, "Failed to load views.xml", 0},
        {"failing views_lua", nullptr, "error('broken')", 1, "[***LUA ERROR***]: views_lua:1: broken", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A world for each case, so no files or views carry over from the one before.
        viewtest::ViewWorld local;
        // The label picks the branch, so this string must stay equal to the one in the table. The
        // script column is used only by that row.
        if (std::strcmp(c.what, "failing views_lua") == 0) {
            local.addViews({viewEntry("town", 1)}, c.script);
        } else if (c.viewsXml != nullptr) {
            local.files.addFile("views_xml", c.viewsXml);
        }
        LogCapture log;
        EXPECT_EQ(local.factory.loadViews(), c.result);
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_EQ(local.factory.getViews().size(), c.views);
    }
}

TEST_F(ViewFactoryTest, NeighboursKeepFifteenAndLogTheRestOnce) {
    std::vector<std::string> views{viewEntry("hub", 0)};
    std::vector<std::string> neighbours;
    for (int i = 1; i <= 16; ++i) {
        views.push_back(viewEntry("v" + std::to_string(i), i));
        neighbours.push_back(key("name", "v" + std::to_string(i)));
    }
    // The unknown name goes to index 3, making 17 entries. It must be skipped without using up a
    // place, or v15 would no longer be among the fifteen.
    neighbours.insert(neighbours.begin() + 3, key("name", "nowhere"));
    world.addViews(views);
    // "missing" is not a view, so its whole list is passed over; v1 has a single neighbour and
    // shows that loading goes on after it.
    world.files.addFile("view_neighbors_xml",
                        viewtest::document(list("views", {key("name", "hub") + list("neighbors", neighbours),
                                                          key("name", "missing") + list("neighbors", neighbours),
                                                          key("name", "v1") + list("neighbors", {key("name", "hub")})})));
    LogCapture log;
    ASSERT_EQ(factory.loadViews(), 0);
    HOG::View* hub = factory.findView("hub");
    ASSERT_EQ(hub->getNeighbourCount(), 15);
    // The hub is view 0 and v1 to v16 follow it, so neighbour i is view i + 1. v16 is the one left
    // out.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(hub->getNeighbour(i), factory.getViews()[static_cast<size_t>(i + 1)]);
    EXPECT_EQ(factory.findView("v1")->getNeighbourCount(), 1);
    size_t errors = 0;
    for (const std::string& line : log.lines()) errors += line == "ERROR: View neighbor count is too much!";
    // One line in all: the hub's surplus is reported, while the equally long list of the unknown
    // view adds nothing.
    EXPECT_EQ(errors, 1u);
    EXPECT_TRUE(hasTimingLine(log, "View neighbors information loaded in: ", " msecs"));
    EXPECT_EQ(factory.loadNeighbours(), 0);
}

// Stands in for an extension class of the game. It logs its calls, and its kind of 2 tells it
// apart from the game's own class in the test below, which gives 1.
struct RecordingExtension : HOG::IViewExtension {
    void render() override {}
    void update(float) override {}
    void onActivate() override { viewtest::events().push_back("extension onActivate"); }
    void onDeactivate() override { viewtest::events().push_back("extension onDeactivate"); }
    void onLoad() override {}
    void onUnload() override {}
    int32_t getKind() override { return 2; }
    void loadConfig(const char* file) override {
        // Reads mView, so the factory has to set the view before it calls loadConfig().
        viewtest::events().push_back(std::string("loadConfig ") + file + " views " +
                                     std::to_string(mView->getId()));
    }
};

TEST_F(ViewFactoryTest, ExtensionsByTableNameAndUnknownNames) {
    // Registration works only for names the factory's table knows, and it comes before loadViews()
    // because the extensions are created during the load.
    EXPECT_TRUE(factory.setExtensionClass<RecordingExtension>("HOSViewExtension"));
    EXPECT_FALSE(factory.setExtensionClass<RecordingExtension>("NoSuchViewExtension"));
    world.addViews({viewEntry("hos", 4, key("extensionName", "HOSViewExtension") + key("extensionConfigFile", "hos_xml")),
                    viewEntry("odd", 5, key("extensionName", "NoSuchViewExtension")),
                    viewEntry("later", 6, key("extensionName", "TelescopeMinigameViewExtension"))});
    LogCapture log;
    ASSERT_EQ(factory.loadViews(), 0);
    EXPECT_TRUE(log.contains("EXTENSION NAME HOSViewExtension"));
    EXPECT_TRUE(log.contains("EXTENSION NAME NoSuchViewExtension"));
    EXPECT_TRUE(log.contains("EXTENSION NAME TelescopeMinigameViewExtension"));
    // Three views name an extension but only two get one. The unknown name leaves its view without
    // an extension and does not fail the load.
    ASSERT_EQ(factory.getExtensions().size(), 2u);
    HOG::IViewExtension* extension = factory.findView("hos")->getExtension();
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->mView, factory.findView("hos"));
    EXPECT_EQ(extension->getKind(), 2);
    EXPECT_EQ(extension->mEnableHint, 1);
    EXPECT_EQ(extension->mSuspended, 1);
    EXPECT_EQ(factory.findView("odd")->getExtension(), nullptr);
    // A table name of the game's own classes needs no registration.
    ASSERT_NE(factory.findView("later")->getExtension(), nullptr);
    EXPECT_EQ(factory.findView("later")->getExtension()->getKind(), 1);
    // The exact list also shows that loading does not call onActivate() on the registered
    // extension.
    EXPECT_EQ(viewtest::events(), std::vector<std::string>{"loadConfig hos_xml views 4"});
}

TEST_F(ViewFactoryTest, ReloadTakesTheSameSlotsWithFreshState) {
    world.addViews({viewEntry("a", 1, list("areaTriggers", {triggerEntry(0, 1), triggerEntry(3, 2)})),
                    viewEntry("b", 2, list("areaTriggers", {triggerEntry(1, 7)}))});
    ASSERT_EQ(factory.loadViews(), 0);
    // Both lists are copied, because the factory refills its own on the second load. The copies
    // hold the old addresses to compare with.
    const std::vector<HOG::View*> views = factory.getViews();
    const std::vector<HOG::IBaseAreaTrigger*> triggers = factory.getTriggers();
    // Some play: state written, a trigger changed.
    *static_cast<int32_t*>(views[1]->getStateSlots().at(2)) = 42;
    triggers[0]->setEnabled(true);
    // There is no clear() in between: loadViews() drops the old set by itself.
    ASSERT_EQ(factory.loadViews(), 0);
    // The same addresses in the same order mean the pools hand out their slots as they did the
    // first time.
    EXPECT_EQ(factory.getViews(), views);
    EXPECT_EQ(factory.getTriggers(), triggers);
    EXPECT_EQ(*static_cast<int32_t*>(factory.getViews()[1]->getStateSlots().at(2)), 0);
    // The entry has no "enabled" key, so the trigger is back to disabled and the change made in
    // play is gone.
    EXPECT_FALSE(factory.getTriggers()[0]->isEnabled());
    // Only the two current views are counted as used. Had the first load's slots not been
    // returned, four would be missing here and six triggers below.
    EXPECT_EQ(factory.getViewPool().getFreeCount(), HOG::ViewFactory::kMaxViews - 2);
    EXPECT_EQ(factory.getTriggerPool().getFreeCount(), HOG::ViewFactory::kMaxTriggers - 3);
    factory.clear();
    EXPECT_FALSE(factory.isLoaded());
    EXPECT_TRUE(factory.getViews().empty());
    EXPECT_EQ(factory.getViewPool().getFreeCount(), HOG::ViewFactory::kMaxViews);
    // clear() resets the arena too, so the next load starts again from its beginning.
    EXPECT_EQ(factory.getVariantDataUsed(), 0u);
}

// Gives every view a name and id of its own, from 0 to count - 1.
std::vector<std::string> manyViews(int count) {
    std::vector<std::string> views;
    for (int i = 0; i < count; ++i) views.push_back(viewEntry("v" + std::to_string(i), i));
    return views;
}

TEST_F(ViewFactoryTest, TheTwoHundredFiftySixthViewIsBuiltTheNextIsFatal) {
    world.addViews(manyViews(256));
    ASSERT_EQ(factory.loadViews(), 0);
    EXPECT_EQ(factory.getViews().size(), 256u);
    // 256 views use the view pool up exactly, so the next allocation has nothing left to take.
    EXPECT_EQ(factory.getViewPool().getFreeCount(), 0);
    // The statement builds its own world, apart from the full one above. The pattern covers the
    // reported file and line as well as the text, so the test fails if the report names another
    // line.
    QN_EXPECT_FATAL(
        {
            viewtest::ViewWorld local;
            local.addViews(manyViews(257));
            local.factory.loadViews();
        },
        "Failed to allocate memory block on pool for View\n.*File:.*view_factory.*Line:.*145");
}

TEST_F(ViewFactoryTest, ExhaustedTriggerPoolIsFatal) {
    std::vector<std::string> triggers;
    // All 2049 triggers go into one view, so the view pool is hardly touched and it is the trigger
    // pool that runs out.
    for (int i = 0; i < 2049; ++i) triggers.push_back(triggerEntry(0, i));
    // The text names ViewObject and another line than the test above, which tells the two pools'
    // errors apart.
    QN_EXPECT_FATAL(
        {
            viewtest::ViewWorld local;
            local.addViews({viewEntry("full", 1, list("areaTriggers", triggers))});
            local.factory.loadViews();
        },
        "Failed to allocate memory block on pool for ViewObject.*File:.*view_factory.*Line:.*154");
}

}  // namespace
