#include "notebook_and_map/notebook_section.h"

namespace HOG {

// Stand-in: the pages are built next.
NotebookRecord::NotebookRecord() { mMutex.init(1); }
NotebookRecord::~NotebookRecord() = default;
void NotebookRecord::setTexts(const char*, const char*, bool) {}
bool NotebookRecord::loadScene() { return false; }
void NotebookRecord::unload() {}

NotebookPage::NotebookPage(NotebookSection* section, QN::UIWidget* widget, const QN::Vector2<float>& size,
                           int32_t number)
    : mSection(section), mWidget(widget), mSize(size), mNumber(number) {}
bool NotebookPage::addRecord(NotebookRecord*) { return false; }
void NotebookPage::show() {}
void NotebookPage::updateRecords(float) {}
void NotebookPage::renderRecords() {}

NotebookSection::NotebookSection(NotebookHost* notebook) : mNotebook(notebook) {}
NotebookSection::~NotebookSection() = default;
void NotebookSection::setName(const char*) {}
void NotebookSection::setPageTables(const char*, const char*) {}
void NotebookSection::setWidgets(QN::UIWidget*, QN::UIWidget*, QN::UIWidget*, QN::UIWidget*, QN::UIWidget*) {}
NotebookRecord* NotebookSection::addConfiguredRecord(const char*, const char*, bool) { return nullptr; }
NotebookRecord* NotebookSection::findRecord(const char*) const { return nullptr; }
void NotebookSection::placeRecord(NotebookRecord*) {}
void NotebookSection::addPagePair() {}
void NotebookSection::showPage(NotebookPage*) {}
void NotebookSection::showPages() {}
void NotebookSection::select() {}
void NotebookSection::showNextSpread() {}
void NotebookSection::showPreviousSpread() {}
void NotebookSection::reset() {}
void NotebookSection::clear() {}

}  // namespace HOG
