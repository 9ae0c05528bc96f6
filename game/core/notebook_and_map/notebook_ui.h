// The player's journal over the game: a book that opens with the HUD's book button, shows
// spreads of the records the story has revealed, turns pages with two arrows, zooms and
// pans, and announces new records with particles and the button's animation.
#pragma once

#include <cstdint>
#include <memory>

#include "drawing/view_transform.h"
#include "foundation/matrix3.h"
#include "foundation/vector2.h"
#include "game_message_dispatcher.h"
#include "notebook_and_map/notebook_section.h"
#include "scene/marker.h"
#include "transformation_controller.h"
#include "ui_commands.h"

namespace QN {
class ParticleFX;
class UIWidget;
}  // namespace QN

namespace SG {
class ISceneNode;
}

namespace HOG {

struct InputSnapshot;

class NotebookUI : public GameMessageListener, public SG::MarkerListener, public NotebookHost {
public:
    static constexpr const char* kConfigFile = "notebook_config_xml";
    static constexpr size_t kTextSize = 128;

    // The HUD's book-button node, or null. Reads "notebook_config_xml".
    explicit NotebookUI(SG::ISceneNode* bookButton);
    ~NotebookUI() override;
    NotebookUI(const NotebookUI&) = delete;
    NotebookUI& operator=(const NotebookUI&) = delete;

    void setOpened(bool open);
    bool isOpened() const { return mOpened != 0; }
    // Zoom back, and the closing when open.
    void close();
    // The one section when the name is its name, else null.
    NotebookSection* findSection(const char* name) const;
    // Placed at once, announced when the current view is left.
    void pushRecord(const char* section, const char* id);
    // Placed and announced at once.
    void pushRecordImmediately(const char* section, const char* id);
    // Opens the notebook on the record's spread; false when the section or record is unknown.
    bool showRecord(const char* section, const char* id);
    // The profile's notebook-button flag, and the button appears (then the book opens).
    void enableButton();
    // New game: the pages emptied and the records unloaded; the book is not closed.
    void reset();

    void update(float dt);
    void render();
    // 1 whenever the book is open: it takes all input.
    int processInput(const InputSnapshot& input);
    void onMessage(const GameMessage& message) override;
    void onMarkerFinished(SG::Marker* marker) override;

    // The binders "notebookListLeft" and "notebookListRight".
    void listLeft();
    void listRight();

    // What the in-game interface draws after the notebook in the same frame.
    bool shouldDrawLoadingAnimation() const { return mDrawLoadingAnimation != 0; }
    SG::ISceneNode* getLoadingAnimation() const { return mLoadingAnimation; }
    QN::ParticleFX* getTopParticle() const { return mTopParticle; }
    QN::ParticleFX* getBottomParticle() const { return mBottomParticle; }
    // Restarted, not started (the interface shown again).
    void restartParticles();

    // NotebookHost
    QN::Vector2<float> getPageSize() const override { return mPageSize; }
    const char* getPageScript() const override { return mPageScript; }
    QN::UIWidget* getLeftPageLabel() const override { return mLeftPageLabel; }
    QN::UIWidget* getRightPageLabel() const override { return mRightPageLabel; }
    NotebookSection* getCurrentSection() const override { return mCurrentSection; }
    void setCurrentSection(NotebookSection* section) override { mCurrentSection = section; }
    void setRecordToShow(NotebookRecord* record) override { mRecordToShow = record; }
    void requestLoadingAnimation() override { mDrawLoadingAnimation = 1; }

    NotebookSection* getSection() const { return mSection.get(); }
    NotebookRecord* getRecordToShow() const { return mRecordToShow; }
    bool isRecordPushed() const { return mRecordPushed != 0; }
    QN::UIWidget* getWindow() const { return mWindow; }
    QN::UIWidget* getControlsWindow() const { return mControls; }
    QN::UIWidget* getListLeftButton() const { return mListLeft; }
    QN::UIWidget* getListRightButton() const { return mListRight; }
    TransformationController& getTransformationController() { return mController; }
    float getZoomScale() const { return mZoomScale; }
    const QN::Matrix3& getZoomTransform() const { return mZoomTransform; }
    const QN::Matrix3& getInverseZoomTransform() const { return mInverseZoomTransform; }

private:
    void loadConfig();
    void playOpen();
    void playClose();
    void playAppear();
    void playPushRecord();
    void playOnly(SG::Marker* marker);
    void showButtonAvailability();
    void onOpenFinished();
    // The section's record, or null with the error logged.
    NotebookRecord* findRecord(const char* section, const char* id) const;
    bool placeRecord(const char* section, const char* id);
    // Both particles restarted and the button's "pushRecord".
    void announceRecord();
    QN::Vector2<float> clampedPan() const;
    // Open, and the section's element all but opaque.
    bool recordsShown() const;
    // The book's zoom as the render system's camera, held until restoreView.
    void applyZoomView();
    void restoreView();

    QN::UIWidget* mWindow = nullptr;
    QN::UIWidget* mControls = nullptr;
    QN::UIWidget* mLeftPageLabel = nullptr;
    QN::UIWidget* mRightPageLabel = nullptr;
    QN::UIWidget* mListLeft = nullptr;
    QN::UIWidget* mListRight = nullptr;
    SG::ISceneNode* mBookButton = nullptr;
    SG::Marker* mOpenMarker = nullptr;
    SG::Marker* mCloseMarker = nullptr;
    SG::Marker* mAppearMarker = nullptr;
    SG::Marker* mPushRecordMarker = nullptr;
    char mPageScript[kTextSize] = {};
    QN::Vector2<float> mPageSize;
    std::unique_ptr<NotebookSection> mSection;
    NotebookSection* mCurrentSection = nullptr;
    uint8_t mOpened = 0;
    uint8_t mRecordPushed = 0;
    QN::ParticleFX* mTopParticle = nullptr;
    QN::ParticleFX* mBottomParticle = nullptr;
    SG::ISceneNode* mLoadingAnimation = nullptr;
    uint8_t mDrawLoadingAnimation = 0;
    TransformationController mController;
    float mZoomScale = 1.0f;
    QN::Vector2<float> mPanOffset;
    QN::Vector2<float> mPanPosition;
    QN::ViewTransform mSavedViewTransform;
    QN::Matrix3 mZoomTransform;
    QN::Matrix3 mInverseZoomTransform;
    NotebookRecord* mRecordToShow = nullptr;
    UICommandSet mCommands;
    // The in-game menu is open (its messages).
    uint8_t mMenuOpen = 0;
};

}  // namespace HOG
