// The demo's notebook content, read from the built media folder as the notebook reads it:
// its configuration, the windows and widgets it names, and the journal's records, whose
// heights and colours the page layout and the play tests rely on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content_io/file_system.h"
#include "data_readers/xml_data_reader.h"
#include "game_app_fixture.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

using QN::Vector2;

class DemoNotebookContentTest : public testsupport::GameAppTest {
protected:
    void SetUp() override {
        GameAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(mConfig.load("notebook_config_xml", "default"));
        ASSERT_TRUE(mConfig.openTable("NotebookConfig"));
    }
    std::string text(const char* key) {
        std::string value;
        EXPECT_TRUE(mConfig.getString(key, &value)) << key;
        return value;
    }
    static bool listed(const std::string& name) {
        return QN::FileSystem::getInstance()->hasFile("default", name.c_str());
    }
    // The window the notebook loads from the configuration's script and table keys, with
    // the widgets it looks up in it.
    void expectWindow(const char* scriptKey, const char* tableKey, const std::vector<std::string>& widgets) {
        const std::string script = text(scriptKey), table = text(tableKey);
        SCOPED_TRACE(script + ":" + table);
        ASSERT_TRUE(listed(script));
        QN::UIManager* ui = QN::UIManager::getInstance();
        QN::UIWidget* window = ui->tryLoadUI(script, table, nullptr, "default");
        ASSERT_NE(window, nullptr);
        for (const std::string& name : widgets) EXPECT_NE(window->findChild(name), nullptr) << name;
        ui->destroyWidget(window);
    }

    QN::XmlDataReader mConfig;
};

TEST_F(DemoNotebookContentTest, ConfigurationNamesWindowsWidgetsPagesAndEffectsThatExist) {
    Vector2<float> pageSize;
    ASSERT_TRUE(mConfig.getVector2("pageSize", &pageSize));
    EXPECT_EQ(pageSize, Vector2<float>(460, 500));
    expectWindow("UIWidgetFile", "UIWidgetTable",
                 {text("UILeftPageLabel"), text("UIRightPageLabel"), "journal_element", "journal_tab",
                  "journal_left_pages", "journal_right_pages", "journal_cover"});
    expectWindow("UIControlsFile", "UIControlsTable", {"notebookLeft", "notebookRight"});

    // The loading animation and the two particle effects.
    const std::string loading = text("LoadingAnimationFilename");
    ASSERT_TRUE(listed(loading));
    std::unique_ptr<SG::ISceneNode> spinner(SG::loadScene(loading.c_str()));
    EXPECT_NE(spinner, nullptr);
    QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr();
    ASSERT_NE(particles, nullptr);
    for (const char* key : {"topParticle", "bottomParticle"}) {
        const std::string name = text(key);
        SCOPED_TRACE(name);
        ASSERT_TRUE(listed(name));
        QN::ParticleFX* fx = particles->createEffect(name, false);
        ASSERT_NE(fx, nullptr);
        EXPECT_FALSE(fx->getEmitters().empty());
        particles->releaseEffect(fx);
    }

    // The one section and its page windows, from the book's script, at the book's two pages.
    const std::string pages = text("UIWidgetFile");
    ASSERT_TRUE(mConfig.openTable("Sections"));
    ASSERT_TRUE(mConfig.openTable("section1"));
    EXPECT_EQ(text("name"), "journal");
    float distance = 0;
    EXPECT_TRUE(mConfig.getFloat("recordsDistance", &distance));
    EXPECT_EQ(distance, 20.0f);
    const struct {
        const char* key;
        Vector2<float> at;
    } sides[] = {{"UIPageLeftId", {203, 120}}, {"UIPageRightId", {703, 120}}};
    for (const auto& side : sides) {
        const std::string table = text(side.key);
        SCOPED_TRACE(table);
        QN::UIWidget* page = QN::UIManager::getInstance()->tryLoadUI(pages, table, nullptr, "default");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getAbsolutePosition(), side.at);
        QN::UIManager::getInstance()->destroyWidget(page);
    }
}

// The layout the play tests expect: each record's extent is the height agreed for it and
// fits a page's width, its root stands where the page puts it from, and its card has the
// flat colour of its own that tells its pixels from the others'.
TEST_F(DemoNotebookContentTest, EveryRecordLoadsAtItsHeightAndColourWithinAPage) {
    const struct {
        const char* id;
        float height;
        bool doublePage;
        uint32_t rgb;
    } expected[] = {{"arrival", 200, false, 0xcc3333},   {"box", 200, false, 0x339933},
                    {"gallery", 200, false, 0x3366cc},   {"first_puzzle", 600, false, 0xcccc33},
                    {"storeroom", 200, false, 0x9933cc}, {"hermit", 150, false, 0x33cccc},
                    {"lamp", 500, true, 0xff9900}};
    ASSERT_TRUE(mConfig.openTable("Sections"));
    ASSERT_TRUE(mConfig.openTable("section1"));
    ASSERT_TRUE(mConfig.openTable("records"));
    size_t count = 0;
    for (auto it = mConfig.begin(); it != mConfig.end(); ++it, ++count) {
        ASSERT_LT(count, std::size(expected)) << "more records than the story writes";
        const auto& record = expected[count];
        SCOPED_TRACE(record.id);
        EXPECT_EQ(text("id"), record.id);
        bool doublePage = false;
        mConfig.getBool("doublePage", &doublePage);
        EXPECT_EQ(doublePage, record.doublePage);
        const std::string scene = text("SceneFile");
        ASSERT_TRUE(listed(scene)) << scene;
        std::unique_ptr<SG::ISceneNode> root(SG::loadScene(scene.c_str()));
        ASSERT_NE(root, nullptr);
        root->update(0.0f);
        EXPECT_EQ(root->getWorldPosition(), Vector2<float>(0, 0));
        const Vector2<float> extent = root->getExtent();
        EXPECT_EQ(extent.y, record.height);
        EXPECT_LE(extent.x, 460.0f);
        const std::string card = "/record_" + std::string(record.id) + "/card";
        const SG::ISceneNode* node = root->findByPath(card.c_str());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getWorldColor().argb, 0xff000000u | record.rgb);
    }
    EXPECT_EQ(count, std::size(expected));
}

}  // namespace
