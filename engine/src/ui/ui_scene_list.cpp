/*
 * Builds a scrolling list out of a scene's nodes and markers and runs its pointer input. Items
 * scan their nodes for named elements, and adding an item hands its node to the scene and lays all
 * items out again, which also sets how far the list may scroll. On each update of the top window
 * the pointer goes to the active item or, if there is none, to the items in order; the scrolling
 * helper runs only while no item is active, and an offset out of range is then eased back. The
 * mMoved flag keeps a drag or a press begun elsewhere from acting on items.
 */
#include "ui/ui_scene_list.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "scene/marker.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "scene/sprite_scene_node.h"
#include "scene/text_scene_node.h"
#include "ui/book_scrolling_helper.h"
#include "ui/strip_scrolling_helper.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_state.h"

namespace QN {

namespace {

const char* const kSource = "ui_scene_list";

// A press that travels this far is a drag, not a click.
constexpr float kDragDistance = 3.5f;

// The helper a list's kind asks for: pages for a book, free scrolling otherwise.
std::unique_ptr<ScrollingHelper> makeScrollingHelper(UISceneList& list, int kind) {
    if (kind == UISceneList::kBook) return std::make_unique<BookScrollingHelper>(&list, list.getRootNode());
    return std::make_unique<StripScrollingHelper>(&list, list.getRootNode());
}

// Shared by all lists and read only in the constructor, so a new factory affects lists made after
// it is set.
UISceneList::ScrollingFactory gScrollingFactory = &makeScrollingHelper;

[[noreturn]] void fail(const std::string& text) { reportAssert("QN", text, kSource, __LINE__); }

// rest is written only on a match, so a chain of tests can share one string.
bool startsWith(const std::string& text, const char* prefix, std::string* rest) {
    const size_t length = std::char_traits<char>::length(prefix);
    if (text.compare(0, length, prefix) != 0) return false;
    if (rest != nullptr) *rest = text.substr(length);
    return true;
}

bool hasMarker(const SG::ISceneNode* node, const char* name) {
    for (unsigned i = 0; i < node->getMarkerCount(); ++i) {
        if (node->getMarkerAt(i)->getName() == name) return true;
    }
    return false;
}

float along(const Vector2<float>& v, bool horizontal) { return horizontal ? v.x : v.y; }
float& along(Vector2<float>& v, bool horizontal) { return horizontal ? v.x : v.y; }

bool hits(SG::ISceneNode* node, const Vector2<float>& point) {
    return node != nullptr && node->hitTest(point.x, point.y, false);
}

}  // namespace

// "12/34" gives (12, 34) and "12" gives (12, 12). The slash is searched for from where the first
// number ended.
Vector2<float> parseSceneListPair(const std::string& text, bool* hasSecond) {
    size_t used = 0;
    const float x = readLeadingNumber(text.c_str(), &used);
    const size_t slash = text.find('/', used);
    if (hasSecond != nullptr) *hasSecond = slash != std::string::npos;
    if (slash == std::string::npos) return Vector2<float>(x, x);
    return Vector2<float>(x, readLeadingNumber(text.c_str() + slash + 1));
}

// ---------------------------------------------------------------------------------------
// Items

UISceneListItem::Element::Element(const std::string& name, SG::ISceneNode* node, bool button)
    : mName(name), mNode(node), mButton(button ? 1 : 0) {
    // Without one of these markers the pointer never selects or presses the element, even when it
    // is a button.
    mInteractive = hasMarker(node, "regular>select") || hasMarker(node, "select>pressed") ? 1 : 0;
    for (unsigned i = 0; i < node->getMarkerCount(); ++i) {
        SG::Marker* marker = node->getMarkerAt(i);
        if (marker->getName() == "regular") {
            marker->skipToEnd();
            break;
        }
    }
}

// The marker name is built from the old state, so mState may change only after it. The state
// changes even when the node has no such marker.
void UISceneListItem::Element::setState(int state) {
    if (state == mState || state < kRegular || state > kPressed) return;
    mNode->stopMarkers(false, false);
    mNode->playMarkerIfPresent(std::string(sceneStateName(mState)) + ">" + sceneStateName(state), true);
    mState = state;
}

UISceneListItem::UISceneListItem(const std::string& sceneFile, const std::string& name)
    : mNode(SG::loadScene(sceneFile.c_str())), mName(name) {
    build();
}

UISceneListItem::UISceneListItem(SG::ISceneNode* node, const std::string& name) : mNode(node), mName(name) {
    // Taken out of the list's scene now, so that scene never deletes it under the item.
    if (mNode != nullptr) mNode->setParent(nullptr, true);
    build();
}

// mList doubles as the ownership mark: once addItem() has set it, the node belongs to the list's
// scene.
UISceneListItem::~UISceneListItem() {
    if (mList == nullptr) delete mNode;
}

// Walks the tree with its own stack and makes an element of each node with a known prefix. The
// kind is checked before each cast, as the name alone says nothing of the node's class.
void UISceneListItem::build() {
    if (mNode == nullptr) return;
    std::vector<SG::ISceneNode*> stack{mNode};
    while (!stack.empty()) {
        SG::ISceneNode* node = stack.back();
        stack.pop_back();
        std::string rest;
        const int type = node->getType();
        // A text or icon name on a node of another kind still makes an element, a plain one.
        if (startsWith(node->getName(), "#btn:", &rest)) {
            mElements.push_back(std::make_unique<TElement<SG::ISceneNode>>(rest, node, true));
        } else if (startsWith(node->getName(), "#text:", &rest) && type == int(SG::SceneNodeType::Text)) {
            mElements.push_back(
                std::make_unique<TElement<SG::TextSceneNode>>(rest, static_cast<SG::TextSceneNode*>(node), false));
        } else if (startsWith(node->getName(), "#icon:", &rest) && type == int(SG::SceneNodeType::Sprite)) {
            mElements.push_back(
                std::make_unique<TElement<SG::SpriteSceneNode>>(rest, static_cast<SG::SpriteSceneNode*>(node), false));
        } else if (startsWith(node->getName(), "#text:", &rest) || startsWith(node->getName(), "#icon:", &rest)) {
            mElements.push_back(std::make_unique<TElement<SG::ISceneNode>>(rest, node, false));
        }
        // Pushed last to first, so nodes come off in tree order. That order decides which element
        // wins when names repeat or nodes overlap under the pointer.
        for (unsigned i = node->getChildCount(); i > 0; --i) stack.push_back(node->getChild(i - 1));
    }
    // Only the first "#size:" marker counts, even if its value is refused; without one the item
    // keeps 100x100.
    for (unsigned i = 0; i < mNode->getMarkerCount(); ++i) {
        std::string rest;
        if (!startsWith(mNode->getMarkerAt(i)->getName(), "#size:", &rest)) continue;
        const Vector2<float> size = parseSceneListPair(rest);
        // A size of nothing would stack every item on the same place and divide the pages by 0.
        if (size.x > 0.0f && size.y > 0.0f) {
            mSize = size;
        } else {
            log("ERROR: UISceneList: item '%s' has the size '%s'; it keeps %gx%g", mName.c_str(), rest.c_str(), mSize.x,
                mSize.y);
        }
        break;
    }
    // Done after the scan, because the node's own name may carry an element prefix.
    if (!mName.empty()) mNode->setName(mName);
}

UISceneListItem::Element* UISceneListItem::getElement(const std::string& name) const {
    for (const auto& element : mElements) {
        if (element->getName() == name) return element.get();
    }
    return nullptr;
}

// Follows one element at a time: hovering selects it, a press over it makes it pressed, and
// letting go over it is the click. Activation returns at once, so a press is taken up on the next
// call at the earliest.
UISceneListItem::Outcome UISceneListItem::handleInput(const UIController& controller) {
    if (mElements.empty()) return kNone;
    const Vector2<float>& pointer = controller.getPointerPosition();
    const bool down = controller.isPointerDown();
    if (mActiveElement != nullptr) {
        Element* element = mActiveElement;
        if (hits(element->getNode(), pointer)) {
            if (down && element->getState() != kPressed) {
                element->setState(kPressed);
            } else if (!down && element->getState() == kPressed) {
                element->setState(kSelect);
                if (element->isButton()) {
                    const std::string name = element->getName();
                    for (UISceneListItemObserver* observer : mObservers) observer->onElementClicked(this, name);
                }
            }
            return kNone;
        }
        // While the pointer is held outside, the element stays active, so coming back and letting
        // go still clicks. Letting go outside releases it without a click.
        if (down) return kNone;
        release();
        return kReleased;
    }
    for (const auto& element : mElements) {
        if (!element->isInteractive() || !hits(element->getNode(), pointer)) continue;
        element->setState(kSelect);
        mActiveElement = element.get();
        mLastPointer = pointer;
        return kActivated;
    }
    return kNone;
}

void UISceneListItem::release() {
    if (mActiveElement == nullptr) return;
    mActiveElement->setState(kRegular);
    mActiveElement = nullptr;
}

// ---------------------------------------------------------------------------------------
// The list

void UISceneList::setScrollingFactory(ScrollingFactory factory) { gScrollingFactory = factory; }

UISceneList::ScrollingFactory UISceneList::getScrollingFactory() { return gScrollingFactory; }

UISceneList::UISceneList(const std::string& name, SG::ISceneNode* root, int kind, bool ownsRoot, UIWidget* parent)
    : UIWidget(name, parent), mKind(kind == kBook ? kBook : kStrip), mRoot(root), mOwnsRoot(ownsRoot ? 1 : 0) {
    // Without a scene there is no "#list" to search for.
    if (mRoot == nullptr) fail("Not found #list scene node!");
    mSize = mRoot->getSize();
    mList = mRoot->findChild("#list");
    SG::ISceneNode* item = mRoot->findChild("#item");
    mMask = mRoot->findChild("#mask");
    if (mList == nullptr) fail("Not found #list scene node!");
    if (mMask == nullptr) fail("Not found #mask scene node!");
    if (item != nullptr) {
        // Measured while "#list" still has its place from the scene; the reset to zero below would
        // falsify the difference. A "#padding:" marker can replace this offset later.
        mItemOffset = item->getWorldPosition() - mList->getWorldPosition();
        delete item;
    }
    mMaskSize = mMask->getSize();
    const float rotation = std::fabs(std::fmod(mMask->getRotation(), 360.0f));
    // A mask turned by a quarter has its sides swapped. The remainder and absolute value let 450
    // and -90 count as 90, but the comparison is exact, so 89.9 does not swap.
    if (rotation == 90.0f || rotation == 270.0f) std::swap(mMaskSize.x, mMaskSize.y);
    mList->setPosition(Vector2<float>(0.0f, 0.0f));
    mCursor = mItemOffset * 2.0f;
    readSettings();
    // Comes last because the factory receives this list and may read the nodes, mask size and
    // settings found above.
    if (gScrollingFactory != nullptr) mScrolling = gScrollingFactory(*this, mKind);
}

UISceneList::~UISceneList() {
    // The helper was given this list and its root, so it goes before the items and the scene.
    mScrolling.reset();
    mActiveItem = nullptr;
    // The items' nodes belong to the scene from their addition on.
    mItems.clear();
    if (mOwnsRoot != 0) delete mRoot;
}

void UISceneList::readSettings() {
    mIndent = readMarkerNumber(mList, "#indent:", mIndent);
    mOutside = readMarkerNumber(mList, "#outside:", mOutside);
    const float time = readMarkerNumber(mList, "#correctionTime:", mCorrectionTime);
    // correctRange() divides by this time, so zero or a negative value falls back to 0.25.
    mCorrectionTime = time > 0.0f ? time : 0.25f;
    for (unsigned i = 0; i < mList->getMarkerCount(); ++i) readSetting(mList->getMarkerAt(i)->getName());
}

// Called for each marker in turn: a later "#padding:" replaces an earlier one, while
// "#area_scale:" multiplies, so two of 0.5 leave a quarter of the length.
void UISceneList::readSetting(const std::string& marker) {
    std::string rest;
    if (startsWith(marker, "#padding:", &rest)) {
        mItemOffset = parseSceneListPair(rest);
    } else if (startsWith(marker, "#area_scale:", &rest)) {
        const Vector2<float> scale = parseSceneListPair(rest);
        // The helpers divide by the visible length.
        if (scale.x > 0.0f && scale.y > 0.0f) {
            mMaskSize = Vector2<float>(mMaskSize.x * scale.x, mMaskSize.y * scale.y);
        } else {
            log("ERROR: UISceneList: list '%s' refuses the area scale '%s'", mName.c_str(), rest.c_str());
        }
    }
    // "#listTime:" and "#toScrolling:" are the book helper's own to read.
}

// The list owns the item from here on, so the same item must not be added twice: it would be
// deleted twice.
void UISceneList::addItem(UISceneListItem* item) {
    if (item == nullptr) return;
    if (item->mNode != nullptr) mList->addChild(item->mNode, true);
    item->mList = this;
    mItems.emplace_back(item);
    mActiveItem = nullptr;
    layoutItems();
}

void UISceneList::layoutItems() {
    const bool horizontal = isHorizontal();
    // The cursor starts at twice the offset and items sit one offset before it, so the total
    // includes an offset at both ends. With offset 10, indent 5 and three 100 wide items, the
    // places are 10, 115 and 220 and the cursor ends at 335; a mask of 200 then gives a minimum
    // scroll of -135.
    mCursor = mItemOffset * 2.0f;
    for (const auto& item : mItems) {
        // An item without a node still takes up its size in the row.
        if (item->mNode != nullptr) item->mNode->setPosition(mCursor - mItemOffset);
        along(mCursor, horizontal) += along(item->mSize, horizontal) + mIndent;
    }
    // The upper limit of 0 matters when mOutside makes a short list scrollable, where the
    // difference would be positive.
    mMinScroll = needsScrolling() ? std::min(0.0f, getMaskLength() - along(mCursor, horizontal)) : 0.0f;
    mRoot->update(0.0f);
}

// A positive mOutside makes even a list that fits scrollable; an empty list never is.
bool UISceneList::needsScrolling() const {
    return !mItems.empty() && (mOutside > 0.0f || getMaskLength() < along(mCursor, isHorizontal()));
}

// Any value but kHorizontal counts as vertical. The new layout is needed because places and
// minimum scroll are both measured along the axis.
void UISceneList::setOrientation(int orientation) {
    mOrientation = orientation == kHorizontal ? kHorizontal : kVertical;
    layoutItems();
}

float UISceneList::getListOffset() const { return along(mList->getPosition(), isHorizontal()); }

// Only the part along the axis changes; the other coordinate stays as it is.
void UISceneList::setListOffset(float offset) {
    Vector2<float> position = mList->getPosition();
    along(position, isHorizontal()) = offset;
    mList->setPosition(position);
}

float UISceneList::getMaskLength() const { return along(mMaskSize, isHorizontal()); }

int UISceneList::processMessage(uint32_t code) {
    if (mScrolling != nullptr) {
        if (code == kUIEventWheelForward) mScrolling->scrollByWheel(true);
        if (code == kUIEventWheelBackward) mScrolling->scrollByWheel(false);
    }
    return 0;
}

bool UISceneList::hitTest(const Vector2<float>& point) {
    if (mClipEnabled != 0 && !mClipRect.contains(point)) return false;
    return mRoot->hitTest(std::trunc(point.x), std::trunc(point.y), false);
}

void UISceneList::setVisible(bool visible) {
    UIWidget::setVisible(visible);
    mRoot->setEnabled(visible);
}

// A root the list does not own is not drawn here, just as onUpdate() neither moves nor updates it.
void UISceneList::onRender() {
    if (mOwnsRoot != 0) mRoot->renderTree();
}

// The state's name is used as the name of the marker to play on the root.
void UISceneList::onStateChanged(UIState* newState) {
    if (newState != nullptr) mRoot->playMarkerIfPresent(newState->getName(), true);
}

void UISceneList::load(LuaScript& script) {
    UIManager::applyWidgetProperties(script, this);
    UIManager::applySceneListProperties(script, this);
}

// The window is the topmost ancestor, or the list itself when it has no parent. It must be visible
// and also among the manager's shown windows.
bool UISceneList::isWindowShown() const {
    UIManager* manager = UIManager::getInstancePtr();
    if (manager == nullptr) return false;
    const UIWidget* window = this;
    while (window->getParent() != nullptr) window = window->getParent();
    if (!window->isVisible()) return false;
    const std::vector<UIWidget*>& shown = manager->getShownWindows();
    return std::find(shown.begin(), shown.end(), window) != shown.end();
}

// Uses the manager without a null check, so call it only after isWindowShown() has returned true,
// as onUpdate() does.
bool UISceneList::isTopWindow() const {
    const UIWidget* window = this;
    while (window->getParent() != nullptr) window = window->getParent();
    return UIManager::getInstancePtr()->getTopShownWindow() == window;
}

UIController* UISceneList::getController() const {
    UIManager* manager = UIManager::getInstancePtr();
    return manager != nullptr ? manager->getController() : nullptr;
}

void UISceneList::onUpdate(float dt) {
    if (!isWindowShown()) return;
    // Only the alpha is replaced, and on a borrowed root too. The clamp keeps the conversion to a
    // byte in range: 0.5 becomes 127.
    const Color color = mRoot->getColor();
    mRoot->setColor(Color(color.getRed(), color.getGreen(), color.getBlue(),
                          static_cast<uint8_t>(std::clamp(mAlpha, 0.0f, 1.0f) * 255.0f)));
    if (mOwnsRoot != 0) {
        mRoot->setPosition(getAbsolutePosition());
        mRoot->update(dt);
    }
    // A list in a covered window still follows its widget but takes no input, and neither its
    // scrolling nor its range correction advances.
    if (isTopWindow()) updateInput(dt);
}

// The active item is cleared before observers are told, so they already see the list without one.
// If the pointer is still down, mMoved stays set and keeps the same press from activating another
// item.
void UISceneList::releaseActiveItem(const UIController& controller) {
    UISceneListItem* previous = mActiveItem;
    mActiveItem = nullptr;
    mLastPointer = controller.getPointerPosition();
    for (UISceneListObserver* observer : mObservers) observer->onItemReleased(this, previous);
    mMoved = controller.isPointerDown() ? 1 : 0;
}

void UISceneList::updateInput(float dt) {
    const UIController* controller = getController();
    if (controller == nullptr) return;
    const Vector2<float>& pointer = controller->getPointerPosition();
    const bool down = controller->isPointerDown();
    // Taken before the helper's update below, so items are judged by the scrolling state the last
    // update left.
    const bool scrolling = mScrolling != nullptr && mScrolling->isScrolling();

    if (mActiveItem != nullptr) {
        UISceneListItem::Outcome outcome = UISceneListItem::kNone;
        const bool inMask = hits(mMask, pointer);
        if (inMask && mMoved == 0) {
            if (down) {
                // mLastPointer follows the pointer while it is up, so this measures from where the
                // press began. Going from (10, 10) to (13, 12) is about 3.6 and counts as a drag.
                mMoved = (pointer - mLastPointer).length() >= kDragDistance ? 1 : 0;
            } else {
                mLastPointer = pointer;
            }
            if (mMoved == 0) outcome = mActiveItem->handleInput(*controller);
        }
        // Leaving the mask or starting a drag drops the item without a click. When handleInput()
        // reports the release itself, it has already reset its element.
        if (!inMask || mMoved != 0) {
            mActiveItem->release();
            outcome = UISceneListItem::kReleased;
        }
        if (outcome == UISceneListItem::kReleased) releaseActiveItem(*controller);
    } else if (!scrolling && mMoved == 0 && hits(mMask, pointer)) {
        for (const auto& item : mItems) {
            if (item->handleInput(*controller) != UISceneListItem::kActivated) continue;
            mActiveItem = item.get();
            mLastPointer = pointer;
            for (UISceneListObserver* observer : mObservers) observer->onItemActivated(this, mActiveItem);
            // Leaves early, so neither the helper nor the range correction runs in the update that
            // activates an item.
            return;
        }
    }

    // Also reached right after a release above, so the helper sees a drag in the same update that
    // took it from the item.
    if (mActiveItem == nullptr) {
        if (mScrolling != nullptr) mScrolling->update(dt);
        if (mScrolling == nullptr || !mScrolling->isScrolling()) {
            // A press that begins off every element sets mMoved, which bars items until the
            // pointer is up and the helper is at rest.
            mMoved = down ? 1 : 0;
            if (!down) mLastPointer = pointer;
        }
    }
    if (mScrolling == nullptr || !mScrolling->isScrolling()) correctRange(dt);
}

// The allowed offsets run from mMinScroll to 0. An offset outside starts a timed move to the
// nearer end, and later calls carry it out.
void UISceneList::correctRange(float dt) {
    if (!needsScrolling()) return;
    if (mCorrectionTimer > 0.0f) {
        mCorrectionTimer = std::max(0.0f, mCorrectionTimer - dt);
        // Linear in the time left: from 30 to 0 with 0.125 of 0.25 s left the offset is 15, and at
        // 0 it is exactly the target.
        setListOffset(mCorrectionTarget - (mCorrectionTarget - mCorrectionStart) * mCorrectionTimer / mCorrectionTime);
        return;
    }
    const float offset = getListOffset();
    if (offset > 0.0f) {
        mCorrectionTarget = 0.0f;
    } else if (offset < mMinScroll) {
        mCorrectionTarget = mMinScroll;
    } else {
        return;
    }
    // Nothing moves yet; the next call takes the first step from this offset. If stopCorrection()
    // clears the timer midway, a later call starts again from wherever the list then is.
    mCorrectionStart = offset;
    mCorrectionTimer = mCorrectionTime;
}

}  // namespace QN
