/*
 * Divides a scrolling list into pages as long as its mask and moves it by buttons, page bar, wheel
 * and drag. The list scrolls towards negative positions, so a page number is the negated position
 * divided by the page length. goToPage only records a start, a target and a time; runGlide then
 * moves the list over the following updates. mScrolling is 1 while a drag holds the list, and
 * glide and page bar input wait until it is 0 again.
 */
#include "ui/book_scrolling_helper.h"

#include <algorithm>
#include <cmath>

#include "foundation/log_system.h"
#include "scene/scene_node.h"
#include "ui/ui_controller.h"

namespace QN {

BookScrollingHelper::BookScrollingHelper(IScrollingList* list, SG::ISceneNode* root)
    : ScrollingHelper(list), mPageLength(maskLength()) {
    // Pages of no length cannot be counted: such a book stays where it is.
    if (!(mPageLength > 0.0f)) {
        log("ERROR: Book scrolling needs a mask of positive length, got %g", static_cast<double>(mPageLength));
        // The test above also catches NaN. The page getters check for a length above zero and
        // answer page 0 instead of dividing.
        mPageLength = 0.0f;
    }
    if (root != nullptr) {
        if (SG::ISceneNode* barNode = root->findChild("#page_bar")) {
            mPageBar.reset(new PageBar());
            mPageBar->node = barNode;
            barNode->setEnabled(true);
            for (int page = 1;; ++page) {
                SG::ISceneNode* node = barNode->findChild(formatString("#page%d", page));
                // Entries must be numbered from 1 without gaps: if #page2 is missing, #page3 is
                // never looked for.
                if (node == nullptr) break;
                // runPageBar keeps a pointer into this vector, so it must not grow once updates
                // have begun.
                mPageBar->entries.push_back(PageEntry{node, kRegular, page});
            }
            showPage(0);
        }
        if (SG::ISceneNode* scrollBar = root->findChild("#scroll_bar")) scrollBar->setEnabled(false);
        const struct {
            const char* name;
            PageOperation operation;
        } kButtons[] = {{"#btn_next", &BookScrollingHelper::nextPage},
                        {"#btn_prev", &BookScrollingHelper::previousPage},
                        {"#btn_begin", &BookScrollingHelper::firstPage},
                        {"#btn_end", &BookScrollingHelper::lastPage}};
        for (const auto& button : kButtons) {
            if (SG::ISceneNode* node = root->findChild(button.name)) {
                node->setEnabled(true);
                mButtons.push_back(PageButton{node, kRegular, button.operation});
            }
        }
    }
    if (SG::ISceneNode* listNode = mList->getListNode()) {
        mListTime = readMarkerNumber(listNode, "#listTime:", mListTime);
        mToScrolling = readMarkerNumber(listNode, "#toScrolling:", mToScrolling);
    }
}

BookScrollingHelper::~BookScrollingHelper() = default;

float BookScrollingHelper::getCurrentPage() const { return mPageLength > 0.0f ? -listPosition() / mPageLength : 0.0f; }

int BookScrollingHelper::getLastPage() const {
    // Adding 0.5 rounds to the nearest page, so a small error in the list's length loses no page:
    // a minimum of -890 with pages of 300 gives 2.97 and thus last page 3.
    return mPageLength > 0.0f ? static_cast<int>(-mList->getMinimumScroll() / mPageLength + 0.5f) : 0;
}

int BookScrollingHelper::getSnappedPage() const { return static_cast<int>(getCurrentPage() + 1.0f - mToScrolling); }

int BookScrollingHelper::getShownPage() const { return mPageBar != nullptr ? mPageBar->shownPage : -1; }

size_t BookScrollingHelper::getPageEntryCount() const { return mPageBar != nullptr ? mPageBar->entries.size() : 0; }

void BookScrollingHelper::startGlide(int target, float time) {
    // Starting from where the list is now lets a new glide replace a running one.
    mGlideStart = getCurrentPage();
    mGlideTarget = target;
    mGlideTimer = time;
}

void BookScrollingHelper::goToPage(int page) {
    const int target = std::max(0, std::min(page, getLastPage()));
    startGlide(target, std::fabs(getCurrentPage() - static_cast<float>(target)) * mListTime);
}

// Counts from the page the list would snap to now, not from the target of a running glide, so a
// second press early in a glide can aim at the same page.
void BookScrollingHelper::nextPage() { goToPage(std::min(getSnappedPage() + 1, getLastPage())); }

void BookScrollingHelper::previousPage() { goToPage(std::max(getSnappedPage() - 1, 0)); }

void BookScrollingHelper::update(float dt) {
    // Runs before the check below, so the buttons still react when the list does not need
    // scrolling.
    runButtons();
    if (!mList->needsScrolling()) return;
    if ((mList->getScrollingBits() & 2) != 0) runDrag();
    // A drag pauses a running glide, and its release replaces it. As runDrag comes first, the new
    // glide starts in the same update.
    if (mScrolling == 0) runGlide(dt);
    if (mPageBar != nullptr) {
        showPage(getSnappedPage());
        if (mScrolling == 0) runPageBar();
    }
}

void BookScrollingHelper::runButtons() {
    UIController* controller = mList->getController();
    const Vector2<float> pointer = controller->getPointerPosition();
    const bool down = controller->isPointerDown();
    for (PageButton& button : mButtons) {
        const bool hit = nodeHits(button.node, pointer);
        int state = button.state;
        if (hit) {
            state = down ? kPressed : kSelect;
        } else if (!down) {
            state = kRegular;
        }
        if (state != button.state) {
            playStateChange(button.node, sceneStateName(button.state), sceneStateName(state));
            button.state = state;
            // Buttons act on the press, once per change into this state; holding changes nothing.
            if (state == kPressed) (this->*button.operation)();
        }
        // Where buttons overlap, the first in the list takes the pointer.
        if (hit) break;
    }
}

void BookScrollingHelper::runDrag() {
    UIController* controller = mList->getController();
    const bool down = controller->isPointerDown();
    if (mScrolling == 0) {
        if (down && mList->isMoved()) {
            mPressPosition = controller->getPressPosition();
            mListStart = mList->getListNode()->getPosition();
            // The press itself must lie inside the mask; a pointer pressed outside and moved in
            // does not start a drag.
            if (nodeHits(mList->getMaskNode(), mPressPosition)) mScrolling = 1;
        }
        return;
    }
    if (down) {
        mList->stopCorrection();
        // The position is computed from the start of the drag plus the whole pointer movement, so
        // no rounding error builds up from frame to frame.
        clampListPosition(mListStart + (controller->getPointerPosition() - mPressPosition));
        return;
    }
    // One page time whatever the distance to the snapped page.
    startGlide(getSnappedPage(), mListTime);
    mScrolling = 0;
}

void BookScrollingHelper::runGlide(float dt) {
    if (!(mGlideTimer > 0.0f)) return;
    mGlideTimer = std::max(mGlideTimer - dt, 0.0f);
    const float distance = static_cast<float>(mGlideTarget) - mGlideStart;
    // The span equals the time the glide was given, so a falls from 1 to 0. Going from page 0 to 2
    // with mListTime 0.25 takes 0.5; after 0.1, a is 0.8 and the page 2 - 2 x 0.8 = 0.4. The floor
    // of one page fits the full mListTime that runDrag gives to a snap of less than a page.
    const float span = std::max(std::fabs(distance), 1.0f) * mListTime;
    const float a = span > 0.0f ? mGlideTimer / span : 0.0f;
    const float page = static_cast<float>(mGlideTarget) - distance * a;
    mList->getListNode()->setPosition(alongAxis(-mPageLength * page));
}

void BookScrollingHelper::showPage(int page) {
    // The page's marker plays once when the page changes, so its animation can run.
    if (mPageBar->shownPage == page) return;
    mPageBar->shownPage = page;
    // Pages count from 0 but markers from 1: page 0 plays #page1.
    mPageBar->node->playMarker(formatString("#page%d", page + 1), true);
}

void BookScrollingHelper::runPageBar() {
    PageBar& bar = *mPageBar;
    UIController* controller = mList->getController();
    const Vector2<float> pointer = controller->getPointerPosition();
    const bool down = controller->isPointerDown();
    auto setState = [](PageEntry& entry, int state) {
        if (entry.state == state) return;
        playStateChange(entry.node, sceneStateName(entry.state), sceneStateName(state));
        entry.state = state;
    };
    // One entry at a time has the pointer; the others are ignored until it leaves this one with
    // the button up. Unlike the buttons, an entry acts on release, so sliding off and letting go
    // cancels the click.
    if (bar.active != nullptr) {
        PageEntry& entry = *bar.active;
        if (nodeHits(entry.node, pointer)) {
            if (down) {
                setState(entry, kPressed);
            } else if (entry.state == kPressed) {
                setState(entry, kSelect);
                goToPage(entry.page - 1);
            }
        } else if (!down) {
            setState(entry, kRegular);
            bar.active = nullptr;
        }
        return;
    }
    for (PageEntry& entry : bar.entries) {
        if (nodeHits(entry.node, pointer)) {
            setState(entry, kSelect);
            // A newly hit entry is only selected here; a press on it is noticed in the next
            // update.
            bar.active = &entry;
            return;
        }
    }
}

void BookScrollingHelper::scrollByWheel(bool forward) {
    // A wheel step during a drag is dropped, because the release starts its own glide and would
    // override it.
    if (mScrolling != 0 || (mList->getScrollingBits() & 1) == 0) return;
    if (!nodeHits(mList->getMaskNode(), mList->getController()->getPointerPosition())) return;
    if (forward) {
        nextPage();
    } else {
        previousPage();
    }
}

}  // namespace QN
