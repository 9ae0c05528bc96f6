#pragma once

struct SDL_Window;

namespace QN::platform {

// The layer's handle of a window: what a render device draws into and the input follows.
// Code above the layer only passes it on; nothing there looks inside.
using WindowHandle = SDL_Window*;

}  // namespace QN::platform
