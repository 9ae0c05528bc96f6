/*
 * Steps a conversation through a list of stages, each naming a marker in the view's scene.
 * loadConfig fills the list and has to run before onActivate, which finds the buttons and the
 * scene, drops unusable stages and shows the first. Clicks and the buttons then go through next
 * and skip, which either move mCurrent or set mDone. Once mDone is set both ignore further calls,
 * and update asks for the view to close.
 */
#include "game_state/dialog_view_extension.h"

#include "data_readers/xml_data_reader.h"
#include "foundation/function.h"
#include "foundation/log_system.h"
#include "game.h"
#include "game_state/view.h"
#include "game_state/view_host.h"
#include "scene/marker.h"
#include "scene/scene_node.h"
#include "ui/callback_list.h"
#include "ui/ui_button.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

// The button's click callbacks replaced by the one given.
void rebind(QN::UIWidget* widget, QN::IFunction* callback) {
    auto* button = dynamic_cast<QN::UIButton*>(widget);
    QN::CallbackList* listeners = button != nullptr ? button->getListeners() : nullptr;
    // The callback is handed over by the caller, so it must be deleted here when there is no
    // button or list to take it.
    if (listeners == nullptr) {
        delete callback;
        return;
    }
    // Cleared first because every activation binds again; a leftover callback would advance two
    // stages on one click.
    listeners->clear();
    listeners->add(callback);
}

}  // namespace

void DialogViewExtension::loadConfig(const char* configurationFile) {
    // Emptied before anything can fail, so a failed load does not keep the stages of an earlier
    // file.
    mStages.clear();
    QN::XmlDataReader reader;
    if (configurationFile == nullptr || !reader.load(configurationFile, "default") ||
        !reader.openTable("DialogConfig")) {
        return;
    }
    if (reader.openTable("stages")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Stage stage;
            if (!(*it).getString("marker", &stage.marker)) stage.marker.clear();
            bool action = false;
            // Both the read and the value must be true, so a stage without the entry is a plain
            // one.
            stage.action = (*it).getBool("action", &action) && action ? 1 : 0;
            mStages.push_back(stage);
        }
        reader.closeTable();
    }
    reader.closeTable();
}

void DialogViewExtension::onActivate() {
    ViewHost* host = ViewHost::get();
    if (host != nullptr) host->setInterfaceVisible(false);
    mUi = mView != nullptr ? mView->getWindow() : nullptr;
    mNextButton = mUi != nullptr ? mUi->findChild(kNextButton) : nullptr;
    mSkipButton = mUi != nullptr ? mUi->findChild(kSkipButton) : nullptr;
    bindButtons();
    mCurrent = 0;
    mScene = mView != nullptr ? mView->getScene() : nullptr;
    // Without a scene the buttons are still bound and the stages still advance, but show and stop
    // do nothing.
    if (mScene == nullptr) return;
    // Has to precede show(0), because dropping a stage moves the later ones to lower indices.
    checkMarkers();
    mScene->stopMarkers(true, false);
    show(0);
    updateSkipButton();
}

void DialogViewExtension::bindButtons() {
    if (mNextButton != nullptr) {
        rebind(mNextButton, new QN::Function1<bool, DialogViewExtension>(this, &DialogViewExtension::next, true));
    }
    if (mSkipButton != nullptr) {
        rebind(mSkipButton, new QN::Function<DialogViewExtension>(this, &DialogViewExtension::skip));
    }
}

void DialogViewExtension::checkMarkers() {
    // The list is filtered once; later activations reuse the result. If the stages are a, b and c
    // and the scene lacks b, c moves from index 2 to 1.
    if (mMarkersChecked != 0) return;
    mMarkersChecked = 1;
    std::vector<Stage> kept;
    for (size_t i = 0; i < mStages.size(); ++i) {
        bool found = false;
        for (unsigned m = 0; m < mScene->getMarkerCount() && !found; ++m) {
            found = mScene->getMarkerAt(m)->getName() == mStages[i].marker;
        }
        if (found) {
            kept.push_back(mStages[i]);
        } else {
            // mStages is unchanged until the swap, so the logged index is the stage's place in the
            // loaded list.
            QN::log("DialogViewExtension: the scene of view %s has no marker '%s'; stage %i is passed over",
                    mView->getName(), mStages[i].marker.c_str(), static_cast<int32_t>(i));
        }
    }
    mStages.swap(kept);
}

void DialogViewExtension::update(float) {
    if (mDone == 0) return;
    ViewHost* host = ViewHost::get();
    if (host == nullptr) return;
    // Refused while the game is busy, so asked again next frame.
    host->requestCloseActiveView(mView);
    host->setInterfaceVisible(true);
}

int32_t DialogViewExtension::onMouseClick(const InputSnapshot& input) {
    if (mView == nullptr || !mView->isActive()) return 0;
    // Also declines the click when mCurrent is no stage at all, as with an empty list or past the
    // end.
    if (!isPlainStage(mCurrent)) return 0;
    if (input.leftReleased != 0) next(false);
    return 1;
}

void DialogViewExtension::show(int32_t index) {
    if (isStage(index) && mScene != nullptr) mScene->playMarker(mStages[static_cast<size_t>(index)].marker, true);
}

void DialogViewExtension::stop(int32_t index) {
    if (!isStage(index) || mScene == nullptr) return;
    const std::string& name = mStages[static_cast<size_t>(index)].marker;
    if (SG::Marker* marker = mScene->getMarker(name)) {
        marker->setTime(0.0f);
        mScene->stopMarker(name, false);
    }
}

void DialogViewExtension::next(bool checkAction) {
    // Past the end there is no stage to leave.
    if (mDone != 0) return;
    // An index outside the list is let through, so an empty conversation can finish: the first
    // call moves mCurrent from 0 to 1 and sets mDone.
    if (checkAction && isStage(mCurrent) && !isPlainStage(mCurrent)) return;
    ++mCurrent;
    if (isStage(mCurrent)) {
        show(mCurrent);
    } else {
        mDone = 1;
    }
    if (mDone == 0) updateSkipButton();
}

void DialogViewExtension::skip() {
    if (mDone != 0 || (isStage(mCurrent) && !isPlainStage(mCurrent))) return;
    // The loop has no early exit, so the last action stage wins. With action values 0, 1, 0, 1, 0
    // and stage 0 current, target becomes 1 and then 3; from stage 4 none is left and the
    // conversation is done.
    int32_t target = -1;
    for (int32_t i = mCurrent + 1; i < static_cast<int32_t>(mStages.size()); ++i) {
        if (i >= 0 && mStages[static_cast<size_t>(i)].action != 0) target = i;
    }
    if (target < 0) {
        mDone = 1;
    } else if (target != mCurrent) {
        stop(mCurrent);
        mCurrent = target;
        show(mCurrent);
    }
    updateSkipButton();
}

void DialogViewExtension::updateSkipButton() {
    // Hidden during an action stage, where skip would refuse anyway, and when there is no current
    // stage.
    if (mSkipButton != nullptr) mSkipButton->setVisible(isPlainStage(mCurrent));
}

}  // namespace HOG
