#pragma once

// The inventory panel over the built media's content: its real configuration, UI script
// and item definitions, with a UI manager, sprites, fonts and texts, and a stand-in for
// the game that keeps the held item. Files of a test's own can replace any logical name.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "application.h"
#include "content_io/file_system.h"
#include "drawing/fast_sprite.h"
#include "drawing/render_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture_manager.h"
#include "foundation/config_manager.h"
#include "foundation/engine_allocators.h"
#include "foundation/lex_binder.h"
#include "foundation/log_system.h"
#include "foundation/timer_manager.h"
#include "game.h"
#include "game_message_dispatcher.h"
#include "gl_test_context.h"
#include "ingame_ui/inventory_panel_behaviour.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "log_capture.h"
#include "memory_files.h"
#include "render_system_fixture.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace paneltest {

inline int64_t& ticks() {
    static int64_t value = 0;
    return value;
}
inline int64_t readTicks() { return ticks(); }
inline int64_t tickFrequency() { return 1000000; }

// The game's share: the held item (clearing it tells the others, as the game does), the
// items' pictures from the definitions, a busy switch with the owners' bits, and the view
// on top of the stack.
class StandInGame : public HOG::PanelGameAccess, public HOG::GameMessageListener {
public:
    explicit StandInGame(HOG::InventoryItemFactory* definitions) : mDefinitions(definitions) {}
    HOG::InventoryItem* getHeldItem() const override { return held; }
    void setHeldItem(HOG::InventoryItem* item) override {
        held = item;
        if (item == nullptr) sendMessage(HOG::GameMessage(HOG::GMT_ACTIVE_ITEM_CLEARED, this));
    }
    QN::FastSprite* getItemSprite(const HOG::InventoryItem* item) const override {
        return withoutPictures ? nullptr : mDefinitions->getSprite(item);
    }
    bool isBusy() const override { return busy || busyOwners != 0; }
    void setBusy(uint8_t owner, bool set) override {
        busyOwners = static_cast<uint8_t>(set ? (busyOwners | owner) : (busyOwners & ~owner));
    }
    HOG::View* getTopView() const override { return topView; }
    void onMessage(const HOG::GameMessage& message) override { heard.push_back(message.type); }

    HOG::InventoryItem* held = nullptr;
    bool busy = false;
    uint8_t busyOwners = 0;
    HOG::View* topView = nullptr;
    bool withoutPictures = false;
    std::vector<int> heard;

private:
    HOG::InventoryItemFactory* mDefinitions;
};

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        mAllocators.createAllocators();
        QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
        mFileSystem = std::make_unique<QN::FileSystem>();
        mConfig = std::make_unique<QN::ConfigManager>();
        mFileSystem->reloadLocations();
        mFiles = std::make_shared<testfiles::MemoryFiles>();
        mFileSystem->addReader(new testfiles::MemoryReader(mFiles));
        mBinders = std::make_unique<QN::LexBindedFunctionManager>();
        mTimer = std::make_unique<QN::TimerManager>(QN::CounterSource{&readTicks, &tickFrequency});
        mTextures = std::make_unique<QN::TextureManager>();
        mSprites = std::make_unique<QN::SpriteManager<QN::FastSprite>>();
        mFonts = std::make_unique<QN::UIFontManager>();
        mUI = std::make_unique<QN::UIManager>();
        mTexts.load("en");
        mDefinitions = std::make_unique<HOG::InventoryItemFactory>();
        mDefinitions->load();
        mGame = std::make_unique<StandInGame>(mDefinitions.get());
        mInventory = std::make_unique<HOG::Inventory>(mDefinitions.get());
        mDispatcher.addListener(mGame.get());
        mDispatcher.addListener(mInventory.get());
        mPanel = std::make_unique<HOG::InventoryPanelUI>(mInventory.get());
        mPanel->setGameAccess(mGame.get());
        mDispatcher.addListener(mPanel.get());
    }
    void TearDown() override {
        mPanel.reset();
        mInventory.reset();
        mGame.reset();
        mDefinitions.reset();
        mUI.reset();
        mFonts.reset();
        if (mRender) mRender->releaseRenderData();
        // Sprites give their textures back, so they go first.
        mSprites.reset();
        mPlainSprites.reset();
        mTextures.reset();
        mRender.reset();
    }

    // A render system on the offscreen device with the workspace's window, for the tests
    // that look at what is drawn; false when there is no GL (the test has ended then).
    bool startDrawing() {
        mPlainSprites = std::make_unique<QN::SpriteManager<QN::Sprite>>();
        mRender = rendertest::startOffscreenDrawing(1366, 768, mWindow);
        return mRender != nullptr;
    }
    // A pixel of the frame drawn so far, 0x00RRGGBB.
    uint32_t pixel(int x, int y) { return rendertest::framePixel(*mRender, x, y); }

    // A file of the test's own under a logical name of package "default".
    void replace(const char* name, const std::string& text) {
        const std::string path = std::string("/panel_test/") + name;
        {
            std::lock_guard<std::mutex> guard(mFiles->lock);
            mFiles->files[path] = text;
        }
        mFileSystem->setPath(name, path.c_str(), "default");
    }
    void send(const HOG::GameMessage& message) { mDispatcher.dispatchMessage(message); }
    // A fresh behaviour's configuration from a missing file and from one without its
    // section: refused, each with its line naming the kind and the file, and then checked.
    template <typename Behaviour, typename Check>
    void expectConfigRefused(const std::string& kind, Check check) {
        replace("panel_test_no_section_xml", "<root><Other/></root>");
        const std::pair<const char*, const char*> cases[] = {{"missing_panel_test_xml", "load"},
                                                             {"panel_test_no_section_xml", "parse"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.first);
            Behaviour behaviour(mPanel.get());
            LogCapture log;
            EXPECT_FALSE(behaviour.loadConfig(c.first));
            const std::string line = std::string("ERROR: Can't ") + c.second + " " + kind + " config: " + c.first + "!";
            EXPECT_TRUE(log.contains(line)) << ::testing::PrintToString(log.lines());
            check(behaviour);
        }
    }
    // One frame of the panel and the UI.
    void frame(float dt) {
        ticks() += static_cast<int64_t>(dt * 1000000.0f);
        mTimer->update();
        mUI->update();
        mPanel->update(dt);
    }
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) frame(dt);
    }
    QN::Vector2<float> windowAt() const { return mPanel->getWindow()->getPosition(); }

    QN::LogSystem mLog;
    QN::EngineAllocators mAllocators;
    std::unique_ptr<QN::FileSystem> mFileSystem;
    std::unique_ptr<QN::ConfigManager> mConfig;
    std::shared_ptr<testfiles::MemoryFiles> mFiles;
    std::unique_ptr<QN::LexBindedFunctionManager> mBinders;
    std::unique_ptr<QN::TimerManager> mTimer;
    std::unique_ptr<QN::TextureManager> mTextures;
    std::unique_ptr<QN::SpriteManager<QN::FastSprite>> mSprites;
    std::unique_ptr<QN::UIFontManager> mFonts;
    std::unique_ptr<QN::UIManager> mUI;
    QN::TextManager mTexts;
    std::unique_ptr<HOG::InventoryItemFactory> mDefinitions;
    std::unique_ptr<StandInGame> mGame;
    std::unique_ptr<HOG::Inventory> mInventory;
    HOG::GameMessageDispatcher mDispatcher;
    std::unique_ptr<HOG::InventoryPanelUI> mPanel;
    WindowInfo mWindow;
    std::unique_ptr<QN::SpriteManager<QN::Sprite>> mPlainSprites;
    std::unique_ptr<QN::RenderSystem> mRender;
};

}  // namespace paneltest
