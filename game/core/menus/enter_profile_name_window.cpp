#include "menus/enter_profile_name_window.h"

namespace HOG {

// Stand-in bodies until the window is built.
EnterProfileNameWindow::EnterProfileNameWindow() = default;
EnterProfileNameWindow::~EnterProfileNameWindow() = default;
void EnterProfileNameWindow::setTexts(const char*, const char*, const char*) {}
void EnterProfileNameWindow::load() {}
void EnterProfileNameWindow::unload() {}
void EnterProfileNameWindow::show() {}
void EnterProfileNameWindow::close() {}
void EnterProfileNameWindow::confirm() {}
void EnterProfileNameWindow::render() {}

}  // namespace HOG
