#include "notebook_and_map/notebook_ui.h"

namespace HOG {

// Stand-in: the notebook is built next.
NotebookUI::NotebookUI(SG::ISceneNode* bookButton) : mBookButton(bookButton) {}
NotebookUI::~NotebookUI() = default;
void NotebookUI::setOpened(bool open) { mOpened = open ? 1 : 0; }
void NotebookUI::close() { setOpened(false); }
NotebookSection* NotebookUI::findSection(const char*) const { return nullptr; }
void NotebookUI::pushRecord(const char*, const char*) {}
void NotebookUI::pushRecordImmediately(const char*, const char*) {}
bool NotebookUI::showRecord(const char*, const char*) { return false; }
void NotebookUI::enableButton() {}
void NotebookUI::reset() {}
void NotebookUI::update(float) {}
void NotebookUI::render() {}
int NotebookUI::processInput(const InputSnapshot&) { return 0; }
void NotebookUI::onMessage(const GameMessage&) {}
void NotebookUI::onMarkerFinished(SG::Marker*) {}
void NotebookUI::listLeft() {}
void NotebookUI::listRight() {}
void NotebookUI::restartParticles() {}

}  // namespace HOG
