/*
 * Checks how a view extension reports being activated, suspended, resumed and finished. The
 * fixture ties one extension to a loaded view, and the tests set the extension's bytes by hand
 * before calling it. What it does shows up in two places: game messages collected by the host, and
 * script calls and callbacks in the shared events() list. Both lists build up over time, so a test
 * drains them before the call it wants to measure.
 */
#include "game_state/view_extension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trigger_world_recorder.h"

namespace {

using viewtest::events;
using Events = std::vector<std::string>;

class PlainExtension : public HOG::TestViewExtension {
public:
    void onActivate() override { events().push_back("onActivate"); }
    void onDeactivate() override { events().push_back("onDeactivate"); }
};

class ViewExtensionTest : public ::testing::Test {
protected:
    ViewExtensionTest() {
        fixture.load({viewtest::viewEntry("desk", 6)});
        view = fixture.views.factory.getViews()[0];
        view->setExtension(&extension);
        // The link runs both ways: the view is given its extension above, and the extension is
        // pointed back at its view here.
        extension.mView = view;
    }
    // The messages since the last call, with the extension payload named.
    Events messages() {
        // Each message becomes its type number, and type 14, the extension change, also says
        // whether it names this extension or something else.
        Events out;
        for (const HOG::GameMessage& m : fixture.views.host.messages) {
            std::string line = std::to_string(m.type);
            if (m.type == HOG::GMT_VIEW_EXTENSION_CHANGED) line += m.object == &extension ? " extension" : " none";
            out.push_back(line);
        }
        // Clearing makes each call start a new stretch, which is why a bare messages() call serves
        // to throw away setup noise.
        fixture.views.host.messages.clear();
        return out;
    }

    viewtest::TriggerWorldFixture fixture;
    PlainExtension extension;
    HOG::View* view = nullptr;
};

TEST_F(ViewExtensionTest, StartsInEffectWithHintsAndNoSkip) {
    PlainExtension fresh;
    EXPECT_EQ(fresh.mSkipRequested, 0);
    EXPECT_EQ(fresh.mEnableHint, 1);
    // The byte starts at 1, yet isSuspended() is false, because the byte counts only once the
    // extension is suspendable.
    EXPECT_EQ(fresh.mSuspended, 1);
    EXPECT_FALSE(fresh.isSuspendable());
    EXPECT_FALSE(fresh.isSuspended());
    EXPECT_EQ(fresh.getKind(), 1);
    EXPECT_EQ(fresh.getBriefing(), nullptr);
}

TEST_F(ViewExtensionTest, SuspensionTellsTheInterface) {
    struct Case {
        const char* what;
        bool suspendable;
        uint8_t suspendedByte;
        bool active;
        uint8_t hint;
        bool suspend;
        Events expected;
    };
    // With hints on, a change of the byte first sends a 14, "none" for suspending and "extension"
    // for resuming. Then 29 or 28 goes out even if nothing changed. A last "14 extension" follows
    // if the extension is in effect and its view is active.
    const Case cases[] = {
        // Not suspendable: still in effect, so the extension is named again at the end.
        {"not suspendable", false, 0, true, 1, true, {"14 none", "29", "14 extension"}},
        {"not suspendable, view inactive", false, 0, false, 1, true, {"14 none", "29"}},
        {"suspend", true, 0, true, 1, true, {"14 none", "29"}},
        {"resume", true, 1, true, 1, false, {"14 extension", "28", "14 extension"}},
        {"resume without hints", true, 1, true, 0, false, {"28"}},
        {"suspend without hints", true, 0, true, 0, true, {"29"}},
        {"resume when running", true, 0, true, 1, false, {"28", "14 extension"}},
    };
    for (const Case& c : cases) {
        if (c.active) view->activate();
        else view->deactivate();
        extension.mSuspendable = c.suspendable ? 1 : 0;
        extension.mSuspended = c.suspendedByte;
        extension.mEnableHint = c.hint;
        // Drops what activate() or deactivate() has just sent, so only setSuspended() is measured.
        messages();
        extension.setSuspended(c.suspend);
        EXPECT_EQ(messages(), c.expected) << c.what;
        // The byte takes the requested value even when the extension is not suspendable.
        EXPECT_EQ(extension.mSuspended, c.suspend ? 1 : 0) << c.what;
    }
}

TEST_F(ViewExtensionTest, FinishCallsTheScriptAndSuspends) {
    struct Case {
        const char* what;
        uint8_t suspendedByte;
        Events expected;
    };
    // The closing "14 none" comes in both cases. The first one depends on the byte changing from 0
    // to 1, as in setSuspended().
    const Case cases[] = {
        {"suspended byte set", 1, {"29", "14 none"}},
        {"suspended byte cleared by the scripts", 0, {"14 none", "29", "14 none"}},
    };
    for (const Case& c : cases) {
        view->activate();
        // Starting from not suspendable shows that finish() itself makes the extension
        // suspendable, without which the suspended byte would have no effect.
        extension.mSuspendable = 0;
        extension.mSuspended = c.suspendedByte;
        messages();
        events().clear();
        extension.finish();
        EXPECT_EQ(events().front(), "lua __GeneratedL6_onViewExtensionFinished") << c.what;
        EXPECT_EQ(messages(), c.expected) << c.what;
        EXPECT_TRUE(extension.isSuspendable()) << c.what;
        EXPECT_TRUE(extension.isSuspended()) << c.what;
    }
}

TEST_F(ViewExtensionTest, ActivationAndDeactivationNameTheExtensionOnlyWithHints) {
    extension.mSkipRequested = 1;
    view->activate();
    // Activation drops a skip request left from before.
    EXPECT_EQ(extension.mSkipRequested, 0);
    EXPECT_EQ(messages(), Events({"14 extension"}));
    view->deactivate();
    EXPECT_EQ(messages(), Events({"14 none"}));

    extension.mEnableHint = 0;
    view->activate();
    view->deactivate();
    extension.mSuspendable = 1;
    // The byte still has its starting value of 1, so this is a real resume, which would send 14
    // twice if hints were on.
    extension.setSuspended(false);
    for (const std::string& m : messages()) EXPECT_NE(m.substr(0, 2), "14") << m;
}

}  // namespace
