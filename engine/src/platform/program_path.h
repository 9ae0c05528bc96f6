#pragma once

#include <string>

namespace QN::platform {

// The folder that holds the running executable, without a trailing '/';
// empty when the system does not tell.
std::string getProgramDirectory();

// The per-user data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share. False (and an empty folder) when neither is known.
bool getApplicationDataDirectory(std::string& outDirectory);

}  // namespace QN::platform
