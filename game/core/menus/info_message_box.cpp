#include "menus/info_message_box.h"

namespace HOG {

// Stand-in bodies until the box is built.
InfoMessageBox::InfoMessageBox() = default;
InfoMessageBox::~InfoMessageBox() = default;
void InfoMessageBox::load() {}
void InfoMessageBox::unload() {}
void InfoMessageBox::showMessage(const char*) {}
void InfoMessageBox::okClicked() {}
void InfoMessageBox::render() {}

}  // namespace HOG
