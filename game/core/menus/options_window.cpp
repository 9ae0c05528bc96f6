/*
 * Keeps three volume sliders, two check boxes and a nested difficulty window in step with the
 * current player's profile. load() finds the widgets and takes the sound samples, and open()
 * refills the controls and shows the window. While it is visible, update() copies slider moves
 * into the profile and applies them at once; the check boxes take effect, and the options are
 * saved, in close(). The bars, boxes and quad belong to the window's widget tree, so unload()
 * forgets them together with it. Until load() has run to its end, open(), render() and unload() do
 * nothing.
 */
#include "menus/options_window.h"

#include <cmath>

#include "app_state_manager.h"
#include "application.h"
#include "foundation/log_system.h"
#include "menus/authors_movie.h"
#include "menus/difficult_selection_window.h"
#include "profile_system.h"
#include "scene/marker.h"
#include "scene/scene_node.h"
#include "sound_system/sound_manager.h"
#include "sound_system/sound_params.h"
#include "system/main_window.h"
#include "ui/ui_check_box.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scene_node.h"

namespace HOG {

namespace {

// A profile value and a bar further apart than this count as a change.
constexpr float kVolumeChange = 0.01f;
// The samples sound at most this often while a slider moves.
constexpr float kSampleInterval = 1.0f;

// The type is checked before the cast, so a widget of another kind gives null just like a missing
// name. The code below accepts null bars.
QN::UIProgressBar* findBar(QN::UIWidget* window, const char* name) {
    QN::UIWidget* found = window->findChild(name);
    return found != nullptr && found->getType() == QN::UIWidget::kTypeProgressBar
               ? static_cast<QN::UIProgressBar*>(found)
               : nullptr;
}

// Uses a sound already known by that name and loads it only when the lookup finds none. Without a
// sound manager the result is -1, and callers play or release only ids above 0.
int sampleSound(const char* name, int group) {
    QN::SoundManager* sounds = QN::SoundManager::getInstancePtr();
    if (sounds == nullptr) return -1;
    // Ids start at 1; 0 is none.
    const int id = sounds->findSound(name);
    if (id > 0) return id;
    return sounds->loadSound(QN::SoundParams(name, group, 1.0f, false, 0));
}

// Takes the id by reference and sets it to -1, so a second call on the same field does nothing.
void releaseSample(int32_t& id) {
    if (id <= 0) return;
    if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) sounds->releaseSound(id);
    id = -1;
}

// With 0.50 stored, a bar at 0.505 is no change and one at 0.52 is. The stored value stays put
// until the limit is passed, so a slow drag still adds up to a change.
bool changed(float stored, float shown) { return std::fabs(stored - shown) > kVolumeChange; }

// A missing bar answers with the stored value, so it never counts as a change and writing it back
// alters nothing.
float valueOf(const QN::UIProgressBar* bar, float otherwise) { return bar != nullptr ? bar->getValue() : otherwise; }

// The slider's scene animation follows its bar; a marker of no length stays where it is.
void follow(SG::Marker* marker, const QN::UIProgressBar* bar) {
    if (marker == nullptr || bar == nullptr) return;
    const float duration = marker->getDuration();
    // The bar's value is used as a fraction of the animation: 0.25 on a marker of duration 4 gives
    // time 1.
    if (duration > 0.0f) marker->setTime(bar->getValue() * duration);
}

}  // namespace

// Defined here and not in the header because the difficulty window held by unique_ptr is a
// complete type only in this file.
OptionsWindow::OptionsWindow() = default;

OptionsWindow::~OptionsWindow() {
    unload();
    // A window that never became loaded (no scene) still goes with its owner.
    if (mWindow != nullptr) {
        if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) ui->destroyWidget(mWindow);
        mWindow = nullptr;
    }
    // load() registers the commands before its early exits, and unload() returns at once when
    // loading never finished, so they are removed here too.
    mBinders.removeAll();
    // unload() keeps the samples; this is their last release.
    releaseSample(mSoundsSample);
    releaseSample(mAmbientSample);
}

void OptionsWindow::setTexts(const char* script, const char* table) { copyWindowTexts(mScript, mTable, script, table); }

void OptionsWindow::load() {
    if (mLoaded != 0) return;
    // The prefix must be set before this call: it goes into the command names and also picks the
    // difficulty window's script below.
    mBinders.add(this, {{"Hide", &OptionsWindow::close},
                  {"Authors", &OptionsWindow::showCredits},
                  {"Diff", &OptionsWindow::openDifficulty}}, mPrefix);
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    if (ui == nullptr) return;
    // A window left by an earlier load that found no scene is used again instead of being loaded
    // twice.
    if (mWindow == nullptr) mWindow = ui->loadUI(mScript, mTable, nullptr, "default");
    if (mWindow != nullptr) mWindow->hideForcibly();

    if (mDifficulty == nullptr) {
        const char* script = nullptr;
        const char* prefix = nullptr;
        // This compares the text, not the pointers. With any other prefix the script stays null,
        // and the difficulty window is created but neither given texts nor loaded.
        if (mPrefix == kMainMenuPrefix) {
            script = "options_diff_ui";
            prefix = "OPDiff";
        } else if (mPrefix == kInGamePrefix) {
            script = "ingame_diff_ui";
            prefix = "IGDiff";
        }
        mDifficulty = std::make_unique<DifficultSelectionWindow>();
        mDifficulty->setStartsTheGame(false);
        if (script != nullptr) {
            mDifficulty->setTexts(script, "selectdif_window");
            mDifficulty->setPrefix(prefix);
            mDifficulty->load();
        }
    }

    const SG::ISceneNode* root = QN::findWindowScene(mWindow);
    // Leaving here keeps mLoaded at 0, so the window is never shown by open() and a later load()
    // tries again.
    if (root == nullptr) return;
    struct Slider {
        const char* widget;
        const char* node;
        QN::UIProgressBar** bar;
        SG::Marker** marker;
    };
    // Each row holds the addresses of two members, so one loop fills the bars and markers. A
    // repeated load overwrites both, with null where nothing is found.
    const Slider sliders[] = {
        {"musicProgressBar", "/root_group/music_progress", &mMusicBar, &mMusicMarker},
        {"soundsProgressBar", "/root_group/sound_progress", &mSoundsBar, &mSoundsMarker},
        {"ambientProgressBar", "/root_group/ambient_progress", &mAmbientBar, &mAmbientMarker},
    };
    // The bar's position is the node's pivot less the root's position: a pivot at x 300 under a
    // root at x 100 puts the bar at x 200.
    for (const Slider& slider : sliders) {
        *slider.bar = findBar(mWindow, slider.widget);
        const SG::ISceneNode* node = root->findByPath(slider.node);
        *slider.marker = node != nullptr ? node->getMarker("moving") : nullptr;
        // The scene is laid out from the window's corner, where its widget stands.
        if (*slider.bar != nullptr && node != nullptr) {
            (*slider.bar)->setPosition(node->getWorldPivot() - root->getWorldPosition());
        }
    }
    mBlackQuad = mWindow->findChild("blackQuad");
    mFullScreenBox = findRowCheckBox(mWindow, "fullscreen_checkbox");
    mSystemCursorBox = findRowCheckBox(mWindow, "system_cursor_checkbox");
    // Must follow the searches above, because controls that are still null are skipped.
    fillFromProfile();
    // A load after an unload takes the samples again: the old shares go first.
    releaseSample(mSoundsSample);
    releaseSample(mAmbientSample);
    mSoundsSample = sampleSound("2_pliers_sound", QN::kSoundGroupSounds);
    mAmbientSample = sampleSound("6_stone_sound", QN::kSoundGroupAmbient);
    // Set only after the pointers are filled, since the other methods take it as leave to use the
    // window.
    mLoaded = 1;
    mSampleTimer = 0.0f;
}

// Fetches the current profile anew, so a switch of player is picked up at the next open(). The
// bars must be set to the stored volumes: update() would take any difference for a move by the
// player and write it into the profile.
void OptionsWindow::fillFromProfile() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    mProfile = profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
    if (mProfile == nullptr) return;
    ProfileOptions& options = mProfile->mOptions;
    if (mMusicBar != nullptr) mMusicBar->setValueImmediately(options.musicVolume);
    if (mSoundsBar != nullptr) mSoundsBar->setValueImmediately(options.soundsVolume);
    // The mode may have been switched by the keyboard since the last opening.
    options.fullScreen = gFullscreenRequested;
    if (mFullScreenBox != nullptr) mFullScreenBox->setChecked(options.fullScreen != 0);
    if (mSystemCursorBox != nullptr) mSystemCursorBox->setChecked(options.systemCursor != 0);
    if (mAmbientBar != nullptr) mAmbientBar->setValueImmediately(options.ambientVolume);
}

void OptionsWindow::update(float dt) {
    // While the window is hidden the sample timer stands still and the nested difficulty window
    // gets no update either.
    if (mWindow == nullptr || !mWindow->isVisible()) return;
    follow(mMusicMarker, mMusicBar);
    follow(mSoundsMarker, mSoundsBar);
    follow(mAmbientMarker, mAmbientBar);
    // The timer also runs while no slider moves, so the first move after a long enough pause
    // sounds at once. A change at 0.4 is stored silently; one at 1.1 plays and restarts the count.
    mSampleTimer += dt;
    if (mProfile != nullptr) {
        ProfileOptions& options = mProfile->mOptions;
        const float music = valueOf(mMusicBar, options.musicVolume);
        const float sounds = valueOf(mSoundsBar, options.soundsVolume);
        const float ambient = valueOf(mAmbientBar, options.ambientVolume);
        const bool soundsChanged = changed(options.soundsVolume, sounds);
        const bool ambientChanged = changed(options.ambientVolume, ambient);
        if (changed(options.musicVolume, music) || soundsChanged || ambientChanged) {
            // The music itself is playing: only the other two groups get a sample.
            if (mSampleTimer > kSampleInterval) {
                if (QN::SoundManager* player = QN::SoundManager::getInstancePtr()) {
                    if (soundsChanged && mSoundsSample > 0) player->createAndPlay(mSoundsSample);
                    if (ambientChanged && mAmbientSample > 0) player->createAndPlay(mAmbientSample);
                }
                // Restarted even when only the music moved, which holds back the other samples for
                // the same interval.
                mSampleTimer = 0.0f;
            }
            // One change stores all three volumes, including bars that moved by less than the
            // limit.
            options.musicVolume = music;
            options.soundsVolume = sounds;
            options.ambientVolume = ambient;
            mProfile->applySoundVolumes();
        }
    }
    if (mDifficulty != nullptr) mDifficulty->update();
    // The quad is shown only when the options were opened from the main menu.
    if (mBlackQuad != nullptr) mBlackQuad->setVisible(mFromMainMenu != 0);
    if (mProfile != nullptr) QN::log("MUSIC VOLUME NAH = %.2f", mProfile->mOptions.musicVolume);
}

// Only the check boxes are copied here, as update() has already put the volumes into the same
// options. The index is tested before the cast because a negative one would become a huge unsigned
// number.
void OptionsWindow::storeToProfile() {
    if (mProfile == nullptr) return;
    if (mFullScreenBox != nullptr) mProfile->mOptions.fullScreen = mFullScreenBox->isChecked() ? 1 : 0;
    if (mSystemCursorBox != nullptr) mProfile->mOptions.systemCursor = mSystemCursorBox->isChecked() ? 1 : 0;
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    if (profiles != nullptr && profiles->getCurrentIndex() >= 0) {
        profiles->saveProfileOptions(static_cast<unsigned>(profiles->getCurrentIndex()));
    }
}

void OptionsWindow::close() {
    storeToProfile();
    // fillFromProfile() reads this same global back, so the box shows the requested mode at the
    // next opening.
    if (mFullScreenBox != nullptr) gFullscreenRequested = mFullScreenBox->isChecked() ? 1 : 0;
    if (mSystemCursorBox != nullptr && gApplication != nullptr && gApplication->mWindowInfo != nullptr) {
        // The flag is the reverse of the box: system cursor checked means custom cursor 0.
        gApplication->mWindowInfo->mCustomCursor = mSystemCursorBox->isChecked() ? 0 : 1;
    }
    if (mLoaded != 0 && mWindow != nullptr) mWindow->hide();
}

void OptionsWindow::showCredits() {
    AppStateManager* states = AppStateManager::getInstancePtr();
    if (states == nullptr) return;
    if (auto* credits = dynamic_cast<AuthorsMovie*>(states->getAuthorsMovieState())) {
        // Set before the state is switched, so the credits already know where to return. The cast
        // gives null for a state of another class, and then only the switch happens.
        credits->setReturnToMainMenu(mFromMainMenu != 0);
    }
    states->setState("AuthorsMovie");
}

void OptionsWindow::openDifficulty() {
    if (mDifficulty == nullptr) return;
    mDifficulty->setStartsTheGame(false);
    mDifficulty->show();
}

void OptionsWindow::unload() {
    if (mLoaded == 0) return;
    // The nested window is unloaded before its owner's window is destroyed. The reset leaves null,
    // which makes the next load() create a new one.
    if (mDifficulty != nullptr) mDifficulty->unload();
    mDifficulty.reset();
    if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) ui->destroyWidget(mWindow);
    mWindow = nullptr;
    // These pointed into the destroyed window. Texts, prefix and samples are kept, so load() can
    // be called again without setting them anew.
    mMusicBar = mSoundsBar = mAmbientBar = nullptr;
    mMusicMarker = mSoundsMarker = mAmbientMarker = nullptr;
    mFullScreenBox = mSystemCursorBox = nullptr;
    mBlackQuad = nullptr;
    mBinders.removeAll();
    mLoaded = 0;
}

void OptionsWindow::render() {
    if (mLoaded == 0 || mWindow == nullptr) return;
    mWindow->render(true);
    // Drawn after the options window so that it lies on top.
    if (mDifficulty != nullptr && mDifficulty->isShown() && mDifficulty->getWindow() != nullptr) {
        mDifficulty->getWindow()->render(true);
    }
}

bool OptionsWindow::isShown() const { return mLoaded != 0 && mWindow != nullptr && mWindow->isVisible(); }

void OptionsWindow::open() {
    if (mLoaded == 0 || mWindow == nullptr) return;
    // Filled before showing, so the player sees the current profile's values and not those of the
    // last visit.
    fillFromProfile();
    mWindow->hideForcibly();
    mWindow->show();
}

}  // namespace HOG
