// The hint search over a world late in a game: 200 views of 50 triggers each, most of
// them used up, switched off or never offered to hints, wired as a tree whose views also
// lead back to their parent and to the first view, with finished minigames on the way.
// The one thing left to do lies in the last view, so the search walks everything. The
// search's own log line reports its time too ("logged_ms").
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game_state/trigger_description.h"
#include "game_state/triggers.h"
#include "game_state/view_factory.h"
#include "ingame_ui/hint_panel.h"
#include "log_capture.h"
#include "view_world_fixture.h"
#include "xml_test_files.h"

namespace {

constexpr int kViews = 200;
constexpr int kTriggersPerView = 50;
// Every this many views holds a minigame, already finished.
constexpr int kMinigameEvery = 7;

std::string entry(const char* key, const std::string& value) {
    return std::string("<") + key + " v=\"" + value + "\"/>";
}
std::string viewName(int index) { return "view" + std::to_string(index); }

class StackWorld : public HOG::HintWorld {
public:
    std::vector<HOG::View*> copyViewStack() override { return stack; }
    HOG::ViewFactory* getViewFactory() override { return factory; }
    std::vector<HOG::View*> stack;
    HOG::ViewFactory* factory = nullptr;
};

// The views come from the database; their triggers, more than its pool holds, are made
// here and handed to the views.
class HintWorldFixture {
public:
    HintWorldFixture() {
        std::string views = "<?xml version=\"1.0\"?><root><views>";
        for (int v = 0; v < kViews; ++v) {
            views += "<v" + std::to_string(v) + ">" + entry("name", viewName(v)) + entry("id", std::to_string(v));
            if (v % kMinigameEvery == kMinigameEvery - 1) views += entry("extensionName", "TestViewExtension");
            views += "</v" + std::to_string(v) + ">";
        }
        files.addFile("views_xml", views + "</views></root>");
        files.addFile("views_lua", "");
        host.factory = &factory;
        factory.loadViews();
        for (HOG::View* view : factory.getViews()) {
            if (HOG::IViewExtension* extension = view->getExtension()) extension->mSuspendable = 1;
            addTriggers(view);
        }
        world.factory = &factory;
        world.stack = {factory.getViews()[0]};
    }

    void addTriggers(HOG::View* view) {
        const int v = view->getId();
        std::vector<int> targets;
        for (int child : {2 * v + 1, 2 * v + 2}) {
            if (child < kViews) targets.push_back(child);
        }
        if (v > 0) targets.push_back((v - 1) / 2);
        if (v > 2) targets.push_back(0);
        int id = 0;
        for (int target : targets) {
            HOG::TriggerDescription description;
            description.type = static_cast<int32_t>(HOG::TriggerType::TT_TRANSITION);
            description.targetLocation = viewName(target);
            description.enabled = 1;
            description.useByHints = true;
            add<HOG::TransitionTrigger>(view, description, id++);
        }
        while (id < kTriggersPerView) {
            HOG::TriggerDescription description;
            description.useByHints = true;
            description.enabled = 1;
            switch (id % 6) {
            case 0:  // used up
                description.type = static_cast<int32_t>(HOG::TriggerType::TT_ITEM);
                description.dead = 1;
                add<HOG::ItemTrigger>(view, description, id);
                break;
            case 1:  // not yet switched on by the scripts
                description.type = static_cast<int32_t>(HOG::TriggerType::TT_AREA);
                description.enabled = 0;
                add<HOG::AreaTrigger>(view, description, id);
                break;
            case 2:  // objects are carried, never hinted
                description.type = static_cast<int32_t>(HOG::TriggerType::TT_OBJECT);
                add<HOG::TriggerObject>(view, description, id);
                break;
            case 3:  // animations are kept from hints unless they say otherwise
                description.type = static_cast<int32_t>(HOG::TriggerType::TT_ANIMATION);
                description.useByHints = false;
                add<HOG::AnimationTrigger>(view, description, id);
                break;
            case 4:  // outside a hidden-object scene, never listed
                description.type = static_cast<int32_t>(HOG::TriggerType::TT_HOS_ITEM);
                description.HOSItemTriggerItemSceneNode = "node";
                add<HOG::HOSItemTrigger>(view, description, id);
                break;
            default:
                description.type = static_cast<int32_t>(HOG::TriggerType::TT_AREA);
                description.debug = 1;
                add<HOG::AreaTrigger>(view, description, id);
                break;
            }
            ++id;
        }
        // The last view keeps the one action left.
        if (v == kViews - 1) {
            HOG::TriggerDescription description;
            description.type = static_cast<int32_t>(HOG::TriggerType::TT_ITEM);
            description.enabled = 1;
            description.useByHints = true;
            add<HOG::ItemTrigger>(view, description, kTriggersPerView);
        }
    }

    template <typename T>
    void add(HOG::View* view, HOG::TriggerDescription& description, int id) {
        description.viewId = view->getId();
        description.triggerID = id;
        auto trigger = std::make_unique<T>();
        trigger->initCommon(description);
        view->addTrigger(trigger.get());
        triggers.push_back(std::move(trigger));
    }

    // Declared first, so they outlive the views that point at them.
    std::vector<std::unique_ptr<HOG::IBaseAreaTrigger>> triggers;
    xmltest::XmlEnvironment files;
    viewfixture::LuaViewHost host;
    HOG::ViewFactory factory;
    StackWorld world;
};

void BM_HintSearchFindHint(benchmark::State& state) {
    HintWorldFixture fixture;
    HOG::HintPanel panel(nullptr, &fixture.world);
    HOG::HintInfo info;
    for (auto _ : state) benchmark::DoNotOptimize(panel.findHint(info));
    if (info.trigger == nullptr || info.type != HOG::HT_CHANGE_LOCATION) state.SkipWithError("no hint was found");
    state.counters["depth"] = static_cast<double>(info.depth);
    state.counters["triggers"] = static_cast<double>(fixture.triggers.size());

    LogCapture log;
    panel.findHint(info);
    const std::string prefix = "Hint finding time: ";
    for (const std::string& line : log.lines()) {
        if (isTimingLine(line, prefix, " msecs")) state.counters["logged_ms"] = std::atof(line.c_str() + prefix.size());
    }
}
BENCHMARK(BM_HintSearchFindHint)->Unit(benchmark::kMicrosecond);

}  // namespace
