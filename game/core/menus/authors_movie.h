// The credits: an animated scene in the window "authors_wnd" of "authors_ui", left by its
// back button or Escape for the main menu or the game, whichever the entry asked for.
#pragma once

#include <cstdint>

#include "foundation/singleton.h"
#include "game_message_dispatcher.h"
#include "i_app_state.h"
#include "ui_commands.h"

namespace QN {
class UIWidget;
}

namespace SG {
class ISceneNode;
}

namespace HOG {

class AuthorsMovie : public IAppState, public QN::Singleton<AuthorsMovie>, public GameMessageListener {
public:
    static constexpr const char* kScript = "authors_ui";
    static constexpr const char* kTable = "authors_wnd";
    static constexpr const char* kMusicName = "menu_sound";

    AuthorsMovie() = default;
    ~AuthorsMovie() override;
    AuthorsMovie(const AuthorsMovie&) = delete;
    AuthorsMovie& operator=(const AuthorsMovie&) = delete;

    const char* getName() const override { return "AuthorsMovie"; }
    void update(float dt) override;
    void render() override;
    void load() override;
    void unload() override;
    void onActivate() override;
    void onDeactivate() override;

    // Set by whoever enters the credits: the options window from where it was opened, the
    // end of the game always.
    void setReturnToMainMenu(bool toMenu) { mReturnToMainMenu = toMenu ? 1 : 0; }
    bool returnsToMainMenu() const { return mReturnToMainMenu != 0; }
    // True when this visit, entered from the game, started the menu's tune.
    bool startedMenuMusic() const { return mStartedMenuMusic != 0; }
    void changeState();

    QN::UIWidget* getWindow() const { return mWindow; }
    SG::ISceneNode* getSceneRoot() const { return mSceneRoot; }
    bool isWindowLoaded() const { return mWindowLoaded != 0; }

private:
    SG::ISceneNode* mSceneRoot = nullptr;
    uint8_t mWindowLoaded = 0;
    uint8_t mReturnToMainMenu = 0;
    uint8_t mStartedMenuMusic = 0;
    QN::UIWidget* mWindow = nullptr;
    // "changeState", while ours: a name bound first elsewhere stays theirs.
    UICommandSet mBinders;
};

}  // namespace HOG
