/*
 * Runs a tree of widgets in which a call on a parent is usually passed down to its children:
 * states, clip rectangles, updates, drawing and hit tests. Named states supply the look, and
 * switchState is the shared path behind show, hide, enable and the setState calls, keeping the
 * current state, the shown flag and the hover flag in step. A frame is update, which advances the
 * current state, then render, which marks what it drew; clearDrawnMark has to come before the next
 * render or nothing appears. Widgets own their states and children, while the parent pointer is
 * only a back reference.
 */
#include "ui/ui_widget.h"

#include <algorithm>

#include "drawing/animation.h"
#include "foundation/function.h"
#include "ui/ui_manager.h"
#include "ui/ui_state.h"

namespace QN {

namespace {

const char* const kIdle = "onIdle";
const char* const kHide = "onHide";
const char* const kDisable = "onDisable";
const char* const kSelect = "onSelect";

}  // namespace

UIWidget::UIWidget(const std::string& name, UIWidget* parent) : mName(name), mParent(parent) {}

UIWidget::~UIWidget() {
    for (auto& entry : mStates) delete entry.second;
    mStates.clear();
    // It pointed into the map that was just emptied.
    mCurrentState = nullptr;
    deleteChildren();
}

int UIWidget::connect(const std::string& /*slot*/, IFunction* function) {
    delete function;
    return 0;
}

void UIWidget::load(LuaScript& script) { UIManager::applyWidgetProperties(script, this); }

int UIWidget::addChild(UIWidget* child) {
    if (child == nullptr || std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end()) return 1;
    child->mParent = this;
    mChildren.push_back(child);
    return 0;
}

int UIWidget::insertChild(UIWidget* child, int index) {
    if (child == nullptr || index < 0 || std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end()) {
        // Nothing was taken, so a refused child still belongs to the caller.
        return 1;
    }
    child->mParent = this;
    // An index past the end appends: with 2 children, index 7 puts the new one at position 2.
    if (static_cast<size_t>(index) >= mChildren.size()) {
        mChildren.push_back(child);
    } else {
        mChildren.insert(mChildren.begin() + index, child);
    }
    return 0;
}

int UIWidget::removeChild(UIWidget* child) {
    auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (found == mChildren.end()) return 1;
    mChildren.erase(found);
    // A removed child must not point back at a parent that may be gone next.
    if (child->mParent == this) child->mParent = nullptr;
    return 0;
}

void UIWidget::deleteChildren() {
    std::vector<UIWidget*> children;
    // The list is emptied before the first delete, so a destructor that reaches back to this
    // widget finds no half-deleted children and cannot disturb the loop.
    children.swap(mChildren);
    for (UIWidget* child : children) delete child;
}

UIWidget* UIWidget::findChild(const std::string& name) {
    if (mName == name) return this;
    for (UIWidget* child : mChildren) {
        if (UIWidget* found = child->findChild(name)) return found;
    }
    return nullptr;
}

bool UIWidget::isDescendant(const UIWidget* widget) const {
    for (const UIWidget* child : mChildren) {
        if (child == widget || child->isDescendant(widget)) return true;
    }
    return false;
}

Vector2<float> UIWidget::getAbsolutePosition() const {
    // Nothing is cached: the sum runs up the parent chain at each call, so moving a parent moves
    // its whole subtree at once.
    Vector2<float> position = mPosition + mOffset;
    if (mParent != nullptr) position += mParent->getAbsolutePosition();
    return position;
}

Vector2<float> UIWidget::getContentSize() const {
    const Vector2<float> origin = getAbsolutePosition();
    // Starts at the own far corner and only grows right and down. A 100x20 widget with a 30x30
    // child at (90, 10) gives 120x40; a child sticking out to the left or top adds nothing on that
    // side.
    Vector2<float> corner = origin + getSize();
    for (const UIWidget* child : mChildren) {
        Vector2<float> far = child->getAbsolutePosition() + child->getContentSize();
        corner.x = std::max(corner.x, far.x);
        corner.y = std::max(corner.y, far.y);
    }
    return corner - origin;
}

void UIWidget::bindPositionTrack(Animation& animation) { animation.bindParameter("pos", &mPosition); }

void UIWidget::bindAlphaTrack(Animation& animation) { animation.bindParameter("alpha", &mAlpha); }

Rect UIWidget::getHitRect() const {
    const Vector2<float> origin = getAbsolutePosition();
    if (mCustomRectEnabled) {
        // The custom rectangle is relative to the widget: with the origin at (50, 20), the
        // rectangle 0, 0, 10, 10 becomes 50, 20, 60, 30.
        return Rect(origin.x + mCustomRect.left, origin.y + mCustomRect.top, origin.x + mCustomRect.right,
                    origin.y + mCustomRect.bottom);
    }
    return Rect(origin, origin + getSize());
}

bool UIWidget::hitTest(const Vector2<float>& point) {
    // Turns away the whole subtree, as the children are not asked either.
    if (mNotSelectable) return false;
    const Rect own = getHitRect();
    const bool clipPasses = !mClipEnabled || (mClipRect.intersects(own) && mClipRect.contains(point));
    if (own.contains(point) && clipPasses) return true;
    // A custom rectangle replaces the children's areas too. Without one, a child lying outside its
    // parent can still be hit through the parent.
    if (mCustomRectEnabled) return false;
    for (UIWidget* child : mChildren) {
        if (child->hitTest(point)) return true;
    }
    return false;
}

void UIWidget::setClipRect(const Rect& rect) {
    mClipRect = rect;
    mClipEnabled = 1;
    // Overwrites whatever clip the children had and switches theirs on; the hook below runs once
    // the subtree is done.
    for (UIWidget* child : mChildren) child->setClipRect(rect);
    onClipRectChanged();
}

bool UIWidget::isOutsideClip() const {
    if (!mClipEnabled) return false;
    const Vector2<float> origin = getAbsolutePosition();
    // Measured with the content size, so a widget whose own area is clipped away still counts as
    // inside while a child reaches into the clip.
    return !Rect(origin, origin + getContentSize()).intersects(mClipRect);
}

int UIWidget::addState(const std::string& name, UIState* state) {
    if (state == nullptr) return 1;
    if (mStates.count(name) != 0) {
        delete state;
        return 1;
    }
    mStates[name] = state;
    // A disabled or locked widget only stores the state. Otherwise the new state is entered at
    // once at its end, so the last one added decides the look: adding "onIdle" and then "onHide"
    // leaves the widget hidden.
    if (!mEnabled || mStateLock) return 0;
    mCurrentState = state;
    onStateChanged(state);
    state->finish();
    if (name != kSelect) mHovered = 0;
    mShown = name != kHide ? 1 : 0;
    if (name == kIdle || name == kHide) {
        for (UIWidget* child : mChildren) child->setStateImmediately(name);
    }
    return 0;
}

UIState* UIWidget::getState(const std::string& name) const {
    auto found = mStates.find(name);
    return found != mStates.end() ? found->second : nullptr;
}

std::string UIWidget::getCurrentStateName() const {
    return mCurrentState != nullptr ? mCurrentState->getName() : std::string();
}

void UIWidget::switchState(const std::string& asked, Switch how) {
    if (mStateLock) return;
    std::string name = asked;
    if (!mEnabled) {
        // A disabled widget cannot be selected, and a request for idle shows its disabled look
        // instead.
        if (name == kSelect) return;
        if (name == kIdle) name = kDisable;
    }
    // Cleared even when the widget has no state of this name.
    if (name != kSelect) mHovered = 0;
    // Without such a state the widget keeps its current one and its shown flag, but its children
    // are still told below.
    if (UIState* state = getState(name)) {
        mCurrentState = state;
        onStateChanged(state);
        if (how == Switch::Animated) {
            state->start();
        } else {
            state->finish();
        }
        mShown = name != kHide ? 1 : 0;
    }
    if (asked == kIdle || asked == kHide) {
        // The children get the name asked for, not the replaced one, so an enabled child of a
        // disabled parent goes to "onIdle" while the parent takes "onDisable". Other states stay
        // with this widget.
        for (UIWidget* child : mChildren) child->switchState(asked, how);
    }
}

void UIWidget::setState(const std::string& name) { switchState(name, Switch::Animated); }

void UIWidget::setStateImmediately(const std::string& name) { switchState(name, Switch::Immediate); }

void UIWidget::setStateIgnoringLock(const std::string& name) {
    const uint8_t lock = mStateLock;
    mStateLock = 0;
    // Only this widget's lock is lifted; a locked child still refuses the change passed down to
    // it.
    setStateImmediately(name);
    mStateLock = lock;
}

void UIWidget::createDefaultIdleState() {
    UIState* state = new UIState(kIdle);
    state->addChange(new UIState::PropertyChange<float>(this, &mAlpha, 1.0f, 0.25f));
    addState(kIdle, state);
}

void UIWidget::createDefaultHideState() {
    // A widget with its own hide state ends the walk here, so its children are not given a default
    // one through it.
    if (getState(kHide) != nullptr) return;
    UIState* state = new UIState(kHide);
    state->addChange(new UIState::PropertyChange<float>(this, &mAlpha, 0.0f, mHideStateDuration));
    // Adding the state also enters it, so an enabled, unlocked widget is hidden from here on until
    // it is shown.
    addState(kHide, state);
    for (UIWidget* child : mChildren) {
        // Set before the call, which reads it for the child's own fade; the parent's duration thus
        // reaches the whole subtree it walks.
        child->mHideStateDuration = mHideStateDuration;
        child->createDefaultHideState();
    }
}

void UIWidget::show() {
    setState(mEnabled ? kIdle : kDisable);
    if (UIManager* manager = UIManager::getInstancePtr()) manager->onWidgetShown(this);
}

void UIWidget::showForcibly() {
    setStateImmediately(mEnabled ? kIdle : kDisable);
    if (UIManager* manager = UIManager::getInstancePtr()) manager->onWidgetShown(this);
}

void UIWidget::hide() {
    setState(kHide);
    if (UIManager* manager = UIManager::getInstancePtr()) manager->onWidgetHidden(this);
}

void UIWidget::hideForcibly() {
    setStateImmediately(kHide);
    if (UIManager* manager = UIManager::getInstancePtr()) manager->onWidgetHidden(this);
}

void UIWidget::enable() {
    if (mStateLock) return;
    // Must come before the switch, which would turn "onIdle" into "onDisable" for a widget still
    // marked disabled.
    mEnabled = 1;
    setStateImmediately(kIdle);
}

void UIWidget::disable() {
    if (mStateLock) return;
    setStateImmediately(kDisable);
    mEnabled = 0;
}

void UIWidget::setEnabled(bool enabled) {
    // An unchanged value does not enter the state again, whereas enable and disable called
    // directly do.
    if (enabled == (mEnabled != 0)) return;
    if (enabled) {
        enable();
    } else {
        disable();
    }
}

bool UIWidget::isSettled() const {
    if (mCurrentState != nullptr) {
        for (const UIState::IPropertyChange* change : mCurrentState->getChanges()) {
            if (change->isActive()) return false;
        }
    }
    for (const UIWidget* child : mChildren) {
        if (!child->isSettled()) return false;
    }
    return true;
}

void UIWidget::render(bool force) {
    // A hidden widget is drawn only while its hide plays; after that neither it nor a
    // child without a hide of its own (a button's caption) is left on the screen.
    if ((mOwnerDrawn && !force) || !mVisible || mDrawn || (!mShown && isSettled())) return;
    // Zero alpha skips only this widget's own drawing; its children have their own alpha and are
    // still rendered.
    if (mAlpha > 0.0f) onRender();
    for (UIWidget* child : mChildren) child->render(force);
    if (mAlpha > 0.0f) onRenderAfterChildren();
    // A second render before the mark is cleared draws nothing.
    mDrawn = 1;
}

void UIWidget::update(float dt) {
    // The state moves first, so onUpdate sees this step's animated values.
    if (mCurrentState != nullptr) mCurrentState->update(dt);
    onUpdate(dt);
    // Goes by index and reads the size again each time, because an update may add children and
    // that would invalidate an iterator.
    for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->update(dt);
}

void UIWidget::clearDrawnMark(bool recursive) {
    mDrawn = 0;
    if (!recursive) return;
    for (UIWidget* child : mChildren) child->clearDrawnMark(true);
}

}  // namespace QN
