// The notebook and the locations map as the in-game interface reaches them.
#pragma once

#include <memory>

#include "ingame_ui/in_game_ui.h"

namespace SG {
class ISceneNode;
}

namespace HOG {

class LocationsMap;
class NotebookUI;

class NotebookAndMapScreens : public InGameScreens {
public:
    // The notebook on the HUD's book-button node (or null), then the map.
    NotebookAndMapScreens(InGameUIHost& host, SG::ISceneNode* bookButton);
    ~NotebookAndMapScreens() override;

    void update(float dt) override;
    void render(Layer layer) override;
    int processNotebookInput(const InputSnapshot& input) override;
    int processMapInput(const InputSnapshot& input) override;
    bool isNotebookOpen() const override;
    void setNotebookOpened(bool opened) override;
    void closeNotebook() override;
    bool isMapShown() const override;
    void openMap() override;
    void closeMap() override;
    void setVisible(bool visible) override;
    NotebookUI* getNotebook() override { return mNotebook.get(); }
    LocationsMap* getMap() override { return mMap.get(); }

private:
    std::unique_ptr<NotebookUI> mNotebook;
    std::unique_ptr<LocationsMap> mMap;
};

}  // namespace HOG
