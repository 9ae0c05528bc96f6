// The check box: press and release through the controller's dispatch with the capture,
// the toggle and its click sound, the quiet setChecked, the check mark that follows the
// state, and a check box built from a UI script with its caption.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/ui_check_box.h"
#include "ui/ui_label.h"
#include "ui/ui_state.h"
#include "ui_click_sound.h"
#include "ui_fixture.h"

namespace {

using QN::UICheckBox;
using QN::UIWidget;
using QN::Vector2;

void addLook(UIWidget* widget, const std::string& name, float alpha) {
    auto* state = new QN::UIState(name);
    state->addChange(new QN::UIState::PropertyChange<float>(widget, widget->alphaTarget(), alpha, 0.0f));
    widget->addState(name, state);
}

class UICheckBoxTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        mClick = std::make_unique<uitest::ClickSound>(mFiles);
        // A window over the screen holding a 40 x 20 box at (100, 100) with its check mark.
        mWindow = new UIWidget("win", nullptr);
        mWindow->setSize(Vector2<float>(800, 600));
        mBox = new UICheckBox("box", mWindow);
        mWindow->addChild(mBox);
        mBox->setPosition(Vector2<float>(100, 100));
        mBox->setSize(Vector2<float>(40, 20));
        mMark = new UIWidget("mark", mBox);
        mBox->addChild(mMark);
        addLook(mBox, "onPress", 0.5f);
        addLook(mBox, "onSelect", 1.0f);
        addLook(mBox, "onIdle", 1.0f);
        mUI->addWindow(mWindow);
    }
    void TearDown() override {
        mUI.reset();
        mClick.reset();
        UITest::TearDown();
    }

    std::unique_ptr<uitest::ClickSound> mClick;
    UIWidget* mWindow = nullptr;
    UICheckBox* mBox = nullptr;
    UIWidget* mMark = nullptr;
};

// A release over the box toggles it with the click sound wherever the press began; a
// release elsewhere after a press on it only ends the press. Each press takes the
// capture and the release gives it back.
TEST_F(UICheckBoxTest, PressReleaseAndToggle) {
    ASSERT_TRUE(mClick->ready());
    const Vector2<float> in(110, 110), out(300, 300);
    struct Case {
        const char* what;
        bool checkedBefore;
        bool pressOnBox;
        Vector2<float> release;
        bool checkedAfter;
        bool sound;
    } cases[] = {
        {"press and release on it checks", false, true, in, true, true},
        {"press and release on it unchecks", true, true, in, false, true},
        {"released beside it after a press on it", false, true, out, false, false},
        {"pressed elsewhere, released on it", false, false, in, true, true},
        {"pressed elsewhere, released on it, checked", true, false, in, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mBox->setChecked(c.checkedBefore);
        mBox->setStateImmediately("onIdle");
        if (c.pressOnBox) {
            EXPECT_EQ(deliver(QN::kUIEventLeftPressed, in.x, in.y, true), 1);
            EXPECT_EQ(mUI->getCapturedWidget(), mBox);
            EXPECT_EQ(mBox->getCurrentStateName(), "onPress");
        } else {
            deliver(QN::kUIEventLeftPressed, out.x, out.y, true);
            EXPECT_EQ(mUI->getCapturedWidget(), nullptr);
            EXPECT_EQ(mBox->getCurrentStateName(), "onIdle");
        }
        EXPECT_FALSE(mClick->played());
        EXPECT_EQ(deliver(QN::kUIEventLeftReleased, c.release.x, c.release.y), 1);
        EXPECT_EQ(mBox->isChecked(), c.checkedAfter);
        EXPECT_EQ(mBox->getCurrentStateName(), "onSelect");
        EXPECT_EQ(mUI->getCapturedWidget(), nullptr);
        EXPECT_EQ(mClick->played(), c.sound);
    }
}

TEST_F(UICheckBoxTest, OtherCodesAreNotConsumed) {
    for (uint32_t code : {QN::kUIEventLeftHeld, QN::kUIEventKeyPressed, QN::kUIEventWheelForward, QN::kUIEventClick}) {
        EXPECT_EQ(mBox->processMessage(code), 0) << code;
    }
    EXPECT_FALSE(mBox->isChecked());
}

// setChecked and toggle are quiet and leave the look alone; the check mark follows the
// state at every update, and a box whose mark name finds nothing still toggles.
TEST_F(UICheckBoxTest, TheMarkFollowsTheStateAndSetCheckedIsQuiet) {
    ASSERT_TRUE(mClick->ready());
    mBox->setThumbName("mark");
    mBox->setStateImmediately("onIdle");
    mWindow->update(0.0f);
    EXPECT_EQ(mBox->getThumb(), mMark);
    EXPECT_FALSE(mMark->isVisibleFlag());
    mBox->setChecked(true);
    EXPECT_FALSE(mMark->isVisibleFlag()) << "only the update shows it";
    mWindow->update(0.0f);
    EXPECT_TRUE(mMark->isVisibleFlag());
    mBox->toggle();
    EXPECT_FALSE(mBox->isChecked());
    mWindow->update(0.0f);
    EXPECT_FALSE(mMark->isVisibleFlag());
    EXPECT_EQ(mBox->getCurrentStateName(), "onIdle");
    EXPECT_FALSE(mClick->played());

    mBox->setThumbName("nothing");
    mMark->setVisible(true);
    mWindow->update(0.0f);
    EXPECT_EQ(mBox->getThumb(), nullptr);
    deliver(QN::kUIEventLeftReleased, 110, 110);
    EXPECT_TRUE(mBox->isChecked());
    mWindow->update(0.0f);
    EXPECT_TRUE(mMark->isVisibleFlag()) << "a mark the box never found is left as it is";
}

// From a script: the "thumb" key, the caption made among the children at "captionOrder"
// with the label keys of the box's table.
TEST_F(UICheckBoxTest, BuiltFromAScriptWithItsCaption) {
    UIWidget* w = loadWindow(R"({ id = "opts", class = "UIWidget", childs = {
        { id = "full", class = "UICheckBox", thumb = "tick", captionOrder = 0, text = "Full", halign = 0,
          childs = { { id = "tick", class = "UIWidget" } } },
        { id = "plain", class = "UICheckBox" } } })");
    auto* full = static_cast<UICheckBox*>(w->findChild("full"));
    auto* plain = static_cast<UICheckBox*>(w->findChild("plain"));
    ASSERT_NE(full, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(full->getType(), UIWidget::kTypeCheckBox);
    EXPECT_EQ(full->getThumbName(), "tick");
    EXPECT_EQ(plain->getThumbName(), "");
    ASSERT_EQ(full->getChildren().size(), 2u);
    EXPECT_EQ(full->getChildren()[0]->getName(), "caption");
    auto* caption = static_cast<QN::UILabel*>(full->getChildren()[0]);
    EXPECT_EQ(caption->getText(), u"Full");
    EXPECT_EQ(caption->getHAlign(), 0);
    EXPECT_EQ(caption->getVAlign(), 1);
    ASSERT_EQ(plain->getChildren().size(), 1u);
    EXPECT_EQ(plain->getChildren()[0]->getName(), "caption");
    w->update(0.0f);
    EXPECT_EQ(full->getThumb(), full->findChild("tick"));
    EXPECT_FALSE(full->findChild("tick")->isVisibleFlag());
}

}  // namespace
