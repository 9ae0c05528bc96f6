/*
 * Runs an in-game book whose opening, closing and page turns are driven by the button's
 * animations, by messages and by two arrows. A request to open starts a marker on the book button,
 * and the windows appear when that marker finishes, or at once if the button has no such marker.
 * Pages and records belong to the section, which calls back through the host interface to set the
 * current section, the record to show and the loading animation. Each frame, update works out the
 * pan, zoom and arrow visibility before render draws with them. Most pointers may be null when the
 * configuration lacks an item, so the helpers accept null.
 */
#include "notebook_and_map/notebook_ui.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "data_readers/xml_data_reader.h"
#include "drawing/render_system.h"
#include "event_sound_player.h"
#include "foundation/log_system.h"
#include "game.h"
#include "game_state/view_host.h"
#include "ingame_ui/in_game_ui.h"
#include "notebook_and_map/screen_zoom.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "profile_system.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

// Pairs command names with member functions; loadConfig registers the table for this object before
// it reads any settings.
const UICommand<NotebookUI> kCommands[] = {
    {"notebookListLeft", &NotebookUI::listLeft},
    {"notebookListRight", &NotebookUI::listRight},
};

// Records fade in with the book: drawn and animated only once it is all but opaque.
constexpr float kRecordsAlpha = 0.96f;

// snprintf cuts long text to size - 1 characters and still terminates it: a 128-byte buffer keeps
// at most 127. Passing the text through "%s" keeps a percent sign in it from being read as a
// format.
void copyText(char* to, size_t size, const std::string& text) { std::snprintf(to, size, "%s", text.c_str()); }

PlayerProfile* currentProfile() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    return profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
}

void playSound(SoundEventType::Type type) {
    if (EventSoundPlayer* sounds = EventSoundPlayer::getInstancePtr()) sounds->play(type);
}

// The effect is left unstarted, so that creating it with the book shows nothing; announceRecord
// restarts it when there is a record to announce.
QN::ParticleFX* createParticle(const std::string& name) {
    QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr();
    if (particles == nullptr || name.empty()) return nullptr;
    QN::ParticleFX* effect = particles->createEffect(name, false);
    if (effect != nullptr) effect->setStarted(false);
    return effect;
}

// Takes the pointer by reference so the caller's field is cleared too, even when the particle
// system no longer exists.
void releaseParticle(QN::ParticleFX*& effect) {
    QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr();
    if (particles != nullptr && effect != nullptr) particles->releaseEffect(effect);
    effect = nullptr;
}

void restartParticle(QN::ParticleFX* effect) {
    if (effect != nullptr) effect->restart();
}

// Hiding first makes show begin from a hidden window, whether or not it was already up.
void showForcibly(QN::UIWidget* window) {
    if (window == nullptr) return;
    window->hideForcibly();
    window->show();
}

void hide(QN::UIWidget* window) {
    if (window != nullptr) window->hide();
}

void setVisible(QN::UIWidget* widget, bool visible) {
    if (widget != nullptr) widget->setVisible(visible);
}

// A null parent or an empty name gives null, so lookups can be chained: without the window there
// is no section element, and without the element none of its children.
QN::UIWidget* childOf(QN::UIWidget* parent, const std::string& name) {
    return parent != nullptr && !name.empty() ? parent->findChild(name) : nullptr;
}

}  // namespace

// The controller receives the addresses of three fields of this object, which clampedPan, update
// and applyZoomView read later. The object must therefore stay where it is, which fits its deleted
// copying.
NotebookUI::NotebookUI(SG::ISceneNode* bookButton) : mBookButton(bookButton) {
    mController.bindScale(&mZoomScale);
    mController.bindOffset(&mPanOffset);
    mController.bindPosition(&mPanPosition);
    loadConfig();
}

NotebookUI::~NotebookUI() {
    // The pages' windows live inside the notebook window: the section goes first.
    mSection.reset();
    // This was a borrowed pointer to the section just destroyed, so it is cleared before the
    // widgets are torn down.
    mCurrentSection = nullptr;
    // The page labels and arrows were found as children of these two windows, so they are not
    // destroyed separately.
    if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) {
        if (mWindow != nullptr) ui->destroyWidget(mWindow);
        if (mControls != nullptr) ui->destroyWidget(mControls);
    }
    releaseParticle(mTopParticle);
    releaseParticle(mBottomParticle);
    delete mLoadingAnimation;
    if (GameMessageDispatcher* dispatcher = getDispatcher()) dispatcher->removeListener(this);
}

// Tables are opened from the outside in and closed in reverse, since each read applies to the
// table currently open. If the file or its main table cannot be opened, the method leaves early:
// the windows, markers and section stay null, and only the commands are registered.
void NotebookUI::loadConfig() {
    mCommands.add(this, kCommands);
    QN::XmlDataReader reader;
    if (!reader.load(kConfigFile, "default") || !reader.openTable("NotebookConfig")) return;
    reader.getVector2("pageSize", &mPageSize);
    std::string widgetFile, widgetTable, controlsFile, controlsTable, leftLabel, rightLabel, loading, top, bottom;
    reader.getString("UIWidgetFile", &widgetFile);
    reader.getString("UIWidgetTable", &widgetTable);
    reader.getString("UIControlsFile", &controlsFile);
    reader.getString("UIControlsTable", &controlsTable);
    reader.getString("UILeftPageLabel", &leftLabel);
    reader.getString("UIRightPageLabel", &rightLabel);
    reader.getString("LoadingAnimationFilename", &loading);
    reader.getString("topParticle", &top);
    reader.getString("bottomParticle", &bottom);
    // The widget file's name is also kept for the section, which obtains it through getPageScript.
    copyText(mPageScript, sizeof(mPageScript), widgetFile);
    mTopParticle = createParticle(top);
    mBottomParticle = createParticle(bottom);

    if (!widgetFile.empty()) mWindow = loadOwnerDrawnWindow(widgetFile.c_str(), widgetTable.c_str());
    if (!controlsFile.empty()) mControls = loadOwnerDrawnWindow(controlsFile.c_str(), controlsTable.c_str());
    // Both windows start hidden and stay so until onOpenFinished shows them.
    if (mWindow != nullptr) mWindow->hideForcibly();
    if (mControls != nullptr) mControls->hideForcibly();
    mListLeft = childOf(mControls, "notebookLeft");
    mListRight = childOf(mControls, "notebookRight");
    mLeftPageLabel = childOf(mWindow, leftLabel);
    mRightPageLabel = childOf(mWindow, rightLabel);

    if (mBookButton != nullptr) {
        // Each row ties a marker name to the address of the field that holds it, so one loop can
        // fill all four.
        const struct {
            const char* name;
            SG::Marker** marker;
        } markers[] = {
            {"open", &mOpenMarker},
            {"close", &mCloseMarker},
            {"appear", &mAppearMarker},
            {"pushRecord", &mPushRecordMarker},
        };
        for (const auto& entry : markers) {
            *entry.marker = mBookButton->getMarker(entry.name);
            // A missing marker stays null. playOpen and playAppear then carry out the marker's
            // result immediately, so the book can still open. A marker that is found is stopped
            // before this object starts listening to it.
            if (*entry.marker == nullptr) continue;
            (*entry.marker)->stop(true);
            (*entry.marker)->addListener(this);
        }
        // Must follow the loop, because the check depends on mAppearMarker having been looked up.
        showButtonAvailability();
    }

    if (reader.openTable("Sections")) {
        if (reader.openTable("section1")) {
            mSection = std::make_unique<NotebookSection>(this);
            NotebookSection& section = *mSection;
            std::string name, element, button, leftPages, rightPages, cover, leftTable, rightTable;
            float distance = 0.0f;
            reader.getString("name", &name);
            reader.getString("UIElement", &element);
            reader.getString("UIButton", &button);
            reader.getString("UILeftPagesWidget", &leftPages);
            reader.getString("UIRightPagesWidget", &rightPages);
            reader.getString("UICover", &cover);
            reader.getFloat("recordsDistance", &distance);
            reader.getString("UIPageLeftId", &leftTable);
            reader.getString("UIPageRightId", &rightTable);
            section.setName(name.c_str());
            section.setRecordsDistance(distance);
            section.setPageTables(leftTable.c_str(), rightTable.c_str());
            // The section connects its button and closes its cover over the pages.
            QN::UIWidget* elementWidget = childOf(mWindow, element);
            section.setWidgets(elementWidget, childOf(elementWidget, leftPages), childOf(elementWidget, rightPages),
                               childOf(elementWidget, cover), childOf(elementWidget, button));
            if (reader.openTable("records")) {
                // The iterator moves the reader from row to row, so the reads in the body apply to
                // the current record. The locals are declared inside the loop so that a value
                // absent from one row does not carry over from the row before.
                for (auto it = reader.begin(); it != reader.end(); ++it) {
                    std::string id, scene;
                    bool doublePage = false;
                    reader.getString("id", &id);
                    reader.getString("SceneFile", &scene);
                    reader.getBool("doublePage", &doublePage);
                    section.addConfiguredRecord(id.c_str(), scene.c_str(), doublePage);
                }
                reader.closeTable();
            }
            // Called once the rows have been added, and also when there is no "records" table.
            section.setConfigured();
            reader.closeTable();
        }
        reader.closeTable();
    }

    if (!loading.empty()) mLoadingAnimation = SG::loadScene(loading.c_str());
    if (mLoadingAnimation != nullptr) {
        const QN::Vector2<float> size = workspaceSize();
        // Centred across and five sixths of the way down: a 1200 by 600 workspace gives x = 600
        // and y = 300 + 200 = 500.
        mLoadingAnimation->setPosition(QN::Vector2<float>(size.x / 2.0f, size.y / 2.0f + size.y / 3.0f));
        mLoadingAnimation->play(true);
    }
}

// ---------------------------------------------------------------------------------------
// The book button's animations

void NotebookUI::playOnly(SG::Marker* marker) {
    // Keeps the button to one animation at a time. The requested marker is in the list too, so
    // asking for one that is already playing finishes it, with its consequences, and then plays it
    // from a new start.
    SG::Marker* all[] = {mOpenMarker, mCloseMarker, mAppearMarker, mPushRecordMarker};
    for (SG::Marker* other : all) {
        if (other == nullptr || !other->isPlaying()) continue;
        other->skipToEnd();
        // A marker skipped to its end has ended: an opening cut short still shows the book.
        onMarkerFinished(other);
    }
    // With a null marker the method has still finished whatever was running.
    if (marker != nullptr) marker->play(true);
}

void NotebookUI::showButtonAvailability() {
    // The button looks unavailable until the story gives the book.
    if (mBookButton != nullptr && mAppearMarker != nullptr && !isNotebookEnabledInProfile()) {
        mBookButton->playMarker("force_disable", true);
    }
}

void NotebookUI::playOpen() {
    playOnly(mOpenMarker);
    if (mOpenMarker == nullptr) onOpenFinished();
}

void NotebookUI::playClose() { playOnly(mCloseMarker); }

// The end of the appearance opens the book, through onMarkerFinished; without the marker that
// happens here directly.
void NotebookUI::playAppear() {
    playOnly(mAppearMarker);
    if (mAppearMarker == nullptr) setOpened(true);
}

void NotebookUI::playPushRecord() { playOnly(mPushRecordMarker); }

// Reached both from the markers this object listens to and from playOnly when it cuts one short.
// The close marker needs no follow-up, since setOpened has already hidden the windows.
void NotebookUI::onMarkerFinished(SG::Marker* marker) {
    if (marker == nullptr) return;
    if (marker == mOpenMarker) {
        onOpenFinished();
    } else if (marker == mAppearMarker) {
        setOpened(true);
    } else if (marker == mPushRecordMarker) {
        // The announcement's flash ends lit; a book not given yet goes back to its dim look.
        showButtonAvailability();
    }
}

// ---------------------------------------------------------------------------------------
// Opening and closing

void NotebookUI::setOpened(bool open) {
    // A request for the state the book is already in ends here, with no second animation, sound or
    // message.
    if (open == (mOpened != 0)) return;
    if (open) {
        playOpen();
        sendMessage(GameMessage(GMT_NOTEBOOK_OPENED, this));
    } else {
        hide(mWindow);
        hide(mControls);
        playClose();
        playSound(SoundEventType::NOTEBOOK_CLOSED);
        // A record waiting to be shown is dropped on closing, so the next opening does not jump to
        // it.
        mRecordToShow = nullptr;
        sendMessage(GameMessage(GMT_NOTEBOOK_CLOSED, this));
    }
    // Written last: until here isOpened still reports the old state, including while
    // onOpenFinished runs directly from playOpen.
    mOpened = open ? 1 : 0;
}

void NotebookUI::close() {
    // The controller is reset even when the book is already closed.
    mController.reset();
    if (mOpened != 0) setOpened(false);
}

void NotebookUI::onOpenFinished() {
    // Falls back to the single section when none was chosen, which also covers a message that
    // named an unknown section and so left this null.
    if (mCurrentSection == nullptr) mCurrentSection = mSection.get();
    if (mCurrentSection != nullptr) mCurrentSection->showPages();
    showForcibly(mWindow);
    showForcibly(mControls);
    // The opening can finish while the in-game menu is up. The arrows then stay disabled until the
    // message that the menu has closed.
    if (mMenuOpen != 0 && mControls != nullptr) mControls->disable();
    if (mRecordToShow != nullptr && mRecordToShow->getSection() != nullptr) {
        NotebookSection* section = mRecordToShow->getSection();
        section->showPages();
        // Comes after showPages, so that the waiting record's page decides which spread is left
        // showing.
        section->showPage(mRecordToShow->getPage());
    }
}

// ---------------------------------------------------------------------------------------
// Pages

void NotebookUI::listRight() {
    if (mCurrentSection == nullptr) return;
    mCurrentSection->showNextSpread();
    // Read after the turn, so this is the left page of the new spread.
    const NotebookPage* left = mCurrentSection->getShownLeftPage();
    const int32_t count = static_cast<int32_t>(mCurrentSection->getPages().size());
    // Page numbers count from 1. With four pages the last spread is 3 and 4: the left page gives 3
    // + 1 == 4, and the right arrow goes.
    if (left != nullptr && left->getNumber() + 1 == count) setVisible(mListRight, false);
    setVisible(mListLeft, true);
    playSound(SoundEventType::NOTEBOOK_PAGE_TURNED);
}

void NotebookUI::listLeft() {
    if (mCurrentSection == nullptr) return;
    mCurrentSection->showPreviousSpread();
    const NotebookPage* left = mCurrentSection->getShownLeftPage();
    if (left != nullptr && left->getNumber() == 1) setVisible(mListLeft, false);
    setVisible(mListRight, true);
    playSound(SoundEventType::NOTEBOOK_PAGE_TURNED);
}

// ---------------------------------------------------------------------------------------
// Records

NotebookSection* NotebookUI::findSection(const char* name) const {
    // A null name is turned away here because strcmp may not be given one.
    if (mSection == nullptr || name == nullptr) return nullptr;
    return std::strcmp(mSection->getName(), name) == 0 ? mSection.get() : nullptr;
}

NotebookRecord* NotebookUI::findRecord(const char* section, const char* id) const {
    NotebookSection* found = findSection(section);
    if (found == nullptr) {
        // An empty string stands in for a null name, since "%s" must not receive a null pointer.
        QN::log("ERROR: Bad section name specified! %s", section != nullptr ? section : "");
        return nullptr;
    }
    NotebookRecord* record = id != nullptr ? found->findRecord(id) : nullptr;
    if (record == nullptr) QN::log("ERROR: Bad record name specified! %s", id != nullptr ? id : "");
    return record;
}

// The result tells callers whether the record exists, so an unknown one is logged by findRecord
// but never announced.
bool NotebookUI::placeRecord(const char* section, const char* id) {
    NotebookRecord* record = findRecord(section, id);
    if (record == nullptr) return false;
    record->getSection()->placeRecord(record);
    return true;
}

// Only a flag is kept, so several records pushed before the view is left share one announcement.
void NotebookUI::pushRecord(const char* section, const char* id) {
    if (placeRecord(section, id)) mRecordPushed = 1;
}

void NotebookUI::announceRecord() {
    restartParticle(mBottomParticle);
    restartParticle(mTopParticle);
    playPushRecord();
}

void NotebookUI::pushRecordImmediately(const char* section, const char* id) {
    if (placeRecord(section, id)) announceRecord();
}

bool NotebookUI::showRecord(const char* section, const char* id) {
    // Opening comes before the lookup, so a false result still leaves the book open.
    setOpened(true);
    NotebookRecord* record = findRecord(section, id);
    if (record == nullptr) return false;
    NotebookSection* owner = record->getSection();
    owner->showPage(record->getPage());
    owner->select();
    return true;
}

void NotebookUI::enableButton() {
    // The flag is set before the animation starts: playAppear may cut short a "pushRecord" flash,
    // whose end calls showButtonAvailability, and that asks the profile whether to dim the button.
    if (PlayerProfile* profile = currentProfile()) profile->mOptions.notebookButtonEnabled = 1;
    playAppear();
}

void NotebookUI::reset() {
    // This is the section's own reset, not the smart pointer's: the object survives, and
    // mCurrentSection stays valid.
    if (mSection != nullptr) mSection->reset();
    mRecordToShow = nullptr;
    // A record of the old game is not announced in the new one.
    mRecordPushed = 0;
    showButtonAvailability();
}

void NotebookUI::restartParticles() {
    QN::ParticleFX* particles[] = {mBottomParticle, mTopParticle};
    for (QN::ParticleFX* particle : particles) {
        if (particle == nullptr) continue;
        particle->restart();
        // Returns the effect to the idle state createParticle gave it. announceRecord leaves this
        // step out.
        particle->setStarted(false);
    }
}

// ---------------------------------------------------------------------------------------
// Messages and input

void NotebookUI::onMessage(const GameMessage& message) {
    switch (message.type) {
    case GMT_SHOW_NOTEBOOK_RECORD: {
        // The text is "section|id", split at the first bar: "diary|letter" gives section "diary"
        // and id "letter". Without a bar the whole text is a section name.
        const char* bar = std::strchr(message.text, '|');
        if (message.text[0] == '\0') {
            // Nothing names a record: the book opens and closes again at once.
            setOpened(true);
            close();
        } else if (bar != nullptr) {
            // The section part is copied because it has no terminator of its own in the message;
            // the id runs to the end of the text and can be used in place.
            const std::string section(message.text, static_cast<size_t>(bar - message.text));
            showRecord(section.c_str(), bar + 1);
        } else {
            // Chosen before opening, so that onOpenFinished shows this section's pages.
            mCurrentSection = findSection(message.text);
            setOpened(true);
        }
        break;
    }
    case GMT_VIEW_DEACTIVATED:
        if (mRecordPushed != 0) {
            // Cleared first, so that one push is announced once however many views are left
            // afterwards.
            mRecordPushed = 0;
            announceRecord();
        }
        break;
    case GMT_INGAME_MENU_OPENED:
        // Remembered for onOpenFinished, which may run later while the menu is still up.
        mMenuOpen = 1;
        break;
    case GMT_INGAME_MENU_CLOSED:
        mMenuOpen = 0;
        if (mControls != nullptr && mOpened != 0) mControls->enable();
        break;
    default:
        break;
    }
}

int NotebookUI::processInput(const InputSnapshot& input) {
    // A closed book returns 0, leaving the input to others.
    if (mOpened == 0) return 0;
    mController.handleInput(input);
    if (mWindow != nullptr) {
        mWindow->hitTest(QN::Vector2<float>(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY)));
    }
    // The open book takes everything, over the page or not.
    return 1;
}

// ---------------------------------------------------------------------------------------
// Frame

QN::Vector2<float> NotebookUI::clampedPan() const {
    // The sum is clamped in a local copy, so the controller's bound fields keep their raw values.
    // update and applyZoomView both use this result, which keeps the zoom matrix and the camera in
    // agreement.
    QN::Vector2<float> pan = mPanPosition + mPanOffset;
    mController.clampPosition(pan);
    return pan;
}

// A true result also guarantees that mCurrentSection is not null; update and render rely on this
// when they use it unchecked. The comparison is strict, so an alpha equal to the threshold does
// not count.
bool NotebookUI::recordsShown() const {
    const QN::UIWidget* element = mCurrentSection != nullptr ? mCurrentSection->getElement() : nullptr;
    return mOpened != 0 && element != nullptr && element->getAlpha() > kRecordsAlpha;
}

void NotebookUI::update(float dt) {
    // Lowered before the records are updated, so a request they make during this update or the
    // following render lasts until the next update.
    mDrawLoadingAnimation = 0;
    // Tweens advance before the matrix is built, so the matrix, its inverse and the controls use
    // this frame's zoom and pan.
    mController.advanceTweens(dt);
    mZoomTransform = makeZoomTransform(clampedPan(), mZoomScale, workspaceSize());
    QN::Matrix3::inverse(mInverseZoomTransform, mZoomTransform);
    followZoom(mControls, mZoomTransform);
    if (recordsShown()) {
        if (NotebookPage* left = mCurrentSection->getShownLeftPage()) left->updateRecords(dt);
        if (NotebookPage* right = mCurrentSection->getShownRightPage()) right->updateRecords(dt);
    }
    if (mBottomParticle != nullptr) mBottomParticle->update(dt);
    if (mTopParticle != nullptr) mTopParticle->update(dt);
    const NotebookPage* left = mCurrentSection != nullptr ? mCurrentSection->getShownLeftPage() : nullptr;
    if (left != nullptr) {
        const int32_t a = left->getNumber();
        const int32_t b = static_cast<int32_t>(mCurrentSection->getPages().size()) - 1;
        // Tested first, because with a single spread the left page is both first and last. For two
        // pages b is 1 and both arrows go; for six pages b is 5, so left page 1 hides the left
        // arrow, 5 the right, and 3 neither.
        if (b == 1) {
            setVisible(mListLeft, false);
            setVisible(mListRight, false);
        } else if (a == 1) {
            setVisible(mListLeft, false);
            setVisible(mListRight, true);
        } else if (a == b) {
            setVisible(mListLeft, true);
            setVisible(mListRight, false);
        } else {
            setVisible(mListLeft, true);
            setVisible(mListRight, true);
        }
    }
    if (mLoadingAnimation != nullptr) mLoadingAnimation->update(dt);
}

void NotebookUI::applyZoomView() {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    if (render == nullptr) return;
    // There is one slot for the saved view, so each call must be paired with restoreView before
    // the next; a nested call would overwrite the outer view.
    mSavedViewTransform = render->getViewTransform();
    QN::ViewTransform zoom;
    zoom.mPosition = clampedPan();
    zoom.mScale = QN::Vector2<float>(mZoomScale, mZoomScale);
    render->setViewTransform(zoom);
    // The records' own scenes would set their cameras: the book's holds while they draw.
    render->mCameraLocked = 1;
}

void NotebookUI::restoreView() {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    if (render == nullptr) return;
    // Undoes applyZoomView in reverse: the camera is unlocked before the saved view is put back.
    render->mCameraLocked = 0;
    render->setViewTransform(mSavedViewTransform);
}

// Draws in three layers: the window under the book's zoom, the controls under the normal view,
// then the records zoomed again on top. The controls already follow the zoom through followZoom in
// update, so the zoomed camera is taken off before they are drawn.
void NotebookUI::render() {
    applyZoomView();
    if (mWindow != nullptr) mWindow->render(true);
    restoreView();
    if (mControls != nullptr) mControls->render(true);
    applyZoomView();
    if (recordsShown()) {
        if (NotebookPage* left = mCurrentSection->getShownLeftPage()) left->renderRecords();
        if (NotebookPage* right = mCurrentSection->getShownRightPage()) right->renderRecords();
    }
    restoreView();
}

}  // namespace HOG
