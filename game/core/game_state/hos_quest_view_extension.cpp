/*
 * Walks a view's list of stages one at a time. loadConfig fills the list, the first activation
 * drops stages that cannot be completed, and trigger messages then reach advance, which marks the
 * current stage done and moves the index on. update polls the done marks and calls finish.
 */
#include "game_state/hos_quest_view_extension.h"

#include <algorithm>

#include "data_readers/xml_data_reader.h"
#include "foundation/log_system.h"
#include "game_message.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view.h"
#include "game_state/view_host.h"

namespace HOG {

HosQuestViewExtension::HosQuestViewExtension() {
    if (ViewHost* host = ViewHost::get()) {
        if (GameMessageDispatcher* dispatcher = host->getMessageDispatcher()) dispatcher->addListener(this);
    }
}

// The base listener leaves the dispatcher.
HosQuestViewExtension::~HosQuestViewExtension() = default;

void HosQuestViewExtension::loadConfig(const char* configurationFile) {
    mStages.clear();
    QN::XmlDataReader reader;
    if (configurationFile == nullptr || !reader.load(configurationFile, "default")) return;
    bool flag = false;
    mSuspendable = reader.getBool("suspendable", &flag) && flag ? 1 : 0;
    if (!reader.openTable("stages")) return;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        Stage stage;
        if (!(*it).getString("breifing", &stage.briefing)) stage.briefing.clear();
        int id = 0;
        stage.triggerId = (*it).getInt("trigger", &id) ? id : 0;
        mStages.push_back(stage);
    }
    reader.closeTable();
}

// Runs once: the flag is set only when the view is known, so a call without a view leaves the
// check to a later one.
void HosQuestViewExtension::checkStages() {
    if (mStagesChecked != 0 || mView == nullptr) return;
    mStagesChecked = 1;
    // The index before any drop, as i counts places in the old list. With triggers 5, 6, 7, a
    // current index of 2 and no trigger 6, mCurrent becomes 1, where 7 stands in the kept list.
    const int32_t current = mCurrent;
    std::vector<Stage> kept;
    for (size_t i = 0; i < mStages.size(); ++i) {
        if (mView->findTrigger(mStages[i].triggerId) != nullptr) {
            kept.push_back(mStages[i]);
            continue;
        }
        QN::log("HosQuestViewExtension: view %s has no trigger %i; stage %i is passed over", mView->getName(),
                mStages[i].triggerId, static_cast<int32_t>(i));
        // A stage already behind the current one moves the index back with the list.
        if (static_cast<int32_t>(i) < current) --mCurrent;
    }
    mStages.swap(kept);
}

void HosQuestViewExtension::onActivate() { checkStages(); }

const std::u16string* HosQuestViewExtension::getBriefing() {
    if (mCurrent < 0 || mCurrent >= static_cast<int32_t>(mStages.size())) return nullptr;
    const std::string& text = mStages[static_cast<size_t>(mCurrent)].briefing;
    // The result points at mBriefing, so a later call may change the text behind a pointer handed
    // out earlier.
    if (!text.empty()) mBriefing = briefingText(text);
    return &mBriefing;
}

void HosQuestViewExtension::onMessage(const GameMessage& message) {
    if (message.type < GMT_HOS_ITEM_TRIGGER_DONE || message.type > GMT_ITEM_TRIGGER_DONE || mView == nullptr) return;
    const auto* trigger = static_cast<const IBaseAreaTrigger*>(message.object);
    if (trigger == nullptr || trigger->getViewId() != mView->getId()) return;
    advance(trigger->getTriggerId());
}

void HosQuestViewExtension::advance(int32_t triggerId) {
    const int32_t count = static_cast<int32_t>(mStages.size());
    if (mCurrent < 0 || mCurrent >= count) return;
    Stage& stage = mStages[static_cast<size_t>(mCurrent)];
    if (stage.triggerId != triggerId) return;
    stage.done = 1;
    // The last stage stays current after it is done, so getBriefing still has a stage to answer
    // for.
    if (mCurrent >= count - 1) return;
    ++mCurrent;
    // The panel asks for the new briefing.
    postExtensionActive();
}

void HosQuestViewExtension::update(float) {
    // all_of holds for an empty list, so an extension without stages finishes at its first update.
    const bool allDone = std::all_of(mStages.begin(), mStages.end(), [](const Stage& s) { return s.done != 0; });
    if (!allDone && !(mSkipRequested != 0 && mEnableHint != 0)) return;
    if (mFinished != 0) return;
    mFinished = 1;
    finish();
}

}  // namespace HOG
