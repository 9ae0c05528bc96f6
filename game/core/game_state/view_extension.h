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
    // Message 14 with this extension, or with none, to every listener of the game.
    void postExtensionActive();
    void postNoExtensionActive();

    View* mView = nullptr;
    uint8_t mSkipRequested;
    uint8_t mEnableHint = 1;
    uint8_t mSuspendable = 0;
    uint8_t mFinished = 0;
    uint8_t mSuspended = 1;
};

}  // namespace HOG
