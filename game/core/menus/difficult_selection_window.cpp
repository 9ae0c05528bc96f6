#include "menus/difficult_selection_window.h"

namespace HOG {

// Stand-in bodies until the window is built.
DifficultSelectionWindow::DifficultSelectionWindow() = default;
DifficultSelectionWindow::~DifficultSelectionWindow() = default;
void DifficultSelectionWindow::setTexts(const char*, const char*) {}
void DifficultSelectionWindow::load() {}
void DifficultSelectionWindow::unload() {}
void DifficultSelectionWindow::update() {}
void DifficultSelectionWindow::show() {}
void DifficultSelectionWindow::hide() {}
void DifficultSelectionWindow::confirm() {}

}  // namespace HOG
