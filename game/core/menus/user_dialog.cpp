#include "menus/user_dialog.h"

namespace HOG {

// Stand-in bodies until the dialog is built.
UserDialog::UserDialog() = default;
UserDialog::~UserDialog() = default;
void UserDialog::load() {}
void UserDialog::unload() {}
void UserDialog::show() {}
void UserDialog::update(float) {}
void UserDialog::render() {}
void UserDialog::refreshList() {}
void UserDialog::selectProfile() {}
void UserDialog::applyProfileSettings() {}
void UserDialog::create() {}
void UserDialog::askDelete() {}
void UserDialog::confirmDelete() {}
void UserDialog::cancelDelete() {}
void UserDialog::accept() {}
void UserDialog::exit() {}

}  // namespace HOG
