/*
 * Lays story records out on notebook pages and shows those pages one spread at a time. A record
 * enters through placeRecord, which loads its scene and offers it to the pages in order, adding a
 * left/right pair when all refuse; the page that takes it moves the scene to its free height.
 * Selecting a section or turning a spread then switches page windows and record scenes on. The
 * section owns both records and pages, while a page merely points at its records. Page tables and
 * widgets have to be set before the first pair is added, and a record's scene is used under that
 * record's mutex.
 */
#include "notebook_and_map/notebook_section.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/function.h"
#include "foundation/log_system.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

// At most size - 1 characters, always terminated; null reads as empty.
void copyText(char* to, size_t size, const char* from) { std::snprintf(to, size, "%s", from != nullptr ? from : ""); }

// A page that has used no more than this takes any record, however tall.
constexpr float kEmptyPageSlack = 10.0f;

// The type is checked before the cast, so a widget of another kind under the label's name is left
// alone.
void setPageLabel(QN::UIWidget* label, int32_t number) {
    if (label == nullptr || label->getType() != QN::UIWidget::kTypeLabel) return;
    static_cast<QN::UILabel*>(label)->setText(std::to_string(number));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// NotebookRecord

NotebookRecord::NotebookRecord() { mMutex.init(1); }

NotebookRecord::~NotebookRecord() { unload(); }

// For a record without a scene: the state goes back to not loaded, but a scene already held is
// neither deleted nor replaced here.
void NotebookRecord::setTexts(const char* id, const char* sceneFile, bool doublePage) {
    copyText(mId, sizeof(mId), id);
    copyText(mSceneFile, sizeof(mSceneFile), sceneFile);
    mDoublePage = doublePage ? 1 : 0;
    mLoadState = kNotLoaded;
}

// Repeated calls keep the scene already there. After a failure the state stays at not loaded, so
// the next attempt to place the record tries the file again; an empty file name fails without a
// call to the loader.
bool NotebookRecord::loadScene() {
    QN::ScopedLock lock(&mMutex);
    if (mLoadState != kNotLoaded) {
        mLoadState = kLoaded;
        return mScene != nullptr;
    }
    SG::ISceneNode* scene = mSceneFile[0] != '\0' ? SG::loadScene(mSceneFile) : nullptr;
    if (scene == nullptr) {
        QN::log("ERROR: Can't load xml file (%s) for notebook record! (%s)", mSceneFile, mId);
        return false;
    }
    // Drawn only while its page is shown.
    scene->setEnabled(false);
    // Taken before place() moves the scene. Read afterwards, it would already contain the page's
    // origin: with an origin x of 500 and an authored x of 40, the record stands at 540, and
    // adding the origin again would give 1040.
    mAuthoredPosition = scene->getWorldPosition();
    mScene = scene;
    mLoadState = kLoaded;
    return true;
}

// Clears the record's side of the link only. The page's list still holds the record, which is why
// dropPages deletes the pages before it unloads.
void NotebookRecord::unload() {
    QN::ScopedLock lock(&mMutex);
    delete mScene;
    mScene = nullptr;
    mLoadState = kNotLoaded;
    mPlaced = 0;
    mPage = nullptr;
}

// ---------------------------------------------------------------------------------------
// NotebookPage

NotebookPage::NotebookPage(NotebookSection* section, QN::UIWidget* widget, const QN::Vector2<float>& size,
                           int32_t number)
    : mSection(section), mWidget(widget), mSize(size), mNumber(number) {}

// Measures the record, then takes it, refuses it, or clears the spread for it. A refusal for lack
// of room also closes the page, so a shorter record revealed later cannot land ahead of this one.
bool NotebookPage::addRecord(NotebookRecord* record) {
    if (record == nullptr || mFull != 0) return false;
    // A record is on one page at most; one without a scene has nothing to lay out.
    if (record->mPlaced != 0) return false;
    float height = 0.0f;
    {
        QN::ScopedLock lock(&record->mMutex);
        if (record->mScene == nullptr) return false;
        record->mScene->update(0.0f);
        height = record->mScene->getExtent().y;
    }

    NotebookPage* target = this;
    // A double-page record needs a left page with nothing on it. An empty left page takes it
    // directly through the normal path below.
    if (record->mDoublePage != 0 && (!isLeft() || !mRecords.empty())) {
        // The spread is cleared for it.
        NotebookPage* left = isLeft() ? this : mSection->neighbour(this, -1);
        NotebookPage* right = isLeft() ? mSection->neighbour(this, 1) : this;
        if (left == nullptr) {
            QN::log("ERROR: Notebook page %d has no left page for record '%s'!", mNumber, record->mId);
            mFull = 1;
            return false;
        }
        // Both pages are closed before their records are placed again: placeRecord walks the list
        // from the start and would otherwise put them straight back.
        left->mFull = 1;
        if (right != nullptr) right->mFull = 1;
        // The moved records are placed again from a copy of the spread's lists, emptied
        // first, so that none is lost or lands twice.
        std::vector<NotebookRecord*> moved = left->takeRecords();
        if (right != nullptr) {
            const std::vector<NotebookRecord*> rightRecords = right->takeRecords();
            moved.insert(moved.end(), rightRecords.begin(), rightRecords.end());
        }
        for (NotebookRecord* each : moved) mSection->placeRecord(each);
        // The left page is marked full by now and addRecord would refuse it, so place() is called
        // on it directly. Coming last, the double-page record is also the one the book opens on.
        target = left;
    } else if (mUsedHeight + height > mSize.y && mUsedHeight > kEmptyPageSlack) {
        mFull = 1;
        return false;
    }
    target->place(record, height);
    return true;
}

// Clearing the placed mark is what lets placeRecord work on these records again. The full flag is
// left to the caller.
std::vector<NotebookRecord*> NotebookPage::takeRecords() {
    std::vector<NotebookRecord*> taken;
    taken.swap(mRecords);
    mUsedHeight = 0.0f;
    for (NotebookRecord* record : taken) {
        record->mPlaced = 0;
        record->mPage = nullptr;
    }
    return taken;
}

// Does no fitting check; addRecord has decided that. The position is set while the running height
// still excludes this record.
void NotebookPage::place(NotebookRecord* record, float height) {
    mRecords.push_back(record);
    record->mPage = this;
    record->mPlaced = 1;
    if (NotebookHost* notebook = mSection->getNotebook()) notebook->setRecordToShow(record);
    // A page without a window lays its records out from (0, 0).
    const QN::Vector2<float> origin = mWidget != nullptr ? mWidget->getAbsolutePosition() : QN::Vector2<float>();
    // The record keeps its authored x; its y is the page's running height.
    record->mPlacedPosition = origin + QN::Vector2<float>(record->mAuthoredPosition.x, mUsedHeight);
    {
        QN::ScopedLock lock(&record->mMutex);
        if (record->mScene != nullptr) record->mScene->setPosition(record->mPlacedPosition);
    }
    const float top = mUsedHeight;
    mUsedHeight = top + mSection->getRecordsDistance() + height;
    if (record->mDoublePage != 0) {
        mFull = 1;
        if (isLeft()) {
            if (NotebookPage* right = mSection->neighbour(this, 1)) right->mFull = 1;
        }
    } else if (mUsedHeight + height > mSize.y) {
        mFull = 1;
    }
}

void NotebookPage::setRecordsEnabled(bool enabled) {
    for (NotebookRecord* record : mRecords) {
        QN::ScopedLock lock(&record->mMutex);
        if (record->mScene != nullptr) record->mScene->setEnabled(enabled);
    }
}

// The number goes to the label of the page's own side, so showing a spread fills in both labels.
void NotebookPage::show() {
    mShown = 1;
    if (mWidget != nullptr) mWidget->setVisible(true);
    setRecordsEnabled(true);
    if (NotebookHost* notebook = mSection->getNotebook()) {
        setPageLabel(isLeft() ? notebook->getLeftPageLabel() : notebook->getRightPageLabel(), mNumber);
    }
}

void NotebookPage::updateRecords(float dt) {
    for (NotebookRecord* record : mRecords) {
        QN::ScopedLock lock(&record->mMutex);
        if (record->mLoadState == NotebookRecord::kLoaded && record->mScene != nullptr) record->mScene->update(dt);
    }
}

void NotebookPage::renderRecords() {
    for (NotebookRecord* record : mRecords) {
        QN::ScopedLock lock(&record->mMutex);
        if (record->mScene != nullptr) {
            record->mScene->renderTree();
        } else if (NotebookHost* notebook = mSection->getNotebook()) {
            notebook->requestLoadingAnimation();
        }
    }
}

// ---------------------------------------------------------------------------------------
// NotebookSection

NotebookSection::NotebookSection(NotebookHost* notebook) : mNotebook(notebook) {}

NotebookSection::~NotebookSection() { clear(); }

void NotebookSection::setName(const char* name) { copyText(mName, sizeof(mName), name); }

void NotebookSection::setPageTables(const char* left, const char* right) {
    copyText(mLeftPageTable, sizeof(mLeftPageTable), left);
    copyText(mRightPageTable, sizeof(mRightPageTable), right);
}

// Each call connects the button's click anew, so this belongs to setup, once per section.
void NotebookSection::setWidgets(QN::UIWidget* element, QN::UIWidget* leftPages, QN::UIWidget* rightPages,
                                 QN::UIWidget* cover, QN::UIWidget* button) {
    mElement = element;
    mLeftPages = leftPages;
    mRightPages = rightPages;
    mCover = cover;
    mButton = button;
    if (mButton != nullptr) {
        mButton->connect("clicked", new QN::Function<NotebookSection>(this, &NotebookSection::select));
    }
    // Closed until it is selected.
    if (mCover != nullptr) mCover->show();
    if (mLeftPages != nullptr) mLeftPages->hide();
    if (mRightPages != nullptr) mRightPages->hide();
}

NotebookRecord* NotebookSection::addConfiguredRecord(const char* id, const char* sceneFile, bool doublePage) {
    NotebookRecord* record = new NotebookRecord();
    record->setTexts(id, sceneFile, doublePage);
    // placeRecord turns away a record whose section is not its own, so the link is set before the
    // record is handed out.
    record->mSection = this;
    mRecords.push_back(record);
    return record;
}

NotebookRecord* NotebookSection::findRecord(const char* id) const {
    if (id == nullptr) return nullptr;
    for (NotebookRecord* record : mRecords) {
        if (std::strcmp(record->mId, id) == 0) return record;
    }
    return nullptr;
}

// Does nothing for a record already placed. If the scene cannot be loaded, the record stays
// unplaced and a later call can try again. Each pass either places the record or returns with an
// error. Clearing a spread re-enters this method for the records it moves.
void NotebookSection::placeRecord(NotebookRecord* record) {
    if (record == nullptr) return;
    if (record->mSection != this) {
        QN::log("ERROR: Notebook record '%s' is not in section '%s'!", record->mId, mName);
        return;
    }
    while (record->mPlaced == 0) {
        if (!record->loadScene()) return;
        // By index: a double-page record adds pages while the list is walked.
        bool placed = false;
        // Pages are allocated one by one and the list holds pointers, so the page at work stays
        // valid when a nested call makes the list grow.
        for (size_t i = 0; i < mPages.size() && !placed; ++i) placed = mPages[i]->addRecord(record);
        if (placed) return;
        const size_t before = mPages.size();
        addPagePair();
        // A fresh pair takes any record; one that still refuses it would never end.
        if (mPages.size() == before || !mPages[before]->addRecord(record)) {
            QN::log("ERROR: Notebook record '%s' fits on no page!", record->mId);
            return;
        }
    }
}

// A failure sticks for its side, even when what was missing is set later, and dropPages does not
// reset it. Layout goes on with a null window.
QN::UIWidget* NotebookSection::loadPageWindow(bool left) {
    QN::UIWidget* parent = left ? mLeftPages : mRightPages;
    const char* table = left ? mLeftPageTable : mRightPageTable;
    QN::UIManager* manager = QN::UIManager::getInstancePtr();
    const char* script = mNotebook != nullptr ? mNotebook->getPageScript() : "";
    uint8_t& failed = mPageWindowFailed[left ? 0 : 1];
    if (manager == nullptr || parent == nullptr || script == nullptr || script[0] == '\0' || table[0] == '\0') {
        if (failed == 0) {
            QN::log("ERROR: Notebook section '%s' has no %s page window (%s)!", mName, left ? "left" : "right", table);
        }
        failed = 1;
        return nullptr;
    }
    if (failed != 0) return nullptr;
    QN::UIWidget* window = manager->tryLoadUI(script, table, nullptr, "default");
    if (window == nullptr) {
        failed = 1;
        return nullptr;
    }
    manager->setWidgetParent(parent, window);
    // Hidden until its page is shown as part of a spread.
    window->setVisible(false);
    return window;
}

// Pages are always added in twos, so a page's number is its index plus 1 and left pages sit at
// even indices: after 2 pages come numbers 3 and 4. isLeft, neighbour and turnSpread all depend on
// this.
void NotebookSection::addPagePair() {
    const QN::Vector2<float> size = mNotebook != nullptr ? mNotebook->getPageSize() : QN::Vector2<float>();
    const int32_t number = static_cast<int32_t>(mPages.size()) + 1;
    mPages.push_back(new NotebookPage(this, loadPageWindow(true), size, number));
    mPages.push_back(new NotebookPage(this, loadPageWindow(false), size, number + 1));
}

int NotebookSection::indexOf(const NotebookPage* page) const {
    for (size_t i = 0; i < mPages.size(); ++i) {
        if (mPages[i] == page) return static_cast<int>(i);
    }
    return -1;
}

// There is no wrapping: before the first page and after the last there is null, as for a page that
// is not in the list.
NotebookPage* NotebookSection::neighbour(const NotebookPage* page, int step) const {
    const int index = indexOf(page);
    if (index < 0) return nullptr;
    const int at = index + step;
    return at >= 0 && at < static_cast<int>(mPages.size()) ? mPages[static_cast<size_t>(at)] : nullptr;
}

void NotebookSection::hideShownPages() {
    NotebookPage* const shown[] = {mShownLeftPage, mShownRightPage};
    for (NotebookPage* page : shown) {
        if (page == nullptr) continue;
        if (page->mWidget != nullptr) page->mWidget->setVisible(false);
        page->setRecordsEnabled(true);
    }
}

// Either half brings up the whole spread: asking for page 4 shows 3 and 4. A page of another
// section is refused, since its neighbours could not be found here.
void NotebookSection::showPage(NotebookPage* page) {
    if (page == nullptr) {
        QN::log("ERROR: Cant show NULL page!");
        return;
    }
    if (indexOf(page) < 0) {
        QN::log("ERROR: Notebook page %d is not in section '%s'!", page->mNumber, mName);
        return;
    }
    // Hiding comes first because the spread asked for may be the one on show; the other order
    // would leave its windows hidden.
    hideShownPages();
    if (page->isLeft()) {
        mShownLeftPage = page;
        mShownRightPage = neighbour(page, 1);
    } else {
        mShownRightPage = page;
        mShownLeftPage = neighbour(page, -1);
    }
    if (mShownLeftPage != nullptr) mShownLeftPage->show();
    if (mShownRightPage != nullptr) mShownRightPage->show();
}

void NotebookSection::showPages() {
    if (mPages.empty()) addPagePair();
    // A fresh opening shows the newest spread.
    showPage(mShownLeftPage != nullptr ? mShownLeftPage : mPages.back());
    if (mCover != nullptr) mCover->hide();
    if (mLeftPages != nullptr) mLeftPages->show();
    if (mRightPages != nullptr) mRightPages->show();
}

// The old section is closed before this one opens, so selecting the current section again also
// works: its cover is shown, then taken away by showPages.
void NotebookSection::select() {
    if (mNotebook == nullptr) return;
    if (NotebookSection* current = mNotebook->getCurrentSection()) {
        if (current->mCover != nullptr) current->mCover->show();
        if (current->mLeftPages != nullptr) current->mLeftPages->hide();
        if (current->mRightPages != nullptr) current->mRightPages->hide();
    }
    mNotebook->setCurrentSection(this);
    showPages();
}

// The step counts pages, so 2 is one spread. With 6 pages and index 2 on the left, a step of 2
// shows index 4; another would reach 6, past the end, and changes nothing.
void NotebookSection::turnSpread(int step) {
    if (mPages.empty()) return;
    const int index = indexOf(mShownLeftPage);
    if (index < 0) {
        showPage(mPages.front());
        return;
    }
    // Numbers follow the list, so the first spread has nothing before it (number below 3)
    // and the last nothing after it.
    const int to = index + step;
    if (to >= 0 && to < static_cast<int>(mPages.size())) showPage(mPages[static_cast<size_t>(to)]);
}

void NotebookSection::showNextSpread() { turnSpread(2); }

void NotebookSection::showPreviousSpread() { turnSpread(-2); }

// The shown pointers are cleared along with the pages they point to, because hideShownPages would
// use them at the next showing.
void NotebookSection::dropPages(bool destroyWidgets) {
    QN::UIManager* manager = destroyWidgets ? QN::UIManager::getInstancePtr() : nullptr;
    for (NotebookPage* page : mPages) {
        // The windows own them otherwise, and go with the notebook.
        if (manager != nullptr && page->mWidget != nullptr) manager->destroyWidget(page->mWidget);
        delete page;
    }
    mPages.clear();
    mShownLeftPage = nullptr;
    mShownRightPage = nullptr;
    for (NotebookRecord* record : mRecords) record->unload();
    // Nothing is placed any more, so there is no spread to open on.
    if (mNotebook != nullptr) mNotebook->setRecordToShow(nullptr);
}

// Records and configuration survive, so the same records can be placed again from the first page.
void NotebookSection::reset() { dropPages(true); }

// The records are deleted after dropPages, which still walks them. That call also reaches the
// notebook, so the host must still be alive when a section is destroyed.
void NotebookSection::clear() {
    dropPages(false);
    for (NotebookRecord* record : mRecords) delete record;
    mRecords.clear();
}

}  // namespace HOG
