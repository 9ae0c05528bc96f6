// The inventory panel at its fullest: the demo's panel window with its 12 visible slots,
// 250 items in the list (the list's capacity) and one of them held at the pointer, updated
// and drawn in whole frames, set beside the same frames without the panel.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content_io/file_system.h"
#include "demo_media.h"
#include "drawing/render_system.h"
#include "game.h"
#include "game_message_dispatcher.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "ingame_ui/objects_list_panel_behaviour.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "memory_files.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// Generates an item file in memory, loads it into item definitions, fills an inventory from them
// and drives the panel with made-up input. Argument 0 runs the same loop with no panel and an
// empty inventory, so the difference between the two runs is the panel's cost. The definitions are
// declared before the inventory, the game access and the panel, which puts their destruction after
// that of the objects built on them.
constexpr int kItems = HOG::ObjectsListPanelBehaviour::kSlotCount;

// Stands in for the game behind the panel: the held item is a plain pointer that starts as null,
// and sprites are looked up in the item definitions. The definitions are borrowed, so they must
// outlive this object.
class BenchGame : public HOG::PanelGameAccess {
public:
    explicit BenchGame(HOG::InventoryItemFactory* definitions) : mDefinitions(definitions) {}
    HOG::InventoryItem* getHeldItem() const override { return mHeld; }
    void setHeldItem(HOG::InventoryItem* item) override { mHeld = item; }
    QN::FastSprite* getItemSprite(const HOG::InventoryItem* item) const override {
        return mDefinitions->getSprite(item);
    }
    bool isBusy() const override { return false; }

private:
    HOG::InventoryItemFactory* mDefinitions;
    HOG::InventoryItem* mHeld = nullptr;
};

// Each item gets its own element and name, while the sprite file and table are the same for all.
// For i = 3 the element is v3 and the name thing3; the benchmark builds the same names for
// addItem(), so the two must change together.
std::string itemsFile() {
    std::string text = "<root><items>";
    for (int i = 0; i < kItems; ++i) {
        text += "<v" + std::to_string(i) + "><name v=\"thing" + std::to_string(i) +
                "\"/><spriteFile v=\"inventory_items_lua\"/><spriteTable v=\"key\"/></v" + std::to_string(i) + ">";
    }
    return text + "</items></root>";
}

void BM_InventoryPanelFrame(benchmark::State& state) {
    const bool withPanel = state.range(0) != 0;
    benchdemo::DemoMedia media;
    if (!media.create()) {
        state.SkipWithError("no render device");
        return;
    }
    auto files = std::make_shared<testfiles::MemoryFiles>();
    files->files["/bench/items.xml"] = itemsFile();
    QN::FileSystem::getInstance()->addReader(new testfiles::MemoryReader(files));
    // The reader and this path are set up before definitions.load(), which takes no arguments and
    // so has to find its file through the file system.
    QN::FileSystem::getInstance()->setPath("inventory_items_xml", "/bench/items.xml", "default");

    QN::RenderSystem* render = QN::RenderSystem::getInstance();
    QN::UIManager* ui = QN::UIManager::getInstance();
    {
        HOG::InventoryItemFactory definitions;
        definitions.load();
        HOG::Inventory inventory(&definitions);
        BenchGame game(&definitions);
        HOG::GameMessageDispatcher dispatcher;
        std::unique_ptr<HOG::InventoryPanelUI> panel;
        HOG::ObjectsListPanelBehaviour* list = nullptr;
        if (withPanel) {
            for (int i = 0; i < kItems; ++i) inventory.addItem(("thing" + std::to_string(i)).c_str(), false);
            definitions.updateSprites();
            panel = std::make_unique<HOG::InventoryPanelUI>(&inventory);
            panel->setGameAccess(&game);
            dispatcher.addListener(panel.get());
            if (!panel->loadConfig()) {
                state.SkipWithError("the panel's configuration did not load");
                return;
            }
            // The cast is unchecked, so the name passed here has to belong to a behaviour of
            // exactly this type.
            list = static_cast<HOG::ObjectsListPanelBehaviour*>(panel->getBehaviour("ObjectsListPanelBehaviour"));
            panel->activate();
            list->updateItemsUI();
            // Held: the twelfth item follows the pointer.
            HOG::InputSnapshot pick;
            // Slots count from 0, so 11 is the twelfth. The pointer and the press get the same
            // point, cut to whole units, so the press falls on that slot.
            const QN::Vector2<float> middle = list->getSlotCenter(11);
            pick.pointerX = pick.pressX = static_cast<int32_t>(middle.x);
            pick.pointerY = pick.pressY = static_cast<int32_t>(middle.y);
            pick.leftPressed = 1;
            pick.valid = 1;
            // Half a second of panel time, 30 steps of 1/60 s, passes between activation and the
            // press.
            for (int i = 0; i < 30; ++i) panel->update(1.0f / 60.0f);
            panel->processInput(pick);
        }
        // This snapshot sets no press, so the timed frames only place the pointer at one fixed
        // point.
        HOG::InputSnapshot hover;
        hover.pointerX = 700;
        hover.pointerY = 740;
        hover.valid = 1;
        for (auto _ : state) {
            render->beginFrame();
            ui->update();
            if (panel) {
                panel->processInput(hover);
                panel->update(1.0f / 60.0f);
            }
            if (panel) panel->getWindow()->render(true);
            ui->render();
            // The overlay is submitted after the UI's own drawing and before renderFrame() ends
            // the frame's work.
            if (list != nullptr) list->renderOverlay();
            render->renderFrame();
            render->present();
        }
        // The list pointer is null without the panel, so it is read only when withPanel holds.
        state.counters["items"] = withPanel ? static_cast<double>(list->getLeadingItemCount()) : 0.0;
    }
}
BENCHMARK(BM_InventoryPanelFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("panel")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
