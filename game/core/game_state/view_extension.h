// The interface of view extensions: a hidden-object scene, a dialog or a minigame that a
// view carries. The view database builds them; the view calls them.
#pragma once

#include <cstdint>
#include <string>

namespace HOG {

class View;
struct InputSnapshot;

enum class ViewExtensionKind : int32_t {
    VEK_MINIGAME = 1,
    VEK_HOS = 2,
    VEK_DIALOG = 3,
};

class IViewExtension {
public:
    IViewExtension() = default;
    IViewExtension(const IViewExtension&) = delete;
    IViewExtension& operator=(const IViewExtension&) = delete;

    virtual void render() = 0;
    virtual void update(float dt) = 0;
    virtual void onActivate() = 0;
    virtual void onDeactivate() = 0;
    virtual void onLoad() = 0;
    virtual void onUnload() = 0;
    // Non-zero ends the view's input handling for the frame.
    virtual int32_t onMouseClick(const InputSnapshot& /*input*/) { return 0; }
    virtual bool isSuspendable() { return mSuspendable != 0; }
    virtual int32_t getKind() = 0;
    virtual const std::u16string* getBriefing() { return nullptr; }
    virtual ~IViewExtension() = default;
    virtual void loadConfig(const char* configurationFile) = 0;

    bool isSuspended() { return isSuspendable() && mSuspended != 0; }
    // Tells the interface whether the extension is in effect (message 14) and that it was
    // resumed (28) or suspended (29).
    void setSuspended(bool suspended);
    // Message 14 with this extension, or with none, to every listener of the game.
    void postExtensionActive();
    void postNoExtensionActive();
    // A solved extension hands control back to the story scripts: it becomes suspendable and
    // suspended, so its view's triggers take the clicks again.
    void finish();

    View* mView = nullptr;
    // Set by the hint button; view activation clears it.
    uint8_t mSkipRequested = 0;
    uint8_t mEnableHint = 1;
    uint8_t mSuspendable = 0;
    uint8_t mFinished = 0;
    uint8_t mSuspended = 1;
};

// A briefing as a configuration gives it: after a '#' the key of a translated text, else the
// text itself; empty stays empty.
std::u16string briefingText(const std::string& value);

// Draws the workspace's two diagonals; nothing else.
class TestViewExtension : public IViewExtension {
public:
    void render() override;
    void update(float) override {}
    void onActivate() override {}
    void onDeactivate() override {}
    void onLoad() override {}
    void onUnload() override {}
    int32_t getKind() override { return static_cast<int32_t>(ViewExtensionKind::VEK_MINIGAME); }
    void loadConfig(const char*) override {}
};

}  // namespace HOG
