// One place the player looks at: a location, or a close-up opened over one. Loading and
// unloading run on the streaming thread under the view's own lock; the rest on the main
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/matrix3.h"
#include "foundation/mutex.h"
#include "transformation_controller.h"
#include "variant_data.h"
#include "foundation/vector2.h"
#include "drawing/view_transform.h"

namespace QN {
class Animation;
class ParticleFX;
class Sprite;
class UIWidget;
}  // namespace QN

namespace SG {
class ISceneNode;
}

namespace HOG {

class IBaseAreaTrigger;
class IViewExtension;
class TriggerObject;
struct InputSnapshot;
struct InventoryItem;

// The loader's record of one view of "views_xml".
struct ViewDescription {
    std::string name;
    std::string backgroundFile;
    std::string backgroundTable;
    std::string sceneFile;
    int32_t id = 0;
    QN::Vector2<float> position{0.0f, 0.0f};
    QN::Vector2<float> size{0.0f, 0.0f};
    std::string uiFile;
    std::string uiTable;
    int32_t type = 0;
    uint8_t closeViewOnOutsideAreaClick = 1;
    uint8_t doNotUnloadResources = 0;
};

class View {
public:
    static constexpr int32_t kMaxNeighbours = 16;
    // One more than the database ever stores.
    static constexpr int32_t kStoredNeighbours = 15;
    static constexpr int32_t kMaxTriggerEffects = 16;
    static constexpr size_t kNameSize = 64;
    static constexpr int32_t kCloseup = 1;
    // Drawing passes: the whole view, the back part of a close-up (inside its mask), its front.
    static constexpr int32_t kPassWhole = 0;
    static constexpr int32_t kPassBack = 1;
    static constexpr int32_t kPassFront = 2;

    struct TriggerEffect {
        QN::ParticleFX* effect = nullptr;
        IBaseAreaTrigger* trigger = nullptr;
    };

    View();
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void initFromDescription(const ViewDescription& description);
    void addTrigger(IBaseAreaTrigger* trigger);
    // The first trigger with that id, or null.
    IBaseAreaTrigger* findTrigger(int32_t triggerId) const;

    // Build and drop the resources of the description. Safe on any thread: every manager
    // reached takes its own lock and leaves GL work to the main thread.
    void load();
    void unload();
    // Main thread. activate runs from the first update or draw that finds the view loaded
    // while its activation is pending (the caller clears the pending byte first).
    void activate();
    void deactivate();
    // The activation that entering asked for, once the view is loaded; true when it ran.
    bool runPendingActivation();

    // Main thread; both only try the view's lock and skip the frame while the streamer
    // holds it.
    void update(float dt);
    void draw(int32_t pass);
    // The camera: a view point q is shown at (q + pan - centre) x scale + centre.
    void updateTransform();
    // Keeps the pan inside the zoomed picture; at scale 1 (or below) the pan is (0,0).
    void clampPan(QN::Vector2<float>& point) const;
    // Bracket the drawing of the view; an unzoomed view leaves the camera alone.
    void applyZoomViewport();
    void restoreViewport();
    // The view's own window, owner-drawn: drawn here, after the view, when it is loaded.
    // Like draw, it skips the frame while the streamer holds the view's lock.
    void drawWindow();
    // Left and top edges inside, right and bottom edges outside.
    bool containsPoint(const QN::Vector2<float>& screenPoint) const;
    void updateTriggerParticles(float dt);
    void drawTriggerParticles();

    // 1 for a location; a close-up is scaled to fill the room above the inventory panel,
    // never below 1 nor above the configured close-up scale.
    float getCloseupScale() const;

    // The frame's input over this view: zoom and pan, the extension, then the nearest
    // trigger under the pointer. 0 nothing happened, 1 handled, 2 a release over no
    // trigger, or the extension's own result; kept as the last input result.
    int32_t processInput(const InputSnapshot& snapshot);
    // The carried object, then the other candidates from the last to the first, until one
    // accepts; the general refusal message unless one refused quietly.
    void applyTakenObject(IBaseAreaTrigger* best, int32_t count, std::vector<IBaseAreaTrigger*>& candidates);
    void applyInventoryItem(int32_t count, IBaseAreaTrigger* best, std::vector<IBaseAreaTrigger*>& candidates,
                            InventoryItem* item);
    // A group member is offered as its whole group, and only when the group is complete.
    int32_t offerInventoryItem(InventoryItem* item, IBaseAreaTrigger* trigger);
    // The carried object's node follows the pointer and goes back to its place.
    void takeObject(TriggerObject* trigger);
    void moveTakenObject(const InputSnapshot& snapshot);
    void dropTakenObject(TriggerObject* trigger, bool atOnce);
    // The way home of a dropped object, advanced by the view's update.
    void updateObjectReturn(float dt);
    void createReturnAnimation();

    // Neighbours: at most kStoredNeighbours are kept; false when the list is full.
    bool addNeighbour(View* view);
    int32_t getNeighbourCount() const { return mNeighbourCount; }
    View* getNeighbour(int32_t index) const { return mNeighbours[index]; }

    // Geometry of triggers on a view (positions in view coordinates).
    static QN::Vector2<float> getTriggerCenter(const View* view, const IBaseAreaTrigger* trigger);
    // Strictly inside the trigger's rectangle turned by its angle; an edge misses.
    static bool hitTestTrigger(const IBaseAreaTrigger* trigger, const QN::Vector2<float>& point, const View* view);
    // (centre - half size), (+w, -h), (+half size), (-w, +h), turned by the angle.
    static void getTriggerCorners(const View* view, const IBaseAreaTrigger* trigger, QN::Vector2<float> corners[4]);

    const std::vector<IBaseAreaTrigger*>& getTriggers() const { return mTriggers; }
    int32_t getId() const { return mId; }
    const char* getName() const { return mName; }
    const char* getBackgroundFile() const { return mBackgroundFile; }
    const char* getBackgroundTable() const { return mBackgroundTable; }
    const char* getSceneFile() const { return mSceneFile; }
    const char* getUiFile() const { return mUiFile; }
    const char* getUiTable() const { return mUiTable; }
    const QN::Vector2<float>& getPosition() const { return mPosition; }
    const QN::Vector2<float>& getSize() const { return mSize; }
    int32_t getType() const { return mType; }
    bool isCloseup() const { return mType == kCloseup; }
    bool isLoaded() const { return mLoaded.load() != 0; }
    bool isWanted() const { return mWanted.load() != 0; }
    void setWanted(bool wanted) { mWanted.store(wanted ? 1 : 0); }
    bool isActive() const { return mActive.load() != 0; }
    bool isActivationPending() const { return mPendingActivation.load() != 0; }
    void setActivationPending(bool pending) { mPendingActivation.store(pending ? 1 : 0); }
    int32_t getVisitCount() const { return mVisitCount; }
    void countVisit() { ++mVisitCount; }
    IViewExtension* getExtension() const { return mExtension; }
    void setExtension(IViewExtension* extension) { mExtension = extension; }
    QN::Mutex& getMutex() { return mMutex; }
    QN::Sprite* getBackgroundSprite() const { return mBackgroundSprite; }
    QN::UIWidget* getWindow() const { return mWindow; }
    SG::ISceneNode* getScene() const { return mScene; }
    int32_t getTriggerEffectCount() const { return mTriggerEffectCount; }
    const TriggerEffect& getTriggerEffect(int32_t index) const { return mTriggerEffects[index]; }
    bool getCloseViewOnOutsideAreaClick() const { return mCloseViewOnOutsideAreaClick != 0; }
    bool getDoNotUnloadResources() const { return mDoNotUnloadResources != 0; }
    VariantDataProvider<3, 4>& getStateSlots() { return mStateSlots; }
    const VariantDataProvider<3, 4>& getStateSlots() const { return mStateSlots; }
    float getTime() const { return mTime; }
    float getZoom() const { return mZoom; }
    void setZoom(float zoom) { mZoom = zoom; }
    void setPanPosition(const QN::Vector2<float>& pan) { mPanPosition = pan; }
    void setPanOffset(const QN::Vector2<float>& offset) { mPanOffset = offset; }
    const QN::Matrix3& getInverseTransform() const { return mInverseTransform; }
    const QN::ViewTransform& getViewCamera() const { return mViewCamera; }
    int32_t getLastInputResult() const { return mLastInputResult; }
    SG::ISceneNode* getCarriedNode() const { return mCarriedNode; }
    // The carried node's depth and scale from before it was taken.
    float getCarriedSavedDepth() const { return mCarriedSavedDepth; }
    QN::Vector2<float> getCarriedSavedScale() const { return QN::Vector2<float>(mCarriedSavedScaleX, mCarriedSavedScaleY); }
    QN::Animation* getReturnAnimation() const { return mReturnAnimation; }
    TriggerObject* getReturningTrigger() const { return mReturningTrigger; }
    const QN::Vector2<float>& getPanPosition() const { return mPanPosition; }
    const QN::Matrix3& getTransform() const { return mTransform; }
    const QN::Vector2<float>& getPanOffset() const { return mPanOffset; }
    TransformationController& getTransformationController() { return mTransformationController; }
    uint32_t getHintDepthMarker() const { return mHintDepthMarker; }
    void setHintDepthMarker(uint32_t marker) { mHintDepthMarker = marker; }

private:
    // To the zoom and pan, with the close-up scale as its base.
    void bindTransformationController();
    // The carried node back at its saved place, depth and scale.
    void restoreCarriedNode();
    // The end of the way back: the node is home and the trigger hears of it.
    void finishObjectReturn();
    // The node home and the flight forgotten; the live trigger that must hear of it, or null.
    TriggerObject* landCarriedNode();
    void stopObjectReturn();
    void startObjectReturn();

    std::vector<IBaseAreaTrigger*> mTriggers;
    int32_t mId = 0;
    // The streamer reads these three while the main thread changes them.
    std::atomic<uint8_t> mLoaded{0};
    View* mNeighbours[kMaxNeighbours] = {};
    int32_t mNeighbourCount = 0;
    std::atomic<uint8_t> mWanted{0};
    IViewExtension* mExtension = nullptr;
    QN::Mutex mMutex;
    char mName[kNameSize] = {};
    char mBackgroundFile[kNameSize] = {};
    char mBackgroundTable[kNameSize] = {};
    char mSceneFile[kNameSize] = {};
    char mUiFile[kNameSize] = {};
    char mUiTable[kNameSize] = {};
    QN::Vector2<float> mPosition{0.0f, 0.0f};
    QN::Vector2<float> mSize{0.0f, 0.0f};
    int32_t mType = 0;
    QN::Sprite* mBackgroundSprite = nullptr;
    QN::UIWidget* mWindow = nullptr;
    SG::ISceneNode* mScene = nullptr;
    TriggerEffect mTriggerEffects[kMaxTriggerEffects];
    int32_t mTriggerEffectCount = 0;
    std::atomic<uint8_t> mPendingActivation{0};
    int32_t mVisitCount = 0;
    std::atomic<uint8_t> mActive{0};
    int32_t mLastInputResult = 0;
    SG::ISceneNode* mCarriedNode = nullptr;
    QN::Vector2<float> mCarriedSavedPosition{0.0f, 0.0f};
    float mCarriedSavedDepth = 0.0f;
    float mCarriedSavedScaleX = 0.0f;
    float mCarriedSavedScaleY = 0.0f;
    QN::Animation* mReturnAnimation = nullptr;
    QN::Vector2<float> mReturnPoint{0.0f, 0.0f};
    TriggerObject* mReturningTrigger = nullptr;
    uint8_t mCloseViewOnOutsideAreaClick = 1;
    uint8_t mDoNotUnloadResources = 0;
    VariantDataProvider<3, 4> mStateSlots;
    float mTime = 0.0f;
    QN::Matrix3 mTransform;
    QN::Matrix3 mInverseTransform;
    float mZoom = 1.0f;
    QN::Vector2<float> mPanPosition{0.0f, 0.0f};
    QN::Vector2<float> mPanOffset{0.0f, 0.0f};
    QN::ViewTransform mSavedCamera;
    QN::ViewTransform mViewCamera;
    // Drags, double-click zoom and eased moves of the camera above; bound at load.
    TransformationController mTransformationController;
    // Written and read only by the hint search.
    uint32_t mHintDepthMarker = 0;
};

}  // namespace HOG
