#pragma once

#include <string>
#include <vector>

#include "image_writers.h"

namespace imagegen {

// The demo's painted pictures, by name: each view's background ("NAME_background"), each
// scene node's picture (the node's name), the inventory items ("item_NAME") and the five
// cursors ("cursor_NAME"). The colour is the picture's own: its body keeps it flat around
// the middle (where players click and the play tests look) and the shading, outlines and
// details are drawn around it.
bool isPicture(const std::string& name);
bool paintPicture(const std::string& name, uint32_t width, uint32_t height, const uint8_t colour[4], RgbaImage& out,
                  std::string& error);
std::vector<std::string> pictureNames();

}  // namespace imagegen
