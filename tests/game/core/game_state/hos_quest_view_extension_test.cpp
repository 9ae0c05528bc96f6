// The staged quest on a view of real triggers: stages done only by their own trigger of
// their own view and only while current, message 14 on each advance but the last, the
// briefings with keys and empty texts, the finish once (or a skip with hints on), and a
// stage whose trigger the view lacks passed over.
#include "game_state/hos_quest_view_extension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_message_dispatcher.h"
#include "log_capture.h"
#include "trigger_world_recorder.h"
#include "ui/text_manager.h"

namespace {

using viewtest::key;
using viewtest::list;
using viewtest::triggerEntry;
using viewtest::viewEntry;

constexpr int32_t kViewId = 3;
constexpr int32_t kOtherViewId = 5;

struct StageText {
    const char* briefing;
    int32_t trigger;
};

std::string questConfig(const std::vector<StageText>& stages, const std::string& more = std::string()) {
    std::vector<std::string> entries;
    for (const StageText& s : stages)
        entries.push_back(key("breifing", s.briefing) + key("trigger", std::to_string(s.trigger)));
    return viewtest::document(more + list("stages", entries));
}

// An animation trigger of the view, the kind whose done message the quest hears.
std::string animation(int32_t id) { return triggerEntry(4, id, key("enabled", "1")); }

class HosQuestViewExtensionTest : public ::testing::Test {
protected:
    HosQuestViewExtensionTest() {
        fixture.views.host.dispatcher = &dispatcher;
        fixture.views.files.addFile("strings_xml",
                                    "<?xml version=\"1.0\"?><root><s><text>Q_BEAM</text><translate>Prop the "
                                    "beam</translate></s></root>",
                                    "en");
        texts.load("en");
    }

    // View 3 "hall" with the quest and triggers 4 and 7; view 5 "yard" has a trigger 4 too.
    void load(const std::string& config, const std::vector<int32_t>& hallTriggers = {4, 7}) {
        fixture.views.files.addFile("hall_quest_xml", config);
        std::vector<std::string> triggers;
        for (int32_t id : hallTriggers) triggers.push_back(animation(id));
        fixture.load({viewEntry("hall", kViewId,
                                key("extensionName", "HosQuestViewExtension") +
                                    key("extensionConfigFile", "hall_quest_xml") + list("areaTriggers", triggers)),
                      viewEntry("yard", kOtherViewId, list("areaTriggers", {animation(4)}))});
        view = fixture.views.factory.getViews()[0];
        quest = dynamic_cast<HOG::HosQuestViewExtension*>(view->getExtension());
        ASSERT_NE(quest, nullptr);
        view->load();
        view->activate();
        fixture.views.host.messages.clear();
    }
    // The trigger finished its action, as the trigger classes tell the game.
    void done(int32_t viewId, int32_t triggerId, HOG::GameMessageType type = HOG::GMT_ANIMATION_TRIGGER_DONE) {
        HOG::IBaseAreaTrigger* trigger = fixture.trigger(viewId, triggerId);
        ASSERT_NE(trigger, nullptr);
        dispatcher.dispatchMessage(HOG::GameMessage::withObject(type, trigger));
    }
    // Messages 14 that named the quest.
    int advances() const {
        int n = 0;
        for (const HOG::GameMessage& m : fixture.views.host.messages) {
            n += m.type == HOG::GMT_VIEW_EXTENSION_CHANGED && m.object == quest && m.sender == nullptr ? 1 : 0;
        }
        return n;
    }
    int finishes() {
        int n = 0;
        for (const std::string& e : viewtest::events()) n += e.find("onViewExtensionFinished") != std::string::npos;
        return n;
    }
    std::u16string briefing() {
        const std::u16string* text = quest->getBriefing();
        return text != nullptr ? *text : u"(none)";
    }

    viewtest::TriggerWorldFixture fixture;
    HOG::GameMessageDispatcher dispatcher;
    QN::TextManager texts;
    HOG::View* view = nullptr;
    HOG::HosQuestViewExtension* quest = nullptr;
};

TEST_F(HosQuestViewExtensionTest, ReadsItsKeysUnderTheDocumentElement) {
    load(questConfig({{"#Q_BEAM", 4}, {"", 7}}, key("suspendable", "true")));
    EXPECT_EQ(quest->getKind(), 1);
    EXPECT_TRUE(quest->isSuspendable());
    ASSERT_EQ(quest->getStages().size(), 2u);
    EXPECT_EQ(quest->getStages()[0].briefing, "#Q_BEAM");
    EXPECT_EQ(quest->getStages()[1].triggerId, 7);
    EXPECT_EQ(quest->getStages()[1].done, 0);
    // Under a section the keys are not the quest's.
    load(viewtest::document("<Quest>" + key("suspendable", "true") + "</Quest>"));
    EXPECT_FALSE(quest->isSuspendable());
    EXPECT_TRUE(quest->getStages().empty());
}

TEST_F(HosQuestViewExtensionTest, StagesAdvanceOnlyByTheCurrentStagesOwnTrigger) {
    struct Step {
        int32_t view;
        int32_t trigger;
        HOG::GameMessageType type;
        int32_t current;
        int advances;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool finished;
    };
    const HOG::GameMessageType anim = HOG::GMT_ANIMATION_TRIGGER_DONE;
    const Case cases[] = {
        {"in order", {{kViewId, 4, anim, 1, 1}, {kViewId, 7, anim, 1, 1}}, true},
        // 7 first changes nothing; 7 counts only once it is current.
        {"7 before 4", {{kViewId, 7, anim, 0, 0}, {kViewId, 4, anim, 1, 1}, {kViewId, 7, anim, 1, 1}}, true},
        {"another view's trigger 4", {{kOtherViewId, 4, anim, 0, 0}}, false},
        // Every kind of done message counts, any other message does not.
        {"item, transition and hidden-object messages",
         {{kViewId, 4, HOG::GMT_ITEM_TRIGGER_DONE, 1, 1}, {kViewId, 7, HOG::GMT_HOS_ITEM_TRIGGER_DONE, 1, 1}},
         true},
        {"a transition's done message", {{kViewId, 4, HOG::GMT_TRANSITION_TRIGGER_DONE, 1, 1}}, false},
        {"a message of another type", {{kViewId, 4, HOG::GMT_VIEW_EXTENSION_CHANGED, 0, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(questConfig({{"first", 4}, {"second", 7}}));
        for (const Step& s : c.steps) {
            done(s.view, s.trigger, s.type);
            EXPECT_EQ(quest->getCurrentStage(), s.current);
            EXPECT_EQ(advances(), s.advances);
        }
        viewtest::events().clear();
        view->update(1.0f / 60.0f);
        view->update(1.0f / 60.0f);
        EXPECT_EQ(quest->mFinished != 0, c.finished);
        EXPECT_EQ(finishes(), c.finished ? 1 : 0);
    }
}

TEST_F(HosQuestViewExtensionTest, BriefingsFollowTheCurrentStage) {
    load(questConfig({{"#Q_BEAM", 4}, {"", 7}, {"Clear the rocks", 9}}), {4, 7, 9});
    EXPECT_EQ(briefing(), u"Prop the beam");
    done(kViewId, 4);
    // An empty text keeps the one before it.
    EXPECT_EQ(briefing(), u"Prop the beam");
    done(kViewId, 7);
    EXPECT_EQ(briefing(), u"Clear the rocks");
    EXPECT_EQ(advances(), 2);
    // The last stage done: no message, and the briefing stays the last one.
    done(kViewId, 9);
    EXPECT_EQ(advances(), 2);
    EXPECT_EQ(briefing(), u"Clear the rocks");
}

TEST_F(HosQuestViewExtensionTest, NoStagesFinishesAtTheFirstUpdate) {
    for (const char* config : {"", "<?xml version=\"1.0\"?><root/>"}) {
        SCOPED_TRACE(config);
        load(config);
        EXPECT_EQ(quest->getBriefing(), nullptr);
        viewtest::events().clear();
        view->update(1.0f / 60.0f);
        EXPECT_EQ(finishes(), 1);
        EXPECT_TRUE(quest->isSuspended());
    }
}

TEST_F(HosQuestViewExtensionTest, SkipFinishesOnlyWithHintsOn) {
    for (bool hints : {true, false}) {
        SCOPED_TRACE(hints);
        load(questConfig({{"first", 4}, {"second", 7}}));
        quest->mEnableHint = hints ? 1 : 0;
        quest->mSkipRequested = 1;
        viewtest::events().clear();
        view->update(1.0f / 60.0f);
        EXPECT_EQ(finishes(), hints ? 1 : 0);
    }
}

TEST_F(HosQuestViewExtensionTest, AStageOnATriggerTheViewLacksIsPassedOver) {
    LogCapture capture;
    load(questConfig({{"first", 4}, {"nowhere", 12}, {"second", 7}}));
    EXPECT_TRUE(capture.contains("HosQuestViewExtension: view hall has no trigger 12; stage 1 is passed over"));
    ASSERT_EQ(quest->getStages().size(), 2u);
    done(kViewId, 4);
    done(kViewId, 7);
    viewtest::events().clear();
    view->update(1.0f / 60.0f);
    EXPECT_EQ(finishes(), 1);
}

}  // namespace
