// The in-game map of locations: a scene with a node per location, each marked reachable,
// current or with something left to do there; a click on a reachable place closes the map
// and travels there. The map zooms and pans like the views.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/matrix3.h"
#include "foundation/vector2.h"
#include "transformation_controller.h"

namespace QN {
class UIWidget;
}

namespace SG {
class ISceneNode;
}

namespace HOG {

class HintWorld;
class InGameUIHost;
class View;
struct InputSnapshot;

class LocationsMap {
public:
    static constexpr const char* kSceneFile = "map_scene_xml";
    static constexpr const char* kCloseButtonScript = "map_close_btn_ui";
    static constexpr const char* kCloseButtonTable = "MapCloseBtn";

    struct Place {
        std::string viewName;
        uint8_t reachable = 0;
        uint8_t current = 0;
        uint8_t hasActions = 0;
        uint8_t leadsToType2View = 0;
        SG::ISceneNode* node = nullptr;
        // The node's child "place": the clickable area.
        SG::ISceneNode* placeNode = nullptr;
    };

    // Travel goes through the host. The view stack and the view database are read through
    // the world; null: the running game's.
    explicit LocationsMap(InGameUIHost* host, HintWorld* world = nullptr);
    ~LocationsMap();
    LocationsMap(const LocationsMap&) = delete;
    LocationsMap& operator=(const LocationsMap&) = delete;

    // A place for every location view (type 0 or 2) that has none yet.
    void createPlaces();
    void open();
    // Also the binder "mapCloseBtnPressed".
    void close();
    void update(float dt);
    int processInput(const InputSnapshot& input);

    bool isShown() const { return mShown != 0; }
    SG::ISceneNode* getScene() const { return mScene; }
    QN::UIWidget* getCloseButtonWindow() const { return mCloseButton; }
    const std::vector<std::unique_ptr<Place>>& getPlaces() const { return mPlaces; }
    TransformationController& getTransformationController() { return mController; }
    float getZoomScale() const { return mZoomScale; }
    const QN::Matrix3& getZoomTransform() const { return mZoomTransform; }
    const QN::Matrix3& getInverseZoomTransform() const { return mInverseZoomTransform; }

private:
    HintWorld& world() const;
    Place* findPlace(const char* name) const;
    // From the top view: its name, a close-up's location, a type-2 view's trigger 0 target.
    std::string currentLocationName() const;
    void markReachable(Place* place);
    void markCloseupActions(Place* place, View* closeup);
    void updatePlaceNodes();

    QN::UIWidget* mCloseButton = nullptr;
    SG::ISceneNode* mScene = nullptr;
    std::vector<std::unique_ptr<Place>> mPlaces;
    uint8_t mShown = 0;
    TransformationController mController;
    float mZoomScale = 1.0f;
    QN::Vector2<float> mPanOffset;
    QN::Vector2<float> mPanPosition;
    QN::Matrix3 mZoomTransform;
    QN::Matrix3 mInverseZoomTransform;
    InGameUIHost* mHost = nullptr;
    HintWorld* mWorld = nullptr;
};

}  // namespace HOG
