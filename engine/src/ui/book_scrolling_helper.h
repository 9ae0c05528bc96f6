#pragma once

#include <memory>
#include <vector>

#include "ui/scrolling_helper.h"

namespace QN {

// Page by page scrolling: one page is the mask's length; a drag snaps to the nearest page,
// scene-made buttons and a page bar turn pages, and every page change is a linear glide.
class BookScrollingHelper : public ScrollingHelper {
public:
    BookScrollingHelper(IScrollingList* list, SG::ISceneNode* root);
    ~BookScrollingHelper() override;

    void update(float dt) override;
    void scrollByWheel(bool forward) override;

    void goToPage(int page);
    void nextPage();
    void previousPage();
    void firstPage() { goToPage(0); }
    void lastPage() { goToPage(getLastPage()); }

    // The page position as a fraction: 2.5 is halfway between the third and fourth page.
    float getCurrentPage() const;
    int getLastPage() const;
    int getSnappedPage() const;
    float getPageLength() const { return mPageLength; }
    float getListTime() const { return mListTime; }
    float getToScrolling() const { return mToScrolling; }
    float getGlideTimer() const { return mGlideTimer; }
    bool hasPageBar() const { return mPageBar != nullptr; }
    // -1 without a page bar.
    int getShownPage() const;
    size_t getPageEntryCount() const;

private:
    enum State { kRegular = 0, kSelect = 1, kPressed = 2 };
    using PageOperation = void (BookScrollingHelper::*)();

    struct PageButton {
        SG::ISceneNode* node = nullptr;
        int state = kRegular;
        PageOperation operation = nullptr;
    };
    struct PageEntry {
        SG::ISceneNode* node = nullptr;
        int state = kRegular;
        int page = 0;  // from 1
    };
    struct PageBar {
        SG::ISceneNode* node = nullptr;
        int shownPage = -1;
        PageEntry* active = nullptr;
        std::vector<PageEntry> entries;
    };

    void startGlide(int target, float time);
    void runButtons();
    void runDrag();
    void runGlide(float dt);
    void showPage(int page);
    void runPageBar();

    Vector2<float> mPressPosition;
    Vector2<float> mListStart;
    float mPageLength = 0.0f;
    float mToScrolling = 0.45f;
    float mListTime = 0.18f;
    float mGlideTimer = 0.0f;
    float mGlideStart = 0.0f;
    int mGlideTarget = 0;
    std::unique_ptr<PageBar> mPageBar;
    std::vector<PageButton> mButtons;
};

}  // namespace QN
