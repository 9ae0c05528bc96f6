// Property changes: the approach without a start value, per type, and state switches.
#include <gtest/gtest.h>

#include "ui/ui_state.h"
#include "ui/ui_widget.h"

namespace {

using QN::Color;
using QN::UIState;
using QN::UIWidget;
using QN::Vector2;

TEST(UIStateTest, TransparencyStepsAtAQuarterSecond) {
    UIWidget widget("w", nullptr);
    UIState::PropertyChange<float> change(&widget, widget.alphaTarget(), 0.0f, 1.0f);
    const float expected[] = {2.0f / 3.0f, 1.0f / 3.0f, 0.0f};
    for (float alpha : expected) {
        change.update(0.25f);
        EXPECT_NEAR(widget.getAlpha(), alpha, 1e-6f);
        EXPECT_TRUE(change.isActive());
    }
    change.update(0.25f);
    EXPECT_FALSE(change.isActive());
    EXPECT_EQ(widget.getAlpha(), 0.0f);
    // A finished change leaves the value alone.
    widget.setAlpha(0.5f);
    change.update(0.25f);
    EXPECT_EQ(widget.getAlpha(), 0.5f);
}

TEST(UIStateTest, AZeroDurationFinishesInTheFirstUpdate) {
    UIWidget widget("w", nullptr);
    UIState::PropertyChange<Vector2<float>> change(&widget, widget.offsetTarget(), Vector2<float>(4, -8), 0.0f);
    change.update(0.01f);
    EXPECT_FALSE(change.isActive());
    EXPECT_EQ(widget.getOffset(), Vector2<float>(4, -8));
}

TEST(UIStateTest, ColourChannelsMoveByTruncatedStepsAndNeverPassTheEnd) {
    UIWidget widget("w", nullptr);
    // White to grey 128 and a rising alpha: k = 1/3 gives f = 85.
    widget.setColor(Color(255, 255, 255, 0));
    UIState::PropertyChange<Color> change(&widget, widget.colorTarget(), Color(128, 128, 128, 255), 1.0f);
    struct Step {
        int grey, alpha;
    };
    // 255 - trunc(127 * 85 / 255) = 213; then k = 1/2, f = 127: 213 - trunc(85 * 127 / 255) = 171
    // and 85 + trunc(170 * 127 / 255) = 169;
    // then k = 1: f = 255, the end.
    const Step steps[] = {{213, 85}, {171, 169}, {128, 255}};
    for (const Step& s : steps) {
        change.update(0.25f);
        EXPECT_EQ(widget.getColor().getRed(), s.grey);
        EXPECT_EQ(widget.getColor().getGreen(), s.grey);
        EXPECT_EQ(widget.getColor().getBlue(), s.grey);
        EXPECT_EQ(widget.getColor().getAlpha(), s.alpha);
        EXPECT_GE(widget.getColor().getRed(), 128);
    }
    change.update(0.25f);
    EXPECT_EQ(widget.getColor().argb, Color(128, 128, 128, 255).argb);
}

TEST(UIStateTest, ReenteringRestartsFromThePresentValueAndImmediatelyJumpsToTheEnd) {
    UIWidget widget("w", nullptr);
    auto* fade = new UIState("fade");
    fade->addChange(new UIState::PropertyChange<float>(&widget, widget.alphaTarget(), 0.0f, 1.0f));
    auto* idle = new UIState("idle");
    idle->addChange(new UIState::PropertyChange<float>(&widget, widget.alphaTarget(), 1.0f, 1.0f));
    widget.addState("idle", idle);
    widget.addState("fade", fade);  // entered at once: alpha 0
    EXPECT_EQ(widget.getAlpha(), 0.0f);
    widget.setState("idle");
    widget.update(0.25f);  // a third of the way up
    EXPECT_NEAR(widget.getAlpha(), 1.0f / 3.0f, 1e-6f);
    widget.setState("fade");  // from there down, over a full second again
    widget.update(0.25f);
    EXPECT_NEAR(widget.getAlpha(), 2.0f / 9.0f, 1e-6f);
    widget.setStateImmediately("fade");
    EXPECT_EQ(widget.getAlpha(), 0.0f);
    EXPECT_EQ(widget.getCurrentStateName(), "fade");
}

}  // namespace
