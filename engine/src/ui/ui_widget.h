#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "foundation/rect.h"
#include "foundation/vector2.h"

namespace QN {

class Animation;
class IFunction;
class LuaScript;
class UIState;

// The base of every UI element: a named node of a widget tree with a place, a look that
// named states animate, visibility, enablement, clipping and a hit test. A window belongs
// to the UI manager, every other widget to its parent.
class UIWidget {
public:
    // What getType answers for each class.
    enum Type {
        kTypeWidget = 0,
        kTypeButton = 1,
        kTypeCheckBox = 2,
        kTypeLabel = 3,
        kTypeListView = 4,
        kTypeParticleFX = 5,
        kTypeProgressBar = 6,
        kTypeSceneNode = 7,
        kTypeSprite = 9,
        kTypeTextEdit = 10,
        kTypeSceneList = 11,
    };

    // Not added to the parent's children: the builder does that.
    UIWidget(const std::string& name, UIWidget* parent);
    // Deletes every state and every child.
    virtual ~UIWidget();
    UIWidget(const UIWidget&) = delete;
    UIWidget& operator=(const UIWidget&) = delete;

    virtual Vector2<float> getSize() const { return mSize; }
    // Takes the function; 1 when a slot of that name took it, else it is deleted and 0.
    virtual int connect(const std::string& slot, IFunction* function);
    virtual int processMessage(uint32_t /*code*/) { return mProcessMessageReturnValue; }
    virtual bool hitTest(const Vector2<float>& point);
    virtual void setClipRect(const Rect& rect);
    virtual void setVisible(bool visible) { mVisible = visible ? 1 : 0; }
    virtual int getType() const { return kTypeWidget; }
    virtual void onRender() {}
    virtual void onRenderAfterChildren() {}
    virtual void onUpdate(float /*dt*/) {}
    virtual void load(LuaScript& script);
    virtual void onStateChanged(UIState* /*newState*/) {}
    virtual void onClipRectChanged() {}

    // Tree. addChild and insertChild answer 1 when the widget already is a child (and
    // insertChild for a negative index); removeChild 1 when it is not one.
    int addChild(UIWidget* child);
    int insertChild(UIWidget* child, int index);
    // The child leaves the list and forgets this parent; it is not deleted.
    int removeChild(UIWidget* child);
    void deleteChildren();
    const std::vector<UIWidget*>& getChildren() const { return mChildren; }
    UIWidget* getParent() const { return mParent; }
    // Depth first, this widget first.
    UIWidget* findChild(const std::string& name);
    bool isDescendant(const UIWidget* widget) const;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }

    // Geometry.
    const Vector2<float>& getPosition() const { return mPosition; }
    void setPosition(const Vector2<float>& position) { mPosition = position; }
    const Vector2<float>& getOffset() const { return mOffset; }
    void setOffset(const Vector2<float>& offset) { mOffset = offset; }
    void setSize(const Vector2<float>& size) { mSize = size; }
    Vector2<float> getAbsolutePosition() const;
    Vector2<float> getContentSize() const;

    float getAlpha() const { return mAlpha; }
    void setAlpha(float alpha) { mAlpha = alpha; }
    const Color& getColor() const { return mColor; }
    void setColor(const Color& color) { mColor = color; }
    void bindPositionTrack(Animation& animation);
    void bindAlphaTrack(Animation& animation);

    // States. addState takes the state; a name that exists already deletes the new
    // state and answers 1.
    int addState(const std::string& name, UIState* state);
    UIState* getState(const std::string& name) const;
    UIState* getCurrentState() const { return mCurrentState; }
    std::string getCurrentStateName() const;
    const std::map<std::string, UIState*>& getStates() const { return mStates; }
    void setState(const std::string& name);
    void setStateImmediately(const std::string& name);
    void setStateIgnoringLock(const std::string& name);
    void setStateLocked(bool locked) { mStateLock = locked ? 1 : 0; }
    bool isStateLocked() const { return mStateLock != 0; }
    void createDefaultIdleState();
    void createDefaultHideState();

    // Show and hide through states, telling the UI manager.
    void show();
    void showForcibly();
    void hide();
    void hideForcibly();
    // The shown flag (states); the separate visible flag is isVisibleFlag.
    bool isVisible() const { return mShown != 0; }
    bool isVisibleFlag() const { return mVisible != 0; }

    void enable();
    void disable();
    void setEnabled(bool enabled);
    bool isEnabled() const { return mEnabled != 0; }
    bool isInteractive() const { return mEnabled != 0 && mVisible != 0; }

    bool isHovered() const { return mHovered != 0; }
    void setHovered(bool hovered) { mHovered = hovered ? 1 : 0; }

    void setSelectable(bool selectable) { mNotSelectable = selectable ? 0 : 1; }
    bool isSelectable() const { return mNotSelectable == 0; }
    void setModal(bool modal) { mModal = modal ? 1 : 0; }
    bool isModal() const { return mModal != 0; }
    void setTabOrder(int order) { mTabOrder = order; }
    int getTabOrder() const { return mTabOrder; }
    void setHotkey(uint8_t key) { mHotkey = key; }
    uint8_t getHotkey() const { return mHotkey; }
    void setDefaultChildTabOrder(int order) { mDefaultChildTabOrder = order; }
    int getDefaultChildTabOrder() const { return mDefaultChildTabOrder; }
    void setTabNavigation(int value) { mTabNavigation = value; }
    int getTabNavigation() const { return mTabNavigation; }
    void setCustomContentRect(const Rect& rect) { mCustomRect = rect; }
    const Rect& getCustomContentRect() const { return mCustomRect; }
    void enableCustomContentRect(bool enabled) { mCustomRectEnabled = enabled ? 1 : 0; }
    bool isCustomContentRectEnabled() const { return mCustomRectEnabled != 0; }
    void setOwnerDrawn(bool ownerDrawn) { mOwnerDrawn = ownerDrawn ? 1 : 0; }
    bool isOwnerDrawn() const { return mOwnerDrawn != 0; }
    void setProcessMessageReturnValue(int value) { mProcessMessageReturnValue = value; }
    int getProcessMessageReturnValue() const { return mProcessMessageReturnValue; }
    float getHideStateDuration() const { return mHideStateDuration; }
    void setHideStateDuration(float duration) { mHideStateDuration = duration; }

    const Rect& getClipRect() const { return mClipRect; }
    bool isClipEnabled() const { return mClipEnabled != 0; }
    // Only this widget's own clip; its children keep theirs.
    void setClipEnabled(bool enabled) { mClipEnabled = enabled ? 1 : 0; }
    bool isOutsideClip() const;

    // Nothing when hidden with every change of its own and its subtree's states at its end.
    void render(bool force);
    // No change of the current state of this widget or of any descendant still running.
    bool isSettled() const;
    void update(float dt);
    bool isDrawn() const { return mDrawn != 0; }
    void clearDrawnMark(bool recursive);

    // The animated values, for the property changes of states.
    float* alphaTarget() { return &mAlpha; }
    Vector2<float>* offsetTarget() { return &mOffset; }
    Color* colorTarget() { return &mColor; }

protected:
    // The own rectangle of the hit test.
    Rect getHitRect() const;

    std::string mName;
    UIWidget* mParent;
    std::vector<UIWidget*> mChildren;
    Vector2<float> mPosition;
    Vector2<float> mOffset;
    Vector2<float> mSize;
    float mAlpha = 1.0f;
    uint8_t mHovered = 0;
    uint8_t mShown = 1;
    uint8_t mModal = 1;
    Rect mClipRect;
    uint8_t mClipEnabled = 0;
    float mHideStateDuration = 0.25f;
    uint8_t mNotSelectable = 0;
    std::map<std::string, UIState*> mStates;
    UIState* mCurrentState = nullptr;
    uint8_t mVisible = 1;
    uint8_t mEnabled = 1;
    Color mColor{255, 255, 255, 255};
    int mTabOrder = -1;
    int mDefaultChildTabOrder = -1;
    uint8_t mHotkey = 0;
    int mTabNavigation = 0;
    uint8_t mDrawn = 0;
    int mProcessMessageReturnValue = 0;
    uint8_t mOwnerDrawn = 0;
    Rect mCustomRect;
    uint8_t mCustomRectEnabled = 0;
    uint8_t mStateLock = 0;

private:
    enum class Switch { Animated, Immediate };
    void switchState(const std::string& name, Switch how);
};

}  // namespace QN
