#include "menus/options_window.h"

#include "menus/difficult_selection_window.h"

namespace HOG {

// Stand-in bodies until the window is built.
OptionsWindow::OptionsWindow() = default;
OptionsWindow::~OptionsWindow() = default;
void OptionsWindow::setTexts(const char*, const char*) {}
void OptionsWindow::load() {}
void OptionsWindow::unload() {}
void OptionsWindow::fillFromProfile() {}
void OptionsWindow::update(float) {}
void OptionsWindow::storeToProfile() {}
void OptionsWindow::close() {}
void OptionsWindow::showCredits() {}
void OptionsWindow::openDifficulty() {}
void OptionsWindow::render() {}
bool OptionsWindow::isShown() const { return false; }
void OptionsWindow::open() {}

}  // namespace HOG
