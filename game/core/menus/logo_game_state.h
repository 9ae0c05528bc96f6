// The logo sequence the program starts with: full-screen pictures from "logo.xml", each
// faded in and out, the skippable ones cut short by a click or a key; then the main menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/singleton.h"
#include "game_message_dispatcher.h"
#include "i_app_state.h"

namespace QN {
class Sprite;
}

namespace HOG {

class LogoGameState : public IAppState, public QN::Singleton<LogoGameState>, public GameMessageListener {
public:
    static constexpr const char* kListName = "logo.xml";
    static constexpr const char* kListPath = "/pc_logo/logo.xml";

    struct Logo {
        // Null when the file is not a PNG: the logo then shows black for its time.
        QN::Sprite* sprite = nullptr;
        float duration = 0.0f;
        uint32_t skippable = 0;
        float elapsed = 0.0f;
    };

    LogoGameState() = default;
    ~LogoGameState() override;
    LogoGameState(const LogoGameState&) = delete;
    LogoGameState& operator=(const LogoGameState&) = delete;

    const char* getName() const override { return "LogoGameState"; }
    void update(float dt) override;
    void render() override;
    void load() override;
    void unload() override;
    void onActivate() override {}
    void onDeactivate() override;

    void loadLogos();
    void processInput();
    void skipCurrent();
    void finish();

    // Where a picture is read from: "/pc_logo/NAME", or for a localised one
    // "/pc_localization/NAME" in the language "local" and "/pc_localization/LANGUAGE/NAME"
    // in any other. Empty for a name that would reach outside those folders.
    static std::string picturePath(const std::string& name, bool localized, const std::string& language);
    // A second's fade in and a second's fade out; shorter logos never reach full brightness.
    static float fadeFactor(float elapsed, float duration);

    const std::vector<Logo>& getLogos() const { return mLogos; }
    int getCurrent() const { return mCurrent; }
    bool isListLoaded() const { return mListLoaded != 0; }

private:
    // A record for one child of the list, or false when its picture is to be left out.
    bool readLogo(const char* name, bool localized, Logo& logo);

    std::vector<Logo> mLogos;
    int mCurrent = 0;
    uint8_t mListLoaded = 0;
};

}  // namespace HOG
