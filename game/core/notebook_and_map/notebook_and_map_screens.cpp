/*
 * Owns the notebook and the map and passes the in-game interface's calls on to them, drawing each
 * part on the layer the interface asks for.
 */
#include "notebook_and_map/notebook_and_map_screens.h"

#include "notebook_and_map/locations_map.h"
#include "notebook_and_map/notebook_ui.h"
#include "particles/particle_fx.h"
#include "scene/scene_node.h"
#include "ui/ui_widget.h"

namespace HOG {

// The host comes as a reference, so the map has one to send travel requests to; its world is left
// to the default, the running game's.
NotebookAndMapScreens::NotebookAndMapScreens(InGameUIHost& host, SG::ISceneNode* bookButton)
    : mNotebook(std::make_unique<NotebookUI>(bookButton)), mMap(std::make_unique<LocationsMap>(&host)) {}

// Defined here, where both classes are complete; the header just declares them, and unique_ptr
// needs the full type to delete.
NotebookAndMapScreens::~NotebookAndMapScreens() {
    mMap.reset();
    mNotebook.reset();
}

void NotebookAndMapScreens::update(float dt) {
    mNotebook->update(dt);
    mMap->update(dt);
}

void NotebookAndMapScreens::render(Layer layer) {
    switch (layer) {
    case kNotebook:
        mNotebook->render();
        break;
    case kLocationsMap:
        // Whether the map is open is not asked here: a closed map has its scene disabled and its
        // window hidden. The button is drawn after the scene, on top of it.
        if (SG::ISceneNode* scene = mMap->getScene()) scene->renderTree();
        if (QN::UIWidget* window = mMap->getCloseButtonWindow()) window->render(true);
        break;
    case kNotebookLoading:
        if (mNotebook->shouldDrawLoadingAnimation() && mNotebook->getLoadingAnimation() != nullptr) {
            mNotebook->getLoadingAnimation()->renderTree();
        }
        break;
    case kNotebookTopParticle:
        if (QN::ParticleFX* particle = mNotebook->getTopParticle()) particle->render();
        break;
    }
}

int NotebookAndMapScreens::processNotebookInput(const InputSnapshot& input) { return mNotebook->processInput(input); }

int NotebookAndMapScreens::processMapInput(const InputSnapshot& input) { return mMap->processInput(input); }

bool NotebookAndMapScreens::isNotebookOpen() const { return mNotebook->isOpened(); }

void NotebookAndMapScreens::setNotebookOpened(bool opened) { mNotebook->setOpened(opened); }

void NotebookAndMapScreens::closeNotebook() { mNotebook->close(); }

bool NotebookAndMapScreens::isMapShown() const { return mMap->isShown(); }

void NotebookAndMapScreens::openMap() { mMap->open(); }

void NotebookAndMapScreens::closeMap() { mMap->close(); }

// The flag is ignored: hiding restarts the particles just as showing does.
void NotebookAndMapScreens::setVisible(bool /*visible*/) { mNotebook->restartParticles(); }

}  // namespace HOG
