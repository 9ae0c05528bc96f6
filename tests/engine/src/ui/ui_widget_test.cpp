// The widget base: tree, geometry, hit tests, clipping, drawing rules and the state machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ui_state.h"
#include "ui/ui_widget.h"

namespace {

using QN::Rect;
using QN::UIState;
using QN::UIWidget;
using QN::Vector2;

// Counts its drawing calls.
class CountingWidget : public UIWidget {
public:
    using UIWidget::UIWidget;
    // The two hooks are counted apart, so a test can show that a widget which draws itself also
    // gets its call after the children, and that a skipped one gets neither.
    void onRender() override { ++renders; }
    void onRenderAfterChildren() override { ++afters; }
    int renders = 0;
    int afters = 0;
};

// The tree owns what this returns, so tests do not delete it; removeChild would hand that duty
// back to the caller. The position is relative to the parent.
UIWidget* child(UIWidget* parent, const std::string& name, Vector2<float> position, Vector2<float> size) {
    auto* w = new UIWidget(name, parent);
    w->setPosition(position);
    w->setSize(size);
    parent->addChild(w);
    return w;
}

// A state with one alpha change to `alpha`.
UIState* alphaState(UIWidget* w, const char* name, float alpha) {
    // The change is bound to the alpha of `w`, so every widget needs a state of its own. It takes
    // 0.5 seconds, which the step table of the hide test counts on.
    auto* state = new UIState(name);
    state->addChange(new UIState::PropertyChange<float>(w, w->alphaTarget(), alpha, 0.5f));
    return state;
}

TEST(UIWidgetTest, TreeOperations) {
    UIWidget root("root", nullptr);
    UIWidget* a = child(&root, "a", {}, {});
    UIWidget* b = child(&root, "b", {}, {});
    UIWidget* deep = child(b, "a", {}, {});
    // Adding a child a second time is reported with 1 and is harmless; 0 means the tree was
    // changed. insertChild and removeChild answer in the same way.
    EXPECT_EQ(root.addChild(a), 1);
    // The search begins with the widget itself, then goes into its children.
    EXPECT_EQ(root.findChild("root"), &root);
    // Depth first in child order: the first "a" wins over b's "a".
    EXPECT_EQ(root.findChild("a"), a);
    EXPECT_EQ(b->findChild("a"), deep);
    EXPECT_EQ(root.findChild("none"), nullptr);
    // Any depth counts: `deep` hangs below `b`, not directly below the root. `a` is a sibling of
    // `b` and so not its descendant.
    EXPECT_TRUE(root.isDescendant(deep));
    EXPECT_FALSE(b->isDescendant(a));

    auto* c = new UIWidget("c", nullptr);
    // The root has two children here, so 0 to 2 are the valid places. -1 is refused and leaves `c`
    // without a parent, free to be inserted by the next call.
    EXPECT_EQ(root.insertChild(c, -1), 1);
    EXPECT_EQ(root.insertChild(c, 2), 0);  // equal to the count: appended
    EXPECT_EQ(root.getChildren().back(), c);
    EXPECT_EQ(c->getParent(), &root);
    EXPECT_EQ(root.insertChild(c, 0), 1);  // already a child: unchanged
    EXPECT_EQ(root.getChildren().back(), c);

    // A removed child forgets its parent and is the caller's to delete.
    EXPECT_EQ(root.removeChild(c), 0);
    EXPECT_EQ(c->getParent(), nullptr);
    EXPECT_EQ(root.removeChild(c), 1);
    // This is correct only after the removal, since a child still in the tree belongs to its
    // parent.
    delete c;
}

TEST(UIWidgetTest, AbsolutePositionAndContentSize) {
    UIWidget root("root", nullptr);
    root.setPosition({100, 50});
    root.setOffset({5, 5});
    root.setSize({10, 10});
    EXPECT_EQ(root.getContentSize(), Vector2<float>(10, 10));
    UIWidget* right = child(&root, "r", {20, 0}, {10, 4});
    // Position and offset of the parent both count: 100 + 5 + 20 = 125 across and 50 + 5 + 0 = 55
    // down.
    EXPECT_EQ(right->getAbsolutePosition(), Vector2<float>(125, 55));
    child(right, "rr", {0, 30}, {1, 1});
    // Children left of or above the widget do not shrink it.
    child(&root, "l", {-50, -50}, {5, 5});
    // Measured from the widget's own corner and through grandchildren. "r" ends at 20 + 10 = 30
    // across; "rr" ends at 0 + 30 + 1 = 31 down but at only 20 + 0 + 1 = 21 across, so the width
    // comes from one and the height from the other.
    EXPECT_EQ(root.getContentSize(), Vector2<float>(30, 31));
}

TEST(UIWidgetTest, HitTests) {
    struct Case {
        const char* what;
        bool customRect;
        bool clip;
        // Read only when `clip` is set. It is in absolute coordinates: (0,0)-(15,15) cuts off the
        // point (20,20), which it would hold if it were measured from the widget's corner at
        // (10,10).
        Rect clipRect;
        bool selectable;
        Vector2<float> point;
        bool hit;
    };
    // The widget spans (10,10)-(30,30); its child (40,10)-(50,20).
    const Case cases[] = {
        {"inside", false, false, {}, true, {20, 20}, true},
        {"edges count", false, false, {}, true, {30, 10}, true},
        {"outside", false, false, {}, true, {31, 20}, false},
        {"over the child", false, false, {}, true, {45, 15}, true},
        {"not selectable", false, false, {}, false, {20, 20}, false},
        {"custom rect", true, false, {}, true, {12, 12}, true},
        {"outside the custom rect", true, false, {}, true, {20, 20}, false},
        {"custom rect skips the child", true, false, {}, true, {45, 15}, false},
        {"clip holds the point", false, true, {0, 0, 25, 25}, true, {20, 20}, true},
        {"clip cuts the point", false, true, {0, 0, 15, 15}, true, {20, 20}, false},
        {"widget wholly outside the clip", false, true, {100, 100, 200, 200}, true, {20, 20}, false},
    };
    for (const Case& c : cases) {
        UIWidget w("w", nullptr);
        w.setPosition({10, 10});
        w.setSize({20, 20});
        UIWidget* inner = child(&w, "c", {30, 0}, {10, 10});
        (void)inner;
        w.setSelectable(c.selectable);
        if (c.customRect) {
            // The rectangle is relative to the widget, so it covers (10,10)-(15,15): (12,12) hits
            // and (20,20) misses. While it is on, it replaces both the widget's own area and the
            // children's.
            w.setCustomContentRect(Rect(0, 0, 5, 5));
            w.enableCustomContentRect(true);
        }
        if (c.clip) w.setClipRect(c.clipRect);
        // Widget and child are tested one by one, not as one joined rectangle. The point (31,20)
        // lies in the gap between them and misses, although the content rectangle,
        // (10,10)-(50,30), would hold it.
        EXPECT_EQ(w.hitTest(c.point), c.hit) << c.what;
    }
}

TEST(UIWidgetTest, OutsideClipUsesTheContentRectangle) {
    UIWidget w("w", nullptr);
    w.setSize({10, 10});
    // A widget without a clip rectangle does not count as outside.
    EXPECT_FALSE(w.isOutsideClip());
    w.setClipRect(Rect(10, 10, 20, 20));  // touches the corner
    EXPECT_FALSE(w.isOutsideClip());
    // The clip starts at 11, one past the widget's right edge at 10, so nothing is shared any
    // more. Sharing a mere corner, as above, still counts as inside.
    w.setClipRect(Rect(11, 0, 20, 20));
    EXPECT_TRUE(w.isOutsideClip());
}

TEST(UIWidgetTest, RenderRules) {
    struct Case {
        const char* what;
        bool ownerDrawn;
        bool force;
        bool visible;
        // Alpha 0 skips the drawing of this widget alone, while `visible` set to false cuts off
        // its children too.
        float alpha;
        int renders;     // of the parent
        int childRenders;
    };
    const Case cases[] = {
        {"plain", false, false, true, 1.0f, 1, 1},
        {"transparent parent still draws its children", false, false, true, 0.0f, 0, 1},
        {"invisible", false, false, false, 1.0f, 0, 0},
        {"owner drawn", true, false, true, 1.0f, 0, 0},
        {"owner drawn with force", true, true, true, 1.0f, 1, 1},
    };
    for (const Case& c : cases) {
        CountingWidget parent("p", nullptr);
        auto* kid = new CountingWidget("k", nullptr);
        parent.addChild(kid);
        parent.setOwnerDrawn(c.ownerDrawn);
        parent.setVisible(c.visible);
        parent.setAlpha(c.alpha);
        parent.render(c.force);
        // The first call leaves a mark on what it drew, so this one must add nothing to the
        // counts.
        parent.render(c.force);  // drawn once per frame
        EXPECT_EQ(parent.renders, c.renders) << c.what;
        EXPECT_EQ(parent.afters, c.renders) << c.what;
        EXPECT_EQ(kid->renders, c.childRenders) << c.what;
        // With true the mark is cleared in the children as well. Were it cleared in the parent
        // alone, the kid would stay at one drawing and the doubled count below would fail.
        parent.clearDrawnMark(true);
        parent.render(c.force);
        EXPECT_EQ(kid->renders, 2 * c.childRenders) << c.what;
    }
}

TEST(UIWidgetTest, StateRulesOfDisabledAndLockedWidgets) {
    struct Case {
        const char* what;
        bool disabled;
        bool locked;
        const char* asked;
        const char* result;
    };
    const Case cases[] = {
        {"idle", false, false, "onIdle", "onIdle"},
        {"disabled idle becomes disable", true, false, "onIdle", "onDisable"},
        {"disabled ignores select", true, false, "onSelect", "onHide"},
        {"locked ignores", false, true, "onIdle", "onHide"},
        {"unknown name keeps the state", false, false, "nothing", "onHide"},
    };
    for (const Case& c : cases) {
        UIWidget w("w", nullptr);
        w.addState("onIdle", alphaState(&w, "onIdle", 1.0f));
        w.addState("onSelect", alphaState(&w, "onSelect", 0.8f));
        w.addState("onDisable", alphaState(&w, "onDisable", 0.3f));
        // Adding a state enters it, so the order matters: "onHide" comes last and is the state in
        // which a case starts. That is why a refused request shows up as "onHide" in the table.
        w.addState("onHide", alphaState(&w, "onHide", 0.0f));
        if (c.disabled) {
            // Disabling moves the widget to "onDisable", so it is put back into "onHide" to give
            // the disabled cases the same start as the others. Hiding is thus still open to a
            // disabled widget.
            w.disable();
            w.setStateImmediately("onHide");
        }
        // Locked only after the setup, because a locked widget would refuse the state changes
        // above.
        w.setStateLocked(c.locked);
        w.setState(c.asked);
        EXPECT_EQ(w.getCurrentStateName(), c.result) << c.what;
        // Visibility follows the state at once, without an update: it does not wait for the alpha
        // to move.
        EXPECT_EQ(w.isVisible(), std::string(c.result) != "onHide") << c.what;
    }
}

TEST(UIWidgetTest, EnableDisableAndTheLock) {
    UIWidget w("w", nullptr);
    w.addState("onIdle", alphaState(&w, "onIdle", 1.0f));
    w.addState("onDisable", alphaState(&w, "onDisable", 0.3f));
    w.enable();
    w.disable();
    EXPECT_FALSE(w.isEnabled());
    EXPECT_EQ(w.getCurrentStateName(), "onDisable");
    EXPECT_FLOAT_EQ(w.getAlpha(), 0.3f);
    w.setStateLocked(true);
    // The lock holds back enabling as well, through both enable() and setEnabled(), so the widget
    // stays disabled and keeps its state.
    w.enable();
    EXPECT_FALSE(w.isEnabled());
    w.setEnabled(true);
    EXPECT_FALSE(w.isEnabled());
    // A disabled widget does not enter a state that is added to it, so "glow" has to be asked for
    // by name.
    w.addState("glow", alphaState(&w, "glow", 0.6f));
    w.setStateIgnoringLock("glow");
    EXPECT_EQ(w.getCurrentStateName(), "glow");
    // Disabled, idle still means the disabled look.
    w.setStateIgnoringLock("onIdle");
    EXPECT_EQ(w.getCurrentStateName(), "onDisable");
    // Going around the lock twice has not opened it.
    EXPECT_TRUE(w.isStateLocked());
    EXPECT_FALSE(w.isInteractive());
}

TEST(UIWidgetTest, IdleAndHideReachChildrenEvenWithoutTheirOwnState) {
    UIWidget root("root", nullptr);
    UIWidget* kid = child(&root, "k", {}, {});
    kid->addState("onIdle", alphaState(kid, "onIdle", 1.0f));
    kid->addState("onHide", alphaState(kid, "onHide", 0.0f));
    // The root has no states at all, yet the request is passed on to the kid, which does have one
    // of that name.
    root.setStateImmediately("onIdle");
    EXPECT_EQ(kid->getCurrentStateName(), "onIdle");
    root.setStateImmediately("onHide");
    EXPECT_EQ(kid->getCurrentStateName(), "onHide");
    EXPECT_FALSE(kid->isVisible());
    // Other names stay with the widget.
    kid->addState("glow", alphaState(kid, "glow", 0.5f));
    // Adding "glow" has just made it the kid's current state. Hiding the kid first makes the check
    // below meaningful: if the root passed "glow" on, the kid would leave "onHide".
    kid->setStateImmediately("onHide");
    root.setStateImmediately("glow");
    EXPECT_EQ(kid->getCurrentStateName(), "onHide");
}

TEST(UIWidgetTest, AddingAStateEntersItAndADuplicateNameIsRefused) {
    UIWidget w("w", nullptr);
    EXPECT_EQ(w.addState("onHide", alphaState(&w, "onHide", 0.0f)), 0);
    // No update has run, so a state entered by being added applies its end value immediately,
    // whatever the duration of its change.
    EXPECT_EQ(w.getAlpha(), 0.0f);
    EXPECT_FALSE(w.isVisible());
    // The second state of that name is deleted (the leak check sees it), the first kept.
    UIState* first = w.getState("onHide");
    EXPECT_EQ(w.addState("onHide", alphaState(&w, "onHide", 1.0f)), 1);
    EXPECT_EQ(w.getState("onHide"), first);
    // A disabled widget keeps its state when one is added.
    w.disable();
    w.addState("other", alphaState(&w, "other", 0.5f));
    EXPECT_EQ(w.getCurrentState(), first);
}

TEST(UIWidgetTest, DefaultHideStatesPassTheirDurationDown) {
    UIWidget root("root", nullptr);
    root.setHideStateDuration(1.0f);
    UIWidget* kid = child(&root, "k", {}, {});
    // Builds the state for the whole subtree and hands the root's duration to the kid, whose own
    // was not set. The new state is also entered, which is why the root's alpha is 0 below.
    root.createDefaultHideState();
    EXPECT_FLOAT_EQ(kid->getHideStateDuration(), 1.0f);
    ASSERT_NE(kid->getState("onHide"), nullptr);
    EXPECT_FLOAT_EQ(kid->getState("onHide")->getChanges()[0]->getDuration(), 1.0f);
    EXPECT_EQ(root.getAlpha(), 0.0f);
    root.createDefaultIdleState();
    EXPECT_EQ(root.getCurrentStateName(), "onIdle");
    EXPECT_EQ(root.getAlpha(), 1.0f);
}

// A hidden widget is drawn while a hide in its tree still plays, then never, forced or not,
// nor is a child without a hide of its own (a caption) or one whose hide is over.
TEST(UIWidgetTest, HiddenWidgetsAreDrawnOnlyWhileTheirHidePlays) {
    struct Step {
        const char* what;
        const char* state;           // entered animated ("!" first: immediately), or null
        float dt;                    // then updated by this much
        bool window, caption, slow;  // which of the three are drawn
    };
    // The steps share one window, so the times add up: 0.1 + 0.45 = 0.55 is past the window's hide
    // of 0.5 seconds but not the slow child's of 2.0, and a further 1.5 makes 2.05, which is past
    // both.
    const Step steps[] = {
        {"shown", "!onIdle", 0.0f, true, true, true},
        {"hiding", "onHide", 0.1f, true, true, true},
        // The window's hide is over, the slow child's is not: the tree is still visited.
        {"the window's hide over", nullptr, 0.45f, false, true, true},
        {"every hide over", nullptr, 1.5f, false, false, false},
        {"shown again", "onIdle", 0.1f, true, true, true},
        {"hidden at once", "!onHide", 0.0f, false, false, false},
    };
    CountingWidget window("window", nullptr);
    auto* caption = new CountingWidget("caption", nullptr);
    auto* slow = new CountingWidget("slow", nullptr);
    window.addChild(caption);
    window.addChild(slow);
    window.addState("onIdle", alphaState(&window, "onIdle", 1.0f));
    window.addState("onHide", alphaState(&window, "onHide", 0.0f));
    auto* slowHide = new UIState("onHide");
    slowHide->addChange(new UIState::PropertyChange<float>(slow, slow->alphaTarget(), 0.0f, 2.0f));
    slow->addState("onHide", slowHide);
    slow->addState("onIdle", alphaState(slow, "onIdle", 1.0f));
    for (const Step& s : steps) {
        if (s.state != nullptr) {
            if (s.state[0] == '!') {
                // The first character is just the mark for an immediate change and is not part of
                // the name.
                window.setStateImmediately(s.state + 1);
            } else {
                window.setState(s.state);
            }
        }
        window.update(s.dt);
        for (const bool force : {false, true}) {
            // The counters run on through the whole test, so a step is judged by the difference.
            const int before[3] = {window.afters, caption->afters, slow->afters};
            // Without this the second pass, the forced one, would be skipped as already drawn in
            // this frame.
            window.clearDrawnMark(true);
            window.render(force);
            EXPECT_EQ(window.afters - before[0], s.window ? 1 : 0) << s.what << (force ? ", forced" : "");
            EXPECT_EQ(caption->afters - before[1], s.caption ? 1 : 0) << s.what << (force ? ", forced" : "");
            EXPECT_EQ(slow->afters - before[2], s.slow ? 1 : 0) << s.what << (force ? ", forced" : "");
        }
    }
}

}  // namespace
