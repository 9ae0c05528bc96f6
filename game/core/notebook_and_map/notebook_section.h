// The journal's content: records (animated scenes) that the story reveals, laid onto pages
// that come in left/right pairs, top to bottom, page after page.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/mutex.h"
#include "foundation/vector2.h"

namespace QN {
class UIWidget;
}

namespace SG {
class ISceneNode;
}

namespace HOG {

class NotebookPage;
class NotebookSection;

// What a section asks of the notebook that owns it.
class NotebookHost {
public:
    virtual ~NotebookHost() = default;
    // Width and height (the page's capacity) of every page.
    virtual QN::Vector2<float> getPageSize() const = 0;
    // The UI script the page windows are loaded from.
    virtual const char* getPageScript() const = 0;
    // The page-number labels; null when the notebook window has none.
    virtual QN::UIWidget* getLeftPageLabel() const = 0;
    virtual QN::UIWidget* getRightPageLabel() const = 0;
    virtual NotebookSection* getCurrentSection() const = 0;
    virtual void setCurrentSection(NotebookSection* section) = 0;
    // The record placed last: its spread is shown when the book opens.
    virtual void setRecordToShow(class NotebookRecord* record) = 0;
    // A record without a scene on a drawn page: the loading animation is drawn this frame.
    virtual void requestLoadingAnimation() = 0;
};

class NotebookRecord {
public:
    static constexpr size_t kTextSize = 128;
    enum LoadState : int32_t { kNotLoaded = 0, kLoaded = 2 };

    NotebookRecord();
    ~NotebookRecord();
    NotebookRecord(const NotebookRecord&) = delete;
    NotebookRecord& operator=(const NotebookRecord&) = delete;

    // Longer texts are cut to 127 characters; the record is not loaded.
    void setTexts(const char* id, const char* sceneFile, bool doublePage);
    // Under the lock. False (logged) when the scene file could not be loaded.
    bool loadScene();
    // Deletes the scene: not loaded, not placed.
    void unload();

    SG::ISceneNode* getScene() const { return mScene; }
    const char* getSceneFile() const { return mSceneFile; }
    const char* getId() const { return mId; }
    NotebookPage* getPage() const { return mPage; }
    NotebookSection* getSection() const { return mSection; }
    bool isPlaced() const { return mPlaced != 0; }
    bool isDoublePage() const { return mDoublePage != 0; }
    const QN::Vector2<float>& getAuthoredPosition() const { return mAuthoredPosition; }
    const QN::Vector2<float>& getPlacedPosition() const { return mPlacedPosition; }
    int32_t getLoadState() const { return mLoadState; }
    // Recursive: held while the scene is loaded, updated or drawn.
    QN::Mutex& getMutex() { return mMutex; }

private:
    friend class NotebookPage;
    friend class NotebookSection;

    SG::ISceneNode* mScene = nullptr;
    char mSceneFile[kTextSize] = {};
    char mId[kTextSize] = {};
    NotebookPage* mPage = nullptr;
    NotebookSection* mSection = nullptr;
    uint8_t mPlaced = 0;
    uint8_t mDoublePage = 0;
    QN::Vector2<float> mAuthoredPosition;
    QN::Vector2<float> mPlacedPosition;
    int32_t mLoadState = kNotLoaded;
    QN::Mutex mMutex;
};

class NotebookPage {
public:
    NotebookPage(NotebookSection* section, QN::UIWidget* widget, const QN::Vector2<float>& size, int32_t number);

    // False when the page is full or the record does not fit (the page is then full), and
    // for a record that is placed already or has no scene. A double-page record clears
    // the spread for itself: the spread's records are placed again on later pages.
    bool addRecord(NotebookRecord* record);
    void show();
    void updateRecords(float dt);
    void renderRecords();

    NotebookSection* getSection() const { return mSection; }
    QN::UIWidget* getWidget() const { return mWidget; }
    const std::vector<NotebookRecord*>& getRecords() const { return mRecords; }
    const QN::Vector2<float>& getSize() const { return mSize; }
    float getUsedHeight() const { return mUsedHeight; }
    bool isFull() const { return mFull != 0; }
    // 1-based; odd pages are left pages.
    int32_t getNumber() const { return mNumber; }
    bool isShown() const { return mShown != 0; }
    // The save loader's restore of a stored page.
    void setUsedHeight(float height) { mUsedHeight = height; }
    void setFull(bool full) { mFull = full ? 1 : 0; }

private:
    friend class NotebookSection;

    bool isLeft() const { return (mNumber & 1) != 0; }
    // The records leave the page (not placed), which is then empty.
    std::vector<NotebookRecord*> takeRecords();
    // Appends a measured record at the running height.
    void place(NotebookRecord* record, float height);
    void setRecordsEnabled(bool enabled);

    NotebookSection* mSection = nullptr;
    QN::UIWidget* mWidget = nullptr;
    std::vector<NotebookRecord*> mRecords;
    QN::Vector2<float> mSize;
    float mUsedHeight = 0.0f;
    uint8_t mFull = 0;
    int32_t mNumber = 0;
    uint8_t mShown = 0;
};

class NotebookSection {
public:
    static constexpr size_t kTextSize = 128;

    explicit NotebookSection(NotebookHost* notebook);
    // clear().
    ~NotebookSection();
    NotebookSection(const NotebookSection&) = delete;
    NotebookSection& operator=(const NotebookSection&) = delete;

    // Configuration: texts cut to 127 characters.
    void setName(const char* name);
    void setPageTables(const char* left, const char* right);
    void setRecordsDistance(float distance) { mRecordsDistance = distance; }
    // Children "UIElement" of the notebook window, then left pages, right pages, button
    // and cover inside the element; null ones are left out. The button's "clicked" selects
    // the section; the cover is shown and the pages widgets hidden until then.
    void setWidgets(QN::UIWidget* element, QN::UIWidget* leftPages, QN::UIWidget* rightPages, QN::UIWidget* cover,
                    QN::UIWidget* button);
    // Owned from here on.
    NotebookRecord* addConfiguredRecord(const char* id, const char* sceneFile, bool doublePage);
    void setConfigured() { mConfigured = 1; }

    // Exact comparison; the first match, or null.
    NotebookRecord* findRecord(const char* id) const;
    void placeRecord(NotebookRecord* record);
    void addPagePair();
    void showPage(NotebookPage* page);
    void showPages();
    void select();
    void showNextSpread();
    void showPreviousSpread();
    // Every page gone (its window destroyed), every record back to not loaded and not
    // placed, no record to show (new game, and before a saved placement is restored).
    void reset();
    // The same for destruction: the page windows are left to the notebook's windows that
    // hold them, and the records are deleted too.
    void clear();

    NotebookHost* getNotebook() const { return mNotebook; }
    QN::UIWidget* getElement() const { return mElement; }
    QN::UIWidget* getLeftPagesWidget() const { return mLeftPages; }
    QN::UIWidget* getRightPagesWidget() const { return mRightPages; }
    QN::UIWidget* getCover() const { return mCover; }
    QN::UIWidget* getButton() const { return mButton; }
    float getRecordsDistance() const { return mRecordsDistance; }
    const char* getLeftPageTable() const { return mLeftPageTable; }
    const char* getRightPageTable() const { return mRightPageTable; }
    const std::vector<NotebookRecord*>& getRecords() const { return mRecords; }
    const std::vector<NotebookPage*>& getPages() const { return mPages; }
    const char* getName() const { return mName; }
    bool isConfigured() const { return mConfigured != 0; }
    NotebookPage* getShownLeftPage() const { return mShownLeftPage; }
    NotebookPage* getShownRightPage() const { return mShownRightPage; }

private:
    friend class NotebookPage;

    // A page window under the left or right pages widget, hidden; null (logged once per
    // side) without a UI manager, pages widget, script or table.
    QN::UIWidget* loadPageWindow(bool left);
    // -1 when the page is not in the list.
    int indexOf(const NotebookPage* page) const;
    // The page step places away in the list, or null.
    NotebookPage* neighbour(const NotebookPage* page, int step) const;
    void hideShownPages();
    // The spread step pages on from the shown one, when there is one; the first spread
    // when none is shown.
    void turnSpread(int step);
    // Every page gone, the records unloaded; the windows destroyed too unless their owner
    // is going with them.
    void dropPages(bool destroyWidgets);

    NotebookHost* mNotebook = nullptr;
    QN::UIWidget* mElement = nullptr;
    QN::UIWidget* mLeftPages = nullptr;
    QN::UIWidget* mRightPages = nullptr;
    QN::UIWidget* mCover = nullptr;
    QN::UIWidget* mButton = nullptr;
    float mRecordsDistance = 0.0f;
    char mLeftPageTable[kTextSize] = {};
    char mRightPageTable[kTextSize] = {};
    std::vector<NotebookRecord*> mRecords;
    std::vector<NotebookPage*> mPages;
    char mName[kTextSize] = {};
    uint8_t mConfigured = 0;
    NotebookPage* mShownLeftPage = nullptr;
    NotebookPage* mShownRightPage = nullptr;
    // A page window that could not be made is not tried again: left, right.
    uint8_t mPageWindowFailed[2] = {};
};

}  // namespace HOG
