// A notebook section over a real UI manager: a host that answers as the notebook would
// (pages 460 x 500, records 20 apart), a notebook window whose element holds the left pages
// at (203, 120) and the right pages at (703, 120), page windows 5 and 7 inside them, page
// labels, and record scenes of given heights in the in-memory files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../engine/src/ui/ui_fixture.h"
#include "foundation/engine_allocators.h"
#include "notebook_and_map/notebook_section.h"
#include "scene/scene_node.h"
#include "ui/ui_label.h"
#include "ui/ui_widget.h"

namespace notebooktest {

class FakeNotebook : public HOG::NotebookHost {
public:
    QN::Vector2<float> getPageSize() const override { return pageSize; }
    const char* getPageScript() const override { return pageScript.c_str(); }
    QN::UIWidget* getLeftPageLabel() const override { return leftLabel; }
    QN::UIWidget* getRightPageLabel() const override { return rightLabel; }
    HOG::NotebookSection* getCurrentSection() const override { return current; }
    void setCurrentSection(HOG::NotebookSection* section) override { current = section; }
    void setRecordToShow(HOG::NotebookRecord* record) override { recordToShow = record; }
    void requestLoadingAnimation() override { ++loadingRequests; }

    QN::Vector2<float> pageSize{460.0f, 500.0f};
    std::string pageScript = "notebook_ui";
    QN::UIWidget* leftLabel = nullptr;
    QN::UIWidget* rightLabel = nullptr;
    HOG::NotebookSection* current = nullptr;
    HOG::NotebookRecord* recordToShow = nullptr;
    int loadingRequests = 0;
};

// A record scene: a group of the height under the loaded root, so its extent is that high.
inline std::string recordScene(float height) {
    return "<Scene><Object type=\"Group\" name=\"body\"><Parameters X=\"0\" Y=\"0\" Z=\"0\" scaleX=\"1\" scaleY=\"" +
           std::to_string(height / 64.0f) + "\" R=\"1\" G=\"1\" B=\"1\" A=\"1\" Enable=\"1\"/></Object></Scene>";
}

struct RecordSpec {
    const char* id;
    float height;
    bool doublePage;
};

// Where a page stands: its record ids in order, its used height and its full flag.
struct PageState {
    std::vector<std::string> ids;
    float usedHeight;
    bool full;
    bool operator==(const PageState& other) const {
        return ids == other.ids && usedHeight == other.usedHeight && full == other.full;
    }
};

inline std::ostream& operator<<(std::ostream& out, const PageState& page) {
    out << "{";
    for (const std::string& id : page.ids) out << id << " ";
    return out << "used " << page.usedHeight << (page.full ? " full}" : "}");
}

inline std::vector<PageState> pagesOf(const HOG::NotebookSection& section) {
    std::vector<PageState> pages;
    for (const HOG::NotebookPage* page : section.getPages()) {
        PageState state{{}, page->getUsedHeight(), page->isFull()};
        for (const HOG::NotebookRecord* record : page->getRecords()) state.ids.push_back(record->getId());
        pages.push_back(state);
    }
    return pages;
}

inline std::u16string labelText(const QN::UIWidget* label) { return static_cast<const QN::UILabel*>(label)->getText(); }

class NotebookSectionTest : public uitest::UITest {
protected:
    // Page-sized widgets in the script, so a lost page window or a wrong parent shows.
    void SetUp() override {
        uitest::UITest::SetUp();
        mAllocators.createAllocators();
        // Shown and hidden through states, as the game's windows are.
        addScript("notebook_ui",
                  "local function looks(id) return {"
                  " { id = 'onIdle', propertyChanges = { { target = id, property = 'transparency', value = 1,"
                  " duration = 0 } } },"
                  " { id = 'onHide', propertyChanges = { { target = id, property = 'transparency', value = 0,"
                  " duration = 0 } } } } end\n"
                  "Notebook = { id = 'notebook', class = 'UIWidget', states = looks('notebook'), childs = {"
                  " { id = 'left_page_label', class = 'UILabel', position = { 400, 640 } },"
                  " { id = 'right_page_label', class = 'UILabel', position = { 900, 640 } },"
                  " { id = 'journal_element', class = 'UIWidget', states = looks('journal_element'), childs = {"
                  "   { id = 'journal_left_pages', class = 'UIWidget', position = { 203, 120 },"
                  "     states = looks('journal_left_pages') },"
                  "   { id = 'journal_right_pages', class = 'UIWidget', position = { 703, 120 },"
                  "     states = looks('journal_right_pages') },"
                  "   { id = 'journal_cover', class = 'UIWidget', states = looks('journal_cover') },"
                  "   { id = 'journal_tab', class = 'UIButton', size = { 40, 40 } } } } } }\n"
                  "NotebookPageLeft = { id = 'page_left', class = 'UIWidget', position = { 5, 7 } }\n"
                  "NotebookPageRight = { id = 'page_right', class = 'UIWidget', position = { 5, 7 } }\n");
        window = load("notebook_ui", "Notebook");
        ASSERT_NE(window, nullptr);
        notebook.leftLabel = window->findChild("left_page_label");
        notebook.rightLabel = window->findChild("right_page_label");
        element = window->findChild("journal_element");
        leftPages = window->findChild("journal_left_pages");
        rightPages = window->findChild("journal_right_pages");
        cover = window->findChild("journal_cover");
        button = window->findChild("journal_tab");
        section.setName("journal");
        section.setPageTables("NotebookPageLeft", "NotebookPageRight");
        section.setRecordsDistance(20.0f);
        section.setWidgets(element, leftPages, rightPages, cover, button);
    }
    void TearDown() override {
        section.clear();
        uitest::UITest::TearDown();
    }

    // Configured records, each with a scene file "record_<id>_xml" of its height.
    void configure(const std::vector<RecordSpec>& records) {
        for (const RecordSpec& spec : records) {
            const std::string file = std::string("record_") + spec.id + "_xml";
            mFiles.add("/scenes/record_" + std::string(spec.id) + ".xml", recordScene(spec.height), file.c_str());
            section.addConfiguredRecord(spec.id, file.c_str(), spec.doublePage);
        }
        section.setConfigured();
    }
    HOG::NotebookRecord* record(const char* id) { return section.findRecord(id); }
    void push(const std::vector<const char*>& ids) {
        for (const char* id : ids) section.placeRecord(record(id));
    }
    HOG::NotebookPage* page(int number) {
        const auto& pages = section.getPages();
        return number >= 1 && number <= static_cast<int>(pages.size()) ? pages[static_cast<size_t>(number) - 1]
                                                                       : nullptr;
    }
    // The numbers of the spread on screen, 0 for none.
    std::pair<int, int> shownSpread() const {
        const HOG::NotebookPage* left = section.getShownLeftPage();
        const HOG::NotebookPage* right = section.getShownRightPage();
        return {left != nullptr ? left->getNumber() : 0, right != nullptr ? right->getNumber() : 0};
    }

    // The blocks of the scene reader.
    QN::EngineAllocators mAllocators;
    FakeNotebook notebook;
    HOG::NotebookSection section{&notebook};
    QN::UIWidget* window = nullptr;
    QN::UIWidget* element = nullptr;
    QN::UIWidget* leftPages = nullptr;
    QN::UIWidget* rightPages = nullptr;
    QN::UIWidget* cover = nullptr;
    QN::UIWidget* button = nullptr;
};

}  // namespace notebooktest
