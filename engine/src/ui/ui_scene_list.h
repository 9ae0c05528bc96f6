#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/vector2.h"
#include "ui/scrolling_helper.h"
#include "ui/ui_widget.h"

namespace SG {
class ISceneNode;
class SpriteSceneNode;
class TextSceneNode;
}  // namespace SG

namespace QN {

class UIController;
class UISceneList;
class UISceneListItem;

// Told when an item of a list becomes active under the pointer and when it is let go.
class UISceneListObserver {
public:
    virtual ~UISceneListObserver() = default;
    virtual void onItemActivated(UISceneList* /*list*/, UISceneListItem* /*item*/) {}
    virtual void onItemReleased(UISceneList* /*list*/, UISceneListItem* /*previous*/) {}
};

// Told when a "#btn:" element of an item is clicked.
class UISceneListItemObserver {
public:
    virtual ~UISceneListItemObserver() = default;
    virtual void onElementClicked(UISceneListItem* item, const std::string& element) = 0;
};

// One entry of a scene list: a scene, or a node of the list's scene, whose "#btn:",
// "#text:" and "#icon:" nodes are its elements, each regular, selected or pressed.
class UISceneListItem {
public:
    enum ElementState { kRegular = 0, kSelect = 1, kPressed = 2 };
    enum Outcome { kNone = 0, kActivated = 1, kReleased = 2 };

    class Element {
    public:
        Element(const std::string& name, SG::ISceneNode* node, bool button);
        virtual ~Element() = default;
        Element(const Element&) = delete;
        Element& operator=(const Element&) = delete;

        const std::string& getName() const { return mName; }
        SG::ISceneNode* getNode() const { return mNode; }
        int getState() const { return mState; }
        bool isInteractive() const { return mInteractive != 0; }
        bool isButton() const { return mButton != 0; }
        // Plays the marker old ">" new on the node; the same state does nothing.
        void setState(int state);

    private:
        std::string mName;
        SG::ISceneNode* mNode;
        int mState = kRegular;
        uint8_t mInteractive = 0;
        uint8_t mButton = 0;
    };

    // An element over its node's own kind.
    template <class Node>
    class TElement : public Element {
    public:
        TElement(const std::string& name, Node* node, bool button) : Element(name, node, button), mTyped(node) {}
        Node* getTypedNode() const { return mTyped; }

    private:
        Node* mTyped;
    };

    // Loads the scene; a scene that does not load leaves the item without a node.
    UISceneListItem(const std::string& sceneFile, const std::string& name);
    // A node of the list's scene: it is taken out of its parent, so the item alone owns
    // it until it is added to a list.
    UISceneListItem(SG::ISceneNode* node, const std::string& name);
    // An item that never joined a list deletes its node.
    ~UISceneListItem();
    UISceneListItem(const UISceneListItem&) = delete;
    UISceneListItem& operator=(const UISceneListItem&) = delete;

    SG::ISceneNode* getNode() const { return mNode; }
    const std::string& getName() const { return mName; }
    UISceneList* getList() const { return mList; }
    const Vector2<float>& getSize() const { return mSize; }
    const std::vector<std::unique_ptr<Element>>& getElements() const { return mElements; }
    Element* getElement(const std::string& name) const;
    Element* getActiveElement() const { return mActiveElement; }
    const Vector2<float>& getLastPointerPosition() const { return mLastPointer; }

    void addObserver(UISceneListItemObserver* observer) { mObservers.push_back(observer); }
    Outcome handleInput(const UIController& controller);
    // The active element back to regular and no longer active.
    void release();

private:
    friend class UISceneList;
    void build();

    SG::ISceneNode* mNode = nullptr;
    std::string mName;
    UISceneList* mList = nullptr;
    Vector2<float> mLastPointer;
    std::vector<std::unique_ptr<Element>> mElements;
    Element* mActiveElement = nullptr;
    std::vector<UISceneListItemObserver*> mObservers;
    Vector2<float> mSize{100.0f, 100.0f};
};

// A scrolling list whose look is a scene: items go under its "#list" node, "#mask" is the
// visible window, and layout settings are markers of "#list" named key and value.
class UISceneList : public UIWidget, public IScrollingList {
public:
    enum Kind { kStrip = 0, kBook = 1 };
    enum Orientation { kHorizontal = 0, kVertical = 1 };
    // Bits of the "scrolling" setting.
    enum ScrollingBits { kWheelScrolling = 1, kDragScrolling = 2 };

    // Makes the scrolling helper of a list of the given kind: by default pages for a book
    // and free scrolling otherwise; null leaves the list without one (it then neither
    // scrolls nor takes the wheel).
    using ScrollingFactory = std::unique_ptr<ScrollingHelper> (*)(UISceneList& list, int kind);
    static void setScrollingFactory(ScrollingFactory factory);
    static ScrollingFactory getScrollingFactory();

    // A root without "#list" or "#mask" is fatal, and so is no root at all.
    UISceneList(const std::string& name, SG::ISceneNode* root, int kind, bool ownsRoot, UIWidget* parent);
    ~UISceneList() override;

    int getType() const override { return kTypeSceneList; }
    int processMessage(uint32_t code) override;
    bool hitTest(const Vector2<float>& point) override;
    void setVisible(bool visible) override;
    void onRender() override;
    void onUpdate(float dt) override;
    void load(LuaScript& script) override;
    void onStateChanged(UIState* newState) override;

    // Takes the item: its node goes under "#list" and the items are laid out again.
    void addItem(UISceneListItem* item);
    void layoutItems();
    bool needsScrolling() const override;
    void addObserver(UISceneListObserver* observer) { mObservers.push_back(observer); }

    int getKind() const { return mKind; }
    ScrollingHelper* getScrollingHelper() const { return mScrolling.get(); }
    SG::ISceneNode* getRootNode() const { return mRoot; }
    SG::ISceneNode* getMaskNode() const override { return mMask; }
    SG::ISceneNode* getListNode() const override { return mList; }
    const std::vector<std::unique_ptr<UISceneListItem>>& getItems() const { return mItems; }
    UISceneListItem* getActiveItem() const { return mActiveItem; }
    const Vector2<float>& getItemOffset() const { return mItemOffset; }
    float getIndent() const { return mIndent; }
    Vector2<float> getMaskSize() const override { return mMaskSize; }
    const Vector2<float>& getLayoutCursor() const { return mCursor; }
    int getScrollingBits() const override { return mScrollingBits; }
    void setScrollingBits(int bits) { mScrollingBits = bits; }
    float getMinimumScroll() const override { return mMinScroll; }
    int getOrientation() const override { return mOrientation; }
    // Lays the items out again along the new axis.
    void setOrientation(int orientation);
    bool isHorizontal() const { return mOrientation == kHorizontal; }
    float getOutside() const override { return mOutside; }
    float getCorrectionTime() const { return mCorrectionTime; }
    bool isCorrecting() const { return mCorrectionTimer > 0.0f; }
    void stopCorrection() override { mCorrectionTimer = 0.0f; }
    bool isMoved() const override { return mMoved != 0; }
    UIController* getController() const override;
    bool ownsRoot() const { return mOwnsRoot != 0; }
    // The "#list" offset along the axis, and the mask's length along it.
    float getListOffset() const;
    void setListOffset(float offset);
    float getMaskLength() const;

private:
    void readSettings();
    void readSetting(const std::string& marker);
    bool isWindowShown() const;
    bool isTopWindow() const;
    void updateInput(float dt);
    void releaseActiveItem(const UIController& controller);
    void correctRange(float dt);

    int mKind;
    std::unique_ptr<ScrollingHelper> mScrolling;
    SG::ISceneNode* mRoot;
    SG::ISceneNode* mMask = nullptr;
    SG::ISceneNode* mList = nullptr;
    std::vector<std::unique_ptr<UISceneListItem>> mItems;
    UISceneListItem* mActiveItem = nullptr;
    Vector2<float> mItemOffset;
    float mIndent = 0.0f;
    Vector2<float> mMaskSize;
    Vector2<float> mCursor;
    int mScrollingBits = 0;
    float mMinScroll = 0.0f;
    int mOrientation = kHorizontal;
    float mOutside = 0.0f;
    float mCorrectionTime = 0.25f;
    float mCorrectionTimer = 0.0f;
    float mCorrectionStart = 0.0f;
    float mCorrectionTarget = 0.0f;
    std::vector<UISceneListObserver*> mObservers;
    uint8_t mMoved = 0;
    Vector2<float> mLastPointer;
    uint8_t mOwnsRoot;
};

// The leading decimal number of text, 0 when there is none; a '/' and a second number
// give y, else y = x.
Vector2<float> parseSceneListPair(const std::string& text, bool* hasSecond = nullptr);

}  // namespace QN
